#include "WebSpeechSource.h"

#include "FileKind.h"
#include "PdfText.h"
#include "PdfTextJob.h"
#include "WebBrowser.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

namespace {

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace

bool WebSpeechSource::collect(WebBrowser *browser, const QString &address, const TextReady &ready)
{
    if (!browser)
        return false;
    browser->setFocus();
    // A page the program made of such a file has its text, as any page.
    if (FileKind::readsClipboardUnchanged(address) && !browser->showsOwnPage()) {
        ready(clipboardText());
        return true;
    }
    QGuiApplication::clipboard()->clear();
    QPointer<WebBrowser> guarded(browser);
    const bool copying = browser->ExecWB(WebBrowser::OLECMDID_COPY, WebBrowser::OLECMDEXECOPT_DODEFAULT, [guarded, ready] {
        const QString selection = clipboardText();
        if (!selection.isEmpty() || !guarded) {
            ready(selection);
            return;
        }
        // Nothing selected: the whole page.
        guarded->ExecWB(WebBrowser::OLECMDID_SELECTALL);
        guarded->ExecWB(WebBrowser::OLECMDID_COPY, WebBrowser::OLECMDEXECOPT_DODEFAULT,
                        [ready] { ready(clipboardText()); });
    });
    // Without a page yet there is nothing to copy: the clipboard stays empty.
    if (!copying)
        ready(QString());
    return true;
}

QString WebSpeechSource::pdfFile(const QString &address)
{
    if (address.isEmpty())
        return {};
    const QUrl url = WebBrowser::urlFromAddress(address);
    if (!url.isLocalFile() || !url.path().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return {};
    const QString path = url.toLocalFile();
    return QFileInfo(path).isFile() ? path : QString();
}

int WebSpeechSource::pdfStartPage(const QString &address)
{
    static const QRegularExpression page(QStringLiteral("#page=(\\d+)"));
    const QRegularExpressionMatch match = page.match(address);
    return match.hasMatch() ? qMax(0, match.captured(1).toInt() - 1) : 0;
}

namespace {

void readPdfPages(WebBrowser *browser, const QString &path, int firstPage, const WebSpeechSource::TextReady &pages,
                  bool wholeText)
{
    // A reading asked for before, still being read, is needed no more.
    for (PdfTextJob *earlier : browser->findChildren<PdfTextJob *>(QString(), Qt::FindDirectChildrenOnly)) {
        earlier->disconnect();
        earlier->cancel();
        earlier->deleteLater();
    }
    // The job belongs to the browser: a window closed meanwhile stops it.
    auto *job = new PdfTextJob(browser);
    if (!wholeText) {
        QObject::connect(job, &PdfTextJob::pageRead, job, [pages](int, const QString &text) {
            if (!text.trimmed().isEmpty())
                pages(text);
        });
    }
    QObject::connect(job, &PdfTextJob::finished, job, [job, pages, wholeText] {
        job->deleteLater();
        if (!job->error().isEmpty())
            pages(job->error());
        else if (job->hasNoText())
            pages(PdfText::noTextMessage());
        else if (wholeText)
            pages(job->text());
    });
    job->start(path, firstPage);
}

} // namespace

bool WebSpeechSource::collectPdf(WebBrowser *browser, const QString &path, int firstPage, const TextReady &selection,
                                 const TextReady &pages, bool wholeText)
{
    if (!browser)
        return false;
    browser->setFocus();
    // The engine's PDF viewer tells its selection when asked; it is put
    // on the clipboard as a page's copy would. Without one the file is read.
    // (The page around the viewer holds nothing else: what it calls
    // selected there is the viewer as an object, no text.)
    QPointer<WebBrowser> guarded(browser);
    browser->viewerSelectedText([=](const QString &text) {
        if (!text.isEmpty()) {
            QGuiApplication::clipboard()->setText(text);
            selection(text);
        } else if (guarded && wholeText) {
            readPdfPages(guarded, path, firstPage, pages, wholeText);
        } else if (guarded) {
            // From the page the viewer shows; firstPage when it does not say.
            guarded->viewerPageInView([=](int shown) {
                if (guarded)
                    readPdfPages(guarded, path, shown >= 0 ? shown : firstPage, pages, wholeText);
            });
        }
    });
    return true;
}
