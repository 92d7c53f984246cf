#include "TrayController.h"
#include "TrayIcon.h"
#include "WindowProcedureChain.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>

#include <memory>

// Against the real notification area of the test's X display: with trayer
// as the tray host (VORLESA_TRAY_HOST 1), and with none at all.
#if VORLESA_TRAY_HOST
namespace {

struct Message
{
    quint32 message;
    quintptr wParam;
    qintptr lParam;
};

// The parent of an X window; 0 when it cannot be asked.
xcb_window_t parentOf(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_query_tree_reply_t *reply = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (!reply)
        return 0;
    const xcb_window_t parent = reply->parent;
    free(reply);
    return parent;
}

QPoint onScreen(xcb_connection_t *connection, xcb_window_t window, xcb_window_t root)
{
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    if (!reply)
        return {};
    const QPoint at(reply->dst_x, reply->dst_y);
    free(reply);
    return at;
}

bool isViewable(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    if (!reply)
        return false;
    const bool viewable = reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return viewable;
}

// The icon's own window: the one top-level window the tray icon made.
QWindow *iconWindow(const QWidget &mainWindow)
{
    for (QWindow *window : QGuiApplication::allWindows())
        if (window != mainWindow.windowHandle() && window->isVisible() && !qobject_cast<QMenu *>(QWidget::find(window->winId())))
            return window;
    return nullptr;
}

bool click(const QPoint &at, int button)
{
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                              QStringLiteral("click"), QString::number(button)})
        == 0;
}

} // namespace
#endif

class TestTrayX11 : public QObject
{
    Q_OBJECT
private slots:
#if VORLESA_TRAY_HOST
    void iconIsShownAndReportsClicks()
    {
        QTRY_VERIFY_WITH_TIMEOUT(TrayIcon::isNotificationAreaAvailable(), 5000);
        QWidget window;
        window.resize(200, 100);
        WindowProcedureChain chain(&window);
        QList<Message> ownProcedure;
        chain.SetWindowProc([&](QWidget *, quint32 m, quintptr w, qintptr l) -> qintptr {
            ownProcedure << Message{m, w, l};
            return 0;
        });
        QMenu popmenu;
        TrayController tray(chain, &popmenu, [] { return nullptr; });
        QList<bool> windowVisibleAtPopUp;
        tray.setMenuPopper([&](QMenu *, const QPoint &) { windowVisibleAtPopUp << window.isVisible(); });

        tray.AddTrayIcon();
        QVERIFY(tray.iconShown());
        QSystemTrayIcon *icon = tray.trayIcon()->systemTrayIcon();
        QVERIFY(icon);
        QCOMPARE(icon->toolTip(), QStringLiteral("Vorlesa: Rechtklick für weitere Optionen"));

        // Really in the tray: the icon's window sits inside the tray host's.
        auto *native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        QVERIFY(native);
        xcb_connection_t *connection = native->connection();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        QWindow *own = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((own = iconWindow(window)) != nullptr, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(parentOf(connection, own->winId()) != root
                                     && parentOf(connection, own->winId()) != 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!own->geometry().isEmpty() && isViewable(connection, own->winId()), 5000);
        // Where the tray host put it, as the X server sees it, once the host
        // has stopped laying out its icons.
        QPoint at = onScreen(connection, own->winId(), root);
        for (int settled = 0; settled < 3;) {
            QTest::qWait(100);
            const QPoint now = onScreen(connection, own->winId(), root);
            settled = now == at ? settled + 1 : 0;
            at = now;
        }
        const QPoint centre = at + QPoint(own->width() / 2, own->height() / 2);

        // Right click: the menu, and the hidden window stays hidden.
        QVERIFY(!window.isVisible());
        QVERIFY(click(centre, 3));
        QTRY_COMPARE(windowVisibleAtPopUp.size(), 1);
        QCOMPARE(windowVisibleAtPopUp.at(0), false);
        QVERIFY(!window.isVisible());

        // Left click: the window comes back, then the menu.
        QVERIFY(click(centre, 1));
        QTRY_COMPARE(windowVisibleAtPopUp.size(), 2);
        QCOMPARE(windowVisibleAtPopUp.at(1), true);
        QVERIFY(window.isVisible());

        QList<qintptr> mouse;
        for (const Message &m : ownProcedure)
            if (m.message == 0x0400 && m.wParam == 0)
                mouse << m.lParam;
        QCOMPARE(mouse, (QList<qintptr>{0x0205, 0x0201}));

        tray.RemoveTrayIcon();
        QVERIFY(!tray.iconShown());
        QVERIFY(!tray.trayIcon()->systemTrayIcon());
    }
#else
    // A desktop without a notification area: no icon, no message, and the
    // window's way back stays the caller's to keep.
    void noTrayHost()
    {
        QVERIFY(!TrayIcon::isNotificationAreaAvailable());
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QWidget window;
        WindowProcedureChain chain(&window);
        QMenu popmenu;
        TrayController tray(chain, &popmenu, [] { return nullptr; });
        tray.AddTrayIcon();
        QVERIFY(!tray.iconShown());
        QVERIFY(!tray.trayIcon()->systemTrayIcon());
        QVERIFY(tray.hasSavedProcedure());
        tray.RemoveTrayIcon();
    }

    // A tray host that goes away takes the icon's way back with it.
    void trayHostGoesAway()
    {
        QProcess host;
        host.setProgram(QStringLiteral("trayer"));
        host.setArguments({QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                           QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("120"),
                           QStringLiteral("--height"), QStringLiteral("24")});
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host.start();
        QVERIFY(host.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(TrayIcon::isNotificationAreaAvailable(), 5000);
        QWidget window;
        WindowProcedureChain chain(&window);
        QMenu popmenu;
        TrayController tray(chain, &popmenu, [] { return nullptr; });
        tray.AddTrayIcon();
        QVERIFY(tray.iconShown());
        host.kill();
        host.waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(!tray.iconShown(), 5000);
        tray.RemoveTrayIcon();
    }
#endif
};

QTEST_MAIN(TestTrayX11)
#include "tst_tray_x11.moc"
