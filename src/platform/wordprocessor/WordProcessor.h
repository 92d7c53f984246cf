#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>

class QThread;

// The word processor that turns word-processor documents (.doc, .docx,
// .odt and the like) into plain text: LibreOffice, run headless for each
// conversion with its own profile folder and temporary folder, so that a
// LibreOffice the user has open is neither used nor disturbed, and killed
// when it overruns its time limit.
class WordProcessor
{
public:
    struct Result
    {
        bool ok = false;
        QString text;   // line breaks as "\n"
        QString error;  // why not, in the user's words
    };

    static constexpr int DefaultTimeLimitMs = 120000;

    // The LibreOffice program found on the search path, or empty.
    static QString program();
    // What the user is told when there is none.
    static QString notInstalledMessage();

    // Why the file cannot be a document LibreOffice reads, in the user's
    // words; empty when it may be one. LibreOffice takes a file in none of
    // its formats for plain text, so random bytes would come back as a page
    // of characters of every script: a file must start as one of the word
    // processors' formats do, or be text (rich text, HTML, XML, plain);
    // one named as a zipped format (.docx, .odt and the like) must be a
    // ZIP archive. Reads the file's first bytes only.
    static QString notADocumentReason(const QString &path);
    // The same by the name's extension (without the dot) and the first bytes.
    static bool looksLikeDocument(const QString &suffix, QByteArrayView head);

    // Converts the file to text; blocks (run it on a worker thread, see
    // WordProcessorJob). cancelled is polled while LibreOffice runs. A file
    // that is no document, or one without any text, fails.
    static Result convertToText(const QString &path, int timeLimitMs = DefaultTimeLimitMs,
                                const std::atomic<bool> *cancelled = nullptr);

    // Converts the file with one of LibreOffice's export filters, e.g.
    // "doc:MS Word 97", into target (a file path). Used to make documents
    // of the word processor's own formats.
    static Result convert(const QString &path, const QString &filter, const QString &target,
                          int timeLimitMs = DefaultTimeLimitMs, const std::atomic<bool> *cancelled = nullptr);

    // The argument list of one conversion, for the record and for tests.
    static QStringList arguments(const QString &profileFolder, const QString &filter, const QString &outputFolder,
                                 const QString &input);
};
