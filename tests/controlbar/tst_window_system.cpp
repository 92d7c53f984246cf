/*
 * Checks which Qt platform name is chosen for a session described by environment variables: "xcb"
 * when the session is Wayland and an X display is there too, and an empty string, no choice of its
 * own, in the other rows.
 */
#include "WindowSystem.h"

#include <QProcessEnvironment>
#include <QtTest>

// Which Qt platform the program starts on, by the session it finds.
class TestWindowSystem : public QObject
{
    Q_OBJECT
private slots:
    void platformForSession_data()
    {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QString>("platform");
        QTest::newRow("X11 session") << QStringList{"DISPLAY=:0", "XDG_SESSION_TYPE=x11"} << "";
        QTest::newRow("Wayland with XWayland")
            << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "XDG_SESSION_TYPE=wayland"} << "xcb";
        QTest::newRow("Wayland session type alone, with XWayland")
            << QStringList{"DISPLAY=:1", "XDG_SESSION_TYPE=wayland"} << "xcb";
        QTest::newRow("Wayland without XWayland") << QStringList{"WAYLAND_DISPLAY=wayland-0"} << "";
        QTest::newRow("the user's choice stands")
            << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "QT_QPA_PLATFORM=wayland"} << "";
        QTest::newRow("no display at all") << QStringList{} << "";
    }

    void platformForSession()
    {
        QFETCH(QStringList, variables);
        QProcessEnvironment env;
        // Splits at the first equals sign, so "DISPLAY=:0" becomes DISPLAY and ":0". The
        // environment starts empty, which keeps the session the test runs in out of the result.
        for (const QString &variable : variables)
            env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        QTEST(WindowSystem::platformForSession(env), "platform");
    }
};

QTEST_APPLESS_MAIN(TestWindowSystem)
#include "tst_window_system.moc"
