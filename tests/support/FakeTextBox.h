#pragma once

#include "EditableText.h"
#include "TextKeyHandler.h"

#include <QObject>
#include <QString>

#include <algorithm>
#include <functional>

// A text box held in memory, for the undo engine's tests. Each character
// carries one formatting mark (' ' plain, 'b' bold); its "rich text" is
// "{\rtf1 " followed by the characters, each bold one after a '*', and
// "}". It shows pageLines lines at a time and scrolls like a real box: the
// last page ends at the last line.
class FakeTextBox : public QObject, public EditableText
{
    Q_OBJECT
public:
    explicit FakeTextBox(const QString &text = QString(), QObject *parent = nullptr)
        : QObject(parent)
        , m_text(text)
        , m_marks(text.size(), u' ')
    {
    }
    ~FakeTextBox() override
    {
        if (m_handler)
            m_handler->TextGone(*this);
    }

    QObject *textObject() override { return this; }

    int SelStart() const override { return m_start; }
    bool setSelStart(int offset) override
    {
        if (offset < 0 || offset > m_text.size())
            return false;
        m_start = offset;
        m_length = 0;
        reveal();
        return true;
    }
    int SelLength() const override { return m_length; }
    bool setSelLength(int length) override
    {
        if (length < 0 || m_start + length > m_text.size())
            return false;
        m_length = length;
        reveal();
        return true;
    }
    QString SelText() const override { return m_text.mid(m_start, m_length); }
    void setSelText(const QString &text) override { replace(text, QString(text.size(), typingMark)); }
    QString SelRTF() const override
    {
        QString rtf = QStringLiteral("{\\rtf1 ");
        for (int i = m_start; i < m_start + m_length; ++i) {
            if (m_marks.at(i) == u'b')
                rtf += u'*';
            rtf += m_text.at(i);
        }
        return rtf + u'}';
    }
    void setSelRTF(const QString &rtf) override
    {
        if (!rtf.startsWith(QStringLiteral("{\\rtf1 ")) || !rtf.endsWith(u'}')) {
            setSelText(rtf);
            return;
        }
        QString text;
        QString marks;
        bool bold = false;
        for (const QChar c : rtf.mid(7, rtf.size() - 8)) {
            if (c == u'*' && !bold) {
                bold = true;
                continue;
            }
            text += c;
            marks += bold ? u'b' : u' ';
            bold = false;
        }
        replace(text, marks);
    }
    QString Text() const override { return m_text; }
    int TextLength() const override { return int(m_text.size()); }

    int firstVisibleLine() const override { return m_firstVisible; }
    int lineCount() const override { return int(m_text.count(QStringLiteral("\r\n"))) + 1; }
    void scroll(Scroll step) override
    {
        ++scrolls;
        const int by = (step == Scroll::PageUp || step == Scroll::PageDown) ? pageLines : 1;
        const bool down = step == Scroll::PageDown || step == Scroll::LineDown;
        const int last = std::max(0, lineCount() - pageLines);
        m_firstVisible = std::clamp(m_firstVisible + (down ? by : -by), 0, last);
    }
    void scrollTo(int line) { m_firstVisible = std::clamp(line, 0, std::max(0, lineCount() - pageLines)); }

    void copySelection() override { copied = SelRTF(); }
    void pasteClipboard() override { setSelRTF(pasteSource); }
    void takeFocus() override { ++focusTaken; }

    void setKeyHandler(TextKeyHandler *handler) override { m_handler = handler; }
    TextKeyHandler *keyHandler() const override { return m_handler; }

    // One key as the box meets it: down, the box's own action unless the
    // handler cancelled it (putting in its text, or moving the caret for
    // the arrow keys), then up. True when the box acted on the key.
    bool press(int keyCode, int shift, const QString &text)
    {
        TextKey key{keyCode, shift, text};
        if (m_handler)
            m_handler->KeyDown(*this, key);
        const bool acted = key.KeyCode != 0;
        if (acted) {
            ++keysActedOn;
            if (!text.isEmpty())
                setSelText(text);
            else if (keyCode == 37 && m_start > 0)
                setSelStart(m_start - 1);
            else if (keyCode == 39 && m_start + m_length < m_text.size())
                setSelStart(m_start + m_length + 1);
        }
        TextKey up{keyCode, shift, text};
        if (m_handler)
            m_handler->KeyUp(*this, up);
        return acted;
    }

    // Text an input method commits over the selection.
    void commit(const QString &text)
    {
        if (m_handler)
            m_handler->TextInput(*this, text);
        setSelText(text);
    }

    void select(int start, int length)
    {
        setSelStart(start);
        setSelLength(length);
    }
    void setMarks(int start, int length, QChar mark)
    {
        for (int i = start; i < start + length; ++i)
            m_marks[i] = mark;
    }
    QString marks() const { return m_marks; }

    int pageLines = 5;
    QChar typingMark = u' ';
    QString pasteSource;
    QString copied;
    int focusTaken = 0;
    int scrolls = 0;
    int keysActedOn = 0;
    // Called before every change of the text.
    std::function<void()> onWrite;

private:
    // As a real box does, a selection brings its end into view.
    void reveal()
    {
        const int line = int(m_text.left(m_start + m_length).count(QStringLiteral("\r\n")));
        if (line < m_firstVisible)
            m_firstVisible = line;
        else if (line >= m_firstVisible + pageLines)
            m_firstVisible = line - pageLines + 1;
    }

    void replace(const QString &text, const QString &marks)
    {
        if (onWrite)
            onWrite();
        m_text.replace(m_start, m_length, text);
        m_marks.replace(m_start, m_length, marks);
        m_start += int(text.size());
        m_length = 0;
        reveal();
    }

    QString m_text;
    QString m_marks;
    int m_start = 0;
    int m_length = 0;
    int m_firstVisible = 0;
    TextKeyHandler *m_handler = nullptr;
};
