#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Records the test sink's monitor (parec) on a thread of its own and tells
// when the first non-silent sample arrived after arm(): the time a read
// returned, less the samples that came after that sample in the same read.
// A new recording stream stalls at first; start() waits until it flows.
class SinkMonitor
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int Rate = 22050;
    static constexpr int Threshold = 600;

    ~SinkMonitor()
    {
        m_stop = true;
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool start(const QString &sink)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        const QByteArray device = (sink + QStringLiteral(".monitor")).toLocal8Bit();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execlp("parec", "parec", "-d", device.constData(), "--raw", "--format=s16le", "--rate=22050",
                     "--channels=1", "--latency-msec=5", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        m_fd = fds[0];
        m_thread = std::thread([this] { run(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        return m_bytes > 0;
    }

    // Looks for sound from now on.
    void arm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_found = false;
        m_armed = true;
    }

    // The time of the first loud sample since arm(), if any yet.
    bool heard(Clock::time_point *at)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_found)
            *at = m_at;
        return m_found;
    }

    // True once the sink has been quiet for ms.
    bool quietFor(int ms)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return Clock::now() - m_lastLoud > std::chrono::milliseconds(ms);
    }

private:
    void run()
    {
        char buffer[8192];
        int carry = -1;   // an odd byte left over from the previous read
        while (!m_stop) {
            const ssize_t n = ::read(m_fd, buffer + (carry >= 0 ? 1 : 0), sizeof buffer - 1);
            if (n <= 0)
                return;
            const Clock::time_point now = Clock::now();
            m_bytes += n;
            qsizetype total = n + (carry >= 0 ? 1 : 0);
            if (carry >= 0)
                buffer[0] = char(carry);
            const qsizetype samples = total / 2;
            carry = total % 2 ? (unsigned char)buffer[total - 1] : -1;
            std::lock_guard<std::mutex> lock(m_mutex);
            for (qsizetype i = 0; i < samples; ++i) {
                const int s = qint16(quint16((unsigned char)buffer[2 * i]) | quint16((unsigned char)buffer[2 * i + 1]) << 8);
                if (std::abs(s) <= Threshold)
                    continue;
                const auto at = now - std::chrono::microseconds(qint64(samples - i) * 1000000 / Rate);
                m_lastLoud = at;
                if (m_armed && !m_found) {
                    m_found = true;
                    m_at = at;
                }
            }
        }
    }

    pid_t m_pid = -1;
    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_bytes{0};
    std::mutex m_mutex;
    bool m_armed = false;
    bool m_found = false;
    Clock::time_point m_at;
    Clock::time_point m_lastLoud;
};
