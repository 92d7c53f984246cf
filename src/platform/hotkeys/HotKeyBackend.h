#pragma once

#include <QList>
#include <QObject>
#include <Qt>

// One way of holding system-wide hot keys: X11 key grabs, or the desktop
// portal's global shortcuts.
class HotKeyBackend : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~HotKeyBackend() override = default;

    // Takes the key combination for id; false when it cannot be had (held
    // by another program, no way to grab keys in this session).
    virtual bool grab(int id, Qt::KeyboardModifiers modifiers, Qt::Key key) = 0;

    struct Request
    {
        int id;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
    };
    // Each request as grab() takes it, one outcome per request in order; a
    // back end may put all of them to the window system in one go.
    virtual QList<bool> grabAll(const QList<Request> &requests)
    {
        QList<bool> granted;
        for (const Request &request : requests)
            granted << grab(request.id, request.modifiers, request.key);
        return granted;
    }
    // Lets the combination of id go; ids never grabbed are ignored.
    virtual void release(int id) = 0;

signals:
    // Delivered from the event loop, never from inside the window system's
    // event handling.
    void activated(int id);
};
