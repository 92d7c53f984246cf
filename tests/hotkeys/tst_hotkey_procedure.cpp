/*
 * Sends messages by hand through a window procedure chain and checks that a hot-key message
 * becomes a slot call on the active document, while other messages still reach the procedure that
 * was there before. Most cases put a recording lambda at the end of the chain first and then
 * install a HotKeyProcedure in front of it; that order matters, because the lambda is what the
 * procedure saves and passes on to. Return values are compared at once, but commands are awaited,
 * since they run later from the event loop.
 */
#include "GlobalHotKeys.h"
#include "HotKeyProcedure.h"
#include "WindowProcedureChain.h"

#include <QTimer>
#include <QtTest>

namespace {

// A document window's reading commands, as far as the hot keys reach them.
class RecordingDocument : public QObject
{
    Q_OBJECT
public:
    // Borrowed from the test, and set before any message is sent because the slots write through
    // it unchecked.
    QStringList *log = nullptr;
public slots:
    // HotKeyProcedure is only handed a QObject and cannot know this class, so the slots are
    // reached by name through the meta-object. Renaming one breaks the call without a compile
    // error.
    void ReadClipbdBtn_Click() { *log << QStringLiteral("ReadClipbdBtn_Click"); }
    void StopBtn_Click() { *log << QStringLiteral("StopBtn_Click"); }
    void PauseBtn_Click() { *log << QStringLiteral("PauseBtn_Click"); }
    void PreviousSentence() { *log << QStringLiteral("PreviousSentence"); }
    void NextSentence() { *log << QStringLiteral("NextSentence"); }
};

struct Message
{
    quint32 message;
    quintptr wParam;
    qintptr lParam;
};

} // namespace

class TestHotKeyProcedure : public QObject
{
    Q_OBJECT
private slots:
    void hotKeyMessageBecomesTheCommand_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("command");
        QTest::newRow("0 Ctrl+F5") << 0 << QStringLiteral("ReadClipbdBtn_Click");
        QTest::newRow("1 Ctrl+F6") << 1 << QStringLiteral("StopBtn_Click");
        QTest::newRow("2 Ctrl+F7") << 2 << QStringLiteral("PauseBtn_Click");
        QTest::newRow("3 Ctrl+F8") << 3 << QStringLiteral("PreviousSentence");
        QTest::newRow("4 Ctrl+F9") << 4 << QStringLiteral("NextSentence");
        // 200 fits in one byte, so it is not reduced to a known id; ids outside 0 to 4 end up at
        // the pause command.
        QTest::newRow("any other id") << 200 << QStringLiteral("PauseBtn_Click");
        // 0x100 is 256, whose low byte is 0, so it acts like id 0.
        QTest::newRow("only the low byte counts") << 0x100 << QStringLiteral("ReadClipbdBtn_Click");
    }
    void hotKeyMessageBecomesTheCommand()
    {
        QFETCH(int, id);
        QFETCH(QString, command);
        QStringList log;
        RecordingDocument document;
        document.log = &log;
        QList<Message> passedOn;
        WindowProcedureChain chain(nullptr);
        chain.SetWindowProc([&](QWidget *, quint32 m, quintptr w, qintptr l) -> qintptr {
            passedOn << Message{m, w, l};
            return 0;
        });
        HotKeyProcedure procedure(chain, [&] { return &document; });
        procedure.install();

        // The 1 comes from the hot-key procedure itself; the lambda at the end would have answered
        // 0.
        QCOMPARE(chain.SendMessage(WindowMessages::WM_HOTKEY, quintptr(id), 0), qintptr(1));
        QTRY_COMPARE(log, QStringList{command});
        QVERIFY(passedOn.isEmpty());
    }

    void otherMessagesGoToTheSavedProcedure()
    {
        QList<Message> passedOn;
        WindowProcedureChain chain(nullptr);
        chain.SetWindowProc([&](QWidget *, quint32 m, quintptr w, qintptr l) -> qintptr {
            passedOn << Message{m, w, l};
            return 42;
        });
        int activeAsked = 0;
        HotKeyProcedure procedure(chain, [&]() -> QObject * {
            ++activeAsked;
            return nullptr;
        });
        procedure.install();

        QCOMPARE(chain.SendMessage(WindowMessages::WM_USER, 7, WindowMessages::WM_RBUTTONUP), qintptr(42));
        QCOMPARE(passedOn.size(), 1);
        QCOMPARE(passedOn[0].message, WindowMessages::WM_USER);
        QCOMPARE(passedOn[0].wParam, quintptr(7));
        QCOMPARE(passedOn[0].lParam, WindowMessages::WM_RBUTTONUP);
        // The active document is looked up for hot keys only, not for a message that is passed on.
        QCOMPARE(activeAsked, 0);

        // No active document window: the hot key is consumed and does nothing.
        QCOMPARE(chain.SendMessage(WindowMessages::WM_HOTKEY, 0, 0), qintptr(1));
        QTRY_COMPARE(activeAsked, 1);
        QCOMPARE(passedOn.size(), 1);

        // Restoring the saved procedure takes the hot-key procedure out.
        chain.SetWindowProc(procedure.savedProcedure());
        // The same message that answered 1 above now gets the 42 of the first procedure, and the
        // recorded count grows from 1 to 2.
        QCOMPARE(chain.SendMessage(WindowMessages::WM_HOTKEY, 0, 0), qintptr(42));
        QCOMPARE(passedOn.size(), 2);
    }

    void pendingEventsRunBeforeTheCommand()
    {
        QStringList log;
        RecordingDocument document;
        document.log = &log;
        WindowProcedureChain chain(nullptr);
        HotKeyProcedure procedure(chain, [&] { return &document; });
        procedure.install();

        // Queued before the hot key is dispatched, so it is ahead in the event queue and has to
        // appear first in the log.
        QMetaObject::invokeMethod(this, [&] { log << QStringLiteral("pending"); }, Qt::QueuedConnection);
        procedure.DispatchHotKey(1);
        QVERIFY(log.isEmpty());   // never inside the key's own delivery
        QTRY_COMPARE(log, (QStringList{QStringLiteral("pending"), QStringLiteral("StopBtn_Click")}));
    }

    void procedureGoneMessagesPassOn()
    {
        int reached = 0;
        WindowProcedureChain chain(nullptr);
        chain.SetWindowProc([&](QWidget *, quint32, quintptr, qintptr) -> qintptr {
            ++reached;
            return 5;
        });
        // On the heap, so that it can be destroyed while the chain lives on.
        auto *procedure = new HotKeyProcedure(chain, [] { return nullptr; });
        procedure->install();
        delete procedure;
        // An answer of 5 instead of 1 shows that the message reached the end of the chain and not
        // the deleted procedure.
        QCOMPARE(chain.SendMessage(WindowMessages::WM_HOTKEY, 0, 0), qintptr(5));
        QCOMPARE(reached, 1);
    }

    // Wayland without the portal (here: no session bus at all), or a
    // display that is not X11: the keys cannot be had.
    void noGlobalKeysWithoutAWayToGrabThem()
    {
        qputenv("XDG_SESSION_TYPE", "wayland");
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        WindowProcedureChain chain(nullptr);
        GlobalHotKeys keys(chain);
        QCOMPARE(keys.backendName(), QStringLiteral("none"));
        // With no backend the registration is refused and leaves no trace, so there is nothing to
        // unregister either.
        QVERIFY(!keys.RegisterHotKey(0, Qt::ControlModifier, Qt::Key_F5));
        QVERIFY(!keys.isRegistered(0));
        QVERIFY(!keys.UnregisterHotKey(0));
        qunsetenv("XDG_SESSION_TYPE");
        qunsetenv("WAYLAND_DISPLAY");
    }
};

QTEST_MAIN(TestHotKeyProcedure)
#include "tst_hotkey_procedure.moc"
