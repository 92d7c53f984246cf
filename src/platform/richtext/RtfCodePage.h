#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <array>
#include <memory>

// Decodes the 8-bit text of rich text in one Windows code page. Single-byte
// pages go through a table; the double-byte Asian pages through a decoder
// that keeps a lead byte until its trail byte comes. An unknown page reads
// as Windows-1252, the rich text default.
class RtfCodePage
{
public:
    explicit RtfCodePage(int codePage);

    int number() const { return m_number; }
    void decode(QByteArrayView bytes, QString &out);

    // The code page a font's \fcharset stands for; 0 when the charset names
    // none (the document's own page applies).
    static int fromCharset(int charset);

private:
    int m_number;
    bool m_table = false;
    std::array<char16_t, 256> m_chars{};
    std::unique_ptr<QStringDecoder> m_decoder;
};
