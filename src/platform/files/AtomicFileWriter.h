#pragma once

#include <QString>
#include <functional>

class QByteArray;
class QIODevice;

// Writes a file so that it is either wholly the new content or still wholly
// the old one: the bytes go to a temporary file beside the target, are
// flushed and synced to disk, and only once every write has been checked
// and the file holds all of them is it renamed over the target
// (QSaveFile, whose own commit misses a full disk). The target's
// permissions are kept and a symbolic link is followed to the file it
// names. A crash, a full disk or a killed process in between leaves the old
// file as it was.
class AtomicFileWriter
{
public:
    // Writes the content produced into the device; false when the producer
    // says so or a write fails. The error names the reason in words the
    // user understands, with the path.
    using Producer = std::function<bool(QIODevice &device)>;

    static bool write(const QString &path, const Producer &produce, QString *error = nullptr);
    static bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);
    // Writes a copy of the file source to path the same way; a source
    // that cannot be read whole is a failure too.
    static bool copy(const QString &source, const QString &path, QString *error = nullptr);
};
