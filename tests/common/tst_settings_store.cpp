#include "mdlRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

using namespace mdlRegistry;

namespace {
const QString kSpeed = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Vorlesa\\Speed");
const QString kWeb = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\QBT\\Tonwelt\\1.4\\desktop\\Web");

// Literal bytes, NULs included.
template<std::size_t N>
QByteArray bytes(const char (&literal)[N])
{
    // N counts the literal's closing NUL, which is dropped. The length is passed because a plain
    // QByteArray(literal) would end at the first NUL, and so be empty for content that starts with
    // one.
    return QByteArray(literal, N - 1);
}

void writeRaw(const QByteArray &content)
{
    QDir().mkpath(QFileInfo(storeFilePath()).absolutePath());
    QFile file(storeFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}
} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QFile::remove(storeFilePath());
        // Also clears the case where a test has put a folder at the file's path, which
        // QFile::remove() leaves alone.
        QDir(QFileInfo(storeFilePath()).absolutePath()).removeRecursively();
    }

    void storeLivesInPrivateConfigHome()
    {
        // The harness gives every test its own XDG_CONFIG_HOME.
        QVERIFY(storeFilePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
        QVERIFY(storeFilePath().endsWith(QStringLiteral("/Vorlesa/registry.ini")));
    }

    void defaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        // A null array, unlike an empty one, means that no file is written.
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("missing value") << QByteArray("[HKEY_CURRENT_USER]\nSOFTWARE\\Vorlesa\\Voice=2\n");
        QTest::newRow("empty value") << QByteArray("[HKEY_CURRENT_USER]\nSOFTWARE\\Vorlesa\\Speed=\n");
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[[[=\x01\n\x00", 12);
    }
    void defaults()
    {
        QFETCH(QByteArray, content);
        if (!content.isNull())
            writeRaw(content);
        QCOMPARE(ReadRegValue(kSpeed, QStringLiteral("-1")), QStringLiteral("-1"));
    }

    void unreadableStoreReadsDefaultsAndSurvivesWrites()
    {
        // A folder where the file should be cannot be read by anyone, root included.
        QDir().mkpath(storeFilePath());
        QCOMPARE(ReadRegValue(kSpeed, QStringLiteral("d")), QStringLiteral("d"));
        // The write cannot succeed here; it must return and leave the folder in place.
        WriteRegString(kSpeed, QStringLiteral("3"));
        QVERIFY(QFileInfo(storeFilePath()).isDir());
    }

    void stringAndDwordRoundTrip()
    {
        WriteRegString(kSpeed, QStringLiteral("-4"));
        WriteRegDword(kWeb, 1);
        // The defaults differ from the stored values, so a value that was not found cannot pass
        // for a stored one.
        QCOMPARE(ReadRegValue(kSpeed, QStringLiteral("x")), QStringLiteral("-4"));
        QCOMPARE(ReadRegValue(kWeb, QStringLiteral("0")), QStringLiteral("1"));
        WriteRegDword(kWeb, 0);
        QCOMPARE(ReadRegValue(kWeb, QStringLiteral("x")), QStringLiteral("0"));
    }

    void otherProgramsMayWriteTheRequestByHand()
    {
        writeRaw("[HKEY_CURRENT_USER]\nSOFTWARE\\QBT\\Tonwelt\\1.4\\desktop\\Web=1\n");
        QCOMPARE(ReadRegValue(kWeb, QStringLiteral("0")), QStringLiteral("1"));
    }

    void writeKeepsOtherValues()
    {
        WriteRegString(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Vorlesa\\Voice"), QStringLiteral("2"));
        WriteRegString(kSpeed, QStringLiteral("5"));
        WriteRegDword(kWeb, 1);
        // The default is a null string, so a value lost by a later write shows as empty.
        QCOMPARE(ReadRegValue(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Vorlesa\\Voice"), {}), QStringLiteral("2"));
        QCOMPARE(ReadRegValue(kSpeed, {}), QStringLiteral("5"));
    }

    // Fifty "vorlesa 300" at once each write the request that is already
    // set: the file stays as it is, but every write still shows as a new
    // version to whoever watches the file's times.
    void sameValueAgainLeavesTheTextAndShowsAsAWrite()
    {
        WriteRegString(kSpeed, QStringLiteral("5"));
        WriteRegDword(kWeb, 1);
        QFile file(storeFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        file.close();
        const auto modified = [] {
            struct stat info;
            if (::stat(QFile::encodeName(storeFilePath()).constData(), &info) != 0)
                return qint64(-1);
            return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        };
        qint64 last = modified();
        // Quicker than the clock's steps: each write moves the time on.
        for (int i = 0; i < 3; ++i) {
            WriteRegDword(kWeb, 1);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), text);
            file.close();
            const qint64 now = modified();
            QVERIFY2(now > last, qPrintable(QStringLiteral("%1 after %2").arg(now).arg(last)));
            last = now;
        }
        WriteRegDword(kWeb, 0);
        QCOMPARE(ReadRegValue(kWeb, {}), QStringLiteral("0"));
        QCOMPARE(ReadRegValue(kSpeed, {}), QStringLiteral("5"));
    }

    // A running instance's QSettings answers from its copy of the store
    // while the file has the size and the millisecond of the one it read:
    // the request "Web" 0 -> 1 written by a messenger in that millisecond
    // was lost. Every write, also of the same value, moves the time past
    // the millisecond of the version before it, even one ahead of the clock.
    void everyWriteMovesTheTimeToALaterMillisecond()
    {
        writeRaw("[HKEY_CURRENT_USER]\nSOFTWARE\\QBT\\Tonwelt\\1.4\\desktop\\Web=0\n");
        const QByteArray name = QFile::encodeName(storeFilePath());
        const auto modifiedMs = [&] {
            struct stat info;
            if (::stat(name.constData(), &info) != 0)
                return qint64(-1);
            return qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
        };
        timespec ahead;
        ::clock_gettime(CLOCK_REALTIME, &ahead);
        ahead.tv_sec += 5;
        ahead.tv_nsec = (ahead.tv_nsec / 1000000) * 1000000 + 500000;
        const timespec times[2] = {{0, UTIME_OMIT}, ahead};
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
        QCOMPARE(ReadRegValue(kWeb, {}), QStringLiteral("0"));

        qint64 last = modifiedMs();
        const int values[] = {1, 1, 0, 0, 1};
        for (const int value : values) {
            WriteRegDword(kWeb, value);
            const qint64 now = modifiedMs();
            QVERIFY2(now > last, qPrintable(QStringLiteral("%1 ms after %2 ms").arg(now).arg(last)));
            last = now;
            QCOMPARE(ReadRegValue(kWeb, {}), QString::number(value));
        }
    }

    void conditionalWriteOnlyWhenStillWanted()
    {
        WriteRegDword(kWeb, 1);
        WriteRegDwordIf(kWeb, 0, [] { return false; });
        QCOMPARE(ReadRegValue(kWeb, {}), QStringLiteral("1"));
        WriteRegDwordIf(kWeb, 0, [] { return true; });
        QCOMPARE(ReadRegValue(kWeb, {}), QStringLiteral("0"));
    }

    void damagedStoreKeepsWhatCanBeReadAndACopy_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("voice"); // what the damaged file still says, or empty
        QTest::addColumn<QString>("speed");
        // The section's closing bracket is missing, yet the lines below it still count as its
        // values.
        QTest::newRow("unterminated section") << QByteArray("[HKEY_CURRENT_USER\nSOFTWARE\\Vorlesa\\Voice=2\nSOFTWARE\\Vorlesa\\Speed=-3\n")
                                              << QStringLiteral("2") << QStringLiteral("-3");
        QTest::newRow("garbage between values") << bytes("[HKEY_CURRENT_USER]\nSOFTWARE\\Vorlesa\\Voice=2\n\x00\xff\xfe junk\x01\nSOFTWARE\\Vorlesa\\Speed=-3\n")
                                                << QStringLiteral("2") << QStringLiteral("-3");
        QTest::newRow("binary garbage") << bytes("\x00\xff\xfe[[[=\x01\n\x00") << QString() << QString();
        QTest::newRow("text without structure") << QByteArray("this is no settings file\n") << QString() << QString();
    }
    void damagedStoreKeepsWhatCanBeReadAndACopy()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, voice);
        QFETCH(QString, speed);
        const QString kVoice = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Vorlesa\\Voice");
        const QString kAuto = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Vorlesa\\AutoReadClipboard");
        writeRaw(content);
        const QString absent = QStringLiteral("absent");
        // An empty cell stands for a value that cannot be recovered; reading it gives the caller's
        // default.
        const auto expected = [&](const QString &v) { return v.isEmpty() ? absent : v; };

        QCOMPARE(ReadRegValue(kVoice, absent), expected(voice));
        QCOMPARE(ReadRegValue(kSpeed, absent), expected(speed));

        // The first write replaces the damaged file and makes the copy; the second finds a sound
        // file, so it must add no copy. Voice, which neither touches, has to come through both.
        WriteRegDword(kAuto, 0);
        WriteRegString(kSpeed, QStringLiteral("4"));
        QCOMPARE(ReadRegValue(kAuto, absent), QStringLiteral("0"));
        QCOMPARE(ReadRegValue(kSpeed, absent), QStringLiteral("4"));
        QCOMPARE(ReadRegValue(kVoice, absent), expected(voice));

        // The new file is sound again: QSettings reads it without complaint.
        QCOMPARE(QSettings(storeFilePath(), QSettings::IniFormat).status(), QSettings::NoError);

        // One copy of the damaged bytes beside it, made by the first write only.
        const QFileInfo store(storeFilePath());
        const QStringList copies = store.dir().entryList({store.fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QFile copy(store.dir().filePath(copies.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // Compared byte for byte, so NULs and broken lines have to be in the copy as well.
        QCOMPARE(copy.readAll(), content);
    }

    // A value is written back whole by every later write, whatever
    // characters it holds: DEL and the C1 controls go into the file as
    // they are, and the write after them must not take them for damage.
    void everyReadableValueSurvivesLaterWrites_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("DEL") << QStringLiteral("a\x7f");
        QTest::newRow("C1 controls") << QString(QChar(0x85)) + QChar(0x9f) + QStringLiteral("b");
        QTest::newRow("tab, line breaks, escape") << QStringLiteral("a\tb\nc\rd\x1b");
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        QTest::newRow("INI syntax") << QStringLiteral(" [x] ;#=\\\" ");
        QTest::newRow("beyond Latin-1") << QStringLiteral("Grüße € \U0001F600 \uFEFF");
    }
    void everyReadableValueSurvivesLaterWrites()
    {
        QFETCH(QString, value);
        const QString kName = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Vorlesa\\Name");
        WriteRegString(kName, value);
        QCOMPARE(ReadRegValue(kName, {}), value);
        WriteRegString(kSpeed, QStringLiteral("4"));
        QCOMPARE(ReadRegValue(kName, {}), value);
        QCOMPARE(ReadRegValue(kSpeed, {}), QStringLiteral("4"));
    }

    void valueWithDelWrittenByHandSurvivesLaterWrites()
    {
        writeRaw("[x]\ny=a\x7f\n");
        QCOMPARE(ReadRegValue(QStringLiteral("x\\y"), {}), QStringLiteral("a\x7f"));
        WriteRegString(kSpeed, QStringLiteral("4"));
        QCOMPARE(ReadRegValue(QStringLiteral("x\\y"), {}), QStringLiteral("a\x7f"));
        const QFileInfo store(storeFilePath());
        QVERIFY(store.dir().entryList({store.fileName() + QStringLiteral(".damaged-*")}, QDir::Files).isEmpty());
    }

    // The store holds the web history: only its owner may read it, as
    // browsers keep theirs, and so the copy of a damaged store.
    void storeAndDamagedCopyAreTheOwnersAlone()
    {
        const auto mode = [](const QString &path) {
            struct stat info;
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        const mode_t before = ::umask(022);
        WriteRegString(kSpeed, QStringLiteral("4"));
        QCOMPARE(mode(storeFilePath()), 0600);

        // One an older version left readable to all becomes private at the next write.
        QVERIFY(QFile::setPermissions(storeFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                           | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        WriteRegString(kSpeed, QStringLiteral("5"));
        QCOMPARE(mode(storeFilePath()), 0600);

        writeRaw(bytes("[HKEY_CURRENT_USER]\nSOFTWARE\\Vorlesa\\Speed=3\n\x01junk\n"));
        QVERIFY(QFile::setPermissions(storeFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                           | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        WriteRegString(kSpeed, QStringLiteral("6"));
        ::umask(before);
        QCOMPARE(mode(storeFilePath()), 0600);
        const QFileInfo store(storeFilePath());
        const QStringList copies = store.dir().entryList({store.fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(mode(store.dir().filePath(copies.first())), 0600);
    }

    void twoProcessesWritingLoseNothing()
    {
        // Each child writes its own 1,000 values through the store.
        const QString self = QCoreApplication::applicationFilePath();
        QProcess a, b;
        // The children inherit the environment and with it XDG_CONFIG_HOME, so both write to this
        // test's store. A write that put back an older state of the file would drop values of the
        // other process.
        a.start(self, {QStringLiteral("--writer"), QStringLiteral("A")});
        b.start(self, {QStringLiteral("--writer"), QStringLiteral("B")});
        QVERIFY(a.waitForFinished(120000));
        QVERIFY(b.waitForFinished(120000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        for (int i = 0; i < 1000; ++i) {
            QCOMPARE(ReadRegValue(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Vorlesa\\A%1").arg(i), {}), QString::number(i));
            QCOMPARE(ReadRegValue(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Vorlesa\\B%1").arg(i), {}), QString::number(i));
        }
    }
};

// Written out instead of QTEST_MAIN, because --writer has to be caught before QtTest sees the
// arguments.
int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--writer") == 0) {
        QCoreApplication app(argc, argv);
        const QString prefix = QString::fromLatin1(argv[2]);
        // Count and key form must match the check in the test: A0 to A999 hold "0" to "999".
        for (int i = 0; i < 1000; ++i)
            WriteRegString(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Vorlesa\\") + prefix + QString::number(i), QString::number(i));
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestSettingsStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings_store.moc"
