#include "EngineView.h"

#include "FileKind.h"

#include <QChildEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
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
        m_mayHaveSelection = false;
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
    connect(page()->profile(), &QWebEngineProfile::downloadRequested,
            this, &EngineView::handleDownload);
    // One print job at a time, as the engine allows.
    connect(this, &QWebEngineView::printFinished, this, [this](bool ok) {
        if (Finished done = std::exchange(m_printDone, Finished()))
            done(ok);
    });
}

void EngineView::selectAll()
{
    triggerPageAction(QWebEnginePage::SelectAll);
    m_mayHaveSelection = true;
}

bool EngineView::mayHaveViewerSelection() const
{
    return m_mayHaveSelection && showsPdf(url());
}

// The engine takes the input in a widget of its own inside the view, made
// (and made again) as it likes: each one is watched as it comes.
void EngineView::childEvent(QChildEvent *event)
{
    QWebEngineView::childEvent(event);
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
}

bool EngineView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // A click clears the selection, but the third of a triple click
        // selects a line.
        const bool third = m_lastDoubleClick.isValid()
            && m_lastDoubleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
        if (!third && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_mayHaveSelection = false;
        break;
    }
    case QEvent::MouseButtonDblClick:
        m_lastDoubleClick.start();
        m_mayHaveSelection = true;
        break;
    case QEvent::MouseMove:
        if (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)
            m_mayHaveSelection = true;
        break;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::SelectAll))
            m_mayHaveSelection = true;
        else if (key->modifiers() & Qt::ShiftModifier) {
            switch (key->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                m_mayHaveSelection = true;
                break;
            default:
                break;
            }
        }
        break;
    }
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, event);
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
