#pragma once

#include <QStringView>

// Where the sentences of a text begin and end, as the voice counts them
// for skipping and for its Sentence events.
//
// espeak-ng ends a sentence at ". ! ?" (closing quotes may follow) before
// a blank, unless a lower-case letter follows a full stop; it also ends one
// after "z.", "Dr." or an ordinal ("am 3. Mai") when a capital or a figure
// follows. Those do not end a sentence here: the rules keep the full stop
// of an abbreviation or of an ordinal before a month inside the sentence,
// and forSynthesizer() hands the synthesizer the text so that it does not
// end one there either (a no-break space after the abbreviation, the
// month in lower case), so that what is heard, the Sentence events and
// the skips agree. A line end ends a sentence too (in the text box every
// line is a paragraph).
//
// Markup is read through spokenText(): tags stand for nothing (as for the
// synthesizer: "Ende.<break/>Neu" ends no sentence, "Ende.</emph> Neu"
// does) and every character of an entity for the character it stands for,
// so the offsets stay those of the caller's string. Raw markup reads the
// same where a tag follows a mark.
class SentenceRules
{
public:
    // Whether the character at i ends a sentence (the mark, or the last
    // closing quote after it).
    static bool endsAt(QStringView text, qint32 i);
    // The start of the sentence that holds position, not before first.
    static qint32 startOf(QStringView text, qint32 position, qint32 first = 0);
    // The start of the sentence after the one that holds position; text.size() after the last.
    static qint32 nextStart(QStringView text, qint32 position);
    // The start of the sentence before the one that starts at start.
    static qint32 previousStart(QStringView text, qint32 start, qint32 first = 0);
    // The end of the sentence that starts at start, without the blanks after it.
    static qint32 endOf(QStringView text, qint32 start);

    // The code point the synthesizer gets for the character at i.
    static char32_t forSynthesizer(QStringView text, qint32 i);

    // What the sentence rules read for a text spoken as markup from
    // markupFrom on (the text before stays as it is).
    static QString spokenText(const QString &text, qint32 markupFrom);

private:
    static bool isAbbreviation(QStringView word);
    static bool isMonth(QStringView word);
};
