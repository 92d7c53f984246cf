#include "FileKind.h"

#include <QStringList>

namespace {
bool endsWith(const QString &path, const char *ending)
{
    return path.endsWith(QLatin1String(ending), Qt::CaseInsensitive);
}
} // namespace

FileKind::Kind FileKind::ofFile(const QString &path)
{
    if (isPdf(path))
        return Kind::Pdf;
    // A web page in the text view would be its markup, which Speak would
    // read aloud tag by tag.
    if (endsWith(path, ".htm") || endsWith(path, ".html"))
        return Kind::WebPage;
    if (endsWith(path, "rtf"))
        return Kind::RichText;
    if (endsWith(path, "doc"))
        return Kind::WordDocument;
    // The word processor's other formats: read as plain text they would
    // show their zipped or binary inside.
    static const QStringList wordFormats{
        QStringLiteral("docx"), QStringLiteral("docm"), QStringLiteral("dotx"), QStringLiteral("dotm"),
        QStringLiteral("dot"),  QStringLiteral("odt"),  QStringLiteral("ott"),  QStringLiteral("fodt"),
        QStringLiteral("sxw"),  QStringLiteral("wpd"),  QStringLiteral("wps"),
    };
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (dot > slash + 1 && wordFormats.contains(path.mid(dot + 1).toLower()))
        return Kind::WordDocument;
    if (endsWith(path, ".epub"))
        return Kind::EBook;
    return Kind::PlainText;
}

bool FileKind::isPdf(const QString &path)
{
    return endsWith(path, ".pdf");
}

bool FileKind::savesAsRichText(const QString &path)
{
    return endsWith(path, "rtf") || endsWith(path, "doc");
}

bool FileKind::savesAsRichTextOnSaveAs(const QString &path)
{
    return endsWith(path, "rtf");
}

bool FileKind::readsClipboardUnchanged(const QString &address)
{
    return endsWith(address, ".pdf") || endsWith(address, ".rtf") || endsWith(address, ".doc");
}
