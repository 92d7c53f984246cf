#pragma once

#include "ProcessMemory.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

// The shipped program on the benchmark's private desktop, driven as a user
// drives it: keys through xdotool, a document opened with Strg+O and its
// path typed into the file dialog. Also watches its resident memory (the
// peak, sampled every 20 ms) and tells when it has gone idle.
class ProgramSession
{
public:
    using Clock = std::chrono::steady_clock;

    ~ProgramSession() { quit(); }

    static bool xdotool(const QStringList &args, QString *out = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        if (!p.waitForFinished(20000))
            return false;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return p.exitCode() == 0;
    }

    // Starts the program with the given application folder (empty: the
    // environment's) and waits for its main window.
    bool start(const QString &program, const QString &appFolder = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!appFolder.isEmpty())
            env.insert(QStringLiteral("VORLESA_APP_DIR"), appFolder);
        m_process.setProcessEnvironment(env);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(program, {});
        if (!m_process.waitForStarted())
            return false;
        m_pid = m_process.processId();
        m_sampling = true;
        m_sampler = std::thread([this] {
            while (m_sampling) {
                const qint64 rss = ProcessMemory::rss(m_pid);
                if (rss > m_peak)
                    m_peak = rss;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        const QStringList windows = waitForWindows(1, 30000);
        if (windows.isEmpty())
            return false;
        m_window = windows.first();
        QThread::msleep(500);
        waitForIdle();
        return true;
    }

    qint64 pid() const { return m_pid; }
    QString window() const { return m_window; }
    qint64 peakKiB() const { return m_peak; }
    void resetPeak() { m_peak = ProcessMemory::rss(m_pid); }
    qint64 rssKiB() const { return ProcessMemory::rss(m_pid); }

    void activate() { xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_window}); }
    bool key(const QString &keys) { return xdotool({QStringLiteral("key"), keys}); }

    // Strg+O, the path typed into the dialog; returns once Return is sent
    // (the time the user's part ends), -1 when no dialog came.
    bool openWithDialog(const QString &path, Clock::time_point *returned = nullptr)
    {
        activate();
        key(QStringLiteral("ctrl+o"));
        const QStringList windows = waitForWindows(2, 15000);
        if (windows.size() < 2)
            return false;
        QThread::msleep(300);
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), path});
        QThread::msleep(200);
        if (returned)
            *returned = Clock::now();
        key(QStringLiteral("Return"));
        // The dialog closes.
        const Clock::time_point start = Clock::now();
        while (visibleWindows().size() > 1 && Clock::now() - start < std::chrono::seconds(30))
            QThread::msleep(20);
        return true;
    }

    // The CPU time the process has used, in clock ticks (10 ms).
    qint64 cpuTicks() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return f.size() > 12 ? f.at(11).toLongLong() + f.at(12).toLongLong() : -1;
    }

    // Until the program has used at most one tick in 200 ms; the time it
    // went idle (the start of that quiet spell).
    Clock::time_point waitForIdle(int timeoutMs = 120000)
    {
        const Clock::time_point start = Clock::now();
        qint64 before = cpuTicks();
        Clock::time_point last = Clock::now();
        while (Clock::now() - start < std::chrono::milliseconds(timeoutMs)) {
            QThread::msleep(200);
            const qint64 now = cpuTicks();
            if (now < 0 || now - before <= 1)
                return last;
            before = now;
            last = Clock::now();
        }
        return last;
    }

    // Until the main window's title holds part (a document window shows
    // its file's path there once the document is in); the time it did.
    Clock::time_point waitForTitle(const QString &part, int timeoutMs = 120000)
    {
        const Clock::time_point start = Clock::now();
        QString title;
        while (!title.contains(part) && Clock::now() - start < std::chrono::milliseconds(timeoutMs))
            xdotool({QStringLiteral("getwindowname"), m_window}, &title);
        return Clock::now();
    }

    void quit()
    {
        m_sampling = false;
        if (m_sampler.joinable())
            m_sampler.join();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QStringList visibleWindows() const
    {
        QString ids;
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(m_pid)},
                &ids);
        return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QStringList waitForWindows(int count, int timeoutMs) const
    {
        const Clock::time_point start = Clock::now();
        QStringList windows;
        while (Clock::now() - start < std::chrono::milliseconds(timeoutMs)) {
            windows = visibleWindows();
            if (windows.size() >= count)
                return windows;
            QThread::msleep(50);
        }
        return {};
    }

    QProcess m_process;
    qint64 m_pid = -1;
    QString m_window;
    std::thread m_sampler;
    std::atomic<bool> m_sampling{false};
    std::atomic<qint64> m_peak{0};
};
