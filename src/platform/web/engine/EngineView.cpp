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
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <memory>
#include <utility>

namespace {

bool showsPdf(const QUrl &url)
{
    return FileKind::isPdf(url.path());
}

const QString PageInViewScript = QStringLiteral("vorlesaPageInView");

// The engine's PDF viewer is a page of its own (its extension's), which
// the page around it cannot look into, and which tells it the rectangle of
// the page most in view but not which page that is. A script in the
// viewer's page, in a world of its own, answers that question with the
// number its toolbar shows ("page N of M"), which the viewer keeps at the
// page most in view. Until the viewer has the document the field says
// "1 / 1" whatever page the address names: one page of one is no answer
// (a document of one page is read from its only page all the same). The
// script is given only to the pages of the engine's own PDF extension
// (its fixed id below).
void answerPageInView(QWebEngineProfile *profile)
{
    QWebEngineScriptCollection *scripts = profile->scripts();
    if (!scripts->find(PageInViewScript).isEmpty())
        return;
    QWebEngineScript script;
    script.setName(PageInViewScript);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QStringLiteral(
        "// ==UserScript==\n"
        "// @include chrome-extension://mhjfbmdgcfjbbpaeojofohoefgiehjai/*\n"
        "// ==/UserScript==\n"
        "(function () {"
        "  if (location.protocol !== 'chrome-extension:') return;"
        "  function selector(root) {"
        "    var found = root.querySelector('viewer-page-selector');"
        "    if (found) return found;"
        "    var all = root.querySelectorAll('*');"
        "    for (var i = 0; i < all.length && !found; ++i)"
        "      if (all[i].shadowRoot) found = selector(all[i].shadowRoot);"
        "    return found;"
        "  }"
        "  window.addEventListener('message', function (event) {"
        "    if (!event.data || event.data.type !== 'vorlesaPageInView' || !event.source) return;"
        "    var shown = selector(document);"
        "    var field = shown && shown.shadowRoot && shown.shadowRoot.getElementById('pageSelector');"
        "    var page = field ? parseInt(field.value, 10) : NaN;"
        "    var length = field && shown.shadowRoot.getElementById('pagelength');"
        "    if (length && !(parseInt(length.textContent, 10) > 1)) page = NaN;"
        "    event.source.postMessage({type: 'vorlesaPageInViewReply', page: isNaN(page) ? 0 : page}, '*');"
        "  });"
        "})();"));
    scripts->insert(script);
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
    answerPageInView(page()->profile());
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
    askViewer(QStringLiteral("getSelectedText"), QStringLiteral("getSelectedTextReply"), QStringLiteral("selectedText"),
              [ready](const QVariant &answer) { ready(answer.toString()); });
}

void EngineView::viewerPageInView(const PageReady &ready)
{
    askViewer(PageInViewScript, PageInViewScript + QStringLiteral("Reply"), QStringLiteral("page"),
              [ready](const QVariant &answer) {
                  bool isNumber = false;
                  const int page = answer.toInt(&isNumber);
                  ready(isNumber && page > 0 ? page - 1 : -1);
              });
}

void EngineView::askViewer(const QString &question, const QString &reply, const QString &field,
                           const std::function<void(const QVariant &)> &ready)
{
    if (!showsPdf(url())) {
        ready(QVariant());
        return;
    }
    // The page counts the answers of each kind and keeps the last: an
    // answer that got lost makes one question go unanswered, not the next
    // ones.
    const QString ask = QStringLiteral(
        "(function () {"
        "  var viewer = window.frames[0];"
        "  if (!viewer) return -1;"
        "  var answers = window.vorlesaViewer || (window.vorlesaViewer = {});"
        "  if (!answers['%2']) {"
        "    answers['%2'] = {count: 0, value: null};"
        "    window.addEventListener('message', function (event) {"
        "      if (event.data && event.data.type === '%2') {"
        "        answers['%2'].value = event.data['%3'];"
        "        ++answers['%2'].count;"
        "      }"
        "    });"
        "  }"
        "  viewer.postMessage({type: '%1'}, '*');"
        "  return answers['%2'].count;"
        "})()").arg(question, reply, field);
    QPointer<EngineView> self(this);
    page()->runJavaScript(ask, [self, reply, ready](const QVariant &asked) {
        if (!self)
            return;
        const int answered = asked.isValid() ? asked.toInt() : -1;
        if (answered < 0) {
            ready(QVariant());
            return;
        }
        // The answer in a list, so that an empty one is told from none.
        const QString read = QStringLiteral("window.vorlesaViewer['%1'].count > %2 ? [window.vorlesaViewer['%1'].value] : null")
                                 .arg(reply)
                                 .arg(answered);
        auto waited = std::make_shared<QElapsedTimer>();
        waited->start();
        auto *poll = new QTimer(self);
        poll->setSingleShot(true);
        connect(poll, &QTimer::timeout, self, [self, poll, waited, read, ready] {
            self->page()->runJavaScript(read, [self, poll, waited, ready](const QVariant &answer) {
                if (!self)
                    return;
                const QVariantList value = answer.toList();
                if (!value.isEmpty() || waited->elapsed() >= ViewerAnswerWait) {
                    poll->deleteLater();
                    ready(value.isEmpty() ? QVariant() : value.first());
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
    // Stored before the engine is asked, so handleDownload finds them however soon the request
    // comes.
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
    // Taken out of the members, so a later download the page starts by itself is not written to
    // this path.
    const QString path = std::exchange(m_pendingSavePath, QString());
    Finished done = std::exchange(m_pendingSaveDone, Finished());
    // Only a request still waiting for a decision gets the target and is accepted; one already
    // under way is just watched.
    if (request->state() == QWebEngineDownloadRequest::DownloadRequested) {
        const QFileInfo target(path);
        request->setDownloadDirectory(target.absolutePath());
        request->setDownloadFileName(target.fileName());
        request->accept();
    }
    QPointer<QWebEngineDownloadRequest> watched(request);
    auto finish = [watched, done] {
        // The request belongs to the engine and may be gone. A cancelled download counts as
        // finished too, so done gets true only for a completed one.
        if (!watched || !watched->isFinished())
            return;
        if (done)
            done(watched->state() == QWebEngineDownloadRequest::DownloadCompleted);
    };
    // A request that has already finished would send no further change, so its result is delivered
    // directly.
    if (request->isFinished())
        finish();
    else
        connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this, finish);
}

void EngineView::print(QPrinter *printer, const Finished &done)
{
    // The refusal goes to the new caller only; the running job keeps its own callback.
    if (m_printDone) {
        // The engine runs one print job at a time per view.
        if (done)
            done(false);
        return;
    }
    m_printDone = done;
    QWebEngineView::print(printer);
}
