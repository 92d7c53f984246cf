/*
 * Hands out the start page address compiled in through VORLESA_START_PAGE.
 */
#include "DefaultStartPage.h"

QString DefaultStartPage::address()
{
    return QStringLiteral(VORLESA_START_PAGE);
}
