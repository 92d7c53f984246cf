#include "FakeDocumentHost.h"
#include "ReadingController.h"
#include "RichTextBox.h"
#include "SpVoice.h"
#include "SpeechVoice.h"
#include "VoiceSettingsPanel.h"
#include "frmDocument.h"
#include "mdlRegistry.h"

#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest>

namespace {
// A long German document as people have them: a short title line, then
// paragraphs of three to seven sentences of about 85 characters, drawn
// from a handful of sentences.
QString longDocument(int paragraphs, quint32 seed)
{
    const QStringList sentences = {
        QStringLiteral("Über den Dächern der Stadt zogen am frühen Morgen dunkle Wolken von Westen heran."),
        QStringLiteral("Die Bäckerin öffnete ihren Laden pünktlich um sechs Uhr und grüßte die ersten Kunden."),
        QStringLiteral("Im Straßencafé gegenüber saßen zwei ältere Herren und lasen schweigend ihre Zeitungen."),
        QStringLiteral("Während der Regen stärker wurde, füllten sich die Bahnsteige mit müden Pendlern."),
        QStringLiteral("Ein Hund lief quer über den Platz, als hätte er eine wichtige Verabredung zu erfüllen."),
        QStringLiteral("Später am Tag klarte der Himmel auf, und die Kinder spielten wieder fröhlich im Hof."),
        QStringLiteral("Die Lehrerin erklärte geduldig, warum die Flüsse im Frühling über ihre Ufer treten."),
        QStringLiteral("Auf dem Wochenmarkt gab es frische Äpfel, duftende Kräuter und würzigen Bergkäse."),
        QStringLiteral("Niemand wusste genau, wer den alten Brunnen am Marktplatz zuletzt repariert hatte."),
        QStringLiteral("Gegen Abend leuchteten die Fenster der Häuser warm und gelb über die nassen Gassen."),
    };
    QRandomGenerator random(seed);
    QString text = QStringLiteral("Erstes Kapitel\n");
    for (int p = 0; p < paragraphs; ++p) {
        const int count = 3 + int(random.bounded(5));
        for (int s = 0; s < count; ++s) {
            if (s > 0)
                text += QLatin1Char(' ');
            text += sentences.at(int(random.bounded(sentences.size())));
        }
        text += QLatin1Char('\n');
    }
    return text;
}
} // namespace

// Stop, Pause and Skip at any moment of a reading of a long document
// through the real engine and sound server: the reading always ends when
// told, the program stays alive, and the next reading still starts where
// the caret is.
class TestReadingInterruptions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QFile::remove(mdlRegistry::storeFilePath()); }

    // A user's keys that wait while the window is busy (a long document
    // being laid out) are handled after Stop or Speak, never inside them:
    // a Speak inside a Stop's purge freed the jobs the purge was walking.
    void commandsWaitingMeanwhileRunAfterTheCommand_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("Stop") << true;
        QTest::newRow("Speak again") << false;
    }
    void commandsWaitingMeanwhileRunAfterTheCommand()
    {
        QFETCH(bool, stop);
        if (qEnvironmentVariableIsEmpty("VORLESA_TEST_SINK"))
            QSKIP("needs the harness's sound server");
        FakeDocumentHost host;
        frmDocument doc(&host);
        SpVoice::startEngine();
        QTRY_VERIFY(doc.Voice()->isReady());
        doc.settingsPanel()->ResetBtn()->click();
        doc.rtfText()->setText(longDocument(400, 5));
        int words = 0;
        connect(doc.Voice(), &SpeechVoice::Word, this, [&] { ++words; });

        for (int round = 0; round < 3; ++round) {
            doc.rtfText()->setSelStart(0);
            doc.rtfText()->setSelLength(0);
            doc.SpeakBtn_Click();
            const int before = words;
            QTRY_VERIFY_WITH_TIMEOUT(words > before + 1, 15000);   // its sound is playing

            bool inCommand = false;
            QList<bool> ranInside;
            QMetaObject::invokeMethod(this, [&] {
                ranInside << inCommand;
                doc.rtfText()->setSelStart(0);
                doc.rtfText()->setSelLength(0);
                doc.SpeakBtn_Click();
            }, Qt::QueuedConnection);
            inCommand = true;
            if (stop)
                doc.StopBtn_Click();
            else
                doc.SpeakBtn_Click();
            inCommand = false;
            QTRY_COMPARE(ranInside.size(), 1);
            QCOMPARE(ranInside.first(), false);
            QVERIFY(doc.reading()->isSpeaking());
            const int again = words;
            QTRY_VERIFY_WITH_TIMEOUT(words > again, 15000);   // the queued reading is heard
            doc.StopBtn_Click();
            QVERIFY(!doc.reading()->isSpeaking());
        }
    }

    void commandsAtRandomMomentsOfLongReadings()
    {
        if (qEnvironmentVariableIsEmpty("VORLESA_TEST_SINK"))
            QSKIP("needs the harness's sound server");
        const int paragraphs = qEnvironmentVariableIntValue("VORLESA_TEST_PARAGRAPHS") > 0
                                   ? qEnvironmentVariableIntValue("VORLESA_TEST_PARAGRAPHS")
                                   : 20000;
        const int rounds = qEnvironmentVariableIntValue("VORLESA_TEST_ROUNDS") > 0
                               ? qEnvironmentVariableIntValue("VORLESA_TEST_ROUNDS")
                               : 30;
        FakeDocumentHost host;
        frmDocument doc(&host);
        SpVoice::startEngine();
        QTRY_VERIFY(doc.Voice()->isReady());
        doc.settingsPanel()->ResetBtn()->click();
        const QString text = longDocument(paragraphs, 32);
        doc.rtfText()->setText(text);
        const QString boxText = doc.rtfText()->Text();

        int words = 0;
        int misplaced = 0;
        connect(doc.Voice(), &SpeechVoice::Word, this, [&] { ++words; });
        connect(doc.rtfText(), &RichTextBox::SelChange, this, [&] {
            const int length = doc.rtfText()->SelLength();
            if (length > 0 && length < 40) {
                const QString word = boxText.mid(doc.rtfText()->SelStart(), length);
                if (word.trimmed() != word || word.contains(QLatin1Char(' ')))
                    ++misplaced;
            }
        });

        QRandomGenerator random(7);
        for (int round = 0; round < rounds; ++round) {
            doc.rtfText()->setSelStart(0);
            doc.rtfText()->setSelLength(0);
            doc.SpeakBtn_Click();
            QVERIFY(doc.reading()->isSpeaking());
            // Up to three commands at random moments, some before the
            // first word is heard, some well into the reading.
            const int commands = int(random.bounded(4));
            for (int c = 0; c < commands; ++c) {
                QTest::qWait(int(random.bounded(c == 0 ? 400 : 1500)));
                switch (random.bounded(4)) {
                case 0:
                    doc.PauseBtn_Click();
                    QTest::qWait(int(random.bounded(200)));
                    doc.PauseBtn1_Click();
                    break;
                case 1:
                    doc.reading()->skipSentences(1);
                    break;
                case 2:
                    doc.reading()->skipSentences(-1);
                    break;
                default:
                    doc.SpeakBtn_Click();   // a second press while it reads
                    break;
                }
            }
            QTest::qWait(int(random.bounded(1200)));
            doc.StopBtn_Click();
            QVERIFY2(!doc.reading()->isSpeaking(), qPrintable(QStringLiteral("round %1").arg(round)));
            const int after = words;
            QTest::qWait(int(random.bounded(50)));
            QCOMPARE(words, after);   // nothing of the stopped reading comes after Stop
        }
        QCOMPARE(misplaced, 0);

        // Afterwards a reading from the start lights the first word first.
        QList<int> lit;
        connect(doc.rtfText(), &RichTextBox::SelChange, this, [&] {
            const int length = doc.rtfText()->SelLength();
            if (length > 0 && length < 40)
                lit << doc.rtfText()->SelStart();
        });
        doc.rtfText()->setSelStart(0);
        doc.rtfText()->setSelLength(0);
        doc.SpeakBtn_Click();
        QTRY_VERIFY_WITH_TIMEOUT(!lit.isEmpty(), 15000);
        QCOMPARE(lit.first(), 0);
        doc.StopBtn_Click();
        QVERIFY(!doc.reading()->isSpeaking());
    }
};

QTEST_MAIN(TestReadingInterruptions)
#include "tst_reading_interruptions.moc"
