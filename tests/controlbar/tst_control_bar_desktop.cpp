#include "DocumentCalls.h"
#include "DockingCommands.h"
#include "Twips.h"
#include "WindowSystem.h"
#include "X11Window.h"
#include "clsDockingHandler.h"
#include "frmDockDemo.h"

#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <functional>

namespace {

// Runs xdotool and lets this program's events flow meanwhile, as they do
// while the user drags.
bool xdotool(const QStringList &arguments)
{
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), arguments);
    if (!xdo.waitForStarted(5000))
        return false;
    for (int i = 0; i < 500 && xdo.state() != QProcess::NotRunning; ++i)
        QTest::qWait(10);
    return xdo.state() == QProcess::NotRunning && xdo.exitCode() == 0;
}

QStringList at(const QPoint &point)
{
    return {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
            QStringLiteral("sleep"), QStringLiteral("0.05")};
}

// A left-button drag through the pointer places given, each a move of the
// real pointer on the display.
bool dragThrough(const QList<QPoint> &points)
{
    QStringList arguments = at(points.first());
    arguments << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.05");
    for (qsizetype i = 1; i < points.size(); ++i)
        arguments << at(points[i]);
    arguments << QStringLiteral("mouseup") << QStringLiteral("1");
    return xdotool(arguments);
}

const int PanelHeight = 40;

} // namespace

// The control bar on a private X display with a window manager (openbox)
// and a task bar along the bottom of the screen.
class TestControlBarDesktop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_x11.connected());
        m_screen = QGuiApplication::primaryScreen()->geometry();
        m_x11.addBottomPanel(m_screen, PanelHeight);
        const QRect expected = m_screen.adjusted(0, 0, 0, -PanelHeight);
        QTRY_COMPARE(WindowSystem().workArea(), expected);
        m_workArea = expected;
    }

    void init()
    {
        m_main = new QWidget;
        m_main->setWindowTitle(QStringLiteral("main"));
        m_main->resize(600, 400);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        m_commands = new DockingCommands(
            m_main, [this]() -> QObject * { return &m_document; }, [] { return true; });
        m_commands->Command4_Click();
        m_bar = m_commands->dockBar();
        QVERIFY(m_bar);
        QVERIFY(QTest::qWaitForWindowExposed(m_bar));
    }

    void cleanup()
    {
        delete m_commands;
        m_commands = nullptr;
        delete m_main;
        m_main = nullptr;
        delete m_other;
        m_other = nullptr;
    }

    void staysOnTopAfterLoadAndAfterADrag()
    {
        QVERIFY(settlesAbove());
        QTRY_VERIFY(!m_main->isVisible());
        QTRY_COMPARE(m_bar->frameGeometry().top(), Twips::toPixelsY(10));
        m_barLeft = m_bar->frameGeometry().left();

        // Another program's window, active and raised, stays below the bar.
        showOther();
        QTRY_VERIFY(m_x11.stackedAbove(m_bar->winId(), m_other->winId()));

        // Even when the user has let it go through the window menu, the
        // next drag puts it on top again. (The user takes it away again
        // while the bar, just shown, still asks for it.)
        QVERIFY(settles([this] {
            if (m_x11.isAbove(m_bar->winId()))
                m_x11.setAbove(m_bar->winId(), false);
            return !m_x11.isAbove(m_bar->winId());
        }));
        const QPoint grab = background();
        QVERIFY(dragThrough({grab, grab + QPoint(40, 200), grab + QPoint(80, 300)}));
        QVERIFY(settlesAbove());
        QTRY_COMPARE(m_bar->frameGeometry().topLeft(), QPoint(80, 300) + QPoint(0, Twips::toPixelsY(10)) +
                                                           QPoint(m_barLeft, 0));
        QTRY_VERIFY(m_x11.stackedAbove(m_bar->winId(), m_other->winId()));
        m_other->activateWindow();
        m_other->raise();
        QTest::qWait(100);
        QVERIFY(m_x11.stackedAbove(m_bar->winId(), m_other->winId()));
    }

    void snapsAboveTheTaskBarAndLetsGoFarAway()
    {
        const QPoint grab = background();
        const int toEdge = m_workArea.bottom() - m_bar->frameGeometry().bottom();
        // Within 5 px of the task bar: the bar sits right on it.
        const QPoint near = grab + QPoint(0, toEdge - 5);
        QVERIFY(dragThrough({grab, grab + QPoint(0, toEdge / 2), near}));
        QTRY_COMPARE(m_bar->frameGeometry().bottom(), m_workArea.bottom());
        QVERIFY(m_bar->DockHandler()->snappedBottom());

        // A small move of the next drag leaves it there; sideways it follows.
        const QPoint grab2 = background();
        const int left = m_bar->frameGeometry().left();
        QVERIFY(dragThrough({grab2, grab2 + QPoint(30, -4), grab2 + QPoint(60, -6)}));
        QTest::qWait(100);
        QCOMPARE(m_bar->frameGeometry().bottom(), m_workArea.bottom());
        QTRY_COMPARE(m_bar->frameGeometry().left(), left + 60);

        // Far from the grab point it follows the pointer again.
        const QPoint grab3 = background();
        QVERIFY(dragThrough({grab3, grab3 + QPoint(0, -8), grab3 + QPoint(0, -100)}));
        QTRY_COMPARE(m_bar->frameGeometry().bottom(), m_workArea.bottom() - 100);
        QVERIFY(!m_bar->DockHandler()->snappedBottom());
        QVERIFY(settlesAbove());
    }

    void cornerSnapsBothAxes()
    {
        const QPoint grab = background();
        const QRect frame = m_bar->frameGeometry();
        const QPoint near = grab + QPoint(m_workArea.right() - frame.right() - 4, m_workArea.bottom() - frame.bottom() + 3);
        QVERIFY(dragThrough({grab, grab + QPoint(50, 50), near}));
        QTRY_COMPARE(m_bar->frameGeometry().bottomRight(), m_workArea.bottomRight());
    }

    void closeBoxBringsTheMainWindowBack()
    {
        QPointer<frmDockDemo> bar = m_bar;
        QTRY_VERIFY(m_bar->isActiveWindow());
        // The key goes to the window the window manager holds active, which
        // it may make the bar a moment after Qt has.
        QTRY_COMPARE(m_x11.activeWindow(), xcb_window_t(m_bar->winId()));
        // Openbox's close: the window manager asks the bar to close.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")}));
        QTRY_VERIFY(!bar);
        QTRY_VERIFY(m_main->isVisible());
    }

    void hauptfensterBringsTheMainWindowBack()
    {
        QPointer<frmDockDemo> bar = m_bar;
        const QPoint button = m_bar->Command4()->mapToGlobal(m_bar->Command4()->rect().center());
        QVERIFY(xdotool(at(button) << QStringLiteral("click") << QStringLiteral("1")));
        QTRY_VERIFY(!bar);
        QTRY_VERIFY(m_main->isVisible());
        QTRY_VERIFY(m_main->isActiveWindow());
    }

    void minimisingHidesTheBar()
    {
        QVERIFY(xdotool({QStringLiteral("windowminimize"), QString::number(m_bar->winId())}));
        QTRY_VERIFY(!m_bar->isVisible());
        QVERIFY(!m_main->isVisible());
        // "Andocken" brings it back, still on top.
        m_commands->Command4_Click();
        QTRY_VERIFY(m_bar->isVisible() && !m_bar->isMinimized());
        QVERIFY(settlesAbove());
    }

private:
    // Whether `state` holds for a second on end, within a while. For a
    // moment after each show the window manager may drop the bar's top
    // state once more (it finishes with the bar's previous mapping) and the
    // bar asks for it again: the state things settle in is what counts.
    static bool settles(const std::function<bool()> &state)
    {
        return QTest::qWaitFor(
            [&state] {
                QElapsedTimer held;
                held.start();
                while (state()) {
                    if (held.elapsed() >= 1000)
                        return true;
                    QTest::qWait(20);
                }
                return false;
            },
            15000);
    }
    bool settlesAbove()
    {
        return settles([this] { return m_x11.isAbove(m_bar->winId()); });
    }

    // A place on the bar's background, between its first two buttons, on
    // the screen.
    QPoint background() const
    {
        const QPoint inside(Twips::toPixelsX(1990), 8);
        return m_bar->mapToGlobal(inside);
    }

    void showOther()
    {
        m_other = new QWidget;
        m_other->setWindowTitle(QStringLiteral("other program"));
        // Over the lower part of the bar, so that its background stays in
        // reach of the pointer.
        const QRect bar = m_bar->frameGeometry();
        m_other->resize(bar.width() + 40, 200);
        m_other->move(bar.left() - 20, bar.bottom() - 5);
        m_other->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_other));
        m_other->activateWindow();
        QTRY_VERIFY(m_other->isActiveWindow());
    }

    X11Window m_x11;
    QRect m_screen;
    QRect m_workArea;
    int m_barLeft = 0;
    QWidget *m_main = nullptr;
    QWidget *m_other = nullptr;
    DocumentCalls m_document;
    DockingCommands *m_commands = nullptr;
    QPointer<frmDockDemo> m_bar;
};

QTEST_MAIN(TestControlBarDesktop)
#include "tst_control_bar_desktop.moc"
