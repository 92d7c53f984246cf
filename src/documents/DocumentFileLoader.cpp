#include "DocumentFileLoader.h"

#include "FileMessages.h"
#include "LineBreakMarks.h"
#include "RichTextBox.h"
#include "TextDecoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 ChunkSize = 1024 * 1024;

QString tr(const char *text)
{
    return QCoreApplication::translate("DocumentFileLoader", text);
}

// One pass over the file from offset: each chunk decoded and handed to
// sink. False when a read fails, the decoder finds bytes that are not valid
// (then nothing can be trusted of what the sink got), or progress cancels.
class DecodePass
{
public:
    enum class Outcome { Done, Invalid, ReadFailed, Cancelled };

    template <typename Sink>
    static Outcome run(QFile &file, qint64 offset, TextDecoder &decoder, Sink sink,
                       const DocumentFileLoader::Progress &progress)
    {
        if (!file.seek(offset))
            return Outcome::ReadFailed;
        const qint64 total = file.size();
        QByteArray chunk(ChunkSize, Qt::Uninitialized);
        for (;;) {
            const qint64 got = file.read(chunk.data(), ChunkSize);
            if (got < 0)
                return Outcome::ReadFailed;
            if (got == 0)
                break;
            QString text = decoder.decode(QByteArrayView(chunk.constData(), got));
            if (decoder.hasError())
                return Outcome::Invalid;
            sink(std::move(text));
            if (progress && !progress(file.pos(), total))
                return Outcome::Cancelled;
        }
        return decoder.finish() ? Outcome::Done : Outcome::Invalid;
    }
};

// Decodes the file into sink: by its mark, else as UTF-8, and where the
// bytes are not what that promises, in the next encoding that fits
// (Windows-1252 at last, which every file does) from the start. reset is
// called before each further pass.
template <typename Sink, typename Reset>
DecodePass::Outcome decodeFile(QFile &file, DocumentFileLoader::Encoding &encoding, Sink sink, Reset reset,
                               const DocumentFileLoader::Progress &progress)
{
    const QList<DocumentFileLoader::Encoding> candidates = TextDecoder::candidates(file.peek(4));
    bool first = true;
    for (const DocumentFileLoader::Encoding candidate : candidates) {
        const qint64 start = TextDecoder::markSize(candidate);
        // UTF-16 and UTF-32 come in whole units; a byte left over would go
        // into a character of its own making.
        if ((file.size() - start) % TextDecoder::unitSize(candidate) != 0)
            continue;
        if (!first)
            reset();
        first = false;
        TextDecoder decoder(candidate);
        const auto outcome = DecodePass::run(file, start, decoder, sink, progress);
        if (outcome != DecodePass::Outcome::Invalid) {
            encoding = candidate;
            return outcome;
        }
    }
    return DecodePass::Outcome::Invalid; // not reached: Windows-1252 fits every file
}

QString readFailure(const QFile &file)
{
    return FileMessages::unreadable(file.fileName(), file.errorString());
}

} // namespace

QString DocumentFileLoader::notADocument(const QString &path)
{
    return tr("\"%1\" ist keine gewöhnliche Datei (etwa eine Pipe oder ein Gerät) und kann nicht als Dokument "
              "geöffnet werden.")
        .arg(path);
}

bool DocumentFileLoader::isSpecialFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

QString DocumentFileLoader::unreadableReason(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return FileMessages::missing(path);
    if (info.isDir())
        return FileMessages::notAFile(path, true);
    // Opening a pipe waits for a writer, and a device may never end: only
    // a regular file is a document.
    if (!info.isFile())
        return notADocument(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!info.isReadable())
            return tr("Keine Berechtigung, die Datei \"%1\" zu lesen.").arg(path);
        return readFailure(file);
    }
    return {};
}

std::optional<DocumentFileLoader::PlainText> DocumentFileLoader::readPlainText(const QString &path, QString *error)
{
    if (const QString reason = unreadableReason(path); !reason.isEmpty()) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = readFailure(file);
        return std::nullopt;
    }

    PlainText content;
    if (const qint64 size = file.size(); size > 0)
        content.text.reserve(qsizetype(std::min<qint64>(size, std::numeric_limits<int>::max() / 2)));
    TextFileFormat::LineBreakReader breaks;
    const auto outcome = decodeFile(
        file, content.encoding, [&](QString &&piece) { content.text += breaks.add(std::move(piece)); },
        [&] {
            content.text.clear();
            breaks = {};
        },
        {});
    if (outcome != DecodePass::Outcome::Done) {
        if (error)
            *error = readFailure(file);
        return std::nullopt;
    }
    TextFileFormat format;
    breaks.finish(format);
    content.lineEnding = format.lineEnding;
    content.lineBreaks = std::move(format.lineBreaks);
    return content;
}

DocumentFileLoader::Document DocumentFileLoader::readDocument(const QString &path, const Progress &progress)
{
    Document result;
    if (const QString reason = unreadableReason(path); !reason.isEmpty()) {
        result.error = reason;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = readFailure(file);
        return result;
    }

    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    // One edit for the whole file, as setPlainText makes it: the document
    // reports one change instead of one per chunk.
    cursor.beginEditBlock();
    TextFileFormat::LineBreakReader breaks;
    // Every break comes as "\n", each one a new block.
    auto sink = [&](QString &&piece) { cursor.insertText(breaks.add(std::move(piece))); };
    auto reset = [&] {
        cursor.endEditBlock();
        document->clear();
        cursor = QTextCursor(document.get());
        cursor.beginEditBlock();
        breaks = {};
    };
    const auto outcome = decodeFile(file, result.format.encoding, sink, reset, progress);
    if (outcome == DecodePass::Outcome::Cancelled)
        return result;
    if (outcome != DecodePass::Outcome::Done) {
        result.error = readFailure(file);
        return result;
    }
    cursor.endEditBlock();
    breaks.finish(result.format);
    LineBreakMarks::apply(*document, result.format);
    document->setModified(false);
    // Every break of the file, a line separator too, ended a paragraph.
    RichTextBox::prepareDocument(*document, false);
    result.document = std::move(document);
    return result;
}

bool DocumentFileLoader::loadPlainText(const QString &path, RichTextBox *box, TextFileFormat *format, QString *error)
{
    if (!box)
        return false;
    const auto content = readPlainText(path, error);
    if (!content)
        return false;
    box->setText(content->text);
    LineBreakMarks::apply(*box->document(), content->format());
    if (format)
        *format = content->format();
    return true;
}
