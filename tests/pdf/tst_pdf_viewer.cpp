#include "PdfFixtures.h"
#include "WebBrowser.h"
#include "WebEngineEnvironment.h"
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
// user selected there (the engine does not tell the selection, its copy
// has it).
class TestPdfViewer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { m_browser.reset(); }
    void readsWhatTheUserSelectedInTheViewer();
    void readsTheFileOnceTheSelectionIsClickedAway();
    void readsTheFileWithoutTouchingTheClipboardWhenNothingWasSelected();

private:
    QWidget *input() const
    {
        QWidget *view = m_browser->engineView();
        return view->focusProxy() ? view->focusProxy() : view;
    }
    void clickThePage() { QTest::mouseClick(input(), Qt::LeftButton, {}, QPoint(500, 300)); }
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
    QSignalSpy done(m_browser.get(), &WebBrowser::NavigateComplete2);
    QVERIFY(m_browser->Navigate(m_path));
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 60000);
    // The viewer takes input once its own page has loaded inside.
    QElapsedTimer waited;
    waited.start();
    const auto answered = [] { return QGuiApplication::clipboard()->text().contains(QLatin1String("Eins am Anfang")); };
    while (!answered() && waited.elapsed() < 30000) {
        input()->setFocus();
        QTest::qWait(300);
        clickThePage();
        QTest::qWait(300);
        QTest::keyClick(input(), Qt::Key_A, Qt::ControlModifier);
        QTest::qWait(300);
        QTest::keyClick(input(), Qt::Key_C, Qt::ControlModifier);
        QTest::qWait(300);
    }
    QVERIFY2(answered(), qPrintable(QGuiApplication::clipboard()->text()));
    clickThePage();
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
    QTest::keyClick(input(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(collect());
    QTRY_COMPARE_WITH_TIMEOUT(m_selection.size(), 1, 5000);
    QCOMPARE(m_selection.first().simplified(),
             QStringLiteral("Eins am Anfang. Eins am Ende. Zwei am Anfang. Zwei am Ende. Drei am Anfang. Drei am Ende."));
    QCOMPARE(QGuiApplication::clipboard()->text(), m_selection.first());
    QTest::qWait(WebBrowser::ViewerCopyWait + 200);
    QVERIFY2(m_pages.isEmpty(), qPrintable(m_pages.join(QLatin1Char('|'))));
}

void TestPdfViewer::readsTheFileOnceTheSelectionIsClickedAway()
{
    QTest::keyClick(input(), Qt::Key_A, Qt::ControlModifier);
    clickThePage();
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
