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
        // Generous waits: a loaded machine may take seconds to start a
        // process and connect it to the sound server.
        if (!m_process.waitForStarted(10000))
            return false;
        // Wait for the stream to run.
        QElapsedTimer t;
        t.start();
        while (m_data.size() < 2 * Rate / 20 && t.elapsed() < 10000)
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

    // The last sample before `before` whose absolute value exceeds
    // `level`; -1 when there is none.
    qint64 lastAbove(int level, qint64 before) const
    {
        const qint16 *s = reinterpret_cast<const qint16 *>(m_data.constData());
        for (qint64 i = qMin(before, samples()) - 1; i >= 0; --i)
            if (std::abs(int(s[i])) > level)
                return i;
        return -1;
    }

    // The samples recorded in [from, to).
    QVector<qint16> range(qint64 from, qint64 to) const
    {
        from = qBound<qint64>(0, from, samples());
        to = qBound(from, to, samples());
        const qint16 *s = reinterpret_cast<const qint16 *>(m_data.constData());
        return QVector<qint16>(s + from, s + to);
    }

private:
    QProcess m_process;
    QByteArray m_data;
};
