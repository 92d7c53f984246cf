#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QPrinter;
class QWidget;

// A page view of the web engine, as the browser control uses it. The
// engine's plugin implements it; nothing outside the plugin sees the
// engine's own classes, so the program does not load the engine until a
// view is made.
class WebView
{
public:
    // What the view reports. The callbacks run only while the view lives.
    struct Events
    {
        std::function<void()> loadStarted;
        std::function<void()> selectionChanged;
        std::function<void(bool ok)> loadFinished;
    };
    using TextReady = std::function<void(const QString &text)>;
    using Finished = std::function<void(bool ok)>;

    virtual ~WebView() = default;

    // The view's widget; deleting it deletes the view.
    virtual QWidget *widget() = 0;

    virtual void load(const QUrl &url) = 0;
    // Shows html as the page at baseUrl (which its relative links resolve
    // against and which url() then names). At most MaxHtmlBytes of UTF-8:
    // the engine takes the page as one address of limited length.
    virtual void setHtml(const QString &html, const QUrl &baseUrl) = 0;
    static constexpr qsizetype MaxHtmlBytes = 1024 * 1024;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;

    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    virtual QString selectedText() const = 0;
    virtual void selectAll() = 0;
    // The text selected in the engine's own viewer of a PDF, which
    // selectedText() does not see (nor is its change reported): asked of
    // the viewer, handed to ready, empty without a selection or when the
    // viewer does not answer within ViewerAnswerWait ms. Not a PDF: empty
    // at once. ready runs once, unless the view goes away first.
    virtual void viewerSelectedText(const TextReady &ready) = 0;
    static constexpr int ViewerAnswerWait = 1000;
    // The page (0-based) the engine's PDF viewer shows, the one most in
    // view, as the viewer's own page field names it; -1 when the view
    // shows no PDF or the viewer does not answer within ViewerAnswerWait
    // ms. ready runs once, unless the view goes away first.
    using PageReady = std::function<void(int page)>;
    virtual void viewerPageInView(const PageReady &ready) = 0;
    // The page's text without markup; ready runs later, unless the view
    // goes away first.
    virtual void toPlainText(const TextReady &ready) = 0;
    virtual void runJavaScript(const QString &script) = 0;

    // Writes the page shown to path: a PDF (or any other document the
    // engine shows as a file) as it is, a web page with its resources.
    // done runs once the file is complete or has failed.
    virtual void save(const QString &path, const Finished &done) = 0;
    // Prints the page; the printer must live until done has run.
    virtual void print(QPrinter *printer, const Finished &done) = 0;
};
