#pragma once

#include "EpubBook.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class QTextCursor;

// One chapter of an e-book read straight from its XHTML with an XML
// reader, for speed: Qt's HTML import takes ten times as long for a long
// book. Kept are the blocks (paragraphs, headings), bold, italic,
// underlined, struck-out, sub- and superscript words and line breaks;
// everything else that styles is left out, as are pictures, the head,
// scripts and the like. Whitespace is collapsed as HTML does and trimmed at
// each block's ends.
//
// Markup this reader does not build (lists, tables, preformatted text,
// quotations, rules) and markup that is not well-formed XML give no
// chapter: the caller takes Qt's HTML import for those, which knows them.
//
// Parsing needs no document, so chapters may be parsed on several threads
// and inserted into one document in order afterwards.
class XhtmlChapter
{
public:
    static std::optional<XhtmlChapter> parse(const QByteArray &xhtml);

    bool isEmpty() const { return m_blocks.isEmpty(); }
    // The chapter's blocks at the cursor: the first one goes into the
    // cursor's block (taking the chapter's format), each further one is a
    // new block. With later given, runs starting at formatFrom or after it
    // in the document keep the paragraphs' look and are listed there with
    // their own formats; the blocks get theirs all the same.
    void insertInto(QTextCursor &cursor, EpubBook::DeferredFormats *later = nullptr, int formatFrom = 0) const;

    // Styles of a run, as bits.
    enum Style : quint8 { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8, Sub = 16, Super = 32 };
    // Kinds of block: text straight in the body or a division, a heading
    // of level 1 to 6, a paragraph.
    enum Kind : quint8 { Plain = 0, Paragraph = 7 };

private:
    friend class XhtmlChapterParser;
    struct Span
    {
        int length;
        quint8 style;
    };
    struct Block
    {
        quint8 kind;
        int textStart;
        int spanStart;
    };
    QString m_text;   // the blocks' text one after the other
    QList<Span> m_spans;
    QList<Block> m_blocks;
};
