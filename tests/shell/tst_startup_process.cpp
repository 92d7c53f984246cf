#include "InstanceLock.h"
#include "RegistryPaths.h"
#include "mdlRegistry.h"

#include <QLockFile>
#include <QtTest>

// The built program, started as another program starts it.
class TestStartupProcess : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void messengerEndsAtOnceLeavingTheRequest_data();
    void messengerEndsAtOnceLeavingTheRequest();
    void flagOfADeadInstanceIsStale();
    void printingLoadsOnlyWhenUsed();

private:
    static qint64 lockHolder();
    static QByteArray mappedFiles(qint64 pid);
};

void TestStartupProcess::init()
{
    QFile::remove(mdlRegistry::storeFilePath());
    QFile::remove(InstanceLock::defaultPath());
}

qint64 TestStartupProcess::lockHolder()
{
    QLockFile file(InstanceLock::defaultPath());
    qint64 pid = 0;
    QString host, app;
    return file.getLockInfo(&pid, &host, &app) ? pid : 0;
}

void TestStartupProcess::messengerEndsAtOnceLeavingTheRequest_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("300") << "300";
    QTest::newRow("blanks around") << " 300 ";
}

void TestStartupProcess::messengerEndsAtOnceLeavingTheRequest()
{
    QFETCH(QString, argument);
    // An instance runs: the flag is set and its holder is alive (this test).
    mdlRegistry::WriteRegDword(RegistryPaths::opened(), 1);
    InstanceLock running;
    QVERIFY(running.tryAcquire());

    // It ends by itself (how quickly is
    // bench_messengers' figure).
    QProcess messenger;
    messenger.start(QStringLiteral(VORLESA_BINARY), {argument});
    QVERIFY(messenger.waitForFinished(30000));
    QCOMPARE(messenger.exitStatus(), QProcess::NormalExit);
    QCOMPARE(messenger.exitCode(), 0);
    QCOMPARE(mdlRegistry::ReadRegValue(RegistryPaths::web(), "0"), QStringLiteral("1"));
    QCOMPARE(mdlRegistry::ReadRegValue(RegistryPaths::opened(), "0"), QStringLiteral("1"));
}

void TestStartupProcess::flagOfADeadInstanceIsStale()
{
    // A process that died left "Opened" = 1 and no live holder of the lock.
    mdlRegistry::WriteRegDword(RegistryPaths::opened(), 1);

    QProcess instance;
    instance.setProcessChannelMode(QProcess::ForwardedChannels);
    instance.start(QStringLiteral(VORLESA_BINARY), {});
    QVERIFY(instance.waitForStarted());
    // It becomes the running instance instead of showing openmsg.
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), instance.processId(), 20000);
    QVERIFY(instance.state() == QProcess::Running);

    // Now a live instance runs: a start with 300 is a messenger.
    QProcess messenger;
    messenger.start(QStringLiteral(VORLESA_BINARY), {QStringLiteral("300")});
    QVERIFY(messenger.waitForFinished(5000));
    QCOMPARE(messenger.exitCode(), 0);
    // The live instance serves the request the messenger left at its next tick.
    QTRY_COMPARE_WITH_TIMEOUT(mdlRegistry::ReadRegValue(RegistryPaths::web(), "0"), QStringLiteral("0"), 10000);
    QVERIFY(instance.state() == QProcess::Running);

    instance.kill();
    QVERIFY(instance.waitForFinished(5000));
}

QByteArray TestStartupProcess::mappedFiles(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

void TestStartupProcess::printingLoadsOnlyWhenUsed()
{
    // Qt's print support is loaded by the first print, not at the start:
    // not while the window is built, nor once the speech engine is up.
    QProcess instance;
    instance.setProcessChannelMode(QProcess::ForwardedChannels);
    instance.start(QStringLiteral(VORLESA_BINARY), {});
    QVERIFY(instance.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(mappedFiles(instance.processId()).contains("libespeak-ng"), 20000);
    const QByteArray files = mappedFiles(instance.processId());
    QVERIFY(files.contains("libQt6Widgets"));
    QVERIFY2(!files.contains("libQt6PrintSupport"), "Qt Print Support is loaded at the start");
    instance.kill();
    QVERIFY(instance.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(TestStartupProcess)
#include "tst_startup_process.moc"
