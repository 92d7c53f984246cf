#pragma once

#include <QtGlobal>

#include <vector>

class QTextDocument;

// Where the line breaks of a QTextDocument lie, so that document positions
// (one character per break) and box offsets (every break counted as the two
// characters "\r\n") convert into each other by binary search instead of a
// walk over the text. A break is a block separator or a line separator
// (U+2028) inside a block. The table follows edits through update(), which
// touches only the changed blocks and checks them against the document;
// rebuild() reads the whole document.
class LineBreakTable
{
public:
    enum class Rounding { Down, Up };

    void rebuild(const QTextDocument &doc);
    // rebuild() for a document known to hold no line separator inside a
    // block (one made from a file by reading every break as a paragraph's
    // end): its blocks' lengths alone, without reading the text.
    void rebuildFromBlocks(const QTextDocument &doc);
    // The document's contentsChange(from, removed, added). Falls back to a
    // rebuild when the reported range does not add up.
    void update(const QTextDocument &doc, int from, int removed, int added);
    // True while the table still describes doc (cheap check).
    bool matches(const QTextDocument &doc) const;

    int breakCount() const { return int(m_breaks.size()); }
    // Box length of the document's plain text.
    int textLength() const { return m_charCount - 1 + breakCount(); }

    int offsetFromPosition(int position) const;
    // An offset between the "\r" and "\n" of a break maps to the break's
    // start (Down) or past it (Up). Offsets are clamped to the text.
    int positionFromOffset(int offset, Rounding rounding = Rounding::Down) const;
    // Zero-based line of the character at position: breaks before it.
    int lineFromPosition(int position) const;

private:
    void scan(const QTextDocument &doc, int from, int to,
              std::vector<int> &breaks, std::vector<int> &soft) const;
    bool consistent(const QTextDocument &doc) const;
    // Whether the table holds what the blocks from..to hold.
    bool agreesAround(const QTextDocument &doc, int from, int to) const;

    std::vector<int> m_breaks;   // document positions of all breaks, ascending
    std::vector<int> m_soft;     // the subset that are line separators
    int m_charCount = 1;         // QTextDocument::characterCount() described
    int m_blockCount = 1;
};
