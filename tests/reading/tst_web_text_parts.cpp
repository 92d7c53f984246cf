/*
 * Drives the reading controller with text that arrives piece by piece and checks what reaches the
 * fixture's recording voice. The installed source speaks nothing itself: it stores the sink it is
 * handed for each reading, so a test decides when a part arrives and through which reading's sink.
 * A reading therefore has to be started before its sink can be called.
 */
#include "ReadingFixture.h"

#include <QtTest>

// A web text handed on in parts (a PDF file's pages as they are read): the
// first starts the reading, the others queue behind it, and parts of a
// reading that is over are dropped.
class TestWebTextParts : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        ReadingFixture::clearStore();
        m_fixture = std::make_unique<ReadingFixture>();
        m_fixture->load();
        m_fixture->doc->setView_status(2);
        m_sinks.clear();
        m_fixture->reading()->setWebTextSource([this](const ReadingController::TextSink &sink) {
            m_sinks.append(sink);
            return true;
        });
    }
    void cleanup() { m_fixture.reset(); }

    void laterPartsQueueBehindTheFirst()
    {
        ReadingFixture &f = *m_fixture;
        f.reading()->SpeakBtn_Click();
        // QCOMPARE leaves the test on a mismatch, so the indexing below runs only once a sink
        // exists.
        QCOMPARE(m_sinks.size(), 1);
        m_sinks[0](QStringLiteral("Seite eins."));
        m_sinks[0](QStringLiteral("Seite zwei."));
        m_sinks[0](QStringLiteral("Seite drei."));
        QCOMPARE(f.voice.spoken, (QStringList{QStringLiteral("Seite eins."), QStringLiteral("Seite zwei."),
                                              QStringLiteral("Seite drei.")}));
        // Only the first purges what was spoken before.
        QCOMPARE(f.voice.calls.filter(QStringLiteral("Speak(")),
                 (QStringList{QStringLiteral("Speak(Seite eins.,11)"), QStringLiteral("Speak(Seite zwei.,9)"),
                              QStringLiteral("Speak(Seite drei.,9)")}));
        // One stream ends per queued part: after two of three the reading must still count as
        // speaking, and only the third ends it.
        emit f.voice.EndStream(1, 0);
        emit f.voice.EndStream(2, 0);
        QVERIFY(f.reading()->isSpeaking());
        emit f.voice.EndStream(3, 0);
        QVERIFY(!f.reading()->isSpeaking());
        // A part that comes after the end starts nothing.
        m_sinks[0](QStringLiteral("zu spät"));
        QCOMPARE(f.voice.spoken.size(), 3);
    }

    void partsOfAnEndedReadingAreDropped_data()
    {
        QTest::addColumn<QString>("between");
        QTest::newRow("Stop") << "stop";
        QTest::newRow("Lesen again") << "speak";
        QTest::newRow("the clipboard read") << "clipboard";
    }
    void partsOfAnEndedReadingAreDropped()
    {
        QFETCH(QString, between);
        ReadingFixture &f = *m_fixture;
        f.reading()->SpeakBtn_Click();
        m_sinks[0](QStringLiteral("Seite eins."));
        if (between == QLatin1String("stop")) {
            f.reading()->StopBtn_Click();
        } else if (between == QLatin1String("speak")) {
            // The second click appends its own sink, so index 1 is the new reading and index 0
            // still the old one.
            f.reading()->SpeakBtn_Click();
            m_sinks[1](QStringLiteral("Neu."));
        } else {
            f.reading()->setClipboardReader([] { return QStringLiteral("Kopiert."); });
            f.reading()->ReadClipbdBtn_Click();
        }
        // Emptied so that the comparison sees only what the late part adds, not "Seite eins." or
        // "Neu.".
        f.voice.spoken.clear();
        m_sinks[0](QStringLiteral("Seite zwei."));
        QCOMPARE(f.voice.spoken, QStringList());
    }

private:
    std::unique_ptr<ReadingFixture> m_fixture;
    // In the order the readings asked for text; emptied before each test.
    QList<ReadingController::TextSink> m_sinks;
};

QTEST_MAIN(TestWebTextParts)
#include "tst_web_text_parts.moc"
