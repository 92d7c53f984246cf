#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

// A speech-dispatcher of the test's own: configuration, socket and logs in
// a folder of the test's, audio into the test's sound server (the harness's
// null sink). Two modules: espeak-ng, which reports index marks, and
// "nomarks", a generic module over the espeak-ng program, which reports
// none. SPEECHD_ADDRESS names its socket for the program's connection.
class PrivateDispatcher
{
public:
    explicit PrivateDispatcher(const QString &folder) : m_dir(folder) {}
    ~PrivateDispatcher() { kill(); }

    QString socketPath() const { return m_dir.filePath(QStringLiteral("speechd.sock")); }
    QString address() const { return QStringLiteral("unix_socket:") + socketPath(); }

    bool start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher")).isEmpty())
            return false;
        m_dir.mkpath(QStringLiteral("modules"));
        m_dir.mkpath(QStringLiteral("log"));
        const QString conf = QStringLiteral(
                                 "LogLevel 3\n"
                                 "LogDir \"%1\"\n"
                                 "AudioOutputMethod \"pulse\"\n"
                                 "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                                 "AddModule \"nomarks\" \"sd_generic\" \"nomarks.conf\"\n"
                                 "DefaultModule espeak-ng\n"
                                 "DefaultLanguage \"de\"\n")
                                 .arg(m_dir.filePath(QStringLiteral("log")));
        const QString generic = QStringLiteral(
            "GenericExecuteSynth \"printf %s \\'$DATA\\' | espeak-ng -v $VOICE -s $RATE --stdin --stdout | paplay\"\n"
            "GenericCmdDependency \"espeak-ng\"\n"
            "GenericLanguage \"de\" \"de\" \"utf-8\"\n"
            "AddVoice \"de\" \"MALE1\" \"de\"\n"
            "DefaultVoice \"de\"\n"
            "GenericRateAdd 175\nGenericRateMultiply 1\nGenericRateForceInteger 1\n");
        // Started again after kill(): the files of the last one go first.
        QFile::remove(m_dir.filePath(QStringLiteral("modules/espeak-ng.conf")));
        QFile::remove(m_dir.filePath(QStringLiteral("speechd.pid")));
        if (!write(QStringLiteral("speechd.conf"), conf) || !write(QStringLiteral("modules/nomarks.conf"), generic)
            || !QFile::copy(QStringLiteral("/etc/speech-dispatcher/modules/espeak-ng.conf"),
                            m_dir.filePath(QStringLiteral("modules/espeak-ng.conf"))))
            return false;
        QFile::remove(socketPath());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("log/stdout.log")));
        m_process.start(QStringLiteral("speech-dispatcher"),
                        {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-C"),
                         m_dir.path(), QStringLiteral("-S"), socketPath(), QStringLiteral("-P"),
                         m_dir.filePath(QStringLiteral("speechd.pid")), QStringLiteral("-L"),
                         m_dir.filePath(QStringLiteral("log"))});
        if (!m_process.waitForStarted(10000))
            return false;
        for (int i = 0; i < 200 && !QFile::exists(socketPath()); ++i)
            QThread::msleep(50);
        qputenv("SPEECHD_ADDRESS", address().toLocal8Bit());
        return QFile::exists(socketPath());
    }

    // As a crash would: no goodbye to its clients.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    bool write(const QString &name, const QString &text)
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0;
    }

    QDir m_dir;
    QProcess m_process;
};
