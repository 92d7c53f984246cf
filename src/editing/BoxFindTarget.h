#pragma once

#include "EditableText.h"
#include "FindTarget.h"

#include <QPointer>

#include <functional>

class RichTextBox;

// The find dialog's view of a document window's text box. The search is
// the box's own (QTextDocument's word and case rules); replacements go to
// the insert function, which the main window points at its undo engine.
class BoxFindTarget : public FindTarget
{
public:
    using Insert = std::function<void(const QString &text)>;
    // Puts the text in place of each range, each an undo step of its own.
    using ReplaceRanges = std::function<void(const QList<EditableText::Range> &ranges, const QString &text)>;

    BoxFindTarget(RichTextBox *box, Insert insert, ReplaceRanges replaceRanges = {});

    int find(const QString &text, int start, int options) override;
    int selStart() const override;
    int selLength() const override;
    QString selText() const override;
    void insertText(const QString &text) override;
    void focusBox() override;
    // Finds every match first, then replaces them all in one edit.
    qint64 replaceAll(const QString &text, const QString &replacement, int options) override;

private:
    QPointer<RichTextBox> m_box;
    Insert m_insert;
    ReplaceRanges m_replaceRanges;
};
