#pragma once

#include <QByteArray>
#include <QProcess>
#include <QtTest>

#include <cmath>

// Records what the test's null sink plays, from its monitor source, as
// 16-bit mono at 22050 Hz.
class MonitorRecorder
{
public:
    static constexpr int Rate = 22050;

    bool start()
    {
        const QString sink = qEnvironmentVariable("VORLESA_TEST_SINK");
        if (sink.isEmpty())
            return false;
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { m_data += m_process.readAllStandardOutput(); });
        m_process.start(QStringLiteral("parec"), {QStringLiteral("-d"), sink + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                                                  QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(Rate),
                                                  QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10")});
        if (!m_process.waitForStarted(3000))
            return false;
        // Wait for the stream to run.
        QElapsedTimer t;
        t.start();
        while (m_data.size() < 2 * Rate / 20 && t.elapsed() < 3000)
            QTest::qWait(10);
        return m_data.size() > 0;
    }
    ~MonitorRecorder()
    {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
    // Samples recorded so far.
    qint64 samples() const { return m_data.size() / 2; }
    // Peak absolute sample in [from, to).
    int peak(qint64 from, qint64 to) const
    {
        const qint16 *s = reinterpret_cast<const qint16 *>(m_data.constData());
        to = qMin(to, samples());
        int p = 0;
        for (qint64 i = qMax<qint64>(0, from); i < to; ++i)
            p = qMax(p, std::abs(int(s[i])));
        return p;
    }

private:
    QProcess m_process;
    QByteArray m_data;
};
