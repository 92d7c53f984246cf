#pragma once

#include <QString>

class QWidget;

// The skinning component of a window: LoadSkin reads a skin file (a Qt
// style sheet), ApplySkin puts it on a window. A window without a loaded
// skin keeps the desktop's look.
class Skin
{
public:
    bool LoadSkin(const QString &path);
    bool ApplySkin(QWidget *window) const;
    bool isLoaded() const { return !m_styleSheet.isEmpty(); }
    // True when the widget or a window around it carries this very skin:
    // the widget has it through them already.
    bool isInherited(const QWidget *widget) const;

private:
    QString m_styleSheet;
};
