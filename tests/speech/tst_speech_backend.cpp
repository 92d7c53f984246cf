/*
 * Tests SpeechBackendLoader with lists of folders given to it directly, then SpVoice and
 * SpFileStream in a process whose plugin folder is empty. initTestCase notes the real plugin
 * folder before it changes the environment, so the loader's rows can still reach it. The voice
 * must find nothing even though those rows have loaded the real plugin by then.
 */
#include "SpFileStream.h"
#include "SpVoice.h"
#include "SpeechBackend.h"
#include "SpeechBackendLoader.h"
#include "SpeechWaveWriter.h"
#include "SpeechRecorder.h"
#include "WarningRecorder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Finding the back end's plugin, and the voice when there is none: this
// process points VORLESA_APP_DIR at an empty folder before the engine
// starts, so the engine's worker finds no plugin.
class TestSpeechBackend : public QObject
{
    Q_OBJECT
private:
    // Installed over the test library's own message handler.
    std::unique_ptr<WarningRecorder> m_warnings;

private slots:
    void initTestCase()
    {
        // Made here and not with the test object, which is constructed before Qt Test installs its
        // handler.
        m_warnings = std::make_unique<WarningRecorder>();
        // Read before qputenv below, after which the variable names the empty folder.
        m_realPlugins = QDir(qEnvironmentVariable("VORLESA_APP_DIR")).filePath(QStringLiteral("plugins"));
        QVERIFY(QFile::exists(QDir(m_realPlugins).filePath(SpeechBackendLoader::fileName())));
        QVERIFY(m_empty.isValid());
        qputenv("VORLESA_APP_DIR", m_empty.path().toLocal8Bit());
    }

    void loaderTakesTheFirstLoadablePlugin_data()
    {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<bool>("loads");
        // Part of the expected error; "broken" stands for the path of the broken folder, which is
        // known only once the row runs.
        QTest::addColumn<QString>("reason");
        QTest::newRow("nowhere") << QStringList{QStringLiteral("empty")} << false << QStringLiteral("not found");
        QTest::newRow("broken file") << QStringList{QStringLiteral("broken")} << false << QStringLiteral("broken");
        // A file that does not load must not end the search.
        QTest::newRow("broken, then real") << QStringList{QStringLiteral("broken"), QStringLiteral("real")} << true << QString();
        QTest::newRow("empty, then real") << QStringList{QStringLiteral("empty"), QStringLiteral("real")} << true << QString();
    }

    void loaderTakesTheFirstLoadablePlugin()
    {
        QFETCH(QStringList, kinds);
        QFETCH(bool, loads);
        QFETCH(QString, reason);
        QTemporaryDir broken;
        // It has the plugin's file name but plain text inside, so it is found and then fails to
        // load.
        QFile junk(broken.filePath(SpeechBackendLoader::fileName()));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("no shared object");
        junk.close();

        QStringList dirs;
        for (const QString &kind : kinds)
            dirs << (kind == QLatin1String("real") ? m_realPlugins : kind == QLatin1String("broken") ? broken.path() : m_empty.path());
        QString error;
        SpeechBackend *backend = SpeechBackendLoader::load(dirs, &error);
        QCOMPARE(backend != nullptr, loads);
        if (!loads) {
            QVERIFY2(error.contains(reason == QLatin1String("broken") ? broken.path() : reason), qPrintable(error));
        } else {
            QVERIFY(backend->createWaveWriter());
            // Loading again must give the same object, not a second back end.
            QCOMPARE(SpeechBackendLoader::load({m_realPlugins}), backend);
        }
    }

    void withoutThePluginSpeechFailsAndSaysWhy()
    {
        SpVoice voice;
        SpeechRecorder rec(&voice);
        QCOMPARE(voice.GetVoices().Count(), 0);
        QCOMPARE(voice.GetAudioOutputs().Count(), 0);
        // The empty token is accepted without a back end, but a named output is refused.
        QVERIFY(voice.setAudioOutput(SpObjectToken()));
        QVERIFY(!voice.setAudioOutput(SpObjectToken(QStringLiteral("x"), QStringLiteral("Lautsprecher"))));
        QCOMPARE(voice.Speak(QStringLiteral("Niemand hört zu."), SVSFlagsAsync), -1);
        QCOMPARE(voice.Speak(QStringLiteral("Auch nicht so."), SVSFDefault), -1);

        QTemporaryDir dir;
        SpFileStream file;
        QVERIFY(!file.Open(dir.filePath(QStringLiteral("a.wav")), SpFileStream::SSFMCreateForWrite, false));
        QVERIFY(!file.errorString().isEmpty());
        // The failed Open must not leave an empty file behind.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.wav"))));
        // Setting the unopened stream succeeds; it is Speak that reports the failure.
        QVERIFY(voice.setAudioOutputStream(&file));
        QCOMPARE(voice.Speak(QStringLiteral("Nichts."), SVSFlagsAsync), -1);
        // Nothing was queued, so the wait ends as done and does not run into its 100 ms.
        QVERIFY(voice.WaitUntilDone(100));
        // Lets the event loop run, so that an event posted late would still be recorded before the
        // check.
        QTest::qWait(50);
        QVERIFY(rec.events.isEmpty());

        const QStringList warnings = WarningRecorder::warnings();
        const QStringList why = warnings.filter(QStringLiteral("speech back end did not load"));
        // Several calls failed above, but the reason is logged once.
        QCOMPARE(why.size(), 1);
        QVERIFY2(why.first().contains(SpeechBackendLoader::fileName()), qPrintable(why.first()));
    }

private:
    QString m_realPlugins;
    // Must last as long as the tests, since VORLESA_APP_DIR points here; its destructor removes
    // the folder.
    QTemporaryDir m_empty;
};

QTEST_GUILESS_MAIN(TestSpeechBackend)
#include "tst_speech_backend.moc"
