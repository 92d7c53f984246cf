#include "mdlRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace mdlRegistry {
namespace {

QString settingsKey(const QString &path)
{
    QString key = path;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return key;
}

// A store that QSettings cannot parse is set aside rather than overwritten,
// so a write never destroys values the user might still recover.
void setAsideDamagedStore(const QString &file)
{
    const QString aside = file + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QFile::rename(file, aside);
}

} // namespace

QString storeFilePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/Vorlesa/registry.ini");
}

QString ReadRegValue(const QString &path, const QString &defaultValue)
{
    const QString file = storeFilePath();
    if (!QFileInfo(file).isFile())
        return defaultValue;
    QSettings store(file, QSettings::IniFormat);
    if (store.status() != QSettings::NoError)
        return defaultValue;
    const QVariant value = store.value(settingsKey(path));
    if (!value.isValid())
        return defaultValue;
    const QString text = value.toString();
    return text.isEmpty() ? defaultValue : text;
}

namespace {

void writeValue(const QString &path, const QVariant &value)
{
    const QString file = storeFilePath();
    const QFileInfo info(file);
    if (info.exists() && !info.isFile())
        return;
    QDir().mkpath(info.absolutePath());
    auto store = std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (store->status() == QSettings::FormatError) {
        store.reset();
        setAsideDamagedStore(file);
        store = std::make_unique<QSettings>(file, QSettings::IniFormat);
    }
    store->setValue(settingsKey(path), value);
    store->sync();
}

} // namespace

void WriteRegString(const QString &path, const QString &text)
{
    writeValue(path, text);
}

void WriteRegDword(const QString &path, qint16 number)
{
    writeValue(path, static_cast<int>(number));
}

} // namespace mdlRegistry
