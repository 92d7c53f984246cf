/*
 * Checks that three walks over a German text find the same sentence starts: forwards by
 * SentenceRules, backwards by the same rules, and through the Sentence events EspeakSynthesizer
 * reports on the pieces of a SpeechTextSource. A row names its starts as snippets, which offsetsOf
 * turns into offsets of the raw text, tags included. Event positions count within a piece and are
 * mapped back to those offsets before they are compared. The backward walk sets out from the
 * result of the forward one, so that is checked first.
 */
#include "EspeakSynthesizer.h"
#include "SentenceRules.h"
#include "SpeechTextSource.h"
#include "SpeechTypes.h"
#include "SynthesisOutput.h"
#include "SynthesisRequest.h"

#include <QtTest>

namespace {

// Keeps the positions of Sentence events and drops the samples and other events. One object serves
// one piece, as the positions start again with the next.
struct SentenceEvents : SynthesisOutput
{
    QList<int> positions;   // code points of the piece, from 1
    bool deliver(QVector<qint16>, QVector<EngineEvent> events) override
    {
        for (const EngineEvent &e : events)
            if (e.type == EngineEvent::Sentence)
                positions << e.textPosition;
        return true;
    }
};

// The offsets of the snippets, each searched after the one before.
QList<qint32> offsetsOf(const QString &text, const QStringList &snippets)
{
    QList<qint32> out;
    qint32 from = 0;
    for (const QString &s : snippets) {
        // A snippet that is not found puts -1 in the list, and the next search begins at 0 again.
        from = qint32(text.indexOf(s, from));
        out << from;
        // One past the hit, so that an equal snippet finds its next occurrence. In the row "z.
        // B.", "Er kam" is at 0 and "Dann", searched from 1, at 22.
        ++from;
    }
    return out;
}

// For failure messages: each offset with up to eight characters from there, as in 22 "Dann gin".
QString shown(const QString &text, const QList<qint32> &starts)
{
    QStringList parts;
    for (qint32 s : starts)
        parts << QStringLiteral("%1 \"%2\"").arg(s).arg(text.mid(s, 8));
    return parts.join(QStringLiteral(", "));
}

} // namespace

// Where sentences begin in German text, by the rules the voice skips and
// reports Sentence events by, and by espeak-ng's own sentence events on
// the pieces the voice hands it: both must agree, so that a skip lands
// where the synthesizer starts a sentence.
class TestSentenceBounds : public QObject
{
    Q_OBJECT
private slots:
    // One synthesizer serves all rows; if it does not start, Qt Test runs none of them.
    void initTestCase() { QVERIFY(m_synth.initialize()); }
    void sentenceStarts_data();
    void sentenceStarts();

private:
    EspeakSynthesizer m_synth;
};

void TestSentenceBounds::sentenceStarts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("markup");
    QTest::addColumn<QStringList>("starts");   // how each sentence begins
    QTest::newRow("z. B.") << QStringLiteral("Er kam z. B. gestern. Dann ging er.") << false
                           << QStringList{"Er kam", "Dann"};
    // A capital after the full stop is not enough to start a sentence: "Äpfel" goes on with the
    // one before.
    QTest::newRow("z. B. before a noun") << QStringLiteral("Obst, z. B. Äpfel, ist gesund. Gut.") << false
                                         << QStringList{"Obst", "Gut"};
    QTest::newRow("Dr.") << QStringLiteral("Dr. Müller kam. Er ging.") << false << QStringList{"Dr.", "Er ging"};
    QTest::newRow("Prof. Dr.") << QStringLiteral("Herr Prof. Dr. Meier sagt Hallo. Gut.") << false
                               << QStringList{"Herr", "Gut"};
    QTest::newRow("usw. inside") << QStringLiteral("Äpfel, Birnen usw. sind Obst. Ja.") << false
                                 << QStringList{"Äpfel", "Ja"};
    // The same abbreviation as in the row above, but with a capital after it instead of "sind", so
    // here its full stop does end the sentence.
    QTest::newRow("usw. at the end") << QStringLiteral("Wir kauften Brot usw. Danach gingen wir.") << false
                                     << QStringList{"Wir", "Danach"};
    QTest::newRow("date") << QStringLiteral("Am 3. Mai war es kalt. Am 24. Dezember schneite es.") << false
                          << QStringList{"Am 3", "Am 24"};
    QTest::newRow("ordinal before lower case") << QStringLiteral("Das ist der 1. und letzte Versuch. Gut.") << false
                                               << QStringList{"Das", "Gut"};
    // The counterpart to the dates: a figure, a full stop and a capital, but "Dann" is no month,
    // so a sentence starts.
    QTest::newRow("year at the end") << QStringLiteral("Das war 1990. Dann kam die Wende.") << false
                                     << QStringList{"Das", "Dann"};
    // Full stops before a figure end nothing, while the one after "7" does, as "Es" follows.
    QTest::newRow("figures after abbreviations") << QStringLiteral("Siehe S. 5 und Nr. 7. Es war ca. 5 Uhr.") << false
                                                 << QStringList{"Siehe", "Es war"};
    QTest::newRow("decimal") << QStringLiteral("Es kostet 3.50 Euro. Gut.") << false << QStringList{"Es", "Gut"};
    QTest::newRow("short sentences") << QStringLiteral("Wirklich? Ja! Nein. Gut.") << false
                                     << QStringList{"Wirklich", "Ja", "Nein", "Gut"};
    QTest::newRow("quoted end") << QStringLiteral("Er sagte: \"Komm.\" Dann ging er.") << false
                                << QStringList{"Er sagte", "Dann"};
    QTest::newRow("line end without a mark") << QStringLiteral("Erste Zeile ohne Punkt\nZweite Zeile.") << false
                                             << QStringList{"Erste", "Zweite"};
    // The starts lie behind the opening tags: "Dr." at 7, after the speak tag, and "Er" at 29,
    // after the emph tag.
    QTest::newRow("markup") << QStringLiteral("<speak>Dr. Müller kam. <emph>Er</emph> ging z. B. heim. "
                                              "<prosody rate=\"slow\">Am 3. Mai.</prosody></speak>")
                            << true << QStringList{"Dr.", "Er</emph>", "Am 3"};
    // There is no blank between "gestern." and "Dann", only a tag, so the text stays one sentence;
    // the next row has the blank and gives two.
    QTest::newRow("markup right after the full stop ends no sentence")
        << QStringLiteral("<speak>Er kam <emph>z. B.</emph> gestern.<break/>Dann ging er.</speak>")
        << true << QStringList{"Er kam"};
    QTest::newRow("markup between the full stop and a blank")
        << QStringLiteral("<speak><emph>Er kam z. B. gestern.</emph> Dann ging er.</speak>")
        << true << QStringList{"Er kam", "Dann"};
}

void TestSentenceBounds::sentenceStarts()
{
    QFETCH(QString, text);
    QFETCH(bool, markup);
    QFETCH(QStringList, starts);
    const qint32 flags = markup ? SVSFIsXML : SVSFIsNotXML;
    const QList<qint32> expected = offsetsOf(text, starts);
    // The rules read this text, but their results are compared with offsets of the raw one, so
    // both must keep every character at the same place.
    const QString rules = SpeechTextSource::sentenceText(text, flags);

    QList<qint32> byRules;
    // A start at the end of the text means that no sentence is left, which ends the walk.
    for (qint32 s = SentenceRules::startOf(rules, 0); s < rules.size(); s = SentenceRules::nextStart(rules, s))
        byRules << s;
    // Each row expects at least one start, so past this check byRules has a last element for the
    // walk back.
    QVERIFY2(byRules == expected, qPrintable(QStringLiteral("rules: ") + shown(text, byRules)));
    // Back from the last sentence, the same ones.
    QList<qint32> backwards{byRules.last()};
    // The limit on the size ends the walk even if previousStart stays where it is; the list is
    // then one too long and the comparison fails instead of the loop running on.
    while (backwards.first() > byRules.first() && backwards.size() <= byRules.size())
        backwards.prepend(SentenceRules::previousStart(rules, backwards.first()));
    QVERIFY2(backwards == expected, qPrintable(QStringLiteral("rules backwards: ") + shown(text, backwards)));

    // Every sentence the synthesizer starts is one of the rules' (at most
    // blanks, quotes or markup between), and it starts each of them.
    QList<qint32> bySynthesizer;
    SpeechTextSource source(text, flags, QStringLiteral("de"), 0, VoiceMatcher({}));
    while (!source.atEnd()) {
        const SpeechPiece piece = source.next();
        SynthesisRequest request;
        request.voiceName = "de";
        request.text = piece.utf8;
        request.ssml = piece.ssml;
        request.endPause = piece.endPause;
        SentenceEvents events;
        QVERIFY(m_synth.synthesize(request, events));
        for (int p : events.positions) {
            // An example for the correction below: "Er" in the row "markup" is at 29. For a report
            // of 30 there is a letter at 29 and a ">" at 28, so it moves back to 29.
            qint32 at = piece.offsetOf(p);
            // In markup espeak-ng reports some sentences one character
            // into their first word (the voice moves that back).
            if (markup && at >= 2 && text.at(at - 1).isLetter() && !text.at(at - 2).isLetter())
                --at;
            // The start may lie on either side of the reported place, hence qMin and qAbs. A
            // report inside a sentence, say at the "B" of "z. B.", leaves letters between and
            // fails.
            const qint32 start = SentenceRules::startOf(rules, at);
            const QStringView between = QStringView(rules).mid(qMin(at, start), qAbs(start - at));
            QVERIFY2(std::none_of(between.begin(), between.end(), [](QChar c) { return c.isLetterOrNumber(); }),
                     qPrintable(QStringLiteral("the synthesizer starts a sentence at %1 \"%2\"").arg(at).arg(text.mid(at, 12))));
            // An empty one after the last (markup at the end) is no sentence.
            if (start < rules.size() && !bySynthesizer.contains(start))
                bySynthesizer << start;
        }
    }
    // Reports that come to the same start were entered once. A sentence the synthesizer runs into
    // the one before is missing from the list and fails here.
    QVERIFY2(bySynthesizer == expected, qPrintable(QStringLiteral("synthesizer: ") + shown(text, bySynthesizer)));
}

QTEST_GUILESS_MAIN(TestSentenceBounds)
#include "tst_sentence_bounds.moc"
