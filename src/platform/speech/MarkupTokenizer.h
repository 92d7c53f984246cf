#pragma once

#include "MarkupToken.h"

#include <QString>

// Splits speech markup (an XML fragment without a required root, as
// desktop speech engines take it) into tokens. Text comes in runs of
// bounded size that end at a blank where possible, so a long text can be
// translated piece by piece.
class MarkupTokenizer
{
public:
    MarkupTokenizer(QString text, qint32 from);

    MarkupToken next();
    qint32 position() const { return m_pos; }

    // Tags balanced, attributes quoted, entities known, from `from` to the end.
    static bool isWellFormed(const QString &text, qint32 from);

    static constexpr int TextRun = 200;

private:
    MarkupToken tag();
    MarkupToken entity();
    bool readName(QString *name);
    void skipBlanks();

    QString m_text;
    qint32 m_pos;
};
