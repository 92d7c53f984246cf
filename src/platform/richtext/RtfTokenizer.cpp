/*
 * Scans the buffer once from front to back, with one position that next(), skipBytes() and
 * skipGroup() all move. Each call to next() returns one token, passing bytes that yield none, and
 * keeps returning End once the data is used up. Group depth is not tracked and control words are
 * not interpreted here, so the caller matches braces itself and calls skipBytes() right after a
 * \bin token. The word and text views point into the caller's buffer, which must outlive them.
 */
#include "RtfTokenizer.h"

#include <climits>

namespace {
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Gives -1 for a byte that is no hex digit, which next() takes as a broken escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Control words are at most 32 letters; a longer run is still one word.
constexpr qsizetype LongestWord = 32;
}

RtfTokenizer::RtfTokenizer(QByteArrayView data)
    : m_data(data.data())
    , m_size(data.size())
{
}

RtfTokenizer::Token RtfTokenizer::next()
{
    Token token;
    while (m_pos < m_size) {
        const char c = m_data[m_pos];
        if (c == '{') {
            ++m_pos;
            token.kind = Kind::GroupOpen;
            return token;
        }
        if (c == '}') {
            ++m_pos;
            token.kind = Kind::GroupClose;
            return token;
        }
        // Bare line breaks are not content, so text that spans one arrives as two Text tokens.
        if (c == '\r' || c == '\n') {
            ++m_pos;
            continue;
        }
        if (c != '\\') {
            const qsizetype start = m_pos;
            while (m_pos < m_size) {
                const char d = m_data[m_pos];
                if (d == '\\' || d == '{' || d == '}' || d == '\r' || d == '\n')
                    break;
                ++m_pos;
            }
            token.kind = Kind::Text;
            token.text = std::string_view(m_data + start, size_t(m_pos - start));
            return token;
        }

        ++m_pos;   // the backslash
        if (m_pos >= m_size)
            break;
        const char first = m_data[m_pos];
        if (isLetter(first)) {
            const qsizetype start = m_pos;
            while (m_pos < m_size && isLetter(m_data[m_pos]))
                ++m_pos;
            token.kind = Kind::ControlWord;
            // The view is cut to the limit, but the position has passed the whole run, so surplus
            // letters do not turn into text.
            token.word = std::string_view(m_data + start, size_t(std::min(m_pos - start, LongestWord)));
            bool negative = false;
            // A hyphen belongs to the number only when a digit follows; in "\b-x" the "-x" stays
            // text.
            if (m_pos < m_size && m_data[m_pos] == '-' && m_pos + 1 < m_size && isDigit(m_data[m_pos + 1])) {
                negative = true;
                ++m_pos;
            }
            if (m_pos < m_size && isDigit(m_data[m_pos])) {
                long long value = 0;
                while (m_pos < m_size && isDigit(m_data[m_pos])) {
                    // Digits past the limit are still consumed but no longer added, so value
                    // cannot overflow however long the number is.
                    if (value <= INT_MAX)
                        value = value * 10 + (m_data[m_pos] - '0');
                    ++m_pos;
                }
                if (value > INT_MAX)
                    value = INT_MAX;
                token.hasParameter = true;
                token.parameter = int(negative ? -value : value);
            }
            // One space ends the word and is swallowed; a second one is text.
            if (m_pos < m_size && m_data[m_pos] == ' ')
                ++m_pos;
            return token;
        }
        if (first == '\'') {
            ++m_pos;
            const int high = m_pos < m_size ? hexValue(m_data[m_pos]) : -1;
            const int low = m_pos + 1 < m_size ? hexValue(m_data[m_pos + 1]) : -1;
            if (high < 0 || low < 0) {
                // A broken escape: the characters after it are text again.
                continue;
            }
            m_pos += 2;
            token.kind = Kind::HexByte;
            // For \'e9 this is 14 * 16 + 9 = 233.
            token.byte = (unsigned char)(high * 16 + low);
            return token;
        }
        // Takes only one byte: of an escaped CR LF the LF is left for the next call, which skips
        // it, so the pair gives one mark.
        ++m_pos;
        token.kind = Kind::ControlSymbol;
        // A backslash before a line break is a paragraph mark.
        token.symbol = (first == '\r' || first == '\n') ? '\n' : first;
        return token;
    }
    token.kind = Kind::End;
    return token;
}

void RtfTokenizer::skipBytes(qint64 count)
{
    if (count <= 0)
        return;
    // Compares with the bytes left rather than adding first, so a huge count cannot overflow the
    // position.
    m_pos = count >= m_size - m_pos ? m_size : m_pos + qsizetype(count);
}

void RtfTokenizer::skipGroup()
{
    // Starts at 1 because the group's opening brace has already been read.
    qsizetype depth = 1;
    while (m_pos < m_size) {
        const char c = m_data[m_pos++];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0)
                return;
        } else if (c == '\\' && m_pos < m_size) {
            const char d = m_data[m_pos];
            // The fourth byte must exist and be no letter, so that a longer word starting with
            // "bin" is not taken for \bin.
            if (d == 'b' && m_size - m_pos > 3 && m_data[m_pos + 1] == 'i' && m_data[m_pos + 2] == 'n'
                && !isLetter(m_data[m_pos + 3])) {
                // \binN: N raw bytes that may hold braces.
                m_pos += 3;
                long long count = 0;
                while (m_pos < m_size && isDigit(m_data[m_pos])) {
                    if (count <= INT_MAX)
                        count = count * 10 + (m_data[m_pos] - '0');
                    ++m_pos;
                }
                if (m_pos < m_size && m_data[m_pos] == ' ')
                    ++m_pos;
                skipBytes(count);
            } else {
                ++m_pos;   // an escaped brace or backslash is no group mark
            }
        }
    }
}
