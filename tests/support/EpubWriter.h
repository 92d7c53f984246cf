/*
 * Builds small EPUB files: three helpers return the XML parts as UTF-8 bytes, and a writer packs
 * named byte arrays into a zip. The caller joins them by pairing each part with its entry name.
 * Those names must agree: the path given to the container is the package's entry name, and the
 * package's hrefs count from its folder, so OEBPS/a.xhtml is listed as a.xhtml. Nothing here
 * checks this or adds a missing entry.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <zip.h>

// Writes e-books for the tests with libzip: the entries as given, in order
// (an EPUB's "mimetype" first and stored).
namespace EpubWriter {

using Entries = QList<QPair<QString, QByteArray>>;

inline bool write(const QString &path, const Entries &entries)
{
    QFile::remove(path);
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return false;
    // The caller's order becomes the archive's order, so "mimetype" must come first in the list. A
    // name given twice makes zip_file_add fail, and with it the whole write.
    for (const auto &entry : entries) {
        // libzip takes the data when the archive is closed: it must own a copy.
        void *copy = malloc(size_t(qMax<qsizetype>(entry.second.size(), 1)));
        memcpy(copy, entry.second.constData(), size_t(entry.second.size()));
        // The final 1 hands the buffer to libzip, which releases it with free(); hence malloc and
        // not new.
        zip_source_t *source = zip_source_buffer(zip, copy, zip_uint64_t(entry.second.size()), 1);
        const zip_int64_t index = zip_file_add(zip, entry.first.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // The archive takes over the source only when the add succeeds, so here it is still ours
        // to free. Discarding drops the archive unwritten.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
        if (entry.first == QLatin1String("mimetype"))
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    // The data is compressed and written only now, so a full disk shows up here.
    return zip_close(zip) == 0;
}

inline QByteArray container(const QString &package = QStringLiteral("OEBPS/content.opf"))
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n"
                          "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
                          "<rootfiles><rootfile full-path=\"%1\" media-type=\"application/oebps-package+xml\"/>"
                          "</rootfiles></container>")
        .arg(package)
        .toUtf8();
}

// A package whose manifest holds the items (id, href) and whose spine
// names the ids given in that order.
inline QByteArray package(const QList<QPair<QString, QString>> &items, const QStringList &spine, int version = 3)
{
    QString manifest;
    for (const auto &item : items)
        manifest += QStringLiteral("<item id=\"%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>")
                        .arg(item.first, item.second);
    QString refs;
    for (const QString &id : spine)
        refs += QStringLiteral("<itemref idref=\"%1\"/>").arg(id);
    // The three texts go in with one arg call, so a %20 in an href is not taken for a placeholder.
    // Version 3 gives "3.0" and a plain spine.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"%1.0\" unique-identifier=\"id\">"
                          "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Probe</dc:title></metadata>"
                          "<manifest>%2</manifest><spine%3>%4</spine></package>")
        .arg(version)
        .arg(manifest, version == 2 ? QStringLiteral(" toc=\"ncx\"") : QString(), refs)
        .toUtf8();
}

// The body goes in as markup, unescaped, so it must be well-formed XHTML.
inline QByteArray chapter(const QString &body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Kapitel</title>"
                          "<style>p { color: red; font-family: Courier; }</style></head><body>%1</body></html>")
        .arg(body)
        .toUtf8();
}

} // namespace EpubWriter
