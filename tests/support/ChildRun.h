#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

// Runs one test function of this very test program in a child process, for
// the faults that end a process. The child is told by VORLESA_CHILD_RUN
// that it is the child; its function skips itself in the normal run.
struct ChildRun
{
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = 0;
    QByteArray output;

    static bool isChild() { return qEnvironmentVariableIsSet("VORLESA_CHILD_RUN"); }

    // strict sets VORLESA_STRICT_NAMES for the child, or takes it away.
    static ChildRun run(const char *testFunction, bool strict)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORLESA_CHILD_RUN"), QStringLiteral("1"));
        if (strict)
            env.insert(QStringLiteral("VORLESA_STRICT_NAMES"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("VORLESA_STRICT_NAMES"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(testFunction)});
        ChildRun result;
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished();
        }
        result.status = child.exitStatus();
        result.exitCode = child.exitCode();
        result.output = child.readAll();
        return result;
    }
};
