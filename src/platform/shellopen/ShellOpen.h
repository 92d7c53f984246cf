#pragma once

#include <QString>
#include <QtGlobal>

class QObject;
class QProcess;

// The desktop's "Open" verb: hands a file to the program associated with its
// type (xdg-open) and answers with the shell's result codes, decided from
// what really is the case: the file, its folder, its permissions and the
// desktop's MIME associations (xdg-mime). A result above 32 means the opener
// was started. The opener always gets the path as one argument of its own,
// never through a shell.
class ShellOpen
{
public:
    enum Result : qint32 {
        UnknownError = 0,
        FileNotFound = 2,
        PathNotFound = 3,
        AccessDenied = 5,
        InvalidAssociation = 27, // the association could not be looked up
        NoAssociation = 31,
        Opened = 42,
    };

    // Opens path (absolute, or relative to the working folder) with its
    // associated program.
    static qint32 ShellExecute(const QString &path);

    // Starts the opener for a link or file, detached: the program it starts
    // lives on after ours. False with a German description when it cannot.
    static bool launchOpener(const QString &target, QString *errorDescription = nullptr);

    // Starts the opener for a link as a child of parent, for a caller that
    // wants its answer (QProcess::finished, exit code 0 for success).
    // Null with a German description when it cannot be started.
    static QProcess *startOpener(const QString &target, QObject *parent, QString *errorDescription = nullptr);

    // The desktop entry associated with a MIME type (xdg-mime query
    // default); empty when none is. ok is false when the lookup failed.
    static QString defaultApplication(const QString &mimeType, bool *ok = nullptr);
};
