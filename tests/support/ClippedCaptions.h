#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

// Captions a window shows cut off: a visible one-line label or a button
// whose text is wider than the room it has. Each as "objectName: caption".
namespace ClippedCaptions {

inline QString shown(QString text)
{
    // The mnemonic marker takes no room; a doubled one shows as one.
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

inline QStringList in(QWidget *root)
{
    QStringList clipped;
    auto check = [&clipped](QWidget *w, const QString &caption, int room) {
        if (caption.isEmpty() || !w->isVisible())
            return;
        const int needed = w->fontMetrics().horizontalAdvance(shown(caption));
        if (needed > room)
            clipped << QStringLiteral("%1: %2 (%3 px for %4)").arg(w->objectName(), caption).arg(room).arg(needed);
    };
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (!label->wordWrap() && label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text()))
                check(label, label->text(), label->contentsRect().width());
        } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
            auto *button = static_cast<QAbstractButton *>(w);
            // The indicator and its gap come before the text.
            const int indicator = button->sizeHint().width() - button->fontMetrics().horizontalAdvance(shown(button->text()));
            check(button, button->text(), button->width() - indicator + 2);
        } else if (auto *tool = qobject_cast<QToolButton *>(w); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly) {
            continue;   // its text is its tool tip and name, not shown
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            check(button, button->text(), button->width() - 2);
        }
    }
    return clipped;
}

} // namespace ClippedCaptions
