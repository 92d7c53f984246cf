// Opening an e-book through Datei > Öffnen's loader, from the call until the
// document window holds its text and has painted its beginning, against the
// same text as a plain text file opened the same way. The book holds 5 MB of
// chapter text in 50 chapters (headings, paragraphs, a bold and an italic
// word in each sentence). Rounds interleave the two; the median of the
// rounds' own ratios must stay at or below 2.
// Beside it: the time until the book's last formats are set (they follow
// the first paint in slices) and the longest the interface thread did not
// answer meanwhile, which must stay under 100 ms.
#include "DocumentChangeMarks.h"
#include "EpubBook.h"
#include "EpubWriter.h"
#include "FakeClipboard.h"
#include "FakeSpeechVoice.h"
#include "FileCommands.h"
#include "frmDocument.h"
#include "frmMain.h"
#include "Median.h"
#include "PendingCharFormats.h"
#include "RichTextBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rounds = 7;
constexpr double Target = 2.0;
constexpr int Chapters = 50;
constexpr qint64 BookBytes = 5 * 1000 * 1000;
constexpr double LongestPause = 100;

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

struct Open
{
    double painted = -1;    // ms until the window painted the beginning
    double formatted = -1;  // ms until no formats were pending
    double longestPause = 0;   // ms the event loop did not come round meanwhile
};

// Opens the file and waits until its window has painted, then until its
// formats are all set; the times are negative when it did not open.
Open timeOpen(frmMain &window, const QString &path)
{
    Open open;
    bool loaded = false;
    frmDocument *doc = nullptr;
    auto connection = QObject::connect(window.fileCommands(), &FileCommands::documentLoaded, [&](frmDocument *d, bool ok) {
        loaded = true;
        doc = ok ? d : nullptr;
    });
    QElapsedTimer clock;
    clock.start();
    if (!window.LoadDocumentFile(path))
        return open;
    while (!loaded)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QObject::disconnect(connection);
    if (!doc)
        return open;
    doc->repaint();
    open.painted = clock.nsecsElapsed() / 1e6;
    // A timer that comes round whenever the event loop does: the longest
    // gap between two of its turns is the longest the window did not answer.
    QTextDocument *text = doc->rtfText()->document();
    qint64 last = clock.nsecsElapsed();
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        open.longestPause = std::max(open.longestPause, (now - last) / 1e6);
        last = now;
    });
    beat.start();
    while (PendingCharFormats::of(text) && clock.nsecsElapsed() < 10'000'000'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    beat.stop();
    open.formatted = PendingCharFormats::of(text) ? -1 : clock.nsecsElapsed() / 1e6;
    if (open.formatted < 0)
        return open;
    // The last slice's own pause counts too.
    open.longestPause = std::max(open.longestPause, (clock.nsecsElapsed() - last) / 1e6);
    settle();
    window.changeMarks().setDocumentChanged(doc->Tag().toInt(), false);
    window.closeDocumentWindow(doc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    return open;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("roman.epub"));
    const QString plain = dir.filePath(QStringLiteral("roman.txt"));

    const QString sentence = QStringLiteral("Über den Bäumen zieht ein <b>Gewitter</b> auf, und die Stimme liest "
                                            "<i>weiter</i>. Grüße aus Köln.");
    const QString plainSentence = QStringLiteral("Über den Bäumen zieht ein Gewitter auf, und die Stimme liest "
                                                 "weiter. Grüße aus Köln.");
    EpubWriter::Entries entries{{QStringLiteral("mimetype"), "application/epub+zip"},
                                {QStringLiteral("META-INF/container.xml"), EpubWriter::container()}};
    QList<QPair<QString, QString>> items;
    QStringList spine;
    QString text;
    const qint64 perChapter = BookBytes / Chapters;
    for (int c = 1; c <= Chapters; ++c) {
        QString body = QStringLiteral("<h1>Kapitel %1</h1>").arg(c);
        text += QStringLiteral("Kapitel %1\n").arg(c);
        while (body.size() < perChapter) {
            body += QStringLiteral("<p>") + sentence + QLatin1Char(' ') + sentence + QStringLiteral("</p>\n");
            text += plainSentence + QLatin1Char(' ') + plainSentence + QLatin1Char('\n');
        }
        text += QLatin1Char('\n');
        const QString id = QStringLiteral("k%1").arg(c);
        items.append({id, id + QStringLiteral(".xhtml")});
        spine.append(id);
        entries.append({QStringLiteral("OEBPS/") + id + QStringLiteral(".xhtml"), EpubWriter::chapter(body)});
    }
    entries.insert(2, {QStringLiteral("OEBPS/content.opf"), EpubWriter::package(items, spine)});
    if (!EpubWriter::write(book, entries))
        return 2;
    {
        QFile file(plain);
        const QByteArray bytes = text.toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 2;
    }
    std::printf("book: %lld bytes on disk, %d chapters; plain text: %lld bytes\n", qint64(QFileInfo(book).size()),
                Chapters, qint64(QFileInfo(plain).size()));

    // Where the time goes: the book read alone, and Qt's own HTML import
    // of its chapters.
    {
        QElapsedTimer clock;
        clock.start();
        const EpubBook::Result read = EpubBook::read(book);
        const double readMs = clock.nsecsElapsed() / 1e6;
        clock.restart();
        for (int i = 3; i < entries.size(); ++i) {
            QTextDocument html;
            html.setHtml(QString::fromUtf8(entries[i].second));
        }
        std::printf("EpubBook::read alone %.0f ms (%s), QTextDocument::setHtml of the chapters %.0f ms\n", readMs,
                    read.document ? "read" : qPrintable(read.error), clock.nsecsElapsed() / 1e6);
    }

    FakeClipboard clipboard;
    frmMain window(nullptr, &clipboard, [] { return new FakeSpeechVoice; });
    window.fileCommands()->setMessagePresenter([](QMessageBox::Icon, const QString &message) {
        std::fprintf(stderr, "message: %s\n", qPrintable(message));
    });
    window.resize(1000, 700);
    window.show();
    settle();

    std::vector<double> books, plains, ratios, formatted, pauses;
    for (int round = 0; round < Rounds; ++round) {
        const Open p = timeOpen(window, plain);
        const Open b = timeOpen(window, book);
        if (p.formatted < 0 || b.formatted < 0)
            return 2;
        plains.push_back(p.painted);
        books.push_back(b.painted);
        ratios.push_back(b.painted / p.painted);
        formatted.push_back(b.formatted);
        pauses.push_back(b.longestPause);
        std::printf("round %d: e-book %.0f ms (formats all set at %.0f ms, longest pause %.0f ms), plain text %.0f ms, "
                    "ratio %.2f\n",
                    round + 1, b.painted, b.formatted, b.longestPause, p.painted, ratios.back());
        std::fflush(stdout);
    }
    const double ratio = median(ratios);
    const double pause = median(pauses);
    std::printf("RESULT open_ebook_ms=%.0f open_plain_ms=%.0f ratio=%.2f (median of rounds' ratios; target <= %.1f)\n",
                median(books), median(plains), ratio, Target);
    std::printf("RESULT ebook_formatted_ms=%.0f longest_pause_ms=%.0f (medians; pause target < %.0f)\n",
                median(formatted), pause, LongestPause);
    return ratio <= Target && pause < LongestPause ? 0 : 1;
}
