#include "FakeDocumentHost.h"
#include "RichTextBox.h"
#include "SpVoice.h"
#include "SpeechVoice.h"
#include "frmDocument.h"
#include "mdlRegistry.h"

#include <QFile>
#include <QtTest>

// Lesen pressed while the speech engine, which the program starts once its
// window is on screen, is still loading: the reading waits for the engine
// and is heard from its first word. The engine comes up once per process:
// this program has the one case.
class TestReadingBeforeEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QFile::remove(mdlRegistry::storeFilePath()); }

    void speakWhileTheEngineLoadsReadsFromTheStart()
    {
        if (qEnvironmentVariableIsEmpty("VORLESA_TEST_SINK"))
            QSKIP("needs the harness's sound server");
        FakeDocumentHost host;
        frmDocument doc(&host);
        doc.rtfText()->setText(QStringLiteral("Guten Morgen. Heute lesen wir vor."));
        doc.rtfText()->setSelStart(0);
        QList<int> words;
        connect(doc.Voice(), &SpeechVoice::Word, this,
                [&](qint32, qint64, qint32 position, qint32) { words.append(position); });
        bool ended = false;
        connect(doc.Voice(), &SpeechVoice::EndStream, this, [&] { ended = true; });

        SpVoice::startEngine();
        QVERIFY(!doc.Voice()->isReady());
        doc.SpeakBtn_Click();

        QTRY_VERIFY_WITH_TIMEOUT(ended, 20000);
        QVERIFY(doc.Voice()->isReady());
        QVERIFY(words.size() >= 6);
        QCOMPARE(words.first(), 0);   // "Guten"
    }
};

QTEST_MAIN(TestReadingBeforeEngine)
#include "tst_reading_before_engine.moc"
