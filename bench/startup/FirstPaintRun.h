#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

// One start of a program that reports on standard output "READY" once its
// first paint has gone out and "RSS <KiB>" once its start-up's work is
// over (the shipped program with VORLESA_REPORT_FIRST_PAINT set, and the
// bare programs of the comparison), timed from starting the process.
struct FirstPaintRun
{
    double paintMs = 0;   // the first paint has gone out
    double settledMs = 0; // the start-up's work is over
    long rssKiB = -1;     // resident memory then

    // False when the program did not start or report as it should.
    static bool start(const QString &program, const QProcessEnvironment &extra, FirstPaintRun *run)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setStandardErrorFile(QProcess::nullDevice());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORLESA_REPORT_FIRST_PAINT"), QStringLiteral("1"));
        env.insert(extra);
        process.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        process.start(program, {});
        if (!process.waitForStarted(10000))
            return false;
        const auto lines = [&process](QByteArray *out, int count) {
            while (out->count('\n') < count) {
                if (!process.waitForReadyRead(30000))
                    return false;
                *out += process.readAllStandardOutput();
            }
            return true;
        };
        QByteArray out;
        bool reported = lines(&out, 1);
        run->paintMs = clock.nsecsElapsed() / 1e6;
        reported = reported && lines(&out, 2);
        run->settledMs = clock.nsecsElapsed() / 1e6;
        const QList<QByteArray> said = out.trimmed().split('\n');
        const QList<QByteArray> rss = said.value(1).trimmed().split(' ');
        reported = reported && said.value(0).trimmed() == "READY" && rss.value(0) == "RSS";
        if (reported)
            run->rssKiB = rss.value(1).toLong();
        if (!reported || !process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
        return reported;
    }
};
