#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One Speak text as speech-dispatcher gets it: its words and sentences in
// the caller's offsets, and the SSML messages that speak it from a given
// place on, with a mark before every word (named by the word's index), or
// without marks for a module that reports none.
//
// The text is read as the voice reads it (SpeechTextSource::sentenceText):
// tags stand for nothing and an entity for its character, so the offsets
// stay those of the caller's string.
class DispatcherText
{
public:
    struct Span
    {
        qint32 start = 0;
        qint32 length = 0;
        friend bool operator==(const Span &a, const Span &b) { return a.start == b.start && a.length == b.length; }
    };
    struct Message
    {
        QByteArray ssml;      // empty when nothing is left to speak
        qint32 start = 0;     // the span of the caller's text it speaks
        qint32 end = 0;
        int firstWord = 0;    // the index of its first word (and mark)
        int words = 0;
    };

    DispatcherText(const QString &text, qint32 flags);

    qint32 size() const { return qint32(m_spoken.size()); }
    const QList<Span> &words() const { return m_words; }
    // The mark's word, or -1 for a name that is no word of the text.
    int wordOfMark(const QString &mark) const;

    // From `from` on, whole sentences of at most about maxChars (at least
    // one); maxChars 0 gives one sentence.
    Message message(qint32 from, qint32 maxChars, bool wordMarks) const;
    // The sentence a message without marks speaks, without its blanks.
    Span sentenceAt(qint32 from) const;

    // The start of the sentence `count` sentences from the one holding
    // position (forward for count > 0, back for count < 0); *moved says how
    // many it went. size() when it goes past the last one.
    qint32 sentenceFrom(qint32 position, int count, int *moved) const;

private:
    void appendWord(QByteArray &out, const Span &word) const;

    QString m_text;
    QString m_spoken;
    QList<Span> m_words;
};
