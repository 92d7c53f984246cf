#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

// Waits for the first paint of a text view, then prints "READY <rss kB>"
// on standard output and hands over to done. The parent measures from
// starting the process to that line, so both programs are timed alike.
class FirstPaintProbe : public QObject
{
public:
    FirstPaintProbe(QWidget *view, std::function<void()> done)
        : m_done(std::move(done))
    {
        view->installEventFilter(this);
    }

    static long residentKiB()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
        return -1;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // After the paint has been delivered.
            QTimer::singleShot(0, this, [this] {
                std::printf("READY %ld\n", residentKiB());
                std::fflush(stdout);
                m_done();
            });
        }
        return false;
    }

private:
    std::function<void()> m_done;
    bool m_seen = false;
};
