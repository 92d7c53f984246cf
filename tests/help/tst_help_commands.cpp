/*
 * Drives the help menu commands of HelpCommands and the AboutBox window, then checks what a user
 * would notice: the arguments handed to the opener, the text of a message box, the state of the
 * about window. FakeOpener stands in for xdg-open through PATH and so has to exist before a
 * command runs. A message box would hold up the command that shows it, so answerNextMessageBox is
 * armed beforehand and leaves its findings in a SeenMessage. The opener runs as a separate
 * process, which is why its effects are awaited with the QTRY macros.
 */
#include "AboutBox.h"
#include "AppFolder.h"
#include "FakeOpener.h"
#include "HelpCommands.h"
#include "SystemBrowser.h"
#include "Twips.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Filled from the timer's callback, which keeps a plain pointer to this struct, so it must stay in
// place while the watch runs. poll is declared last and therefore destroyed first; with the timer
// goes its connection, and no tick can write into fields already gone.
struct SeenMessage
{
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    // The watch for the box; it ends with the note, box or not.
    std::unique_ptr<QTimer> poll;
};

// Answers the next message box with OK, noting what it said.
void answerNextMessageBox(SeenMessage *seen)
{
    seen->poll = std::make_unique<QTimer>();
    QTimer *poll = seen->poll.get();
    poll->setInterval(10);
    // The ticks are delivered by whatever event loop is running, including the nested one of a
    // modal box. That is how the box gets answered while the command that opened it has not yet
    // returned.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, seen] {
        // No modal widget, or one of another kind, gives null here, and the next tick 10 ms later
        // looks again.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Everything is copied before the click, because the click ends the box and its owner may
        // then destroy it.
        seen->shown = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->buttons = box->standardButtons();
        box->button(QMessageBox::Ok)->click();
        // One watch answers one box. A test that expects a second one needs a new SeenMessage.
        poll->stop();
    });
    poll->start();
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row.
class TestHelpCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // helpdocNamesTheFailure expects this name as the title of the message box.
        QApplication::setApplicationName(QStringLiteral("Vorlesa"));
        // A failure in initTestCase keeps the other tests from running, so a help file that was
        // not built is reported once, here.
        QVERIFY2(QFile::exists(AppFolder::file(QStringLiteral("\\vorlesa.chm"))), "the help file is built");
    }

    // Every page the help project lists is compiled into the help file.
    void helpFileHoldsEveryPage()
    {
        QFile project(QStringLiteral(VORLESA_HELP_SOURCE "/vorlesa.hhp"));
        QVERIFY(project.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(project.readAll());
        // Takes all that follows the [FILES] marker, so the list has to be the last section of the
        // project. "[FILES]\na.htm\nb.htm\n" yields a.htm and b.htm. Without the marker the result
        // is empty and the size check below fails, instead of the loop passing with nothing to
        // look for.
        const QStringList pages = text.section(QStringLiteral("[FILES]"), 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(pages.size() > 1);
        QFile chm(AppFolder::file(QStringLiteral("\\vorlesa.chm")));
        QVERIFY(chm.open(QIODevice::ReadOnly));
        const QByteArray content = chm.readAll();
        QVERIFY(content.startsWith("ITSF"));
        // The search runs over the raw bytes for the name with a slash in front, the form in which
        // a CHM directory lists its entries. It proves that the name is there and says nothing
        // about the page's text.
        for (const QString &page : pages)
            QVERIFY2(content.contains("/" + page.trimmed().toUtf8()), qPrintable(page));
    }

    void shellResultMessages_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::newRow("2") << 2 << "File not found";
        QTest::newRow("3") << 3 << "Path not found";
        QTest::newRow("5") << 5 << "Access denied";
        QTest::newRow("8") << 8 << "Out of memory";
        QTest::newRow("11") << 11 << "Invalid EXE file or error in EXE image";
        QTest::newRow("26") << 26 << "A sharing violation occurred";
        QTest::newRow("27") << 27 << "Incomplete or invalid file association";
        QTest::newRow("28") << 28 << "DDE Time out";
        QTest::newRow("29") << 29 << "DDE transaction failed";
        QTest::newRow("30") << 30 << "DDE busy";
        QTest::newRow("31") << 31 << "No association for file extension";
        QTest::newRow("32") << 32 << "DLL not found";
        // The last three rows pin the fallback: zero, a negative number and a gap in the list (4)
        // all give the same general text.
        QTest::newRow("0") << 0 << "Unknown error";
        QTest::newRow("negative") << -1 << "Unknown error";
        QTest::newRow("an unlisted code") << 4 << "Unknown error";
    }
    void shellResultMessages()
    {
        QFETCH(int, result);
        QFETCH(QString, message);
        QCOMPARE(HelpCommands::shellResultMessage(result), message);
    }

    void helpdocNamesTheFailure_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        // The temp folder exists and just the file is absent, while the next row lacks the folder
        // too. The two texts are those shellResultMessages ties to codes 2 and 3.
        QTest::newRow("missing file") << QDir::temp().filePath(QStringLiteral("vorlesa-fehlt.chm")) << "File not found";
        QTest::newRow("missing folder") << QStringLiteral("/vorlesa-kein-ordner/vorlesa.chm") << "Path not found";
    }
    void helpdocNamesTheFailure()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QWidget mainWindow;
        HelpCommands help(&mainWindow);
        SeenMessage seen;
        // Armed before helpdoc, since the box is shown and answered inside that call. For the same
        // reason seen.shown can be checked right afterwards without waiting.
        answerNextMessageBox(&seen);
        help.helpdoc(path);
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, message);
        QCOMPARE(seen.title, QStringLiteral("Vorlesa"));
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    // F1 hands the application folder's help file to the CHM viewer.
    void helpFileOpensInTheChmViewer()
    {
        FakeOpener opener;
        // Gives the CHM type a default program in the test's own settings, so the outcome does not
        // hang on what the machine has installed.
        FakeOpener::associate(QStringLiteral("application/vnd.ms-htmlhelp"), QStringLiteral("vorlesa-test-chm.desktop"));
        QWidget mainWindow;
        HelpCommands help(&mainWindow);
        SeenMessage seen;
        answerNextMessageBox(&seen);
        help.mnuHelphelp_Click();
        // The script writes its log under a temporary name and renames it when complete, so
        // arguments() is either empty or the full list. Waiting also keeps the event loop going,
        // and with it the watch for an unwanted box.
        QTRY_COMPARE(opener.arguments(), QStringList{AppFolder::file(QStringLiteral("\\vorlesa.chm"))});
        QVERIFY(!seen.shown);
    }

    void linksGoToTheOpener_data()
    {
        // These rows serve three tests: mail chooses which menu command is clicked, link is the
        // single argument the opener should then get.
        QTest::addColumn<bool>("mail");
        QTest::addColumn<QString>("link");
        QTest::newRow("E-Mail versenden") << true << QStringLiteral("mailto:" VORLESA_SUPPORT_MAIL);
        QTest::newRow("Website betrachten") << false << QStringLiteral(VORLESA_HOME_PAGE);
    }
    void linksGoToTheOpener()
    {
        QFETCH(bool, mail);
        QFETCH(QString, link);
        FakeOpener opener;
        QWidget mainWindow;
        HelpCommands help(&mainWindow);
        SeenMessage seen;
        answerNextMessageBox(&seen);
        mail ? help.mnuHelpEmail_Click() : help.mnuHelpWebsite_Click();
        QTRY_COMPARE(opener.arguments(), QStringList{link});
        QVERIFY(!seen.shown);
    }

    void linkWithoutBrowserShowsTheMessage_data() { linksGoToTheOpener_data(); }
    void linkWithoutBrowserShowsTheMessage()
    {
        QFETCH(bool, mail);
        FakeOpener opener;
        // With PATH reduced to an empty folder the start itself fails. The message is therefore
        // due before the command returns, and seen.shown is checked without waiting. FakeOpener's
        // destructor puts PATH back.
        opener.removeOpener();
        QWidget mainWindow;
        HelpCommands help(&mainWindow);
        SeenMessage seen;
        answerNextMessageBox(&seen);
        mail ? help.mnuHelpEmail_Click() : help.mnuHelpWebsite_Click();
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, QStringLiteral("Die Website ist derzeit nicht verfügbar. Bitte versuchen Sie es später erneut"));
        QVERIFY(!seen.title.isEmpty()); // the failure's description
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    // The opener is started, the window goes on at once, and the opener's
    // later answer that it could start no browser brings the message.
    void openerThatFailsLaterShowsTheMessage_data() { linksGoToTheOpener_data(); }
    void openerThatFailsLaterShowsTheMessage()
    {
        QFETCH(bool, mail);
        QFETCH(QString, link);
        FakeOpener opener;
        opener.answerWith(3);
        QWidget mainWindow;
        HelpCommands help(&mainWindow);
        SeenMessage seen;
        answerNextMessageBox(&seen);
        mail ? help.mnuHelpEmail_Click() : help.mnuHelpWebsite_Click();
        // The script sleeps 0.3 s before it exits with 3, so no failure can be known yet when the
        // command returns. The log is written before that sleep, hence the arguments are checked
        // first and the box after them.
        QVERIFY(!seen.shown);
        QTRY_COMPARE(opener.arguments(), QStringList{link});
        QTRY_VERIFY(seen.shown);
        QCOMPARE(seen.text, QStringLiteral("Die Website ist derzeit nicht verfügbar. Bitte versuchen Sie es später erneut"));
        QCOMPARE(seen.title, SystemBrowser::openerFailure(3));

        // An opener that succeeds says nothing.
        opener.answerWith(0);
        // The log of the first run would make started() true at once, before the second opener has
        // run.
        QFile::remove(opener.logPath());
        SeenMessage none;
        answerNextMessageBox(&none);
        mail ? help.mnuHelpEmail_Click() : help.mnuHelpWebsite_Click();
        QTRY_VERIFY(opener.started());
        // Twice the script's 0.3 s sleep, which leaves time for its exit to be noticed. qWait
        // processes events, so a box shown by mistake would be caught by the watch.
        QTest::qWait(600);
        QVERIFY(!none.shown);
        // Both runs are over by now, and neither may leave its SystemBrowser behind as a child of
        // help.
        QVERIFY(!help.findChild<SystemBrowser *>());
    }

    void aboutBoxShownOnceAndCentred()
    {
        QWidget mainWindow;
        HelpCommands help(&mainWindow);
        help.mnuHelpAbout_Click();
        AboutBox *box = help.aboutBox();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QVERIFY(!box->isModal());
        help.mnuHelpAbout_Click();
        QCOMPARE(help.aboutBox(), box);
        // aboutBox() can only report one box, so the visible windows are counted to catch a second
        // one it does not know of.
        int boxes = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            boxes += qobject_cast<AboutBox *>(window) && window->isVisible();
        QCOMPARE(boxes, 1);

        const QRect screen = box->screen()->geometry();
        // One pixel of tolerance, because halving whole pixel sizes rounds.
        QVERIFY(qAbs(box->frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(box->frameGeometry().center().y() - screen.center().y()) <= 1);

        // "&Schließen" unloads it; the next time it is made and centred anew.
        box->move(3, 3);
        // The box was moved to the corner first, so finding it centred after reopening shows that
        // the old position was not kept. The pointer box must not be used from here on.
        box->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        QTRY_VERIFY(!help.aboutBox());
        help.mnuHelpAbout_Click();
        QVERIFY(help.aboutBox());
        QVERIFY(qAbs(help.aboutBox()->frameGeometry().center().x() - screen.center().x()) <= 1);
        // Unlike the button, this has to clear the box before it returns; the check below does not
        // wait.
        help.unloadAboutBox();
        QVERIFY(!help.aboutBox());
    }

    void aboutBoxControls()
    {
        AboutBox box;
        // A twip is 1/1440 inch. At 96 dpi 15 twips make a pixel, so 6465 by 5145 becomes 431 by
        // 343.
        QCOMPARE(box.size(), QSize(Twips::toPixelsX(6465), Twips::toPixelsY(5145)));
        // A dialog (transient, so task bars leave it out) with a title alone.
        QCOMPARE(box.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(box.windowFlags() & Qt::CustomizeWindowHint);
        // The hints are joined before the test, so a single one of these buttons is enough to fail
        // it.
        QVERIFY(!(box.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint
                                       | Qt::WindowContextHelpButtonHint | Qt::WindowSystemMenuHint)));
        // Positions and sizes are in twips and converted as for the box itself. The widgets are
        // found by object name, so renaming one breaks its row.
        const struct { const char *name; int left, top, width, height; } controls[] = {
            {"SkinLabel1", 240, 120, 6015, 375}, {"Picture2", 2520, 600, 975, 975},
            {"SkinLabel2", 240, 1800, 6015, 255}, {"SkinLabel3", 240, 2160, 6015, 495},
            {"SkinLabel5", 240, 2760, 5895, 615}, {"Picture1", 1440, 3360, 2800, 590},
            {"SkinLabel4", 240, 4080, 6015, 495}, {"Command1", 2400, 4560, 1215, 495},
        };
        for (const auto &c : controls) {
            auto *widget = box.findChild<QWidget *>(QString::fromLatin1(c.name));
            QVERIFY2(widget, c.name);
            QCOMPARE(widget->geometry(), QRect(Twips::toPixelsX(c.left), Twips::toPixelsY(c.top),
                                               Twips::toPixelsX(c.width), Twips::toPixelsY(c.height)));
            QVERIFY2(!widget->accessibleName().isEmpty(), c.name);
        }
        QCOMPARE(box.findChild<QLabel *>(QStringLiteral("SkinLabel4"))->text(), QStringLiteral("Version: 2.9"));
        for (const char *text : {"SkinLabel1", "SkinLabel2", "SkinLabel3", "SkinLabel5"})
            QVERIFY(!box.findChild<QLabel *>(QString::fromLatin1(text))->text().isEmpty());
        // A null pixmap would mean that the picture could not be loaded.
        for (const char *picture : {"Picture1", "Picture2"})
            QVERIFY(!box.findChild<QLabel *>(QString::fromLatin1(picture))->pixmap().isNull());
        auto *close = box.findChild<QPushButton *>(QStringLiteral("Command1"));
        QCOMPARE(close->text(), QStringLiteral("&Schließen"));
        QVERIFY(close->font().bold());
        QCOMPARE(close->font().pointSizeF(), 9.75);
        // Skinned, with the box's own light grey kept.
        QCOMPARE(box.palette().color(QPalette::Button), QColor(QStringLiteral("#d9e3ef")));
        QCOMPARE(box.palette().color(QPalette::Window), QColor(0xd4, 0xd4, 0xd4));
    }
};

// The tests show real widgets and so need the QApplication this macro creates.
QTEST_MAIN(TestHelpCommands)
#include "tst_help_commands.moc"
