/*
 * Drives the main window's site menu and web toolbar with a live web view and checks the status
 * bar, the address box and the visible view. init() gives each test a new window and its document;
 * start() types an address and clicks the button, and a spy on NavigateComplete2 tells when the
 * page is there. The pages are two local files written once, and a loopback server that does not
 * answer provides a load that stays open. main() sets up the engine's environment before the
 * application exists, which the engine needs.
 */
#include "DefaultStartPage.h"
#include "MainMenus.h"
#include "MainWindowFixture.h"
#include "PanelStatusBar.h"
#include "RichTextBox.h"
#include "SiteTable.h"
#include "WebBrowser.h"
#include "WebEngineEnvironment.h"
#include "WebsiteCommands.h"
#include "mdlRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QPushButton>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Milliseconds for one wait, not for a whole test: backAndForward() waits four times and gets the
// full time for each.
constexpr int LoadTimeout = 60000;

// Short waits: one long one would keep handling the engine's events well
// past the load.
bool waitForPage(QSignalSpy &completed, int count = 1)
{
    // The count is the total since the spy was made, not the number still to come. After a first
    // page the next wait asks for 2, and a signal that has already arrived ends the wait at once.
    // It serves for spies on other signals too.
    QElapsedTimer waited;
    waited.start();
    while (completed.size() < count && waited.elapsed() < LoadTimeout)
        QTest::qWait(20);
    // Judged by the count and not by the clock, so a signal that arrives in the last short wait
    // still counts.
    return completed.size() >= count;
}

// A server on the loopback that takes connections and never answers.
class SilentServer
{
public:
    SilentServer()
    {
        // The leading colons are needed here, because the class's own socket() hides the system
        // call of that name.
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port asked for is 0 and the system picks a free one; getsockname() then
        // reads back which it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The steps run in order and the first failure ends them, leaving m_port at 0. Nothing
        // calls accept(): the system completes the connection from the listen queue, so the
        // browser connects and then waits for an answer.
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_socket, 4) != 0
            || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    // Closes the listening socket also when a later step of the constructor failed; only a failed
    // socket() leaves nothing to close.
    ~SilentServer()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    int socket() const { return m_socket; }
    int port() const { return m_port; }

private:
    int m_socket = -1;
    // Stays 0 unless every step of the constructor succeeded, so a caller can test it to learn
    // whether the server listens.
    int m_port = 0;
};

QString selectedTab(frmDocument *doc)
{
    auto *tabs = doc->findChild<QTabBar *>(QStringLiteral("TabStrip1"));
    return tabs->tabText(tabs->currentIndex());
}

} // namespace

// The Web&site menu and the web toolbar of the main window, acting on the
// active document window's web view; pages are local files (the sites'
// own pages are never reached, see main()).
class TestWebsiteCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char *name : {"eins", "zwei"}) {
            const QString path = m_dir.filePath(QString::fromLatin1(name) + QStringLiteral(".html"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("<!DOCTYPE html><html><body><p>Seite ") + name + "</p></body></html>");
            // Kept as complete file addresses, the form LocationURL() and the address box show, so
            // the tests can compare plain strings.
            m_pages.append(QUrl::fromLocalFile(path).toString());
        }
    }

    void init()
    {
        // Removed before the window is made, so that it cannot pick up values stored by the test
        // before.
        QFile::remove(mdlRegistry::storeFilePath());
        m_window = m_fixture.make();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_doc = m_window->activeDocument();
        QVERIFY(m_doc);
    }

    void cleanup()
    {
        // Ends a load that is still running before the window and its web view are deleted. The
        // pointer is null after a test that closed the document itself.
        if (m_doc)
            m_doc->WebBrowser1()->Stop();
        delete m_window;
        m_window = nullptr;
    }

    // Addresses without a scheme, each its own; CNN's page is the start page.
    void theSiteTable()
    {
        // Eleven entries in the table's order; comparing the lists catches a missing, added or
        // moved entry.
        const QStringList entries{"munTIME", "mnuESPN", "mnuCNET", "mnuABC", "mnuReuters", "mnuMSNBC",
                                  "mnuYahoo", "mnuBBC", "mnuCNN", "mnuVOA", "munGoogle"};
        QStringList names;
        QSet<QString> pages;
        for (const SiteTable::Site &site : SiteTable::sites()) {
            names.append(site.entry);
            for (const QString &address : {site.page, site.shown}) {
                QVERIFY2(!address.isEmpty() && !address.contains(QLatin1String("://")), qPrintable(address));
                QVERIFY2(WebBrowser::urlFromAddress(address).isValid(), qPrintable(address));
            }
            // A set swallows duplicates, so two entries with the same page would leave 10 pages
            // against 11 entries.
            pages.insert(site.page);
            QVERIFY2(m_window->actions().action(site.entry)->isEnabled(), qPrintable(site.entry));
        }
        QCOMPARE(names, entries);
        QCOMPARE(pages.size(), entries.size());
        QCOMPARE(SiteTable::find(QStringLiteral("mnuYahoo"))->shown, QStringLiteral("www.yahoo.com"));
        // QUrl finds a host only in an address with a scheme, so the table's page goes through
        // urlFromAddress() first.
        QCOMPARE(WebBrowser::urlFromAddress(SiteTable::find(QStringLiteral("mnuCNN"))->page).host(),
                 QUrl(DefaultStartPage::address()).host());
    }

    // From the text view: the web view shows, the tab strip stays on Text.
    void aSiteEntryShowsTheWebView()
    {
        // 1 is the text view and 2 the web view, as the visibility checks at the end of this test
        // show.
        QCOMPARE(m_doc->view_status(), qint16(1));
        QVERIFY(m_window->tbToolBar()->isVisible() || m_window->tbToolBar()->actions().isEmpty());
        for (const SiteTable::Site &site : SiteTable::sites()) {
            m_window->actions().action(site.entry)->trigger();
            QCOMPARE(m_doc->view_status(), qint16(2));
            // Two blanks stand before the address here; the message of the address box's button,
            // checked in startGoesToThePageAndCompletes(), has one.
            QCOMPARE(m_window->sbStatusBar()->statusText(), QStringLiteral("Website starten  ") + site.shown);
            m_doc->WebBrowser1()->Stop();
        }
        QVERIFY(m_doc->WebBrowser1()->isVisible());
        QVERIFY(!m_doc->rtfText()->isVisible());
        QVERIFY(m_window->Toolbar2()->isVisible());
        QVERIFY(!m_window->tbToolBar()->isVisible());
        QCOMPARE(selectedTab(m_doc), QStringLiteral("Text"));
        QVERIFY(!m_window->actions().action(QStringLiteral("mnuEdit"))->isEnabled());
    }

    void theWebToolbarsButtons()
    {
        QToolBar *bar = m_window->Toolbar2();
        QStringList keys;
        for (QAction *button : bar->actions()) {
            keys.append(button->objectName());
            // A separator has a key in the list but no icon, so only its name is checked.
            if (button->isSeparator())
                continue;
            QWidget *widget = bar->widgetForAction(button);
            QCOMPARE(widget->accessibleName(), button->objectName());
            // A tool button takes its action's text as tooltip by default, so an empty one has to
            // be set up on purpose.
            QVERIFY(widget->toolTip().isEmpty());
            QVERIFY(!button->icon().isNull());
        }
        QCOMPARE(keys, MainMenus::webToolBarButtons());
        // Spelled out as well as compared with MainMenus, because Toolbar2_ButtonClick() goes by
        // position: Back is 1, the separator takes 4, Refresh is 5 and Search 6.
        QCOMPARE(keys, (QStringList{"Back", "Forward", "Stop", "SepStop", "Refresh", "Search"}));
    }

    // A long address in the message does not widen the main window.
    void aLongStatusKeepsTheWindowsWidth()
    {
        const int width = m_window->width();
        // The minimum is compared besides the width, since a grown minimum would force the window
        // wider at a later layout.
        const int least = m_window->minimumSizeHint().width();
        m_doc->Combo1()->setEditText(QStringLiteral("file:///") + QString(400, QLatin1Char('x')));
        m_doc->Command3_Click();
        QCOMPARE(m_window->minimumSizeHint().width(), least);
        // Gives a pending layout time to run; without it the width would be read before it could
        // change.
        QTest::qWait(50);
        QCOMPARE(m_window->width(), width);
    }

    // A completed navigation shows its address in the box and "Beendet".
    void startGoesToThePageAndCompletes()
    {
        QSignalSpy completed(m_doc->WebBrowser1(), &WebBrowser::NavigateComplete2);
        start(m_pages.at(0));
        // Read directly after the click, because the completed page replaces this text with
        // "Beendet".
        QCOMPARE(m_window->sbStatusBar()->statusText(),
                 QStringLiteral("Website starten ") + m_pages.at(0) + QStringLiteral("   Bitte warten..."));
        QVERIFY(waitForPage(completed));
        QCOMPARE(m_doc->WebBrowser1()->LocationURL(), m_pages.at(0));
        QCOMPARE(m_doc->Combo1()->currentText(), m_pages.at(0));
        QCOMPARE(m_window->sbStatusBar()->statusText(), QStringLiteral("Beendet"));
    }

    // Back and Forward name the address current when pressed; the page
    // they go to follows with its completion.
    void backAndForward()
    {
        // One spy counts through the whole test: two pages started, then Back and Forward, hence
        // the waits for 1, 2, 3 and 4.
        QSignalSpy completed(m_doc->WebBrowser1(), &WebBrowser::NavigateComplete2);
        start(m_pages.at(0));
        QVERIFY(waitForPage(completed, 1));
        start(m_pages.at(1));
        QVERIFY(waitForPage(completed, 2));

        m_window->actions().action(QStringLiteral("Back"))->trigger();
        // Pressed on the second page, Back still names the second page in the message and the box;
        // the first appears only once the third navigation completes.
        QCOMPARE(m_window->sbStatusBar()->statusText(), QStringLiteral("Openning Website") + m_pages.at(1));
        QCOMPARE(m_doc->Combo1()->currentText(), m_pages.at(1));
        QVERIFY(waitForPage(completed, 3));
        QCOMPARE(m_doc->Combo1()->currentText(), m_pages.at(0));
        QCOMPARE(m_window->sbStatusBar()->statusText(), QStringLiteral("Beendet"));

        m_window->actions().action(QStringLiteral("Forward"))->trigger();
        QCOMPARE(m_window->sbStatusBar()->statusText(), QStringLiteral("Openning Website") + m_pages.at(0));
        QVERIFY(waitForPage(completed, 4));
        QCOMPARE(m_doc->Combo1()->currentText(), m_pages.at(1));
    }

    void backOnTheFirstPageStays()
    {
        QSignalSpy completed(m_doc->WebBrowser1(), &WebBrowser::NavigateComplete2);
        start(m_pages.at(0));
        QVERIFY(waitForPage(completed));
        // Position 1 is Back, called directly here and not through its action.
        m_window->websiteCommands()->Toolbar2_ButtonClick(1);
        QCOMPARE(m_window->sbStatusBar()->statusText(), QStringLiteral("Openning Website") + m_pages.at(0));
        QCOMPARE(m_doc->Combo1()->currentText(), m_pages.at(0));
        // Nothing to go back to: no navigation follows.
        QTest::qWait(500);
        // Still the one completion from start(). That nothing happens can only be seen by letting
        // some time pass, hence the fixed wait.
        QCOMPARE(completed.size(), 1);
        QCOMPARE(m_doc->WebBrowser1()->LocationURL(), m_pages.at(0));
    }

    void stopRefreshSearch_data()
    {
        QTest::addColumn<QString>("key");
        // The position counts from 1 and includes the separator, so Refresh is 5 and not 4.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("status");
        QTest::newRow("Stop") << "Stop" << 3 << "Stopped";
        QTest::newRow("Refresh") << "Refresh" << 5 << "Refreshing...";
        QTest::newRow("Search") << "Search" << 6 << "Going Searching Website";
    }
    void stopRefreshSearch()
    {
        QFETCH(QString, key);
        QFETCH(int, position);
        QFETCH(QString, status);
        QSignalSpy completed(m_doc->WebBrowser1(), &WebBrowser::NavigateComplete2);
        start(m_pages.at(0));
        QVERIFY(waitForPage(completed));
        m_window->actions().action(key)->trigger();
        QCOMPARE(m_window->sbStatusBar()->statusText(), status);
        // Cleared between the two ways of giving the command; otherwise the second check would
        // pass on the text left by the first.
        m_window->sbStatusBar()->setStatusText(QString());
        m_window->websiteCommands()->Toolbar2_ButtonClick(position);
        QCOMPARE(m_window->sbStatusBar()->statusText(), status);
        if (key == QLatin1String("Refresh")) {
            // The first completion belongs to start(), so a second one proves that a reload took
            // place.
            QVERIFY(waitForPage(completed, 2));
            QCOMPARE(m_doc->Combo1()->currentText(), m_pages.at(0));
        }
    }

    // Stop on a page still loading: the engine ends the load, and the
    // status bar keeps saying it was stopped, not that it was completed.
    void stopWhileLoadingSaysStopped()
    {
        // Declared before the notifier and so destroyed after it: the socket must not be closed
        // while it is still being watched.
        SilentServer server; // the page loads until stopped
        QVERIFY(server.port());
        // A listening socket becomes readable when a connection is waiting, which tells the test
        // that the browser has reached the server.
        QSocketNotifier waiting(server.socket(), QSocketNotifier::Read);
        QSignalSpy connected(&waiting, &QSocketNotifier::activated);
        QSignalSpy completed(m_doc->WebBrowser1(), &WebBrowser::NavigateComplete2);
        start(QStringLiteral("http://127.0.0.1:%1/langsam.html").arg(server.port()));
        QVERIFY(m_doc->WebBrowser1()->engineView());
        // The engine's own signal reports the end of a stopped load as well, whereas
        // NavigateComplete2 stays silent for it. Connecting by name spares the test the view's
        // class.
        QSignalSpy ended(m_doc->WebBrowser1()->engineView(), SIGNAL(loadFinished(bool)));
        // Stop must not come before the load is under way, so the test waits for the connection
        // and then makes sure the load has not ended by itself.
        QVERIFY(waitForPage(connected));
        QVERIFY(ended.isEmpty());

        m_window->actions().action(QStringLiteral("Stop"))->trigger();
        QCOMPARE(m_window->sbStatusBar()->statusText(), QStringLiteral("Stopped"));
        QVERIFY(waitForPage(ended));
        // Checked again after the engine has reported the end, the moment at which a late
        // "Beendet" could overwrite the message.
        QCOMPARE(m_window->sbStatusBar()->statusText(), QStringLiteral("Stopped"));
        QVERIFY(completed.isEmpty());

        // The next page completes as ever.
        start(m_pages.at(1));
        // Waits for a count of 1, as the stopped load added nothing to this spy.
        QVERIFY(waitForPage(completed));
        QCOMPARE(m_doc->Combo1()->currentText(), m_pages.at(1));
        QCOMPARE(m_window->sbStatusBar()->statusText(), QStringLiteral("Beendet"));
    }

    // The separator's place, and no document window, do nothing.
    void withoutCommandOrWindowNothingHappens()
    {
        m_window->sbStatusBar()->setStatusText(QStringLiteral("vorher"));
        // 0 lies before the first button, 4 is the separator and 7 lies past Search, the last one.
        for (int position : {0, 4, 7})
            m_window->websiteCommands()->Toolbar2_ButtonClick(position);
        QCOMPARE(m_window->sbStatusBar()->statusText(), QStringLiteral("vorher"));
        QVERIFY(m_window->closeDocumentWindow(m_doc));
        // Cleared so that cleanup() does not call Stop() on a document that has been closed.
        m_doc = nullptr;
        QTRY_VERIFY(!m_window->activeDocument());
        m_window->websiteCommands()->showSite(QStringLiteral("mnuBBC"));
        m_window->websiteCommands()->Toolbar2_ButtonClick(1);
        QCOMPARE(m_window->sbStatusBar()->statusText(), QStringLiteral("vorher"));
        QVERIFY(!m_window->activeDocument());
        QVERIFY(!m_window->actions().action(QStringLiteral("mnuWebsite"))->isEnabled());
    }

private:
    // Goes the user's way, through the box and its button, so the status message and the
    // navigation both come from the button's handler. It does not wait; callers set up their spy
    // first and wait on that.
    void start(const QString &address)
    {
        m_doc->Combo1()->setEditText(address);
        QTest::mouseClick(m_doc->findChild<QPushButton *>(QStringLiteral("Command3")), Qt::LeftButton);
    }

    // Lives as long as the test object, so the pages stay on disk for all tests and are removed
    // with it.
    QTemporaryDir m_dir;
    QStringList m_pages;
    MainWindowFixture m_fixture;
    frmMain *m_window = nullptr;
    frmDocument *m_doc = nullptr;
};

// Written out in place of QTEST_MAIN, which would make the application before the environment
// could be set.
int main(int argc, char *argv[])
{
    // The sites' pages must not reach out of the test: no host name is
    // resolved, and every request beyond local files and the test's own
    // server on the loopback goes to a proxy that is not there.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            "--proxy-server=http://127.0.0.1:9 --host-resolver-rules=\"MAP * ~NOTFOUND, EXCLUDE 127.0.0.1\"");
    WebEngineEnvironment::prepare();
    QApplication app(argc, argv);
    // Made after the application and so destroyed before it, together with the fixture it holds;
    // widgets must not outlive their QApplication.
    TestWebsiteCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_website_commands.moc"
