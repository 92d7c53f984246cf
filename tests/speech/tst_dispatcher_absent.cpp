#include "DispatcherService.h"
#include "RoutingVoice.h"
#include "SpVoice.h"

#include <QtTest>

// Without a running speech-dispatcher (its socket names nothing) the
// window's voice offers espeak-ng's voices alone, and the program loads
// nothing of speech-dispatcher's.
class TestDispatcherAbsent : public QObject
{
    Q_OBJECT
private slots:
    void theListHoldsTheEngineVoicesAlone()
    {
        qputenv("SPEECHD_ADDRESS", QFile::encodeName(QStringLiteral("unix_socket:") + QDir::current().absoluteFilePath(
                                                         QStringLiteral("no-speech-dispatcher.sock"))));
        RoutingVoice voice;
        RoutingVoice::startEngines();
        QTRY_VERIFY_WITH_TIMEOUT(voice.isReady(), 30000);
        SpVoice engine;
        const SpObjectTokens own = engine.GetVoices();
        const SpObjectTokens all = voice.GetVoices();
        QVERIFY(own.Count() > 0);
        QCOMPARE(all.Count(), own.Count());
        for (int i = 0; i < own.Count(); ++i)
            QCOMPARE(all.Item(i).Id(), own.Item(i).Id());
        QVERIFY(DispatcherService::shared().voices().isEmpty());
        QVERIFY(!voice.setVoice(SpObjectToken(QStringLiteral("spd:espeak-ng/German"), QString())));
        QVERIFY(voice.setVoice(own.Item(0)));
        QVERIFY(voice.speaksToFiles());
        // Nor are libspeechd and GLib loaded for nothing.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("libspeechd"));
    }
};

QTEST_GUILESS_MAIN(TestDispatcherAbsent)
#include "tst_dispatcher_absent.moc"
