#pragma once

#include "CharOffset.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QVariantMap>

// What the rich text tests look at in a document: the look of a character
// and of its paragraph as one map, and the document's text and runs.
namespace RtfProbe {

inline QVariantMap describe(const QTextCharFormat &f, const QTextBlock &block)
{
    QVariantMap m;
    const QStringList families = f.fontFamilies().toStringList();
    m["family"] = families.isEmpty() ? QString() : families.first();
    m["size"] = f.fontPointSize();
    m["bold"] = f.fontWeight() >= QFont::DemiBold;
    m["italic"] = f.fontItalic();
    m["underline"] = f.fontUnderline();
    m["strike"] = f.fontStrikeOut();
    m["color"] = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : QString();
    m["background"] = f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name() : QString();
    m["offset"] = CharOffset::twips(f);
    m["script"] = int(f.verticalAlignment());
    const QTextBlockFormat b = block.blockFormat();
    m["align"] = int(b.alignment() & Qt::AlignHorizontal_Mask);
    m["left"] = b.leftMargin();
    m["first"] = b.textIndent();
    m["before"] = b.topMargin();
    m["after"] = b.bottomMargin();
    QVariantList tabs;
    for (const QTextOption::Tab &tab : b.tabPositions())
        tabs << tab.position;
    m["tabs"] = tabs;
    m["list"] = block.textList() ? int(block.textList()->format().style()) : 0;
    m["listIndent"] = block.textList() ? block.textList()->format().indent() : 0;
    return m;
}

// The look of the character at the first place of word in the document.
inline QVariantMap describeAt(const QTextDocument &doc, const QString &word)
{
    const QTextCursor found = doc.find(word);
    if (found.isNull())
        return {{"missing", word}};
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    c.setPosition(found.selectionStart() + 1);   // the format of the character before
    return describe(c.charFormat(), c.block());
}

// Paragraphs joined by "\n".
inline QString text(const QTextDocument &doc)
{
    QString raw = doc.toRawText();
    raw.replace(QChar::ParagraphSeparator, u'\n');
    return raw;
}

// Every run of text with its look, for comparing two documents.
inline QList<QPair<QString, QVariantMap>> runs(const QTextDocument &doc)
{
    QList<QPair<QString, QVariantMap>> out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Runs of one look split differently in two documents; join them.
            const QVariantMap look = describe(fragment.charFormat(), block);
            if (!out.isEmpty() && out.last().second == look && it != block.begin())
                out.last().first += fragment.text();
            else
                out.append({fragment.text(), look});
        }
        if (block.begin() == block.end())
            out.append({QString(), describe(block.charFormat(), block)});
    }
    return out;
}

}   // namespace RtfProbe
