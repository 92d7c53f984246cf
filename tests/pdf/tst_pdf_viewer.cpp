#include "PdfFixtures.h"
#include "WebBrowser.h"
#include "WebEngineEnvironment.h"
#include "WebView.h"
#include "WebSpeechSource.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QStringList Words{QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei")};
const QStringList FiveWords{QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei"), QStringLiteral("Vier"),
                            QStringLiteral("Fuenf")};

QList<QStringList> pagesOf(const QStringList &words)
{
    QList<QStringList> pages;
    for (const QString &word : words)
        pages.append({QStringLiteral("%1 am Anfang.").arg(word), QStringLiteral("%1 am Ende.").arg(word)});
    return pages;
}

} // namespace

// Lesen on a PDF in the engine's own viewer, with and without text the
// user selected there (the engine's view does not see that selection; the
// viewer tells it when asked).
class TestPdfViewer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { m_browser.reset(); }
    void readsTheFileOnceTheSelectionIsClickedAway();
    void readsWhatTheUserSelectedInTheViewer();
    void readsTheFileWithoutTouchingTheClipboardWhenNothingWasSelected();
    void readsFromThePageInView_data();
    void readsFromThePageInView();

private:
    QWidget *input() const
    {
        QWidget *view = m_browser->engineView();
        return view->focusProxy() ? view->focusProxy() : view;
    }
    void clickThePage() { QTest::mouseClick(input(), Qt::LeftButton, {}, QPoint(500, 300)); }
    // What the viewer says is selected, once it has taken the input sent.
    QString askViewer()
    {
        QString answer;
        bool answered = false;
        m_browser->viewerSelectedText([&](const QString &text) {
            answer = text;
            answered = true;
        });
        return QTest::qWaitFor([&] { return answered; }, 5000) ? answer : QStringLiteral("(keine Antwort)");
    }
    // Ctrl+A in the viewer, again until it has taken it: a new viewer
    // may still be moving the focus to its page.
    bool selectAll()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            input()->setFocus();
            QTest::keyClick(input(), Qt::Key_A, Qt::ControlModifier);
            if (!askViewer().isEmpty())
                return true;
            clickThePage();
            QTest::qWait(100);
        }
        return false;
    }
    void clickAway()
    {
        clickThePage();
        QTRY_VERIFY_WITH_TIMEOUT(askViewer().isEmpty(), 5000);
    }
    bool collect(int firstPage = 0);
    // Shows address and waits for the viewer to take input.
    bool show(const QString &address);
    int pageInView()
    {
        int page = -2;
        m_browser->viewerPageInView([&](int shown) { page = shown; });
        return QTest::qWaitFor([&] { return page != -2; }, 5000) ? page : -2;
    }

    QTemporaryDir m_dir;
    QString m_path, m_fivePages;
    std::unique_ptr<WebBrowser> m_browser;
    QStringList m_selection, m_pages;
};

void TestPdfViewer::initTestCase()
{
    m_path = m_dir.filePath(QStringLiteral("drei.pdf"));
    QVERIFY(PdfFixtures::writeLines(m_path, pagesOf(Words)));
    m_fivePages = m_dir.filePath(QStringLiteral("fuenf.pdf"));
    QVERIFY(PdfFixtures::writeLines(m_fivePages, pagesOf(FiveWords)));
}

void TestPdfViewer::init()
{
    m_selection.clear();
    m_pages.clear();
    m_browser = std::make_unique<WebBrowser>();
    m_browser->resize(800, 600);
    m_browser->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_browser.get()));
    // Keys reach the viewer only in the active window, as the user's do.
    m_browser->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_browser.get()));
    QVERIFY(show(m_path));
    QGuiApplication::clipboard()->setText(QStringLiteral("alt"));
}

bool TestPdfViewer::show(const QString &address)
{
    QSignalSpy done(m_browser.get(), &WebBrowser::NavigateComplete2);
    if (!m_browser->Navigate(address) || !QTest::qWaitFor([&] { return !done.isEmpty(); }, 60000))
        return false;
    // The viewer takes input once its own page has loaded inside.
    if (!selectAll())
        return false;
    clickThePage();
    return QTest::qWaitFor([&] { return askViewer().isEmpty(); }, 5000);
}

bool TestPdfViewer::collect(int firstPage)
{
    const QString path = QUrl::fromUserInput(m_browser->LocationURL()).toLocalFile();
    return WebSpeechSource::collectPdf(
        m_browser.get(), path, firstPage, [this](const QString &text) { m_selection << text; },
        [this](const QString &text) { m_pages << text; });
}

void TestPdfViewer::readsWhatTheUserSelectedInTheViewer()
{
    QVERIFY(selectAll());
    QVERIFY(collect());
    QTRY_COMPARE_WITH_TIMEOUT(m_selection.size(), 1, 5000);
    QCOMPARE(m_selection.first().simplified(),
             QStringLiteral("Eins am Anfang. Eins am Ende. Zwei am Anfang. Zwei am Ende. Drei am Anfang. Drei am Ende."));
    QCOMPARE(QGuiApplication::clipboard()->text(), m_selection.first());
    QTest::qWait(WebView::ViewerAnswerWait + 200);
    QVERIFY2(m_pages.isEmpty(), qPrintable(m_pages.join(QLatin1Char('|'))));
}

void TestPdfViewer::readsTheFileOnceTheSelectionIsClickedAway()
{
    QVERIFY(selectAll());
    clickAway();
    QVERIFY(collect());
    QTRY_COMPARE_WITH_TIMEOUT(m_pages.size() + m_selection.size(), 3, 10000);
    QCOMPARE(m_pages.first(), QStringLiteral("Eins am Anfang.\nEins am Ende."));
    QVERIFY(m_selection.isEmpty());
}

void TestPdfViewer::readsTheFileWithoutTouchingTheClipboardWhenNothingWasSelected()
{
    QSignalSpy changes(QGuiApplication::clipboard(), &QClipboard::dataChanged);
    QVERIFY(collect());
    QTRY_COMPARE_WITH_TIMEOUT(m_pages.size() + m_selection.size(), 3, 10000);
    QCOMPARE(m_pages.last(), QStringLiteral("Drei am Anfang.\nDrei am Ende."));
    QVERIFY(m_selection.isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("alt"));
    QVERIFY(changes.isEmpty());
}

// The viewer's address and title stay as they are while it scrolls or
// goes to another page; the reading begins with the page the viewer shows.
void TestPdfViewer::readsFromThePageInView_data()
{
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("shown");
    // The keys again until the page is shown (scrolling, page by screen).
    QTest::addColumn<bool>("untilShown");

    QTest::newRow("Ende") << QString() << QList<int>{Qt::Key_End} << 4 << false;
    QTest::newRow("zwei Seiten weiter") << QString() << QList<int>{Qt::Key_Right, Qt::Key_Right} << 2 << false;
    QTest::newRow("geblättert") << QString() << QList<int>{Qt::Key_PageDown} << 2 << true;
    QTest::newRow("zurück von der Adresse") << QStringLiteral("#page=4") << QList<int>{Qt::Key_Left} << 2 << false;
    QTest::newRow("die Adresse") << QStringLiteral("#page=4") << QList<int>{} << 3 << false;
}

void TestPdfViewer::readsFromThePageInView()
{
    QFETCH(QString, fragment);
    QFETCH(QList<int>, keys);
    QFETCH(int, shown);
    QFETCH(bool, untilShown);

    const QString address = QUrl::fromLocalFile(m_fivePages).toString() + fragment;
    QVERIFY(show(address));
    int rounds = 0;
    do {
        for (int key : keys)
            QTest::keyClick(input(), Qt::Key(key));
    } while (untilShown && ++rounds < 40 && pageInView() != shown);
    QTRY_COMPARE_WITH_TIMEOUT(pageInView(), shown, 5000);
    QCOMPARE(m_browser->LocationURL(), address);

    // The address's page is what a viewer that does not answer leaves.
    QVERIFY(collect(WebSpeechSource::pdfStartPage(address)));
    QTRY_COMPARE_WITH_TIMEOUT(m_pages.size(), FiveWords.size() - shown, 10000);
    QCOMPARE(m_pages.first(), QStringLiteral("%1 am Anfang.\n%1 am Ende.").arg(FiveWords.at(shown)));
    QVERIFY(m_selection.isEmpty());
}

int main(int argc, char *argv[])
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--proxy-server=http://127.0.0.1:9");
    WebEngineEnvironment::prepare();
    QApplication app(argc, argv);
    TestPdfViewer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pdf_viewer.moc"
