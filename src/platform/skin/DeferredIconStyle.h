#pragma once

#include <QProxyStyle>

// The desktop's style, with its standard icons read when first drawn.
//
// The style reads a standard icon from its image files as soon as a widget
// asks for it, and Qt's first image read loads every image-format plugin.
// The menu bar, each tool bar and each document frame ask for theirs when
// they are made, to have them ready for a button that is mostly never
// shown. Here they are read when one is first drawn or measured.
class DeferredIconStyle : public QProxyStyle
{
public:
    // styleKey names the style to wrap, as QStyleFactory knows it.
    explicit DeferredIconStyle(const QString &styleKey);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
