#pragma once

#include <QFont>
#include <QList>
#include <QPalette>
#include <QString>

class QWidget;

// The skinning component of a window. LoadSkin reads a skin file: an INI
// file whose [Palette] section gives colours by palette role ("Window",
// "Button", "Disabled/ButtonText", ...) and whose other sections give the
// face of a window class and all it holds ([frmDocument] FontFamilies,
// FontPointSize). ApplySkin puts the colours on a window and the faces on
// it and its windows of those classes. A window without a loaded skin
// keeps the desktop's look.
//
// Colours and fonts rather than a style sheet: a style sheet has every
// widget of the window re-polished through the style-sheet engine, which
// cost more than the rest of building the main window.
class Skin
{
public:
    bool LoadSkin(const QString &path);
    bool ApplySkin(QWidget *window) const;
    bool isLoaded() const { return m_loaded; }

private:
    struct ClassFont
    {
        QByteArray className;
        QFont font;
    };
    void applyFonts(QWidget *window) const;

    bool m_loaded = false;
    QPalette m_palette;
    QList<ClassFont> m_fonts;
};
