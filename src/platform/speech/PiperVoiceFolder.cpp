/*
 * Finds the voice models below a folder and builds the list of those that pass every check. scan()
 * collects the model files, sorts them and takes each through its JSON, the espeak-ng lookup, the
 * model's outline and the name comparison, stopping at the first objection. The checks answer with
 * a reason as text, where an empty string means the file passed. Nothing is kept between calls, so
 * each scan reads the folder afresh.
 */
#include "PiperVoiceFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Reads a protobuf varint from file; false at the end or when it is too long.
bool readVarint(QFile &file, quint64 *value)
{
    *value = 0;
    // Each byte gives seven bits, lowest first, and its top bit says that another follows: 0xAC
    // 0x02 is 44 + (2 << 7) = 300. The shift ends at 63, so ten bytes are the most it reads.
    for (int shift = 0; shift < 64; shift += 7) {
        char byte;
        if (!file.getChar(&byte))
            return false;
        *value |= quint64(quint8(byte) & 0x7f) << shift;
        if (!(quint8(byte) & 0x80))
            return true;
    }
    return false;
}

// The voice folder itself is depth 0, so models are found up to five folders below it.
constexpr int MaxDepth = 5;

void collectModels(const QDir &dir, int depth, QStringList *models)
{
    for (const QFileInfo &f : dir.entryInfoList({QStringLiteral("*.onnx")}, QDir::Files))
        models->append(f.absoluteFilePath());
    // The limit also ends the descent when a symbolic link leads back to a folder above.
    if (depth >= MaxDepth)
        return;
    for (const QFileInfo &sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        collectModels(QDir(sub.absoluteFilePath()), depth + 1, models);
}

} // namespace

QString PiperVoiceFolder::defaultFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative path would depend on the directory the program was started in, so it is treated
    // like an unset one.
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::home().filePath(QStringLiteral(".local/share"));
    return QDir(data).filePath(QStringLiteral("Vorlesa/voices"));
}

QString PiperVoiceFolder::checkModel(const QString &path)
{
    // An ONNX model is one protobuf message (ModelProto): walking its
    // top-level fields to the exact end of the file finds a file cut short
    // or one that is no model at all, without reading the weights.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the model cannot be read: %1").arg(file.errorString());
    const qint64 size = file.size();
    bool hasGraph = false;
    // Ends only at the exact end of the file, since no step below may pass it. An empty file skips
    // the loop and fails for its missing graph.
    while (file.pos() < size) {
        quint64 key = 0;
        if (!readVarint(file, &key))
            return QStringLiteral("the model is damaged (cut short at byte %1)").arg(file.pos());
        // The low three bits say how the value is stored, the rest is the field number: 0x3A (58)
        // is field 7 with wire type 2, the graph.
        const quint64 field = key >> 3;
        const int wire = int(key & 7);
        quint64 value = 0;
        switch (wire) {
        case 0:
            if (!readVarint(file, &value))
                return QStringLiteral("the model is damaged (cut short at byte %1)").arg(file.pos());
            break;
        case 1:
        case 5: {
            // Compared with the size first, because seeking past the end of a file can succeed and
            // would hide a file cut short.
            const qint64 to = file.pos() + (wire == 1 ? 8 : 4);
            if (to > size || !file.seek(to))
                return QStringLiteral("the model is damaged (cut short at byte %1)").arg(file.pos());
            break;
        }
        case 2: {
            // The length is compared unsigned with what is left of the file, so a huge one is
            // refused before the cast to qint64 below could turn it negative.
            if (!readVarint(file, &value) || value > quint64(size - file.pos()))
                return QStringLiteral("the model is damaged (a part runs past the end of the file)");
            if (field == 7)
                hasGraph = true;
            // Jumps over the content, which is why a large model costs no more time than a small
            // one with the same number of top-level fields.
            if (!file.seek(file.pos() + qint64(value)))
                return QStringLiteral("the model is damaged (cut short at byte %1)").arg(file.pos());
            break;
        }
        default:
            return QStringLiteral("the model is damaged or no ONNX model (byte %1)").arg(file.pos());
        }
        // Protobuf has no field 0. A file filled with zeros gets this far, as key 0 with the value
        // 0, and is refused here.
        if (field == 0)
            return QStringLiteral("the model is damaged or no ONNX model");
    }
    if (!hasGraph)
        return QStringLiteral("the file holds no ONNX model");
    return QString();
}

// entry is written only after the last check, so a refused JSON leaves it as it was.
QString PiperVoiceFolder::readConfig(const QString &path, PiperVoiceEntry *entry)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("its JSON cannot be read: %1").arg(file.errorString());
    // A voice's JSON is a few kilobytes; a huge file is not one.
    constexpr qint64 MaxConfig = 16 << 20;
    if (file.size() > MaxConfig)
        return QStringLiteral("its JSON is too large to be a voice's");
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("its JSON is not valid: %1 at byte %2").arg(error.errorString()).arg(error.offset);
    if (!doc.isObject())
        return QStringLiteral("its JSON is not an object");
    const QJsonObject root = doc.object();
    // A missing or wrongly typed part gives an empty object and in the end 0, which the range
    // check refuses, so the steps between need no checks.
    const int rate = root.value(QLatin1String("audio")).toObject().value(QLatin1String("sample_rate")).toInt();
    if (rate < 8000 || rate > 192000)
        return QStringLiteral("its JSON gives no usable audio.sample_rate");
    // A JSON without this key counts as espeak; only a different type given outright is refused.
    const QString phonemeType = root.value(QLatin1String("phoneme_type")).toString(QStringLiteral("espeak"));
    if (phonemeType != QLatin1String("espeak"))
        return QStringLiteral("its phonemes are of the type \"%1\", not espeak-ng's").arg(phonemeType);
    const QString espeak = root.value(QLatin1String("espeak")).toObject().value(QLatin1String("voice")).toString();
    if (espeak.isEmpty())
        return QStringLiteral("its JSON names no espeak.voice");
    const QJsonObject map = root.value(QLatin1String("phoneme_id_map")).toObject();
    if (map.isEmpty())
        return QStringLiteral("its JSON has no phoneme_id_map");
    // A map with entries is not enough: these three must be there, each with a list as its value.
    for (const char *needed : {"^", "$", "_"})
        if (!map.value(QLatin1String(needed)).isArray())
            return QStringLiteral("its phoneme_id_map lacks \"%1\"").arg(QLatin1String(needed));
    if (root.value(QLatin1String("num_symbols")).toInt() <= 0)
        return QStringLiteral("its JSON gives no num_symbols");
    entry->sampleRate = rate;
    entry->espeakVoice = espeak;
    QString code = root.value(QLatin1String("language")).toObject().value(QLatin1String("code")).toString();
    // "en_US" becomes "en-us". Without a code the espeak-ng voice name stands in, so a missing
    // language does not rule a voice out.
    entry->language = code.isEmpty() ? espeak.toLower() : code.replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
    return QString();
}

QList<PiperVoiceEntry> PiperVoiceFolder::scan(const QString &folder,
                                              const std::function<bool(const QString &)> &hasEspeakVoice,
                                              QStringList *reasons)
{
    QList<PiperVoiceEntry> voices;
    const auto leaveOut = [reasons](const QString &what, const QString &why) {
        // Both parts go in with one call, so a "%2" within a path is not taken for a placeholder.
        const QString line = QStringLiteral("Piper voice %1 left out: %2").arg(what, why);
        qWarning("%s", qUtf8Printable(line));
        if (reasons)
            reasons->append(line);
    };
    const QFileInfo info(folder);
    if (!info.exists())
        return voices;   // no voices fetched: nothing to say
    QDir dir(folder);
    // Files in a directory can be reached only with its execute permission, so reading permission
    // alone is not enough.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable()) {
        leaveOut(folder, QStringLiteral("the voice folder cannot be read"));
        return voices;
    }
    // Also in folders below it, as the hub's client lays its files out
    // ("en/en_US/ljspeech/medium/..."), a few levels deep: a folder set to
    // the home folder by mistake must not hold the engine up. Hidden
    // folders (the client's own .cache) are not looked in.
    QStringList models;
    collectModels(dir, 0, &models);
    // Oldest first, then by path: a voice fetched later comes after the
    // ones before it, so a stored voice index keeps meaning its voice.
    QList<QFileInfo> files;
    for (const QString &path : models)
        files.append(QFileInfo(path));
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime ta = a.lastModified(), tb = b.lastModified();
        // The path settles equal times, so the order is the same at each scan of unchanged files.
        return ta != tb ? ta < tb : a.absoluteFilePath() < b.absoluteFilePath();
    });
    for (const QFileInfo &model : files) {
        PiperVoiceEntry entry;
        entry.modelPath = model.absoluteFilePath();
        entry.configPath = entry.modelPath + QStringLiteral(".json");
        // Only the last suffix goes: "en_US-ljspeech-medium.onnx" gives "en_US-ljspeech-medium",
        // and dots further forward stay.
        entry.name = model.completeBaseName();
        if (!QFileInfo::exists(entry.configPath)) {
            leaveOut(entry.modelPath, QStringLiteral("there is no %1 beside it").arg(QFileInfo(entry.configPath).fileName()));
            continue;
        }
        QString why = readConfig(entry.configPath, &entry);
        // An empty hasEspeakVoice skips this check. Each check from here on runs only while why is
        // empty, so the first reason is the one logged.
        if (why.isEmpty() && hasEspeakVoice && !hasEspeakVoice(entry.espeakVoice))
            why = QStringLiteral("espeak-ng has no voice \"%1\"").arg(entry.espeakVoice);
        if (why.isEmpty())
            why = checkModel(entry.modelPath);
        // The voice list tells its voices apart by their names.
        if (why.isEmpty() && std::any_of(voices.cbegin(), voices.cend(), [&](const PiperVoiceEntry &v) { return v.name == entry.name; }))
            why = QStringLiteral("a voice of the same name is listed already");
        // Names are compared only with voices already accepted: of two good ones the older stays,
        // and a damaged older one does not block a newer one.
        if (!why.isEmpty()) {
            leaveOut(entry.modelPath, why);
            continue;
        }
        voices.append(entry);
    }
    return voices;
}
