#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

// Waits for the first paint of a text view and prints "READY" on standard
// output once it has gone out: the parent measures from starting the
// process to that line, so both programs are timed alike. Then it waits
// until settled() says the start-up's work is over (a program may finish
// loading after it shows its window), prints "RSS <kB>" and hands over to
// done.
class FirstPaintProbe : public QObject
{
public:
    FirstPaintProbe(QWidget *view, std::function<void()> done, std::function<bool()> settled = {})
        : m_done(std::move(done))
        , m_settled(std::move(settled))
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
            // Once the paint has gone out, and ahead of work the program
            // queued after it: that comes when the window is already shown.
            QCoreApplication::postEvent(this, new QEvent(PaintedEvent), Qt::HighEventPriority);
        }
        return false;
    }

    void customEvent(QEvent *event) override
    {
        if (event->type() != PaintedEvent)
            return;
        std::printf("READY\n");
        std::fflush(stdout);
        waitForSettling();
    }

private:
    static constexpr QEvent::Type PaintedEvent = QEvent::Type(QEvent::User + 1);

    void waitForSettling()
    {
        if (m_settled && !m_settled()) {
            QTimer::singleShot(1, this, [this] { waitForSettling(); });
            return;
        }
        std::printf("RSS %ld\n", residentKiB());
        std::fflush(stdout);
        m_done();
    }

    std::function<void()> m_done;
    std::function<bool()> m_settled;
    bool m_seen = false;
};
