/*
 * Puts a page view of the web engine into a widget and surrounds it with address handling,
 * clipboard copy, saving and printing. Calls that show a page go through ensureView(), which makes
 * the view or, if the engine fails to load, a label in its place; the other operations work on
 * m_view as it stands. The view answers through callbacks that keep the flags for loading, Stop,
 * own pages and select-all in step, so a flag meant for the next load must be set before the
 * engine is told to load. Saving has two stages: the engine writes into a temporary folder, then
 * the files are copied to their target and saveFinished is emitted.
 */
#include "WebBrowser.h"

#include "AtomicFileWriter.h"
#include "WebEngineBackend.h"
#include "WebEnginePluginLoader.h"

#include "FileKind.h"
#include "Printing.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtDebug>
#include <memory>
#include <utility>

namespace {

bool showsPdf(const QUrl &url)
{
    // Goes by the path alone: in /a/b.pdf#page=3 the fragment plays no part, nor does a query.
    return FileKind::isPdf(url.path());
}

// Copies what the engine wrote into the folder staged (the page, and the
// folder of its resources) to the folder target, each file through the
// checked writer. The page itself goes last: until then the old one stays.
bool placeStagedFiles(const QString &staged, const QString &pageName, const QString &target, QString *error)
{
    const QDir from(staged);
    const QDir to(target);
    // Without NoDotAndDotDot the recursion below would walk into the folder itself and its parent.
    const QFileInfoList entries = from.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Nested calls pass an empty pageName, so a resource that happens to share the page's name
        // is still copied.
        if (entry.fileName() == pageName)
            continue;
        if (entry.isDir()) {
            const QString folder = to.filePath(entry.fileName());
            // mkpath also succeeds when the folder exists, so a page can be saved again over its
            // earlier copy.
            if (!to.mkpath(entry.fileName())) {
                if (error)
                    *error = QCoreApplication::translate("WebBrowser", "Der Ordner \"%1\" konnte nicht angelegt werden.")
                                 .arg(QDir::toNativeSeparators(folder));
                return false;
            }
            if (!placeStagedFiles(entry.filePath(), QString(), folder, error))
                return false;
        } else if (!AtomicFileWriter::copy(entry.filePath(), to.filePath(entry.fileName()), error)) {
            return false;
        }
    }
    if (pageName.isEmpty())
        return true;
    // The engine reported success but left no page. The cleared error makes reportSaveFailure()
    // fall back to its general text.
    if (!QFileInfo(from.filePath(pageName)).isFile()) {
        if (error)
            error->clear();
        return false;
    }
    return AtomicFileWriter::copy(from.filePath(pageName), to.filePath(pageName), error);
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

// QWidget would delete the child view only after this class's members are gone, too late for
// callbacks that use them. m_view is null before the deletion starts, so a call arriving meanwhile
// finds no view. The temporary page folder goes after the view.
WebBrowser::~WebBrowser()
{
    // The view's callbacks reach into this object: the view goes first.
    if (m_view)
        delete std::exchange(m_view, nullptr)->widget();
}

QWidget *WebBrowser::engineView() const
{
    return m_view ? m_view->widget() : nullptr;
}

WebView *WebBrowser::ensureView()
{
    // The label doubles as the mark of a failed load: once it exists, null is returned and the
    // plugin is not tried again.
    if (m_view || m_unavailable)
        return m_view;
    QString error;
    WebEngineBackend *backend = WebEnginePluginLoader::load(&error);
    if (!backend) {
        showUnavailable(error);
        return nullptr;
    }
    WebView::Events events;
    // Taking m_ownPageNext resets it, so a following load that nobody announced, such as a clicked
    // link, counts as a foreign page.
    events.loadStarted = [this] {
        m_wholePageSelected = false;
        m_loading = true;
        m_stopped = false;
        m_ownPage = std::exchange(m_ownPageNext, false);
    };
    events.selectionChanged = [this] { m_wholePageSelected = false; };
    events.loadFinished = [this](bool ok) {
        m_loading = false;
        // A load that Stop ended did not complete: the status bar keeps
        // saying that it was stopped. (One that finished as Stop came did.)
        if (std::exchange(m_stopped, false) && !ok)
            return;
        // A load that failed without Stop gets here too, so the signal does not prove that the
        // page arrived.
        emit NavigateComplete2(LocationURL());
    };
    m_view = backend->createView(this, events);
    QWidget *widget = m_view->widget();
    widget->setObjectName(QStringLiteral("WebBrowser1View"));
    widget->setAccessibleName(accessibleName());
    layout()->addWidget(widget);
    setFocusProxy(widget);
    return m_view;
}

void WebBrowser::showUnavailable(const QString &reason)
{
    // The reason goes to the log; the user sees a fixed text.
    qWarning("Web engine not available: %s", qPrintable(reason));
    m_unavailable = new QLabel(tr("Die Webansicht ist nicht verfügbar: Die Web-Engine "
                                  "konnte nicht geladen werden."), this);
    m_unavailable->setObjectName(QStringLiteral("WebBrowser1Unavailable"));
    m_unavailable->setAccessibleName(m_unavailable->text());
    m_unavailable->setAlignment(Qt::AlignCenter);
    m_unavailable->setWordWrap(true);
    layout()->addWidget(m_unavailable);
}

void WebBrowser::showEvent(QShowEvent *event)
{
    // Runs at each show event; after the first, ensureView() returns at once.
    ensureView();
    QWidget::showEvent(event);
}

QUrl WebBrowser::urlFromAddress(const QString &address)
{
    return QUrl::fromUserInput(address.trimmed());
}

bool WebBrowser::Navigate(const QString &address)
{
    const QUrl url = urlFromAddress(address);
    // Checked before ensureView(), so a bad address does not load the engine.
    if (!url.isValid() || url.isEmpty())
        return false;
    WebView *view = ensureView();
    if (!view)
        return false;
    // Drops a mark left by a showHtml() or Refresh() whose load has not started yet.
    m_ownPageNext = false;
    view->load(url);
    return true;
}

bool WebBrowser::showHtml(const QString &html, const QUrl &address)
{
    WebView *view = ensureView();
    if (!view)
        return false;
    const QByteArray bytes = html.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 600,000 times "ä" makes 1,200,000 bytes, above
    // 1,048,576, and takes the way through a file.
    if (bytes.size() <= WebView::MaxHtmlBytes) {
        m_ownPageNext = true;
        view->setHtml(html, address);
        return true;
    }
    // Made once and kept as long as the browser, because reloading or going back reads the file
    // again.
    if (!m_pageFolder)
        m_pageFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vorlesa-page-XXXXXX"));
    if (!m_pageFolder->isValid())
        return false;
    QString name = address.fileName();
    if (name.isEmpty())
        name = tr("Seite");
    // The suffix is added to the whole name: notes.rtf becomes notes.rtf.html.
    QFile file(m_pageFolder->filePath(name + QStringLiteral(".html")));
    // flush() brings out write errors still held in the buffer, such as a full disk, before the
    // page is loaded.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    file.close();
    // Set only once the file is complete; after a failure above, the mark would otherwise stick to
    // some later load.
    m_ownPageNext = true;
    view->load(QUrl::fromLocalFile(file.fileName()));
    return true;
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
    if (!m_view)
        return;
    // Set before stop(), so a loadFinished raised inside that call already sees it. With no load
    // running it stays false.
    m_stopped = m_loading;
    m_view->stop();
}

void WebBrowser::Refresh()
{
    if (!m_view)
        return;
    // The reload raises loadStarted, which would otherwise turn an own page into a foreign one.
    m_ownPageNext = m_ownPage;
    m_view->reload();
}

void WebBrowser::GoSearch()
{
    // Through Navigate() this makes the view if there is none, unlike GoBack() or Refresh().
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

void WebBrowser::viewerSelectedText(const std::function<void(const QString &text)> &ready)
{
    // Without a view, ready runs before this call returns; callers must cope with that as well as
    // with a later answer.
    if (!m_view) {
        ready(QString());
        return;
    }
    m_view->viewerSelectedText(ready);
}

void WebBrowser::viewerPageInView(const std::function<void(int page)> &ready)
{
    if (!m_view) {
        ready(-1);
        return;
    }
    m_view->viewerPageInView(ready);
}

bool WebBrowser::runJavaScript(const QString &script)
{
    if (!m_view)
        return false;
    // True means the script was handed over; its outcome is not reported.
    m_view->runJavaScript(script);
    return true;
}

bool WebBrowser::ExecWB(int command, int option, const std::function<void()> &done)
{
    Q_UNUSED(option)
    if (!m_view)
        return false;
    switch (command) {
    case OLECMDID_COPY:
        // Copy may finish later, so it takes done along instead of running it below.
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
    // For save and print this point is reached once the dialog is dealt with, even if it was
    // cancelled; the job itself may still be running.
    if (done)
        done();
    return true;
}

void WebBrowser::copyToClipboard(const std::function<void()> &done)
{
    // Holds done by value because it can outlive this call. Empty text leaves the clipboard as it
    // was, yet done still runs.
    const auto deliver = [done](const QString &text) {
        if (!text.isEmpty())
            QGuiApplication::clipboard()->setText(text);
        if (done)
            done();
    };
    if (!m_wholePageSelected) {
        deliver(m_view->selectedText());
        return;
    }
    // The selection the engine reports still lags behind select-all.
    QPointer<WebBrowser> self(this);
    m_view->toPlainText([self, deliver](const QString &text) {
        if (self)
            deliver(text);
    });
}

void WebBrowser::selectAll()
{
    m_view->selectAll();
    // Set after the call: a selectionChanged raised inside selectAll() would clear it again.
    m_wholePageSelected = true;
}

QString WebBrowser::suggestedFileName() const
{
    QString name = m_view->url().fileName();
    // An address ending in a slash has no file name, so the title serves: "News: A/B?" becomes
    // "News_ A_B_.html", and a blank title gives "Seite.html".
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

// True promises a saveFinished, not a success; false means no signal will come. The signal can be
// emitted before the return, so connect to it first.
bool WebBrowser::savePage(const QString &path)
{
    if (!m_view || path.isEmpty())
        return false;
    const QFileInfo target(QFileInfo(path).absoluteFilePath());
    const QString targetPath = target.filePath();
    // The engine writes its files without the checks of the program's own
    // saves (a full disk can leave an empty file in the old one's place):
    // it writes into a folder of its own, and the page goes into place
    // through the checked writer from there.
    auto staging = std::make_shared<QTemporaryDir>();
    if (!staging->isValid()) {
        reportSaveFailure(targetPath, staging->errorString());
        emit saveFinished(targetPath, false);
        return true;
    }
    const QString pageName = target.fileName();
    QPointer<WebBrowser> self(this);
    // The callback's share of staging keeps the temporary folder until the copying is done;
    // releasing the last share deletes it. If the browser has gone by then, nothing is copied and
    // the target stays untouched.
    m_view->save(staging->filePath(pageName), [self, staging, pageName, target](bool ok) {
        if (!self)
            return;
        QString error;
        if (ok)
            ok = placeStagedFiles(staging->path(), pageName, target.absolutePath(), &error);
        if (!ok)
            self->reportSaveFailure(target.filePath(), error);
        emit self->saveFinished(target.filePath(), ok);
    });
    return true;
}

void WebBrowser::reportSaveFailure(const QString &path, const QString &reason)
{
    const QString text = reason.isEmpty() ? tr("Die Seite konnte nicht in \"%1\" gespeichert werden.")
                                                .arg(QDir::toNativeSeparators(path))
                                          : reason;
    if (m_present) {
        m_present(text);
        return;
    }
    QMessageBox::warning(this, QGuiApplication::applicationDisplayName(), text);
}

void WebBrowser::print()
{
    QString error;
    const std::shared_ptr<QPrinter> printer = Printing::choosePrinter(this, &error);
    if (!printer) {
        // No printer and no error text means there is nothing to tell, so print() ends silently.
        if (!error.isEmpty())
            QMessageBox::warning(this, QGuiApplication::applicationDisplayName(), error);
        return;
    }
    if (!m_view)
        return;
    // The engine prints asynchronously: the callback keeps the printer
    // alive until the job has finished or the view has gone.
    QPointer<WebBrowser> self(this);
    m_view->print(printer.get(), [self, printer](bool ok) {
        if (!ok && self)
            QMessageBox::warning(self, QGuiApplication::applicationDisplayName(),
                                 tr("Die Seite konnte nicht gedruckt werden."));
    });
}
