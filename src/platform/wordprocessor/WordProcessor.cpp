/*
 * Turns a document into plain text, or into another file format, by running LibreOffice as a child
 * process and waiting for it. convertToText() first has the file's opening bytes judged by
 * notADocumentReason(), then hands over to convert(), and finally reads the text file that came
 * out and tidies its line breaks. convert() works on a copy inside a temporary folder and brings
 * the one output file to the target. Nothing is shared between calls: each failure travels back in
 * a Result, and one with an empty error stands for a cancelled run.
 */
#include "WordProcessor.h"

#include "FileMessages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <unistd.h>

namespace {

// The fixed context lets these free functions and static methods, which have no QObject::tr() of
// their own, look up their texts under one name.
QString tr(const char *text)
{
    return QCoreApplication::translate("WordProcessor", text);
}

WordProcessor::Result failure(const QString &error)
{
    return {false, {}, error};
}

QString noTextMessage(const QString &path)
{
    return tr("Die Datei \"%1\" enthält keinen Text.").arg(path);
}

// How the formats of LibreOffice Writer's import filters begin, besides
// text: ZIP (Office Open XML, OpenDocument, StarOffice XML), OLE compound
// files (Word 97 and later, Works), WordPerfect and the older Word formats.
constexpr QByteArrayView Signatures[] = {
    QByteArrayView("PK\x03\x04", 4), // first: the zipped formats' own
    QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8),
    QByteArrayView("\xFF" "WPC", 4),
    QByteArrayView("\xDB\xA5", 2), // Word for Windows 2
    QByteArrayView("\x9B\xA5", 2), // Word for Windows 1
    QByteArrayView("\x31\xBE\x00\x00", 4), // Word for DOS
    QByteArrayView("\xEF\xBB\xBF", 3), // byte-order marks: text
    QByteArrayView("\xFF\xFE", 2),
    QByteArrayView("\xFE\xFF", 2),
};

// Also sets the scale of the control-character test in looksLikeDocument(): a full head of 4096
// bytes may hold up to 64 of them.
constexpr qint64 HeadBytes = 4096;

// LibreOffice's launcher starts the office process under it: the whole
// process group goes when the time is up.
void killGroup(QProcess &process)
{
    // A negative number addresses the process group, whose id is the child's pid because convert()
    // has it call setsid(). Without the check a pid of 0 would signal this program's own group.
    if (process.processId() > 0)
        ::kill(-pid_t(process.processId()), SIGKILL);
    process.kill();
    // Reaps the killed child, so that the QProcess is not destroyed while its process still runs.
    process.waitForFinished(5000);
}

} // namespace

QString WordProcessor::program()
{
    for (const char *name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString WordProcessor::notInstalledMessage()
{
    return tr("Word-Dokumente werden mit LibreOffice Writer in Text umgewandelt, das nicht installiert ist. "
              "Bitte installieren Sie das Paket \"libreoffice-writer\" (ohne Oberfläche: "
              "\"libreoffice-writer-nogui\").");
}

bool WordProcessor::looksLikeDocument(const QString &suffix, QByteArrayView head)
{
    static const QStringList zipped{
        QStringLiteral("docx"), QStringLiteral("docm"), QStringLiteral("dotx"), QStringLiteral("dotm"),
        QStringLiteral("odt"),  QStringLiteral("ott"),  QStringLiteral("sxw"),
    };
    // The name decides here, so plain text named "brief.docx" is refused although the test further
    // down would take it as text.
    if (zipped.contains(suffix.toLower()))
        return head.startsWith(Signatures[0]);
    for (QByteArrayView signature : Signatures)
        if (head.startsWith(signature))
            return true;
    // Text has next to no control characters; binary data has them all
    // over (a NUL in nearly every few hundred bytes).
    qsizetype controls = 0;
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        // UTF-16 text is full of NULs but has already passed by its byte-order mark; without a
        // mark it is refused here.
        if (byte == 0)
            return false;
        // Bytes from 0x80 up are not counted, so UTF-8 and the older 8-bit encodings pass as text.
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' && byte != 0x1A)
            || byte == 0x7F)
            ++controls;
    }
    // At most one control character in 64 bytes: in a head of 640 bytes 10 pass and 11 do not. An
    // empty head passes too, which is why notADocumentReason() deals with empty files beforehand.
    return controls * 64 <= head.size();
}

QString WordProcessor::notADocumentReason(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return {}; // said by the conversion
    // Reading a pipe or a device may wait for ever.
    if (!info.isFile())
        return tr("\"%1\" ist keine gewöhnliche Datei (etwa eine Pipe oder ein Gerät) und kann nicht als Dokument "
                  "geöffnet werden.")
            .arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {}; // said by the conversion, which knows why
    if (file.size() == 0)
        return noTextMessage(path);
    if (looksLikeDocument(QFileInfo(path).suffix(), file.read(HeadBytes)))
        return {};
    return tr("Die Datei \"%1\" kann nicht als Dokument gelesen werden: Sie ist beschädigt oder in keinem Format, "
              "das LibreOffice Writer kennt.")
        .arg(path);
}

QStringList WordProcessor::arguments(const QString &profileFolder, const QString &filter, const QString &outputFolder,
                                     const QString &input)
{
    // The list goes to the program without a shell, so a filter with spaces stays one argument.
    // The profile must be a URL, in which a space in the path becomes %20.
    return {
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profileFolder).toString(QUrl::FullyEncoded),
        QStringLiteral("--headless"),
        QStringLiteral("--invisible"),
        QStringLiteral("--nologo"),
        QStringLiteral("--nodefault"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"),
        QStringLiteral("--convert-to"),
        filter,
        QStringLiteral("--outdir"),
        outputFolder,
        input,
    };
}

WordProcessor::Result WordProcessor::convert(const QString &path, const QString &filter, const QString &target,
                                             int timeLimitMs, const std::atomic<bool> *cancelled)
{
    const QString office = program();
    if (office.isEmpty())
        return failure(notInstalledMessage());

    const QFileInfo source(path);
    if (!source.exists())
        return failure(FileMessages::missing(path));
    if (source.isDir())
        return failure(FileMessages::notAFile(path, true));

    // Declared before the process, so it is destroyed after it: the folder and all in it are
    // removed on every return, once LibreOffice has ended or been killed.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/vorlesa-office-XXXXXX"));
    if (!work.isValid())
        return failure(tr("Kein Platz für die Umwandlung: %1").arg(work.errorString()));
    const QString profile = work.filePath(QStringLiteral("profile"));
    const QString tmp = work.filePath(QStringLiteral("tmp"));
    const QString in = work.filePath(QStringLiteral("in"));
    const QString out = work.filePath(QStringLiteral("out"));
    for (const QString &folder : {profile, tmp, in, out})
        QDir().mkpath(folder);

    // A copy under a plain name: the output's name is known, and a name
    // of the user's cannot be taken for an option.
    const QString suffix = source.suffix().toLower();
    // The suffix is kept in lower case: "Mein Brief.DOCX" becomes "dokument.docx".
    const QString copy = in + QStringLiteral("/dokument") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    if (!QFile::copy(path, copy)) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return failure(FileMessages::unreadable(path, file.errorString()));
    }

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LibreOffice's temporary files land in the work folder and go with it, even when it is killed
    // and cannot clean up.
    environment.insert(QStringLiteral("TMPDIR"), tmp);
    environment.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("svp"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before LibreOffice is executed and makes it the leader of a new group;
    // killGroup() depends on this.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(office, arguments(profile, filter, out, copy));
    if (!process.waitForStarted(10000))
        return failure(tr("LibreOffice konnte nicht gestartet werden: %1").arg(process.errorString()));

    const QDeadlineTimer deadline(timeLimitMs);
    // Waiting in slices of 100 ms lets a cancellation or the time limit be noticed soon. The call
    // also returns false when the process has already ended, hence the check of the state.
    while (!process.waitForFinished(100)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (cancelled && cancelled->load()) {
            killGroup(process);
            return failure({});
        }
        if (deadline.hasExpired()) {
            killGroup(process);
            return failure(tr("LibreOffice hat die Datei \"%1\" nicht in %2 Sekunden umgewandelt.")
                               .arg(path)
                               .arg(timeLimitMs / 1000));
        }
    }
    const QString log = QString::fromLocal8Bit(process.readAll()).trimmed();

    // Success is judged by a file in the fresh output folder and a normal exit; the exit code
    // itself is not looked at.
    const QStringList produced = QDir(out).entryList(QDir::Files);
    if (process.exitStatus() != QProcess::NormalExit || produced.isEmpty()) {
        QString error = tr("LibreOffice konnte die Datei \"%1\" nicht umwandeln.").arg(path);
        if (!log.isEmpty())
            error += QLatin1Char('\n') + log.right(400);
        return failure(error);
    }
    // QFile::copy() does not overwrite, so an older target has to go first. It is removed only
    // now, so a failed conversion leaves it in place.
    QFile::remove(target);
    if (!QFile::copy(out + QLatin1Char('/') + produced.first(), target))
        return failure(tr("Das Ergebnis der Umwandlung konnte nicht nach \"%1\" geschrieben werden.").arg(target));
    return {true, {}, {}};
}

WordProcessor::Result WordProcessor::convertToText(const QString &path, int timeLimitMs,
                                                   const std::atomic<bool> *cancelled)
{
    if (const QString reason = notADocumentReason(path); !reason.isEmpty())
        return failure(reason);
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/vorlesa-text-XXXXXX"));
    const QString target = work.filePath(QStringLiteral("text.txt"));
    // The parts between the colons are the output's extension, the export filter and its encoding,
    // which the decoding below relies on.
    Result result = convert(path, QStringLiteral("txt:Text (encoded):UTF8"), target, timeLimitMs, cancelled);
    if (!result.ok)
        return result;
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        return failure(tr("Das Ergebnis der Umwandlung konnte nicht gelesen werden: %1").arg(file.errorString()));
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString text = QString::fromUtf8(bytes);
    // The pairs must go first: "a\r\nb" becomes "a\nb", whereas replacing single "\r" first would
    // leave an empty line between them.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Trimming serves the test only; the text handed back keeps its leading and trailing blanks.
    if (text.trimmed().isEmpty())
        return failure(noTextMessage(path));
    result.text = text;
    return result;
}
