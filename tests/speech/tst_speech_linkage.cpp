#include <QProcess>
#include <QtTest>

// The program starts without the speech back end's libraries: they come
// with its plugin, on the engine's worker. Nor does it load Poppler or
// libzip: they come with the PDF and e-book readers' plugins, when a file
// is first read. A header that pulls one of them back into the program's
// link fails here.
class TestSpeechLinkage : public QObject
{
    Q_OBJECT
private slots:
    void programLoadsNoSpeechLibraryAtStart()
    {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {QStringLiteral(VORLESA_BINARY)});
        QVERIFY(ldd.waitForFinished(30000));
        QCOMPARE(ldd.exitCode(), 0);
        const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        QVERIFY(libraries.contains(QLatin1String("libQt6Core")));
        for (const char *name : {"libQt6Multimedia", "libespeak-ng", "libsndfile", "libsoxr", "libsonic", "libpulse",
                                 "libspeechd", "libpoppler", "libzip"})
            QVERIFY2(!libraries.contains(QLatin1String(name)), name);
    }
};

QTEST_GUILESS_MAIN(TestSpeechLinkage)
#include "tst_speech_linkage.moc"
