/*
 * Checks the typed settings table against the text file in which mdlRegistry keeps its values.
 * Fixture bytes or hand-made text go straight into that file and are read through the table, and
 * in the other direction values set through the table are compared with the fixture as bytes. Each
 * test starts without a store folder, so none depends on what another left behind. The lookup of
 * an unknown name runs in a child process, because it can end the process.
 */
#include "ChildRun.h"
#include "DefaultStartPage.h"
#include "SettingsTable.h"
#include "UnknownName.h"
#include "mdlRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts raw bytes in the store without using the table's setters, so a test can store text of any
// form.
void writeStore(const QByteArray &content)
{
    // QFile does not create missing folders, and init() has just removed this one.
    QDir().mkpath(QFileInfo(mdlRegistry::storeFilePath()).absolutePath());
    QFile file(mdlRegistry::storeFilePath());
    // On failure QVERIFY returns from this helper only; the failure is recorded, but the calling
    // test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The address holds "=", which also separates key and value in a store line, and a non-ASCII
// letter, so splitting and encoding are tested too.
QString siteAddress(int n)
{
    return QStringLiteral("https://example.org/seite-%1?a=b&c=ä").arg(n);
}

} // namespace

// The table against the store as the program has always written it: the
// fixture is a store file written value by value through mdlRegistry, the
// way the settings were kept before they were gathered in the table.
class TestSettingsTable : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and before each data row.
    void init()
    {
        QDir(QFileInfo(mdlRegistry::storeFilePath()).absolutePath()).removeRecursively();
    }

    void readsAStoreWrittenBefore()
    {
        writeStore(readFile(QFINDTESTDATA("registry-before.ini")));
        QCOMPARE(SettingsTable::voice(), std::optional<qint16>(1));
        QCOMPARE(SettingsTable::speed(), std::optional<qint16>(3));
        QCOMPARE(SettingsTable::voiceFormat(), QStringLiteral("22kHz 16Bit Mono"));
        QCOMPARE(SettingsTable::autoReadClipboard(), std::optional<bool>(false));
        QCOMPARE(SettingsTable::fontName(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(SettingsTable::fontSize(), std::optional<double>(14));
        QCOMPARE(SettingsTable::fontBold(), true);
        QCOMPARE(SettingsTable::website(), QStringLiteral("https://www.tagesschau.de/"));
        for (int n = 0; n <= 11; ++n)
            QCOMPARE(SettingsTable::site(n), siteAddress(n));
        // The fixture fills sites 0 to 11; the first number past them reads as an empty string.
        QCOMPARE(SettingsTable::site(12), QString());
        QCOMPARE(SettingsTable::opened(), true);
        QCOMPARE(SettingsTable::webRequest(), false);
    }

    // The same values written through the table give the same file, byte
    // for byte: a store written now reads the same in an older program.
    void writesTheStoreAsBefore()
    {
        // These values match those expected in readsAStoreWrittenBefore(), so a change to the
        // fixture has to be made in both tests.
        SettingsTable::setSpeed(3);
        SettingsTable::setVoice(1);
        SettingsTable::setVoiceFormat(QStringLiteral("22kHz 16Bit Mono"));
        SettingsTable::setAutoReadClipboard(false);
        SettingsTable::setFontName(QStringLiteral("DejaVu Sans"));
        SettingsTable::setFontSize(14);
        SettingsTable::setFontBold(true);
        SettingsTable::setWebsite(QStringLiteral("https://www.tagesschau.de/"));
        for (int n = 0; n <= 11; ++n)
            SettingsTable::setSite(n, siteAddress(n));
        SettingsTable::setOpened(true);
        SettingsTable::setWebRequest(false);
        // Comparing raw bytes makes entry order, line ends and encoding count as well as the
        // values.
        QCOMPARE(readFile(mdlRegistry::storeFilePath()), readFile(QFINDTESTDATA("registry-before.ini")));
    }

    // No store file exists here. The voice, speed and font defaults differ from the fixture's
    // values, so falling back to defaults cannot pass for reading the fixture.
    void anEmptyStoreReadsTheDefaults()
    {
        QCOMPARE(SettingsTable::voice(), std::optional<qint16>(0));
        QCOMPARE(SettingsTable::speed(), std::optional<qint16>(-1));
        QCOMPARE(SettingsTable::voiceFormat(), QStringLiteral("48kHz 16Bit Stereo"));
        QCOMPARE(SettingsTable::autoReadClipboard(), std::optional<bool>(true));
        QCOMPARE(SettingsTable::fontName(), QStringLiteral("Arial"));
        QCOMPARE(SettingsTable::fontSize(), std::optional<double>(10));
        QCOMPARE(SettingsTable::fontBold(), false);
        QCOMPARE(SettingsTable::website(), DefaultStartPage::address());
        QCOMPARE(SettingsTable::site(0), QString());
        QCOMPARE(SettingsTable::piperVoiceFolder(), QString());
        QCOMPARE(SettingsTable::opened(), false);
        QCOMPARE(SettingsTable::webRequest(), false);
        // Every row has its default and its path in the one table.
        for (const SettingsTable::Value &value : SettingsTable::values()) {
            // Compares addresses, so names must be unique: of two rows sharing a name, at most one
            // could be the row found.
            QVERIFY(SettingsTable::find(QString::fromLatin1(value.name)) == &value);
            QCOMPARE(SettingsTable::text(value), SettingsTable::defaultText(value));
            QVERIFY(SettingsTable::path(value).startsWith(QLatin1String("HKEY_CURRENT_USER\\SOFTWARE\\")));
        }
    }

    // Text another program (or a hand) left in the store.
    void storedTextReadByType_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("stored");
        // The expected result as text, with "none" for an empty optional, so that one column
        // serves numbers and flags.
        QTest::addColumn<QString>("read");
        QTest::newRow("voice with blanks") << QByteArray("Voice") << QByteArray(" 2 ") << "2";
        QTest::newRow("voice not a number") << QByteArray("Voice") << QByteArray("Anna") << "none";
        // 70000 is above the qint16 maximum of 32767 and must give no value, not the wrapped 4464.
        QTest::newRow("speed beyond 16 bits") << QByteArray("Speed") << QByteArray("70000") << "none";
        QTest::newRow("speed negative") << QByteArray("Speed") << QByteArray("-10") << "-10";
        QTest::newRow("auto read 2") << QByteArray("AutoReadClipboard") << QByteArray("2") << "none";
        QTest::newRow("auto read 0") << QByteArray("AutoReadClipboard") << QByteArray(" 0") << "0";
        // Zero is a valid number but not accepted as a font size.
        QTest::newRow("font size 0") << QByteArray("FontSize") << QByteArray("0") << "none";
        QTest::newRow("font size fraction") << QByteArray("FontSize") << QByteArray("10.5") << "10.5";
        QTest::newRow("bold -1") << QByteArray("FontBold") << QByteArray("-1") << "true";
        QTest::newRow("bold true") << QByteArray("FontBold") << QByteArray("true") << "true";
        QTest::newRow("bold 0") << QByteArray("FontBold") << QByteArray("0") << "false";
        QTest::newRow("web 1") << QByteArray("Web") << QByteArray("1") << "true";
        // Being nonzero is not enough for true here: 2 reads as false.
        QTest::newRow("web 2") << QByteArray("Web") << QByteArray(" 2") << "false";
    }
    void storedTextReadByType()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, stored);
        QFETCH(QString, read);
        const QByteArray folder = key == "Web" ? "SOFTWARE\\QBT\\Tonwelt\\1.4\\desktop\\" : "SOFTWARE\\Vorlesa\\";
        // Builds a section header and one "path=value" line; blanks in the stored text are kept,
        // so trimming is left to the reading side.
        writeStore("[HKEY_CURRENT_USER]\n" + folder + key + "=" + stored + "\n");
        // The branch must be "if constexpr", as *value would not compile for a plain bool. For an
        // optional the condition tests presence, not content, so a stored false shows as "0" and
        // not as "none".
        auto show = [](auto value) -> QString {
            if constexpr (std::is_same_v<decltype(value), bool>)
                return value ? QStringLiteral("true") : QStringLiteral("false");
            else
                return value ? QString::number(*value) : QStringLiteral("none");
        };
        // Stays empty for a key without a branch below, so a row with a new key fails until one is
        // added.
        QString got;
        if (key == "Voice")
            got = show(SettingsTable::voice());
        else if (key == "Speed")
            got = show(SettingsTable::speed());
        else if (key == "AutoReadClipboard")
            got = show(SettingsTable::autoReadClipboard());
        else if (key == "FontSize")
            got = show(SettingsTable::fontSize());
        else if (key == "FontBold")
            got = show(SettingsTable::fontBold());
        else if (key == "Web")
            got = show(SettingsTable::webRequest());
        QCOMPARE(got, read);
    }

    void anUnknownNameFailsLoudly()
    {
        // The strict child is expected to die inside find(), which would end this whole test run
        // if called here.
        const ChildRun strict = ChildRun::run("unknownNameChild", true);
        QCOMPARE(strict.status, QProcess::CrashExit);
        QVERIFY2(strict.output.contains("SettingsTable: no entry named \"Stimme\""), strict.output.constData());
#ifdef QT_NO_DEBUG
        // A release build without the tests' setting goes on without it.
        const ChildRun lenient = ChildRun::run("unknownNameChild", false);
        QCOMPARE(lenient.status, QProcess::NormalExit);
        // A QtTest program exits with the number of failed tests, so 0 also means that the child's
        // null check passed.
        QCOMPARE(lenient.exitCode, 0);
        QVERIFY(lenient.output.contains("no entry named \"Stimme\""));
#endif
    }
    void unknownNameChild()
    {
        // As a private slot this also runs in the normal test run, where it must skip before
        // reaching the lookup.
        if (!ChildRun::isChild())
            QSKIP("run by anUnknownNameFailsLoudly");
        QCOMPARE(SettingsTable::find(QStringLiteral("Stimme")), nullptr);
    }
};

// Runs with a QCoreApplication only, so no display is needed.
QTEST_GUILESS_MAIN(TestSettingsTable)
#include "tst_settings_table.moc"
