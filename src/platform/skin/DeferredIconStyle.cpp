#include "DeferredIconStyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <optional>

namespace {

// Stands for one standard icon of a style and asks the style for it on
// first use; from then on it is that icon.
class DeferredIconEngine : public QIconEngine
{
public:
    DeferredIconEngine(const QStyle *style, QStyle::StandardPixmap which,
                       std::optional<QStyleOption> option, const QWidget *widget)
        : m_style(style)
        , m_which(which)
        , m_option(std::move(option))
        , m_widget(widget)
    {
        // The option's object may be gone by the time the icon is read.
        if (m_option)
            m_option->styleObject = nullptr;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }

    QString iconName() override { return icon().name(); }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }

    QIconEngine *clone() const override
    {
        auto *copy = new DeferredIconEngine(m_style, m_which, m_option, m_widget);
        copy->m_icon = m_icon;
        copy->m_resolved = m_resolved;
        return copy;
    }

private:
    const QIcon &icon()
    {
        if (!m_resolved) {
            m_resolved = true;
            // The style goes only with the application; the widget may be
            // gone, and the icon is then the one for no particular widget.
            if (m_style)
                m_icon = m_style->standardIcon(m_which, m_option ? &*m_option : nullptr, m_widget);
        }
        return m_icon;
    }

    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_which;
    std::optional<QStyleOption> m_option;
    QPointer<const QWidget> m_widget;
    QIcon m_icon;
    bool m_resolved = false;
};

} // namespace

DeferredIconStyle::DeferredIconStyle(const QString &styleKey)
    : QProxyStyle(styleKey)
{
}

QIcon DeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                      const QWidget *widget) const
{
    // A plain option (direction, state) is kept; one of a derived kind
    // would be cut short by the copy, so that request is answered now.
    std::optional<QStyleOption> kept;
    if (option) {
        if (option->type != QStyleOption::SO_Default)
            return QProxyStyle::standardIcon(standardIcon, option, widget);
        kept = *option;
    }
    return QIcon(new DeferredIconEngine(baseStyle(), standardIcon, std::move(kept), widget));
}
