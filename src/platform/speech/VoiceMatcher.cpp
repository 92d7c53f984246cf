/*
 * Turns a wish for a voice into the name of one in the list. Attribute lists are split into name,
 * gender and language, and languages are brought to one spelling before they are compared. The
 * search makes two passes, a strict and a looser one on language, while name and gender must fit
 * in both.
 */
#include "VoiceMatcher.h"

#include <QHash>
#include <QStringList>

namespace {
// Keys match in any case, unknown ones are skipped, and the last of a repeated key wins. An absent
// key leaves its string untouched, so callers pass empty ones.
void parseAttributes(const QString &list, QString *name, QString *gender, QString *language)
{
    for (const QString &part : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = part.section(QLatin1Char('='), 0, 0).trimmed().toLower();
        const QString value = part.section(QLatin1Char('='), 1).trimmed();
        if (key == QLatin1String("name"))
            *name = value;
        else if (key == QLatin1String("gender"))
            *gender = value;
        else if (key == QLatin1String("language"))
            *language = value.section(QLatin1Char(';'), 0, 0);
    }
}
}

// Compares case-sensitively. The pointer leads into m_voices; null when the name is not listed.
const SpeechVoiceInfo *VoiceMatcher::find(const QString &name) const
{
    for (const SpeechVoiceInfo &v : m_voices)
        if (v.name == name)
            return &v;
    return nullptr;
}

QString VoiceMatcher::languageCode(const QString &language)
{
    static const QHash<QString, QString> lcids = {
        {QStringLiteral("407"), QStringLiteral("de")}, {QStringLiteral("c07"), QStringLiteral("de")},
        {QStringLiteral("807"), QStringLiteral("de")}, {QStringLiteral("409"), QStringLiteral("en-us")},
        {QStringLiteral("809"), QStringLiteral("en-gb")}, {QStringLiteral("40c"), QStringLiteral("fr")},
        {QStringLiteral("410"), QStringLiteral("it")}, {QStringLiteral("40a"), QStringLiteral("es")},
        {QStringLiteral("c0a"), QStringLiteral("es")}, {QStringLiteral("413"), QStringLiteral("nl")},
        {QStringLiteral("416"), QStringLiteral("pt-br")}, {QStringLiteral("816"), QStringLiteral("pt")},
        {QStringLiteral("419"), QStringLiteral("ru")}, {QStringLiteral("415"), QStringLiteral("pl")},
        {QStringLiteral("41d"), QStringLiteral("sv")}, {QStringLiteral("406"), QStringLiteral("da")},
        {QStringLiteral("414"), QStringLiteral("nb")}, {QStringLiteral("40b"), QStringLiteral("fi")},
        {QStringLiteral("405"), QStringLiteral("cs")}, {QStringLiteral("40e"), QStringLiteral("hu")},
        {QStringLiteral("411"), QStringLiteral("ja")}, {QStringLiteral("804"), QStringLiteral("cmn")},
        {QStringLiteral("412"), QStringLiteral("ko")}, {QStringLiteral("41f"), QStringLiteral("tr")},
        {QStringLiteral("408"), QStringLiteral("el")},
    };
    // Hex ids match in either case, but without leading zeros. What is not in the table passes
    // through normalized: "de_DE" becomes "de-de", and match() then reaches "de" by its first
    // part.
    const QString l = language.trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (lcids.contains(l))
        return lcids.value(l);
    return l;
}

QString VoiceMatcher::matchAttributes(const QString &current, const QString &required, const QString &optional) const
{
    QString name, gender, language;
    parseAttributes(required, &name, &gender, &language);
    QString optName, optGender, optLanguage;
    parseAttributes(optional, &optName, &optGender, &optLanguage);
    // Optional wishes count only where they do not contradict required ones.
    const QString withOptional = match(current, name.isEmpty() ? optName : name, gender.isEmpty() ? optGender : gender,
                                       language.isEmpty() ? optLanguage : language);
    // Getting the current voice back may mean that nothing fitted, so the required wishes are
    // tried alone. With "de" current, Language=409 required and Gender=Female optional, a list
    // whose only English voice is a male en-us one fails at first, then yields that voice.
    if (withOptional != current || (optName.isEmpty() && optGender.isEmpty() && optLanguage.isEmpty()))
        return withOptional;
    return match(current, name, gender, language);
}

QString VoiceMatcher::match(const QString &current, const QString &name, const QString &gender, const QString &language) const
{
    if (name.isEmpty() && gender.isEmpty() && language.isEmpty())
        return current;
    const SpeechVoiceInfo *cur = find(current);
    const QString lang = language.isEmpty() ? QString() : languageCode(language);
    // 0 means any gender; an unknown word counts as no wish.
    const int wantGender = gender.compare(QLatin1String("female"), Qt::CaseInsensitive) == 0 ? 2
                           : gender.compare(QLatin1String("male"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    // Without a wanted language, the strict pass keeps to the current voice's language and the
    // loose one takes any. With one, the loose pass compares only the part before the first
    // hyphen, so "en-us" accepts "en-gb".
    auto langMatches = [&](const SpeechVoiceInfo &v, bool exact) {
        if (lang.isEmpty())
            return !cur || v.language == cur->language || !exact;
        return exact ? v.language == lang : v.language.section(QLatin1Char('-'), 0, 0) == lang.section(QLatin1Char('-'), 0, 0);
    };
    auto nameMatches = [&](const SpeechVoiceInfo &v) {
        if (name.isEmpty())
            return true;
        // "Annie" finds "de+Annie" by the part after the plus sign; a part of the description is
        // enough too.
        return v.name.compare(name, Qt::CaseInsensitive) == 0 || v.description.compare(name, Qt::CaseInsensitive) == 0
               || v.name.section(QLatin1Char('+'), 1).compare(name, Qt::CaseInsensitive) == 0
               || v.description.contains(name, Qt::CaseInsensitive);
    };
    // Prefer the current voice when it fits, then the same language.
    for (bool exact : {true, false}) {
        // The current voice goes first within a pass, not across both: with an en-us voice current
        // and "en-gb" wanted, a listed en-gb voice wins in the strict pass.
        if (cur && nameMatches(*cur) && (!wantGender || cur->gender == wantGender) && langMatches(*cur, exact))
            return cur->name;
        // Among several that fit, list order decides.
        for (const SpeechVoiceInfo &v : m_voices)
            if (nameMatches(v) && (!wantGender || v.gender == wantGender) && langMatches(v, exact))
                return v.name;
    }
    return current;
}
