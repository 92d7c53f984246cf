#pragma once

#include "Clipboard.h"

// A clipboard held in memory. copyFromOtherProgram() and
// copyPictureFromOtherProgram() stand for another process taking the
// clipboard; setText() and clear() are this program's own writes.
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
    void setText(const QString &text) override
    {
        m_text = text;
        m_picture = false;
        m_own = true;
        emit changed();
    }
    void clear() override
    {
        m_text.clear();
        m_picture = false;
        m_own = false;
        emit changed();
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

private:
    QString m_text;
    bool m_picture = false;
    bool m_own = false;
};
