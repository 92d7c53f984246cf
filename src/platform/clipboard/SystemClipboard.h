#pragma once

#include "Clipboard.h"

#include <optional>

class QClipboard;

// The desktop's clipboard through QClipboard (its CLIPBOARD selection, not
// the primary selection).
class SystemClipboard : public Clipboard
{
    Q_OBJECT
public:
    explicit SystemClipboard(QObject *parent = nullptr);

    QString text() const override;
    bool setText(const QString &text) override;
    bool clear() override;
    bool hasText() const override;
    bool ownsClipboard() const override;
    QString richText() const override;
    bool setRichText(const QString &rtf) override;

private:
    QClipboard *m_clipboard;
    // Whether it holds text, known until it changes: the menus ask at every
    // selection change, and each answer costs the display server (and at
    // times the clipboard's owner) a round trip.
    mutable std::optional<bool> m_hasText;
};
