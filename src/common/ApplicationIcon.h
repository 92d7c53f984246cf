#pragma once

#include <QIcon>

// The program's window icon, from pixels built into the program. A theme
// search for it, or decoding image files, costs a noticeable share of the
// start-up; the desktop entry names the themed icon for the launcher.
class ApplicationIcon
{
public:
    static QIcon icon();
};
