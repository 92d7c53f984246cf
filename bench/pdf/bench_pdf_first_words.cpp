// Lesen on a PDF file shown in the web view: the time from asking for its
// text (WebSpeechSource::collectPdf, as the Speak command does) until the
// first part reaches the voice, for a file of 500 pages against the same
// pages' first alone. Both files are written by QPdfWriter: a header line,
// 40 lines of text and a page number on each page. Rounds interleave the
// two; the median of the rounds' own ratios must stay at or below 1.5.
// As the user gets it, the file is shown before Lesen (the document window
// reads ahead then, PdfText::warm) and Lesen comes a moment after; the same
// files read without being shown first are measured too, for the record.
#include "Median.h"
#include "PdfText.h"
#include "WebBrowser.h"
#include "WebSpeechSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rounds = 9;
constexpr double Target = 1.5;
constexpr int LongPages = 500;
constexpr int ShownPauseMs = 300;

bool writePdf(const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    for (int page = 1; page <= pages; ++page) {
        if (page > 1 && !writer.newPage())
            return false;
        painter.drawText(40, 30, QStringLiteral("Vorlesa Bericht über Bäume"));
        for (int line = 0; line < 40; ++line)
            painter.drawText(40, 60 + line * 16,
                             QStringLiteral("Zeile %1 der Seite %2: Über den Bäumen zieht ein Gewitter auf, und die "
                                            "Stimme liest weiter.")
                                 .arg(line + 1)
                                 .arg(page));
        painter.drawText(40, 760, QStringLiteral("Seite %1").arg(page));
    }
    return painter.end();
}

// Milliseconds until the first part, or negative when none came.
double firstWords(WebBrowser &browser, const QString &path, bool shown)
{
    if (shown) {
        PdfText::warm(path);
        // The quickest a user presses Lesen after the page shows.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < ShownPauseMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    bool first = false;
    QElapsedTimer clock;
    clock.start();
    const auto sink = [&first](const QString &text) {
        if (!text.isEmpty())
            first = true;
    };
    if (!WebSpeechSource::collectPdf(&browser, path, 0, sink, sink))
        return -1;
    while (!first && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double ms = clock.nsecsElapsed() / 1e6;
    // The rest of a long file is read on; its job goes with the browser's
    // children, here at once so the next round does not share the machine.
    for (QObject *job : browser.children())
        if (job->inherits("PdfTextJob"))
            delete job;
    return first ? ms : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString one = dir.filePath(QStringLiteral("eine.pdf"));
    const QString many = dir.filePath(QStringLiteral("viele.pdf"));
    if (!writePdf(one, 1) || !writePdf(many, LongPages))
        return 2;
    // Where the time goes, for each file: opening it, the first page as it
    // is read (with the pages that decide the repeated lines, read beside
    // it from the start), one more page's text alone.
    for (const QString &path : {one, many}) {
        QElapsedTimer clock;
        clock.start();
        PdfText pdf(path);
        const double open = clock.nsecsElapsed() / 1e6;
        clock.restart();
        (void)pdf.page(0);
        const double first = clock.nsecsElapsed() / 1e6;
        clock.restart();
        (void)pdf.rawPage(pdf.pageCount() - 1);
        std::printf("%d pages: open %.1f ms, the first page read %.1f ms, one page's text %.1f ms\n", pdf.pageCount(),
                    open, first, clock.nsecsElapsed() / 1e6);
    }
    WebBrowser browser;

    // Not shown first, before any file is: the read ahead is kept.
    std::vector<double> coldRatios;
    for (int round = 0; round < Rounds; ++round) {
        const double a = firstWords(browser, one, false);
        const double b = firstWords(browser, many, false);
        if (a < 0 || b < 0)
            return 2;
        coldRatios.push_back(b / a);
        std::printf("not shown first, round %d: %d pages %.1f ms, 1 page %.1f ms, ratio %.2f\n", round + 1, LongPages, b, a,
                    coldRatios.back());
        std::fflush(stdout);
    }
    std::vector<double> ones, manys, ratios;
    for (int round = 0; round < Rounds; ++round) {
        const double a = firstWords(browser, one, true);
        const double b = firstWords(browser, many, true);
        if (a < 0 || b < 0)
            return 2;
        ones.push_back(a);
        manys.push_back(b);
        ratios.push_back(b / a);
        std::printf("shown, round %d: %d pages %.1f ms, 1 page %.1f ms, ratio %.2f\n", round + 1, LongPages, b, a,
                    ratios.back());
        std::fflush(stdout);
    }
    const double ratio = median(ratios);
    std::printf("not shown first: ratio=%.2f (median of rounds' ratios)\n", median(coldRatios));
    std::printf("RESULT first_words_%dpages_ms=%.1f first_words_1page_ms=%.1f ratio=%.2f (shown first; median of rounds' "
                "ratios; target <= %.1f)\n",
                LongPages, median(manys), median(ones), ratio, Target);
    return ratio <= Target ? 0 : 1;
}
