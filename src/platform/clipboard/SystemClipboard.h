#pragma once

#include "Clipboard.h"

class QClipboard;

// The desktop's clipboard through QClipboard (its CLIPBOARD selection, not
// the primary selection).
class SystemClipboard : public Clipboard
{
    Q_OBJECT
public:
    explicit SystemClipboard(QObject *parent = nullptr);

    QString text() const override;
    void setText(const QString &text) override;
    void clear() override;
    bool hasText() const override;
    bool ownsClipboard() const override;

private:
    QClipboard *m_clipboard;
};
