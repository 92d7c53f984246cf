// Opening and saving rich text: a 5 MB RTF file written by LibreOffice,
// read into a QTextDocument and written back, against Qt reading and
// writing the same content as HTML in the same run. Target: at most 2x
// Qt's time for each. Medians of interleaved rounds; exits non-zero on a
// miss. Needs LibreOffice to make the file (skipped without it).
#include "Median.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double Target = 2.0;
constexpr int Rounds = 9;

// Paragraphs of German text with the formatting a letter or a report has:
// bold and italic words, a coloured one, a larger heading now and then,
// bulleted and numbered lists.
QByteArray makeHtml(int paragraphs)
{
    static const char *const words[] = {
        "Straße", "Äpfel", "über", "Größe", "schön", "Vorlesen", "und", "der", "die", "das",
        "Wörter", "hören", "Stimme", "Fenster", "Text", "läuft", "weiß", "Grüße", "Öl", "zu"};
    QByteArray html = "<html><head><meta charset=\"utf-8\"></head><body>\n";
    unsigned seed = 18;
    auto word = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return QByteArray(words[(seed >> 16) % 20]);
    };
    auto sentence = [&](int count) {
        QByteArray s;
        for (int i = 0; i < count; ++i) {
            if (i)
                s += ' ';
            switch ((seed >> 8) % 11) {
            case 0: s += "<b>" + word() + "</b>"; break;
            case 1: s += "<i>" + word() + "</i>"; break;
            case 2: s += "<span style=\"color:#b00000\">" + word() + "</span>"; break;
            default: s += word(); break;
            }
        }
        return s;
    };
    for (int p = 0; p < paragraphs; ++p) {
        if (p % 40 == 0)
            html += "<p><span style=\"font-size:16pt\"><b>" + sentence(4) + "</b></span></p>\n";
        else if (p % 20 == 7)
            html += "<ul><li>" + sentence(8) + "</li><li>" + sentence(8) + "</li></ul>\n";
        else if (p % 20 == 13)
            html += "<ol><li>" + sentence(8) + "</li><li>" + sentence(8) + "</li></ol>\n";
        else
            html += "<p>" + sentence(30) + "</p>\n";
    }
    html += "</body></html>\n";
    return html;
}

bool convert(const QString &soffice, const QString &profile, const QString &input, const QString &out)
{
    QProcess process;
    process.start(soffice, {"-env:UserInstallation=" + QUrl::fromLocalFile(profile).toString(), "--headless",
                            "--norestore", "--infilter=HTML (StarWriter)", "--convert-to", "rtf", "--outdir",
                            out, input});
    return process.waitForFinished(600000) && process.exitCode() == 0;
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

}   // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) {
        std::printf("bench_rtf_files: LibreOffice is not installed; skipped\n");
        return 0;
    }
    QTemporaryDir dir;
    const QString htmlPath = dir.filePath("document.html");
    QByteArray html;
    QByteArray rtf;
    // LibreOffice's RTF is some three times the HTML: aim at 5 MB.
    for (int paragraphs = 5000; rtf.size() < 5 * 1000 * 1000; paragraphs = paragraphs * 3 / 2) {
        html = makeHtml(paragraphs);
        QFile file(htmlPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size())
            return 2;
        file.close();
        if (!convert(soffice, dir.filePath("profile"), htmlPath, dir.path())) {
            std::printf("bench_rtf_files: LibreOffice did not convert the document\n");
            return 2;
        }
        QFile made(dir.filePath("document.rtf"));
        if (!made.open(QIODevice::ReadOnly))
            return 2;
        rtf = made.readAll();
    }
    const QString htmlText = QString::fromUtf8(html);

    // The same content as Qt's own HTML, which is what Qt writes back.
    QTextDocument loaded;
    {
        QTextCursor cursor(&loaded);
        RtfReader::read(rtf, cursor);
    }
    QTextDocument fromHtml;
    fromHtml.setHtml(htmlText);
    std::printf("document: RTF by LibreOffice %.2f MB, its HTML source %.2f MB, %d paragraphs "
                "(%d read from the HTML)\n",
                rtf.size() / 1e6, html.size() / 1e6, loaded.blockCount(), fromHtml.blockCount());

    std::vector<double> readRtf, readHtml, writeRtf, writeHtml;
    qsizetype sink = 0;
    for (int round = 0; round < Rounds; ++round) {
        // Alternate which goes first, so neither always meets a warm cache.
        const bool rtfFirst = round % 2 == 0;
        auto loadRtf = [&] {
            readRtf.push_back(timed([&] {
                QTextDocument doc;
                QTextCursor cursor(&doc);
                RtfReader::read(rtf, cursor);
                sink += doc.characterCount();
            }));
        };
        auto loadHtml = [&] {
            readHtml.push_back(timed([&] {
                QTextDocument doc;
                doc.setHtml(htmlText);
                sink += doc.characterCount();
            }));
        };
        auto saveRtf = [&] { writeRtf.push_back(timed([&] { sink += RtfWriter::write(loaded).size(); })); };
        auto saveHtml = [&] { writeHtml.push_back(timed([&] { sink += loaded.toHtml().size(); })); };
        if (rtfFirst) {
            loadRtf(); loadHtml(); saveRtf(); saveHtml();
        } else {
            loadHtml(); loadRtf(); saveHtml(); saveRtf();
        }
    }

    const double readRatio = median(readRtf) / median(readHtml);
    const double writeRatio = median(writeRtf) / median(writeHtml);
    std::printf("open:  RTF reader %.0f ms, QTextDocument::setHtml %.0f ms: ratio %.2f (target <= %.1f)\n",
                median(readRtf), median(readHtml), readRatio, Target);
    std::printf("save:  RTF writer %.0f ms, QTextDocument::toHtml %.0f ms: ratio %.2f (target <= %.1f)\n",
                median(writeRtf), median(writeHtml), writeRatio, Target);
    std::printf("(%lld)\n", (long long)(sink % 10));
    const bool met = readRatio <= Target && writeRatio <= Target;
    std::printf("%s\n", met ? "targets met" : "TARGET MISSED");
    return met ? 0 : 1;
}
