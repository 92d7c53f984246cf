// Reads any bytes as rich text, writes what it read and reads that again.
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);   // fonts for the formats
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument doc;
    QTextCursor cursor(&doc);
    // Most inputs lack the header; give it to them, so the reader reads them.
    if (!RtfReader::read(bytes, cursor, size % 2 == 0))
        RtfReader::read(QByteArray("{\\rtf1 ") + bytes, cursor, size % 2 == 0);

    const QByteArray written = RtfWriter::write(doc);
    QTextDocument again;
    QTextCursor againCursor(&again);
    if (!RtfReader::read(written, againCursor))
        abort();   // the writer's own output is always rich text
    if (again.toRawText() != doc.toRawText())
        abort();   // nor does it lose or add characters
    return 0;
}
