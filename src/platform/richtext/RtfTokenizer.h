#pragma once

#include <QByteArrayView>

#include <string_view>

// Splits rich text into groups, control words, escapes and runs of text. It
// never reads past the data and never fails: a truncated control word ends
// where the data ends, numbers too long for an int are clamped, and a
// backslash at the very end is dropped.
class RtfTokenizer
{
public:
    enum class Kind {
        End,
        GroupOpen,
        GroupClose,
        ControlWord,    // word, hasParameter, parameter
        ControlSymbol,  // symbol
        HexByte,        // byte, from \'hh
        Text,           // text: bytes other than \ { } CR LF
    };

    struct Token
    {
        Kind kind = Kind::End;
        std::string_view word;
        bool hasParameter = false;
        int parameter = 0;
        char symbol = 0;
        unsigned char byte = 0;
        std::string_view text;
    };

    explicit RtfTokenizer(QByteArrayView data);

    Token next();

    // Passes over count bytes of binary data (after \binN); fewer when the
    // data ends first.
    void skipBytes(qint64 count);

    // Passes over the rest of the group the last token lies in, nested
    // groups and binary data included, and stops after its closing brace
    // (or at the end). Cheaper than taking it token by token.
    void skipGroup();

    qsizetype position() const { return m_pos; }

private:
    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};
