#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

// Puts a script named xdg-open first in PATH that records the arguments it
// was started with, one NUL-terminated entry each, and does nothing else.
// Also gives the desktop's MIME lookup a clean, generic setting with the
// associations a test asks for.
class FakeOpener
{
public:
    FakeOpener()
    {
        m_savedPath = qgetenv("PATH");
        // xdg-mime asks the running desktop when it knows one; tests want
        // the freedesktop files alone.
        for (const char *name : {"XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                 "MATE_DESKTOP_SESSION_ID", "DESKTOP_SESSION", "DBUS_SESSION_BUS_ADDRESS"})
            qunsetenv(name);
        const QString script = m_bin.filePath(QStringLiteral("xdg-open"));
        QFile file(script);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("#!/bin/sh\n"
                       "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$VORLESA_FAKE_OPENER_LOG.part\"\n"
                       "mv \"$VORLESA_FAKE_OPENER_LOG.part\" \"$VORLESA_FAKE_OPENER_LOG\"\n");
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("VORLESA_FAKE_OPENER_LOG", logPath().toLocal8Bit());
        qputenv("PATH", m_bin.path().toLocal8Bit() + ':' + m_savedPath);
    }

    ~FakeOpener() { qputenv("PATH", m_savedPath); }

    // The opener records its start, waits a moment as a real one asking
    // the desktop does, and then ends with exitCode (3: no program that
    // could open the link).
    void answerWith(int exitCode)
    {
        QFile file(m_bin.filePath(QStringLiteral("xdg-open")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write("#!/bin/sh\n"
                       "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$VORLESA_FAKE_OPENER_LOG.part\"\n"
                       "mv \"$VORLESA_FAKE_OPENER_LOG.part\" \"$VORLESA_FAKE_OPENER_LOG\"\n"
                       "sleep 0.3\n"
                       "exit " + QByteArray::number(exitCode) + "\n");
        }
    }

    // PATH without any opener at all: only an empty folder.
    void removeOpener() { qputenv("PATH", m_empty.path().toLocal8Bit()); }

    // mimeType opens with a desktop entry of that name, made in the test's
    // own $XDG_DATA_HOME and set as the default in its own mimeapps.list.
    // The desktop only counts an entry whose program is there.
    static void associate(const QString &mimeType, const QString &desktopEntry)
    {
        const QString data = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
        QDir().mkpath(data + QStringLiteral("/applications"));
        QFile entry(data + QStringLiteral("/applications/") + desktopEntry);
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Testbetrachter\nExec=true %f\nMimeType=");
        entry.write((mimeType + QStringLiteral(";\n")).toUtf8());
        entry.close();

        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
        QDir().mkpath(config);
        QFile list(config + QStringLiteral("/mimeapps.list"));
        const bool fresh = !list.exists();
        QVERIFY(list.open(QIODevice::Append));
        if (fresh)
            list.write("[Default Applications]\n");
        list.write((mimeType + QLatin1Char('=') + desktopEntry + QLatin1Char('\n')).toUtf8());
    }

    QString logPath() const { return m_log.filePath(QStringLiteral("opener.log")); }

    // The argument lists of the one start so far; empty until it happened.
    QStringList arguments() const
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList list;
        for (const QByteArray &entry : file.readAll().split('\0'))
            list << QString::fromLocal8Bit(entry);
        list.removeLast(); // after the last NUL
        return list;
    }
    bool started() const { return QFile::exists(logPath()); }

private:
    QTemporaryDir m_bin;
    QTemporaryDir m_empty;
    QTemporaryDir m_log;
    QByteArray m_savedPath;
};
