#include "PiperVoiceFolder.h"
#include "SpFileStream.h"
#include "SpVoice.h"
#include "SpeechRecorder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// The outline of an ONNX model: ir_version 8 and an (empty) graph.
const QByteArray kModel = QByteArray::fromHex("0808") + QByteArray::fromHex("3a020a00");

QJsonObject goodConfig()
{
    return QJsonDocument::fromJson(R"({"audio": {"sample_rate": 22050}, "espeak": {"voice": "en-us"},
        "phoneme_type": "espeak", "num_symbols": 256, "language": {"code": "en_US"},
        "phoneme_id_map": {"_": [0], "^": [1], "$": [2], "a": [14]}})")
        .object();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

void writeVoice(const QString &dir, const QString &name, const QByteArray &model, const QByteArray &config)
{
    writeFile(QDir(dir).filePath(name + QStringLiteral(".onnx")), model);
    if (!config.isNull())
        writeFile(QDir(dir).filePath(name + QStringLiteral(".onnx.json")), config);
}

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson();
}

bool knownToEspeak(const QString &name)
{
    return name == QLatin1String("en-us") || name == QLatin1String("de");
}

} // namespace

// Finding the Piper voices of a folder, and leaving out those that cannot
// speak, with the reason in the log.
class TestPiperVoiceFolder : public QObject
{
    Q_OBJECT
private slots:
    void goodVoicesAreFoundInOrder()
    {
        QTemporaryDir dir;
        writeVoice(dir.path(), QStringLiteral("b-voice"), kModel, json(goodConfig()));
        // Where the hub's client puts it, under the language's folders.
        writeVoice(dir.filePath(QStringLiteral("de/de_DE/x/medium")), QStringLiteral("a-voice"), kModel, json(goodConfig()));
        // The client's own hidden cache folder is not a voice's.
        writeVoice(dir.filePath(QStringLiteral(".cache/huggingface")), QStringLiteral("hidden"), kModel, json(goodConfig()));
        QStringList reasons;
        const QList<PiperVoiceEntry> voices = PiperVoiceFolder::scan(dir.path(), knownToEspeak, &reasons);
        QCOMPARE(reasons, QStringList());
        QCOMPARE(voices.size(), 2);
        QCOMPARE(voices.at(0).name, QStringLiteral("b-voice"));
        QCOMPARE(voices.at(1).name, QStringLiteral("a-voice"));
        const PiperVoiceEntry &v = voices.at(0);
        QCOMPARE(v.tokenId(), QStringLiteral("piper:") + dir.filePath(QStringLiteral("b-voice.onnx")));
        QCOMPARE(v.description(), QStringLiteral("b-voice (Piper)"));
        QCOMPARE(v.language, QStringLiteral("en-us"));
        QCOMPARE(v.espeakVoice, QStringLiteral("en-us"));
        QCOMPARE(v.sampleRate, 22050);
        // No folder at all is no voice and nothing to report.
        reasons.clear();
        QVERIFY(PiperVoiceFolder::scan(dir.filePath(QStringLiteral("none")), knownToEspeak, &reasons).isEmpty());
        QCOMPARE(reasons, QStringList());
    }

    void badVoicesAreLeftOutWithAReason_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QByteArray>("config");   // null: no JSON beside the model
        QTest::addColumn<QString>("reason");

        const QByteArray good = json(goodConfig());
        QTest::newRow("model cut short") << kModel.left(kModel.size() - 1) << good << "damaged";
        QTest::newRow("model part past the end") << (kModel + QByteArray::fromHex("3a7f0a")) << good << "past the end";
        QTest::newRow("web page saved as model") << QByteArray("<!DOCTYPE html><html>Not found</html>") << good << "damaged";
        QTest::newRow("empty model") << QByteArray("") << good << "no ONNX model";
        QTest::newRow("no graph") << QByteArray::fromHex("0808") << good << "no ONNX model";
        QTest::newRow("no JSON") << kModel << QByteArray() << "there is no";
        QTest::newRow("JSON not valid") << kModel << QByteArray("{\"audio\": ") << "not valid";
        QTest::newRow("JSON an array") << kModel << QByteArray("[1, 2]") << "not an object";

        const auto without = [](const QString &key, const QString &inner = QString()) {
            QJsonObject o = goodConfig();
            if (inner.isEmpty()) {
                o.remove(key);
            } else {
                QJsonObject sub = o.value(key).toObject();
                sub.remove(inner);
                o.insert(key, sub);
            }
            return json(o);
        };
        const auto with = [](const QString &key, const QJsonValue &value) {
            QJsonObject o = goodConfig();
            o.insert(key, value);
            return json(o);
        };
        QTest::newRow("no sample rate") << kModel << without("audio", "sample_rate") << "sample_rate";
        QTest::newRow("sample rate text") << kModel << with("audio", QJsonObject{{"sample_rate", "22050"}}) << "sample_rate";
        QTest::newRow("no espeak voice") << kModel << without("espeak") << "espeak.voice";
        QTest::newRow("other phonemes") << kModel << with("phoneme_type", "pinyin") << "pinyin";
        QTest::newRow("no phoneme map") << kModel << without("phoneme_id_map") << "phoneme_id_map";
        QTest::newRow("map without start") << kModel << without("phoneme_id_map", "^") << "lacks \"^\"";
        QTest::newRow("no symbols") << kModel << without("num_symbols") << "num_symbols";
        QTest::newRow("espeak voice missing") << kModel << with("espeak", QJsonObject{{"voice", "xx-nowhere"}})
                                              << "espeak-ng has no voice \"xx-nowhere\"";
    }

    void badVoicesAreLeftOutWithAReason()
    {
        QFETCH(QByteArray, model);
        QFETCH(QByteArray, config);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        writeVoice(dir.path(), QStringLiteral("bad"), model, config);
        writeVoice(dir.path(), QStringLiteral("good"), kModel, json(goodConfig()));
        QStringList reasons;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Piper voice .*bad\\.onnx left out: ")));
        const QList<PiperVoiceEntry> voices = PiperVoiceFolder::scan(dir.path(), knownToEspeak, &reasons);
        QCOMPARE(voices.size(), 1);
        QCOMPARE(voices.at(0).name, QStringLiteral("good"));
        QCOMPARE(reasons.size(), 1);
        QVERIFY2(reasons.at(0).contains(dir.filePath(QStringLiteral("bad.onnx"))) && reasons.at(0).contains(reason),
                 qPrintable(reasons.at(0)));
    }

    void unreadableFolderIsReported()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("voices"));
        writeFile(file, "no folder");
        QStringList reasons;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("voice folder cannot be read")));
        QVERIFY(PiperVoiceFolder::scan(file, knownToEspeak, &reasons).isEmpty());
        QCOMPARE(reasons.size(), 1);
        if (geteuid() == 0)
            QSKIP("the administrator reads every folder: a folder without the right to read cannot be made");
        const QString locked = dir.filePath(QStringLiteral("locked"));
        writeVoice(locked, QStringLiteral("good"), kModel, json(goodConfig()));
        QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        reasons.clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("voice folder cannot be read")));
        QVERIFY(PiperVoiceFolder::scan(locked, knownToEspeak, &reasons).isEmpty());
        QCOMPARE(reasons.size(), 1);
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // With only voices that cannot speak in its folder, the program lists
    // espeak-ng's voices alone and speaks with them.
    void engineLeavesBadVoicesOutAndStillSpeaks()
    {
        QTemporaryDir dir;
        writeVoice(dir.path(), QStringLiteral("damaged"), kModel.left(3), json(goodConfig()));
        writeVoice(dir.path(), QStringLiteral("nojson"), kModel, QByteArray());
        SpVoice::startEngine(dir.path());
        SpVoice voice;
        const SpObjectTokens voices = voice.GetVoices();
        QVERIFY(voices.Count() > 100);
        for (int i = 0; i < voices.Count(); ++i)
            QVERIFY2(!voices.Item(i).Id().startsWith(QLatin1String("piper:")), qPrintable(voices.Item(i).Id()));
        SpeechRecorder rec(&voice);
        SpFileStream file;
        QVERIFY(file.Open(dir.filePath(QStringLiteral("out.wav")), SpFileStream::SSFMCreateForWrite, false));
        QVERIFY(voice.setAudioOutputStream(&file));
        QVERIFY(voice.Speak(QStringLiteral("Hallo Welt."), 0) > 0);
        QVERIFY(file.Close());
        QCOMPARE(rec.words.size(), 2);
        QVERIFY(file.writtenFrames() > 10000);
    }
};

QTEST_GUILESS_MAIN(TestPiperVoiceFolder)
#include "tst_piper_voice_folder.moc"
