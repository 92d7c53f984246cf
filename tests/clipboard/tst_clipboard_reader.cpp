/*
 * Tests the clipboard reader against a fake clipboard and a real settings store in an INI file. A
 * tick takes the clipboard's text if it is new, hands over to the read command, and then either
 * marks the text with a trailing space or, if the Web flag asks for a read, empties the clipboard
 * and sets the flag back to 0. The tests share that store, so it is deleted before each one. The
 * Fixture plays the main window and records what was read, and the tests compare this record, the
 * clipboard and the flag.
 */
#include "ClipboardReader.h"
#include "FakeClipboard.h"
#include "RegistryPaths.h"
#include "mdlRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Passed through the test table as an int and cast back in tick(), so the enum need not be known
// to Qt's meta-type system.
enum class Content { NewText, MarkedText, NoText, Picture };

int webFlag()
{
    // The default "0" makes a missing store or value count as no request, which is the state after
    // init().
    return mdlRegistry::ReadRegValue(RegistryPaths::web(), QStringLiteral("0")).toInt();
}

// Another process's write of the request flag, as a start with 300 does it.
void writeWebFromOtherProcess(int value)
{
    // A separate QSettings object writes the file without going through mdlRegistry. In the INI
    // file the first part of the key becomes the section and the other slashes become backslashes,
    // so this is the same entry that RegistryPaths::web() names.
    QSettings store(mdlRegistry::storeFilePath(), QSettings::IniFormat);
    store.setValue(QStringLiteral("HKEY_CURRENT_USER/SOFTWARE/QBT/Tonwelt/1.4/desktop/Web"), value);
    store.sync();
}

// The main window's side of the reader: its Timer1, the active document
// window's box and its clipboard command.
struct Fixture
{
    // The reader is given pointers to the clipboard and the timer, and its callbacks use the other
    // members. It is therefore declared last, so that it is built after them and destroyed before
    // them.
    FakeClipboard clipboard;
    QTimer Timer1;
    int box = 1;
    // When false, the box counts as 0 whatever box holds, and the read command returns without
    // recording anything.
    bool window = true;
    QStringList readTexts; // the clipboard's text at each "ReadClipbdBtn_Click"
    std::function<void()> duringRead;
    ClipboardReader reader{&clipboard, &Timer1,
                           [this] { return window ? box : 0; },
                           [this] {
                               if (!window)
                                   return;
                               // Recorded before the reader adds its mark, so the expected texts
                               // have no trailing space. It also comes before duringRead, so
                               // whatever that changes cannot alter this entry.
                               readTexts << clipboard.text();
                               if (duringRead)
                                   duringRead();
                           }};
};

} // namespace

// Tests that call tick() directly check the result of a known number of ticks, since the event
// loop does not run in between. Those that wait with QTRY_* let Timer1 fire and so also check that
// the reader starts and stops it by itself.
class TestClipboardReader : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QDir(QFileInfo(mdlRegistry::storeFilePath()).absolutePath()).removeRecursively();
    }

    void tick_data()
    {
        QTest::addColumn<bool>("request");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("content");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<QString>("clipboardAfter"); // "<picture>" for the picture kept

        const QString picture = QStringLiteral("<picture>");
        // The last field is what the clipboard holds when a tick leaves it alone. Each of the four
        // contents gives four rows: two without a request and two with one, for each state of the
        // box.
        const struct { Content content; const char *name; QString unchanged; } contents[] = {
            {Content::NewText, "text new", QStringLiteral("Hallo")},
            {Content::MarkedText, "text not new", QStringLiteral("Hallo ")},
            {Content::NoText, "no text", QString()},
            {Content::Picture, "picture only", picture},
        };
        for (const auto &c : contents) {
            QTest::addRow("no request, box unchecked, %s", c.name)
                << false << 0 << int(c.content) << false << c.unchanged;
            const bool isNew = c.content == Content::NewText;
            // With the box checked only new text is touched: "Hallo" is read and becomes "Hallo ",
            // while marked text, an empty clipboard and a picture stay as they are.
            QTest::addRow("no request, box checked, %s", c.name)
                << false << 1 << int(c.content) << isNew
                << (isNew ? QStringLiteral("Hallo ") : c.unchanged);
            // A request empties the clipboard whatever it held, a picture included, and the box
            // makes no difference. Text that is not new is thrown away without being read.
            for (int box : {0, 1})
                QTest::addRow("request, box %s, %s", box ? "checked" : "unchecked", c.name)
                    << true << box << int(c.content) << isNew << QString();
        }
    }
    void tick()
    {
        QFETCH(bool, request);
        QFETCH(int, box);
        QFETCH(int, content);
        QFETCH(bool, reads);
        QFETCH(QString, clipboardAfter);

        Fixture f;
        f.box = box;
        // With "Hallo" present at initialise(), the reader remembers "Hallo ". Putting exactly
        // that on the clipboard afterwards makes it text already read. In the other rows the
        // clipboard is empty at initialise(), so "Hallo" counts as new.
        if (Content(content) == Content::MarkedText)
            f.clipboard.copyFromOtherProgram(QStringLiteral("Hallo")); // read before: marked
        f.reader.initialise();
        if (Content(content) == Content::MarkedText)
            QVERIFY(f.clipboard.setText(QStringLiteral("Hallo ")));
        else if (Content(content) == Content::NewText)
            f.clipboard.copyFromOtherProgram(QStringLiteral("Hallo"));
        else if (Content(content) == Content::Picture)
            f.clipboard.copyPictureFromOtherProgram();
        mdlRegistry::WriteRegDword(RegistryPaths::web(), request ? 1 : 0);

        f.reader.tick();

        QCOMPARE(f.readTexts, reads ? QStringList{QStringLiteral("Hallo")} : QStringList());
        if (clipboardAfter == QLatin1String("<picture>")) {
            QVERIFY(f.clipboard.hasPicture());
        } else {
            QVERIFY(!f.clipboard.hasPicture());
            QCOMPARE(f.clipboard.text(), clipboardAfter);
        }
        QCOMPARE(webFlag(), 0);
        // The marked form is remembered even when a request has emptied the clipboard.
        if (reads)
            QCOMPARE(f.reader.LastClipboardText(), QStringLiteral("Hallo "));
    }

    // The system may refuse a write (an X server does when the copy it
    // replaces is newer than the last event this process handled). The
    // reader tries it again and reads nothing twice.
    void refusedWritesAreTriedAgain_data()
    {
        QTest::addColumn<bool>("request");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("writes"); // '-' refused, '+' accepted, then all accepted
        QTest::addColumn<bool>("newerCopy"); // elsewhere, right after the first tick
        QTest::addColumn<QStringList>("reads");
        QTest::addColumn<QString>("clipboardAfter");

        const QString hallo = QStringLiteral("Hallo");
        // Twenty refusals outnumber the eleven ticks the test makes, so the mark is not accepted
        // by a later retry and the text stays "Hallo".
        const QString always(20, QLatin1Char('-'));
        QTest::newRow("mark refused once") << false << 1 << "-" << false << QStringList{hallo} << "Hallo ";
        QTest::newRow("mark always refused: given up") << false << 1 << always << false << QStringList{hallo} << hallo;
        QTest::newRow("emptying refused once") << true << 0 << "-" << false << QStringList{hallo} << QString();
        // The mark is the first write and is accepted; the emptying is the second and is refused.
        // A later tick has to empty the clipboard without reading "Hallo" again.
        QTest::newRow("emptying refused after the mark") << true << 1 << "+-" << false << QStringList{hallo} << QString();
        // The refused write was "Hallo ". Repeating it after the new copy would destroy "Neu", so
        // the new text must be read and marked instead.
        QTest::newRow("newer copy cancels the retry")
            << false << 1 << "-" << true << QStringList{hallo, QStringLiteral("Neu")} << "Neu ";
    }
    void refusedWritesAreTriedAgain()
    {
        QFETCH(bool, request);
        QFETCH(int, box);
        QFETCH(QString, writes);
        QFETCH(bool, newerCopy);
        QFETCH(QStringList, reads);
        QFETCH(QString, clipboardAfter);

        Fixture f;
        f.box = box;
        f.reader.initialise();
        f.clipboard.copyFromOtherProgram(QStringLiteral("Hallo"));
        mdlRegistry::WriteRegDword(RegistryPaths::web(), request ? 1 : 0);
        // Set after the preparations, so that the first outcome meets the first write of the tick
        // below.
        f.clipboard.writeOutcomes = writes;

        f.reader.tick();
        QVERIFY(f.Timer1.isActive()); // the retry is due without further news
        if (newerCopy)
            f.clipboard.copyFromOtherProgram(QStringLiteral("Neu"));
        for (int retry = 0; retry < 10; ++retry)
            f.reader.tick();

        QCOMPARE(f.readTexts, reads);
        QCOMPARE(f.clipboard.text(), clipboardAfter);
        QCOMPARE(webFlag(), 0);
    }

    void loadTakesTheClipboardsTextAsNew()
    {
        Fixture f;
        f.clipboard.copyFromOtherProgram(QStringLiteral("Schon da"));
        f.reader.initialise();
        QCOMPARE(f.reader.LastClipboardText(), QStringLiteral("Schon da "));
        // The fixture sets neither name nor interval, so both come from the reader.
        QCOMPARE(f.Timer1.objectName(), QStringLiteral("Timer1"));
        QCOMPARE(f.Timer1.interval(), 2);
        // The clipboard holds the text without the space: the first tick,
        // due at once, reads it.
        QVERIFY(f.Timer1.isActive());
        QTRY_COMPARE(f.readTexts, QStringList{QStringLiteral("Schon da")});
        QCOMPARE(f.clipboard.text(), QStringLiteral("Schon da "));

        // An empty clipboard is remembered as empty, not as a lone space.
        Fixture empty;
        empty.reader.initialise();
        QCOMPARE(empty.reader.LastClipboardText(), QString());
    }

    // Held, the reader looks at nothing: the tick due at load, a copy and a
    // request all wait, and the release serves them in one tick.
    void heldReaderTicksOnlyOnceReleased()
    {
        Fixture f;
        f.clipboard.copyFromOtherProgram(QStringLiteral("Schon da"));
        f.reader.initialise();
        f.reader.hold();
        QVERIFY(f.reader.isHeld());
        QVERIFY(!f.Timer1.isActive());
        // The fake's counter shows that a held reader does not even look at the clipboard, which
        // an empty readTexts alone would not prove.
        const int reads = f.clipboard.reads;
        f.clipboard.copyFromOtherProgram(QStringLiteral("Neu"));
        writeWebFromOtherProcess(1);
        f.reader.wake();
        QTest::qWait(100);
        QVERIFY(!f.Timer1.isActive());
        QVERIFY(f.readTexts.isEmpty());
        QCOMPARE(f.clipboard.reads, reads);
        QCOMPARE(webFlag(), 1);

        f.reader.release();
        QVERIFY(!f.reader.isHeld());
        QVERIFY(f.Timer1.isActive());
        QTRY_COMPARE(webFlag(), 0);
        // "Schon da" was replaced while the reader was held, so it is never read. A tick finishes
        // before the event loop returns here, so no further wait is needed.
        QCOMPARE(f.readTexts, QStringList{QStringLiteral("Neu")});

        // Nothing due while held: the release starts no tick.
        QTest::qWait(100); // let the store's change notifications settle
        QVERIFY(!f.Timer1.isActive());
        f.reader.hold();
        f.reader.release();
        QVERIFY(!f.Timer1.isActive());
    }

    void oneCopyIsReadOnceAndCopyingAgainReadsAgain()
    {
        Fixture f;
        f.reader.initialise();
        f.clipboard.copyFromOtherProgram(QStringLiteral("Hallo"));
        QTRY_COMPARE(f.readTexts, QStringList{QStringLiteral("Hallo")});
        QCOMPARE(f.clipboard.text(), QStringLiteral("Hallo "));
        QTRY_VERIFY(!f.Timer1.isActive());

        // The mark does not wake the timer; nothing more is read.
        QTest::qWait(50);
        QCOMPARE(f.readTexts.size(), 1);
        QVERIFY(!f.Timer1.isActive());

        // The same text copied again is "Hallo" while the reader remembers "Hallo ". This
        // difference is how a fresh copy is told from text already read.
        f.clipboard.copyFromOtherProgram(QStringLiteral("Hallo"));
        QTRY_COMPARE(f.readTexts.size(), 2);
        QCOMPARE(f.clipboard.text(), QStringLiteral("Hallo "));
    }

    // A page the program copied to read or save it is not a copy by the
    // user: it is not read again, while the user's next copy is.
    void ownCopyIsNotRead()
    {
        Fixture f;
        f.reader.initialise();
        f.clipboard.copyFromOtherProgram(QStringLiteral("Seite"));
        // Called before the event loop runs, so no tick can read the page first. The clipboard
        // keeps "Seite" without a mark.
        f.reader.adoptOwnCopy(QStringLiteral("Seite"));
        QTRY_VERIFY(!f.Timer1.isActive());
        QVERIFY(f.readTexts.isEmpty());
        QCOMPARE(f.clipboard.text(), QStringLiteral("Seite"));

        f.clipboard.copyFromOtherProgram(QStringLiteral("Brief"));
        QTRY_COMPARE(f.readTexts, QStringList{QStringLiteral("Brief")});
    }

    void noActiveWindowServesOnlyTheRequest()
    {
        Fixture f;
        f.window = false;
        f.reader.initialise();
        f.clipboard.copyFromOtherProgram(QStringLiteral("Hallo"));
        f.reader.tick();
        QCOMPARE(f.clipboard.text(), QStringLiteral("Hallo")); // no box, no request: untouched

        mdlRegistry::WriteRegDword(RegistryPaths::web(), 1);
        // Without a window nothing is read, but the request is still used up: the clipboard is
        // emptied and the flag returns to 0.
        f.reader.tick();
        QVERIFY(f.readTexts.isEmpty());
        QCOMPARE(f.clipboard.text(), QString());
        QCOMPARE(webFlag(), 0);
    }

    // Idle means idle: no tick runs while nothing changes, also after the
    // reader's own writes to the clipboard and the store.
    void idleReaderDoesNotTick()
    {
        Fixture f;
        mdlRegistry::WriteRegString(RegistryPaths::setting(QStringLiteral("Speed")), QStringLiteral("3"));
        f.clipboard.copyFromOtherProgram(QStringLiteral("Hallo"));
        f.reader.initialise();
        writeWebFromOtherProcess(1);
        QTRY_COMPARE(webFlag(), 0);
        QTRY_VERIFY(!f.Timer1.isActive());
        QTest::qWait(100); // let the store's change notifications settle
        QVERIFY(!f.Timer1.isActive());
        // Comparing the counter also catches ticks that start and end within the wait, which a
        // look at the timer afterwards would miss.
        const int reads = f.clipboard.reads;
        QTest::qWait(200);
        QCOMPARE(f.clipboard.reads, reads);
        QVERIFY(!f.Timer1.isActive());
    }

    void requestFromAnotherProcessWakesTheReader_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("settings write") << QStringLiteral("settings");
        QTest::newRow("store folder missing at load") << QStringLiteral("no folder");
        QTest::newRow("file rewritten in place") << QStringLiteral("in place");
    }
    void requestFromAnotherProcessWakesTheReader()
    {
        QFETCH(QString, how);
        Fixture f;
        // With the box unchecked, only a request can cause a read.
        f.box = 0;
        // Skipped in the "no folder" row: init() has removed the store's folder, so the reader
        // starts with nothing there.
        if (how != QLatin1String("no folder"))
            mdlRegistry::WriteRegDword(RegistryPaths::web(), 0);
        f.clipboard.copyFromOtherProgram(QStringLiteral("Vorlesen bitte"));
        f.reader.initialise();
        QTRY_VERIFY(!f.Timer1.isActive());

        // Truncates and refills the same file, where QSettings normally puts a new file in its
        // place; the reader has to notice both. Leaving the block closes the file, so its content
        // is written before the wait begins.
        if (how == QLatin1String("in place")) {
            QFile file(mdlRegistry::storeFilePath());
            QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
            file.write("[HKEY_CURRENT_USER]\nSOFTWARE\\QBT\\Tonwelt\\1.4\\desktop\\Web=1\n");
        } else {
            writeWebFromOtherProcess(1);
        }
        QTRY_COMPARE(f.readTexts, QStringList{QStringLiteral("Vorlesen bitte")});
        QCOMPARE(f.clipboard.text(), QString());
        QCOMPARE(webFlag(), 0);

        f.clipboard.copyFromOtherProgram(QStringLiteral("Neu"));
        QTest::qWait(20);
        QCOMPARE(f.readTexts.size(), 1); // box unchecked
        // A second request shows that the reader still notices changes after the store has been
        // rewritten.
        writeWebFromOtherProcess(1);
        QTRY_COMPARE(f.readTexts.size(), 2);
        QCOMPARE(f.readTexts.last(), QStringLiteral("Neu"));
        QTRY_COMPARE(f.clipboard.text(), QString());
        QCOMPARE(webFlag(), 0);
    }

    void wakeServesAChangedBox()
    {
        Fixture f;
        f.box = 0;
        f.reader.initialise();
        f.clipboard.copyFromOtherProgram(QStringLiteral("Hallo"));
        QTRY_VERIFY(!f.Timer1.isActive());
        QVERIFY(f.readTexts.isEmpty());
        f.box = 1;
        // The reader learns the box's state only by asking its callback, so a changed box needs
        // this call to be noticed.
        f.reader.wake();
        QTRY_COMPARE(f.readTexts, QStringList{QStringLiteral("Hallo")});
    }

    // A request that another process writes while a tick runs is served by
    // a later tick, not overwritten with 0.
    void requestDuringATickIsNotLost_data()
    {
        QTest::addColumn<bool>("tickServesARequest");
        QTest::addColumn<bool>("throughTheStore");
        QTest::newRow("tick for the checked box") << false << false;
        // Here the flag is 1 before the tick and 1 is written again during it, so the value alone
        // cannot show that a second request arrived.
        QTest::newRow("tick serving an earlier request") << true << false;
        // A messenger of this program, which finds the request already set.
        QTest::newRow("tick serving an earlier request, the same request again") << true << true;
    }
    void requestDuringATickIsNotLost()
    {
        QFETCH(bool, tickServesARequest);
        QFETCH(bool, throughTheStore);
        Fixture f;
        f.box = tickServesARequest ? 0 : 1;
        mdlRegistry::WriteRegDword(RegistryPaths::web(), tickServesARequest ? 1 : 0);
        f.reader.initialise();
        // Stopped here and after the copy, so that the direct tick() below starts with none
        // pending.
        f.Timer1.stop();
        f.clipboard.copyFromOtherProgram(QStringLiteral("Erster"));
        f.Timer1.stop();
        f.duringRead = [&f, throughTheStore] {
            f.duringRead = nullptr;
            if (throughTheStore)
                mdlRegistry::WriteRegDword(RegistryPaths::web(), 1);
            else
                writeWebFromOtherProcess(1);
        };

        f.reader.tick();
        QCOMPARE(f.readTexts, QStringList{QStringLiteral("Erster")});
        // The flag must still be 1 here: the tick may clear only the request it served, not the
        // one written during the read.
        QCOMPARE(webFlag(), 1);

        f.clipboard.copyFromOtherProgram(QStringLiteral("Zweiter"));
        QTRY_COMPARE(webFlag(), 0);
        QCOMPARE(f.readTexts, (QStringList{QStringLiteral("Erster"), QStringLiteral("Zweiter")}));
        QCOMPARE(f.clipboard.text(), QString());
    }
};

// The fake clipboard needs no display, so a QCoreApplication is enough. It still provides the
// event loop that the timer and the QTRY_* waits depend on.
QTEST_GUILESS_MAIN(TestClipboardReader)
#include "tst_clipboard_reader.moc"
