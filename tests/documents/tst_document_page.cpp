/*
 * Checks which saved files are turned into a web page, and what that page holds. The tests write
 * small files into one temporary folder and hand their paths to DocumentPage, which answers with a
 * yes or no, or with the HTML or a reason for having none. No window or web engine takes part.
 */
#include "DocumentPage.h"

#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

// A saved file as the web view is given it when the engine would not show
// it: rich text by its name or its content.
class TestDocumentPage : public QObject
{
    Q_OBJECT
private slots:
    void whichFilesAreRendered_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("rendered");
        const QByteArray rtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Text\\par}");
        QTest::newRow(".rtf") << "a.rtf" << rtf << true;
        // The name alone decides here, in capitals too, whereas the .doc row below is decided by
        // its content alone.
        QTest::newRow(".RTF of plain text") << "b.RTF" << QByteArray("nur Text") << true;
        QTest::newRow("rich text in a .doc") << "c.doc" << rtf << true;
        QTest::newRow("plain text") << "d.txt" << QByteArray("nur Text") << false;
        QTest::newRow("a web page") << "e.html" << QByteArray("<p>Seite</p>") << false;
    }
    void whichFilesAreRendered()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, rendered);
        QCOMPARE(DocumentPage::needsRendering(write(name, bytes)), rendered);
    }

    // The page keeps the look and the text, markup in the text included.
    void richTextBecomesItsPage()
    {
        // The escapes \'fc and \'df are the bytes for "ü" and "ß", and the group around "fett"
        // limits the bold type to that word.
        const QString path = write(QStringLiteral("brief.rtf"),
                                   "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Gr\\'fc\\'dfe {\\b fett} a<b>&c\\par "
                                   "Zweiter Absatz\\par}");
        QString error;
        const auto html = DocumentPage::html(path, &error);
        QVERIFY2(html, qPrintable(error));
        QTextDocument page;
        // Reading the HTML back gives the text a reader would see. Unescaped, "<b>" would vanish
        // from it as a tag.
        page.setHtml(*html);
        QCOMPARE(page.toPlainText(), QStringLiteral("Grüße fett a<b>&c\nZweiter Absatz"));
        QVERIFY2(html->contains(QLatin1String("font-weight:700")), qPrintable(*html));
        QVERIFY(html->contains(QLatin1String("a&lt;b&gt;&amp;c")));
    }

    void unreadableFileSaysWhy()
    {
        QString error;
        QVERIFY(!DocumentPage::html(m_dir.filePath(QStringLiteral("fehlt.rtf")), &error));
        QVERIFY2(error.contains(QStringLiteral("nicht vorhanden")), qPrintable(error));
    }

private:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // A short write counts as a failure too. The file is closed when the function returns, so
        // its bytes are on disk before the path is used.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture");
        return path;
    }
    QTemporaryDir m_dir;
};

// Creates a QCoreApplication, so these tests run without a display; a test using widgets would
// need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestDocumentPage)
#include "tst_document_page.moc"
