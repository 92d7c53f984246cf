// The document window's web view, made only when first needed:
//  1. the resident memory of a window that never showed its web view
//     against the same window with the web view taken out (target: within
//     5 %);
//  2. the first switch to the web view, until a local page is loaded and
//     painted, against a bare QWebEngineView showing the same page
//     (target: under 1.5x).
// Every figure comes from a fresh process of this same program (the engine
// starts once per process and keeps its state), run several times; the
// medians are compared.
#include "FakeDocumentHost.h"
#include "FakeSpeechVoice.h"
#include "ProcessMemory.h"
#include "RegistryPaths.h"
#include "WebBrowser.h"
#include "WebEngineEnvironment.h"
#include "frmDocument.h"
#include "mdlRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace {

// Both run counts are odd, so median() returns a figure that was really measured instead of a mean
// of two.
constexpr int MemoryRuns = 3;
constexpr int SwitchRuns = 5;
// Limits the page waits inside a child. runProcess() allows 30 s more than this, so a child whose
// page never arrives gives up by itself and its exit code can still be reported.
constexpr int LoadTimeoutMs = 30000;

// The page fills the view with one colour below its text, so a grab of
// the view's lower corner tells when the page has really been painted.
constexpr QRgb PageColour = 0x1f6fb2;

// The background colour here must stay equal to PageColour, and the text must stay short enough to
// leave the lower right corner plain, because showsPage() looks for that colour there.
QByteArray pageHtml()
{
    QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Seite</title>"
                      "<style>html,body{margin:0;height:100%;background:#1f6fb2;color:#fff;"
                      "font:15px sans-serif}p{margin:4px 12px}</style></head><body>"
                      "<h1 style=\"margin:8px 12px\">Vorlesen im Web</h1>";
    for (int i = 1; i <= 6; ++i)
        html += "<p>Absatz " + QByteArray::number(i)
                + ": Über den Bäumen zieht ein Gewitter auf, und die Stimme liest weiter.</p>";
    return html + "</body></html>";
}

using Result = QMap<QString, double>;

// Prints the one line that runProcess() parses, such as "RESULT pss=81234.00 rss=143210.00", in
// key order. Blanks separate the pairs and the first "=" ends a key, so a key may contain neither.
void printResult(const Result &r)
{
    QByteArray line = "RESULT";
    for (auto it = r.cbegin(); it != r.cend(); ++it)
        line += ' ' + it.key().toLatin1() + '=' + QByteArray::number(it.value(), 'f', 2);
    std::printf("%s\n", line.constData());
    // The "noweb" child leaves through _exit(), which does not flush stdio, so without this its
    // line would be lost in the pipe.
    std::fflush(stdout);
}

// Runs the event loop until done() holds or the time is up.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    // The condition is tested before the time, so one that already holds returns true without
    // running any event. processEvents() returns once nothing is pending, so the loop polls
    // without sleeping and notices a change quickly, at the price of CPU time.
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Lets the event loop run for ms milliseconds. The extra second only keeps waitFor()'s own limit
// from ending the wait first.
void idle(int ms)
{
    QElapsedTimer waited;
    waited.start();
    waitFor([&] { return waited.elapsed() >= ms; }, ms + 1000);
}

// Tells whether the page's background has reached the view. A view that is missing, hidden or
// smaller than 40 pixels either way counts as not painted, which also keeps the grabbed patch
// inside the view.
bool showsPage(QWidget *view)
{
    if (!view || !view->isVisible() || view->width() < 40 || view->height() < 40)
        return false;
    const QImage image = view->grab(QRect(view->width() - 30, view->height() - 30, 10, 10)).toImage();
    if (image.isNull())
        return false;
    // The middle of the 10x10 patch lies 25 pixels in from the right and bottom edges. Each
    // channel may differ by 8 to allow for colour conversion: PageColour has red 31, so 23 to 39
    // passes, while a white, still empty view with 255 does not.
    const QColor seen = image.pixelColor(5, 5);
    const QColor page = QColor::fromRgb(PageColour);
    return std::abs(seen.red() - page.red()) <= 8 && std::abs(seen.green() - page.green()) <= 8
        && std::abs(seen.blue() - page.blue()) <= 8;
}

// The main window as far as a document window needs it: a client area
// holding it maximised, as the program opens its documents.
struct DocumentInArea
{
    // Host and voice are declared before the area because members are destroyed in reverse order:
    // the area owns the document after show() and deletes it while both still exist.
    FakeDocumentHost host;
    FakeSpeechVoice voice;
    QMdiArea area;
    frmDocument *doc = nullptr;

    // The document is made but not yet shown, so that childMemory() can take out its web view or
    // load a page in it before show().
    DocumentInArea()
    {
        area.resize(800, 600);
        area.show();
        doc = new frmDocument(&host, nullptr, &voice);
        doc->setTag(QStringLiteral("1"));
    }
    // Adding the document to the area hands over its ownership. Form_Activate() is called
    // directly, so its work is done whether or not the platform activates the window.
    void show()
    {
        QMdiSubWindow *frame = area.addSubWindow(doc);
        frame->showMaximized();
        area.setActiveSubWindow(frame);
        doc->Form_Activate();
    }
};

// ---- the child processes ----

// variant: "doc" never shows the web view; "noweb" has the web view taken
// out right after construction; "engine" has its engine made (a page
// loaded, never shown) for scale.
int childMemory(const QString &variant, const QString &page)
{
    // The variant is applied between construction and show(), so all three then go through the
    // same showing and the same settling time before they are measured. A child that fails prints
    // no RESULT line, which is how the parent notices.
    auto *d = new DocumentInArea;
    if (variant == QLatin1String("noweb"))
        delete d->doc->WebBrowser1();
    if (variant == QLatin1String("engine")) {
        bool loaded = false;
        QObject::connect(d->doc->WebBrowser1(), &WebBrowser::NavigateComplete2, [&] { loaded = true; });
        d->doc->WebBrowser1()->Navigate(page);
        if (!waitFor([&] { return loaded; }, LoadTimeoutMs))
            return 2;
    }
    d->show();
    idle(600);
    const ProcessMemory::Figures f = ProcessMemory::ofSelf();
    // The "engine" figure is 1 when a QWebEngineView exists anywhere below the document, which
    // lets the report show whether the "doc" variant really went without one.
    printResult({{QStringLiteral("rss"), double(f.rss)},
                 {QStringLiteral("pss"), double(f.pss)},
                 {QStringLiteral("helpers"), double(f.helpers)},
                 {QStringLiteral("helpers_pss"), double(f.helpersPss)},
                 {QStringLiteral("engine"), d->doc->findChild<QWebEngineView *>() ? 1.0 : 0.0}});
    // The window still points at the browser taken out: leave without
    // tearing it down (nothing of it is measured).
    if (variant == QLatin1String("noweb"))
        ::_exit(0);
    delete d;
    return 0;
}

// The document window shown on its text, then a click on the Web tab
// with the local page as the remembered website.
int childSwitchDocument(const QString &page)
{
    // Stored before the window is made, so the page is found whether the setting is read at
    // construction or at the switch.
    mdlRegistry::WriteRegString(RegistryPaths::setting(QStringLiteral("website")), page);
    DocumentInArea d;
    d.show();
    idle(400);
    auto *tabs = d.doc->findChild<QTabBar *>(QStringLiteral("TabStrip1"));
    // The tab is found by its caption, not by a fixed position. A missing tab strip skips the loop
    // and ends in the same exit code 3 as a missing tab.
    int webTab = -1;
    for (int i = 0; tabs && i < tabs->count(); ++i) {
        if (tabs->tabText(i) == QLatin1String("Web"))
            webTab = i;
    }
    if (webTab < 0)
        return 3;

    QElapsedTimer clock;
    // -1 means not loaded yet; the wait below tests for >= 0. A further NavigateComplete2 during
    // the wait overwrites the time, so the last one counts.
    qint64 loadedAt = -1;
    QObject::connect(d.doc->WebBrowser1(), &WebBrowser::NavigateComplete2, [&] { loadedAt = clock.nsecsElapsed(); });
    clock.start();
    tabs->setCurrentIndex(webTab);
    // Covers only what the tab change does before it returns; loading and painting go on in the
    // event loop of the wait below.
    const qint64 switchedAt = clock.nsecsElapsed();
    // The grab only starts once the page has loaded, so it does not slow
    // the load down.
    const bool ok = waitFor([&] { return loadedAt >= 0 && showsPage(d.doc->WebBrowser1()->engineView()); },
                            LoadTimeoutMs);
    const qint64 shownAt = clock.nsecsElapsed();
    if (!ok)
        return 2;
    // The parent passes this size to childSwitchRaw(), so both sides paint the same number of
    // pixels.
    const QSize size = d.doc->WebBrowser1()->size();
    printResult({{QStringLiteral("switch_ms"), switchedAt / 1e6},
                 {QStringLiteral("loaded_ms"), loadedAt / 1e6},
                 {QStringLiteral("shown_ms"), shownAt / 1e6},
                 {QStringLiteral("width"), double(size.width())},
                 {QStringLiteral("height"), double(size.height())}});
    return 0;
}

// A bare QWebEngineView of the same size, made in a shown window and
// loading the same page.
int childSwitchRaw(const QString &page, QSize size)
{
    // The window is shown and settled before the clock starts, as in childSwitchDocument(), so its
    // own cost is in neither figure.
    QWidget window;
    window.resize(800, 600);
    window.show();
    idle(400);

    QElapsedTimer clock;
    qint64 loadedAt = -1;
    // Started before the view is constructed, so that making the engine counts here too.
    clock.start();
    auto *view = new QWebEngineView(&window);
    // The success flag of loadFinished is not looked at; showsPage() decides whether the right
    // page came up.
    QObject::connect(view, &QWebEngineView::loadFinished, [&] { loadedAt = clock.nsecsElapsed(); });
    view->setGeometry(QRect(QPoint(193, 67), size));
    view->load(QUrl::fromUserInput(page));
    view->show();
    const qint64 switchedAt = clock.nsecsElapsed();
    const bool ok = waitFor([&] { return loadedAt >= 0 && showsPage(view); }, LoadTimeoutMs);
    const qint64 shownAt = clock.nsecsElapsed();
    if (!ok)
        return 2;
    printResult({{QStringLiteral("switch_ms"), switchedAt / 1e6},
                 {QStringLiteral("loaded_ms"), loadedAt / 1e6},
                 {QStringLiteral("shown_ms"), shownAt / 1e6}});
    return 0;
}

int runChild(const QStringList &args)
{
    const QString what = args.value(1);
    const QString page = args.value(3);
    if (what == QLatin1String("memory"))
        return childMemory(args.value(2), page);
    if (what == QLatin1String("switch") && args.value(2) == QLatin1String("doc"))
        return childSwitchDocument(page);
    if (what == QLatin1String("switch") && args.value(2) == QLatin1String("raw"))
        return childSwitchRaw(page, QSize(args.value(4).toInt(), args.value(5).toInt()));
    return 4;
}

// ---- the parent ----

Result runProcess(const QString &program, const QStringList &args)
{
    // Runs one program to its end and returns its figures. The result is never empty: without any
    // figure the whole benchmark stops here, so callers need no check of their own.
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(program, args);
    if (!child.waitForFinished(LoadTimeoutMs + 30000)) {
        child.kill();
        child.waitForFinished();
    }
    Result r;
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("RESULT "))
            continue;
        // 7 is the length of "RESULT ". "rss=1234.50" becomes the key rss with 1234.5; pieces
        // without a key before the "=" are skipped.
        for (const QByteArray &pair : line.mid(7).split(' ')) {
            const int eq = pair.indexOf('=');
            if (eq > 0)
                r.insert(QString::fromLatin1(pair.left(eq)), pair.mid(eq + 1).toDouble());
        }
    }
    if (r.isEmpty()) {
        std::fprintf(stderr, "%s %s failed (exit %d):\n%s\n", qPrintable(program), qPrintable(args.join(' ')),
                     child.exitCode(), child.readAllStandardError().right(3000).constData());
        std::exit(1);
    }
    return r;
}

// Puts "child" in front, which main() looks for in argv[1].
Result runSelf(const QStringList &args)
{
    return runProcess(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("child")} + args);
}

// Sorts its own copy, so the caller's order of runs stays. The list must not be empty. {3, 9, 4}
// gives 4, and {2, 4, 6, 8} gives (4 + 6) / 2 = 5.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// One figure from every run, in run order. A key that a run did not print counts as 0.
QList<double> column(const QList<Result> &runs, const QString &key)
{
    QList<double> out;
    for (const Result &r : runs)
        out.append(r.value(key));
    return out;
}

QString series(const QList<double> &values, int decimals)
{
    QStringList parts;
    for (double v : values)
        parts.append(QString::number(v, 'f', decimals));
    return parts.join(QStringLiteral(" "));
}

double mb(double kib) { return kib / 1024.0; }

QList<double> inMb(QList<double> kib)
{
    for (double &v : kib)
        v = mb(v);
    return kib;
}

// Measures, prints and judges the memory target. Only the ratios of "doc" to "noweb" decide the
// return value; the engine variant and the link probes are printed for scale.
bool memoryPart(const QString &page)
{
    std::printf("1. Resident memory of a document window, shown on its text, %d fresh processes each\n", MemoryRuns);
    QMap<QString, QList<Result>> runs;
    const QStringList variants{QStringLiteral("doc"), QStringLiteral("noweb"), QStringLiteral("engine")};
    // The variants take turns within each round, so a slow change in the machine's state touches
    // all three instead of one.
    for (int i = 0; i < MemoryRuns; ++i) {
        for (const QString &v : variants)
            runs[v].append(runSelf({QStringLiteral("memory"), v, page}));
    }
    auto med = [&](const QString &v, const QString &key) { return median(column(runs[v], key)); };
    // Adds up each run first and takes the median afterwards, which can differ from adding two
    // medians: 100, 110, 120 with helpers 50, 20, 30 gives sums 150, 130, 150 and so 150, not 110
    // + 30 = 140.
    auto total = [&](const QString &v) {
        QList<double> sums;
        for (const Result &r : runs[v])
            sums.append(r.value(QStringLiteral("pss")) + r.value(QStringLiteral("helpers_pss")));
        return median(sums);
    };
    std::printf("   never showed the web view:  RSS %.1f MB, Pss %.1f MB, engine made: %s, engine processes: %.0f\n",
                mb(med("doc", "rss")), mb(med("doc", "pss")), med("doc", "engine") > 0 ? "yes" : "no",
                med("doc", "helpers"));
    std::printf("       (RSS of the runs: %s MB)\n",
                qPrintable(series(inMb(column(runs["doc"], QStringLiteral("rss"))), 1)));
    std::printf("   web view taken out:         RSS %.1f MB, Pss %.1f MB (WebBrowser1 deleted right after\n"
                "       construction: the same widgets, libraries and settings otherwise)\n",
                mb(med("noweb", "rss")), mb(med("noweb", "pss")));
    // With 208 MB against 200 MB the ratio is 1.04 and passes. A ratio below 1 passes as well,
    // since only growth is limited.
    const double rssRatio = med("doc", "rss") / med("noweb", "rss");
    const double pssRatio = med("doc", "pss") / med("noweb", "pss");
    std::printf("   never shown / taken out:    RSS %.3f, Pss %.3f (target: within 5%%, i.e. <= 1.05)\n",
                rssRatio, pssRatio);
    std::printf("   for scale, engine made but never shown: RSS %.1f MB, Pss %.1f MB + %.0f engine processes "
                "%.1f MB Pss = %.1f MB (%.2fx the window without it)\n",
                mb(med("engine", "rss")), mb(med("engine", "pss")), med("engine", "helpers"),
                mb(med("engine", "helpers_pss")), mb(total("engine")), total("engine") / total("noweb"));

    // Three steps that each add one thing: a plain widget window, the same with the shared OpenGL
    // context, and the same with QtWebEngine linked in as well. Medians of 60, 80 and 170 MB would
    // put 20 MB on the context and 90 MB on the libraries, 110 MB together.
    QList<Result> plain, shared, linked;
    for (int i = 0; i < MemoryRuns; ++i) {
        plain.append(runProcess(QStringLiteral(LINK_PROBE_WIDGETS), {}));
        shared.append(runProcess(QStringLiteral(LINK_PROBE_WIDGETS), {QStringLiteral("--share-gl")}));
        linked.append(runProcess(QStringLiteral(LINK_PROBE_WEBENGINE), {QStringLiteral("--share-gl")}));
    }
    auto probe = [](const QList<Result> &runs, const char *key) { return median(column(runs, QLatin1String(key))); };
    const double engineRss = probe(linked, "rss") - probe(plain, "rss");
    const double enginePss = probe(linked, "pss") - probe(plain, "pss");
    std::printf("   not in the comparison: having QtWebEngine in the program, never used, costs a process\n"
                "       RSS +%.1f MB, Pss +%.1f MB: the shared OpenGL context it needs from the start\n"
                "       +%.1f MB RSS, its libraries loaded +%.1f MB RSS (a plain widget window: %.1f MB,\n"
                "       with the context %.1f MB, with both %.1f MB). The program pays it once, whatever\n"
                "       its windows show, and both sides above hold it.\n",
                mb(engineRss), mb(enginePss), mb(probe(shared, "rss") - probe(plain, "rss")),
                mb(probe(linked, "rss") - probe(shared, "rss")), mb(probe(plain, "rss")),
                mb(probe(shared, "rss")), mb(probe(linked, "rss")));
    // Takes the engine's fixed cost out of the lower figure only. With 255 MB, 250 MB and a cost
    // of 110 MB this prints 255 / 140 = 1.82.
    std::printf("       Were it counted against the window, never shown / without: RSS %.2f, Pss %.2f\n",
                med("doc", "rss") / (med("noweb", "rss") - engineRss),
                med("doc", "pss") / (med("noweb", "pss") - enginePss));
    return rssRatio <= 1.05 && pssRatio <= 1.05;
}

// Judges by the medians of "shown_ms" alone; the switch and load times are printed to show where
// the time goes.
bool switchPart(const QString &page)
{
    std::printf("\n2. First switch to the web view until the local page is loaded and painted,\n"
                "   %d fresh processes each, alternating (one warm-up pair not counted)\n", SwitchRuns);
    // The first run gives the browser's size, the bare view's size too.
    const Result warm = runSelf({QStringLiteral("switch"), QStringLiteral("doc"), page});
    const QStringList rawArgs{QStringLiteral("switch"), QStringLiteral("raw"), page,
                              QString::number(int(warm.value(QStringLiteral("width")))),
                              QString::number(int(warm.value(QStringLiteral("height"))))};
    // Run for its warming effect only, so that the bare side also has one uncounted start behind
    // it.
    runSelf(rawArgs);
    QList<Result> doc, raw;
    for (int i = 0; i < SwitchRuns; ++i) {
        // Even rounds start with the document window and odd ones with the bare view, so neither
        // side always runs right after the other.
        if (i % 2) {
            raw.append(runSelf(rawArgs));
            doc.append(runSelf({QStringLiteral("switch"), QStringLiteral("doc"), page}));
        } else {
            doc.append(runSelf({QStringLiteral("switch"), QStringLiteral("doc"), page}));
            raw.append(runSelf(rawArgs));
        }
    }
    const double docShown = median(column(doc, QStringLiteral("shown_ms")));
    const double rawShown = median(column(raw, QStringLiteral("shown_ms")));
    std::printf("   view %dx%d pixels\n", int(warm.value(QStringLiteral("width"))),
                int(warm.value(QStringLiteral("height"))));
    std::printf("   document window, Web tab clicked (remembered website = the page):\n"
                "       tab click returns %.1f ms, NavigateComplete2 %.1f ms, painted %.1f ms (runs: %s)\n",
                median(column(doc, QStringLiteral("switch_ms"))), median(column(doc, QStringLiteral("loaded_ms"))),
                docShown, qPrintable(series(column(doc, QStringLiteral("shown_ms")), 0)));
    std::printf("   bare QWebEngineView made, load(), show() in a shown window:\n"
                "       calls return %.1f ms, loadFinished %.1f ms, painted %.1f ms (runs: %s)\n",
                median(column(raw, QStringLiteral("switch_ms"))), median(column(raw, QStringLiteral("loaded_ms"))),
                rawShown, qPrintable(series(column(raw, QStringLiteral("shown_ms")), 0)));
    const double ratio = docShown / rawShown;
    std::printf("   document window / bare engine: %.2f (target: under 1.5)\n", ratio);
    return ratio < 1.5;
}

} // namespace

int main(int argc, char *argv[])
{
    // Decided before any application object exists: a child needs its WebEngine environment
    // prepared ahead of its QApplication, while the parent opens no window and manages with a
    // QCoreApplication.
    if (argc > 1 && qstrcmp(argv[1], "child") == 0) {
        WebEngineEnvironment::prepare();
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Vorlesa"));
        QStringList args = QCoreApplication::arguments();
        // Drops the program's name, so that "child" is at index 0 as runChild() expects.
        args.removeFirst();
        return runChild(args);
    }

    QCoreApplication app(argc, argv);
    // Nothing beyond the local page: every other request goes to a proxy
    // that is not there.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--proxy-server=http://127.0.0.1:9");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seite.html"));
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(pageHtml()) < 0)
        return 1;
    // Closing writes out what is still buffered, so the child processes read the whole page.
    file.close();
    const QString page = QUrl::fromLocalFile(path).toString();

    std::printf("Document window and its web view (platform %s)\n\n", qgetenv("QT_QPA_PLATFORM").constData());
    // Both parts run before the verdict, so a missed memory target does not suppress the switch
    // figures.
    const bool memoryOk = memoryPart(page);
    const bool switchOk = switchPart(page);
    std::printf("\nmemory target %s, switch target %s\n", memoryOk ? "met" : "MISSED", switchOk ? "met" : "MISSED");
    return memoryOk && switchOk ? 0 : 1;
}
