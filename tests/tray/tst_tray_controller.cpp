#include "RecordingTrayIcon.h"
#include "TrayController.h"
#include "TrayIcon.h"
#include "WindowProcedureChain.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace {

struct Message
{
    quint32 message;
    quintptr wParam;
    qintptr lParam;
    bool operator==(const Message &o) const { return message == o.message && wParam == o.wParam && lParam == o.lParam; }
};

// A document window's commands as far as the tray menu reaches them.
class RecordingDocument : public QObject
{
    Q_OBJECT
public:
    QStringList log;
public slots:
    void StopBtn_Click() { log << QStringLiteral("StopBtn_Click"); }
    void ReadClipbdBtn_Click() { log << QStringLiteral("ReadClipbdBtn_Click"); }
    void PauseBtn1_Click() { log << QStringLiteral("PauseBtn1_Click"); }
};

// The main window's side: the window, its chain with its own procedure at
// the end, the tray menu, and a tray controller over a recording icon whose
// menu pop-ups are noted instead of waiting for the user.
struct Fixture
{
    QWidget window;
    WindowProcedureChain chain{&window};
    QList<Message> ownProcedure;
    QMenu popmenu;
    RecordingDocument document;
    RecordingTrayIcon *icon = new RecordingTrayIcon(chain);
    TrayController tray{chain, &popmenu, [this] { return &document; }, nullptr, icon};
    struct PopUp
    {
        QPoint pos;
        bool windowVisible;
    };
    QList<PopUp> popUps;

    Fixture()
    {
        window.setObjectName(QStringLiteral("frmMain"));
        chain.SetWindowProc([this](QWidget *, quint32 m, quintptr w, qintptr l) -> qintptr {
            ownProcedure << Message{m, w, l};
            return 77;
        });
        tray.setMenuPopper([this](QMenu *menu, const QPoint &pos) {
            QCOMPARE(menu, &popmenu);
            popUps << PopUp{pos, window.isVisible()};
        });
    }
};

// The fields every record to the notification area carries: its size,
// the main window, icon id 0, and the flags of its kind.
void verifyCall(const RecordingTrayIcon::Call &call, const char *kind, const QWidget *window, quint32 flags)
{
    QCOMPARE(call.kind, QString::fromLatin1(kind));
    QCOMPARE(call.record.cbSize, 88u);
    QCOMPARE(call.record.hWnd, window);
    QCOMPARE(call.record.uID, 0u);
    QCOMPARE(call.record.uFlags, flags);
}

void verifyTip(const NotifyIconData &record)
{
    QCOMPARE(record.szTip.size(), std::size_t(64));
    QCOMPARE(record.tip(), QStringLiteral("Vorlesa: Rechtklick für weitere Optionen"));
    // 8-bit text: "ü" is one character, so the NUL stands at 40.
    QCOMPARE(record.szTip[21], char(0xfc));
    QCOMPARE(record.szTip[40], '\0');
    for (std::size_t i = 41; i < record.szTip.size(); ++i)
        QCOMPARE(record.szTip[i], ' ');
}

} // namespace

class TestTrayController : public QObject
{
    Q_OBJECT
private slots:
    void notificationRecords()
    {
        Fixture f;
        f.tray.AddTrayIcon();
        QCOMPARE(f.icon->calls.size(), 1);
        verifyCall(f.icon->calls.at(0), "add", &f.window, 7u);
        if (QTest::currentTestFailed())
            return;
        const NotifyIconData add = f.icon->calls.at(0).record;
        QCOMPARE(add.uCallbackMessage, 0x0400u);
        QVERIFY(!add.hIcon.isNull()); // the window's, or a stand-in when the theme has none
        verifyTip(add);
        QVERIFY(f.tray.iconShown());

        f.tray.RemoveTrayIcon();
        QCOMPARE(f.icon->calls.size(), 2);
        verifyCall(f.icon->calls.at(1), "delete", &f.window, 0u);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!f.tray.iconShown());
    }

    void tipIsCutToLeaveItsNul()
    {
        NotifyIconData record;
        record.setTip(QString(100, QLatin1Char('x')));
        QCOMPARE(record.tip(), QString(63, QLatin1Char('x')));
        QCOMPARE(record.szTip[63], '\0');
    }

    void trayWindowProc_data()
    {
        QTest::addColumn<uint>("message");
        QTest::addColumn<qulonglong>("wParam");
        QTest::addColumn<qlonglong>("lParam");
        QTest::addColumn<bool>("pops");
        QTest::addColumn<bool>("shows");
        QTest::newRow("right release") << 0x0400u << 0ull << 0x0205ll << true << false;
        QTest::newRow("left press") << 0x0400u << 0ull << 0x0201ll << true << true;
        QTest::newRow("mouse move") << 0x0400u << 0ull << 0x0200ll << false << false;
        QTest::newRow("left release") << 0x0400u << 0ull << 0x0202ll << false << false;
        QTest::newRow("another icon's id") << 0x0400u << 1ull << 0x0205ll << false << false;
        QTest::newRow("another message") << 0x0401u << 0ull << 0x0201ll << false << false;
        QTest::newRow("hot key") << 0x0312u << 0ull << 0ll << false << false;
    }
    void trayWindowProc()
    {
        QFETCH(uint, message);
        QFETCH(qulonglong, wParam);
        QFETCH(qlonglong, lParam);
        QFETCH(bool, pops);
        QFETCH(bool, shows);
        Fixture f;
        f.tray.AddTrayIcon();
        // Minimised and hidden, as the main window is while in the tray.
        f.window.showMinimized();
        f.window.hide();
        QCursor::setPos(321, 123);

        const qintptr result = f.chain.SendMessage(message, wParam, lParam);

        QCOMPARE(result, qintptr(77));
        QCOMPARE(f.ownProcedure, (QList<Message>{{message, wParam, lParam}}));
        QCOMPARE(f.popUps.size(), pops ? 1 : 0);
        QCOMPARE(f.window.isVisible(), shows);
        if (shows)
            QVERIFY(!f.window.isMinimized());
        if (pops) {
            QCOMPARE(f.popUps.at(0).pos, QCursor::pos());
            QCOMPARE(f.popUps.at(0).windowVisible, shows); // shown first, then the menu
        }
    }

    void addingTwiceRemovesFirst()
    {
        Fixture f;
        f.tray.AddTrayIcon();
        f.tray.AddTrayIcon();
        QStringList kinds;
        for (const auto &call : f.icon->calls)
            kinds << call.kind;
        QCOMPARE(kinds, (QStringList{"add", "delete", "add"}));
        QVERIFY(f.tray.iconShown());
        // One tray procedure in the chain: one removal leaves the window's own.
        f.tray.RemoveTrayIcon();
        f.chain.SendMessage(0x0400, 0, 0x0205);
        QVERIFY(f.popUps.isEmpty());
        QCOMPARE(f.ownProcedure.size(), 1);
    }

    void removalRestoresTheSavedProcedure()
    {
        Fixture f;
        f.tray.AddTrayIcon();
        QVERIFY(f.tray.hasSavedProcedure());
        QList<Message> later;
        const WindowProc underLater = f.chain.SetWindowProc([&](QWidget *, quint32 m, quintptr w, qintptr l) -> qintptr {
            later << Message{m, w, l};
            return f.chain.CallWindowProc(underLater, m, w, l);
        });
        f.chain.SendMessage(0x0400, 0, 0x0205);
        QCOMPARE(later.size(), 1);
        QCOMPARE(f.popUps.size(), 1);

        f.tray.RemoveTrayIcon();
        QVERIFY(!f.tray.hasSavedProcedure());
        f.chain.SendMessage(0x0400, 0, 0x0205);
        QCOMPARE(later.size(), 1); // taken out with the tray's
        QCOMPARE(f.popUps.size(), 1);
        QCOMPARE(f.ownProcedure.size(), 2);
        // A second removal finds nothing to restore and leaves the chain.
        f.tray.RemoveTrayIcon();
        f.chain.SendMessage(0x0400, 0, 0x0205);
        QCOMPARE(f.ownProcedure.size(), 3);
    }

    // No notification area: no icon, not a word, the procedure in place.
    void withoutNotificationArea()
    {
        QVERIFY(!TrayIcon::isNotificationAreaAvailable());
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QWidget window;
        WindowProcedureChain chain(&window);
        QMenu popmenu;
        TrayController tray(chain, &popmenu, [] { return nullptr; });
        int popUps = 0;
        tray.setMenuPopper([&](QMenu *, const QPoint &) { ++popUps; });
        tray.AddTrayIcon();
        QVERIFY(!tray.iconShown());
        QVERIFY(tray.hasSavedProcedure());
        chain.SendMessage(0x0400, 0, 0x0205);
        QCOMPARE(popUps, 1);
        tray.RemoveTrayIcon();
        QVERIFY(!tray.hasSavedProcedure());
    }

    void menuEntries()
    {
        Fixture f;
        f.window.showMinimized();
        f.window.hide();
        f.tray.mnuTrayShowSoftware_Click();
        QCOMPARE(f.document.log, QStringList{"StopBtn_Click"});
        QVERIFY(f.window.isVisible());
        QVERIFY(!f.window.isMinimized());
        f.tray.mnuTrayReadClipboard_Click();
        f.tray.mnuTrayResume_Click();
        QCOMPARE(f.document.log, (QStringList{"StopBtn_Click", "ReadClipbdBtn_Click", "PauseBtn1_Click"}));

        // Without an active document window the reading entries do nothing.
        QWidget window;
        WindowProcedureChain chain(&window);
        QMenu popmenu;
        TrayController tray(chain, &popmenu, [] { return nullptr; });
        tray.mnuTrayReadClipboard_Click();
        tray.mnuTrayResume_Click();
        tray.mnuTrayShowSoftware_Click();
        QVERIFY(window.isVisible());
    }

    // The real menu: it pops up at the pointer, waits, and the chosen entry
    // runs before the message goes on, even one that removes the icon.
    void chosenEntryRunsBeforeTheMessageGoesOn()
    {
        QWidget window;
        WindowProcedureChain chain(&window);
        QStringList log;
        chain.SetWindowProc([&](QWidget *, quint32, quintptr, qintptr) -> qintptr {
            log << QStringLiteral("passed on");
            return 5;
        });
        QMenu popmenu;
        QAction *exit = popmenu.addAction(QStringLiteral("Beenden"));
        exit->setObjectName(QStringLiteral("mnuTrayExit"));
        TrayController tray(chain, &popmenu, [] { return nullptr; });
        QObject::connect(exit, &QAction::triggered, &tray, [&] {
            log << QStringLiteral("Beenden");
            tray.RemoveTrayIcon();
        });
        tray.AddTrayIcon();
        QCursor::setPos(200, 150);
        QPoint shownAt;
        QTimer::singleShot(50, &popmenu, [&] {
            shownAt = popmenu.pos();
            QVERIFY(popmenu.isVisible());
            exit->trigger();
            popmenu.close();
        });
        QCOMPARE(chain.SendMessage(0x0400, 0, 0x0205), qintptr(5));
        QCOMPARE(log, (QStringList{"Beenden", "passed on"}));
        QCOMPARE(shownAt, QPoint(200, 150));
        QVERIFY(!tray.hasSavedProcedure());
    }
};

QTEST_MAIN(TestTrayController)
#include "tst_tray_controller.moc"
