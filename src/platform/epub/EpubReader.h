#pragma once

#include "EpubBook.h"

#include <QtPlugin>

// The entry point of the e-book reader's plugin. The program links no
// libzip: it comes with the plugin, the first time an e-book is opened.
class EpubReader
{
public:
    virtual ~EpubReader() = default;

    // What EpubBook::read() gives; any thread may call it.
    virtual EpubBook::Result read(const QString &path, const EpubBook::Limits &limits) = 0;
};

#define EpubReader_iid "org.vorlesa.EpubReader/1"
Q_DECLARE_INTERFACE(EpubReader, EpubReader_iid)
