#include "FakeDocumentHost.h"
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
#include <QtEndian>
#include <QtTest>

// A reading through the real engine into the harness's null sink.
class TestReadingAudio : public QObject
{
    Q_OBJECT
private slots:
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
        recorder.start(QStringLiteral("parec"), {QStringLiteral("-d"), QString::fromLatin1(sink + ".monitor"),
                                                  QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                                                  QStringLiteral("--channels=1"), QStringLiteral("--rate=16000")});
        QVERIFY(recorder.waitForStarted());

        const QString text = QStringLiteral("Guten Tag. Hier liest Vorlesa.");
        doc.rtfText()->setText(text);
        doc.rtfText()->setSelStart(0);
        QList<QPair<int, int>> highlights;
        connect(doc.rtfText(), &RichTextBox::SelChange, this, [&] {
            if (doc.rtfText()->SelLength() > 0 && doc.rtfText()->SelLength() < text.size())
                highlights.append({doc.rtfText()->SelStart(), doc.rtfText()->SelLength()});
        });
        // Reading at the reset's settings: normal rate, full volume.
        doc.settingsPanel()->ResetBtn()->click();
        doc.SpeakBtn_Click();
        QVERIFY(doc.reading()->isSpeaking);
        QCOMPARE(host.panel(1), QStringLiteral("Sprechen... "));

        QTRY_VERIFY_WITH_TIMEOUT(!highlights.isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!doc.reading()->isSpeaking, 30000);
        QCOMPARE(host.readingStates.last(), qMakePair(false, false));
        // Every highlight lies on a word of the text.
        for (const auto &h : highlights) {
            const QString word = text.mid(h.first, h.second);
            QVERIFY2(!word.trimmed().isEmpty() && !word.contains(QLatin1Char(' ')), qPrintable(word));
        }

        recorder.terminate();
        QVERIFY(recorder.waitForFinished(3000));
        const QByteArray pcm = recorder.readAllStandardOutput();
        int peak = 0;
        for (int i = 0; i + 1 < pcm.size(); i += 2)
            peak = qMax(peak, qAbs(int(qFromLittleEndian<qint16>(pcm.constData() + i))));
        QVERIFY2(peak > 1000, qPrintable(QStringLiteral("peak %1 of %2 bytes").arg(peak).arg(pcm.size())));
    }
};

QTEST_MAIN(TestReadingAudio)
#include "tst_reading_audio.moc"
