#pragma once

#include <QString>

// The program's own words for what keeps it from a file, the same
// wherever it happens (opening, converting, showing, reading aloud).
class FileMessages
{
public:
    // Die Datei "<path>" ist nicht vorhanden.
    static QString missing(const QString &path);
    // "<path>" ist ein Ordner, keine Datei. / "<path>" ist keine Datei.
    static QString notAFile(const QString &path, bool folder);
    // Die Datei "<path>" konnte nicht gelesen werden[: <reason>].
    static QString unreadable(const QString &path, const QString &reason = QString());
    // Why a write failed, for the faults a user can act on (a full disk, a
    // quota, a file too large, a failing disk, no right to write); empty
    // for any other error number.
    static QString writeFailure(int error);
};
