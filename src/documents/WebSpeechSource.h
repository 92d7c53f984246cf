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


    // Gives the browser the focus and gathers the text for the address
    // shown in the address box. ready runs once with the text, before
    // collect returns or later once the engine has answered; it does not
    // run if the browser goes away first. False, and ready does not run,
    // without a browser.
    static bool collect(WebBrowser *browser, const QString &address, const TextReady &ready);

    // A PDF file of this machine that the address names, else empty (a
    // PDF from the web has no file to read).
    static QString pdfFile(const QString &address);
    // The page a reading of the PDF begins with (0-based) when the engine's
    // viewer does not tell which page it shows: the address's "#page=n",
    // else the first.
    static int pdfStartPage(const QString &address);

    // The text Speak reads while the viewer shows a PDF file: the viewer's
    // selection (the engine's own viewer asked for it), put on the
    // clipboard as a page's is, handed to selection; without one
    // the file's own text from the page the viewer shows on (firstPage
    // when the viewer does not tell it), read by PdfTextJob and
    // handed to pages one page at a time as each is read (wholeText: once,
    // all of it from firstPage on), the clipboard left as it is. A file without text, or one
    // that cannot be read, hands on the sentence that says so. False
    // without a browser.
    static bool collectPdf(WebBrowser *browser, const QString &path, int firstPage, const TextReady &selection,
                           const TextReady &pages, bool wholeText = false);
};
