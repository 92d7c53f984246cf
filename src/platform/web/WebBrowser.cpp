#include "WebBrowser.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <memory>
#include <utility>

namespace {

// Links that ask for a new window open in the same browser: the document
// window has only the one.
class SingleWindowView : public QWebEngineView
{
public:
    using QWebEngineView::QWebEngineView;

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType) override { return this; }
};

bool showsPdf(const QUrl &url)
{
    return url.path().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

} // namespace

WebBrowser::WebBrowser(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WebBrowser1"));
    setAccessibleName(tr("Webansicht"));
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

WebBrowser::~WebBrowser() = default;

QWebEngineView *WebBrowser::ensureView()
{
    if (m_view)
        return m_view;
    m_view = new SingleWindowView(this);
    m_view->setObjectName(QStringLiteral("WebBrowser1View"));
    m_view->setAccessibleName(accessibleName());
    QWebEngineSettings *settings = m_view->settings();
    // PDF files are shown by the engine's own viewer.
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    layout()->addWidget(m_view);
    setFocusProxy(m_view);

    connect(m_view, &QWebEngineView::loadStarted, this, [this] { m_wholePageSelected = false; });
    connect(m_view, &QWebEngineView::selectionChanged, this, [this] { m_wholePageSelected = false; });
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool) {
        emit NavigateComplete2(LocationURL());
    });
    connect(m_view->page()->profile(), &QWebEngineProfile::downloadRequested,
            this, &WebBrowser::handleDownload);
    return m_view;
}

void WebBrowser::showEvent(QShowEvent *event)
{
    ensureView();
    QWidget::showEvent(event);
}

QUrl WebBrowser::urlFromAddress(const QString &address)
{
    return QUrl::fromUserInput(address.trimmed());
}

void WebBrowser::Navigate(const QString &address)
{
    const QUrl url = urlFromAddress(address);
    if (!url.isValid() || url.isEmpty())
        return;
    ensureView()->load(url);
}

void WebBrowser::GoBack()
{
    if (m_view)
        m_view->back();
}

void WebBrowser::GoForward()
{
    if (m_view)
        m_view->forward();
}

void WebBrowser::Stop()
{
    if (m_view)
        m_view->stop();
}

void WebBrowser::Refresh()
{
    if (m_view)
        m_view->reload();
}

void WebBrowser::GoSearch()
{
    Navigate(QStringLiteral(VORLESA_SEARCH_PAGE));
}

QString WebBrowser::LocationURL() const
{
    return m_view ? m_view->url().toString() : QString();
}

QString WebBrowser::selectedText() const
{
    return m_view ? m_view->selectedText() : QString();
}

bool WebBrowser::ExecWB(int command, int option, const std::function<void()> &done)
{
    Q_UNUSED(option)
    if (!m_view)
        return false;
    switch (command) {
    case OLECMDID_COPY:
        copyToClipboard(done);
        return true;
    case OLECMDID_SELECTALL:
        selectAll();
        break;
    case OLECMDID_SAVE:
    case OLECMDID_SAVEAS:
        // A page has no file of its own to go back to, so Save asks too.
        saveAs();
        break;
    case OLECMDID_PRINT:
        print();
        break;
    default:
        return false;
    }
    if (done)
        done();
    return true;
}

void WebBrowser::copyToClipboard(const std::function<void()> &done)
{
    if (m_wholePageSelected) {
        // The selection the engine reports still lags behind select-all.
        QPointer<WebBrowser> self(this);
        m_view->page()->toPlainText([self, done](const QString &text) {
            if (!self)
                return;
            if (!text.isEmpty())
                QGuiApplication::clipboard()->setText(text);
            if (done)
                done();
        });
        return;
    }
    const QString text = m_view->selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
    if (done)
        done();
}

void WebBrowser::selectAll()
{
    m_view->triggerPageAction(QWebEnginePage::SelectAll);
    m_wholePageSelected = true;
}

QString WebBrowser::suggestedFileName() const
{
    QString name = m_view->url().fileName();
    if (name.isEmpty()) {
        name = m_view->title();
        for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
            name.replace(c, QLatin1Char('_'));
        name = name.trimmed();
        if (name.isEmpty())
            name = tr("Seite");
        name += QLatin1String(".html");
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name);
}

void WebBrowser::saveAs()
{
    const bool pdf = showsPdf(m_view->url());
    const QString filter = pdf ? tr("PDF-Dateien (*.pdf);;Alle Dateien (*)")
                               : tr("Webseiten (*.html *.htm);;Alle Dateien (*)");
    const QString path = QFileDialog::getSaveFileName(this, tr("Webseite speichern"),
                                                      suggestedFileName(), filter);
    if (!path.isEmpty())
        savePage(path);
}

bool WebBrowser::savePage(const QString &path)
{
    if (!m_view || path.isEmpty())
        return false;
    m_pendingSavePath = QFileInfo(path).absoluteFilePath();
    const QUrl url = m_view->url();
    if (showsPdf(url))
        m_view->page()->download(url, QFileInfo(path).fileName());
    else
        m_view->page()->save(m_pendingSavePath, QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
    return true;
}

void WebBrowser::handleDownload(QWebEngineDownloadRequest *request)
{
    // The profile is shared by every browser of the program.
    if (!m_view || request->page() != m_view->page())
        return;
    if (m_pendingSavePath.isEmpty())
        return; // Downloads the user did not ask to save are left unaccepted.
    const QString path = std::exchange(m_pendingSavePath, QString());
    if (request->state() == QWebEngineDownloadRequest::DownloadRequested) {
        const QFileInfo target(path);
        request->setDownloadDirectory(target.absolutePath());
        request->setDownloadFileName(target.fileName());
        request->accept();
    }
    QPointer<QWebEngineDownloadRequest> watched(request);
    auto finish = [this, watched, path] {
        if (!watched || !watched->isFinished())
            return;
        const bool ok = watched->state() == QWebEngineDownloadRequest::DownloadCompleted;
        if (!ok)
            reportSaveFailure(path);
        emit saveFinished(path, ok);
    };
    if (request->isFinished())
        finish();
    else
        connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this, finish);
}

void WebBrowser::reportSaveFailure(const QString &path)
{
    QMessageBox::warning(this, QGuiApplication::applicationDisplayName(),
                         tr("Die Seite konnte nicht in \"%1\" gespeichert werden.")
                             .arg(QDir::toNativeSeparators(path)));
}

void WebBrowser::print()
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), this);
    if (dialog.exec() != QDialog::Accepted || !m_view)
        return;
    // The engine prints asynchronously: the connection keeps the printer
    // alive until the job has finished or the view has gone.
    connect(m_view, &QWebEngineView::printFinished, this, [this, printer](bool ok) {
        if (!ok)
            QMessageBox::warning(this, QGuiApplication::applicationDisplayName(),
                                 tr("Die Seite konnte nicht gedruckt werden."));
    }, Qt::SingleShotConnection);
    m_view->print(printer.get());
}
