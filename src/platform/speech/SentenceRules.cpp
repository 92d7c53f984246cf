#include "SentenceRules.h"

#include "MarkupTokenizer.h"

#include <QString>

namespace {

bool isMark(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?') || c == QChar(0x2026);
}

bool isClosing(QChar c)
{
    switch (c.unicode()) {
    case '"': case '\'': case ')': case ']':
    case 0x00BB: case 0x00AB: case 0x201C: case 0x201D: case 0x2019: case 0x203A: case 0x2039:
        return true;
    default:
        return false;
    }
}

bool isOpening(QChar c)
{
    switch (c.unicode()) {
    case '"': case '\'': case '(': case '[':
    case 0x00BB: case 0x00AB: case 0x201E: case 0x201C: case 0x201A: case 0x2018: case 0x203A: case 0x2039:
        return true;
    default:
        return false;
    }
}

// What spokenText() puts in place of a tag: it stands for nothing, as
// the synthesizer reads a tag ("Ende.<break/>Neu" ends no sentence).
constexpr char16_t kTag = 0xFFFF;

// Past a tag at i, in raw markup or as spokenText() marks it; i if none.
qint32 pastTag(QStringView text, qint32 i)
{
    const qint32 n = qint32(text.size());
    if (i < n && text[i] == QChar(kTag)) {
        while (i < n && text[i] == QChar(kTag))
            ++i;
        return i;
    }
    if (i < n && text[i] == QLatin1Char('<')) {
        const qsizetype close = text.indexOf(QLatin1Char('>'), i);
        return close < 0 ? n : qint32(close) + 1;
    }
    return i;
}

// A blank within a line: what the synthesizer may see between an
// abbreviation and the next word.
bool isInlineBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

qint32 skipBlanks(QStringView text, qint32 i)
{
    while (i < text.size() && (text[i].isSpace() || text[i] == QChar(kTag)))
        ++i;
    return i;
}

// The start of the run of letters (or of digits) that ends before end.
qint32 runStart(QStringView text, qint32 end, bool digits)
{
    qint32 b = end;
    while (b > 0 && (digits ? text[b - 1].isDigit() : text[b - 1].isLetter()))
        --b;
    return b;
}

QStringView wordAt(QStringView text, qint32 i)
{
    qint32 e = i;
    while (e < text.size() && text[e].isLetter())
        ++e;
    return text.mid(i, e - i);
}

// After the full stop at dot: the number before it, if it is one a date's
// ordinal could be ("3." of "am 3. Mai"), and the word after it.
bool isOrdinalBeforeMonth(QStringView text, qint32 dot, qint32 next)
{
    const qint32 b = runStart(text, dot, true);
    if (dot - b < 1 || dot - b > 2 || (b > 0 && text[b - 1].isLetterOrNumber()))
        return false;
    return next < text.size() && text[next].isUpper();
}

} // namespace

bool SentenceRules::isAbbreviation(QStringView word)
{
    // A single letter is an initial or part of "z. B.", "u. a.", "S. 5";
    // "usw." and "etc." often end a sentence and are left to the rule.
    if (word.size() == 1)
        return true;
    static const char *const list[] = {
        "Dr", "Prof", "Nr", "ca", "bzw", "vgl", "Hr", "Hrn", "Fr", "St", "Str", "Mio", "Mrd", "evtl", "ggf",
        "inkl", "zzgl", "exkl", "sog", "Abb", "Bd", "Jh", "Jhd", "Tel", "Dipl", "Ing", "Mag", "geb", "gest",
        "Jan", "Feb", "Apr", "Jun", "Jul", "Aug", "Sep", "Sept", "Okt", "Nov", "Dez", "Mr", "Mrs", "Ms",
        "vs", "Chr", "Kap", "Abs", "Tsd", "bspw", "insb", "einschl", "ehem", "Hbf", "Ziff", "Anm", "Hrsg"};
    for (const char *a : list)
        if (word.compare(QLatin1String(a), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool SentenceRules::isMonth(QStringView word)
{
    static const char *const months[] = {"Januar", "Jänner", "Februar", "März", "April", "Mai", "Juni", "Juli",
                                         "August", "September", "Oktober", "November", "Dezember", "Jan", "Feb",
                                         "Apr", "Jun", "Jul", "Aug", "Sep", "Sept", "Okt", "Nov", "Dez"};
    for (const char *m : months)
        if (word.compare(QString::fromUtf8(m), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool SentenceRules::endsAt(QStringView text, qint32 i)
{
    const qint32 n = qint32(text.size());
    if (i < 0 || i >= n)
        return false;
    const QChar c = text[i];
    if (c == QLatin1Char('\n'))
        return true;
    // The mark, then closing quotes; the sentence ends at the last of them.
    qint32 mark = i;
    while (mark >= 0 && isClosing(text[mark]))
        --mark;
    if (mark < 0 || !isMark(text[mark]))
        return false;
    if (i + 1 < n && (isClosing(text[i + 1]) || isMark(text[i + 1])))
        return false;
    // Tags right after the mark count for nothing: a blank must follow them.
    qint32 k = i + 1;
    for (qint32 past = pastTag(text, k); past != k; past = pastTag(text, k))
        k = past;
    if (k < n && !text[k].isSpace())
        return false;
    if (text[mark] != QLatin1Char('.'))
        return true;
    // A full stop: the next word tells.
    while (k < n) {
        if (text[k] == QLatin1Char('\n'))
            return true;
        const qint32 past = pastTag(text, k);
        if (past != k)
            k = past;
        else if (text[k].isSpace())
            ++k;
        else
            break;
    }
    while (k < n && isOpening(text[k]))
        ++k;
    if (k >= n)
        return true;
    if (text[k].isLower())
        return false;
    const qint32 wordBegin = runStart(text, mark, false);
    if (wordBegin < mark && (wordBegin == 0 || !text[wordBegin - 1].isDigit())
        && isAbbreviation(text.mid(wordBegin, mark - wordBegin)))
        return false;
    if (isOrdinalBeforeMonth(text, mark, k) && isMonth(wordAt(text, k)))
        return false;
    return true;
}

qint32 SentenceRules::startOf(QStringView text, qint32 position, qint32 first)
{
    qint32 i = qBound<qint32>(first, position, qint32(text.size()));
    while (i > first && !endsAt(text, i - 1))
        --i;
    return qMax(first, skipBlanks(text, i));
}

qint32 SentenceRules::nextStart(QStringView text, qint32 position)
{
    const qint32 n = qint32(text.size());
    qint32 i = qMax(0, position);
    while (i < n && !endsAt(text, i))
        ++i;
    return qMin(n, skipBlanks(text, i + 1));
}

qint32 SentenceRules::previousStart(QStringView text, qint32 start, qint32 first)
{
    // Back over the blanks (and tags) and the end mark, into the sentence before.
    qint32 back = qMin<qint32>(start, qint32(text.size())) - 1;
    while (back > first && (text[back].isSpace() || text[back] == QChar(kTag)))
        --back;
    return startOf(text, back, first);
}

qint32 SentenceRules::endOf(QStringView text, qint32 start)
{
    const qint32 n = qint32(text.size());
    qint32 e = qMax(0, start);
    while (e < n && !endsAt(text, e))
        ++e;
    if (e < n)
        ++e;
    while (e > start && text[e - 1].isSpace())
        --e;
    return e;
}

char32_t SentenceRules::forSynthesizer(QStringView text, qint32 i)
{
    const QChar c = text[i];
    if (isInlineBlank(c)) {
        // The blanks after an abbreviation's full stop, where the
        // synthesizer would end a sentence: a no-break space keeps it going.
        qint32 b = i;
        while (b > 0 && isInlineBlank(text[b - 1]))
            --b;
        if (b == 0 || text[b - 1] != QLatin1Char('.') || endsAt(text, b - 1))
            return c.unicode();
        qint32 k = i;
        while (k < text.size() && isInlineBlank(text[k]))
            ++k;
        if (k >= text.size() || text[k].isLower() || (b >= 2 && text[b - 2].isDigit()))
            return c.unicode();
        return 0xA0;
    }
    if (c.isUpper() && i >= 2) {
        // A month after an ordinal: in lower case the synthesizer reads
        // "am dritten Mai" instead of ending a sentence after "drei".
        qint32 b = i;
        while (b > 0 && isInlineBlank(text[b - 1]))
            --b;
        if (b == i || b == 0 || text[b - 1] != QLatin1Char('.') || endsAt(text, b - 1))
            return c.unicode();
        if (b >= 2 && text[b - 2].isDigit())
            return c.toLower().unicode();
    }
    return c.unicode();
}

QString SentenceRules::spokenText(const QString &text, qint32 markupFrom)
{
    QString out = text;
    if (markupFrom < 0 || markupFrom >= text.size())
        return out;
    MarkupTokenizer tokens(text, markupFrom);
    for (;;) {
        const MarkupToken t = tokens.next();
        if (t.kind == MarkupToken::End || t.kind == MarkupToken::Error || t.end <= t.begin)
            break;
        if (t.kind == MarkupToken::Text)
            continue;
        const QChar fill = t.kind == MarkupToken::Entity && !t.decoded.isEmpty() ? t.decoded.at(0) : QChar(kTag);
        for (qint32 i = t.begin; i < t.end; ++i)
            out[i] = fill;
    }
    return out;
}
