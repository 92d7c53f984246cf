#include "PlainTextLoadJob.h"
#include "RtfProbe.h"
#include "RtfReader.h"
#include "TextDocument.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// A document on its own, without a window: read, edited, written back.
class TestTextDocument : public QObject
{
    Q_OBJECT
private slots:
    // Each kind read, one word typed, saved: the file keeps its kind, and
    // the marks follow the load and the save.
    void loadEditSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("rich");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("Windows-1252, CRLF") << "alt.txt" << QByteArray("Gr\xFC\xDF" "e\r\nzwei") << false
                                            << QByteArray("Neu Gr\xFC\xDF" "e\r\nzwei");
        QTest::newRow("UTF-8, LF") << "neu.txt" << QByteArray("Gr\xC3\xBC\xC3\x9F" "e\nzwei") << false
                                   << QByteArray("Neu Gr\xC3\xBC\xC3\x9F" "e\nzwei");
        // Rich text that is none reads as plain text, in its own encoding.
        QTest::newRow("plain text named .rtf") << "kein.rtf" << QByteArray("eins\r\nzwei") << false << QByteArray();
        QTest::newRow("rich text") << "fett.rtf" << QByteArray("{\\rtf1\\ansi {\\b Fett} normal\\par}") << true
                                   << QByteArray();
    }
    void loadEditSave()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, rich);
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        writeBytes(path, bytes);

        TextDocument doc;
        QSignalSpy replaced(&doc, &TextDocument::textReplaced);
        doc.setChanged(true);
        QString error;
        QVERIFY2(name.endsWith(QLatin1String(".rtf")) ? doc.loadRichText(path, &error)
                                                      : doc.loadPlainText(path, &error),
                 qPrintable(error));
        QCOMPARE(doc.path(), path);
        QVERIFY(doc.hasFile());
        QVERIFY(!doc.isChanged());
        QCOMPARE(replaced.size(), 1);
        if (rich) {
            const QTextBlock first = doc.text()->firstBlock();
            QCOMPARE(first.text(), QStringLiteral("Fett normal"));
            QCOMPARE(first.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
        }

        QTextCursor(doc.text()).insertText(QStringLiteral("Neu "));
        doc.setChanged(true);
        QVERIFY2(doc.save(&error), qPrintable(error));
        QVERIFY(!doc.isChanged());
        if (!saved.isEmpty())
            QCOMPARE(readBytes(path), saved);

        // Read back, the text is the one saved, formatting included.
        TextDocument back;
        QVERIFY(name.endsWith(QLatin1String(".rtf")) ? back.loadRichText(path) : back.loadPlainText(path));
        QCOMPARE(back.text()->toPlainText(), doc.text()->toPlainText());
        if (rich)
            QCOMPARE(back.text()->firstBlock().begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
    }

    // Rich text written and read back is the same text with the same
    // runs; written as plain text it loses its formatting, and read as
    // plain text it shows its source.
    void richTextRoundTrip()
    {
        QTemporaryDir dir;
        TextDocument doc;
        QTextCursor cursor(doc.text());
        QVERIFY(RtfReader::read("{\\rtf1\\pard\\qc Hallo {\\b fette} Welt\\par\\pard Zweite Zeile}", cursor));
        const QString path = dir.filePath(QStringLiteral("a.rtf"));
        QVERIFY(doc.saveAs(path));
        QVERIFY(readBytes(path).startsWith("{\\rtf1"));

        TextDocument other;
        QTextCursor(other.text()).insertText(QStringLiteral("alt"));
        QVERIFY(other.loadRichText(path));
        QCOMPARE(other.text()->toPlainText(), doc.text()->toPlainText());
        QCOMPARE(RtfProbe::runs(*other.text()), RtfProbe::runs(*doc.text()));
        QVERIFY(!other.text()->isUndoAvailable());

        const QString plain = dir.filePath(QStringLiteral("t.txt"));
        QVERIFY(doc.writeFile(plain, false));
        QCOMPARE(readBytes(plain), QByteArray("Hallo fette Welt\nZweite Zeile"));
        QVERIFY(other.loadPlainText(path));
        QVERIFY(other.text()->toPlainText().startsWith(QLatin1String("{\\rtf1")));
    }

    // A file that cannot be read, or a write that fails, leaves the
    // document as it was: its text, its file and its mark.
    void failuresKeepTheDocument()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("da.txt"));
        writeBytes(path, "da\r\n");
        TextDocument doc;
        QVERIFY(doc.loadPlainText(path));
        QTextCursor(doc.text()).insertText(QStringLiteral("geändert "));
        doc.setChanged(true);

        QString error;
        QVERIFY(!doc.loadPlainText(dir.filePath(QStringLiteral("fehlt.txt")), &error));
        QVERIFY(error.contains(QLatin1String("fehlt.txt")));
        QVERIFY(!doc.loadRichText(dir.path(), &error));
        error.clear();
        QVERIFY(!doc.saveAs(dir.filePath(QStringLiteral("kein/Ordner.txt")), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(doc.text()->toPlainText(), QStringLiteral("geändert da\n"));
        QCOMPARE(doc.path(), path);
        QVERIFY(doc.isChanged());
        QCOMPARE(int(doc.format().lineEnding), int(TextFileFormat::LineEnding::CRLF));

        // A new document has no file to save to; the welcome text neither.
        TextDocument fresh;
        QVERIFY(!fresh.save(&error));
        fresh.setWelcomeText(true);
        fresh.setPath(path);
        QVERIFY(!fresh.save());
        QCOMPARE(readBytes(path), QByteArray("da\r\n"));
        QVERIFY(fresh.saveAs(dir.filePath(QStringLiteral("eigen.txt"))));
        QVERIFY(!fresh.isWelcomeText());
    }

    // A worker's read: loading until it ends, then the worker's document
    // in place of the old one, which goes.
    void loadInBackground()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gross.txt"));
        writeBytes(path, QByteArray("Zeile\r\n").repeated(1000));
        TextDocument doc;
        QPointer<QTextDocument> old = doc.text();
        QSignalSpy loading(&doc, &TextDocument::loadingChanged);
        QSignalSpy replaced(&doc, &TextDocument::documentReplaced);
        QSignalSpy finished(&doc, &TextDocument::loadFinished);
        auto job = std::make_unique<PlainTextLoadJob>();
        job->start(path);
        doc.loadInBackground(std::move(job));
        QVERIFY(doc.isLoading());
        QVERIFY(finished.wait());
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(loading.size(), 2);
        QVERIFY(!doc.isLoading());
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(replaced.first().at(0).value<QTextDocument *>(), doc.text());
        QVERIFY(!old);
        QCOMPARE(doc.text()->blockCount(), 1001);
        QCOMPARE(doc.path(), path);
        QCOMPARE(int(doc.format().lineEnding), int(TextFileFormat::LineEnding::CRLF));

        // A file that is gone: the reason, and the text stays.
        auto missing = std::make_unique<PlainTextLoadJob>();
        missing->start(dir.filePath(QStringLiteral("fehlt.txt")));
        doc.loadInBackground(std::move(missing));
        QVERIFY(finished.wait());
        QCOMPARE(finished.last().at(0).toBool(), false);
        QVERIFY(finished.last().at(1).toString().contains(QLatin1String("fehlt.txt")));
        QCOMPARE(doc.text()->blockCount(), 1001);
        QCOMPARE(doc.path(), path);
        QVERIFY(!doc.isLoading());
    }
};

QTEST_MAIN(TestTextDocument)
#include "tst_text_document.moc"
