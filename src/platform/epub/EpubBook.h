#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTextCharFormat>
#include <memory>

class QTextDocument;

// An e-book (EPUB 2 or 3) read into one text document by the e-book
// reader's plugin (the program links no libzip): the zip is opened with
// libzip, META-INF/container.xml names the package file, whose spine gives
// the reading order; each chapter's XHTML is read by XhtmlChapter
// (the chapters side by side), and one that it does not build, HTML that
// is not XML or a list or table, goes through Qt's HTML import. Headings,
// paragraphs, bold and italic are kept; images, styles and colours are
// left out; an empty paragraph stands between chapters.
//
// Nothing is written to disk and nothing outside the archive is read: a
// path that climbs out of the book, an entry or a book larger than the
// limits, an encrypted (DRM) book end the reading with a message.
//
// Setting a character format costs Qt about a microsecond a run, a tenth of
// a second for a long book with a bold and an italic word in each sentence:
// the document comes with all its text and paragraph formats and with the
// character formats of its beginning; those of the rest come as a
// PendingCharFormats child of the document, set once the book is shown or
// at once when anything needs it whole (see there).
class EpubBook
{
public:
    // Characters from the start whose runs are formatted before the
    // document is handed over: more than a screen holds.
    static constexpr int FormattedAtOnce = 1 << 16;

    // The character formats not yet set: runs in document order, none
    // overlapping, each naming one of formats.
    struct DeferredFormats
    {
        struct Run
        {
            int position;
            int length;
            int format;
        };
        QList<QTextCharFormat> formats;
        QList<Run> runs;
    };

    struct Limits
    {
        qint64 entryBytes = 64ll << 20;    // one unpacked entry
        qint64 totalBytes = 200ll << 20;   // everything unpacked together
    };

    struct Result
    {
        std::unique_ptr<QTextDocument> document;   // null when it could not be read
        QString error;                             // why, in the user's words
        // Filled by the reader's plugin; read() hands them on with the
        // document and leaves this empty.
        DeferredFormats deferred;
    };

    // Builds the document without a parent and without a layout, so it may
    // be built on any thread (move it before use).
    static Result read(const QString &path);
    static Result read(const QString &path, const Limits &limits);

    static QString encryptedMessage()
    {
        return QObject::tr("Dieses Buch ist verschlüsselt (DRM) und kann nicht gelesen werden.");
    }
    // Said for every e-book when the e-book reader's plugin cannot be loaded.
    static QString unavailableMessage();
};
