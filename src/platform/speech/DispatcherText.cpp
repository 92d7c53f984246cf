#include "DispatcherText.h"

#include "SentenceRules.h"
#include "SpeechTextSource.h"

#include <algorithm>

namespace {

// What SentenceRules::spokenText puts in place of a tag.
constexpr char16_t kTag = 0xFFFF;

bool separates(QChar c)
{
    return c.isSpace() || c.unicode() == kTag;
}

} // namespace

DispatcherText::DispatcherText(const QString &text, qint32 flags)
    : m_text(text), m_spoken(SpeechTextSource::sentenceText(text, flags))
{
    const qint32 n = size();
    qint32 i = 0;
    while (i < n) {
        while (i < n && separates(m_spoken.at(i)))
            ++i;
        const qint32 start = i;
        while (i < n && !separates(m_spoken.at(i)))
            ++i;
        if (i > start)
            m_words.append(Span{start, i - start});
    }
}

int DispatcherText::wordOfMark(const QString &mark) const
{
    bool ok = false;
    const int index = mark.startsWith(QLatin1Char('w')) ? mark.mid(1).toInt(&ok) : -1;
    return ok && index >= 0 && index < m_words.size() ? index : -1;
}

void DispatcherText::appendWord(QByteArray &out, const Span &word) const
{
    QString chars;
    for (qint32 i = word.start; i < word.start + word.length; ++i) {
        QChar c = m_spoken.at(i);
        // An entity's characters all stand for its one character: it is
        // sent once, at the entity's "&".
        if (c != m_text.at(i) && m_text.at(i) != QLatin1Char('&'))
            continue;
        // As the synthesizer is to read it ("am 3. Mai": the month in
        // lower case, so that the ordinal ends no sentence).
        const char32_t read = SentenceRules::forSynthesizer(m_spoken, i);
        if (read < 0x10000 && !c.isSurrogate())
            c = QChar(char16_t(read));
        if (c.isHighSurrogate() && i + 1 < word.start + word.length && m_spoken.at(i + 1).isLowSurrogate()) {
            chars += c;
            chars += m_spoken.at(++i);
            continue;
        }
        if (c.isSurrogate() || (c.category() == QChar::Other_Control)) {
            chars += QLatin1Char(' ');
            continue;
        }
        switch (c.unicode()) {
        case '&': chars += QLatin1String("&amp;"); break;
        case '<': chars += QLatin1String("&lt;"); break;
        case '>': chars += QLatin1String("&gt;"); break;
        case '"': chars += QLatin1String("&quot;"); break;
        default: chars += c;
        }
    }
    out += chars.toUtf8();
}

DispatcherText::Message DispatcherText::message(qint32 from, qint32 maxChars, bool wordMarks) const
{
    Message m;
    from = qBound(0, from, size());
    const auto first = std::lower_bound(m_words.begin(), m_words.end(), from,
                                        [](const Span &w, qint32 at) { return w.start < at; });
    if (first == m_words.end())
        return m;
    qint32 end = from;
    do
        end = SentenceRules::nextStart(m_spoken, end);
    while (end < size() && end - from < maxChars);
    m.start = from;
    m.end = end;
    m.firstWord = int(first - m_words.begin());
    // Each sentence is an <s> of its own: espeak-ng's module drops a mark
    // that follows a sentence's end within one, and the first word of every
    // sentence would go unhighlighted.
    m.ssml = "<speak><s>";
    qint32 sentenceEnd = SentenceRules::nextStart(m_spoken, from);
    for (auto w = first; w != m_words.end() && w->start < end; ++w) {
        if (w != first) {
            if (w->start >= sentenceEnd) {
                m.ssml += "</s> <s>";
                while (sentenceEnd <= w->start && sentenceEnd < size())
                    sentenceEnd = SentenceRules::nextStart(m_spoken, sentenceEnd);
            } else {
                // The blank as the synthesizer is to read it: a no-break
                // space after an abbreviation ends no sentence.
                const qint32 gap = (w - 1)->start + (w - 1)->length;
                const char32_t blank = SentenceRules::forSynthesizer(m_spoken, gap);
                m.ssml += blank == 0xA0 ? QByteArray("\xC2\xA0") : QByteArray(" ");
            }
        }
        if (wordMarks)
            m.ssml += "<mark name=\"w" + QByteArray::number(int(w - m_words.begin())) + "\"/>";
        appendWord(m.ssml, *w);
        ++m.words;
    }
    m.ssml += "</s></speak>";
    return m;
}

DispatcherText::Span DispatcherText::sentenceAt(qint32 from) const
{
    from = qBound(0, from, size());
    const auto first = std::lower_bound(m_words.begin(), m_words.end(), from,
                                        [](const Span &w, qint32 at) { return w.start < at; });
    if (first == m_words.end())
        return Span{from, 0};
    const qint32 end = SentenceRules::nextStart(m_spoken, from);
    qint32 last = first->start + first->length;
    for (auto w = first; w != m_words.end() && w->start < end; ++w)
        last = w->start + w->length;
    return Span{first->start, last - first->start};
}

qint32 DispatcherText::sentenceFrom(qint32 position, int count, int *moved) const
{
    qint32 at = SentenceRules::startOf(m_spoken, qBound(0, position, size()));
    int went = 0;
    for (; went < count && at < size(); ++went)
        at = SentenceRules::nextStart(m_spoken, at);
    for (; went > count && at > 0; --went)
        at = SentenceRules::previousStart(m_spoken, at);
    if (moved)
        *moved = went < 0 ? -went : went;
    return at;
}
