#include "CaseConversion.h"

namespace {

bool separatesWords(QChar c)
{
    switch (c.unicode()) {
    case 0: case 9: case 10: case 11: case 12: case 13: case 32:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace CaseConversion {

QString lower(const QString &text)
{
    return text.toLower();
}

QString upper(const QString &text)
{
    return text.toUpper();
}

QString wordCase(const QString &text)
{
    const QString lowered = text.toLower();
    QString result;
    result.reserve(lowered.size());
    bool wordStart = true;
    for (int i = 0; i < lowered.size(); ++i) {
        const QChar c = lowered.at(i);
        if (wordStart && c.isHighSurrogate() && i + 1 < lowered.size()) {
            // A letter outside the basic plane keeps its pair together.
            result += lowered.mid(i, 2).toUpper();
            ++i;
        } else if (wordStart) {
            // One character for one: "ß" would otherwise grow to "SS" and
            // shift every offset after it.
            const QString up = QString(c).toUpper();
            result += up.size() == 1 ? up : QString(c);
        } else {
            result += c;
        }
        wordStart = separatesWords(c);
    }
    return result;
}

} // namespace CaseConversion
