#pragma once

#include "Clipboard.h"

// A clipboard held in memory. copyFromOtherProgram() and
// copyPictureFromOtherProgram() stand for another process taking the
// clipboard; setText() and clear() are this program's own writes, which
// writeOutcomes can make fail.
class FakeClipboard : public Clipboard
{
    Q_OBJECT
public:
    using Clipboard::Clipboard;

    QString text() const override
    {
        ++reads;
        return m_text;
    }
    bool setText(const QString &text) override
    {
        if (refused())
            return false;
        m_text = text;
        m_richText.clear();
        m_picture = false;
        m_own = true;
        emit changed();
        return true;
    }
    bool clear() override
    {
        if (refused())
            return false;
        m_text.clear();
        m_richText.clear();
        m_picture = false;
        m_own = false;
        emit changed();
        return true;
    }
    bool hasText() const override { return !m_text.isEmpty(); }
    QString richText() const override { return m_richText; }
    bool setRichText(const QString &rtf) override
    {
        if (refused())
            return false;
        m_text.clear();
        m_richText = rtf;
        m_picture = false;
        m_own = true;
        emit changed();
        return true;
    }
    bool ownsClipboard() const override { return m_own; }

    void copyFromOtherProgram(const QString &text)
    {
        m_text = text;
        m_richText.clear();
        m_picture = false;
        m_own = false;
        emit changed();
    }
    void copyRichTextFromOtherProgram(const QString &text, const QString &rtf)
    {
        copyFromOtherProgram(text);
        m_richText = rtf;
    }
    void copyPictureFromOtherProgram()
    {
        m_text.clear();
        m_picture = true;
        m_own = false;
        emit changed();
    }
    bool hasPicture() const { return m_picture; }

    mutable int reads = 0;
    // The outcomes of the next writes, one character each: '-' refuses the
    // write (as a display server refuses an owner it holds for out of date),
    // any other accepts it. Writes beyond them are accepted.
    QString writeOutcomes;

private:
    bool refused()
    {
        if (writeOutcomes.isEmpty())
            return false;
        const bool refuse = writeOutcomes.front() == QLatin1Char('-');
        writeOutcomes.remove(0, 1);
        return refuse;
    }

    QString m_text;
    QString m_richText;
    bool m_picture = false;
    bool m_own = false;
};
