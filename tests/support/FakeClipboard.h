#pragma once

#include "Clipboard.h"

// A clipboard held in memory. copyFromOtherProgram() and
// copyPictureFromOtherProgram() stand for another process taking the
// clipboard; setText() and clear() are this program's own writes, which
// refuseWrites makes fail.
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
        if (refuseWrites > 0) {
            --refuseWrites;
            return false;
        }
        m_text = text;
        m_picture = false;
        m_own = true;
        emit changed();
        return true;
    }
    bool clear() override
    {
        if (refuseWrites > 0) {
            --refuseWrites;
            return false;
        }
        m_text.clear();
        m_picture = false;
        m_own = false;
        emit changed();
        return true;
    }
    bool hasText() const override { return !m_text.isEmpty(); }
    bool ownsClipboard() const override { return m_own; }

    void copyFromOtherProgram(const QString &text)
    {
        m_text = text;
        m_picture = false;
        m_own = false;
        emit changed();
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
    // The next this many writes are refused, as a display server refuses an
    // owner it holds for out of date.
    int refuseWrites = 0;

private:
    QString m_text;
    bool m_picture = false;
    bool m_own = false;
};
