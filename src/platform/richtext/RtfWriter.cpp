/*
 * Turns a range of a QTextDocument into RTF bytes in one pass over its blocks, clipping text
 * fragments at the ends of the range. The body is built first; as it grows, the fonts, colours and
 * lists it meets are entered in tables and referred to by number. The header is written from those
 * tables afterwards and put in front, since RTF declares them before the text. Fragments, numbered
 * list labels and font names go through one escaping routine, which keeps them 7-bit.
 */
#include "RtfWriter.h"

#include "CharOffset.h"
#include "Windows1252.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <cmath>

namespace {

// Counts 96 pixels to the inch: 1440 twips / 96 = 15 per pixel, so 40 pixels give 600.
int twipsFromPixels(qreal pixels)
{
    return int(std::lround(pixels * 15.0));
}

// The number-format code that \levelnfc takes. Disc, circle, square and unknown styles share 23,
// so they come out as the same bullet.
int nfcFor(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal: return 0;
    case QTextListFormat::ListUpperRoman: return 1;
    case QTextListFormat::ListLowerRoman: return 2;
    case QTextListFormat::ListUpperAlpha: return 3;
    case QTextListFormat::ListLowerAlpha: return 4;
    default: return 23;   // bullets
    }
}

bool isBullet(QTextListFormat::Style style)
{
    return nfcFor(style) == 23;
}

// Serves one conversion: body and tables are never emptied, so a second document() call would
// repeat the first body. It holds a reference to the document and pointers to its lists, which
// must stay alive until the header is written.
class Writer
{
public:
    explicit Writer(const QTextDocument &document)
        : m_document(document)
    {
        const QFont font = document.defaultFont();
        m_defaultFamily = font.family();
        // pointSizeF() is -1 for a font sized in pixels; 12 points are used then.
        m_defaultSize = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
        // Registered before any run, so that the default family gets index 0.
        fontIndex(m_defaultFamily);   // \deff0
    }

    QByteArray document(int from, int to);

private:
    void paragraph(const QTextBlock &block, int from, int to);
    void paragraphFormat(const QTextBlock &block);
    void run(const QTextCharFormat &format, const QString &text);
    void text(QByteArray &out, const QString &text) const;
    int fontIndex(const QString &family);
    int colorIndex(const QColor &color);
    int listIndex(QTextList *list);
    QByteArray header() const;

    void word(const char *name) { m_body += name; }
    void word(const char *name, int value) { m_body += name; number(m_body, value); }
    static void number(QByteArray &out, int value)
    {
        char digits[16];
        int n = 0;
        // Negating as unsigned also works for the lowest int, whose positive value does not fit an
        // int. Digits are collected last first and copied out backwards; the do-while writes 0 as
        // one digit.
        unsigned int v = value < 0 ? 0u - unsigned(value) : unsigned(value);
        do {
            digits[n++] = char('0' + v % 10);
            v /= 10;
        } while (v);
        if (value < 0)
            out += '-';
        while (n)
            out += digits[--n];
    }

    const QTextDocument &m_document;
    QString m_defaultFamily;
    qreal m_defaultSize;
    QByteArray m_body;
    // A family's position here is its \f number; m_fontIndex holds the same numbers for lookup, so
    // both must grow together.
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    QList<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    QList<QTextList *> m_lists;
};

QByteArray Writer::document(int from, int to)
{
    m_body.reserve(std::max(0, to - from) * 2 + 256);
    for (QTextBlock block = m_document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        paragraph(block, from, to);
    }
    QByteArray out = header();
    out += m_body;
    // Closes the {\rtf1 group, which header() leaves open.
    out += '}';
    return out;
}

void Writer::paragraph(const QTextBlock &block, int from, int to)
{
    paragraphFormat(block);
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const int start = fragment.position();
        const int end = start + fragment.length();
        if (end <= from || start >= to)
            continue;
        QString piece = fragment.text();
        // For a fragment at 10 to 15 and a range of 12 to 20 this is mid(2, 3). An empty range
        // inside a fragment gives an empty piece, which run() drops.
        if (start < from || end > to)
            piece = piece.mid(std::max(from, start) - start, std::min(to, end) - std::max(from, start));
        run(fragment.charFormat(), piece);
    }
    // The block's last position is its paragraph separator. With five characters from position 0
    // the separator is at 5: a range ending at 5 gets no \par, one ending at 6 does.
    if (block.position() + block.length() - 1 < to)
        m_body += "\\par\n";
}

void Writer::paragraphFormat(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    // Resets what the paragraph before set, so only values that differ from the defaults need
    // writing below.
    word("\\pard");
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
        word("\\qc");
    else if (alignment & Qt::AlignJustify)
        word("\\qj");
    else if ((alignment & Qt::AlignRight) && !(alignment & Qt::AlignAbsolute))
        word("\\qr");
    int left = twipsFromPixels(format.leftMargin());
    int first = twipsFromPixels(format.textIndent());
    QTextList *list = block.textList();
    if (list) {
        const QTextListFormat listFormat = list->format();
        // Qt counts list indents from 1, RTF levels from 0 to 8: indent 1 is level 0, and anything
        // deeper than 9 stays at level 8.
        const int level = std::clamp(listFormat.indent() - 1, 0, 8);
        const int index = listIndex(list);
        // The list's indent adds to the block's own margin: indent 2 at a width of 40 pixels adds
        // 1200 twips. The hanging -360 replaces the block's text indent, leaving room for the
        // label.
        left += twipsFromPixels(listFormat.indent() * m_document.indentWidth());
        first = -360;
        // The label as text, for readers without lists.
        m_body += "{\\listtext\\f";
        number(m_body, fontIndex(m_defaultFamily));
        m_body += ' ';
        if (isBullet(listFormat.style()))
            m_body += "\\'95";
        else
            text(m_body, list->itemText(block));
        m_body += "\\tab}";
        word("\\ls", index);
        word("\\ilvl", level);
    }
    if (left)
        word("\\li", left);
    if (format.rightMargin() > 0)
        word("\\ri", twipsFromPixels(format.rightMargin()));
    if (first)
        word("\\fi", first);
    if (format.topMargin() > 0)
        word("\\sb", twipsFromPixels(format.topMargin()));
    if (format.bottomMargin() > 0)
        word("\\sa", twipsFromPixels(format.bottomMargin()));
    // A stop at the left indent, where the tab after the label takes the item's text.
    if (list)
        word("\\tx", left);
    const QList<QTextOption::Tab> tabs = format.tabPositions();
    // The word for the kind of tab must come before the \tx it applies to; a left tab has none.
    for (const QTextOption::Tab &tab : tabs) {
        if (tab.type == QTextOption::RightTab)
            word("\\tqr");
        else if (tab.type == QTextOption::CenterTab)
            word("\\tqc");
        else if (tab.type == QTextOption::DelimiterTab)
            word("\\tqdec");
        word("\\tx", twipsFromPixels(tab.position));
    }
    // Ends the last control word; a reader takes this space as a delimiter, not as text.
    m_body += ' ';
}

// Writes the piece as a group of its own, so its formatting ends at the closing brace and need not
// be switched off for the next run. Images are left out.
void Writer::run(const QTextCharFormat &format, const QString &piece)
{
    if (format.isImageFormat() || piece.isEmpty())
        return;
    QString family;
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        family = families.first();
    else if (!format.stringProperty(QTextFormat::FontFamily).isEmpty())
        family = format.stringProperty(QTextFormat::FontFamily);
    else
        family = m_defaultFamily;
    const qreal size = format.fontPointSize() > 0 ? format.fontPointSize() : m_defaultSize;

    m_body += "{\\f";
    number(m_body, fontIndex(family));
    // \fs counts half points: 10.5 points become 21.
    word("\\fs", std::max(1, int(std::lround(size * 2))));
    if (format.fontWeight() >= QFont::DemiBold)
        word("\\b");
    if (format.fontItalic())
        word("\\i");
    if (format.fontUnderline() || format.underlineStyle() != QTextCharFormat::NoUnderline) {
        switch (format.underlineStyle()) {
        case QTextCharFormat::DotLine: word("\\uld"); break;
        case QTextCharFormat::DashUnderline: word("\\uldash"); break;
        case QTextCharFormat::DashDotLine: word("\\uldashd"); break;
        case QTextCharFormat::DashDotDotLine: word("\\uldashdd"); break;
        case QTextCharFormat::WaveUnderline: word("\\ulwave"); break;
        default: word("\\ul"); break;
        }
    }
    if (format.fontStrikeOut())
        word("\\strike");
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        word("\\cf", colorIndex(format.foreground().color()));
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        word("\\highlight", colorIndex(format.background().color()));
    const int offset = CharOffset::twips(format, size);
    const int halfPoints = int(std::lround(offset / 10.0));
    if (halfPoints > 0)
        word("\\up", halfPoints);
    else if (halfPoints < 0)
        word("\\dn", -halfPoints);
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        word("\\super");
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        word("\\sub");
    m_body += ' ';
    text(m_body, piece);
    m_body += '}';
}

// Escapes UTF-16 text unit by unit. The continue statements inside the switch go on to the next
// character, so only what no case handles reaches the code below.
void Writer::text(QByteArray &out, const QString &text) const
{
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c >= 0x20 && c < 0x80) {
            if (c == u'\\' || c == u'{' || c == u'}')
                out += '\\';
            out += char(c);
            continue;
        }
        switch (c) {
        // The space after \tab and \line is their delimiter; without it a following letter would
        // join the word. Symbols such as \~ need none.
        case u'\t': out += "\\tab "; continue;
        case QChar::LineSeparator: out += "\\line "; continue;
        case 0x00a0: out += "\\~"; continue;
        case 0x00ad: out += "\\-"; continue;
        case 0x2011: out += "\\_"; continue;
        // Placeholders of QTextDocument for embedded objects and for the bounds of frames and
        // table cells, not text.
        case 0xfffc:
        case 0xfdd0:
        case 0xfdd1:
        case QChar::ParagraphSeparator:
            continue;
        default:
            break;
        }
        // A control character in the text is a character of it: as \u the
        // reader takes it back (LibreOffice leaves it out).
        if (c < 0x20) {
            if (c == u'\n' || c == u'\r')
                continue;   // no line break in a paragraph's text: never here
            out += "\\u";
            number(out, int(c));
            out += '?';
            continue;
        }
        const int byte = Windows1252::fromUnicode(c);
        static const char hex[] = "0123456789abcdef";
        if (byte >= 0) {
            out += "\\'";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += "\\u";
            number(out, int(short(c)));
            out += '?';
        }
    }
}

int Writer::fontIndex(const QString &family)
{
    const auto found = m_fontIndex.constFind(family);
    if (found != m_fontIndex.constEnd())
        return *found;
    const int index = int(m_fonts.size());
    m_fonts.append(family);
    m_fontIndex.insert(family, index);
    return index;
}

int Writer::colorIndex(const QColor &color)
{
    // Alpha is forced to opaque, as RTF colours have none: colours differing only in alpha share
    // an entry.
    const QRgb rgb = color.rgb() | 0xff000000u;
    const auto found = m_colorIndex.constFind(rgb);
    if (found != m_colorIndex.constEnd())
        return *found;
    m_colors.append(rgb);
    const int index = int(m_colors.size());   // 0 is the automatic colour
    m_colorIndex.insert(rgb, index);
    return index;
}

// Numbers lists from 1 in order of first use. header() writes the same number as \listid and \ls,
// so the order of m_lists must not change.
int Writer::listIndex(QTextList *list)
{
    const qsizetype at = m_lists.indexOf(list);
    if (at >= 0)
        return int(at) + 1;
    m_lists.append(list);
    return int(m_lists.size());
}

QByteArray Writer::header() const
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i) {
        out += "{\\f";
        number(out, i);
        out += "\\fnil\\fcharset0 ";
        // A ";" ends the name in the table: written as its byte, it is part
        // of the name (LibreOffice still ends the name there).
        const QStringList parts = m_fonts.at(i).split(u';');
        for (qsizetype part = 0; part < parts.size(); ++part) {
            if (part > 0)
                out += "\\'3b";
            text(out, parts.at(part));
        }
        out += ";}";
    }
    out += "}\n";
    if (!m_colors.isEmpty()) {
        // The lone ";" is the empty entry 0, the automatic colour, so the first stored colour is
        // number 1.
        out += "{\\colortbl;";
        for (const QRgb rgb : m_colors) {
            out += "\\red";
            number(out, qRed(rgb));
            out += "\\green";
            number(out, qGreen(rgb));
            out += "\\blue";
            number(out, qBlue(rgb));
            out += ';';
        }
        out += "}\n";
    }
    if (!m_lists.isEmpty()) {
        out += "{\\*\\listtable";
        for (int i = 0; i < m_lists.size(); ++i) {
            const QTextListFormat format = m_lists.at(i)->format();
            const int nfc = nfcFor(format.style());
            out += "{\\list\\listtemplateid";
            number(out, i + 1);
            // A QTextList has one style for all its items, so the nine levels differ only in
            // indent and placeholder.
            for (int level = 0; level < 9; ++level) {
                out += "{\\listlevel\\levelnfc";
                number(out, nfc);
                out += "\\leveljc0\\levelfollow0\\levelstartat1";
                if (nfc == 23) {
                    out += "{\\leveltext\\'01\\'95;}{\\levelnumbers;}";
                } else {
                    // The text is a length byte of 2, the placeholder for the level's number and a
                    // full stop; level 3 gives \'02\'03. with \levelnumbers saying that the
                    // placeholder is the first character.
                    out += "{\\leveltext\\'02\\'0";
                    out += char('0' + level);
                    out += ".;}{\\levelnumbers\\'01;}";
                }
                out += "\\fi-360\\li";
                number(out, (level + 1) * 720);
                out += '}';
            }
            out += "\\listid";
            number(out, i + 1);
            out += '}';
        }
        out += "}\n{\\*\\listoverridetable";
        for (int i = 0; i < m_lists.size(); ++i) {
            out += "{\\listoverride\\listid";
            number(out, i + 1);
            out += "\\listoverridecount0\\ls";
            number(out, i + 1);
            out += '}';
        }
        out += "}\n";
    }
    return out;
}

}   // namespace

QByteArray RtfWriter::write(const QTextDocument &document)
{
    // characterCount() includes the last paragraph's separator, so that paragraph gets its \par
    // too.
    return write(document, 0, document.characterCount());
}

QByteArray RtfWriter::write(const QTextDocument &document, int from, int to)
{
    from = std::clamp(from, 0, document.characterCount());
    // Clamped after from, which is its lower bound: a range given backwards becomes empty.
    to = std::clamp(to, from, document.characterCount());
    return Writer(document).document(from, to);
}
