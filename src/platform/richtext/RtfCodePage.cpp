/*
 * Finds how to decode one code page and keeps the answer for the object's life. The constructor
 * asks Qt for a decoder by a list of names; a single-byte page's decoder fills m_chars and is then
 * dropped, so decode() either reads the table or holds a decoder, not both. Output is appended to
 * the caller's string.
 */
#include "RtfCodePage.h"

#include "Windows1252.h"

#include <QByteArrayList>

namespace {
bool isDoubleByte(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

std::unique_ptr<QStringDecoder> decoderFor(int codePage)
{
    QList<QByteArray> names;
    switch (codePage) {
    case 932: names = {"Shift_JIS"}; break;
    case 936: names = {"GBK"}; break;
    case 949: names = {"windows-949", "EUC-KR"}; break;
    case 950: names = {"Big5"}; break;
    case 1361: names = {"johab"}; break;
    case 10000: names = {"macintosh"}; break;
    case 20866: names = {"KOI8-R"}; break;
    case 65001: names = {"UTF-8"}; break;
    default: break;
    }
    const QByteArray number = QByteArray::number(codePage);
    // Page 1250 is tried as windows-1250, cp1250 and ibm-1250, after any special name above; the
    // first one Qt accepts is taken.
    names << "windows-" + number << "cp" + number << "ibm-" + number;
    for (const QByteArray &name : names) {
        auto decoder = std::make_unique<QStringDecoder>(name.constData());
        if (decoder->isValid())
            return decoder;
    }
    return nullptr;
}
}

RtfCodePage::RtfCodePage(int codePage)
    : m_number(codePage)
{
    if (codePage != 1252 && codePage > 0)
        m_decoder = decoderFor(codePage);
    // One byte at a time cannot stand for the characters of UTF-8 or the double-byte pages, so
    // those keep their decoder.
    if (m_decoder && !isDoubleByte(codePage) && codePage != 65001) {
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString s = m_decoder->decode(QByteArrayView(&byte, 1));
            m_chars[b] = s.size() == 1 ? s.at(0).unicode() : char16_t(0xfffd);
            // What one byte leaves behind in the decoder must not change how the next reads.
            m_decoder->resetState();
        }
        m_decoder.reset();
        m_table = true;
        return;
    }
    if (!m_decoder) {
        // number() then says 1252, not the page asked for.
        m_number = 1252;
        for (int b = 0; b < 256; ++b)
            m_chars[b] = Windows1252::toUnicode((unsigned char)b);
        m_table = true;
    }
}

void RtfCodePage::decode(QByteArrayView bytes, QString &out)
{
    if (m_table) {
        const qsizetype start = out.size();
        // Sized once ahead: one byte gives one UTF-16 unit here.
        out.resize(start + bytes.size());
        char16_t *to = reinterpret_cast<char16_t *>(out.data()) + start;
        for (const char b : bytes)
            *to++ = m_chars[(unsigned char)b];
        return;
    }
    out += m_decoder->decode(bytes);
}

int RtfCodePage::fromCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;   // 1 default, 2 symbol and the rest: the document's page
    }
}
