#include "TextDocument.h"
#include "CommonDialog.h"
#include "DocumentChangeMarks.h"
#include "EpubWriter.h"
#include "FileCommands.h"
#include "MainWindowFixture.h"
#include "RichTextBox.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

// Datei > Öffnen on e-books, through the main window as the menu runs it.
class TestOpenEbooks : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void theBookOpensInANewWindowAsText();
    void aBadBookIsSaidAndLeavesNoWindow_data();
    void aBadBookIsSaidAndLeavesNoWindow();

private:
    FileCommands &commands() { return *m_window->fileCommands(); }
    int windowCount() const { return m_window->mdiArea()->subWindowList().size(); }

    MainWindowFixture m_fixture;
    frmMain *m_window = nullptr;
    QTemporaryDir m_dir;
    QStringList m_answers;
};

void TestOpenEbooks::init()
{
    m_fixture.messages.clear();
    m_window = m_fixture.make();
    commands().dlgCommonDialog().setPresenter(
        [this](CommonDialog::Kind, const CommonDialog &) { return m_answers.isEmpty() ? QString() : m_answers.takeFirst(); });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestOpenEbooks::cleanup()
{
    MainWindowFixture::discard(m_window);
}

void TestOpenEbooks::theBookOpensInANewWindowAsText()
{
    QVERIFY(FileCommands::openFilter().contains(QLatin1String("*.epub")));
    const QString path = m_dir.filePath(QStringLiteral("Roman.epub"));
    QVERIFY(EpubWriter::write(
        path, {{QStringLiteral("mimetype"), "application/epub+zip"},
               {QStringLiteral("META-INF/container.xml"), EpubWriter::container()},
               {QStringLiteral("OEBPS/content.opf"),
                EpubWriter::package({{QStringLiteral("a"), QStringLiteral("a.xhtml")}, {QStringLiteral("b"), QStringLiteral("b.xhtml")}},
                                    {QStringLiteral("b"), QStringLiteral("a")})},
               {QStringLiteral("OEBPS/a.xhtml"), EpubWriter::chapter(QStringLiteral("<p>Und so endet es.</p>"))},
               {QStringLiteral("OEBPS/b.xhtml"), EpubWriter::chapter(QStringLiteral("<h1>Anfang</h1><p>Es war einmal.</p>"))}}));
    const int before = windowCount();
    m_answers = {path};
    commands().mnuFileOpen_Click();
    QVERIFY2(m_fixture.messages.isEmpty(), qPrintable(m_fixture.messages.join(QLatin1Char('\n'))));
    QCOMPARE(windowCount(), before + 1);
    frmDocument *doc = m_window->activeDocument();
    QCOMPARE(doc->windowTitle(), path);
    QCOMPARE(doc->view_status(), qint16(1));
    QCOMPARE(doc->rtfText()->Text().trimmed(), QStringLiteral("Anfang\r\nEs war einmal.\r\n\r\nUnd so endet es."));
    QVERIFY(!m_window->changeMarks().DocumentChanged(doc->Tag().toInt()));
}

void TestOpenEbooks::aBadBookIsSaidAndLeavesNoWindow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a zip") << QByteArray("nur Text") << QStringLiteral("kein ZIP-Archiv");
}

void TestOpenEbooks::aBadBookIsSaidAndLeavesNoWindow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(QStringLiteral("kaputt.epub"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const int before = windowCount();
    m_answers = {path};
    commands().mnuFileOpen_Click();
    QCOMPARE(windowCount(), before);
    QCOMPARE(m_fixture.messages.size(), 1);
    QVERIFY2(m_fixture.messages.first().contains(message), qPrintable(m_fixture.messages.first()));
}

QTEST_MAIN(TestOpenEbooks)
#include "tst_open_ebooks.moc"
