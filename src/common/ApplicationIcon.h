#pragma once

#include <QIcon>

// The program's window icon, from the PNG renderings in the application
// folder. Built from files directly: a theme search for it costs a
// noticeable share of the start-up, and the desktop entry names the
// themed icon for the launcher anyway.
class ApplicationIcon
{
public:
    static QIcon icon();
};
