#pragma once

#include <QObject>
#include <QString>

// The system clipboard as the program uses it: its plain text, replacing
// and emptying it, and a notification when its content changes.
class Clipboard : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Clipboard() override = default;

    // The plain text; empty when the clipboard holds no text.
    virtual QString text() const = 0;
    // Replace the whole content with plain text alone, or with nothing.
    // False when the system did not take the change: the content is then
    // still what it was.
    [[nodiscard]] virtual bool setText(const QString &text) = 0;
    [[nodiscard]] virtual bool clear() = 0;
    virtual bool hasText() const = 0;
    // True while this process provides the clipboard's content.
    virtual bool ownsClipboard() const = 0;
    // The content in the rich-text format (RTF); empty when there is none.
    virtual QString richText() const { return QString(); }
    // Replace the whole content with rich text alone; false as setText.
    [[nodiscard]] virtual bool setRichText(const QString &rtf)
    {
        Q_UNUSED(rtf)
        return false;
    }

signals:
    // The content changed, by another program or by this one.
    void changed();
};
