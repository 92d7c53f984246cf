/*
 * Reads and writes the program's stored values through typed accessors. A getter looks up its row
 * by name, builds the full path from the row's key, fetches the text with the row's default as
 * fallback, and parses it. Settings are written back as strings and the two instance flags as
 * numbers. The constant table is the only state held here, so a getter sees whatever another
 * process last wrote.
 */
#include "SettingsTable.h"

#include "DefaultStartPage.h"
#include "RegistryPaths.h"
#include "UnknownName.h"
#include "mdlRegistry.h"

namespace {

using Type = SettingsTable::Type;
using Key = SettingsTable::Key;

// Blanks and case don't matter: " true " counts as true, while "yes", "2" or an empty text count
// as false.
bool isTrueText(const QString &text)
{
    const QString t = text.trimmed();
    return t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("-1")
        || t == QLatin1String("1");
}

} // namespace

const QList<SettingsTable::Value> &SettingsTable::values()
{
    // Built on the first call and never changed afterwards, so pointers and references to its rows
    // stay valid while the program runs. A null default, as for "website", means the default is
    // computed; "" is a real, empty default.
    static const QList<Value> table{
        {"Voice", Key::Settings, Type::Int16, "0"},
        // The chosen voice's entry as the list shows it: it finds the voice
        // in a list that changed since (speech-dispatcher's voices come and go).
        {"VoiceName", Key::Settings, Type::Text, ""},
        {"VoiceFormat", Key::Settings, Type::Text, "48kHz 16Bit Stereo"},
        {"Speed", Key::Settings, Type::Int16, "-1"},
        {"AutoReadClipboard", Key::Settings, Type::Switch, "1"},
        {"FontName", Key::Settings, Type::Text, "Arial"},
        {"FontSize", Key::Settings, Type::Number, "10"},
        {"FontBold", Key::Settings, Type::Boolean, "False"},
        {"website", Key::Settings, Type::Text, nullptr},
        // "site0", "site1", ...: one row for the whole history.
        {"site", Key::Settings, Type::Text, ""},
        // The folder of the Piper voices; empty: the default one.
        {"PiperVoiceFolder", Key::Settings, Type::Text, ""},
        {"Opened", Key::InstanceFlags, Type::Flag, "0"},
        {"Web", Key::InstanceFlags, Type::Flag, "0"},
    };
    return table;
}

const SettingsTable::Value *SettingsTable::find(const QString &name)
{
    // The comparison is exact and case-sensitive. "site3" is not found either, since the history
    // has only the row "site".
    for (const Value &value : values())
        if (name == QLatin1String(value.name))
            return &value;
    UnknownName::report("SettingsTable", name);
    return nullptr;
}

// The result of find() is dereferenced unchecked, so a row renamed in the table must be renamed in
// its accessors too.
const SettingsTable::Value &SettingsTable::row(const char *name)
{
    // The accessors name rows that exist; the table test reads them all.
    return *find(QString::fromLatin1(name));
}

QString SettingsTable::path(const Value &value)
{
    const QString name = QString::fromLatin1(value.name);
    return value.key == Key::InstanceFlags ? RegistryPaths::instanceFlag(name) : RegistryPaths::setting(name);
}

QString SettingsTable::defaultText(const Value &value)
{
    return value.defaultText ? QString::fromLatin1(value.defaultText) : DefaultStartPage::address();
}

// An empty stored text counts as missing: after setFontName("") the next fontName() gives "Arial".
QString SettingsTable::text(const Value &value)
{
    return mdlRegistry::ReadRegValue(path(value), defaultText(value));
}

void SettingsTable::setText(const Value &value, const QString &text)
{
    mdlRegistry::WriteRegString(path(value), text);
}

std::optional<qint16> SettingsTable::toInt16(const QString &text)
{
    bool ok = false;
    // The conversion fails on an empty text, on "3.5" and on numbers outside -32768 to 32767, such
    // as "40000".
    const short n = text.trimmed().toShort(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

// A missing value reads as 0 through the table's default; none is returned only for stored text
// that is no 16-bit number.
std::optional<qint16> SettingsTable::voice()
{
    return toInt16(text(row("Voice")));
}

void SettingsTable::setVoice(int index)
{
    setText(row("Voice"), QString::number(index));
}

QString SettingsTable::voiceName()
{
    return text(row("VoiceName"));
}

void SettingsTable::setVoiceName(const QString &name)
{
    setText(row("VoiceName"), name);
}

QString SettingsTable::voiceFormat()
{
    return text(row("VoiceFormat"));
}

void SettingsTable::setVoiceFormat(const QString &format)
{
    setText(row("VoiceFormat"), format);
}

std::optional<qint16> SettingsTable::speed()
{
    return toInt16(text(row("Speed")));
}

void SettingsTable::setSpeed(int rate)
{
    setText(row("Speed"), QString::number(rate));
}

std::optional<bool> SettingsTable::autoReadClipboard()
{
    const std::optional<qint16> value = toInt16(text(row("AutoReadClipboard")));
    // Stricter than the Boolean rows: "-1" or "2" gives none here, not true.
    if (!value || (*value != 0 && *value != 1))
        return std::nullopt;
    return *value == 1;
}

void SettingsTable::setAutoReadClipboard(bool checked)
{
    setText(row("AutoReadClipboard"), checked ? QStringLiteral("1") : QStringLiteral("0"));
}

QString SettingsTable::fontName()
{
    return text(row("FontName"));
}

void SettingsTable::setFontName(const QString &name)
{
    setText(row("FontName"), name);
}

std::optional<double> SettingsTable::fontSize()
{
    bool ok = false;
    const double size = text(row("FontSize")).toDouble(&ok);
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // along with zero and negative sizes.
    if (!ok || !(size > 0))
        return std::nullopt;
    return size;
}

void SettingsTable::setFontSize(double size)
{
    setText(row("FontSize"), QString::number(size));
}

bool SettingsTable::fontBold()
{
    return isTrueText(text(row("FontBold")));
}

void SettingsTable::setFontBold(bool bold)
{
    setText(row("FontBold"), bold ? QStringLiteral("True") : QStringLiteral("False"));
}

QString SettingsTable::piperVoiceFolder()
{
    return text(row("PiperVoiceFolder"));
}

void SettingsTable::setPiperVoiceFolder(const QString &folder)
{
    setText(row("PiperVoiceFolder"), folder);
}

QString SettingsTable::website()
{
    return text(row("website"));
}

void SettingsTable::setWebsite(const QString &address)
{
    setText(row("website"), address);
}

QString SettingsTable::siteName(int n)
{
    return QString::fromLatin1(row("site").name) + QString::number(n);
}

// The path is built from the numbered name, since path() would give the bare "site" for the whole
// history. An entry that was never written reads as empty.
QString SettingsTable::site(int n)
{
    return mdlRegistry::ReadRegValue(RegistryPaths::setting(siteName(n)), defaultText(row("site")));
}

void SettingsTable::setSite(int n, const QString &address)
{
    mdlRegistry::WriteRegString(RegistryPaths::setting(siteName(n)), address);
}

bool SettingsTable::opened()
{
    // Text that is no number converts to 0 and so reads as not set.
    return text(row("Opened")).trimmed().toInt() == 1;
}

void SettingsTable::setOpened(bool running)
{
    mdlRegistry::WriteRegDword(path(row("Opened")), running ? 1 : 0);
}

bool SettingsTable::webRequest()
{
    return text(row("Web")).trimmed().toInt() == 1;
}

void SettingsTable::setWebRequest(bool requested)
{
    mdlRegistry::WriteRegDword(path(row("Web")), requested ? 1 : 0);
}

// The condition is evaluated inside the write, once this process holds the writers' lock. If
// another process has stored a new request since the caller looked, storeUnchanged() can return
// false and the 1 stays in place. An empty function clears without asking.
void SettingsTable::clearWebRequestIf(const std::function<bool()> &storeUnchanged)
{
    mdlRegistry::WriteRegDwordIf(path(row("Web")), 0, storeUnchanged);
}
