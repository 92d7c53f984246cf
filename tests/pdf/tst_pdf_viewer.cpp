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
    bool collect();

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<WebBrowser> m_browser;
    QStringList m_selection, m_pages;
};

void TestPdfViewer::initTestCase()
{
    m_path = m_dir.filePath(QStringLiteral("drei.pdf"));
    QList<QStringList> pages;
    for (const QString &word : Words)
        pages.append({QStringLiteral("%1 am Anfang.").arg(word), QStringLiteral("%1 am Ende.").arg(word)});
    QVERIFY(PdfFixtures::writeLines(m_path, pages));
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
    QSignalSpy done(m_browser.get(), &WebBrowser::NavigateComplete2);
    QVERIFY(m_browser->Navigate(m_path));
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 60000);
    // The viewer takes input once its own page has loaded inside.
    QVERIFY2(selectAll(), "the viewer does not answer");
    clickAway();
    QGuiApplication::clipboard()->setText(QStringLiteral("alt"));
}

bool TestPdfViewer::collect()
{
    return WebSpeechSource::collectPdf(
        m_browser.get(), m_path, 0, [this](const QString &text) { m_selection << text; },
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

int main(int argc, char *argv[])
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--proxy-server=http://127.0.0.1:9");
    WebEngineEnvironment::prepare();
    QApplication app(argc, argv);
    TestPdfViewer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pdf_viewer.moc"
