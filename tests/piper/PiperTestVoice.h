#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

// The small Piper voice the tests speak with, fetched from the model hub
// with the hub's own client into its cache (the user's, not the test's
// private home: it is fetched once) and linked into the test's voice folder.
class PiperTestVoice
{
public:
    enum Result { Ready, Unreachable, Failed };

    static constexpr const char *Name = "en_US-ljspeech-medium";

    // The voice folder the engine reads by default in the test's home.
    static QString folder()
    {
        return QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("Vorlesa/voices"));
    }

    // Fetches the voice (or finds it in the cache) and links it into
    // folder(); message says what went wrong otherwise.
    static Result fetch(QString *message, QString *modelPath = nullptr)
    {
        const QString python = QStringLiteral(VORLESA_PIPER_PYTHON);
        if (!QFileInfo(python).isExecutable()) {
            *message = QStringLiteral("no Python with Piper's package at %1: run scripts/install-deps").arg(python);
            return Failed;
        }
        // Exit 3: the hub cannot be reached and the cache does not hold it.
        static const char script[] = R"(
import sys
try:
    from huggingface_hub import hf_hub_download
    from huggingface_hub.errors import LocalEntryNotFoundError
except Exception as error:
    print(f"huggingface_hub is missing: {error}", file=sys.stderr); sys.exit(1)
base = "en/en_US/ljspeech/medium/en_US-ljspeech-medium.onnx"
try:
    for name in (base, base + ".json"):
        print(hf_hub_download("rhasspy/piper-voices", name))
except LocalEntryNotFoundError as error:
    print(f"the model hub cannot be reached: {error}", file=sys.stderr); sys.exit(3)
except Exception as error:
    print(f"{type(error).__name__}: {error}", file=sys.stderr); sys.exit(1)
)";
        QProcess fetch;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The harness gives the test a home of its own; the hub's cache
        // stays the user's, so the voice is fetched once.
        if (!env.contains(QStringLiteral("HF_HOME")) && !qEnvironmentVariableIsEmpty("VORLESA_HF_HOME"))
            env.insert(QStringLiteral("HF_HOME"), qEnvironmentVariable("VORLESA_HF_HOME"));
        fetch.setProcessEnvironment(env);
        fetch.start(python, {QStringLiteral("-c"), QString::fromLatin1(script)});
        if (!fetch.waitForFinished(600000)) {
            fetch.kill();
            *message = QStringLiteral("fetching the voice did not end");
            return Failed;
        }
        const QStringList paths = QString::fromUtf8(fetch.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        *message = QString::fromUtf8(fetch.readAllStandardError()).trimmed();
        if (fetch.exitStatus() != QProcess::NormalExit || fetch.exitCode() != 0 || paths.size() != 2)
            return fetch.exitCode() == 3 ? Unreachable : Failed;
        QDir().mkpath(folder());
        const QString model = QDir(folder()).filePath(QStringLiteral("%1.onnx").arg(QLatin1String(Name)));
        QFile::remove(model);
        QFile::remove(model + QStringLiteral(".json"));
        if (!QFile::link(paths.at(0), model) || !QFile::link(paths.at(1), model + QStringLiteral(".json"))) {
            *message = QStringLiteral("cannot link the voice into %1").arg(folder());
            return Failed;
        }
        if (modelPath)
            *modelPath = model;
        return Ready;
    }
};
