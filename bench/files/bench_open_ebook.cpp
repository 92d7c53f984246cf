// Opening an e-book through Datei > Öffnen's loader, from the call until the
// document window holds its text and has painted, against the same text as
// a plain text file opened the same way. The book holds 5 MB of chapter
// text in 50 chapters (headings, paragraphs, bold and italic words). Rounds
// interleave the two; the median of the rounds' own ratios must stay at or
// below 2.
#include "DocumentChangeMarks.h"
#include "EpubBook.h"
#include "EpubWriter.h"
#include "FakeClipboard.h"
#include "FakeSpeechVoice.h"
#include "FileCommands.h"
#include "frmDocument.h"
#include "frmMain.h"
#include "Median.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rounds = 7;
constexpr double Target = 2.0;
constexpr int Chapters = 50;
constexpr qint64 BookBytes = 5 * 1000 * 1000;

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Opens the file and waits until its window has painted; the time in ms,
// or a negative figure when it did not open.
double timeOpen(frmMain &window, const QString &path)
{
    bool loaded = false;
    frmDocument *doc = nullptr;
    auto connection = QObject::connect(window.fileCommands(), &FileCommands::documentLoaded, [&](frmDocument *d, bool ok) {
        loaded = true;
        doc = ok ? d : nullptr;
    });
    QElapsedTimer clock;
    clock.start();
    if (!window.LoadDocumentFile(path))
        return -1;
    while (!loaded)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QObject::disconnect(connection);
    if (!doc)
        return -1;
    doc->repaint();
    settle();
    const double ms = clock.nsecsElapsed() / 1e6;
    window.changeMarks().setDocumentChanged(doc->Tag().toInt(), false);
    window.closeDocumentWindow(doc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    return ms;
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

    std::vector<double> books, plains, ratios;
    for (int round = 0; round < Rounds; ++round) {
        const double p = timeOpen(window, plain);
        const double b = timeOpen(window, book);
        if (p < 0 || b < 0)
            return 2;
        plains.push_back(p);
        books.push_back(b);
        ratios.push_back(b / p);
        std::printf("round %d: e-book %.0f ms, plain text %.0f ms, ratio %.2f\n", round + 1, b, p, ratios.back());
        std::fflush(stdout);
    }
    const double ratio = median(ratios);
    std::printf("RESULT open_ebook_ms=%.0f open_plain_ms=%.0f ratio=%.2f (median of rounds' ratios; target <= %.1f)\n",
                median(books), median(plains), ratio, Target);
    return ratio <= Target ? 0 : 1;
}
