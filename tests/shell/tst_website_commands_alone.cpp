#include "DocumentInFront.h"
#include "FakeDocumentHost.h"
#include "FakeSpeechVoice.h"
#include "MainActions.h"
#include "MainMenus.h"
#include "PanelStatusBar.h"
#include "SiteTable.h"
#include "WebEngineEnvironment.h"
#include "WebsiteCommands.h"
#include "frmDocument.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QtTest>

namespace {

// The window that holds the documents, as the website commands see it.
class FakeWindow : public DocumentInFront
{
public:
    QWidget window;
    PanelStatusBar statusBar;
    FakeDocumentHost documentHost;
    FakeSpeechVoice voice;
    frmDocument doc{&documentHost, &window, &voice};
    QPointer<frmDocument> front = &doc;

    QWidget *commandWindow() override { return &window; }
    frmDocument *activeDocument() const override { return front; }
    PanelStatusBar *sbStatusBar() const override { return const_cast<PanelStatusBar *>(&statusBar); }
};

// The site entries and the web toolbar's buttons, as the main window
// registers them.
struct Entries
{
    QWidget owner;
    MainActions actions;

    Entries()
    {
        QStringList names = MainMenus::webToolBarButtons();
        for (const SiteTable::Site &site : SiteTable::sites())
            names << site.entry;
        for (const QString &name : names) {
            auto *action = new QAction(&owner);
            action->setObjectName(name);
            action->setSeparator(name.startsWith(QLatin1String("Sep")));
            actions.add(action);
        }
    }
};

} // namespace

// The website commands without a main window.
class TestWebsiteCommandsAlone : public QObject
{
    Q_OBJECT
private slots:
    // Each web toolbar button reaches its own command past the separator,
    // which has none; the status text says which one ran.
    void theWebButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("status");
        // No page is shown yet: Back and Forward name no address.
        QTest::newRow("back") << "Back" << "Openning Website";
        QTest::newRow("forward") << "Forward" << "Openning Website";
        QTest::newRow("stop") << "Stop" << "Stopped";
        QTest::newRow("separator") << "SepStop" << "vorher";
        QTest::newRow("refresh") << "Refresh" << "Refreshing...";
        QTest::newRow("search") << "Search" << "Going Searching Website";
    }
    void theWebButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, status);
        FakeWindow window;
        Entries entries;
        WebsiteCommands commands(window);
        commands.connectActions(entries.actions);
        window.statusBar.setStatusText(QStringLiteral("vorher"));

        entries.actions.action(button)->trigger();

        QCOMPARE(window.statusBar.statusText(), status);
    }

    // A site entry turns the window in front to its web view and names the
    // site; an unknown entry, or no window, does nothing.
    void aSiteEntry()
    {
        FakeWindow window;
        Entries entries;
        WebsiteCommands commands(window);
        commands.connectActions(entries.actions);
        window.statusBar.setStatusText(QStringLiteral("vorher"));
        const qint16 textView = window.doc.view_status();

        commands.showSite(QStringLiteral("mnuNirgends"));
        QCOMPARE(window.doc.view_status(), textView);
        QCOMPARE(window.statusBar.statusText(), QStringLiteral("vorher"));

        const SiteTable::Site &site = SiteTable::sites().constFirst();
        window.front = nullptr;
        entries.actions.action(site.entry)->trigger();
        commands.Toolbar2_ButtonClick(3);
        QCOMPARE(window.statusBar.statusText(), QStringLiteral("vorher"));

        window.front = &window.doc;
        entries.actions.action(site.entry)->trigger();
        QCOMPARE(window.doc.view_status(), qint16(2));
        QCOMPARE(window.statusBar.statusText(), SiteTable::statusText(site));
        window.doc.webStop();
    }
};

int main(int argc, char *argv[])
{
    // No page may reach out of the test: no host name is resolved, and any
    // other request goes to a proxy that is not there.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            "--proxy-server=http://127.0.0.1:9 --host-resolver-rules=\"MAP * ~NOTFOUND, EXCLUDE 127.0.0.1\"");
    WebEngineEnvironment::prepare();
    QApplication app(argc, argv);
    TestWebsiteCommandsAlone test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_website_commands_alone.moc"
