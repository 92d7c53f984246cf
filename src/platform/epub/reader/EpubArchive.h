#pragma once

#include "EpubBook.h"

// An e-book read with libzip, as EpubBook::read() describes; the e-book
// reader's plugin hands it out.
class EpubArchive
{
public:
    static EpubBook::Result read(const QString &path, const EpubBook::Limits &limits);
};
