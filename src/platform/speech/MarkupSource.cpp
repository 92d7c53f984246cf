/*
 * Turns marked-up text into pieces of SSML, each spoken with one voice. next() reads tokens and
 * keeps a stack of scopes whose top is the style in force: a start tag pushes a copy that apply()
 * changes, an end tag pops it. The style is written as wrapping elements, closed and opened again
 * when it changes, so the output's nesting need not follow the input's. seek() sends the skipped
 * tags through the same apply() with a builder it throws away. End tags pop without comparing
 * names, so the text must have passed as well formed before.
 */
#include "MarkupSource.h"

#include "SentenceRules.h"

#include <cmath>

namespace {

// Returns a factor on the stream's rate. A signed percentage builds on the current factor, an
// unsigned one replaces it: at 1.5, "+20%" gives 1.8 and "120%" gives 1.2. A bare number is the
// factor itself if above zero; what can't be read leaves the current one.
double rateFactor(const QString &value, double current)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("x-slow")) return 0.5;
    if (v == QLatin1String("slow")) return 0.75;
    if (v == QLatin1String("medium") || v == QLatin1String("default")) return 1.0;
    if (v == QLatin1String("fast")) return 1.5;
    if (v == QLatin1String("x-fast")) return 2.0;
    bool ok = false;
    if (v.endsWith(QLatin1Char('%'))) {
        const double p = v.chopped(1).toDouble(&ok);
        if (!ok) return current;
        return (v.startsWith(QLatin1Char('+')) || v.startsWith(QLatin1Char('-'))) ? current * (1.0 + p / 100.0) : p / 100.0;
    }
    const double f = v.toDouble(&ok);
    return ok && f > 0 ? f : current;
}

// Keywords replace the current pitch, while percentages and semitones add to it, with or without a
// sign: at 10, both "5%" and "+5%" give 15. Other units, such as Hz, leave it unchanged.
int pitchPercent(const QString &value, int current)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("x-low")) return -30;
    if (v == QLatin1String("low")) return -15;
    if (v == QLatin1String("medium") || v == QLatin1String("default")) return 0;
    if (v == QLatin1String("high")) return 15;
    if (v == QLatin1String("x-high")) return 30;
    bool ok = false;
    if (v.endsWith(QLatin1Char('%'))) {
        const double p = v.chopped(1).toDouble(&ok);
        return ok ? current + int(std::lround(p)) : current;
    }
    if (v.endsWith(QLatin1String("st"))) {
        const double st = v.chopped(2).toDouble(&ok);
        // A semitone raises the frequency by about 5.9 percent, taken as 6 here: "+2st" at 0 gives
        // 12.
        return ok ? current + int(std::lround(st * 6)) : current;
    }
    return current;
}

// Keywords and unsigned numbers replace the current volume, signed numbers and decibels build on
// it: at 100, "20" gives 20 and "+20" gives 120. A percent sign makes no difference.
int volumePercent(const QString &value, int current)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("silent")) return 0;
    if (v == QLatin1String("x-soft")) return 25;
    if (v == QLatin1String("soft")) return 50;
    if (v == QLatin1String("medium") || v == QLatin1String("default")) return 100;
    if (v == QLatin1String("loud")) return 150;
    if (v == QLatin1String("x-loud")) return 200;
    bool ok = false;
    if (v.endsWith(QLatin1String("db"))) {
        const double db = v.chopped(2).toDouble(&ok);
        // Decibels as an amplitude ratio, where 20 dB are a factor of ten: "+6dB" at 100 gives
        // 200, "-6dB" gives 50.
        return ok ? int(std::lround(current * std::pow(10.0, db / 20.0))) : current;
    }
    QString n = v;
    if (n.endsWith(QLatin1Char('%')))
        n.chop(1);
    const double p = n.toDouble(&ok);
    if (!ok)
        return current;
    if (v.startsWith(QLatin1Char('+')) || v.startsWith(QLatin1Char('-')))
        return qBound(0, int(std::lround(current + p)), 200);
    return qBound(0, int(std::lround(p)), 200);
}

// An attribute value as it goes into our own markup: what text content
// cannot send (controls, NUL, lone surrogates) becomes a blank here too.
QString escaped(const QString &value)
{
    QString out = value;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t u = out.at(i).unicode();
        // A whole surrogate pair is stepped over, so the test below meets only lone halves.
        if (QChar::isHighSurrogate(u) && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // Replaced one for one, which keeps the length and the index valid. Tabs and line ends
        // become blanks too.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0xFFFE || u == 0xFFFF || QChar::isSurrogate(u))
            out[i] = QLatin1Char(' ');
    }
    // The ampersand has to go first, or those of the entities put in after it would be escaped
    // again. A single quote may stay, as the values are written in double quotes.
    out.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

} // namespace

MarkupSource::MarkupSource(const QString &text, qint32 from, const QString &voice, int baseRate, VoiceMatcher matcher)
    : m_tokens(text, from), m_text(text), m_baseRate(baseRate), m_matcher(std::move(matcher))
{
    // The root scope carries the caller's voice and stays for good: end tags pop only while more
    // than one scope is left, so current() always has one to return.
    Scope root;
    root.style.voice = voice;
    m_scopes.append(root);
}

// Writes nothing for the default style. Otherwise prosody is outermost, then emphasis, then
// say-as, and closeWrapping has to end them in reverse. The plus sign is written out because it
// makes the pitch a relative one; a minus comes with the number. Rate 1.2, pitch 10 and volume 80
// give "120%", "+10%" and "80".
void MarkupSource::openWrapping(SpeechPieceBuilder &b, qint32 at) const
{
    const MarkupStyle &s = m_scopes.last().style;
    if (!qFuzzyCompare(s.rate, 1.0) || s.pitch != 0 || s.volume != 100)
        b.appendMarkup(QStringLiteral("<prosody rate=\"%1%\" pitch=\"%2%3%\" volume=\"%4%\">")
                           .arg(int(std::lround(s.rate * 100)))
                           .arg(s.pitch < 0 ? QString() : QStringLiteral("+"))
                           .arg(s.pitch)
                           .arg(s.volume),
                       at);
    if (s.emphasis)
        b.appendMarkup("<emphasis>", at);
    if (s.spell)
        b.appendMarkup("<say-as interpret-as=\"characters\">", at);
}

// Takes the style that was opened, since the current one may have changed by now. Its conditions
// must stay the same as in openWrapping, or the piece's elements no longer match.
void MarkupSource::closeWrapping(SpeechPieceBuilder &b, const MarkupStyle &s, qint32 at) const
{
    if (s.spell)
        b.appendMarkup("</say-as>", at);
    if (s.emphasis)
        b.appendMarkup("</emphasis>", at);
    if (!qFuzzyCompare(s.rate, 1.0) || s.pitch != 0 || s.volume != 100)
        b.appendMarkup("</prosody>", at);
}

// Changes the given style in place; breaks, marks and an alias go straight to the builder. Names
// of SAPI and SSML are handled side by side. An unknown element changes nothing, and its content
// is spoken.
void MarkupSource::apply(const MarkupToken &t, MarkupStyle &style, SpeechPieceBuilder &b)
{
    const QString &e = t.name;
    if (e == QLatin1String("voice")) {
        // SAPI describes a voice by required and optional attributes, SSML by name, gender and
        // language. Either way the matcher is given the voice in force as well.
        if (!t.attribute(QStringLiteral("required")).isEmpty() || !t.attribute(QStringLiteral("optional")).isEmpty())
            style.voice = m_matcher.matchAttributes(style.voice, t.attribute(QStringLiteral("required")),
                                                    t.attribute(QStringLiteral("optional")));
        else
            style.voice = m_matcher.match(style.voice, t.attribute(QStringLiteral("name")), t.attribute(QStringLiteral("gender")),
                                          t.attribute(QStringLiteral("xml:lang")));
    } else if (e == QLatin1String("lang")) {
        style.voice = m_matcher.match(style.voice, QString(), QString(), t.attribute(QStringLiteral("langid")));
    } else if (e == QLatin1String("rate")) {
        bool ok = false;
        const int speed = t.attribute(QStringLiteral("speed")).toInt(&ok);
        // Ten steps are a factor of three: speed 5 multiplies the rate by the root of 3, about
        // 1.73, on top of what outer elements have set.
        if (ok)
            style.rate *= std::pow(3.0, qBound(-10, speed, 10) / 10.0);
        const int abs = t.attribute(QStringLiteral("absspeed")).toInt(&ok);
        // absspeed counts on the scale of the base rate, but style.rate is relative to the stream,
        // so the base is taken off: absspeed 5 at base rate 5 gives 1.0.
        if (ok)
            style.rate = std::pow(3.0, (qBound(-10, abs, 10) - m_baseRate) / 10.0);
    } else if (e == QLatin1String("volume")) {
        bool ok = false;
        const int level = t.attribute(QStringLiteral("level")).toInt(&ok);
        if (ok)
            style.volume = qBound(0, level, 100);
    } else if (e == QLatin1String("pitch")) {
        bool ok = false;
        const int middle = t.attribute(QStringLiteral("middle")).toInt(&ok);
        // Five percent for each step: middle 4 adds 20 to the pitch in force, while absmiddle 4
        // sets it to 20.
        if (ok)
            style.pitch += qBound(-10, middle, 10) * 5;
        const int abs = t.attribute(QStringLiteral("absmiddle")).toInt(&ok);
        if (ok)
            style.pitch = qBound(-10, abs, 10) * 5;
    } else if (e == QLatin1String("prosody")) {
        if (!t.attribute(QStringLiteral("rate")).isEmpty())
            style.rate = rateFactor(t.attribute(QStringLiteral("rate")), style.rate);
        if (!t.attribute(QStringLiteral("pitch")).isEmpty())
            style.pitch = pitchPercent(t.attribute(QStringLiteral("pitch")), style.pitch);
        if (!t.attribute(QStringLiteral("volume")).isEmpty())
            style.volume = volumePercent(t.attribute(QStringLiteral("volume")), style.volume);
    } else if (e == QLatin1String("emph") || e == QLatin1String("emphasis")) {
        style.emphasis = true;
    } else if (e == QLatin1String("spell")) {
        style.spell = true;
    } else if (e == QLatin1String("say-as")) {
        const QString how = t.attribute(QStringLiteral("interpret-as")).toLower();
        // Assigned either way, so a say-as of another kind inside a spelled passage turns the
        // spelling off.
        style.spell = how == QLatin1String("characters") || how == QLatin1String("spell-out") || how == QLatin1String("letters");
    } else if (e == QLatin1String("silence") || e == QLatin1String("break")) {
        QString time = t.attribute(QStringLiteral("time"));
        const QString msec = t.attribute(QStringLiteral("msec"));
        // msec wins over time. A value that is no number counts as 0.
        if (!msec.isEmpty())
            time = QString::number(qBound(0, msec.toInt(), 65535)) + QStringLiteral("ms");
        const QString strength = t.attribute(QStringLiteral("strength"));
        // A time goes before a strength; with neither, the length of the break is left to the
        // synthesizer.
        if (!time.isEmpty())
            b.appendMarkup(QStringLiteral("<break time=\"%1\"/>").arg(escaped(time)), t.begin);
        else if (!strength.isEmpty())
            b.appendMarkup(QStringLiteral("<break strength=\"%1\"/>").arg(escaped(strength)), t.begin);
        else
            b.appendMarkup("<break/>", t.begin);
    } else if (e == QLatin1String("bookmark") || e == QLatin1String("mark")) {
        const QString name = t.attribute(e == QLatin1String("mark") ? QStringLiteral("name") : QStringLiteral("mark"));
        b.appendMarkup(QStringLiteral("<mark name=\"%1\"/>").arg(escaped(name)), t.begin);
    } else if (e == QLatin1String("sub")) {
        // The alias is spoken in place of the content.
        const QString alias = t.attribute(QStringLiteral("alias"));
        // The alias has no place of its own in the caller's text, so each character is sent with
        // the tag's start as its position. A surrogate pair goes in one call, to keep its halves
        // together.
        for (qsizetype i = 0; i < alias.size(); ++i) {
            const qsizetype n = alias.at(i).isHighSurrogate() && i + 1 < alias.size() ? 2 : 1;
            b.appendText(QStringView(alias).mid(i, n), t.begin);
            i += n - 1;
        }
        // Inner scopes copy this flag, so text in elements nested here is silent too.
        style.silent = true;
    } else if (e == QLatin1String("desc")) {
        style.silent = true;
    }
}

// Goes forward only; a position already passed changes nothing. One inside a tag takes effect
// behind that tag, which is read whole.
void MarkupSource::seek(qint32 position)
{
    SpeechPieceBuilder unused(true);
    while (!m_atEnd && m_tokens.position() < position) {
        const qint32 at = m_tokens.position();
        const MarkupToken t = m_tokens.next();
        if (t.kind == MarkupToken::End || t.kind == MarkupToken::Error) {
            m_atEnd = true;
        } else if (t.kind == MarkupToken::Text && t.end > position) {
            // Cuts the text: the new tokenizer stands exactly at position, which ends the loop.
            m_tokens = MarkupTokenizer(m_text, position);
        } else if (t.kind == MarkupToken::Entity && t.end > position) {
            // An entity can't be cut, so it is read again from its start and spoken whole. The
            // return is needed, as the tokenizer now stands before position and the loop would go
            // round for ever.
            m_tokens = MarkupTokenizer(m_text, at);
            return;
        } else if (t.kind == MarkupToken::StartTag) {
            m_scopes.append(Scope{t.name, current()});
            apply(t, current(), unused);
        } else if (t.kind == MarkupToken::EmptyTag) {
            apply(t, current(), unused);
        } else if (t.kind == MarkupToken::EndTag && m_scopes.size() > 1) {
            m_scopes.removeLast();
        }
    }
    // Set here so that the caller isn't led to ask for one more piece without text.
    if (m_tokens.position() >= m_text.size())
        m_atEnd = true;
}

// Collects tokens up to the end of the text, a change of voice after some text, or a good place to
// stop once the piece is long enough. If only markup is left, the piece has length 0.
SpeechPiece MarkupSource::next()
{
    SpeechPieceBuilder b(true);
    qint32 at = m_tokens.position();
    b.appendMarkup("<speak>", at);
    // The style whose elements are open in the output right now; it lags behind current() until
    // they are written anew.
    MarkupStyle open = current();
    openWrapping(b, at);
    QString voice = open.voice;
    qint32 first = -1, last = -1;
    bool hasText = false;

    for (;;) {
        const MarkupToken t = m_tokens.next();
        at = t.begin;
        if (t.kind == MarkupToken::End || t.kind == MarkupToken::Error) {
            m_atEnd = true;
            break;
        }
        if (t.kind == MarkupToken::Skipped)
            continue;
        if (t.kind == MarkupToken::Text || t.kind == MarkupToken::Entity) {
            at = t.end;
            // Silent text is used up, but neither sent nor counted in the piece's start and
            // length.
            if (current().silent)
                continue;
            if (t.kind == MarkupToken::Text)
                b.appendText(QStringView(m_text).mid(t.begin, t.end - t.begin), t.begin, m_text);
            else
                b.appendText(t.decoded, t.begin);
            // first and last enclose the text without the blanks around it, last being exclusive.
            // An entity counts whole: one of five characters at 10 gives first 10 and last 15.
            for (qint32 i = t.begin; i < t.end; ++i)
                if (!m_text.at(i).isSpace() || t.kind == MarkupToken::Entity) {
                    if (first < 0)
                        first = i;
                    last = t.kind == MarkupToken::Entity ? t.end : i + 1;
                    if (t.kind == MarkupToken::Entity)
                        break;
                }
            hasText = true;
            const bool blankEnd = t.kind == MarkupToken::Text && t.end > t.begin && m_text.at(t.end - 1).isSpace();
            // At a sentence's or a line's end; a long sentence at a blank.
            const bool sentenceEnd = blankEnd && last > 0
                                     && (SentenceRules::endsAt(m_text, last - 1) || m_text.at(t.end - 1) == QLatin1Char('\n'));
            // With MaxPiece at 400, a piece stops past 400 code points at a sentence or line end,
            // past 800 at a blank and past 1600 after whatever token comes. It is tested between
            // tokens, so a piece can run over by part of one.
            if ((b.codePoints() > MaxPiece && sentenceEnd) || (b.codePoints() > 2 * MaxPiece && blankEnd)
                || b.codePoints() > 4 * MaxPiece)
                break;
            continue;
        }
        if (t.kind == MarkupToken::StartTag) {
            m_scopes.append(Scope{t.name, current()});
            apply(t, current(), b);
        } else if (t.kind == MarkupToken::EmptyTag) {
            // SAPI's empty tags (<rate speed="5"/>) change the rest of their scope.
            apply(t, current(), b);
        } else if (t.kind == MarkupToken::EndTag && m_scopes.size() > 1) {
            m_scopes.removeLast();
        }
        at = t.end;
        // The tag is already used up and its scope is on the stack, so the next call starts with
        // the new voice. Before any text the piece simply takes that voice over.
        if (current().voice != voice) {
            if (hasText)
                break;   // the next piece speaks with the new voice
            voice = current().voice;
        }
        // The old elements end at the tag's start and the new ones begin at its end.
        if (!current().sameWrapping(open)) {
            closeWrapping(b, open, t.begin);
            open = current();
            openWrapping(b, t.end);
        }
    }
    // Closes what was opened: after a break for a new voice, current() is already the next piece's
    // style.
    closeWrapping(b, open, at);
    b.appendMarkup("</speak>", at);
    SpeechPiece piece = b.take(at);
    piece.voiceName = voice;
    piece.start = first < 0 ? at : first;
    piece.length = first < 0 ? 0 : last - first;
    // As for plain text: a piece that ends a sentence or a paragraph keeps
    // the pause after it, which the synthesizer drops at the end of a text.
    if (first >= 0) {
        // The blanks after it may open the next piece.
        qint32 blanks = last;
        while (blanks < m_text.size() && m_text.at(blanks).isSpace())
            ++blanks;
        // Two line ends among the blanks mean an empty line, and so a new paragraph.
        piece.paragraphEnd = QStringView(m_text).mid(last, blanks - last).count(QLatin1Char('\n')) >= 2;
        piece.endPause = m_atEnd || piece.paragraphEnd || SentenceRules::endsAt(m_text, last - 1);
    }
    return piece;
}
