#include "LineBreakTable.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

void LineBreakTable::rebuild(const QTextDocument &doc)
{
    m_breaks.clear();
    m_soft.clear();
    scan(doc, 0, doc.characterCount(), m_breaks, m_soft);
    m_charCount = doc.characterCount();
    m_blockCount = doc.blockCount();
}

void LineBreakTable::rebuildFromBlocks(const QTextDocument &doc)
{
    m_breaks.clear();
    m_soft.clear();
    m_breaks.reserve(size_t(doc.blockCount()));
    int end = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        end += block.length();
        if (block.next().isValid())
            m_breaks.push_back(end - 1);
    }
    m_charCount = doc.characterCount();
    m_blockCount = doc.blockCount();
}

void LineBreakTable::update(const QTextDocument &doc, int from, int removed, int added)
{
    const int delta = added - removed;
    // Replacing the whole text (setPlainText, clear) is reported with the
    // final separator counted in or out; reading the new text is the same
    // work as scanning the change.
    if (from < 0 || removed < 0 || added < 0
        || (from == 0 && removed >= m_charCount - 1)
        || m_charCount + delta != doc.characterCount()) {
        rebuild(doc);
        return;
    }
    auto shift = [&](std::vector<int> &v, const std::vector<int> &fresh) {
        auto lo = std::lower_bound(v.begin(), v.end(), from);
        auto hi = std::lower_bound(lo, v.end(), from + removed);
        lo = v.erase(lo, hi);
        if (delta != 0)
            for (auto it = lo; it != v.end(); ++it)
                *it += delta;
        v.insert(lo, fresh.begin(), fresh.end());
    };
    std::vector<int> breaks, soft;
    scan(doc, from, from + added, breaks, soft);
    shift(m_breaks, breaks);
    shift(m_soft, soft);
    m_charCount = doc.characterCount();
    m_blockCount = doc.blockCount();
    // Qt reports some changes in a way that fits more than one edit (a
    // replacement as a removal, a change a place early or not at all, all
    // with the right character count): the blocks around the change are
    // read again, and a table that disagrees there is built anew.
    if (!consistent(doc) || !agreesAround(doc, from, from + added))
        rebuild(doc);
}

bool LineBreakTable::agreesAround(const QTextDocument &doc, int from, int to) const
{
    const QTextBlock first = doc.findBlock(from);
    const QTextBlock last = doc.findBlock(std::max(from, to));
    if (!first.isValid() || !last.isValid())
        return false;
    const int lo = first.position();
    const int hi = last.position() + last.length();
    std::vector<int> breaks, soft;
    scan(doc, lo, hi, breaks, soft);
    const auto same = [lo, hi](const std::vector<int> &kept, const std::vector<int> &read) {
        const auto begin = std::lower_bound(kept.begin(), kept.end(), lo);
        const auto end = std::lower_bound(begin, kept.end(), hi);
        return std::equal(begin, end, read.begin(), read.end());
    };
    return same(m_breaks, breaks) && same(m_soft, soft);
}

bool LineBreakTable::matches(const QTextDocument &doc) const
{
    return m_charCount == doc.characterCount() && m_blockCount == doc.blockCount();
}

bool LineBreakTable::consistent(const QTextDocument &doc) const
{
    return matches(doc)
        && m_breaks.size() == size_t(doc.blockCount() - 1) + m_soft.size()
        && (m_breaks.empty() || m_breaks.back() < m_charCount - 1);
}

void LineBreakTable::scan(const QTextDocument &doc, int from, int to,
                          std::vector<int> &breaks, std::vector<int> &soft) const
{
    // The document's last character is its implicit final separator, which
    // is no part of the plain text.
    to = std::min(to, doc.characterCount() - 1);
    if (from >= to)
        return;
    QTextBlock block = doc.findBlock(from);
    int start = block.position();
    while (block.isValid() && start < to) {
        const int length = block.length();
        const int textEnd = start + length - 1;   // the block's separator
        if (textEnd > from) {
            // Line separators are rare; copying the block text is the price of
            // finding them, and only the changed blocks are read.
            const QString text = block.text();
            const int first = std::max(from - start, 0);
            const int last = std::min(to - start, int(text.size()));
            for (int i = first; i < last; ++i) {
                if (text.at(i) == QChar::LineSeparator) {
                    breaks.push_back(start + i);
                    soft.push_back(start + i);
                }
            }
        }
        if (textEnd >= from && textEnd < to)
            breaks.push_back(textEnd);
        start += length;
        block = block.next();
    }
}

int LineBreakTable::offsetFromPosition(int position) const
{
    position = std::clamp(position, 0, m_charCount - 1);
    return position + lineFromPosition(position);
}

int LineBreakTable::lineFromPosition(int position) const
{
    return int(std::lower_bound(m_breaks.begin(), m_breaks.end(), position) - m_breaks.begin());
}

int LineBreakTable::positionFromOffset(int offset, Rounding rounding) const
{
    offset = std::clamp(offset, 0, textLength());
    // Break i begins at offset m_breaks[i] + i; count the breaks that begin
    // before the offset.
    int lo = 0, hi = breakCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (m_breaks[size_t(mid)] + mid < offset)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo > 0) {
        const int previous = m_breaks[size_t(lo - 1)];
        if (previous + (lo - 1) + 1 == offset)   // between "\r" and "\n"
            return rounding == Rounding::Down ? previous : previous + 1;
    }
    return offset - lo;
}
