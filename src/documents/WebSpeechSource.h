#pragma once

#include <QString>
#include <functional>

class WebBrowser;

// The text the Speak command reads while the web view shows: the page's
// selection, or the whole page when nothing is selected, passed through
// the clipboard so the clipboard holds it afterwards. Documents the engine
// shows as files (PDF, RTF, Word) have no text of their own to copy; for
// them the clipboard is read as it is, unless the page shown is the
// program's own rendering of the file (WebBrowser::showHtml).
class WebSpeechSource
{
public:
    using TextReady = std::function<void(const QString &text)>;

    // True when the last four characters of the address, in lower case,
    // are ".pdf", ".rtf" or ".doc".
    static bool readsClipboardUnchanged(const QString &address);

    // Gives the browser the focus and gathers the text for the address
    // shown in the address box. ready runs once with the text, before
    // collect returns or later once the engine has answered; it does not
    // run if the browser goes away first. False, and ready does not run,
    // without a browser.
    static bool collect(WebBrowser *browser, const QString &address, const TextReady &ready);
};
