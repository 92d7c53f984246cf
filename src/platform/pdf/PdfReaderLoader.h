#pragma once

#include <QString>
#include <QStringList>

class PdfReader;

// Finds and loads the PDF reader's plugin, which brings Poppler and the
// image, colour and crypto libraries behind it.
class PdfReaderLoader
{
public:
    // The program's plugin folders (ProgramPlugins::searchDirectories()).
    static QStringList searchDirectories();

    // The plugin's file name in those folders.
    static QString fileName();

    // The reader from the first of dirs that holds a loadable plugin, or
    // null; error then says why. A plugin already loaded is not loaded again.
    static PdfReader *load(const QStringList &dirs, QString *error = nullptr);
    static PdfReader *load(QString *error = nullptr) { return load(searchDirectories(), error); }
};
