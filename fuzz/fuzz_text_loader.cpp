// Reads any bytes as a plain text file, as the text and as the document
// the loader builds, and saves each in the format the loader reports: the
// bytes must come back unchanged. The text saved in any other encoding
// that takes it reads back as the same text.
#include "DocumentFileLoader.h"
#include "LineBreakMarks.h"
#include "RichTextBox.h"
#include "TextFileFormat.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *scratch = nullptr;
RichTextBox *box = nullptr;   // one for all inputs, as a window's

QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = scratch->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        abort();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);   // fonts for the documents, the text box
    static QTemporaryDir dir;
    scratch = &dir;
    static RichTextBox textBox;
    box = &textBox;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = writeFile(QStringLiteral("input.txt"), bytes);

    const auto content = DocumentFileLoader::readPlainText(path);
    if (!content)
        abort();   // every file reads as some text
    const TextFileFormat format = content->format();
    if (format.encode(content->text) != std::optional<QByteArray>(bytes))
        abort();   // saved unchanged, the same bytes

    const auto read = DocumentFileLoader::readDocument(path);
    if (!read.document)
        abort();
    TextFileFormat documentFormat = read.format;
    const QString documentText = LineBreakMarks::plainText(*read.document, documentFormat);
    if (documentText != content->text || documentFormat != format)
        abort();   // the document holds what the text does

    // The way a document window opens a smaller file: into its text box.
    TextFileFormat boxFormat;
    if (!DocumentFileLoader::loadPlainText(path, box, &boxFormat))
        abort();
    const QString boxText = LineBreakMarks::plainText(*box->document(), boxFormat);
    if (boxText != content->text || boxFormat != format)
        abort();   // the box holds what the text does

    using Encoding = TextFileFormat::Encoding;
    for (const Encoding encoding : {Encoding::Utf8Bom, Encoding::Utf16LE, Encoding::Utf16BE, Encoding::Utf32LE,
                                    Encoding::Utf32BE, Encoding::Utf8, Encoding::Windows1252}) {
        TextFileFormat other = format;
        other.encoding = encoding;
        const auto saved = other.encode(content->text);
        if (!saved)
            continue;
        const auto again = DocumentFileLoader::readPlainText(writeFile(QStringLiteral("saved.txt"), *saved));
        if (!again || again->text != content->text || again->lineEnding != format.lineEnding
            || again->lineBreaks != format.lineBreaks)
            abort();   // what a save writes opens as the text saved
    }
    return 0;
}
