#include "DispatcherText.h"
#include "SpeechTypes.h"

#include <QtTest>

// What speech-dispatcher is sent for a text: a mark before every word,
// named by its index, the words' offsets those of the caller's string
// (markup and entities included), messages of whole sentences, and the
// sentence steps of a skip.
class TestDispatcherText : public QObject
{
    Q_OBJECT
private slots:
    void messages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("flags");
        QTest::addColumn<QString>("ssml");
        QTest::addColumn<QList<qint32>>("wordStarts");
        QTest::newRow("plain") << "Eins  zwei\tdrei." << qint32(SVSFIsNotXML)
                               << R"(<speak><s><mark name="w0"/>Eins <mark name="w1"/>zwei <mark name="w2"/>drei.</s></speak>)"
                               << QList<qint32>{0, 6, 11};
        // Characters that are markup to speech-dispatcher go as entities.
        QTest::newRow("markup characters in plain text")
            << "a<b & \"c\"" << qint32(SVSFIsNotXML)
            << R"(<speak><s><mark name="w0"/>a&lt;b <mark name="w1"/>&amp; <mark name="w2"/>&quot;c&quot;</s></speak>)"
            << QList<qint32>{0, 4, 6};
        // The caller's tags stand for nothing, an entity for its character once.
        QTest::newRow("caller's markup") << "Ein <emph>neues</emph> &amp; Wort" << qint32(SVSFIsXML)
                                         << R"(<speak><s><mark name="w0"/>Ein <mark name="w1"/>neues <mark name="w2"/>&amp; <mark name="w3"/>Wort</s></speak>)"
                                         << QList<qint32>{0, 10, 23, 29};
        // Control characters the SSML could not carry become blanks.
        QTest::newRow("control character") << QStringLiteral("ab") + QChar(0x7) + QStringLiteral("c") << qint32(SVSFIsNotXML)
                                           << R"(<speak><s><mark name="w0"/>ab c</s></speak>)" << QList<qint32>{0};
        // Every sentence its own <s>; an abbreviation or an ordinal before a
        // month ends none, and the synthesizer gets them so that it ends
        // none there either.
        QTest::newRow("sentences") << "Ja. Nein! Gut" << qint32(SVSFIsNotXML)
                                   << R"(<speak><s><mark name="w0"/>Ja.</s> <s><mark name="w1"/>Nein!</s> <s><mark name="w2"/>Gut</s></speak>)"
                                   << QList<qint32>{0, 4, 10};
        QTest::newRow("abbreviation and ordinal") << "Am 3. Mai z. B. Obst." << qint32(SVSFIsNotXML)
            << QString::fromUtf8("<speak><s><mark name=\"w0\"/>Am <mark name=\"w1\"/>3. <mark name=\"w2\"/>mai <mark name=\"w3\"/>z.\u00a0<mark name=\"w4\"/>B.\u00a0<mark name=\"w5\"/>Obst.</s></speak>")
            << QList<qint32>{0, 3, 6, 10, 13, 16};
        QTest::newRow("blanks only") << " \n " << qint32(SVSFIsNotXML) << "" << QList<qint32>{};
    }
    void messages()
    {
        QFETCH(QString, text);
        QFETCH(qint32, flags);
        QFETCH(QString, ssml);
        QFETCH(QList<qint32>, wordStarts);
        const DispatcherText t(text, flags);
        QList<qint32> starts;
        for (const DispatcherText::Span &w : t.words())
            starts << w.start;
        QCOMPARE(starts, wordStarts);
        QCOMPARE(QString::fromUtf8(t.message(0, 1000, true).ssml), ssml);
        for (int i = 0; i < wordStarts.size(); ++i)
            QCOMPARE(t.wordOfMark(QStringLiteral("w%1").arg(i)), i);
        QCOMPARE(t.wordOfMark(QStringLiteral("w%1").arg(wordStarts.size())), -1);
        QCOMPARE(t.wordOfMark(QStringLiteral("x0")), -1);
    }

    // Messages hold whole sentences; one from a word on begins there and
    // keeps the words' own indexes; without marks, one sentence each.
    void messagesOfSentences()
    {
        const QString text = QStringLiteral("Erster Satz. Zweiter Satz. Dritter Satz.");
        const DispatcherText t(text, SVSFIsXML);
        const DispatcherText::Message one = t.message(0, 0, true);
        QCOMPARE(one.start, 0);
        QCOMPARE(one.end, 13);
        QCOMPARE(one.words, 2);
        const DispatcherText::Message two = t.message(0, 20, true);
        QCOMPARE(two.end, 27);
        const DispatcherText::Message rest = t.message(20, 1000, true);
        QCOMPARE(rest.firstWord, 3);
        QCOMPARE(QString::fromUtf8(rest.ssml),
                 QStringLiteral(R"(<speak><s><mark name="w3"/>Satz.</s> <s><mark name="w4"/>Dritter <mark name="w5"/>Satz.</s></speak>)"));
        QCOMPARE(QString::fromUtf8(t.message(13, 0, false).ssml), QStringLiteral("<speak><s>Zweiter Satz.</s></speak>"));
        QCOMPARE(t.sentenceAt(13), (DispatcherText::Span{13, 13}));
        QVERIFY(t.message(qint32(text.size()), 0, true).ssml.isEmpty());
    }

    void sentenceSteps_data()
    {
        QTest::addColumn<qint32>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint32>("target");
        QTest::addColumn<int>("moved");
        QTest::newRow("forward one") << 3 << 1 << 13 << 1;
        QTest::newRow("forward two from the middle") << 15 << 2 << 40 << 2;   // to the end: the reading ends
        QTest::newRow("back one from the second's middle") << 20 << -1 << 0 << 1;
        QTest::newRow("back past the first") << 3 << -2 << 0 << 0;
        QTest::newRow("again: the sentence's start") << 20 << 0 << 13 << 0;
    }
    void sentenceSteps()
    {
        QFETCH(qint32, position);
        QFETCH(int, count);
        QFETCH(qint32, target);
        QFETCH(int, moved);
        const DispatcherText t(QStringLiteral("Erster Satz. Zweiter Satz. Dritter Satz."), SVSFIsXML);
        int went = -1;
        QCOMPARE(t.sentenceFrom(position, count, &went), target);
        QCOMPARE(went, moved);
    }
};

QTEST_GUILESS_MAIN(TestDispatcherText)
#include "tst_dispatcher_text.moc"
