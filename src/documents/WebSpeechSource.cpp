#include "WebSpeechSource.h"

#include "WebBrowser.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace {

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace

bool WebSpeechSource::readsClipboardUnchanged(const QString &address)
{
    const QString ending = address.right(4).toLower();
    return ending == QLatin1String(".pdf") || ending == QLatin1String(".rtf")
        || ending == QLatin1String(".doc");
}

bool WebSpeechSource::collect(WebBrowser *browser, const QString &address, const TextReady &ready)
{
    if (!browser)
        return false;
    browser->setFocus();
    // A page the program made of such a file has its text, as any page.
    if (readsClipboardUnchanged(address) && !browser->showsOwnPage()) {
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
