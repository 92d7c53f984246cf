#pragma once

#include <QString>
#include <optional>

// A document's saved file as the web view shows it. The engine shows plain
// text and web pages itself, but offers rich text only for download and
// leaves the page blank: such a file is read here as the text box reads
// it, and the view is given its HTML.
class DocumentPage
{
public:
    // True when the file must be shown through html(): rich text by its
    // name (the text box's rule, the last three characters "RTF") or by its
    // content, as Save writes rich text into a ".doc" too.
    static bool needsRendering(const QString &path);

    // The file as an HTML page, with its fonts, sizes, bold, colours and
    // paragraphs; nothing, with the reason in error, when it cannot be read.
    static std::optional<QString> html(const QString &path, QString *error = nullptr);
};
