#pragma once

#include <QString>

// What the program takes a file for by its name: the one place that
// decides it, for opening, saving and the web view alike. Names are
// compared without regard to case.
class FileKind
{
public:
    enum class Kind { PlainText, RichText, WordDocument, WebPage, Pdf, EBook };

    // How Datei › Öffnen takes a file: a PDF (".pdf") or a web page (".htm",
    // ".html") goes to the web view; otherwise the name's last three
    // characters decide ("RTF" rich text, "DOC" the word processor, so
    // "bxrtf" is rich text too), then the word processor's other formats
    // (".docx", ".odt" and the like) and e-books (".epub"); everything else
    // is plain text.
    static Kind ofFile(const QString &path);
    // A name ending in ".pdf".
    static bool isPdf(const QString &path);
    // Save writes rich text to a name ending in "RTF" or "DOC" ...
    static bool savesAsRichText(const QString &path);
    // ... Save As only to one ending in "RTF".
    static bool savesAsRichTextOnSaveAs(const QString &path);
    // An address whose last four characters are ".pdf", ".rtf" or ".doc":
    // the web view shows such a file in a viewer of its own, and Lesen
    // speaks the clipboard as it is.
    static bool readsClipboardUnchanged(const QString &address);
};
