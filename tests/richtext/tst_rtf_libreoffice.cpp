/*
 * Checks RTF exchange with LibreOffice in both directions. An HTML page is converted to RTF by a
 * headless `soffice` process and read by `RtfReader`; the resulting document is then written by
 * `RtfWriter`, converted by LibreOffice to plain text and again to RTF, and compared with what
 * went in. The files pass from step to step in one temporary folder shared by the tests. The
 * second test starts from the file the first one leaves there, so the order of the slots matters.
 */
#include "RtfProbe.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Rich text that LibreOffice writes, read by us; rich text we write, read
// by LibreOffice. Needs LibreOffice Writer; skipped without it.
namespace {
// Most formats sit on a word of their own, so a test can look up the word and check that one
// property. Line ends inside a paragraph are only white space in HTML and arrive as spaces.
const char *const Html = R"(<html><head><meta charset="utf-8"></head><body>
<p>Normal <b>fett</b> <i>kursiv</i> <u>unter</u> <s>durch</s> <span style="color:#c80000">rot</span>
<span style="font-size:20pt">gross</span> <span style="font-family:'DejaVu Serif'">Serif</span>
x<sup>hoch</sup> Äpfel € Привет</p>
<p align="center">Mitte</p>
<p align="right">Rechts</p>
<ul><li>Punkt eins</li><li>Punkt zwei</li></ul>
<ol><li>Nummer</li></ol>
<table><tr><td>Zelle A</td><td>Zelle B</td></tr></table>
<p>Bild<img width="20" height="20" src="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC"> danach</p>
<p>Ende</p>
</body></html>
)";

// What the page should read as, one entry per line. The two cells share a line with a tab between
// them, and the picture leaves no character behind. Both tests index into these lines, so a new
// paragraph in the HTML needs its line here at the same place.
const QString Text = QString::fromUtf8("Normal fett kursiv unter durch rot gross Serif xhoch Äpfel € Привет\n"
                                       "Mitte\nRechts\nPunkt eins\nPunkt zwei\nNummer\n"
                                       "Zelle A\tZelle B\nBild danach\nEnde");

// The look of every character, in what both programs keep of it.
QStringList looks(const QTextDocument &doc)
{
    // Only these properties are compared. The exact height of raised text is left out and reduced
    // to yes or no below.
    static const QStringList keys = {"bold", "italic", "underline", "strike", "color", "size",
                                     "family", "align", "list"};
    QStringList out;
    // QTextCursor takes a non-const document, but this cursor only moves and reads, so the const
    // promise holds.
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    // A cursor's character format is that of the character before it, so position `pos` describes
    // the character at `pos - 1`. For "ab" the count is 3 with the closing separator, and the loop
    // visits positions 1 and 2.
    for (int pos = 1; pos < doc.characterCount(); ++pos) {
        c.setPosition(pos);
        const QChar ch = doc.characterAt(pos - 1);
        // Just after a separator the cursor already stands in the next block, so the block format
        // would belong to the wrong paragraph.
        if (ch == QChar::ParagraphSeparator)
            continue;
        const QVariantMap look = RtfProbe::describe(c.charFormat(), c.block());
        QString line = ch;
        for (const QString &key : keys)
            line += " " + key + "=" + look.value(key).toString();
        // Raised text may be stored as a positive offset or as a script alignment; both count the
        // same here, so a change between the two on the way through LibreOffice is no difference.
        line += look.value("offset").toInt() > 0 || look.value("script").toInt() ? " raised" : "";
        out << line;
    }
    return out;
}

// False means the file couldn't be opened or the reader refused it as RTF. The text is inserted
// into `doc`, so callers pass an empty document.
bool read(const QString &path, QTextDocument &doc)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextCursor cursor(&doc);
    return RtfReader::read(file.readAll(), cursor);
}
}

class TestRtfLibreOffice : public QObject
{
    Q_OBJECT

    QString m_soffice;
    // Lives as long as the test object, because the second test needs files of the first; the
    // folder with its LibreOffice profile is deleted at the end.
    QTemporaryDir m_dir;

    // Converts input into the given format in the folder out; the path of
    // the result, empty on failure.
    QString convert(const QString &input, const QString &format, const QString &out,
                    const QString &inputFilter = QString())
    {
        // A profile of its own keeps the run apart from a LibreOffice the user has open, which
        // would otherwise take over the command, and from the user's settings.
        QStringList args{"-env:UserInstallation=" + QUrl::fromLocalFile(m_dir.filePath("profile")).toString(),
                         "--headless", "--norestore"};
        if (!inputFilter.isEmpty())
            args << "--infilter=" + inputFilter;
        args << "--convert-to" << format << "--outdir" << out << input;
        QProcess soffice;
        soffice.start(m_soffice, args);
        // Covers a program that didn't start as well as one that runs longer than three minutes.
        // The time is generous because the first run also has to create the profile.
        if (!soffice.waitForFinished(180000) || soffice.exitCode() != 0)
            return QString();
        // The format may carry a filter after a colon: "txt:Text (encoded):UTF8" gives the
        // extension "txt", so "ours.rtf" becomes "ours.txt" in the output folder.
        const QString extension = format.section(u':', 0, 0);
        const QString result = QDir(out).filePath(QFileInfo(input).completeBaseName() + "." + extension);
        // A zero exit code alone is not taken as success; the result file has to be there.
        return QFile::exists(result) ? result : QString();
    }

private slots:
    void initTestCase()
    {
        m_soffice = QStandardPaths::findExecutable("soffice");
        // A skip in initTestCase skips the test functions too, so none of them has to check for
        // the program.
        if (m_soffice.isEmpty())
            QSKIP("LibreOffice is not installed");
        QVERIFY(m_dir.isValid());
    }

    void readsWhatLibreOfficeWrites()
    {
        const QString html = m_dir.filePath("source.html");
        QFile file(html);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Html);
        // Closed before the conversion, since another process reads the file and buffered bytes
        // would be absent for it.
        file.close();
        const QString rtf = convert(html, "rtf", m_dir.filePath("lo"), "HTML (StarWriter)");
        QVERIFY(!rtf.isEmpty());

        QTextDocument doc;
        QVERIFY(read(rtf, doc));
        // A table row reads as one line, its cells between tabs; a picture
        // is passed over.
        const QStringList lines = RtfProbe::text(doc).split('\n');
        const QStringList expected = Text.split('\n');
        QCOMPARE(lines.size(), expected.size());
        // Lines are trimmed because white space at the edges, such as a tab beside the cells, is
        // no concern here. The tab between the two cells is inside the line and still has to
        // match.
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(lines.at(i).trimmed(), expected.at(i));
        auto at = [&doc](const char *word) { return RtfProbe::describeAt(doc, QString::fromUtf8(word)); };
        QCOMPARE(at("fett").value("bold"), true);
        QCOMPARE(at("Normal").value("bold"), false);
        QCOMPARE(at("kursiv").value("italic"), true);
        QCOMPARE(at("unter").value("underline"), true);
        QCOMPARE(at("durch").value("strike"), true);
        QCOMPARE(at("rot").value("color"), "#c80000");
        QCOMPARE(at("gross").value("size"), 20.0);
        QCOMPARE(at("Serif").value("family"), "DejaVu Serif");
        QVERIFY(at("hoch").value("offset").toInt() > 0);
        QCOMPARE(at("Mitte").value("align"), int(Qt::AlignHCenter));
        QCOMPARE(at("Rechts").value("align"), int(Qt::AlignRight));
        QCOMPARE(at("Punkt zwei").value("list"), int(QTextListFormat::ListDisc));
        QCOMPARE(at("Nummer").value("list"), int(QTextListFormat::ListDecimal));
        QCOMPARE(at("Ende").value("list"), 0);
        QTextCursor one = doc.find("Punkt eins");
        QTextCursor two = doc.find("Punkt zwei");
        // Comparing the list objects, not only their styles, shows that both items belong to one
        // list; two lists of one item each would look the same in the checks above.
        QCOMPARE(one.block().textList(), two.block().textList());
    }

    void libreOfficeReadsWhatWeWrite()
    {
        QTextDocument source;
        const QString fromLibreOffice = m_dir.filePath("lo/source.rtf");
        // The file is absent when this test is run alone or the earlier conversion failed; neither
        // says anything about the writer, hence a skip.
        if (!QFile::exists(fromLibreOffice))
            QSKIP("needs the file of readsWhatLibreOfficeWrites");
        QVERIFY(read(fromLibreOffice, source));

        const QString ours = m_dir.filePath("ours.rtf");
        QFile file(ours);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(RtfWriter::write(source));
        file.close();

        // The text, as LibreOffice shows it: list labels before the items.
        const QString txt = convert(ours, "txt:Text (encoded):UTF8", m_dir.filePath("txt"));
        QVERIFY(!txt.isEmpty());
        QFile textFile(txt);
        QVERIFY(textFile.open(QIODevice::ReadOnly));
        QString shown = QString::fromUtf8(textFile.readAll());
        // The text export can begin with a byte order mark, which trimming doesn't remove.
        shown.remove(QChar(0xfeff));
        const QStringList lines = shown.trimmed().split('\n');
        const QStringList expected = Text.split('\n');
        QCOMPARE(lines.size(), expected.size());
        // Only the end of the line is compared because LibreOffice puts the label in front of list
        // items; the next two checks look at those labels, at index 3 for "Punkt eins" and index 5
        // for "Nummer".
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(lines.at(i).endsWith(expected.at(i)), qPrintable(lines.at(i)));
        QVERIFY(lines.at(3).trimmed().startsWith(QString::fromUtf8("•")));
        QVERIFY(lines.at(5).trimmed().startsWith("1."));

        // The look, as LibreOffice keeps it: written back as rich text.
        const QString again = convert(ours, "rtf", m_dir.filePath("again"));
        // The result has the same file name as its input, so it goes to a separate folder and
        // leaves ours.rtf alone.
        QVERIFY(!again.isEmpty());
        QTextDocument back;
        QVERIFY(read(again, back));
        QCOMPARE(RtfProbe::text(back), RtfProbe::text(source));
        // One entry per character, so a failure names the first character whose look differs.
        // Comparing the text beforehand keeps a lost character from appearing as a long row of
        // wrong formats.
        QCOMPARE(looks(back), looks(source));
    }
};

QTEST_MAIN(TestRtfLibreOffice)
#include "tst_rtf_libreoffice.moc"
