#pragma once

#include "HotKeyBackend.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QVector>

#include <xcb/xcb.h>

#include <xcb/xcb_keysyms.h>

// Hot keys as passive key grabs on the root windows of the X11 display the
// application runs on. Each combination is grabbed four times, with and
// without NumLock and CapsLock, so that the lock keys do not matter; a grab
// that another client holds already fails the whole registration. When the
// keyboard mapping changes, the keys are grabbed again where they are now.
class X11HotKeyBackend : public HotKeyBackend, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // True when the application runs on an X11 display.
    static bool available();

    explicit X11HotKeyBackend(QObject *parent = nullptr);
    ~X11HotKeyBackend() override;

    bool grab(int id, Qt::KeyboardModifiers modifiers, Qt::Key key) override;
    // All the requests' grabs go out before the first answer is awaited:
    // one round trip to the server for all of them.
    QList<bool> grabAll(const QList<Request> &requests) override;
    void release(int id) override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab
    {
        xcb_keysym_t keysym = 0;
        QVector<xcb_keycode_t> keycodes;
        quint16 modifiers = 0;
        quint16 numLock = 0;
    };

    quint16 numLockMask() const;
    // The grab for a request; false when no key carries its symbol.
    bool prepare(Grab &grab, Qt::KeyboardModifiers modifiers, Qt::Key key) const;
    // Grabs the keys that carry grab.keysym now; on failure grab.keycodes
    // is left empty and nothing of it is grabbed.
    bool grabKeys(Grab &grab);
    // grabKeys in two halves: the requests, then their answers.
    QVector<xcb_void_cookie_t> sendGrab(Grab &grab);
    bool finishGrab(Grab &grab, const QVector<xcb_void_cookie_t> &cookies);
    bool isMappingChange(const xcb_generic_event_t *event) const;
    // Reads the mapping again and moves every grab to the keys that now
    // carry its symbol.
    void followMappingChange();
    void ungrab(const Grab &grab);

    xcb_connection_t *m_connection = nullptr;
    xcb_key_symbols_t *m_symbols = nullptr;
    // Read with the keyboard mapping when the back end is made and when the
    // mapping changes, so that a grab costs the server one round trip.
    quint16 m_numLock = 0;
    QVector<xcb_window_t> m_roots;
    QHash<int, Grab> m_grabs;
    // The XKEYBOARD extension's event code. Qt selects its map events on
    // this connection, and the server then sends those in place of the core
    // MappingNotify.
    quint8 m_xkbEvent = 0;
    bool m_mappingChangePending = false;
};
