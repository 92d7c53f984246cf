#pragma once

#include <QString>

// The web view's default start page, the news channel's home page of the
// site menu's CNN entry. It is a setting of the build (VORLESA_START_PAGE).
class DefaultStartPage
{
public:
    static QString address();
};
