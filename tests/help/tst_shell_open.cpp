/*
 * Checks which result code ShellOpen::ShellExecute gives for different kinds of path, and that the
 * opener is started just when the code says so. Codes above 32 mean success, as with the Windows
 * function of that name. The files live in one temporary folder shared by the tests, and
 * initTestCase registers a program for text/plain that the success cases need. Each test makes its
 * own FakeOpener, so a start recorded by one is not seen by the next.
 */
#include "FakeOpener.h"
#include "ShellOpen.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestShellOpen : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Replaces a file of the same name. The file is closed on return, so the content is on disk
    // before the path is used.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The association the success cases rely on, fixed for this test
        // whatever the machine has.
        FakeOpener::associate(QStringLiteral("text/plain"), QStringLiteral("vorlesa-test-viewer.desktop"));
    }

    void resultCodes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("opens");

        const QString text = writeFile(QStringLiteral("brief.txt"), "Guten Tag\n");
        // The length 8 is given because the bytes contain NULs, at which a plain literal would
        // end. Repeated 64 times this makes 512 bytes that do not pass for text, so the text/plain
        // association does not apply.
        const QString binary = writeFile(QStringLiteral("daten.bin"), QByteArray("\x00\x01\x02\xff\xfe\x80\x90\x00", 8).repeated(64));
        // Opening a pipe for reading blocks until someone writes to it, so this row would hang if
        // ShellExecute simply tried to open the path.
        const QString fifo = m_dir.filePath(QStringLiteral("rohr"));
        ::mkfifo(QFile::encodeName(fifo).constData(), 0644);
        const QString locked = writeFile(QStringLiteral("gesperrt.txt"), "geheim\n");
        // Empty permissions take the read right from the owner as well.
        QFile::setPermissions(locked, QFileDevice::Permissions());

        QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("fehlt.txt")) << 2 << false;
        QTest::newRow("missing folder") << m_dir.filePath(QStringLiteral("kein/ordner/hilfe.chm")) << 3 << false;
        // brief.txt exists but is no folder, so the path fails at its parent and counts as 3, not
        // 2.
        QTest::newRow("a file taken for a folder") << text + QStringLiteral("/innen.txt") << 3 << false;
        QTest::newRow("empty path") << QString() << 2 << false;
        QTest::newRow("a pipe is not readable as a document") << fifo << 5 << false;
        QTest::newRow("unreadable file") << locked << 5 << false;
        QTest::newRow("type without a program") << binary << 31 << false;
        QTest::newRow("readable file of an associated type") << text << 42 << true;
    }
    void resultCodes()
    {
        QFETCH(QString, path);
        QFETCH(int, expected);
        QFETCH(bool, opens);
        // Permissions do not hold root back, so code 5 cannot be expected there. The tag is
        // wrapped in a QByteArray to compare its text, not the pointers.
        if (QByteArray(QTest::currentDataTag()) == "unreadable file" && ::geteuid() == 0)
            QSKIP("root reads every file");
        FakeOpener opener;
        const qint32 result = ShellOpen::ShellExecute(path);
        QCOMPARE(result, expected);
        QCOMPARE(result > 32, opens);
        if (opens)
            QTRY_COMPARE(opener.arguments(), QStringList{path});
        else
            QVERIFY(!opener.started());
    }

    // The path reaches the opener as one argument, exactly as it is: no
    // shell sees it.
    void nameWithShellCharactersIsOneArgument()
    {
        FakeOpener opener;
        const QString name = QStringLiteral("Brief an \"Oma\" 'Erna' $(touch gehackt) `id` ; & | *.txt");
        const QString path = writeFile(name, "Liebe Oma\n");
        QCOMPARE(ShellOpen::ShellExecute(path), 42);
        QTRY_COMPARE(opener.arguments(), QStringList{path});
        // Had a shell expanded the name, touch would have left this file in its working folder;
        // the test's folder and the current one are both checked.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("gehackt"))));
        QVERIFY(!QFile::exists(QStringLiteral("gehackt")));
    }

    // A relative path is made absolute: the opener must not read a name
    // starting with "-" as one of its options.
    void relativePathBecomesAbsolute()
    {
        FakeOpener opener;
        writeFile(QStringLiteral("-v.txt"), "Text\n");
        const QString saved = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        const qint32 result = ShellOpen::ShellExecute(QStringLiteral("-v.txt"));
        // Restored before the checks, because a failing QCOMPARE leaves the function at once and
        // later tests would run in the wrong folder.
        QDir::setCurrent(saved);
        QCOMPARE(result, 42);
        QTRY_COMPARE(opener.arguments(), QStringList{m_dir.filePath(QStringLiteral("-v.txt"))});
    }

    void noOpenerIsNoSuccess()
    {
        FakeOpener opener;
        opener.removeOpener();
        QString description;
        // Calls the launching step directly: a missing opener must give false together with a
        // description for the user.
        QVERIFY(!ShellOpen::launchOpener(QStringLiteral("https://example.org/"), &description));
        QVERIFY(!description.isEmpty());
    }
};

// No widgets are used, so a QCoreApplication will do and the test needs no display.
QTEST_GUILESS_MAIN(TestShellOpen)
#include "tst_shell_open.moc"
