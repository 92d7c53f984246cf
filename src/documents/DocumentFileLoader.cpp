#include "DocumentFileLoader.h"

#include "RichTextBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 ChunkSize = 1024 * 1024;

struct Bom
{
    QByteArrayView bytes;
    DocumentFileLoader::Encoding encoding;
    QStringConverter::Encoding converter;
    int unit; // bytes of one code unit
};

// UTF-32 first: its little-endian mark starts like UTF-16's.
constexpr Bom Boms[] = {
    {QByteArrayView("\xFF\xFE\x00\x00", 4), DocumentFileLoader::Encoding::Utf32LE, QStringConverter::Utf32LE, 4},
    {QByteArrayView("\x00\x00\xFE\xFF", 4), DocumentFileLoader::Encoding::Utf32BE, QStringConverter::Utf32BE, 4},
    {QByteArrayView("\xEF\xBB\xBF", 3), DocumentFileLoader::Encoding::Utf8Bom, QStringConverter::Utf8, 1},
    {QByteArrayView("\xFF\xFE", 2), DocumentFileLoader::Encoding::Utf16LE, QStringConverter::Utf16LE, 2},
    {QByteArrayView("\xFE\xFF", 2), DocumentFileLoader::Encoding::Utf16BE, QStringConverter::Utf16BE, 2},
};

QString tr(const char *text)
{
    return QCoreApplication::translate("DocumentFileLoader", text);
}

// The mark the file starts with, or null.
const Bom *bomOf(QFile &file)
{
    const QByteArray head = file.peek(4);
    for (const Bom &bom : Boms)
        if (head.startsWith(bom.bytes))
            return &bom;
    return nullptr;
}

// "\r\n" and a lone "\r" become "\n", as the text box counts line breaks.
QString normaliseLineBreaks(QString text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// One pass over the file from offset: each chunk decoded and handed to
// sink. Without a decoder the bytes are Windows-1252. False when a read
// fails, the decoder finds bytes that are not valid (then nothing can be
// trusted of what the sink got), or progress cancels.
class DecodePass
{
public:
    enum class Outcome { Done, Invalid, ReadFailed, Cancelled };

    template <typename Sink>
    static Outcome run(QFile &file, qint64 offset, QStringDecoder *decoder, Sink sink,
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
            const QByteArrayView bytes(chunk.constData(), got);
            if (decoder) {
                QString text = decoder->decode(bytes);
                if (decoder->hasError())
                    return Outcome::Invalid;
                sink(std::move(text));
            } else {
                sink(TextFileFormat::fromWindows1252(bytes));
            }
            if (progress && !progress(file.pos(), total))
                return Outcome::Cancelled;
        }
        if (decoder) {
            // The decoder keeps an incomplete sequence at the end pending;
            // one more byte that cannot continue it turns it into an error.
            const QString flushed = decoder->decode(QByteArrayView("\n", 1));
            Q_UNUSED(flushed)
            if (decoder->hasError())
                return Outcome::Invalid;
        }
        return Outcome::Done;
    }
};

// Decodes the file into sink: by its mark, else as UTF-8, and where the
// bytes are not what that promises, as Windows-1252 from the start. reset
// is called before a second pass.
template <typename Sink, typename Reset>
DecodePass::Outcome decodeFile(QFile &file, DocumentFileLoader::Encoding &encoding, Sink sink, Reset reset,
                               const DocumentFileLoader::Progress &progress)
{
    const Bom *bom = bomOf(file);
    QStringDecoder decoder(bom ? bom->converter : QStringConverter::Utf8);
    encoding = bom ? bom->encoding : DocumentFileLoader::Encoding::Utf8;
    const qint64 start = bom ? bom->bytes.size() : 0;
    // UTF-16 and UTF-32 come in whole units; a byte left over would go
    // into a character of its own making.
    const qint64 unit = bom ? bom->unit : 1;
    const auto first = (file.size() - start) % unit != 0
                           ? DecodePass::Outcome::Invalid
                           : DecodePass::run(file, start, &decoder, sink, progress);
    if (first != DecodePass::Outcome::Invalid)
        return first;
    reset();
    encoding = DocumentFileLoader::Encoding::Windows1252;
    return DecodePass::run(file, 0, nullptr, sink, progress);
}

QString readFailure(const QFile &file)
{
    return tr("Die Datei \"%1\" konnte nicht gelesen werden: %2").arg(file.fileName(), file.errorString());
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

DocumentFileLoader::Kind DocumentFileLoader::kindOf(const QString &path)
{
    const QString ending = path.right(3);
    if (ending.compare(QLatin1String("RTF"), Qt::CaseInsensitive) == 0)
        return Kind::RichText;
    if (ending.compare(QLatin1String("DOC"), Qt::CaseInsensitive) == 0)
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
    return Kind::PlainText;
}

QString DocumentFileLoader::unreadableReason(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return tr("Die Datei \"%1\" ist nicht vorhanden.").arg(path);
    if (info.isDir())
        return tr("\"%1\" ist ein Ordner, keine Datei.").arg(path);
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
    QString text;
    if (const qint64 size = file.size(); size > 0)
        text.reserve(qsizetype(std::min<qint64>(size, std::numeric_limits<int>::max() / 2)));
    const auto outcome = decodeFile(
        file, content.encoding, [&text](QString &&piece) { text += piece; }, [&text] { text.clear(); }, {});
    if (outcome != DecodePass::Outcome::Done) {
        if (error)
            *error = readFailure(file);
        return std::nullopt;
    }
    content.lineEnding = TextFileFormat::lineEndingOf(text);
    content.text = normaliseLineBreaks(std::move(text));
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
    TextFileFormat::LineBreakCount breaks;
    // A "\r" at a chunk's end waits for the next chunk, so that a "\r\n"
    // split between two chunks stays one line break.
    QString carry;
    auto sink = [&](QString &&piece) {
        breaks.add(piece);
        if (!carry.isEmpty()) {
            piece.prepend(carry);
            carry.clear();
        }
        if (piece.endsWith(QLatin1Char('\r'))) {
            carry = QStringLiteral("\r");
            piece.chop(1);
        }
        cursor.insertText(piece);
    };
    auto reset = [&] {
        cursor.endEditBlock();
        document->clear();
        cursor = QTextCursor(document.get());
        cursor.beginEditBlock();
        breaks = {};
        carry.clear();
    };
    const auto outcome = decodeFile(file, result.format.encoding, sink, reset, progress);
    if (outcome == DecodePass::Outcome::Cancelled)
        return result;
    if (outcome != DecodePass::Outcome::Done) {
        result.error = readFailure(file);
        return result;
    }
    if (!carry.isEmpty())
        cursor.insertText(carry);
    cursor.endEditBlock();
    result.format.lineEnding = breaks.ending();
    document->setModified(false);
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
    if (format)
        *format = content->format();
    return true;
}
