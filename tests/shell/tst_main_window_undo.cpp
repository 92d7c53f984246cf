/*
 * Drives a real main window through simulated keys and checks which text box its undo engine is
 * bound to, and how many steps it holds. Each test builds its own fixture and window, so no
 * history carries over between tests. There is one engine object per main window: tests keep a
 * single pointer to it and watch its box and counts change as document windows are opened,
 * activated and closed.
 */
#include "MainWindowFixture.h"
#include "FileCommands.h"
#include "RichTextBox.h"
#include "clsUndo.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The main window's undo engine serves the active document window, each
// window with its own history.
class TestMainWindowUndo : public QObject
{
    Q_OBJECT

    static QMdiSubWindow *subWindowOf(frmDocument *doc)
    {
        // Yields null if the document's parent is not an MDI subwindow, and setActiveSubWindow
        // would then deactivate the current window rather than switch.
        return qobject_cast<QMdiSubWindow *>(doc->parentWidget());
    }
    // Sends one key press and release per character, and the tests count each character as one
    // undo step: "eins" gives 4.
    static void type(RichTextBox *box, const QString &text)
    {
        QTest::keyClicks(box, text);
    }
    static void ctrl(RichTextBox *box, Qt::Key key)
    {
        QTest::keyClick(box, key, Qt::ControlModifier);
    }

private slots:
    void theFirstWindowIsBoundAndReset()
    {
        MainWindowFixture fixture;
        // Declared after the fixture, so the window is destroyed first, while the fixture still
        // exists.
        std::unique_ptr<frmMain> w(fixture.make());
        QVERIFY(w->Undocls());
        frmDocument *first = w->document(1);
        QVERIFY(first);
        QCOMPARE(w->Undocls()->RichBox(), first->rtfText());
        QVERIFY(w->Undocls()->Recording());
        QCOMPARE(w->Undocls()->UndoCount(), 0);
        // Qt's built-in history must be off, or the box would keep a second record of edits beside
        // the engine's.
        QVERIFY(!first->rtfText()->document()->isUndoRedoEnabled());
    }

    // Ctrl+X and Ctrl+V typed in the box are the engine's, undoable; the
    // menu entries with the same keys serve the other places.
    void clipboardKeysInTheBoxAreSteps()
    {
        MainWindowFixture fixture;
        std::unique_ptr<frmMain> w(fixture.make());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        RichTextBox *box = w->document(1)->rtfText();
        box->setPlainText(QStringLiteral("Hallo Welt"));
        box->setFocus();
        box->setSelStart(0);
        // Six characters take in the space, so the cut leaves "Welt" and the clipboard holds
        // "Hallo ".
        box->setSelLength(6);
        ctrl(box, Qt::Key_X);
        QCOMPARE(box->Text(), QStringLiteral("Welt"));
        QCOMPARE(fixture.clipboard.text(), QStringLiteral("Hallo "));
        box->setSelStart(4);
        ctrl(box, Qt::Key_V);
        QCOMPARE(box->Text(), QStringLiteral("WeltHallo "));
        QCOMPARE(w->Undocls()->UndoCount(), 2);
        // The first undo takes back the paste, giving "Welt"; the second restores the cut text.
        ctrl(box, Qt::Key_Z);
        ctrl(box, Qt::Key_Z);
        QCOMPARE(box->Text(), QStringLiteral("Hallo Welt"));
    }

    void twoWindowsEachWithItsOwnHistory()
    {
        MainWindowFixture fixture;
        std::unique_ptr<frmMain> w(fixture.make());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        clsUndo *engine = w->Undocls();

        frmDocument *first = w->document(1);
        RichTextBox *firstBox = first->rtfText();
        // Emptying the box must not add a step, as the count below is exactly the four typed keys.
        firstBox->setPlainText(QString());
        type(firstBox, QStringLiteral("eins"));
        QCOMPARE(engine->UndoCount(), 4);

        frmDocument *second = w->mnuFileNew_Click();
        QVERIFY(second);
        RichTextBox *secondBox = second->rtfText();
        QCOMPARE(engine->RichBox(), secondBox);
        QCOMPARE(engine->UndoCount(), 0); // a new document starts afresh
        type(secondBox, QStringLiteral("zwei"));
        ctrl(secondBox, Qt::Key_Z);
        QCOMPARE(secondBox->Text(), QStringLiteral("zwe"));

        // The older window: its own steps, still there.
        w->mdiArea()->setActiveSubWindow(subWindowOf(first));
        QCOMPARE(engine->RichBox(), firstBox);
        QCOMPARE(engine->UndoCount(), 4);
        QCOMPARE(engine->RedoCount(), 0);
        ctrl(firstBox, Qt::Key_Z);
        ctrl(firstBox, Qt::Key_Z);
        QCOMPARE(firstBox->Text(), QStringLiteral("ei"));
        QCOMPARE(secondBox->Text(), QStringLiteral("zwe"));
        type(firstBox, QStringLiteral("n"));
        QCOMPARE(firstBox->Text(), QStringLiteral("ein"));

        w->mdiArea()->setActiveSubWindow(subWindowOf(second));
        QCOMPARE(engine->RichBox(), secondBox);
        // The redo step left by the earlier undo has to survive the switch to the other window and
        // back.
        ctrl(secondBox, Qt::Key_R);
        QCOMPARE(secondBox->Text(), QStringLiteral("zwei"));
        QCOMPARE(firstBox->Text(), QStringLiteral("ein"));

        // Closing the active window hands the engine to the one left, with
        // that window's history.
        w->mnuFileClose_Click();
        // Polls while events run, because the rebinding may come only after the click handler has
        // returned.
        QTRY_COMPARE(engine->RichBox(), firstBox);
        // Four typed steps, less two undone, plus the "n" typed afterwards.
        QCOMPARE(engine->UndoCount(), 3);
        ctrl(firstBox, Qt::Key_Z);
        QCOMPARE(firstBox->Text(), QStringLiteral("ei"));
    }

    // A large file read while another window has come to the front: the
    // window in front keeps the engine, and the read window starts afresh.
    void aWindowFilledBehindKeepsTheEngineInFront()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gross.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each line is 17 bytes, so dividing by 16 and adding one always lands above the
        // threshold.
        file.write(QByteArray("Eine Zeile Text.\n").repeated(FileCommands::LargeFileBytes / 16 + 1));
        file.close();
        MainWindowFixture fixture;
        std::unique_ptr<frmMain> w(fixture.make());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        clsUndo *engine = w->Undocls();
        qRegisterMetaType<frmDocument *>();
        QSignalSpy loaded(w->fileCommands(), &FileCommands::documentLoaded);
        QVERIFY(w->LoadDocumentFile(path));
        // Taken before the new window opens, since that changes which document is active.
        frmDocument *big = w->activeDocument();
        frmDocument *front = w->mnuFileNew_Click();
        QVERIFY(front && front != big);
        type(front->rtfText(), QStringLiteral("ab"));
        // Only a signal emitted during the wait counts, so loading must still be running after the
        // typing above.
        QVERIFY(loaded.wait(60000));
        QCOMPARE(loaded.first().at(0).value<frmDocument *>(), big);
        QCOMPARE(engine->RichBox(), front->rtfText());
        QCOMPARE(engine->UndoCount(), 2);
        type(front->rtfText(), QStringLiteral("c"));
        QCOMPARE(engine->UndoCount(), 3);
        w->mdiArea()->setActiveSubWindow(subWindowOf(big));
        QCOMPARE(engine->RichBox(), big->rtfText());
        QCOMPARE(engine->UndoCount(), 0);
        QVERIFY(engine->Recording());
    }
};

QTEST_MAIN(TestMainWindowUndo)
#include "tst_main_window_undo.moc"
