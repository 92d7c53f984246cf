#pragma once

#include "EpubReader.h"

#include <QObject>

// The e-book reader's plugin object: it reads books with libzip.
class EpubReaderPlugin : public QObject, public EpubReader
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID EpubReader_iid)
    Q_INTERFACES(EpubReader)
public:
    using QObject::QObject;

    EpubBook::Result read(const QString &path, const EpubBook::Limits &limits) override;
};
