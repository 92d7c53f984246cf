#include "MainActions.h"
#include "MainWindowFixture.h"
#include "PanelStatusBar.h"
#include "RichTextBox.h"
#include "ToolbarCommands.h"
#include "WebBrowser.h"

#include <QAction>
#include <QTabBar>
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
    void webButtonShowsTheSavedFile();
    void unknownKeyDoesNothing();

private:
    QAction *button(const char *key) const { return m_main->actions().action(QString::fromLatin1(key)); }

    MainWindowFixture m_fixture;
    frmMain *m_main = nullptr;
    QStringList m_messages;
};

void MainToolbarTest::init()
{
    m_main = m_fixture.make();
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    m_messages.clear();
    m_main->toolbarCommands()->setMessagePresenter([this](const QString &text) { m_messages << text; });
}

void MainToolbarTest::cleanup()
{
    delete m_main;
    m_main = nullptr;
}

void MainToolbarTest::buttonsInOrderWithTipsAndPictures()
{
    QToolBar *bar = m_main->tbToolBar();
    QVERIFY(bar->isVisible());
    const QList<QAction *> actions = bar->actions();
    const QStringList keys{"New", "Open", "Save", "SepSave", "Print", "SepPrint",
                           "Cut", "Copy", "Paste", "SepPaste", "Web"};
    const QStringList tips{"Neu", "Öffnen", "Speichern", "", "Print", "", "Ausschneiden", "Kopieren",
                           "Einfügen", "", "Web"};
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
    doc->rtfText()->setSelStart(0);
    doc->rtfText()->setSelLength(5);
    m_fixture.clipboard.copyFromOtherProgram(QStringLiteral("etwas"));
    m_main->setMenu();
    for (const char *key : {"New", "Save", "Print", "Cut", "Copy", "Paste", "Web"})
        QVERIFY2(button(key)->isEnabled(), key);

    m_main->closeDocumentWindow(doc);
    QTRY_VERIFY(!m_main->activeDocument());
    m_main->setMenu();
    for (const char *key : {"Save", "Print", "SepPrint", "Copy", "Paste", "SepPaste"})
        QVERIFY2(!button(key)->isEnabled(), key);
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
    m_main->toolbarCommands()->tbToolBar_ButtonClick(QStringLiteral("Web"));
    QCOMPARE(m_messages, QStringList{QStringLiteral("You should save your file first")});
    QCOMPARE(doc->view_status(), qint16(1));
    QVERIFY(m_main->tbToolBar()->isVisible());
}

void MainToolbarTest::webButtonShowsTheSavedFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seite.txt"));
    frmDocument *doc = m_main->mnuFileNew_Click();
    QVERIFY(doc);
    doc->rtfText()->setText(QStringLiteral("Gespeichert."));
    QVERIFY(doc->saveAs(path));
    QCOMPARE(doc->windowTitle(), path);

    button("Web")->trigger();
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(doc->view_status(), qint16(2));
    QCOMPARE(m_main->sbStatusBar()->panelText(1), QStringLiteral("Website starten ") + path);
    QTRY_VERIFY(!m_main->tbToolBar()->isVisible());
    QTRY_COMPARE(doc->WebBrowser1()->LocationURL(), QUrl::fromLocalFile(path).toString());
    QCOMPARE(doc->findChild<QTabBar *>(QStringLiteral("TabStrip1"))->tabText(
                 doc->findChild<QTabBar *>(QStringLiteral("TabStrip1"))->currentIndex()),
             QStringLiteral("Text"));

    // Back in the text view the toolbar comes back.
    doc->setView_status(1);
    doc->control_pos();
    QTRY_VERIFY(m_main->tbToolBar()->isVisible());
}

void MainToolbarTest::unknownKeyDoesNothing()
{
    const int windows = m_main->documents().DocumentCount;
    m_main->toolbarCommands()->tbToolBar_ButtonClick(QStringLiteral("new"));
    m_main->toolbarCommands()->tbToolBar_ButtonClick(QStringLiteral("SepSave"));
    m_main->toolbarCommands()->tbToolBar_ButtonClick(QStringLiteral("Unbekannt"));
    QCOMPARE(m_main->documents().DocumentCount, windows);
    m_main->toolbarCommands()->tbToolBar_ButtonClick(QStringLiteral("New"));
    QCOMPARE(m_main->documents().DocumentCount, windows + 1);
}

QTEST_MAIN(MainToolbarTest)
#include "tst_main_toolbar.moc"
