/*
 * Checks how a folder of Piper voices is turned into a list, which voices are left out and why,
 * and whether the listed ones speak. The scanning tests fill a temporary folder with tiny model
 * files and their JSON, run PiperVoiceFolder::scan with knownToEspeak answering for espeak-ng, and
 * compare the entries and the collected reasons. An expected warning is announced with
 * QTest::ignoreMessage before the call that logs it, because an announced message that never
 * arrives fails the test. The last test generates a loadable model with Python, starts the real
 * engine on the folder and measures the audio and word positions it writes.
 */
#include "PiperVoiceFolder.h"
#include "SpFileStream.h"
#include "SpVoice.h"
#include "SpeechRecorder.h"

#include <QJsonDocument>
#include <QProcess>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// The outline of an ONNX model: ir_version 8 and an (empty) graph.
const QByteArray kModel = QByteArray::fromHex("0808") + QByteArray::fromHex("3a020a00");

// The complete config that the bad cases are derived from: a case removes or replaces one entry,
// so that entry alone can be the cause of the rejection.
QJsonObject goodConfig()
{
    return QJsonDocument::fromJson(R"({"audio": {"sample_rate": 22050}, "espeak": {"voice": "en-us"},
        "phoneme_type": "espeak", "num_symbols": 256, "language": {"code": "en_US"},
        "phoneme_id_map": {"_": [0], "^": [1], "$": [2], "a": [14]}})")
        .object();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Voices are also written into nested folders such as de/de_DE/x/medium, which must exist
    // before the file can be opened for writing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed check here records the failure but returns only from this helper; the calling test
    // goes on with its next line.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

void writeVoice(const QString &dir, const QString &name, const QByteArray &model, const QByteArray &config)
{
    writeFile(QDir(dir).filePath(name + QStringLiteral(".onnx")), model);
    // Null and empty differ: a null config writes no JSON file at all, while an empty but non-null
    // one would create an empty file.
    if (!config.isNull())
        writeFile(QDir(dir).filePath(name + QStringLiteral(".onnx.json")), config);
}

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson();
}

// A Piper model of our own, without the durations a real one gives: for any
// phonemes, half a second of a 440 Hz tone at 16 kHz; its JSON beside it.
const char kToneModel[] = R"(
import json, sys
import numpy as np
from onnx import TensorProto, helper, numpy_helper, save
from piper.phoneme_ids import DEFAULT_PHONEME_ID_MAP
tone = (0.5 * np.sin(np.arange(11025) * 2 * np.pi * 440 / 16000)).astype(np.float32).reshape(1, 1, 1, -1)
graph = helper.make_graph(
    [helper.make_node("Constant", [], ["output"], value=numpy_helper.from_array(tone))], "tone",
    [helper.make_tensor_value_info("input", TensorProto.INT64, [1, None]),
     helper.make_tensor_value_info("input_lengths", TensorProto.INT64, [1]),
     helper.make_tensor_value_info("scales", TensorProto.FLOAT, [3])],
    [helper.make_tensor_value_info("output", TensorProto.FLOAT, [1, 1, 1, 11025])])
model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)])
model.ir_version = 8
save(model, sys.argv[1])
json.dump({"audio": {"sample_rate": 16000}, "espeak": {"voice": "en-us"}, "phoneme_type": "espeak",
           "num_symbols": 256, "num_speakers": 1, "language": {"code": "en_US"},
           "phoneme_id_map": DEFAULT_PHONEME_ID_MAP}, open(sys.argv[1] + ".json", "w"))
)";

// Passed to scan as the question whether espeak-ng has a voice. With two fixed names, the scanning
// tests do not depend on which espeak-ng voices are installed.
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
        // Fetched later, a voice comes later, whatever its name: the stored
        // index of a voice keeps meaning it.
        writeVoice(dir.path(), QStringLiteral("0-new"), kModel, json(goodConfig()));
        // Taken once, so that two files given the same age get exactly the same time and their
        // order must come from something other than the time.
        const QDateTime now = QDateTime::currentDateTime();
        // Sets a model's modification time back by whole days. The file must be open for
        // setFileTime to work, and ReadWrite keeps its content, where WriteOnly alone would
        // truncate it.
        const auto age = [&](const QString &model, int days) {
            QFile f(dir.filePath(model));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(now.addDays(-days), QFileDevice::FileModificationTime));
        };
        age(QStringLiteral("b-voice.onnx"), 3);
        age(QStringLiteral("de/de_DE/x/medium/a-voice.onnx"), 3);
        age(QStringLiteral("0-new.onnx"), 1);
        // A second copy of a voice, newer, is left out: the list tells
        // voices apart by name.
        writeVoice(dir.filePath(QStringLiteral("copy")), QStringLiteral("b-voice"), kModel, json(goodConfig()));
        QStringList reasons;
        // The pattern names the path under copy/, so the test also fixes which of the two files
        // loses: the one just written, whose time was not set back, and not the three-day-old one.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("copy/b-voice\\.onnx left out: a voice of the same name")));
        const QList<PiperVoiceEntry> voices = PiperVoiceFolder::scan(dir.path(), knownToEspeak, &reasons);
        QCOMPARE(reasons.size(), 1);
        QCOMPARE(voices.size(), 3);
        // b-voice and a-voice are equally old, yet b-voice comes first, so a tie is not settled by
        // the voice name. The order agrees with the paths: "b-voice.onnx" sorts before
        // "de/de_DE/x/medium/a-voice.onnx".
        QCOMPARE(voices.at(0).name, QStringLiteral("b-voice"));
        QCOMPARE(voices.at(1).name, QStringLiteral("a-voice"));
        QCOMPARE(voices.at(2).name, QStringLiteral("0-new"));
        const PiperVoiceEntry &v = voices.at(0);
        // The id carries the full path of the model, whereas the name is only the file name
        // without its ending.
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

    // One row per defect: the model bytes, the JSON bytes, and a piece of text that the logged
    // reason must contain. Rows that break the model keep a good JSON and the other way round, so
    // two defects never mix.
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
        // QByteArray() is null, so writeVoice leaves the JSON out; the "empty model" row uses
        // QByteArray(""), which still creates a file of no bytes.
        QTest::newRow("no JSON") << kModel << QByteArray() << "there is no";
        QTest::newRow("JSON not valid") << kModel << QByteArray("{\"audio\": ") << "not valid";
        QTest::newRow("JSON an array") << kModel << QByteArray("[1, 2]") << "not an object";

        // Gives the good config without one entry: without("espeak") drops the whole object,
        // without("audio", "sample_rate") only the inner key.
        const auto without = [](const QString &key, const QString &inner = QString()) {
            QJsonObject o = goodConfig();
            if (inner.isEmpty()) {
                o.remove(key);
            } else {
                // toObject returns a copy, so the shortened object has to be inserted again;
                // removing the key from the copy alone would leave the config good.
                QJsonObject sub = o.value(key).toObject();
                sub.remove(inner);
                o.insert(key, sub);
            }
            return json(o);
        };
        // Replaces the whole value of a key and merges nothing: with("audio", ...) leaves an audio
        // object holding just what is passed.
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
        // The config is well formed here; it fails only because knownToEspeak answers false for
        // "xx-nowhere".
        QTest::newRow("espeak voice missing") << kModel << with("espeak", QJsonObject{{"voice", "xx-nowhere"}})
                                              << "espeak-ng has no voice \"xx-nowhere\"";
    }

    // Runs once for each row of the data function. The good voice in the same folder shows that
    // one bad voice does not stop the scan or take others with it.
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
        // The reason must name the file as well as the defect, and on a mismatch the test prints
        // the reason it really got.
        QVERIFY2(reasons.at(0).contains(dir.filePath(QStringLiteral("bad.onnx"))) && reasons.at(0).contains(reason),
                 qPrintable(reasons.at(0)));
    }

    void unreadableFolderIsReported()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("voices"));
        // An ordinary file stands where the folder should be. Unlike a path that does not exist,
        // which gives no reason at all, this has to be reported.
        writeFile(file, "no folder");
        QStringList reasons;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("voice folder cannot be read")));
        QVERIFY(PiperVoiceFolder::scan(file, knownToEspeak, &reasons).isEmpty());
        QCOMPARE(reasons.size(), 1);
        // Root passes over permission bits, so the locked folder would still be readable. The
        // check with the ordinary file has already run by this point.
        if (geteuid() == 0)
            QSKIP("the administrator reads every folder: a folder without the right to read cannot be made");
        const QString locked = dir.filePath(QStringLiteral("locked"));
        writeVoice(locked, QStringLiteral("good"), kModel, json(goodConfig()));
        // Done after the voice is written, since without the search right no file could be created
        // inside. Write permission alone does not allow listing the folder.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        reasons.clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("voice folder cannot be read")));
        QVERIFY(PiperVoiceFolder::scan(locked, knownToEspeak, &reasons).isEmpty());
        QCOMPARE(reasons.size(), 1);
        // Gives the rights back so that QTemporaryDir can empty and remove the folder at the end
        // of the test.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Bad voices beside a good one: the program lists the good one after
    // espeak-ng's voices and speaks with both. The good one is a model of
    // our own that gives no phoneme durations (a tone of 11025 samples at
    // 16 kHz for every sentence): each sentence is highlighted whole, and
    // its audio comes at the engine's rate.
    void engineLeavesBadVoicesOutAndSpeaksWithTheOthers()
    {
        QTemporaryDir dir;
        writeVoice(dir.path(), QStringLiteral("damaged"), kModel.left(3), json(goodConfig()));
        writeVoice(dir.path(), QStringLiteral("nojson"), kModel, QByteArray());
        // Whole in outline, but no model Piper can load: listed, and
        // speaking with it fails, said once.
        writeVoice(dir.path(), QStringLiteral("hollow"), kModel, json(goodConfig()));
        const QString tone = dir.filePath(QStringLiteral("tone.onnx"));
        QProcess make;
        // With "-c" the path that follows becomes sys.argv[1] in the script, which saves the model
        // there and its config at the same path plus ".json". The interpreter needs the numpy,
        // onnx and piper modules.
        make.start(QStringLiteral(VORLESA_PIPER_PYTHON), {QStringLiteral("-c"), QString::fromLatin1(kToneModel), tone});
        QVERIFY(make.waitForFinished(120000));
        QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());
        // The folder is complete before the engine is given it, the generated tone model included.
        SpVoice::startEngine(dir.path());
        SpVoice voice;
        const SpObjectTokens voices = voice.GetVoices();
        QVERIFY(voices.Count() > 100);
        QCOMPARE(voices.Item(voices.Count() - 1).Id(), QStringLiteral("piper:") + tone);
        QCOMPARE(voices.Item(voices.Count() - 1).GetDescription(0), QStringLiteral("tone (Piper)"));
        QCOMPARE(voices.Item(voices.Count() - 2).GetDescription(0), QStringLiteral("hollow (Piper)"));
        // Everything before the last two entries must be free of Piper ids, which proves that
        // "damaged" and "nojson" are not listed anywhere.
        for (int i = 0; i < voices.Count() - 2; ++i)
            QVERIFY2(!voices.Item(i).Id().startsWith(QLatin1String("piper:")), qPrintable(voices.Item(i).Id()));

        // Speaks a text into a WAV file and returns the frames written, or -1 if opening, setting
        // the output, speaking or closing fails. The words are handed over only on success, so
        // after -1 the caller still holds those of the call before. A new recorder for each call
        // keeps the words of different texts apart.
        const auto speak = [&](const QString &text, const QString &file, QList<QPair<qint32, qint32>> *words) {
            SpeechRecorder rec(&voice);
            SpFileStream out;
            out.Format.Type = SAFT22kHz16BitMono;
            if (!out.Open(dir.filePath(file), SpFileStream::SSFMCreateForWrite, false) || !voice.setAudioOutputStream(&out)
                || voice.Speak(text, 0) < 0 || !out.Close())
                return qint64(-1);
            *words = rec.words;
            return out.writtenFrames();
        };
        QList<QPair<qint32, qint32>> words;
        // 10000 frames are about 0.45 s at 22050 Hz, a lower bound that also rules out the -1 of a
        // failed call.
        QVERIFY(speak(QStringLiteral("Hallo Welt."), QStringLiteral("espeak.wav"), &words) > 10000);
        QCOMPARE(words.size(), 2);

        QVERIFY(voice.setVoice(voices.Item(voices.Count() - 1)));
        const QString text = QStringLiteral("One sentence here. And another one.");
        const qint64 frames = speak(text, QStringLiteral("tone.wav"), &words);
        // Pairs of start and length: "One sentence here." has 18 characters from 0, the space is
        // at 18, and "And another one." has 16 from 19. Two entries for six words show that whole
        // sentences are reported.
        QCOMPARE(words, (QList<QPair<qint32, qint32>>{{0, 18}, {19, 16}}));
        // Two tones and the pauses after them, at 22050 Hz: 2 x (11025 +
        // 3200) / 16000 s.
        const qint64 expected = qint64(2 * (11025 + 3200) * 22050.0 / 16000);
        // 2 x 14225 samples x 22050 / 16000 gives 39207 frames after truncation. The margin of 300
        // frames, under 14 ms, leaves room for rounding when the rate is converted.
        QVERIFY2(std::abs(frames - expected) < 300, qPrintable(QString::number(frames)));

        // Choosing the voice loads its model ahead: the failure may be said
        // before the first Speak.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("hollow\\.onnx cannot speak: ")));
        QVERIFY(voice.setVoice(voices.Item(voices.Count() - 2)));
        // Expecting 0 and not -1 means that Speak and Close still succeed with a model that cannot
        // be loaded: the output is valid but holds no audio.
        QCOMPARE(speak(QStringLiteral("One sentence here, long enough to be a piece of its own. And one more."),
                       QStringLiteral("hollow.wav"), &words), qint64(0));
        QCOMPARE(words.size(), 0);
        // Item 0 is no Piper voice, as the loop above showed. Speaking with it again proves that
        // the failed model does not leave the engine stuck.
        QVERIFY(voice.setVoice(voices.Item(0)));
        QVERIFY(speak(QStringLiteral("Hallo Welt."), QStringLiteral("espeak2.wav"), &words) > 10000);
    }
};

// No widgets are needed, so the test runs on a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestPiperVoiceFolder)
#include "tst_piper_voice_folder.moc"
