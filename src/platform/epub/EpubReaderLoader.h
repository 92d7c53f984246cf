#pragma once

#include <QString>
#include <QStringList>

class EpubReader;

// Finds and loads the e-book reader's plugin, which brings libzip.
class EpubReaderLoader
{
public:
    // The program's plugin folders (ProgramPlugins::searchDirectories()).
    static QStringList searchDirectories();

    // The plugin's file name in those folders.
    static QString fileName();

    // The reader from the first of dirs that holds a loadable plugin, or
    // null; error then says why. A plugin already loaded is not loaded again.
    static EpubReader *load(const QStringList &dirs, QString *error = nullptr);
    static EpubReader *load(QString *error = nullptr) { return load(searchDirectories(), error); }
};
