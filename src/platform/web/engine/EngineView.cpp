#include "EngineView.h"

#include "FileKind.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <memory>
#include <utility>

namespace {

bool showsPdf(const QUrl &url)
{
    return FileKind::isPdf(url.path());
}

} // namespace

EngineView::EngineView(QWidget *parent, const WebView::Events &events)
    : QWebEngineView(parent)
    , m_events(events)
{
    QWebEngineSettings *s = settings();
    // PDF files are shown by the engine's own viewer.
    s->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    // A page that loads does not pull the focus to itself: the window gives
    // the view the focus where it means to, and a keyboard user stays where
    // they are (on the view's tab, in the address box) and hears it.
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);

    connect(this, &QWebEngineView::loadStarted, this, [this] {
        if (m_events.loadStarted)
            m_events.loadStarted();
    });
    connect(this, &QWebEngineView::selectionChanged, this, [this] {
        if (m_events.selectionChanged)
            m_events.selectionChanged();
    });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (m_events.loadFinished)
            m_events.loadFinished(ok);
    });
    // As the view gets the focus the engine tells the focus of the page as
    // a whole after that of the link or field it focused in it (Tab into
    // the page focuses its first link), or nothing at all (the focus given
    // by the program): a screen reader would name the page and not what
    // Enter or the next Tab acts on, or nothing. Once the engine's own
    // events are out, the view tells the focused object again.
    m_focusSettled.setSingleShot(true);
    m_focusSettled.setInterval(FocusSettleMs);
    connect(&m_focusSettled, &QTimer::timeout, this, &EngineView::tellFocusInPage);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && (now == this || isAncestorOf(now)) && QAccessible::isActive())
            m_focusSettled.start();
    });
    connect(page()->profile(), &QWebEngineProfile::downloadRequested,
            this, &EngineView::handleDownload);
    // One print job at a time, as the engine allows.
    connect(this, &QWebEngineView::printFinished, this, [this](bool ok) {
        if (Finished done = std::exchange(m_printDone, Finished()))
            done(ok);
    });
}

void EngineView::tellFocusInPage()
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || (focused != this && !isAncestorOf(focused)))
        return;
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(focused);
    if (!view)
        return;
    // The innermost object that holds the focus, below the page.
    QAccessibleInterface *inPage = nullptr;
    for (QAccessibleInterface *child = view->focusChild(); child && child != inPage && child != view;
         child = child->focusChild())
        inPage = child;
    // The page itself as well: the widget's own event names no page (Orca
    // takes it for gone), and the engine tells the page only when Tab
    // brought the focus in.
    if (!inPage || !inPage->state().focused)
        return;
    QAccessibleEvent event(inPage, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void EngineView::selectAll()
{
    triggerPageAction(QWebEnginePage::SelectAll);
}

// Chromium's PDF viewer answers the page that embeds it through messages
// (the scripting interface its print preview uses): "getSelectedText" gets
// a "getSelectedTextReply". The page keeps the answers until they are
// read; the view asks for them until one has come.
void EngineView::viewerSelectedText(const TextReady &ready)
{
    if (!showsPdf(url())) {
        ready(QString());
        return;
    }
    // The page counts the answers and keeps the last: an answer that got
    // lost makes one question go unanswered, not the next ones.
    static const QString ask = QStringLiteral(
        "(function () {"
        "  var viewer = window.frames[0];"
        "  if (!viewer) return -1;"
        "  if (!window.vorlesaViewer) {"
        "    window.vorlesaViewer = {answers: 0, text: ''};"
        "    window.addEventListener('message', function (event) {"
        "      if (event.data && event.data.type === 'getSelectedTextReply') {"
        "        window.vorlesaViewer.text = String(event.data.selectedText || '');"
        "        ++window.vorlesaViewer.answers;"
        "      }"
        "    });"
        "  }"
        "  viewer.postMessage({type: 'getSelectedText'}, '*');"
        "  return window.vorlesaViewer.answers;"
        "})()");
    QPointer<EngineView> self(this);
    page()->runJavaScript(ask, [self, ready](const QVariant &asked) {
        if (!self)
            return;
        const int answered = asked.isValid() ? asked.toInt() : -1;
        if (answered < 0) {
            ready(QString());
            return;
        }
        const QString read =
            QStringLiteral("window.vorlesaViewer.answers > %1 ? window.vorlesaViewer.text : null").arg(answered);
        auto waited = std::make_shared<QElapsedTimer>();
        waited->start();
        auto *poll = new QTimer(self);
        poll->setSingleShot(true);
        connect(poll, &QTimer::timeout, self, [self, poll, waited, read, ready] {
            self->page()->runJavaScript(read, [self, poll, waited, ready](const QVariant &text) {
                if (!self)
                    return;
                if (text.typeId() == QMetaType::QString || waited->elapsed() >= ViewerAnswerWait) {
                    poll->deleteLater();
                    ready(text.toString());
                    return;
                }
                poll->start();
            });
        });
        poll->start(5);
    });
}

void EngineView::toPlainText(const TextReady &ready)
{
    QPointer<EngineView> self(this);
    page()->toPlainText([self, ready](const QString &text) {
        if (self && ready)
            ready(text);
    });
}

void EngineView::runJavaScript(const QString &script)
{
    page()->runJavaScript(script);
}

void EngineView::save(const QString &path, const Finished &done)
{
    m_pendingSavePath = path;
    m_pendingSaveDone = done;
    const QUrl shown = url();
    if (showsPdf(shown))
        page()->download(shown, QFileInfo(path).fileName());
    else
        page()->save(path, QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
}

void EngineView::handleDownload(QWebEngineDownloadRequest *request)
{
    // The profile is shared by every view of the program.
    if (request->page() != page())
        return;
    if (m_pendingSavePath.isEmpty())
        return; // Downloads the user did not ask to save are left unaccepted.
    const QString path = std::exchange(m_pendingSavePath, QString());
    Finished done = std::exchange(m_pendingSaveDone, Finished());
    if (request->state() == QWebEngineDownloadRequest::DownloadRequested) {
        const QFileInfo target(path);
        request->setDownloadDirectory(target.absolutePath());
        request->setDownloadFileName(target.fileName());
        request->accept();
    }
    QPointer<QWebEngineDownloadRequest> watched(request);
    auto finish = [watched, done] {
        if (!watched || !watched->isFinished())
            return;
        if (done)
            done(watched->state() == QWebEngineDownloadRequest::DownloadCompleted);
    };
    if (request->isFinished())
        finish();
    else
        connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this, finish);
}

void EngineView::print(QPrinter *printer, const Finished &done)
{
    if (m_printDone) {
        // The engine runs one print job at a time per view.
        if (done)
            done(false);
        return;
    }
    m_printDone = done;
    QWebEngineView::print(printer);
}
