/*
 * Turns one chapter of XHTML into flat text and writes it into a document. XhtmlChapterParser
 * passes over the XML once and keeps the text without block separators; blocks record where they
 * start in the text and in the list of spans, spans only their length and style. Markup it does
 * not build, an unknown entity or broken XML gives nullopt, not a partial chapter. insertInto()
 * puts the blocks in with one insert, then sets or defers the formats that differ from a plain
 * paragraph.
 */
#include "XhtmlChapter.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QXmlStreamReader>

#include <array>

namespace {

enum class Role : quint8 {
    Inline,   // its text goes on in the block, maybe in a style
    Block,    // a block of its own kind
    Break,    // a line break
    Skip,     // left out with all it holds
    Foreign,  // built only by the HTML import
};

struct Element
{
    // The default for a name the table lacks: its text stays, with no new block and no style.
    Role role = Role::Inline;
    quint8 kind = XhtmlChapter::Plain;   // of a block
    quint8 style = 0;                    // of an inline element
};

// Keys are lower-case local names and the lookup is exact, so an upper-case P counts as unknown
// and its text runs on inline.
const QHash<QString, Element> &elements()
{
    using C = XhtmlChapter;
    static const QHash<QString, Element> table = [] {
        QHash<QString, Element> t;
        for (const char *name : {"head", "style", "script", "svg", "math", "object", "title", "template"})
            t.insert(QString::fromLatin1(name), {Role::Skip});
        for (const char *name : {"ul", "ol", "li", "dl", "dt", "dd", "table", "caption", "thead", "tbody", "tfoot", "tr",
                                 "td", "th", "col", "colgroup", "pre", "blockquote", "hr", "center", "listing", "xmp",
                                 "textarea", "select", "ruby", "rt", "rp"})
            t.insert(QString::fromLatin1(name), {Role::Foreign});
        for (const char *name : {"body", "div", "section", "article", "header", "footer", "nav", "aside", "main",
                                 "figure", "figcaption", "address", "hgroup"})
            t.insert(QString::fromLatin1(name), {Role::Block, C::Plain});
        t.insert(QStringLiteral("p"), {Role::Block, C::Paragraph});
        for (int level = 1; level <= 6; ++level)
            t.insert(QStringLiteral("h%1").arg(level), {Role::Block, quint8(level)});
        t.insert(QStringLiteral("br"), {Role::Break});
        for (const char *name : {"b", "strong"})
            t.insert(QString::fromLatin1(name), {Role::Inline, 0, C::Bold});
        for (const char *name : {"i", "em", "cite", "var", "dfn"})
            t.insert(QString::fromLatin1(name), {Role::Inline, 0, C::Italic});
        for (const char *name : {"u", "ins"})
            t.insert(QString::fromLatin1(name), {Role::Inline, 0, C::Underline});
        for (const char *name : {"s", "del", "strike"})
            t.insert(QString::fromLatin1(name), {Role::Inline, 0, C::StrikeOut});
        t.insert(QStringLiteral("sub"), {Role::Inline, 0, C::Sub});
        t.insert(QStringLiteral("sup"), {Role::Inline, 0, C::Super});
        return t;
    }();
    return table;
}

// The named characters books use beyond XML's own five; a chapter that
// names another one goes through the HTML import, which knows them all.
const QHash<QString, QChar> &entities()
{
    static const QHash<QString, QChar> table{
        {QStringLiteral("nbsp"), QChar(0x00A0)},   {QStringLiteral("shy"), QChar(0x00AD)},
        {QStringLiteral("ensp"), QChar(0x2002)},   {QStringLiteral("emsp"), QChar(0x2003)},
        {QStringLiteral("thinsp"), QChar(0x2009)}, {QStringLiteral("zwnj"), QChar(0x200C)},
        {QStringLiteral("zwj"), QChar(0x200D)},    {QStringLiteral("ndash"), QChar(0x2013)},
        {QStringLiteral("mdash"), QChar(0x2014)},  {QStringLiteral("lsquo"), QChar(0x2018)},
        {QStringLiteral("rsquo"), QChar(0x2019)},  {QStringLiteral("sbquo"), QChar(0x201A)},
        {QStringLiteral("ldquo"), QChar(0x201C)},  {QStringLiteral("rdquo"), QChar(0x201D)},
        {QStringLiteral("bdquo"), QChar(0x201E)},  {QStringLiteral("bull"), QChar(0x2022)},
        {QStringLiteral("hellip"), QChar(0x2026)}, {QStringLiteral("lsaquo"), QChar(0x2039)},
        {QStringLiteral("rsaquo"), QChar(0x203A)}, {QStringLiteral("euro"), QChar(0x20AC)},
        {QStringLiteral("laquo"), QChar(0x00AB)},  {QStringLiteral("raquo"), QChar(0x00BB)},
        {QStringLiteral("copy"), QChar(0x00A9)},   {QStringLiteral("reg"), QChar(0x00AE)},
        {QStringLiteral("trade"), QChar(0x2122)},  {QStringLiteral("deg"), QChar(0x00B0)},
        {QStringLiteral("middot"), QChar(0x00B7)}, {QStringLiteral("sect"), QChar(0x00A7)},
        {QStringLiteral("para"), QChar(0x00B6)},   {QStringLiteral("times"), QChar(0x00D7)},
        {QStringLiteral("auml"), QChar(0x00E4)},   {QStringLiteral("ouml"), QChar(0x00F6)},
        {QStringLiteral("uuml"), QChar(0x00FC)},   {QStringLiteral("Auml"), QChar(0x00C4)},
        {QStringLiteral("Ouml"), QChar(0x00D6)},   {QStringLiteral("Uuml"), QChar(0x00DC)},
        {QStringLiteral("szlig"), QChar(0x00DF)},  {QStringLiteral("eacute"), QChar(0x00E9)},
        {QStringLiteral("egrave"), QChar(0x00E8)}, {QStringLiteral("agrave"), QChar(0x00E0)},
        {QStringLiteral("aacute"), QChar(0x00E1)}, {QStringLiteral("ccedil"), QChar(0x00E7)},
        {QStringLiteral("iexcl"), QChar(0x00A1)},  {QStringLiteral("iquest"), QChar(0x00BF)},
    };
    return table;
}

class EntityTable : public QXmlStreamEntityResolver
{
public:
    // A null string leaves the name unresolved; the reader then reports an error or an
    // EntityReference, and run() gives the chapter up in both cases.
    QString resolveUndeclaredEntity(const QString &name) override
    {
        const auto found = entities().constFind(name);
        return found == entities().constEnd() ? QString() : QString(*found);
    }
};

// The no-break space is not among them, so an nbsp is kept as a character and not collapsed by
// text().
bool isHtmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
        || c == QLatin1Char('\f');
}

// How Qt's HTML import formats each kind of block, taken from the import
// itself so that a book looks the same whichever way a chapter was read.
struct KindFormats
{
    std::array<QTextBlockFormat, 8> block;
    std::array<QTextCharFormat, 8> chars;
};

const KindFormats &kindFormats()
{
    static const KindFormats formats = [] {
        KindFormats f;
        QTextDocument probe;
        // The elements stand in the order of the kinds: div for 0, h1 to h6 for 1 to 6, p for 7.
        // Changing one order without the other would give blocks the wrong look.
        probe.setHtml(QStringLiteral("<div>x</div><h1>x</h1><h2>x</h2><h3>x</h3><h4>x</h4><h5>x</h5><h6>x</h6><p>x</p>"));
        QTextBlock block = probe.begin();
        for (int kind = 0; kind < 8 && block.isValid(); ++kind, block = block.next()) {
            f.block[kind] = block.blockFormat();
            // The x in each probe element is there for this: an empty block has no fragment to
            // take a character format from.
            f.chars[kind] = block.begin().fragment().charFormat();
        }
        return f;
    }();
    return formats;
}

} // namespace

// Reads one chapter and is then spent, since run() moves the result out. run() tracks the open
// elements, text() collapses white space, and append() alone writes to the chapter.
class XhtmlChapterParser
{
public:
    std::optional<XhtmlChapter> run(const QByteArray &xhtml);

private:
    void text(QStringView text);
    void lineBreak();
    void endBlock(quint8 nextKind);
    void append(QChar c) { append(QStringView(&c, 1)); }
    void append(QStringView text);

    XhtmlChapter m_chapter;
    quint8 m_kind = XhtmlChapter::Plain;   // of the block being filled
    bool m_inBlock = false;                // has the block any content yet
    bool m_space = false;                  // a collapsed space waits for the next word
    // The style where the space was met, not that of the word after it.
    quint8 m_spaceStyle = 0;
    quint8 m_style = 0;
    struct Open
    {
        Role role;
        quint8 kind;
        // Restored at the end tag. Clearing the element's own bits would not do: with b inside
        // strong, text after the inner end must stay bold.
        quint8 styleBefore;
    };
    QList<Open> m_open;
};

void XhtmlChapterParser::append(QStringView text)
{
    // Characters that would break a block where the markup has none (a
    // paragraph separator written as a number) stand as a line break, or
    // go: the text is inserted in one piece, its blocks counted.
    for (QChar c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1) || c == QLatin1Char('\r')) {
            QString clean = text.toString();
            clean.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
            clean.remove(QChar(0xFDD0));
            clean.remove(QChar(0xFDD1));
            clean.remove(QLatin1Char('\r'));
            if (!clean.isEmpty())
                append(QStringView(clean));
            return;
        }
    }
    XhtmlChapter &c = m_chapter;
    // The block is recorded at its first content, so empty elements leave none.
    if (!m_inBlock) {
        c.m_blocks.append({m_kind, int(c.m_text.size()), int(c.m_spans.size())});
        m_inBlock = true;
    }
    // Joins the last span only within this block: a new block's spanStart equals the span count,
    // so bold ab followed by a block of bold cd gives spans of 2 and 2, not one of 4.
    if (c.m_spans.size() > c.m_blocks.last().spanStart && c.m_spans.last().style == m_style)
        c.m_spans.last().length += int(text.size());
    else
        c.m_spans.append({int(text.size()), m_style});
    c.m_text.append(text);
}

// The waiting space outlives a call, so white space split by a tag still becomes one space. Take a
// plain "a " followed by a bold " b": the first call leaves its space waiting with style 0; the
// second passes over its own, writes the waiting one plain and then b bold, giving spans of 2 and
// 1.
void XhtmlChapterParser::text(QStringView text)
{
    qsizetype from = 0;
    const qsizetype size = text.size();
    while (from < size) {
        // m_inBlock is asked first: it means the chapter's text is not empty, which back() needs.
        if (isHtmlSpace(text[from])) {
            // None at a block's or a line's start.
            if (m_inBlock && !m_space && m_chapter.m_text.back() != QChar::LineSeparator) {
                m_space = true;
                m_spaceStyle = m_style;
            }
            ++from;
            continue;
        }
        qsizetype to = from + 1;
        while (to < size && !isHtmlSpace(text[to]))
            ++to;
        // Written only now that a word follows, so a space at a block's end is never stored.
        // append() takes the style from m_style, which is swapped for this one character.
        if (m_space) {
            const quint8 style = m_style;
            m_style = m_spaceStyle;
            append(QLatin1Char(' '));
            m_style = style;
            m_space = false;
        }
        append(text.mid(from, to - from));
        from = to;
    }
}

void XhtmlChapterParser::lineBreak()
{
    // A line break stands as the HTML import puts it, a line separator;
    // the spaces around it go.
    m_space = false;
    append(QChar::LineSeparator);
}

// Writes nothing itself; the next append() opens the block, so ends that follow one another leave
// no empty blocks. A div holding a, a p with b, then c gives three blocks: plain a, paragraph b,
// plain c.
void XhtmlChapterParser::endBlock(quint8 nextKind)
{
    m_inBlock = false;
    m_space = false;
    m_kind = nextKind;
}

std::optional<XhtmlChapter> XhtmlChapterParser::run(const QByteArray &xhtml)
{
    static const QString xhtmlNamespace = QStringLiteral("http://www.w3.org/1999/xhtml");
    static const QString svgNamespace = QStringLiteral("http://www.w3.org/2000/svg");
    static const QString mathNamespace = QStringLiteral("http://www.w3.org/1998/Math/MathML");
    const auto &table = elements();
    EntityTable entityTable;
    QXmlStreamReader xml(xhtml);
    xml.setEntityResolver(&entityTable);
    int skipping = 0;   // depth inside an element left out
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Elements in here are counted, not put on m_open, so their ends must come off this
            // count as well: an svg holding a g runs 1, 2, 1, 0.
            if (skipping) {
                ++skipping;
                break;
            }
            Element element;
            const auto ns = xml.namespaceUri();
            if (ns == svgNamespace || ns == mathNamespace) {
                element.role = Role::Skip;
            } else if (!ns.isEmpty() && ns != xhtmlNamespace) {
                // The book's own markup (epub:switch and the like) holds
                // text for every reader: it stays, as any unknown element.
                element.role = Role::Inline;
            } else {
                // Only names in the XHTML namespace or in none are looked up: a table in some
                // other namespace does not send the chapter to the import.
                const auto found = table.constFind(xml.name().toString());
                if (found != table.constEnd())
                    element = *found;
            }
            switch (element.role) {
            case Role::Foreign:
                return std::nullopt;
            case Role::Skip:
                skipping = 1;
                break;
            case Role::Break:
                lineBreak();
                // Pushed although it changes no style, because its end tag takes an entry off too.
                m_open.append({Role::Break, 0, m_style});
                break;
            case Role::Block:
                // The innermost block that holds text gives its kind.
                if (m_inBlock)
                    endBlock(element.kind);
                else
                    m_kind = element.kind;
                m_space = false;
                m_open.append({Role::Block, element.kind, m_style});
                break;
            case Role::Inline:
                m_open.append({Role::Inline, 0, m_style});
                m_style |= element.style;
                break;
            }
            break;
        }
        case QXmlStreamReader::EndElement: {
            if (skipping) {
                --skipping;
                break;
            }
            if (m_open.isEmpty())
                return std::nullopt;
            const Open open = m_open.takeLast();
            m_style = open.styleBefore;
            if (open.role == Role::Block) {
                // What follows goes into a block of the enclosing kind.
                quint8 outer = XhtmlChapter::Plain;
                for (auto it = m_open.crbegin(); it != m_open.crend(); ++it)
                    if (it->role == Role::Block) {
                        outer = it->kind;
                        break;
                    }
                endBlock(outer);
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (!skipping)
                text(xml.text());
            break;
        case QXmlStreamReader::EntityReference: {
            // Named in a document type the reader does not load.
            const auto found = entities().constFind(xml.name().toString());
            // Checked even while skipping, so an unknown name in the head also gives the chapter
            // up.
            if (found == entities().constEnd())
                return std::nullopt;
            if (!skipping)
                text(QStringView(&*found, 1));
            break;
        }
        default:
            break;
        }
    }
    // Errors are looked at only here, when text may have been gathered already; a chapter cut off
    // in the middle counts as one.
    if (xml.hasError())
        return std::nullopt;
    return std::move(m_chapter);
}

// Chapters are parsed on several threads at once: each call has its own parser, and the tables the
// calls share are only read.
std::optional<XhtmlChapter> XhtmlChapter::parse(const QByteArray &xhtml)
{
    return XhtmlChapterParser().run(xhtml);
}

// With later null, all formats are set here. formatFrom is a position in the document, not in the
// chapter, and only character formats are put off; block formats are set at once.
void XhtmlChapter::insertInto(QTextCursor &cursor, EpubBook::DeferredFormats *later, int formatFrom) const
{
    const KindFormats &kinds = kindFormats();
    // One format for each pair of kind and style met, made once, with its
    // place in later's formats.
    struct Made
    {
        QTextCharFormat format;
        int index = -1;
    };
    QHash<int, Made> made;
    // Style fits in 8 bits, so it shares the key with kind without clashing: kind 7 with style 3
    // gives 1795. The reference returned holds only until the next call, whose insert may move the
    // entries.
    auto charFormat = [&](quint8 kind, quint8 style) -> Made & {
        const int key = kind << 8 | style;
        auto found = made.find(key);
        if (found != made.end())
            return *found;
        QTextCharFormat format = kinds.chars[kind];
        if (style & Bold)
            format.setFontWeight(QFont::Bold);
        if (style & Italic)
            format.setFontItalic(true);
        if (style & Underline)
            format.setFontUnderline(true);
        if (style & StrikeOut)
            format.setFontStrikeOut(true);
        if (style & Sub)
            format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        else if (style & Super)
            format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        return *made.insert(key, {format, -1});
    };
    // The list in later is shared by the book's chapters, so a format an earlier one added is
    // found again; index then spares this chapter a second search. Needs later to be set.
    auto laterIndex = [later](Made &m) {
        if (m.index < 0) {
            m.index = int(later->formats.indexOf(m.format));
            if (m.index < 0) {
                m.index = int(later->formats.size());
                later->formats.append(m.format);
            }
        }
        return m.index;
    };
    // The chapter goes in as one text in the look of its paragraphs, the
    // blocks and runs that look otherwise are set after: one insert, not
    // one for each run, which is what takes the time in a long book.
    auto blockEnd = [this](qsizetype b) { return b + 1 < m_blocks.size() ? m_blocks[b + 1].textStart : int(m_text.size()); };
    // m_text has no separators, but the document needs one between blocks. Blocks ab and cde lie
    // at 0 and 2 in m_text, yet at start and start + 3 in the document.
    QString all;
    all.reserve(m_text.size() + m_blocks.size());
    for (qsizetype b = 0; b < m_blocks.size(); ++b) {
        if (b > 0)
            all += QChar::ParagraphSeparator;
        all += QStringView(m_text).mid(m_blocks[b].textStart, blockEnd(b) - m_blocks[b].textStart);
    }
    const int start = cursor.position();
    // Must precede the insert: blocks made by the separators take over the format of the cursor's
    // block, so the loop below only has to change blocks that are no paragraphs.
    cursor.setBlockFormat(kinds.block[Paragraph]);
    cursor.setBlockCharFormat(kinds.chars[Paragraph]);
    cursor.insertText(all, kinds.chars[Paragraph]);

    // A cursor of its own, so the caller's stays behind the inserted text, where the next chapter
    // goes.
    QTextCursor other(cursor.document());
    int at = start;   // where the block begins in the document
    for (qsizetype b = 0; b < m_blocks.size(); ++b) {
        const Block &block = m_blocks[b];
        if (block.kind != Paragraph) {
            other.setPosition(at);
            other.setBlockFormat(kinds.block[block.kind]);
            other.setBlockCharFormat(kinds.chars[block.kind]);
        }
        const int spanEnd = b + 1 < m_blocks.size() ? m_blocks[b + 1].spanStart : int(m_spans.size());
        int from = at;
        for (int s = block.spanStart; s < spanEnd; ++s) {
            const Span &span = m_spans[s];
            if (block.kind != Paragraph || span.style != 0) {
                Made &format = charFormat(block.kind, span.style);
                // A run that starts before formatFrom is set whole, even if it reaches past it.
                // Positions only rise here, which keeps the deferred runs in document order.
                if (later && from >= formatFrom) {
                    later->runs.append({from, span.length, laterIndex(format)});
                } else {
                    other.setPosition(from);
                    other.setPosition(from + span.length, QTextCursor::KeepAnchor);
                    other.setCharFormat(format.format);
                }
            }
            from += span.length;
        }
        // The 1 is for the separator: a block ab moves at on by 2 - 0 + 1 = 3.
        at += blockEnd(b) - block.textStart + 1;
    }
}
