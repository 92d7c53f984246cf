#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// What the end-to-end tests do on the test's private X display as another
// program would: the clipboard through xclip, keys and clicks through
// xdotool, a tray host through trayer.
namespace X11Desktop {

// Puts text on the clipboard from another process. xclip stays in the
// background as the clipboard's owner until someone else takes it over.
// Its first process, which this waits for, ends before the claim reaches
// the X server: callers wait for the new text where the old one would do.
inline bool copy(const QString &text)
{
    QProcess xclip;
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
    if (!xclip.waitForStarted(5000))
        return false;
    xclip.write(text.toUtf8());
    xclip.closeWriteChannel();
    return xclip.waitForFinished(5000) && xclip.exitCode() == 0;
}

// The clipboard's text as another process reads it; empty when it holds
// none. Only for a clipboard this process does not own: the owner has to
// answer, and this call blocks (an owner held back by a loaded machine
// answers late, not never).
inline QString pasteElsewhere()
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!xclip.waitForFinished(15000) || xclip.exitCode() != 0)
        return QString();
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

inline bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

inline bool key(const QString &keys)
{
    return xdotool({QStringLiteral("key"), keys});
}

inline bool click(const QPoint &at, int button)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QString::number(button)});
}

// The place of a window on the screen, from the X server.
inline QRect windowGeometry(const QString &window)
{
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    if (!xdo.waitForFinished(5000) || xdo.exitCode() != 0)
        return {};
    QHash<QString, int> values;
    for (const QByteArray &line : xdo.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromLatin1(line.left(eq)), line.mid(eq + 1).toInt());
    }
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

// The mapped windows of a process, with their places on the screen.
inline QList<QRect> visibleWindows(qint64 pid)
{
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                          QString::number(pid)});
    if (!xdo.waitForFinished(5000))
        return {};
    QList<QRect> places;
    for (const QString &window : QString::fromLatin1(xdo.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        places << windowGeometry(window);
    return places;
}

// The program's windows told apart by their size: the main window
// (11145 x 8000 twips), the tray icon (at most 64 pixels square) and, in
// between, the tray menu.
enum class WindowKind { MainWindow, TrayIcon, Menu };

inline WindowKind kindOf(const QRect &place)
{
    if (place.width() >= 500 && place.height() >= 400)
        return WindowKind::MainWindow;
    if (place.width() <= 64 && place.height() <= 64)
        return WindowKind::TrayIcon;
    return WindowKind::Menu;
}

inline bool shows(qint64 pid, WindowKind kind)
{
    for (const QRect &place : visibleWindows(pid))
        if (!place.isEmpty() && kindOf(place) == kind)
            return true;
    return false;
}

inline bool mainWindowMapped(qint64 pid)
{
    return shows(pid, WindowKind::MainWindow);
}

// The centre of the process's tray icon once the tray host has stopped
// placing it; null when there is none within ten seconds.
inline QPoint trayIconCentre(qint64 pid)
{
    QPoint centre;
    for (int settled = 0, tries = 0; settled < 3 && tries < 100; ++tries) {
        QPoint now;
        for (const QRect &place : visibleWindows(pid))
            if (!place.isEmpty() && kindOf(place) == WindowKind::TrayIcon)
                now = place.center();
        settled = !now.isNull() && now == centre ? settled + 1 : 0;
        centre = now;
        QTest::qWait(100);
    }
    return centre;
}

// Whether a tray host owns the screen's system tray selection.
inline bool trayHostRunning()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const char *name = "_NET_SYSTEM_TRAY_S0";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    bool owned = false;
    if (atom) {
        xcb_get_selection_owner_reply_t *owner =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
        std::free(atom);
    }
    xcb_disconnect(connection);
    return owned;
}

// A tray host on the display, started and stopped by the test.
class Trayer
{
public:
    ~Trayer() { stop(); }
    bool start()
    {
        if (m_process.state() != QProcess::NotRunning)
            return true;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("trayer"),
                        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                         QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
                         QStringLiteral("120"), QStringLiteral("--height"), QStringLiteral("24")});
        return m_process.waitForStarted(5000);
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

} // namespace X11Desktop
