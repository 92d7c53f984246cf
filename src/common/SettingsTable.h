#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <optional>

// Every value the program keeps in the settings store, with its name, its
// type and its default, in one table, and a typed accessor for each. The
// store's format is the one the values have always had: the settings under
// "SOFTWARE\Vorlesa" are text values, the instance flags under
// "SOFTWARE\QBT\Tonwelt\1.4\desktop" numbers; every read and write goes
// through mdlRegistry, one call at a time, with nothing cached, since other
// processes may write the store between two calls.
class SettingsTable
{
public:
    // How the stored text is read.
    enum class Type {
        Text,      // as it is
        Int16,     // a decimal 16-bit integer; other text reads as none
        Switch,    // "1" or "0"; other text reads as none
        Number,    // a decimal number
        Boolean,   // the text form of a Boolean: "True" (also "-1", "1") or else false
        Flag,      // an instance flag, a number: set while it is 1
    };
    enum class Key { Settings, InstanceFlags };

    struct Value
    {
        const char *name;
        Key key;
        Type type;
        // The text a missing or empty value reads as; "website"'s is the
        // build's start page, see defaultText().
        const char *defaultText;
    };

    // The whole table, in the store's order of the values.
    static const QList<Value> &values();
    // The row of a name; an unknown name is a fault of the caller, reported
    // through UnknownName (null when the program goes on).
    static const Value *find(const QString &name);
    // The value's full path, hive first.
    static QString path(const Value &value);
    static QString defaultText(const Value &value);

    // The stored text of a row (its default when missing or empty), and
    // the raw write of one: the typed accessors below are built on them.
    static QString text(const Value &value);
    static void setText(const Value &value, const QString &text);

    // Reads text as a 16-bit integer, leading and trailing blanks allowed.
    static std::optional<qint16> toInt16(const QString &text);

    // The voice settings, written when a document window closes.
    static std::optional<qint16> voice();          // index of the voice entry
    static void setVoice(int index);
    static QString voiceName();                    // text of the voice entry
    static void setVoiceName(const QString &name);
    static QString voiceFormat();                  // text of the format entry
    static void setVoiceFormat(const QString &format);
    static std::optional<qint16> speed();          // the rate slider
    static void setSpeed(int rate);
    static std::optional<bool> autoReadClipboard(); // "Read Clipboard Automatically"
    static void setAutoReadClipboard(bool checked);

    // The text box's base font.
    static QString fontName();
    static void setFontName(const QString &name);
    // None when the stored text is not a size above 0.
    static std::optional<double> fontSize();
    static void setFontSize(double size);
    static bool fontBold();
    static void setFontBold(bool bold);

    // The folder the Piper voices are found in; empty: the speech
    // engine's default, ${XDG_DATA_HOME:-~/.local/share}/Vorlesa/voices.
    static QString piperVoiceFolder();
    static void setPiperVoiceFolder(const QString &folder);

    // The web view's remembered address.
    static QString website();
    static void setWebsite(const QString &address);
    // The address history "site<n>", from n = 0; only the first
    // SiteHistoryRead are ever read back, higher ones may be written.
    static constexpr int SiteHistoryRead = 11;
    static QString site(int n);
    static void setSite(int n, const QString &address);

    // The instance flags of the single-instance protocol.
    static bool opened();
    static void setOpened(bool running);
    static bool webRequest();                      // a clipboard request
    static void setWebRequest(bool requested);
    // Clears the request if storeUnchanged() holds while no other process
    // of this program writes the store.
    static void clearWebRequestIf(const std::function<bool()> &storeUnchanged);

private:
    static const Value &row(const char *name);
    static QString siteName(int n);
};
