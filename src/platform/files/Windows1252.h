#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

// The Windows-1252 code page, one table for the plain text files and for
// rich text alike. The five bytes the page leaves unassigned keep their
// Latin-1 meaning, so that every byte stands for a character and the
// character for the byte again.
class Windows1252
{
public:
    static char16_t toUnicode(unsigned char byte);
    // The byte that stands for c, or -1.
    static int fromUnicode(char16_t c);

    // Every byte one character.
    static QString decode(QByteArrayView bytes);
    // No value when a character has no byte here.
    static std::optional<QByteArray> encode(QStringView text);
};
