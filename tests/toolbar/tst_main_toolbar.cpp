/*
 * Runs the main window's toolbar inside a real application and checks its buttons, their enabled
 * states and the way the Web button treats saved and unsaved documents. Each test gets a fresh
 * window from init(), which also diverts the toolbar's messages into a list, and cleanup() deletes
 * that window again. Buttons are reached by key, either as an action to trigger or as the string
 * handed to tbToolBar_ButtonClick. The web engine's environment is prepared in main() before the
 * application object exists.
 */
#include "TextDocument.h"
#include "MainActions.h"
#include "MainWindowFixture.h"
#include "PanelStatusBar.h"
#include "RichTextBox.h"
#include "ToolbarCommands.h"
#include "WebBrowser.h"
#include "WebEngineEnvironment.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QTabBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

// The main toolbar as the user meets it: its buttons, their states, and
// the Web button that shows the saved document in the web view.
class MainToolbarTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void buttonsInOrderWithTipsAndPictures();
    void enabledStatesWithAndWithoutDocument();
    void webButtonOnUnsavedDocument();
    void webButtonShowsTheSavedFile_data();
    void webButtonShowsTheSavedFile();
    void unknownKeyDoesNothing();

private:
    // Callers use the result without a null check, so the key must be one that the window's
    // actions know.
    QAction *button(const char *key) const { return m_main->actions().action(QString::fromLatin1(key)); }

    MainWindowFixture m_fixture;
    frmMain *m_main = nullptr;
    // Filled by the presenter set in init(); the tests compare the whole list, so a surplus
    // message fails as surely as a missing one.
    QStringList m_messages;
};

void MainToolbarTest::init()
{
    m_main = m_fixture.make();
    m_main->show();
    // The tests ask whether the toolbar is visible, so the window has to be on screen before they
    // start.
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    m_messages.clear();
    m_main->toolbarCommands()->setMessagePresenter([this](const QString &text) { m_messages << text; });
}

void MainToolbarTest::cleanup()
{
    // Reached after a failed check too, because QVERIFY and QCOMPARE merely return from the test
    // function.
    delete m_main;
    m_main = nullptr;
}

void MainToolbarTest::buttonsInOrderWithTipsAndPictures()
{
    QToolBar *bar = m_main->tbToolBar();
    QVERIFY(bar->isVisible());
    const QList<QAction *> actions = bar->actions();
    // Keys and tips run in parallel, and an empty tip marks a separator: index 3 pairs "SepSave"
    // with "", index 4 pairs "Print" with "Print".
    const QStringList keys{"New", "Open", "Save", "SepSave", "Print", "SepPrint",
                           "Cut", "Copy", "Paste", "SepPaste", "Web"};
    const QStringList tips{"Neu", "Öffnen", "Speichern", "", "Print", "", "Ausschneiden", "Kopieren",
                           "Einfügen", "", "Web"};
    // Compared first because the loop takes its range from keys and would otherwise index past a
    // shorter action list.
    QCOMPARE(actions.size(), keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        QCOMPARE(actions.at(i)->objectName(), keys.at(i));
        QCOMPARE(actions.at(i)->isSeparator(), tips.at(i).isEmpty());
        if (actions.at(i)->isSeparator())
            continue;
        QCOMPARE(actions.at(i)->toolTip(), tips.at(i));
        const QImage picture = actions.at(i)->icon().pixmap(QSize(16, 16)).toImage();
        QVERIFY2(!picture.isNull(), qPrintable(keys.at(i)));
        bool drawn = false;
        // A fully transparent picture is not null, so the scan looks for one pixel with some
        // opacity and stops at the first it finds.
        for (int y = 0; y < picture.height() && !drawn; ++y)
            for (int x = 0; x < picture.width() && !drawn; ++x)
                drawn = qAlpha(picture.pixel(x, y)) > 0;
        QVERIFY2(drawn, qPrintable(keys.at(i)));
        QCOMPARE(bar->widgetForAction(actions.at(i))->accessibleName(), tips.at(i));
    }
}

void MainToolbarTest::enabledStatesWithAndWithoutDocument()
{
    frmDocument *doc = m_main->activeDocument();
    QVERIFY(doc);
    // The selection and the clipboard text are in place before setMenu(), after which Cut, Copy
    // and Paste must be enabled.
    doc->rtfText()->setSelStart(0);
    doc->rtfText()->setSelLength(5);
    m_fixture.clipboard.copyFromOtherProgram(QStringLiteral("etwas"));
    m_main->setMenu();
    for (const char *key : {"New", "Save", "Print", "Cut", "Copy", "Paste", "Web"})
        QVERIFY2(button(key)->isEnabled(), key);

    m_main->closeDocumentWindow(doc);
    // Keeps the event loop running until the window has no active document; doc must not be used
    // from here on.
    QTRY_VERIFY(!m_main->activeDocument());
    m_main->setMenu();
    for (const char *key : {"Save", "Print", "SepPrint", "Copy", "Paste", "SepPaste"})
        QVERIFY2(!button(key)->isEnabled(), key);
    // Cut stays enabled without a document although Copy does not, so the two cannot share one
    // expectation.
    for (const char *key : {"New", "Cut", "Web"})
        QVERIFY2(button(key)->isEnabled(), key);
    QVERIFY(button("Open")->isEnabled());

    // The Web button with no document says the same as for an unsaved one.
    button("Web")->trigger();
    QCOMPARE(m_messages, QStringList{QStringLiteral("You should save your file first")});
}

void MainToolbarTest::webButtonOnUnsavedDocument()
{
    frmDocument *doc = m_main->mnuFileNew_Click();
    QVERIFY(doc);
    QVERIFY(doc->windowTitle().startsWith(QLatin1String("Document ")));
    // Calls the command directly instead of triggering the action. The view status must stay at 1,
    // the text view.
    m_main->toolbarCommands()->tbToolBar_ButtonClick(QStringLiteral("Web"));
    QCOMPARE(m_messages, QStringList{QStringLiteral("You should save your file first")});
    QCOMPARE(doc->view_status(), qint16(1));
    QVERIFY(m_main->tbToolBar()->isVisible());
}

// The engine shows a text file itself; rich text it would only offer for
// download, leaving the page blank, so the saved file is shown as the text
// box reads it. Either way the page is the file as saved, not the edits
// since, and Speak reads the page's text.
void MainToolbarTest::webButtonShowsTheSavedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bold");
    QTest::newRow("plain text") << "seite.txt" << false;
    QTest::newRow("rich text") << "seite.rtf" << true;
    // This row also goes through save() after saveAs(), so both ways of writing have to yield a
    // file the page can show.
    QTest::newRow("rich text under a .doc name") << "brief.doc" << true;
}

// Saves one text, puts another in the box, presses Web and lets Speak reveal which of the two the
// page holds.
void MainToolbarTest::webButtonShowsTheSavedFile()
{
    QFETCH(QString, name);
    QFETCH(bool, bold);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    frmDocument *doc = m_main->mnuFileNew_Click();
    QVERIFY(doc);
    RichTextBox *box = doc->rtfText();
    box->setText(QStringLiteral("Gespeichert, fett."));
    if (bold) {
        QTextCursor cursor(box->document());
        // Positions 13 to 17 cover "fett": "Gespeichert" fills 0 to 10, the comma is 11 and the
        // space 12.
        cursor.setPosition(13);
        cursor.setPosition(17, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontWeight(QFont::Bold);
        cursor.mergeCharFormat(format);
    }
    QString error;
    // With && the second write runs only if the first succeeded, so error belongs to the step that
    // failed.
    QVERIFY2(name.endsWith(QLatin1String(".doc")) ? doc->textDocument().saveAs(path, &error) && doc->textDocument().save(&error)
                                                  : doc->textDocument().saveAs(path, &error),
             qPrintable(error));
    QCOMPARE(doc->windowTitle(), path);
    // Changed after saving: a page built from the text box would make the voice say this instead.
    box->setText(QStringLiteral("Nicht gespeichert."));

    WebBrowser *browser = doc->WebBrowser1();
    button("Web")->trigger();
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(doc->view_status(), qint16(2));
    QCOMPARE(m_main->sbStatusBar()->panelText(1), QStringLiteral("Website starten ") + path);
    QTRY_VERIFY(!m_main->tbToolBar()->isVisible());
    // Waits up to a minute for the page's address to appear; LocationURL() is compared only after
    // that.
    QTRY_COMPARE_WITH_TIMEOUT(doc->Combo1()->currentText(), QUrl::fromLocalFile(path).toString(), 60000);
    QCOMPARE(browser->LocationURL(), QUrl::fromLocalFile(path).toString());
    QCOMPARE(doc->findChild<QTabBar *>(QStringLiteral("TabStrip1"))->tabText(
                 doc->findChild<QTabBar *>(QStringLiteral("TabStrip1"))->currentIndex()),
             QStringLiteral("Text"));

    FakeSpeechVoice *voice = MainWindowFixture::voiceOf(doc);
    QVERIFY(voice);
    voice->clearCalls();
    // An old clipboard text that must not be spoken: if Speak took the clipboard as it stands, the
    // voice would get "alt".
    QGuiApplication::clipboard()->setText(QStringLiteral("alt"));
    doc->SpeakBtn_Click();
    QTRY_COMPARE_WITH_TIMEOUT(voice->spoken.size(), 1, 10000);
    QCOMPARE(voice->spoken.first().trimmed(), QStringLiteral("Gespeichert, fett."));
    // Back in the text view the toolbar comes back.
    doc->setView_status(1);
    doc->control_pos();
    QTRY_VERIFY(m_main->tbToolBar()->isVisible());
}

void MainToolbarTest::unknownKeyDoesNothing()
{
    // "new" differs from "New" only in case, so keys must match exactly. The closing "New" shows
    // that the count does move when a key is known.
    const int windows = m_main->documents().DocumentCount;
    m_main->toolbarCommands()->tbToolBar_ButtonClick(QStringLiteral("new"));
    m_main->toolbarCommands()->tbToolBar_ButtonClick(QStringLiteral("SepSave"));
    m_main->toolbarCommands()->tbToolBar_ButtonClick(QStringLiteral("Unbekannt"));
    QCOMPARE(m_main->documents().DocumentCount, windows);
    m_main->toolbarCommands()->tbToolBar_ButtonClick(QStringLiteral("New"));
    QCOMPARE(m_main->documents().DocumentCount, windows + 1);
}

int main(int argc, char *argv[])
{
    // Nothing beyond local files: every other request goes to a proxy
    // that is not there.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--proxy-server=http://127.0.0.1:9");
    // Must follow the qputenv above and precede QApplication, since the flags count only if set
    // before the engine starts.
    WebEngineEnvironment::prepare();
    QApplication app(argc, argv);
    // Declared after app and so destroyed before it, together with the window fixture it holds.
    MainToolbarTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_main_toolbar.moc"
