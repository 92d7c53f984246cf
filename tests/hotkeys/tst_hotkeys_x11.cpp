/*
 * Grabs Ctrl+F5 to Ctrl+F9 on a real X server and presses them from a separate X client, so the
 * whole way from key event to hot-key message is exercised. Each case builds a Window, registers
 * the ids 0 to 4 through it and then waits for ids in its list or commands in a document's log.
 * Further clients try to grab the same keys, which shows from outside what the program holds,
 * since the server gives a key and modifier combination to one client at a time. Lock keys are
 * state shared by the whole display, so they are put back after use.
 */
#include "GlobalHotKeys.h"
#include "HotKeyProcedure.h"
#include "WindowProcedureChain.h"
#include "X11KeyClient.h"

#include <QGuiApplication>
#include <QtTest>

#include <cstdlib>
#include <memory>

namespace {

// The main window's side: its procedure chain, recording the hot-key
// messages that reach the end of it.
struct Window
{
    // The wParam of each hot-key message, which is its id, in order of arrival.
    QList<quintptr> hotKeys;
    WindowProcedureChain chain{nullptr};
    // Declared after the chain, so it is destroyed before the chain it was built on. A pointer
    // lets a test end it early while the window stays.
    std::unique_ptr<GlobalHotKeys> keys;

    Window()
    {
        // The lambda keeps this, so a Window has to stay where it was built.
        chain.SetWindowProc([this](QWidget *, quint32 message, quintptr wParam, qintptr) -> qintptr {
            if (message == WindowMessages::WM_HOTKEY)
                hotKeys << wParam;
            return 0;
        });
        keys = std::make_unique<GlobalHotKeys>(chain);
    }
    // Load: ids 0 to 4 = Ctrl+F5 to Ctrl+F9.
    // One by one, or all at once as the main window does.
    QList<bool> registerAll(bool atOnce = false)
    {
        // Either way the result has one entry per id, in id order: id 3 asks for Key_F5 + 3, which
        // is F8, and its answer is at index 3.
        QList<bool> registered;
        QList<HotKeyBackend::Request> requests;
        for (int id = 0; id < 5; ++id) {
            if (atOnce)
                requests.append({id, Qt::ControlModifier, Qt::Key(Qt::Key_F5 + id)});
            else
                registered << keys->RegisterHotKey(id, Qt::ControlModifier, Qt::Key(Qt::Key_F5 + id));
        }
        return atOnce ? keys->RegisterHotKeys(requests) : registered;
    }
};

class RecordingDocument : public QObject
{
    Q_OBJECT
public:
    QStringList log;
public slots:
    void ReadClipbdBtn_Click() { log << QStringLiteral("ReadClipbdBtn_Click"); }
    void StopBtn_Click() { log << QStringLiteral("StopBtn_Click"); }
    void PauseBtn_Click() { log << QStringLiteral("PauseBtn_Click"); }
    void PreviousSentence() { log << QStringLiteral("PreviousSentence"); }
    void NextSentence() { log << QStringLiteral("NextSentence"); }
};

} // namespace

class TestHotKeysX11 : public QObject
{
    Q_OBJECT
private slots:
    // When this fails, QtTest runs none of the cases, which all need an X server to grab keys
    // from.
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    // A failed case must not leave a lock key on for the next one.
    void cleanup()
    {
        // Runs after every data row too, even a failed one. A tap toggles a lock, so each key is
        // tapped only if its bit is set; tapping blindly would switch a lock on.
        X11KeyClient typist;
        const quint16 state = typist.modifierState();
        if (state & XCB_MOD_MASK_LOCK)
            typist.tap(kCapsLock);
        if (state & XCB_MOD_MASK_2)
            typist.tap(kNumLock);
    }

    void keyPressArrivesWithItsId_data()
    {
        QTest::addColumn<int>("offset"); // from F5
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("numLock");
        QTest::addColumn<bool>("capsLock");
        QTest::addColumn<int>("id"); // -1: nothing arrives
        // Five keys in four lock states give 20 rows. The locks must make no difference to the id.
        for (int key = 0; key < 5; ++key) {
            QTest::addRow("Ctrl+F%d", 5 + key) << key << false << false << false << key;
            QTest::addRow("Ctrl+F%d with NumLock", 5 + key) << key << false << true << false << key;
            QTest::addRow("Ctrl+F%d with CapsLock", 5 + key) << key << false << false << true << key;
            QTest::addRow("Ctrl+F%d with both locks", 5 + key) << key << false << true << true << key;
        }
        // Shift, unlike the locks, makes it a different key combination, so nothing may arrive.
        QTest::newRow("Ctrl+Shift+F5") << 0 << true << false << false << -1;
    }
    void keyPressArrivesWithItsId()
    {
        QFETCH(int, offset);
        QFETCH(bool, shift);
        QFETCH(bool, numLock);
        QFETCH(bool, capsLock);
        QFETCH(int, id);

        Window window;
        QCOMPARE(window.keys->backendName(), QStringLiteral("x11"));
        QCOMPARE(window.registerAll(), (QList<bool>{true, true, true, true, true}));

        X11KeyClient typist;
        // Compared again at the end, to prove that the row left the locks as it found them.
        const quint16 before = typist.modifierState();
        if (numLock)
            typist.tap(kNumLock);
        if (capsLock)
            typist.tap(kCapsLock);
        // If the tap had no effect, the row would pass without having tested a lock at all.
        if (numLock || capsLock)
            QVERIFY(typist.modifierState() != before);
        typist.chord(kF5 + offset, true, shift);
        if (id >= 0) {
            // Comparing the whole list also catches a press that arrives twice or under a second
            // id.
            QTRY_COMPARE(window.hotKeys, QList<quintptr>{quintptr(id)});
        } else {
            // A message that must not come cannot be waited for, so the row gives it 200 ms to
            // show up.
            QTest::qWait(200);
            QVERIFY(window.hotKeys.isEmpty());
        }
        if (numLock)
            typist.tap(kNumLock);
        if (capsLock)
            typist.tap(kCapsLock);
        QCOMPARE(typist.modifierState(), before);
    }

    void hotKeyReachesTheActiveDocument()
    {
        Window window;
        RecordingDocument document;
        // Installed after the Window set its recording lambda, so it sits in front and that lambda
        // sees only what is passed on.
        HotKeyProcedure procedure(window.chain, [&] { return &document; });
        procedure.install();
        QCOMPARE(window.registerAll(true), (QList<bool>{true, true, true, true, true}));

        X11KeyClient typist;
        typist.chord(kF5);
        // Each command is awaited before the next chord, so the log order is the order of the
        // keys.
        QTRY_COMPARE(document.log.size(), 1);
        typist.chord(kF5 + 1);
        QTRY_COMPARE(document.log.size(), 2);
        typist.chord(kF5 + 2);
        QTRY_COMPARE(document.log.size(), 3);
        typist.chord(kF5 + 3);
        QTRY_COMPARE(document.log.size(), 4);
        typist.chord(kF5 + 4);
        QTRY_COMPARE(document.log.size(), 5);
        QCOMPARE(document.log, (QStringList{QStringLiteral("ReadClipbdBtn_Click"), QStringLiteral("StopBtn_Click"),
                                            QStringLiteral("PauseBtn_Click"), QStringLiteral("PreviousSentence"),
                                            QStringLiteral("NextSentence")}));
        QVERIFY(window.hotKeys.isEmpty()); // consumed by the hot-key procedure
    }

    // Another client holds Ctrl+F6 (in every lock state, or only with
    // NumLock): id 1 is not registered, the others are, and neither the
    // other client's grab nor a half-made grab of ours is left behind.
    void keyHeldByAnotherClient_data()
    {
        QTest::addColumn<bool>("onlyWithNumLock");
        QTest::addColumn<bool>("atOnce");
        for (bool atOnce : {false, true}) {
            QTest::addRow("plain Ctrl+F6%s", atOnce ? ", all at once" : "") << false << atOnce;
            QTest::addRow("only Ctrl+NumLock+F6%s", atOnce ? ", all at once" : "") << true << atOnce;
        }
    }
    void keyHeldByAnotherClient()
    {
        QFETCH(bool, onlyWithNumLock);
        QFETCH(bool, atOnce);
        auto holder = std::make_unique<X11KeyClient>();
        const quint16 numLock = XCB_MOD_MASK_2; // Xvfb's default map
        // Taken before the Window registers anything. In the NumLock rows plain Ctrl+F6 stays
        // free, so our registration can get one lock state and still fail on another.
        QVERIFY(holder->grab(kF5 + 1, XCB_MOD_MASK_CONTROL | (onlyWithNumLock ? numLock : 0)));

        Window window;
        // Only index 1, Ctrl+F6, is refused; one failure must not stop the ids after it, even when
        // all are requested at once.
        QCOMPARE(window.registerAll(atOnce), (QList<bool>{true, false, true, true, true}));
        QVERIFY(!window.keys->isRegistered(1));

        X11KeyClient typist;
        if (onlyWithNumLock)
            typist.tap(kNumLock);
        // Ctrl+F6 goes first and Ctrl+F7 serves as a marker: when the list holds just 2, the
        // earlier press has produced nothing.
        typist.chord(kF5 + 1);
        typist.chord(kF5 + 2);
        QTRY_COMPARE(window.hotKeys, QList<quintptr>{2});
        if (onlyWithNumLock)
            typist.tap(kNumLock);

        // Plain Ctrl+F6 can be tested only in the NumLock rows; in the others the holder itself
        // owns it and any grab would fail.
        X11KeyClient third;
        if (onlyWithNumLock)
            QVERIFY2(third.grab(kF5 + 1, XCB_MOD_MASK_CONTROL), "our partial grab was not undone");

        window.keys.reset(); // shutdown
        // Our own keys are gone by now, so a refusal here can only come from the holder's grab,
        // which our shutdown must leave alone.
        X11KeyClient fourth;
        QVERIFY(!fourth.grab(kF5 + 1, XCB_MOD_MASK_CONTROL | (onlyWithNumLock ? numLock : 0)));
        // Kept until here because the server drops a client's grabs when it disconnects, which
        // would let the fourth client succeed.
        holder.reset();
    }

    void keysAreReleasedAtShutdown()
    {
        {
            // The inner block ends the Window, and with it the grabs, before the second rival
            // tries.
            Window window;
            QCOMPARE(window.registerAll(), (QList<bool>{true, true, true, true, true}));
            X11KeyClient rival;
            // Refused with and without CapsLock, since a grab covers one exact modifier state and
            // each lock state needs its own.
            QVERIFY(!rival.grab(kF5, XCB_MOD_MASK_CONTROL));
            QVERIFY(!rival.grab(kF5, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_LOCK));
        }
        X11KeyClient rival;
        for (int key = 0; key < 3; ++key) {
            // No lock, NumLock, CapsLock and both: a state left grabbed would make the rival fail
            // here.
            for (int lock : {0, int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK), XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK})
                QVERIFY(rival.grab(kF5 + key, quint16(XCB_MOD_MASK_CONTROL | lock)));
        }
    }

    // A key moved to another place on the keyboard stays a hot key there.
    void keysFollowAMappingChange()
    {
        Window window;
        QCOMPARE(window.registerAll(), (QList<bool>{true, true, true, true, true}));
        X11KeyClient typist;
        const xcb_keycode_t before = typist.code(kF5);
        // F5 now sits on another keycode. Grabs are made by keycode, so the old one no longer
        // catches the key.
        QVERIFY(typist.moveToSpareKey(kF5));
        QVERIFY(typist.code(kF5) != before);

        // The change reaches the program as an event; so does the key.
        QTRY_VERIFY_WITH_TIMEOUT((typist.chord(kF5), QTest::qWait(50), !window.hotKeys.isEmpty()), 5000);
        // The wait above presses the key repeatedly until a press arrives, so the list may hold
        // more than one entry; only the first is compared.
        QCOMPARE(window.hotKeys.first(), quintptr(0));
        // Back on its own key, after the next change.
        typist.restoreMapping();
        QCOMPARE(typist.code(kF5), before);
        // Without this the entries from the moved key would end the next wait at once.
        window.hotKeys.clear();
        QTRY_VERIFY_WITH_TIMEOUT((typist.chord(kF5), QTest::qWait(50), !window.hotKeys.isEmpty()), 5000);
        QCOMPARE(window.hotKeys.first(), quintptr(0));
        window.hotKeys.clear();
        // A neighbouring key must still work after both mapping changes.
        typist.chord(kF5 + 1);
        QTRY_COMPARE(window.hotKeys, QList<quintptr>{1});
    }

    void unregisterLetsTheKeyGo()
    {
        Window window;
        QCOMPARE(window.registerAll(), (QList<bool>{true, true, true, true, true}));
        QVERIFY(window.keys->UnregisterHotKey(0));
        // The second call finds id 0 already gone and reports false.
        QVERIFY(!window.keys->UnregisterHotKey(0));
        X11KeyClient typist;
        // The released key is pressed first and Ctrl+F7 after it, so a list of just 2 shows that
        // the first press was not delivered.
        typist.chord(kF5);
        typist.chord(kF5 + 2);
        QTRY_COMPARE(window.hotKeys, QList<quintptr>{2});
        // The grab succeeds only if the server itself has released the key, not just our own
        // record of it.
        QVERIFY(typist.grab(kF5, XCB_MOD_MASK_CONTROL));
    }
};

// Creates the application object whose platform initTestCase checks. The moc output is included
// below because the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TestHotKeysX11)
#include "tst_hotkeys_x11.moc"
