#pragma once

#include "SpVoice.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTest>

// Records a voice's events as short texts ("Start 1", "Word 0 5", "End 1")
// with the time each arrived.
class SpeechRecorder : public QObject
{
public:
    explicit SpeechRecorder(SpeechVoice *voice)
    {
        clock.start();
        connect(voice, &SpeechVoice::StartStream, this, [this](qint32 s, qint64) { add(QStringLiteral("Start %1").arg(s)); });
        connect(voice, &SpeechVoice::EndStream, this, [this](qint32 s, qint64) { add(QStringLiteral("End %1").arg(s)); ++ends; });
        connect(voice, &SpeechVoice::Word, this, [this](qint32, qint64, qint32 p, qint32 l) {
            add(QStringLiteral("Word %1 %2").arg(p).arg(l));
            words.append({p, l});
        });
        connect(voice, &SpeechVoice::VoiceChange, this, [this](qint32, qint64, const SpObjectToken &t) {
            add(QStringLiteral("VoiceChange %1").arg(t.Id()));
        });
        connect(voice, &SpeechVoice::Bookmark, this, [this](qint32, qint64, const QString &b, qint32) {
            add(QStringLiteral("Bookmark %1").arg(b));
        });
    }

    void add(const QString &e)
    {
        events << e;
        times << clock.elapsed();
    }
    // Waits for the n-th end as long as the speech goes on: it gives up
    // only after ms without any event, so a loaded machine that is merely
    // slow does not fail it, and a reading that stopped does.
    bool waitForEnds(int n, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        qsizetype seen = events.size();
        while (ends < n && t.elapsed() < ms) {
            QTest::qWait(5);
            if (events.size() != seen) {
                seen = events.size();
                t.restart();
            }
        }
        return ends >= n;
    }
    QStringList kinds() const
    {
        QStringList k;
        for (const QString &e : events)
            k << e.section(QLatin1Char(' '), 0, 0);
        return k;
    }

    QElapsedTimer clock;
    QStringList events;
    QList<qint64> times;
    QList<QPair<int, int>> words;
    int ends = 0;
};

// The text of each Word event the recorder saw.
inline QStringList spokenWords(const QString &text, const SpeechRecorder &rec)
{
    QStringList out;
    for (const auto &w : rec.words)
        out << text.mid(w.first, w.second);
    return out;
}
