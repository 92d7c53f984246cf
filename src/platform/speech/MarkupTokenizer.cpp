/*
 * Splits speech markup into tokens, one for each call of next(), with m_pos standing where the
 * next one begins. The first character decides: a less-than sign goes to tag(), an ampersand to
 * entity(), and the rest is text, cut into runs so that a caller can stop at a sentence or a
 * blank. Offsets count in the caller's string. Reading has to stop at an Error token, since m_pos
 * may still be at the same place and the same error would come again. Nesting is checked by
 * isWellFormed() alone.
 */
#include "MarkupTokenizer.h"

#include <QStringList>

namespace {
// The colon counts as part of a name, so "xml:lang" is read as one.
bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char(':'); }
bool isNameChar(QChar c)
{
    return isNameStart(c) || c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.');
}
bool endsSentence(QChar c) { return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?'); }
}

MarkupTokenizer::MarkupTokenizer(QString text, qint32 from) : m_text(std::move(text)), m_pos(from) {}

MarkupToken MarkupTokenizer::next()
{
    MarkupToken t;
    t.begin = m_pos;
    const qint32 n = m_text.size();
    if (m_pos >= n) {
        t.kind = MarkupToken::End;
        t.end = m_pos;
        return t;
    }
    const QChar c = m_text.at(m_pos);
    if (c == QLatin1Char('<'))
        return tag();
    if (c == QLatin1Char('&'))
        return entity();
    qint32 i = m_pos;
    while (i < n) {
        const QChar d = m_text.at(i);
        if (d == QLatin1Char('<') || d == QLatin1Char('&'))
            break;
        // i is now one past d, so i - 2 below is the character before it. In "Hi. You" the blank
        // is at 3, i is 4 and the full stop at 2, so the first text is "Hi. " with its blank.
        ++i;
        // A text also ends with the blank after a sentence or at a line's
        // end, where a piece of speech may end.
        if (d == QLatin1Char('\n') || (d.isSpace() && i - 2 >= m_pos && endsSentence(m_text.at(i - 2))))
            break;
        // A long run without a sentence end stops at the next blank, and one without blanks at
        // four times the length, but not between the halves of a surrogate pair.
        if (i - m_pos >= TextRun && d.isSpace())
            break;
        if (i - m_pos >= 4 * TextRun && !d.isHighSurrogate())
            break;
    }
    t.kind = MarkupToken::Text;
    t.end = m_pos = i;
    return t;
}

void MarkupTokenizer::skipBlanks()
{
    while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
        ++m_pos;
}

// Moves m_pos only when there is a name. Lower case lets start and end tags match whatever case
// they are written in.
bool MarkupTokenizer::readName(QString *name)
{
    const qint32 start = m_pos;
    if (m_pos >= m_text.size() || !isNameStart(m_text.at(m_pos)))
        return false;
    while (m_pos < m_text.size() && isNameChar(m_text.at(m_pos)))
        ++m_pos;
    *name = m_text.mid(start, m_pos - start).toLower();
    return true;
}

MarkupToken MarkupTokenizer::tag()
{
    MarkupToken t;
    t.begin = m_pos;
    // Error from the start, so each early return below reports broken markup; its end stays 0.
    t.kind = MarkupToken::Error;
    const QStringView rest = QStringView(m_text).mid(m_pos);
    auto skipTo = [&](const QString &terminator, MarkupToken::Kind kind) {
        const qint32 e = m_text.indexOf(terminator, m_pos);
        if (e < 0)
            return t;
        m_pos = e + terminator.size();
        t.kind = kind;
        t.end = m_pos;
        return t;
    };
    // Comments and CDATA must be tested before the plain "!" form further down, which would match
    // them as well and end them at the first greater-than sign.
    if (rest.startsWith(QLatin1String("<!--")))
        return skipTo(QStringLiteral("-->"), MarkupToken::Skipped);
    if (rest.startsWith(QLatin1String("<![CDATA["))) {
        // Character data: spoken as it stands.
        const qint32 e = m_text.indexOf(QLatin1String("]]>"), m_pos);
        if (e < 0)
            return t;
        t.kind = MarkupToken::Text;
        // The token covers the content alone, while m_pos goes past the closing brackets. CDATA at
        // 10 holding "ab" has begin 19 and end 21, and reading goes on at 24.
        t.begin = m_pos + 9;
        t.end = e;
        t.name = QStringLiteral("#cdata");
        m_pos = e + 3;
        return t;
    }
    if (rest.startsWith(QLatin1String("<?")))
        return skipTo(QStringLiteral("?>"), MarkupToken::Skipped);
    if (rest.startsWith(QLatin1String("<!")))
        return skipTo(QStringLiteral(">"), MarkupToken::Skipped);

    ++m_pos;
    bool closing = false;
    if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('/')) {
        closing = true;
        ++m_pos;
    }
    // The name must follow at once, so a bare less-than sign in prose, as in "3 < 4", is an error.
    if (!readName(&t.name))
        return t;
    for (;;) {
        skipBlanks();
        if (m_pos >= m_text.size())
            return t;
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('>')) {
            ++m_pos;
            t.kind = closing ? MarkupToken::EndTag : MarkupToken::StartTag;
            break;
        }
        if (c == QLatin1Char('/') && !closing) {
            if (m_pos + 1 >= m_text.size() || m_text.at(m_pos + 1) != QLatin1Char('>'))
                return t;
            m_pos += 2;
            t.kind = MarkupToken::EmptyTag;
            break;
        }
        // After its name an end tag may have blanks, but no attributes.
        if (closing)
            return t;
        QString key;
        const qint32 keyStart = m_pos;
        if (!readName(&key) || m_pos == keyStart)
            return t;
        skipBlanks();
        if (m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char('='))
            return t;
        ++m_pos;
        skipBlanks();
        if (m_pos >= m_text.size())
            return t;
        const QChar quote = m_text.at(m_pos);
        if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
            return t;
        const qint32 e = m_text.indexOf(quote, m_pos + 1);
        if (e < 0)
            return t;
        QString value = m_text.mid(m_pos + 1, e - m_pos - 1);
        // XML forbids a raw less-than sign in a value; it has to be written as an entity.
        if (value.contains(QLatin1Char('<')))
            return t;
        // Decode the entities of the value.
        QString decoded;
        for (qint32 i = 0; i < value.size(); ++i) {
            if (value.at(i) != QLatin1Char('&')) {
                decoded += value.at(i);
                continue;
            }
            // Reads the value as a text of its own, so i and ent.end both count within the value.
            // i is set to the semicolon, and the loop then steps past it.
            MarkupTokenizer sub(value, i);
            const MarkupToken ent = sub.entity();
            if (ent.kind != MarkupToken::Entity)
                return t;
            decoded += ent.decoded;
            i = ent.end - 1;
        }
        // A repeated name is kept twice; MarkupToken::attribute() returns the first.
        t.attributes.append({key, decoded});
        m_pos = e + 1;
    }
    t.end = m_pos;
    return t;
}

MarkupToken MarkupTokenizer::entity()
{
    MarkupToken t;
    t.begin = m_pos;
    t.kind = MarkupToken::Error;
    const qint32 semi = m_text.indexOf(QLatin1Char(';'), m_pos);
    // The semicolon must be at most 12 characters on, so an ampersand in plain prose is an error,
    // not the start of a long search result.
    if (semi < 0 || semi - m_pos > 12)
        return t;
    const QString name = m_text.mid(m_pos + 1, semi - m_pos - 1);
    char32_t cp = 0;
    // Unlike element names, these are matched in the case given.
    if (name == QLatin1String("lt")) cp = '<';
    else if (name == QLatin1String("gt")) cp = '>';
    else if (name == QLatin1String("amp")) cp = '&';
    else if (name == QLatin1String("quot")) cp = '"';
    else if (name == QLatin1String("apos")) cp = '\'';
    else if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint v = name.startsWith(QLatin1String("#x")) || name.startsWith(QLatin1String("#X"))
                           ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
        // "#65" and "#x41" both give "A". Zero, surrogates and numbers beyond Unicode's last code
        // point are refused.
        if (!ok || v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
            return t;
        cp = v;
    } else {
        return t;
    }
    t.kind = MarkupToken::Entity;
    // Two UTF-16 units for a code point above 0xFFFF.
    t.decoded = QString::fromUcs4(&cp, 1);
    t.end = m_pos = semi + 1;
    return t;
}

// Keeps the names of open elements on a stack; each end tag must match the last of them, and none
// may be left at the end. Plain text and several elements side by side pass. Elements opened
// before from are not known here, so an end tag of theirs makes it false.
bool MarkupTokenizer::isWellFormed(const QString &text, qint32 from)
{
    MarkupTokenizer tokens(text, from);
    QStringList open;
    for (;;) {
        const MarkupToken t = tokens.next();
        switch (t.kind) {
        case MarkupToken::End:
            return open.isEmpty();
        case MarkupToken::Error:
            return false;
        case MarkupToken::StartTag:
            open.append(t.name);
            break;
        case MarkupToken::EndTag:
            if (open.isEmpty() || open.last() != t.name)
                return false;
            open.removeLast();
            break;
        default:
            break;
        }
    }
}
