/*
 * Carries out the font, bullet, case and script commands on the text box that the host supplies.
 * The font command walks the selected runs to find one common look, offers it to the chooser,
 * merges the answer into the text and stores the base font. The case commands share one helper
 * that replaces the selected text through the host's recordEdit, and the script commands share
 * another that rewrites the format run by run. Bullets and scripts change the document directly,
 * each inside one edit block.
 */
#include "FormatCommands.h"

#include "CaseConversion.h"
#include "CharOffset.h"
#include "Clipboard.h"
#include "FontColourDialog.h"
#include "MainActions.h"
#include "RichTextBox.h"
#include "SettingsTable.h"
#include "EditingHost.h"

#include <QAction>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

// The look of one run of characters, as the font dialog sees it.
struct Look
{
    QString family;
    qreal size = 0;
    bool bold = false;
    bool italic = false;
    bool strikeOut = false;
    bool underline = false;
    QBrush colour;

    // Resolving against the base font fills in what the run leaves unset, so a run without a font
    // of its own equals one that names the document's default explicitly. The colour stays a
    // brush: a run with no colour differs from one explicitly set to the same shade as the box's
    // text.
    static Look of(const QTextCharFormat &format, const QFont &base)
    {
        const QFont font = format.font().resolve(base);
        Look look;
        look.family = font.family();
        look.size = font.pointSizeF();
        look.bold = font.bold();
        look.italic = font.italic();
        look.strikeOut = font.strikeOut();
        look.underline = font.underline();
        look.colour = format.foreground();
        return look;
    }
    bool operator==(const Look &o) const
    {
        return family == o.family && qFuzzyCompare(size, o.size) && bold == o.bold && italic == o.italic
            && strikeOut == o.strikeOut && underline == o.underline && colour == o.colour;
    }
};

// Calls visit with the format of every run of characters in the
// selection, or of the caret's position without one.
void forEachFormat(const QTextCursor &selection, const std::function<void(const QTextCharFormat &)> &visit)
{
    // At a caret, Qt gives the format of the character before it, or of the one after it at the
    // start of a paragraph that has text.
    if (!selection.hasSelection()) {
        visit(selection.charFormat());
        return;
    }
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    QTextDocument *doc = selection.document();
    for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The selection is half-open. For 5 to 8, a fragment covering 0 to 5 and one starting
            // at 8 are skipped, while one covering 3 to 6 is visited. A selection that holds only
            // a paragraph break has no fragment, so visit is not called.
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            visit(fragment.charFormat());
        }
    }
}

} // namespace

FormatCommands::FormatCommands(EditingHost &host, QObject *parent)
    : QObject(parent)
    , m_window(host)
    , m_chooseFont([&host](const FontChoice &preset) -> std::optional<FontChoice> {
        // The lambda keeps a reference to the host, as m_window does, so the host must outlive
        // this object.
        FontColourDialog dialog(preset.font, preset.colour, host.commandWindow());
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return FontChoice{dialog.selectedFont(), dialog.selectedColour()};
    })
{
}

void FormatCommands::connectActions(MainActions &actions)
{
    auto on = [this, &actions](const char *name, void (FormatCommands::*handler)()) {
        connect(actions.action(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    on("mnuFormatFont", &FormatCommands::mnuFormatFont_Click);
    on("mnuPopFont", &FormatCommands::mnuFormatFont_Click);
    on("mnuFormatBullets", &FormatCommands::mnuFormatBullets_Click);
    on("mnuFormatCSLower", &FormatCommands::mnuFormatCSLower_Click);
    on("mnuFormatCSUpper", &FormatCommands::mnuFormatCSUpper_Click);
    on("mnuFormatCSSC", &FormatCommands::mnuFormatCSSC_Click);
    on("mnuFormatSubScript", &FormatCommands::mnuFormatSubScript_Click);
    on("mnuFormatSuperScript", &FormatCommands::mnuFormatSuperScript_Click);
    on("mnuFormatNoScript", &FormatCommands::mnuFormatNoScript_Click);
}

RichTextBox *FormatCommands::activeBox() const
{
    return m_window.activeTextBox();
}

// Callers of this and of activeBox check for null and then leave without changing anything.
RichTextBox *FormatCommands::indexedBox()
{
    return m_window.textBoxInFront();
}

std::optional<FormatCommands::FontChoice> FormatCommands::uniformLook(const RichTextBox &box)
{
    const QFont base = box.document()->defaultFont();
    std::optional<Look> first;
    bool mixed = false;
    forEachFormat(box.textCursor(), [&](const QTextCharFormat &format) {
        const Look look = Look::of(format, base);
        if (!first)
            first = look;
        else if (!(look == *first))
            mixed = true;
    });
    // An empty first means that no run was visited, as with a selection of nothing but a paragraph
    // break; it is treated like a mixed one.
    if (mixed || !first)
        return std::nullopt;
    QFont font(first->family);
    // pointSizeF is -1 for a font sized in pixels, and setPointSizeF must not be given that.
    if (first->size > 0)
        font.setPointSizeF(first->size);
    font.setBold(first->bold);
    font.setItalic(first->italic);
    font.setStrikeOut(first->strikeOut);
    font.setUnderline(first->underline);
    // An unset brush would report black whatever the palette, so the box's text colour is offered
    // instead.
    const QColor colour = first->colour.style() == Qt::NoBrush ? box.palette().color(QPalette::Text)
                                                               : first->colour.color();
    return FontChoice{font, colour};
}

void FormatCommands::mnuFormatFont_Click()
{
    RichTextBox *box = activeBox();
    if (!box)
        return;
    const std::optional<FontChoice> preset = uniformLook(*box);
    if (!preset)
        return;   // a mixed selection: nothing to preset, nothing done
    // Each run overwrites the flag, yet the last one speaks for all: uniformLook has already
    // established that their brushes are equal.
    bool ownColour = false;
    forEachFormat(box->textCursor(), [&ownColour](const QTextCharFormat &format) {
        ownColour = format.foreground().style() != Qt::NoBrush;
    });
    // An empty chooser counts as a cancelled dialog.
    const std::optional<FontChoice> chosen = m_chooseFont ? m_chooseFont(*preset) : std::nullopt;
    // A cancelled dialog still holds the preset: the selection keeps its
    // look and the preset becomes the stored base font.
    const QFont font = chosen ? chosen->font : preset->font;
    if (chosen) {
        QTextCharFormat format;
        format.setFontFamilies({font.family()});
        if (font.pointSizeF() > 0)
            format.setFontPointSize(font.pointSizeF());
        format.setFontWeight(font.bold() ? QFont::Bold : QFont::Normal);
        format.setFontItalic(font.italic());
        format.setFontStrikeOut(font.strikeOut());
        format.setFontUnderline(font.underline());
        // Text that follows the box's colour keeps following it unless the
        // user picked another one.
        if (chosen->colour.isValid() && (ownColour || chosen->colour != preset->colour))
            format.setForeground(chosen->colour);
        // textCursor() returns a copy, so without a selection the merge into it would not reach
        // the box. The second merge, on the box itself, gives the look to the text typed next.
        QTextCursor cursor = box->textCursor();
        cursor.mergeCharFormat(format);
        box->mergeCurrentCharFormat(format);
    }
    // Family, size and weight are stored; italic, strike-out, underline and colour affect just the
    // text. A mixed selection has returned earlier and stores nothing.
    SettingsTable::setFontName(font.family());
    SettingsTable::setFontSize(font.pointSizeF());
    SettingsTable::setFontBold(font.bold());
}

void FormatCommands::mnuFormatBullets_Click()
{
    RichTextBox *box = indexedBox();
    if (!box)
        return;
    QTextCursor cursor = box->textCursor();
    QTextDocument *doc = box->document();
    // Without a selection both ends lie in the same paragraph, so the command toggles the caret's
    // paragraph alone.
    const QTextBlock first = doc->findBlock(cursor.selectionStart());
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    // Bullets come off only when every paragraph is already in a list, of whatever style; if one
    // is not, all of them are bulleted. The loops test for last at the end of the body so that the
    // last paragraph is handled too.
    bool allBulleted = true;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (!block.textList())
            allBulleted = false;
        if (block == last)
            break;
    }
    cursor.beginEditBlock();
    if (allBulleted) {
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            if (QTextList *list = block.textList())
                list->remove(block);
            // Qt turns the list's indent into the paragraph's own when it leaves the list. The
            // format is therefore read after the removal and its indents are zeroed, or the text
            // would stay shifted.
            QTextCursor at(block);
            QTextBlockFormat format = block.blockFormat();
            format.setIndent(0);
            format.setTextIndent(0);
            at.setBlockFormat(format);
            if (block == last)
                break;
        }
    } else {
        QTextListFormat bullets;
        bullets.setStyle(QTextListFormat::ListDisc);
        QTextList *list = nullptr;
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            // A paragraph leaves its former list before it joins the new one. The first paragraph
            // creates that list and the later ones are added to it, so the selection ends up as a
            // single list.
            if (QTextList *old = block.textList())
                old->remove(block);
            if (!list) {
                QTextCursor at(block);
                list = at.createList(bullets);
            } else {
                list->add(block);
            }
            if (block == last)
                break;
        }
    }
    cursor.endEditBlock();
}

void FormatCommands::changeCase(const std::function<QString(const QString &)> &convert)
{
    RichTextBox *box = indexedBox();
    if (!box)
        return;
    Clipboard *clipboard = m_window.clipboard();
    const QString selected = box->SelText();
    // The text passes through the clipboard, which is empty afterwards. The
    // conversion works on the selection itself: a clipboard that refused
    // the text would otherwise put its old content into the document.
    (void)clipboard->setText(selected);
    const QString converted = convert(selected);
    // The callback holds converted by reference, so it is valid only until this method returns.
    m_window.recordEdit(*box, [&converted](EditableText &b) { b.setSelText(converted); });
    (void)clipboard->clear();
}

void FormatCommands::mnuFormatCSLower_Click()
{
    changeCase(CaseConversion::lower);
}

void FormatCommands::mnuFormatCSUpper_Click()
{
    changeCase(CaseConversion::upper);
}

void FormatCommands::mnuFormatCSSC_Click()
{
    changeCase(CaseConversion::wordCase);
}

void FormatCommands::setScriptOffset(int twips)
{
    RichTextBox *box = indexedBox();
    if (!box)
        return;
    QTextCursor cursor = box->textCursor();
    // With just a caret there is no run to rewrite; the offset goes into the format for text typed
    // next.
    if (!cursor.hasSelection()) {
        QTextCharFormat format = box->currentCharFormat();
        CharOffset::apply(format, twips);
        box->setCurrentCharFormat(format);
        return;
    }
    // Each run keeps its size; the offset is shown as a share of it.
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // The runs are gathered before anything changes, because setting a format can split or join
    // fragments under the iterator.
    QList<QPair<QPair<int, int>, QTextCharFormat>> runs;
    QTextDocument *doc = box->document();
    for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = qMax(start, fragment.position());
            const int to = qMin(end, fragment.position() + fragment.length());
            // Clamping cuts fragments to the selection: for 5 to 12, fragments 0 to 8 and 8 to 20
            // give the runs 5 to 8 and 8 to 12. Fragments outside it give from >= to and are
            // dropped.
            if (from < to)
                runs.append({{from, to}, fragment.charFormat()});
        }
    }
    cursor.beginEditBlock();
    for (const auto &run : runs) {
        // The whole format is set, not merged: a merge cannot take the
        // offset away again.
        QTextCharFormat format = run.second;
        CharOffset::apply(format, twips);
        // The stored positions stay right throughout the loop, since a format change moves no
        // characters.
        QTextCursor part(doc);
        part.setPosition(run.first.first);
        part.setPosition(run.first.second, QTextCursor::KeepAnchor);
        part.setCharFormat(format);
    }
    cursor.endEditBlock();
}

void FormatCommands::mnuFormatSubScript_Click()
{
    // A twip is a twentieth of a point, so 55 twips are 2.75 points; the negative sign lowers the
    // text.
    setScriptOffset(-55);
}

void FormatCommands::mnuFormatSuperScript_Click()
{
    setScriptOffset(55);
}

void FormatCommands::mnuFormatNoScript_Click()
{
    // Zero takes the same path as the other offsets, so the run's remaining format is kept.
    setScriptOffset(0);
}
