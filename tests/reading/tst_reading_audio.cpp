/*
 * Reads documents aloud through the real speech engine and checks both ends: the highlights set in
 * the text box and the sound captured from the sink's monitor. Each test makes its own window,
 * starts the engine, waits until the voice is ready, puts in the text and caret and then presses
 * Speak. Listeners and recorder are set up before the press they check, so the first word and the
 * first samples are not missed. Without the harness's sink the tests skip.
 */
#include "FakeDocumentHost.h"
#include "MonitorRecorder.h"
#include "ReadingController.h"
#include "RichTextBox.h"
#include "SpVoice.h"
#include "SpeechVoice.h"
#include "VoiceSettingsPanel.h"
#include "frmDocument.h"
#include "mdlRegistry.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QtEndian>
#include <QtTest>

// A reading through the real engine into the harness's null sink.
class TestReadingAudio : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, not before each test, so a later test that needs first-start settings has to
    // remove the store again itself.
    void initTestCase() { QFile::remove(mdlRegistry::storeFilePath()); }

    void readsTheDocumentAloudWithHighlighting()
    {
        const QByteArray sink = qgetenv("VORLESA_TEST_SINK");
        if (sink.isEmpty())
            QSKIP("needs the harness's sound server");

        FakeDocumentHost host;
        frmDocument doc(&host);   // its own engine voice
        QVERIFY(doc.Voice());
        // As the main window does once it is on screen.
        SpVoice::startEngine();
        QTRY_VERIFY(doc.Voice()->isReady());
        QVERIFY(!host.panel(2).endsWith(QLatin1String(": ")));   // a voice is listed and selected

        QProcess recorder;
        // The monitor source of a PulseAudio sink carries what is played into it. Raw mono 16-bit
        // samples take two bytes each, which the peak loop below relies on.
        recorder.start(QStringLiteral("parec"), {QStringLiteral("-d"), QString::fromLatin1(sink + ".monitor"),
                                                  QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                                                  QStringLiteral("--channels=1"), QStringLiteral("--rate=16000")});
        QVERIFY(recorder.waitForStarted());

        const QString text = QStringLiteral("Guten Tag. Hier liest Vorlesa.");
        doc.rtfText()->setText(text);
        doc.rtfText()->setSelStart(0);
        // Caret moves have length 0 and a selection of the whole text is no single word; both are
        // kept out.
        QList<QPair<int, int>> highlights;
        connect(doc.rtfText(), &RichTextBox::SelChange, this, [&] {
            if (doc.rtfText()->SelLength() > 0 && doc.rtfText()->SelLength() < text.size())
                highlights.append({doc.rtfText()->SelStart(), doc.rtfText()->SelLength()});
        });
        // Reading at the reset's settings: normal rate, full volume.
        doc.settingsPanel()->ResetBtn()->click();
        doc.SpeakBtn_Click();
        QVERIFY(doc.reading()->isSpeaking());
        QCOMPARE(host.panel(1), QStringLiteral("Sprechen... "));

        QTRY_VERIFY_WITH_TIMEOUT(!highlights.isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!doc.reading()->isSpeaking(), 30000);
        QCOMPARE(host.readingStates.last(), qMakePair(false, false));
        // Every highlight lies on a word of the text.
        for (const auto &h : highlights) {
            // With "Guten Tag" a highlight of start 0 and length 5 gives "Guten" and passes; one
            // of length 9 contains a blank and fails.
            const QString word = text.mid(h.first, h.second);
            QVERIFY2(!word.trimmed().isEmpty() && !word.contains(QLatin1Char(' ')), qPrintable(word));
        }

        recorder.terminate();
        QVERIFY(recorder.waitForFinished(3000));
        const QByteArray pcm = recorder.readAllStandardOutput();
        int peak = 0;
        // The i + 1 bound drops an odd last byte, should the recorder end in mid-sample. Widening
        // to int before qAbs keeps -32768 from overflowing.
        for (int i = 0; i + 1 < pcm.size(); i += 2)
            peak = qMax(peak, qAbs(int(qFromLittleEndian<qint16>(pcm.constData() + i))));
        QVERIFY2(peak > 1000, qPrintable(QStringLiteral("peak %1 of %2 bytes").arg(peak).arg(pcm.size())));
    }

    // The first sound and highlight do not wait for the rest of a long
    // document: Speak from the caret deep inside one of several megabytes
    // is heard, and the first word lit is the caret's.
    void largeDocumentSpeaksFromTheCaret_data()
    {
        QTest::addColumn<int>("paragraphs");
        QTest::newRow("small") << 4;
        QTest::newRow("large (8 MB)") << 80000;
    }
    void largeDocumentSpeaksFromTheCaret()
    {
        QFETCH(int, paragraphs);
        if (qEnvironmentVariableIsEmpty("VORLESA_TEST_SINK"))
            QSKIP("needs the harness's sound server");
        FakeDocumentHost host;
        frmDocument doc(&host);
        SpVoice::startEngine();
        QTRY_VERIFY(doc.Voice()->isReady());
        doc.settingsPanel()->ResetBtn()->click();

        const QString paragraph = QStringLiteral(
            "Der Fluss zieht langsam durch das breite Tal, und am Ufer stehen alte Weiden im Wind. "
            "Am Abend kehren die Fischer mit ihren Booten in den kleinen Hafen zurück.\n");
        QString text;
        // The 64 spare characters hold the 27 of the start sentence, so the insert need not
        // reallocate megabytes of text.
        text.reserve(paragraphs * paragraph.size() + 64);
        for (int i = 0; i < paragraphs; ++i)
            text += paragraph;
        const QString start = QStringLiteral("Hier beginnt das Vorlesen. ");
        const int before = paragraphs / 2;
        // For 4 paragraphs of n characters the sentence goes in at 2n, but the caret is 2(n + 1),
        // two further, for the two line breaks before it.
        text.insert(before * paragraph.size(), start);
        doc.rtfText()->setText(text);
        // The box counts each line break as two characters.
        const int caret = before * (paragraph.size() + 1);
        doc.rtfText()->setSelStart(caret);
        QCOMPARE(doc.rtfText()->SelText(), QString());
        QVERIFY(doc.rtfText()->Text().mid(caret).startsWith(start));

        QList<int> lit;
        connect(doc.rtfText(), &RichTextBox::SelChange, this, [&] {
            // Lengths from 1 to 39 count as a lit word; caret moves and long selections do not.
            const int length = doc.rtfText()->SelLength();
            if (length > 0 && length < 40)
                lit << doc.rtfText()->SelStart();
        });
        MonitorRecorder monitor;
        QVERIFY(monitor.start());
        // Only samples from here on are measured, so earlier sound cannot pass for the reading.
        const qint64 pressed = monitor.samples();
        doc.SpeakBtn_Click();
        QTRY_VERIFY_WITH_TIMEOUT(monitor.peak(pressed, monitor.samples()) > 1000, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!lit.isEmpty(), 15000);
        QCOMPARE(lit.first(), caret);
        QVERIFY(doc.reading()->isSpeaking());
        doc.StopBtn_Click();
        QTRY_VERIFY(!doc.reading()->isSpeaking());
    }

    void quickCommandsLeaveItSpeaking()
    {
        // Speak, pause, resume and stop as fast as a user hammers the
        // Kontrolle menu, at a first start's rate and format; afterwards
        // the window still reads to the end, and it is heard.
        MonitorRecorder monitor;
        if (!monitor.start())
            QSKIP("needs the harness's sound server");
        QFile::remove(mdlRegistry::storeFilePath());
        FakeDocumentHost host;
        frmDocument doc(&host);
        SpVoice::startEngine();
        QTRY_VERIFY(doc.Voice()->isReady());
        // -1 is the rate of a window without stored settings, so this shows that the window really
        // starts from an empty store.
        QCOMPARE(doc.settingsPanel()->cpvSlider1()->value(), -1);
        const QString text = QStringLiteral(
            "Der erste Satz dieses Textes ist lang genug, um ein eigenes Stück zu werden. "
            "Der zweite Satz folgt ihm und ist ebenfalls lang genug dafür, ein Stück zu sein. "
            "Der dritte Satz schließt den Text ab.");
        doc.rtfText()->setText(text);

        // The fixed seed repeats the same order of commands and carets on each run; only the
        // timing differs.
        QRandomGenerator random(15);
        const std::function<void()> commands[] = {
            [&] { doc.SpeakBtn_Click(); }, [&] { doc.PauseBtn_Click(); },
            [&] { doc.PauseBtn1_Click(); }, [&] { doc.StopBtn_Click(); }};
        for (int i = 0; i < 300; ++i) {
            doc.rtfText()->setSelStart(int(random.bounded(text.size())));
            doc.rtfText()->setSelLength(0);
            commands[random.bounded(4)]();
            QTest::qWait(int(random.bounded(12)));
        }
        // The last random command may have left a reading running or paused, so it is stopped
        // before the final one.
        doc.StopBtn_Click();
        QTRY_VERIFY_WITH_TIMEOUT(!doc.reading()->isSpeaking(), 5000);

        int words = 0;
        // Connected after the burst, so only the final reading's words are counted: "Der dritte
        // Satz schließt den Text ab." has 7.
        connect(doc.Voice(), &SpeechVoice::Word, this, [&] { ++words; });
        doc.rtfText()->setSelStart(text.indexOf(QStringLiteral("Der dritte")));
        doc.rtfText()->setSelLength(0);
        const qint64 before = monitor.samples();
        doc.SpeakBtn_Click();
        QVERIFY(doc.reading()->isSpeaking());
        QTRY_VERIFY_WITH_TIMEOUT(!doc.reading()->isSpeaking(), 30000);
        QCOMPARE(words, 7);
        // The last word stays selected after the end, without its full stop.
        QCOMPARE(doc.rtfText()->SelText(), QStringLiteral("ab"));
        QVERIFY2(monitor.peak(before, monitor.samples()) > 1000, "nothing heard after the commands");
    }
};

QTEST_MAIN(TestReadingAudio)
#include "tst_reading_audio.moc"
