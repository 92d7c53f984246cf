/*
 * Reads rich text into a document through a cursor. Parser::run takes tokens and keeps a stack of
 * groups whose top holds the destination and the character and paragraph settings in force. Words
 * and text go by that destination either into the font, colour and list tables or towards the
 * document. Visible text gathers as bytes, then as characters, in one run of one format, and is
 * inserted when the format changes or the paragraph ends. Formats are looked up in the tables as
 * they are made, so a table has to come before the text that uses it.
 */
#include "RtfReader.h"

#include "CharOffset.h"
#include "RtfCodePage.h"
#include "RtfTokenizer.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

#include <algorithm>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using Token = RtfTokenizer::Token;
using Kind = RtfTokenizer::Kind;

// Deeper groups than this share the state of the deepest one kept; real
// documents nest a dozen levels, hostile ones a hundred thousand.
constexpr int DeepestGroup = 512;
constexpr int MostTabStops = 64;
constexpr int MostListLevels = 9;
constexpr int LongestLength = 31680;   // twips: 22 inches
constexpr int LargestHalfPoints = 3276;

// What the words and text of a group are for. A new group takes over its parent's value until a
// destination word changes it, so groups nested in a table are still read as part of that table.
enum class Dest : unsigned char {
    Text,
    FontTable,
    ColorTable,
    ListTable,
    List,
    ListLevel,
    ListOverrideTable,
    ListOverride,
    Pn,
    Other,   // inside a known table, text that says nothing to us
};

// The order counts: controlWord hands every value up to Upr to destination(), so a new destination
// belongs before Upr and anything else after it.
enum class Word : unsigned char {
    // destinations
    FontTable, ColorTable, ListTable, List, ListLevel, ListOverrideTable, ListOverride, Pn,
    Skip, Keep, Upr,
    // document
    Rtf, Ansi, Mac, Pc, Pca, AnsiCpg, Deff,
    // characters
    Plain, Font, FontSize, Bold, Italic, Underline, UnderlineNone, Strike, StrikeDouble, Hidden,
    Color, Background, Up, Dn, Super, Sub, NoSuperSub, Uc, U, Bin,
    // tables of fonts, colours and lists
    Charset, Cpg, Red, Green, Blue, ListId, LevelNfc, Ls, Ilvl,
    // old-style bullets
    PnBullet, PnBody, PnContinue, PnLevel, PnDecimal, PnUpperLetter, PnLowerLetter, PnUpperRoman,
    PnLowerRoman,
    // paragraphs
    Par, Line, Tab, Cell, Row, Pard, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Tx, Tqr, Tqc, Tqdec,
    // special characters
    Emdash, Endash, Emspace, Enspace, Qmspace, Bullet, Lquote, Rquote, Ldblquote, Rdblquote, Zwj,
    Zwnj, Ltrmark, Rtlmark,
};

// Built on first use and shared by all parsers. The keys view string literals, so they stay valid
// for the whole run of the program; a key made from a temporary string would not.
const std::unordered_map<std::string_view, Word> &words()
{
    static const std::unordered_map<std::string_view, Word> table = {
        {"fonttbl", Word::FontTable}, {"colortbl", Word::ColorTable}, {"listtable", Word::ListTable},
        {"list", Word::List}, {"listlevel", Word::ListLevel},
        {"listoverridetable", Word::ListOverrideTable}, {"listoverride", Word::ListOverride},
        {"pn", Word::Pn},
        // Shown nowhere, or written twice by their writers for readers that
        // know no lists (pntext, listtext).
        {"stylesheet", Word::Skip}, {"info", Word::Skip}, {"pict", Word::Skip},
        {"object", Word::Skip}, {"header", Word::Skip}, {"headerl", Word::Skip},
        {"headerr", Word::Skip}, {"headerf", Word::Skip}, {"footer", Word::Skip},
        {"footerl", Word::Skip}, {"footerr", Word::Skip}, {"footerf", Word::Skip},
        {"footnote", Word::Skip}, {"annotation", Word::Skip}, {"atnauthor", Word::Skip},
        {"atnid", Word::Skip}, {"xe", Word::Skip}, {"tc", Word::Skip}, {"txe", Word::Skip},
        {"rxe", Word::Skip}, {"fldinst", Word::Skip}, {"datafield", Word::Skip},
        {"formfield", Word::Skip}, {"shp", Word::Skip}, {"shpgrp", Word::Skip},
        {"nonshppict", Word::Skip}, {"pntext", Word::Skip}, {"listtext", Word::Skip},
        {"pntxta", Word::Skip}, {"pntxtb", Word::Skip}, {"leveltext", Word::Skip},
        {"levelnumbers", Word::Skip}, {"lfolevel", Word::Skip}, {"revtbl", Word::Skip},
        {"filetbl", Word::Skip}, {"template", Word::Skip}, {"comment", Word::Skip},
        {"author", Word::Skip}, {"operator", Word::Skip}, {"title", Word::Skip},
        {"subject", Word::Skip}, {"keywords", Word::Skip}, {"doccomm", Word::Skip},
        {"company", Word::Skip}, {"objdata", Word::Skip}, {"objclass", Word::Skip},
        {"objname", Word::Skip}, {"do", Word::Skip}, {"nesttableprops", Word::Skip},
        {"private", Word::Skip}, {"background", Word::Skip}, {"upr", Word::Upr}, {"ud", Word::Keep},
        {"bkmkstart", Word::Skip}, {"bkmkend", Word::Skip}, {"field", Word::Keep},
        {"fldrslt", Word::Keep}, {"result", Word::Keep},
        {"rtf", Word::Rtf}, {"ansi", Word::Ansi}, {"mac", Word::Mac}, {"pc", Word::Pc},
        {"pca", Word::Pca}, {"ansicpg", Word::AnsiCpg}, {"deff", Word::Deff},
        {"plain", Word::Plain}, {"f", Word::Font}, {"fs", Word::FontSize}, {"b", Word::Bold},
        {"i", Word::Italic}, {"ul", Word::Underline}, {"uld", Word::Underline},
        {"uldash", Word::Underline}, {"uldashd", Word::Underline}, {"uldashdd", Word::Underline},
        {"uldb", Word::Underline}, {"ulth", Word::Underline}, {"ulw", Word::Underline},
        {"ulwave", Word::Underline}, {"ulhwave", Word::Underline}, {"ululdbwave", Word::Underline},
        {"ulthd", Word::Underline}, {"ulthdash", Word::Underline}, {"ulldash", Word::Underline},
        {"ulnone", Word::UnderlineNone}, {"strike", Word::Strike}, {"striked", Word::StrikeDouble},
        {"v", Word::Hidden}, {"cf", Word::Color}, {"cb", Word::Background},
        {"highlight", Word::Background}, {"chcbpat", Word::Background}, {"up", Word::Up},
        {"dn", Word::Dn}, {"super", Word::Super}, {"sub", Word::Sub},
        {"nosupersub", Word::NoSuperSub}, {"uc", Word::Uc}, {"u", Word::U}, {"bin", Word::Bin},
        {"fcharset", Word::Charset}, {"cpg", Word::Cpg}, {"red", Word::Red},
        {"green", Word::Green}, {"blue", Word::Blue}, {"listid", Word::ListId},
        {"levelnfc", Word::LevelNfc}, {"levelnfcn", Word::LevelNfc}, {"ls", Word::Ls},
        {"ilvl", Word::Ilvl}, {"pnlvlblt", Word::PnBullet}, {"pnlvlbody", Word::PnBody},
        {"pnlvlcont", Word::PnContinue}, {"pnlvl", Word::PnLevel}, {"pndec", Word::PnDecimal},
        {"pnucltr", Word::PnUpperLetter}, {"pnlcltr", Word::PnLowerLetter},
        {"pnucrm", Word::PnUpperRoman}, {"pnlcrm", Word::PnLowerRoman},
        {"par", Word::Par}, {"sect", Word::Par}, {"line", Word::Line}, {"tab", Word::Tab},
        {"cell", Word::Cell}, {"nestcell", Word::Cell}, {"row", Word::Row},
        {"nestrow", Word::Row}, {"pard", Word::Pard}, {"ql", Word::Ql}, {"qc", Word::Qc},
        {"qr", Word::Qr}, {"qj", Word::Qj}, {"qd", Word::Qj}, {"li", Word::Li},
        {"ri", Word::Ri}, {"fi", Word::Fi}, {"sb", Word::Sb}, {"sa", Word::Sa},
        {"tx", Word::Tx}, {"tqr", Word::Tqr}, {"tqc", Word::Tqc}, {"tqdec", Word::Tqdec},
        {"emdash", Word::Emdash}, {"endash", Word::Endash}, {"emspace", Word::Emspace},
        {"enspace", Word::Enspace}, {"qmspace", Word::Qmspace}, {"bullet", Word::Bullet},
        {"lquote", Word::Lquote}, {"rquote", Word::Rquote}, {"ldblquote", Word::Ldblquote},
        {"rdblquote", Word::Rdblquote}, {"zwj", Word::Zwj}, {"zwnj", Word::Zwnj},
        {"ltrmark", Word::Ltrmark}, {"rtlmark", Word::Rtlmark},
    };
    return table;
}

struct CharState
{
    int font = -1;
    int halfPoints = 24;
    int color = 0;        // colour table index; 0 is automatic
    int background = 0;
    int offset = 0;       // half-points, up positive
    unsigned char underline = 0;   // a QTextCharFormat::UnderlineStyle
    signed char script = 0;        // 1 superscript, -1 subscript
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool hidden = false;

    // prepareText starts a new run when this says the states differ. A field added above but not
    // here would let text with another value of it go in with the format of the run before.
    bool operator==(const CharState &o) const
    {
        return font == o.font && halfPoints == o.halfPoints && color == o.color
            && background == o.background && offset == o.offset && underline == o.underline
            && script == o.script && bold == o.bold && italic == o.italic && strike == o.strike
            && hidden == o.hidden;
    }
    bool operator!=(const CharState &o) const { return !(*this == o); }
};

// \pard puts the whole of it back to these defaults. The settings are written to the document when
// the paragraph ends, so what counts is their value at \par, not at the paragraph's first
// character.
struct ParaState
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int left = 0, right = 0, first = 0, before = 0, after = 0;   // twips
    QList<QTextOption::Tab> tabs;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    int ls = 0;      // \ls list override, 0 for none
    int level = 0;   // \ilvl
    // Old-style bullets and numbers (\pn).
    bool pn = false;
    QTextListFormat::Style pnStyle = QTextListFormat::ListDisc;
    int pnLevel = 0;
};

// Copied from the parent when a brace opens and dropped when it closes, which is how settings made
// inside a group end with it.
struct Group
{
    Dest dest = Dest::Text;
    int uc = 1;
    CharState ch;
    ParaState para;
};

struct FontEntry
{
    QString name;
    int codePage = 0;   // 0: the document's
};

struct ListDefinition
{
    std::vector<int> formats;   // \levelnfc per level
};

// An unlisted number format is shown as decimal. ListStyleUndefined makes applyBlockFormat treat
// the paragraph as one outside any list, with its own margins.
QTextListFormat::Style styleForNfc(int nfc)
{
    switch (nfc) {
    case 0: return QTextListFormat::ListDecimal;
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    case 23: return QTextListFormat::ListDisc;
    case 255: return QTextListFormat::ListStyleUndefined;   // a list that shows no label
    default: return QTextListFormat::ListDecimal;
    }
}

int clampLength(int twips)
{
    return std::clamp(twips, -LongestLength, LongestLength);
}

class Parser
{
public:
    Parser(QByteArrayView data, QTextCursor &cursor, bool keepFinalMark)
        : m_tokens(data)
        , m_cursor(cursor)
        , m_keepFinalMark(keepFinalMark)
        , m_baseFamily(cursor.document()->defaultFont().family())
    {
        m_groups.reserve(64);
    }

    void run();

private:
    Group &top() { return m_groups.back(); }
    void openGroup();
    void closeGroup(bool finish = true);
    void leaveSkippedGroup();
    void controlWord(const Token &token);
    void controlSymbol(char symbol);
    bool destination(Word word);
    void textWord(Word word, const Token &token);
    void tableWord(Word word, const Token &token);
    void text(std::string_view bytes);
    void hexByte(unsigned char byte);
    void tableText(std::string_view bytes);

    void appendBytes(std::string_view bytes);
    void appendChar(char16_t c);
    void appendControl(char16_t c);
    bool prepareText();
    void flushBytes();
    void flushText();
    void endParagraph();
    void startPendingParagraph();
    void applyBlockFormat();
    QTextCharFormat charFormat(const CharState &state) const;
    int codePageOf(int font) const;
    RtfCodePage &codePage(int number);
    void commitFont();
    void commitColor();

    RtfTokenizer m_tokens;
    QTextCursor &m_cursor;
    bool m_keepFinalMark;
    // Text in the document's own font is left to follow it, as text written
    // from a document without a font of its own reads back.
    QString m_baseFamily;
    // Not empty once run() has begun: closeGroup leaves the last entry in place, so top() always
    // has something to return.
    std::vector<Group> m_groups;
    int m_overflow = 0;         // groups deeper than DeepestGroup, not kept
    int m_skipChars = 0;        // \uc fallback characters still to pass over
    bool m_starred = false;
    bool m_skipNextGroup = false;
    bool m_done = false;

    int m_documentPage = 1252;
    int m_defaultFont = -1;
    QHash<int, FontEntry> m_fonts;
    int m_fontId = -1;
    QByteArray m_fontName;   // bytes not decoded yet
    QString m_fontText;      // decoded
    int m_fontPage = 0;
    QList<QColor> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;
    std::map<int, ListDefinition> m_listDefinitions;   // by \listid
    std::map<int, int> m_overrides;                    // \ls -> \listid
    ListDefinition m_list;
    int m_listId = 0;
    int m_levelNfc = 0;
    int m_overrideListId = 0;
    std::map<int, std::unique_ptr<RtfCodePage>> m_pages;

    // The run of text not yet inserted, all in one format.
    QByteArray m_bytes;
    int m_bytesPage = 1252;
    QString m_text;
    CharState m_runState;
    QTextCharFormat m_runFormat;
    bool m_haveRun = false;

    bool m_paragraphPending = false;   // a \par whose break is not inserted yet
    bool m_paragraphHasContent = false;
    // A \cell whose tab is not written yet. Waiting for more text keeps a tab from trailing the
    // row: a\cell b\cell\row gives "a", a tab and "b".
    bool m_cellPending = false;
    // By \ls number and level, so that a list goes on counting after other paragraphs have come
    // between. The document owns the lists; the pointers serve this one read.
    std::map<std::pair<int, int>, QTextList *> m_lists;
    QTextList *m_lastPnList = nullptr;
    bool m_lastParagraphPn = false;
};

void Parser::run()
{
    // This first entry stands for the document's own braces: the opening one is taken here without
    // openGroup, and the matching close finds one entry left and ends the reading.
    m_groups.push_back(Group());
    // The opening brace of the document.
    Token token = m_tokens.next();
    if (token.kind != Kind::GroupOpen)
        return;
    while (!m_done) {
        token = m_tokens.next();
        if (token.kind == Kind::End)
            break;
        if (m_skipChars > 0) {
            switch (token.kind) {
            case Kind::Text: {
                const size_t passed = std::min<size_t>(size_t(m_skipChars), token.text.size());
                m_skipChars -= int(passed);
                token.text.remove_prefix(passed);
                if (token.text.empty())
                    continue;
                break;
            }
            case Kind::HexByte:
            case Kind::ControlSymbol:
                --m_skipChars;
                continue;
            case Kind::ControlWord:
                --m_skipChars;
                // The raw bytes after \bin go with the word; left in place they would be read as
                // tokens.
                if (token.word == "bin" && token.hasParameter)
                    m_tokens.skipBytes(token.parameter);
                continue;
            default:
                m_skipChars = 0;
                break;
            }
        }
        switch (token.kind) {
        case Kind::GroupOpen:
            openGroup();
            break;
        case Kind::GroupClose:
            closeGroup();
            break;
        case Kind::ControlWord:
            controlWord(token);
            break;
        case Kind::ControlSymbol:
            controlSymbol(token.symbol);
            break;
        case Kind::HexByte:
            hexByte(token.byte);
            break;
        case Kind::Text:
            text(token.text);
            break;
        case Kind::End:
            break;
        }
    }
    flushText();
    // When the document ended in \par, endParagraph has written the settings already and just the
    // break is open: {\rtf1 a\par} gives one paragraph, or a second, empty one with
    // m_keepFinalMark. Otherwise the last paragraph had no \par to write its settings, and they
    // are written here.
    if (m_paragraphPending) {
        if (m_keepFinalMark)
            startPendingParagraph();
    } else {
        applyBlockFormat();
    }
}

void Parser::openGroup()
{
    m_starred = false;
    // skipGroup takes the closing brace too, so no entry is pushed: closeGroup will not be called
    // for this group.
    if (m_skipNextGroup) {
        m_skipNextGroup = false;
        m_tokens.skipGroup();
        return;
    }
    if (m_groups.size() >= size_t(DeepestGroup)) {
        // Counted so that the closing braces still match. With 512 entries kept, the next brace
        // makes m_overflow 1 and its close brings it back to 0 before any entry is popped.
        // Settings made in between land in the deepest entry and last until that closes.
        ++m_overflow;
        return;
    }
    m_groups.push_back(m_groups.back());
}

// finish stores what the group's table gathered; it is false for a group that was passed over.
void Parser::closeGroup(bool finish)
{
    m_starred = false;
    m_skipNextGroup = false;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_groups.size() <= 1) {
        // The entry stays, since run() still reads its paragraph settings for the last paragraph.
        m_done = true;   // the document's own group has closed
        return;
    }
    const Dest closing = top().dest;
    const ParaState para = top().para;
    m_groups.pop_back();
    if (!finish)
        return;
    const Dest parent = top().dest;
    switch (closing) {
    case Dest::FontTable:
        // Stores an entry that lacks its ';'. In {\f0 Arial;} the ';' has left nothing to store
        // and commitFont returns at once.
        if (parent == Dest::FontTable || parent == Dest::Text)
            commitFont();
        break;
    case Dest::ListLevel:
        // Levels are numbered in the order their groups close. A group nested in a level has a
        // ListLevel parent, not a List, and so adds no level of its own.
        if (parent == Dest::List && m_list.formats.size() < size_t(MostListLevels))
            m_list.formats.push_back(m_levelNfc);
        break;
    case Dest::List:
        if (parent == Dest::ListTable) {
            m_listDefinitions[m_listId] = m_list;
            m_list = ListDefinition();
            m_listId = 0;
        }
        break;
    case Dest::Pn:
        // The bullet settings outlive their group: they belong to the
        // paragraph.
        if (parent == Dest::Text) {
            top().para.pn = para.pn;
            top().para.pnStyle = para.pnStyle;
            top().para.pnLevel = para.pnLevel;
        }
        break;
    default:
        break;
    }
}

void Parser::leaveSkippedGroup()
{
    // The document's own group is never passed over whole.
    if (m_groups.size() <= 1 && m_overflow == 0)
        return;
    // The word that marks the group has been read, so the rest is passed over up to and including
    // its closing brace, and the entry is popped here. Nothing may be stored on the way: in
    // {\f0{\*\panose 020b}Arial;} closing the inner group with finish set would file font 0
    // without a name and lose "Arial".
    m_tokens.skipGroup();
    closeGroup(false);
}

void Parser::controlSymbol(char symbol)
{
    if (symbol == '*') {
        m_starred = true;
        return;
    }
    m_starred = false;
    const Dest dest = top().dest;
    if (dest == Dest::FontTable) {
        if (symbol == '\\' || symbol == '{' || symbol == '}')
            m_fontName += symbol;
        return;
    }
    if (dest != Dest::Text)
        return;
    switch (symbol) {
    case '\\':
    case '{':
    case '}': {
        const char c = symbol;
        appendBytes(std::string_view(&c, 1));
        break;
    }
    case '~': appendChar(0x00a0); break;
    case '-': appendChar(0x00ad); break;
    case '_': appendChar(0x2011); break;
    case '\n': endParagraph(); break;
    case '\t': appendChar(u'\t'); break;
    default: break;   // \| \: and others show nothing
    }
}

void Parser::controlWord(const Token &token)
{
    const auto &table = words();
    const auto found = table.find(token.word);
    const bool starred = m_starred;
    m_starred = false;
    // Without \* an unknown word is ignored on its own, and the text of its group is still read.
    if (found == table.end()) {
        // An unknown destination marked as ignorable goes with its group.
        if (starred)
            leaveSkippedGroup();
        return;
    }
    const Word word = found->second;
    if (word <= Word::Upr) {
        destination(word);
        return;
    }
    if (word == Word::U) {
        if (top().dest == Dest::Text)
            textWord(word, token);
        else
            tableWord(word, token);
        m_skipChars = top().uc;
        return;
    }
    if (word == Word::Bin) {
        if (token.hasParameter)
            m_tokens.skipBytes(token.parameter);
        return;
    }
    if (top().dest == Dest::Text)
        textWord(word, token);
    else
        tableWord(word, token);
}

bool Parser::destination(Word word)
{
    if (word == Word::Keep)
        return true;
    // Tables belong in groups of their own; one deeper than the groups kept
    // has no state to hold them.
    if (m_overflow > 0 || m_groups.size() <= 1) {
        // Directly in the document's own group this does nothing, and the word is simply ignored;
        // passing over that group would drop the whole document.
        leaveSkippedGroup();
        return false;
    }
    Group &group = top();
    const Dest parent = m_groups.size() > 1 ? m_groups[m_groups.size() - 2].dest : Dest::Text;
    auto enter = [&](Dest dest) {
        group.dest = dest;
        return true;
    };
    switch (word) {
    case Word::FontTable:
        flushText();
        m_fontId = -1;
        m_fontName.clear();
        m_fontText.clear();
        return enter(Dest::FontTable);
    case Word::ColorTable:
        // Colours are found by position, so a second table starts afresh. Fonts go by number, and
        // a second font table adds to the first or replaces entries.
        m_colors.clear();
        m_red = m_green = m_blue = -1;
        return enter(Dest::ColorTable);
    case Word::ListTable:
        return enter(Dest::ListTable);
    case Word::List:
        if (group.dest == Dest::ListTable || parent == Dest::ListTable) {
            m_list = ListDefinition();
            m_listId = 0;
            return enter(Dest::List);
        }
        break;
    case Word::ListLevel:
        if (group.dest == Dest::List || parent == Dest::List) {
            m_levelNfc = 0;
            return enter(Dest::ListLevel);
        }
        break;
    case Word::ListOverrideTable:
        return enter(Dest::ListOverrideTable);
    case Word::ListOverride:
        m_overrideListId = 0;
        return enter(Dest::ListOverride);
    case Word::Pn:
        if (group.dest == Dest::Text) {
            group.para.pn = true;
            group.para.pnStyle = QTextListFormat::ListDisc;
            group.para.pnLevel = 0;
            return enter(Dest::Pn);
        }
        break;
    case Word::Upr:
        // Text twice: in the code page, then as Unicode in \ud. The first
        // group is passed over.
        m_skipNextGroup = true;
        return true;
    default:
        break;
    }
    leaveSkippedGroup();
    return false;
}

void Parser::textWord(Word word, const Token &token)
{
    // References into the top entry of m_groups. They stay good because nothing called below opens
    // or closes a group, which could move the entries.
    Group &g = top();
    CharState &ch = g.ch;
    ParaState &para = g.para;
    const int p = token.parameter;
    const bool on = !token.hasParameter || p != 0;
    switch (word) {
    case Word::Rtf:
    case Word::Ansi:
        break;
    case Word::Mac: m_documentPage = 10000; break;
    case Word::Pc: m_documentPage = 437; break;
    case Word::Pca: m_documentPage = 850; break;
    case Word::AnsiCpg:
        if (token.hasParameter && p > 0)
            m_documentPage = p;
        break;
    case Word::Deff:
        if (token.hasParameter) {
            m_defaultFont = p;
            if (ch.font < 0)
                ch.font = p;
        }
        break;
    case Word::Plain: {
        // Back to 12 points without colour or style, but in the document's default font, not in no
        // font.
        ch = CharState();
        ch.font = m_defaultFont;
        break;
    }
    case Word::Font:
        if (token.hasParameter)
            ch.font = p;
        break;
    case Word::FontSize:
        // \fs0 and a bare \fs give 24 half-points, \fs5000 is cut to 3276.
        ch.halfPoints = token.hasParameter && p > 0 ? std::min(p, LargestHalfPoints) : 24;
        break;
    case Word::Bold: ch.bold = on; break;
    case Word::Italic: ch.italic = on; break;
    case Word::Strike:
    case Word::StrikeDouble: ch.strike = on; break;
    case Word::Hidden: ch.hidden = on; break;
    case Word::Underline: {
        QTextCharFormat::UnderlineStyle style = QTextCharFormat::SingleUnderline;
        const std::string_view w = token.word;
        if (w == "uld")
            style = QTextCharFormat::DotLine;
        else if (w == "uldash" || w == "ulthdash" || w == "ulldash")
            style = QTextCharFormat::DashUnderline;
        else if (w == "uldashd")
            style = QTextCharFormat::DashDotLine;
        else if (w == "uldashdd")
            style = QTextCharFormat::DashDotDotLine;
        else if (w == "ulwave" || w == "ulhwave" || w == "ululdbwave")
            style = QTextCharFormat::WaveUnderline;
        else if (w == "ulthd")
            style = QTextCharFormat::DotLine;
        ch.underline = on ? (unsigned char)style : 0;
        break;
    }
    case Word::UnderlineNone: ch.underline = 0; break;
    case Word::Color: ch.color = token.hasParameter ? std::max(p, 0) : 0; break;
    case Word::Background: ch.background = token.hasParameter ? std::max(p, 0) : 0; break;
    case Word::Up: ch.offset = std::clamp(token.hasParameter ? p : 6, 0, LargestHalfPoints); break;
    case Word::Dn: ch.offset = -std::clamp(token.hasParameter ? p : 6, 0, LargestHalfPoints); break;
    case Word::Super: ch.script = on ? 1 : 0; break;
    case Word::Sub: ch.script = on ? -1 : 0; break;
    case Word::NoSuperSub: ch.script = 0; break;
    case Word::Uc: g.uc = std::clamp(token.hasParameter ? p : 1, 0, 16); break;
    case Word::U: {
        int value = p;
        if (value < 0)
            value += 65536;
        // A control character as \u is one of the text (the writer's way
        // with them), except line breaks, which only \par and \line make.
        if (value >= 0 && value < 0x20 && value != '\n' && value != '\r')
            appendControl(char16_t(value));
        else if (value >= 0 && value <= 0xffff)
            appendChar(char16_t(value));
        break;
    }
    case Word::Ls: para.ls = std::max(p, 0); break;
    case Word::Ilvl: para.level = std::clamp(p, 0, MostListLevels - 1); break;
    case Word::Par: endParagraph(); break;
    case Word::Line: appendChar(QChar::LineSeparator); break;
    case Word::Tab: appendChar(u'\t'); break;
    case Word::Cell:
        // Writes the tab of the cell before, if one waits, which keeps empty cells: \cell\cell b
        // gives two tabs and "b".
        if (prepareText())
            m_cellPending = true;
        break;
    case Word::Row:
        m_cellPending = false;
        endParagraph();
        break;
    case Word::Pard: {
        // List membership goes with the paragraph settings, except for the
        // old bullets, which WordPad carries on from paragraph to paragraph.
        para = ParaState();
        break;
    }
    case Word::Ql: para.alignment = Qt::AlignLeft; break;
    case Word::Qc: para.alignment = Qt::AlignHCenter; break;
    case Word::Qr: para.alignment = Qt::AlignRight; break;
    case Word::Qj: para.alignment = Qt::AlignJustify; break;
    case Word::Li: para.left = clampLength(p); break;
    case Word::Ri: para.right = clampLength(p); break;
    case Word::Fi: para.first = clampLength(p); break;
    case Word::Sb: para.before = std::clamp(p, 0, LongestLength); break;
    case Word::Sa: para.after = std::clamp(p, 0, LongestLength); break;
    case Word::Tqr: para.nextTabType = QTextOption::RightTab; break;
    case Word::Tqc: para.nextTabType = QTextOption::CenterTab; break;
    case Word::Tqdec: para.nextTabType = QTextOption::DelimiterTab; break;
    case Word::Tx:
        if (para.tabs.size() < MostTabStops) {
            // 15 twips make a pixel at 96 to the inch: \tx1440 is 96.
            const qreal position = std::clamp(p, 0, LongestLength) / 15.0;
            para.tabs.append(QTextOption::Tab(position, para.nextTabType,
                                              para.nextTabType == QTextOption::DelimiterTab
                                                  ? QChar(u'.') : QChar()));
        }
        para.nextTabType = QTextOption::LeftTab;
        break;
    case Word::Emdash: appendChar(0x2014); break;
    case Word::Endash: appendChar(0x2013); break;
    case Word::Emspace: appendChar(0x2003); break;
    case Word::Enspace: appendChar(0x2002); break;
    case Word::Qmspace: appendChar(0x2005); break;
    case Word::Bullet: appendChar(0x2022); break;
    case Word::Lquote: appendChar(0x2018); break;
    case Word::Rquote: appendChar(0x2019); break;
    case Word::Ldblquote: appendChar(0x201c); break;
    case Word::Rdblquote: appendChar(0x201d); break;
    case Word::Zwj: appendChar(0x200d); break;
    case Word::Zwnj: appendChar(0x200c); break;
    case Word::Ltrmark: appendChar(0x200e); break;
    case Word::Rtlmark: appendChar(0x200f); break;
    default:
        break;
    }
}

void Parser::tableWord(Word word, const Token &token)
{
    Group &g = top();
    const int p = token.parameter;
    switch (g.dest) {
    case Dest::FontTable:
        if (word == Word::Font && token.hasParameter) {
            // Stores the entry before, in case it had no ';'.
            commitFont();
            m_fontId = p;
        } else if (word == Word::Charset && token.hasParameter) {
            if (p != 0)   // ANSI: the document's code page
                m_fontPage = RtfCodePage::fromCharset(p);
        } else if (word == Word::Cpg && token.hasParameter && p > 0) {
            m_fontPage = p;
        } else if (word == Word::U && token.hasParameter) {
            // The bytes read so far come before this character in the name, so they are decoded
            // first, in the page known by now.
            codePage(m_fontPage ? m_fontPage : m_documentPage).decode(m_fontName, m_fontText);
            m_fontName.clear();
            const int value = p < 0 ? p + 65536 : p;
            if (value >= 0x20 && value <= 0xffff)
                m_fontText += QChar(char16_t(value));
        }
        break;
    case Dest::ColorTable:
        if (word == Word::Red)
            m_red = std::clamp(p, 0, 255);
        else if (word == Word::Green)
            m_green = std::clamp(p, 0, 255);
        else if (word == Word::Blue)
            m_blue = std::clamp(p, 0, 255);
        break;
    case Dest::List:
        if (word == Word::ListId)
            m_listId = p;
        break;
    case Dest::ListLevel:
        if (word == Word::LevelNfc)
            m_levelNfc = p;
        break;
    // The pair is recorded as soon as \ls is read, so \listid has to stand before it in the group.
    // applyBlockFormat follows the number from m_overrides to m_listDefinitions.
    case Dest::ListOverride:
        if (word == Word::ListId)
            m_overrideListId = p;
        else if (word == Word::Ls && m_overrides.size() < 100000)
            m_overrides[p] = m_overrideListId;
        break;
    case Dest::Pn:
        switch (word) {
        case Word::PnBullet:
            g.para.pnStyle = QTextListFormat::ListDisc;
            break;
        case Word::PnBody:
            if (g.para.pnStyle == QTextListFormat::ListDisc)
                g.para.pnStyle = QTextListFormat::ListDecimal;
            break;
        case Word::PnContinue:
            // Such a paragraph carries no label: without an \ls, applyBlockFormat treats it as one
            // outside a list, and the next bullet starts a new list.
            g.para.pn = false;
            break;
        case Word::PnLevel:
            g.para.pnLevel = std::clamp(p - 1, 0, MostListLevels - 1);
            if (g.para.pnStyle == QTextListFormat::ListDisc)
                g.para.pnStyle = QTextListFormat::ListDecimal;
            break;
        case Word::PnDecimal: g.para.pnStyle = QTextListFormat::ListDecimal; break;
        case Word::PnUpperLetter: g.para.pnStyle = QTextListFormat::ListUpperAlpha; break;
        case Word::PnLowerLetter: g.para.pnStyle = QTextListFormat::ListLowerAlpha; break;
        case Word::PnUpperRoman: g.para.pnStyle = QTextListFormat::ListUpperRoman; break;
        case Word::PnLowerRoman: g.para.pnStyle = QTextListFormat::ListLowerRoman; break;
        default: break;
        }
        break;
    default:
        break;
    }
}

void Parser::hexByte(unsigned char byte)
{
    const Dest dest = top().dest;
    if (dest == Dest::Text) {
        // Kept as a byte and not decoded here, since two of them can make one character: \'82\'a0
        // in page 932 is U+3042.
        const char c = char(byte);
        appendBytes(std::string_view(&c, 1));
    } else if (dest == Dest::FontTable) {
        m_fontName += char(byte);
    }
}

void Parser::text(std::string_view bytes)
{
    if (top().dest == Dest::Text)
        appendBytes(bytes);
    else
        tableText(bytes);
}

void Parser::tableText(std::string_view bytes)
{
    const Dest dest = top().dest;
    if (dest == Dest::FontTable) {
        for (const char c : bytes) {
            // The ';' ends an entry. One written as \'3b comes through hexByte instead and stays
            // in the name.
            if (c == ';')
                commitFont();
            else
                m_fontName += c;
        }
    } else if (dest == Dest::ColorTable) {
        for (const char c : bytes) {
            if (c == ';')
                commitColor();
        }
    }
}

void Parser::commitFont()
{
    // Called at ';', at the next \f and at the end of a group, so there may be nothing gathered.
    if (m_fontId < 0 && m_fontName.isEmpty() && m_fontText.isEmpty())
        return;
    if (m_fontId >= 0 && m_fonts.size() < 65536) {
        FontEntry entry;
        const int page = m_fontPage ? m_fontPage : m_documentPage;
        QString name = m_fontText;
        codePage(page).decode(m_fontName, name);
        entry.name = name.trimmed();
        // Stored as 0 when the font named no page, so that codePageOf turns to the document's.
        entry.codePage = m_fontPage;
        m_fonts.insert(m_fontId, entry);
    }
    m_fontId = -1;
    m_fontName.clear();
    m_fontText.clear();
    m_fontPage = 0;
}

void Parser::commitColor()
{
    if (m_colors.size() < 65536) {
        // An invalid colour keeps the place, for \cf counts entries: in ;\red255; the automatic
        // colour is 0 and red is 1. A part not given counts as 0 once another is.
        if (m_red < 0 && m_green < 0 && m_blue < 0)
            m_colors.append(QColor());   // automatic
        else
            m_colors.append(QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
    }
    m_red = m_green = m_blue = -1;
}

RtfCodePage &Parser::codePage(int number)
{
    // One object per page for the whole read: its table is filled once, and a double-byte decoder
    // can keep a lead byte from one call to the next. The object lives on the heap, so the
    // reference stays good as the map grows.
    auto &page = m_pages[number];
    if (!page)
        page = std::make_unique<RtfCodePage>(number);
    return *page;
}

int Parser::codePageOf(int font) const
{
    if (font >= 0) {
        const auto found = m_fonts.constFind(font);
        if (found != m_fonts.constEnd() && found->codePage)
            return found->codePage;
    }
    return m_documentPage;
}

// Makes the current format the run's; false for text not to be shown.
bool Parser::prepareText()
{
    const CharState &state = top().ch;
    // Before the steps below, so that hidden text neither starts the waiting paragraph nor writes
    // a waiting tab.
    if (state.hidden)
        return false;
    if (m_paragraphPending) {
        flushText();
        startPendingParagraph();
    }
    // Comes before the comparison of formats, so the tab is written in the format of the run it
    // follows. \cell has been through here itself, so a run exists.
    if (m_cellPending) {
        m_cellPending = false;
        flushBytes();
        m_text += u'\t';
    }
    // flushText has to run while m_runFormat is still the old one. The run outlives the paragraph:
    // text in the same state after \par uses the same format without building it again.
    if (!m_haveRun || state != m_runState) {
        flushText();
        m_runState = state;
        m_runFormat = charFormat(state);
        m_haveRun = true;
    }
    m_paragraphHasContent = true;
    return true;
}

void Parser::appendBytes(std::string_view bytes)
{
    if (!prepareText())
        return;
    // Asked after prepareText, which may have made another font the run's. The bytes wait
    // undecoded while the page stays the same, so a character split between tokens comes together.
    const int page = codePageOf(m_runState.font);
    if (page != m_bytesPage) {
        flushBytes();
        m_bytesPage = page;
    }
    m_bytes.append(bytes.data(), qsizetype(bytes.size()));
}

void Parser::appendChar(char16_t c)
{
    // Characters that would break the document's own structure (paragraph
    // and frame marks, objects) or show as nothing.
    if ((c < 0x20 && c != u'\t') || c == 0x2029 || c == 0xfdd0 || c == 0xfdd1 || c == 0xfffc)
        return;
    if (!prepareText())
        return;
    flushBytes();
    m_text += QChar(c);
}

void Parser::appendControl(char16_t c)
{
    if (!prepareText())
        return;
    flushBytes();
    m_text += QChar(c);
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    // Filtering starts here, not at 0: control characters that appendControl put into m_text
    // earlier have to stay.
    const qsizetype start = m_text.size();
    codePage(m_bytesPage).decode(m_bytes, m_text);
    m_bytes.clear();
    // Control characters in the text: a literal tab is a tab, the rest is
    // not shown.
    QChar *data = m_text.data();
    qsizetype kept = start;
    // Moves the kept characters down in place; kept does not pass i, so no character is
    // overwritten before it is read. Line feeds must not get through, as insertText would make
    // each a new paragraph.
    for (qsizetype i = start; i < m_text.size(); ++i) {
        const char16_t c = data[i].unicode();
        if ((c < 0x20 && c != u'\t') || c == 0x2029 || c == 0xfdd0 || c == 0xfdd1 || c == 0xfffc)
            continue;
        data[kept++] = data[i];
    }
    m_text.truncate(kept);
}

void Parser::flushText()
{
    flushBytes();
    if (m_text.isEmpty())
        return;
    m_cursor.insertText(m_text, m_runFormat);
    m_text.clear();
}

QTextCharFormat Parser::charFormat(const CharState &state) const
{
    QTextCharFormat format;
    if (state.font >= 0) {
        const auto found = m_fonts.constFind(state.font);
        if (found != m_fonts.constEnd() && !found->name.isEmpty() && found->name != m_baseFamily)
            format.setFontFamilies(QStringList{found->name});
    }
    const qreal points = state.halfPoints / 2.0;
    format.setFontPointSize(points);
    if (state.bold)
        format.setFontWeight(QFont::Bold);
    if (state.italic)
        format.setFontItalic(true);
    if (state.underline)
        format.setUnderlineStyle(QTextCharFormat::UnderlineStyle(state.underline));
    if (state.strike)
        format.setFontStrikeOut(true);
    // Index 0 and indexes beyond the table set nothing, and the text keeps the document's own
    // colour.
    if (state.color > 0 && state.color < m_colors.size() && m_colors.at(state.color).isValid())
        format.setForeground(m_colors.at(state.color));
    if (state.background > 0 && state.background < m_colors.size()
        && m_colors.at(state.background).isValid())
        format.setBackground(m_colors.at(state.background));
    if (state.offset)
        CharOffset::apply(format, state.offset * 10, points);
    if (state.script > 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (state.script < 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return format;
}

void Parser::endParagraph()
{
    flushText();
    // Still waiting means that nothing was shown since the last \par: an empty paragraph, which
    // needs its block now. In a\par\par b the second \par inserts the empty block, and "b" then
    // starts the third.
    if (m_paragraphPending)
        startPendingParagraph();
    m_cellPending = false;
    applyBlockFormat();
    m_paragraphPending = true;
}

void Parser::startPendingParagraph()
{
    m_paragraphPending = false;
    m_paragraphHasContent = false;
    // Given an empty block format, the new block inherits neither margins nor list from the one
    // before; its own settings come at its end.
    m_cursor.insertBlock(QTextBlockFormat(), m_haveRun ? m_runFormat : charFormat(top().ch));
}

void Parser::applyBlockFormat()
{
    const ParaState &para = top().para;
    // Built from nothing and set whole, so earlier settings of the block do not survive. The first
    // block to be set is the one the cursor stood in when reading began.
    QTextBlockFormat format;
    format.setAlignment(para.alignment);
    if (para.before)
        format.setTopMargin(para.before / 15.0);
    if (para.after)
        format.setBottomMargin(para.after / 15.0);
    if (para.right)
        format.setRightMargin(para.right / 15.0);
    if (!para.tabs.isEmpty())
        format.setTabPositions(para.tabs);

    // Which list, if any: the \ls list override, else the old \pn bullets.
    QTextListFormat::Style style = QTextListFormat::ListStyleUndefined;
    int level = 0;
    std::pair<int, int> key;
    bool pn = false;
    // \ls wins over \pn. The way goes from \ls to the override, to the list, to the level: \ls1
    // with \listid5, whose first level has \levelnfc0, is decimal. Where a link is missing the
    // paragraph is still a list item, with a bullet.
    if (para.ls > 0) {
        style = QTextListFormat::ListDisc;
        level = para.level;
        const auto override = m_overrides.find(para.ls);
        if (override != m_overrides.end()) {
            const auto definition = m_listDefinitions.find(override->second);
            if (definition != m_listDefinitions.end()) {
                const std::vector<int> &formats = definition->second.formats;
                if (size_t(level) < formats.size())
                    style = styleForNfc(formats[size_t(level)]);
            }
        }
        key = {para.ls, level};
    } else if (para.pn) {
        style = para.pnStyle;
        level = para.pnLevel;
        pn = true;
    }

    QTextBlock block = m_cursor.block();
    if (style == QTextListFormat::ListStyleUndefined) {
        // Left margins below 0 become 0, while the first line may hang: \li720\fi-360 gives a
        // margin of 48 pixels and an indent of -24.
        if (para.left)
            format.setLeftMargin(std::max(0, para.left) / 15.0);
        if (para.first)
            format.setTextIndent(para.first / 15.0);
        m_cursor.setBlockFormat(format);
        m_lastParagraphPn = false;
        return;
    }
    // The list's own indent places the label; the paragraph keeps none.
    m_cursor.setBlockFormat(format);
    QTextList *list = nullptr;
    if (pn) {
        // Old-style bullets continue from the paragraph before; any other
        // paragraph between them starts a new list.
        if (m_lastParagraphPn && m_lastPnList && m_lastPnList->format().style() == style
            && m_lastPnList->format().indent() == level + 1)
            list = m_lastPnList;
    } else {
        const auto found = m_lists.find(key);
        if (found != m_lists.end())
            list = found->second;
    }
    if (list) {
        list->add(block);
    } else {
        QTextListFormat listFormat;
        listFormat.setStyle(style);
        listFormat.setIndent(level + 1);
        list = m_cursor.createList(listFormat);
        if (pn)
            m_lastPnList = list;
        else
            m_lists[key] = list;
    }
    m_lastParagraphPn = pn;
}

}   // namespace

// Blanks may come before the signature. For data of nothing but blanks i ends at the size, and the
// empty rest does not match.
bool RtfReader::isRtf(QByteArrayView data)
{
    qsizetype i = 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.sliced(i).startsWith("{\\rtf");
}

bool RtfReader::isRtf(QStringView text)
{
    // 64 characters hold the five of the signature and up to 59 blanks before it, so a long text
    // is not converted whole. The signature is ASCII, so what toLatin1 makes of other characters
    // does not matter.
    return isRtf(QByteArrayView(text.left(64).toLatin1()));
}

bool RtfReader::read(QByteArrayView data, QTextCursor &cursor, bool keepFinalMark)
{
    // Refused before anything is touched, so on false the document and the selection are as they
    // were.
    if (!isRtf(data) || cursor.isNull())
        return false;
    // One edit block makes the removal and the insertions one undo step. From here on the result
    // is true, even for text that breaks off early: run() reports no errors.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    Parser(data, cursor, keepFinalMark).run();
    cursor.endEditBlock();
    return true;
}
