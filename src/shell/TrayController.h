#pragma once

#include "NotifyIconData.h"
#include "WindowProcedureChain.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QMenu;
class QPoint;
class TrayIcon;

// The main window's tray icon: adds and removes the icon, and its window
// procedure TrayWindowProc turns the icon's mouse messages into the tray
// menu Popmenu at the pointer, showing the main window again on a left
// press. The procedure sits in the main window's chain while the icon is
// added; every message goes on to the procedure it replaced.
class TrayController : public QObject
{
    Q_OBJECT
public:
    // The main window's active document window; null when there is none.
    using ActiveDocument = std::function<QObject *()>;
    // Pops a menu up at a place and returns when it has closed.
    using MenuPopper = std::function<void(QMenu *menu, const QPoint &globalPos)>;

    // "Vorlesa: Rechtklick für weitere Optionen"
    static QString tipText();

    // popmenu is built and owned by the main window. icon defaults to the
    // desktop's notification area; a given one becomes this object's child.
    TrayController(WindowProcedureChain &window, QMenu *popmenu, ActiveDocument activeDocument,
                   QObject *parent = nullptr, TrayIcon *icon = nullptr);

    void AddTrayIcon();
    void RemoveTrayIcon();

    qintptr TrayWindowProc(QWidget *window, quint32 message, quintptr wParam, qintptr lParam);

    // Whether an icon is really in the notification area; false in a session
    // without one, where hiding the main window would leave no way back.
    bool iconShown() const;

    bool hasSavedProcedure() const { return static_cast<bool>(m_saved); }
    const WindowProc &savedProcedure() const { return m_saved; }
    // The record of the last add or removal.
    const NotifyIconData &record() const { return m_record; }
    TrayIcon *trayIcon() const { return m_icon; }

    void setMenuPopper(MenuPopper popper) { m_popper = std::move(popper); }

public slots:
    // "Software anzeigen": stops the reading and shows the main window again.
    void mnuTrayShowSoftware_Click();
    // "Aus Zwischenanlage vorlesen".
    void mnuTrayReadClipboard_Click();
    // "Wiederholen".
    void mnuTrayResume_Click();

private:
    void fillRecord(bool forAdding);
    void popUpMenu();
    // A document window command by name; nothing happens without one.
    void invokeOnActiveDocument(const char *operation);
    void showMainWindow();
    QIcon windowIcon() const;

    WindowProcedureChain &m_window;
    QPointer<QMenu> m_popmenu;
    ActiveDocument m_activeDocument;
    TrayIcon *m_icon;
    MenuPopper m_popper;
    NotifyIconData m_record;
    WindowProc m_saved;
};
