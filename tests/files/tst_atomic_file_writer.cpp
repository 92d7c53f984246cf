/*
 * Saves files through AtomicFileWriter::write and checks what is on disk afterwards, both when a
 * save goes through and when it is refused, given up by its producer, killed or out of space. The
 * failure cases share one pattern: save a first text, make a second save fail, then read the file
 * back and expect the first text. Cases that need another user, a dying process or a full disk run
 * in a child process, which the parent judges by its exit status, its signal or what it sent
 * through a pipe. The tests that work in m_dir share it, so they keep to different file names.
 */
#include "AtomicFileWriter.h"
#include "SmallDisk.h"

#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class TestAtomicFileWriter : public QObject
{
    Q_OBJECT
private slots:
    void writesAndKeepsPermissions();
    void followsASymbolicLink();
    void readOnlyFolderIsReportedAndKeepsTheOldFile();
    void failingProducerKeepsTheOldFile();
    void killDuringTheSaveLeavesTheOldFileWhole();
    void fullDiskIsReportedAndKeepsTheOldFile();
    void fullDiskChild_data();
    void fullDiskChild();

private:
    // A file that cannot be opened gives a marker text instead of an empty array, so it cannot
    // pass for an empty file in a comparison.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    QTemporaryDir m_dir;
};

void TestAtomicFileWriter::writesAndKeepsPermissions()
{
    const QString path = m_dir.filePath(QStringLiteral("perm.txt"));
    QString error;
    QVERIFY(AtomicFileWriter::write(path, QByteArray("alt"), &error));
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(path, mode));
    QVERIFY2(AtomicFileWriter::write(path, QByteArray("neu"), &error), qPrintable(error));
    QCOMPARE(contents(path), QByteArray("neu"));
    // QFile::permissions also reports the bits of the user running the test (0x0700). The mask
    // drops them and keeps owner, group and other, here 0x6040.
    QCOMPARE(QFile::permissions(path) & 0x7077, mode);
}

void TestAtomicFileWriter::followsASymbolicLink()
{
    const QString target = m_dir.filePath(QStringLiteral("ziel.txt"));
    const QString link = m_dir.filePath(QStringLiteral("verweis.txt"));
    QVERIFY(AtomicFileWriter::write(target, QByteArray("alt")));
    QVERIFY(QFile::link(target, link));
    QVERIFY(AtomicFileWriter::write(link, QByteArray("neu")));
    // A save that put its new file in the place of the link itself would fail here, and the target
    // would still read "alt".
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contents(target), QByteArray("neu"));
}

void TestAtomicFileWriter::readOnlyFolderIsReportedAndKeepsTheOldFile()
{
    // A folder the writer may read but not write: its own, made read-only,
    // or, as root reads and writes everywhere, one written by an
    // unprivileged user.
    const QString folder = m_dir.filePath(QStringLiteral("geschuetzt"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/text.txt");
    QVERIFY(AtomicFileWriter::write(path, QByteArray("alt")));
    // QTemporaryDir makes its folder for the owner alone. Without these rights an unprivileged
    // child would be stopped on the way to the folder, not by the folder.
    QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther));
    // Others may write the file itself, so what stops the unprivileged child is the folder.
    QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOther));

    // After the fork the child has its own copy of all variables, so its error text has to come
    // back through a pipe.
    int pipeEnds[2];
    QVERIFY(pipe(pipeEnds) == 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The group is changed first, because after setuid has given up root setgid is no longer
        // permitted. An ordinary user skips both calls and is held back as the folder's owner.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        QString error;
        const bool written = AtomicFileWriter::write(path, QByteArray("neu"), &error);
        const QByteArray message = error.toUtf8();
        if (::write(pipeEnds[1], message.constData(), size_t(message.size())) < 0)
            _exit(3);
        // _exit leaves at once, so the child neither goes on with the remaining tests nor removes
        // folders the parent still needs. 0 means refused, 1 written, 2 no change of user, 3 no
        // message sent.
        _exit(written ? 1 : 0);
    }
    ::close(pipeEnds[1]);
    QByteArray message;
    char buffer[512];
    // read returns 0 only when no process holds the write end any more. The parent has therefore
    // closed its own copy first; otherwise this loop would never end.
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, int(got));
    ::close(pipeEnds[0]);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0); // refused
    const QString error = QString::fromUtf8(message);
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("Berechtigung")), qPrintable(error));
    QCOMPARE(contents(path), QByteArray("alt"));
    // Without write permission on the folder, m_dir could not delete the file in it when it is
    // cleaned up.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestAtomicFileWriter::failingProducerKeepsTheOldFile()
{
    const QString path = m_dir.filePath(QStringLiteral("halb.txt"));
    QVERIFY(AtomicFileWriter::write(path, QByteArray("alt")));
    QString error;
    // The device takes the text without trouble, so the producer's false is the only sign of
    // failure. It has to be enough for an error text as well.
    const bool written = AtomicFileWriter::write(
        path,
        [](QIODevice &device) {
            device.write("neu, aber nur halb");
            return false;
        },
        &error);
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QCOMPARE(contents(path), QByteArray("alt"));
    // Nothing of the attempt is left beside the file.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*halb*")}, QDir::Files | QDir::Hidden).size(), 1);
}

void TestAtomicFileWriter::killDuringTheSaveLeavesTheOldFileWhole()
{
    const QString path = m_dir.filePath(QStringLiteral("gross.txt"));
    // Old and new text have the same length but different letters, so a file with even one new
    // piece in it would show in the comparison.
    const QByteArray old(8 * 1024 * 1024, 'a');
    QVERIFY(AtomicFileWriter::write(path, old));

    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Killed half way through writing 8 MiB of new text.
        const QByteArray piece(1024 * 1024, 'b');
        AtomicFileWriter::write(path, [&piece](QIODevice &device) {
            for (int i = 0; i < 8; ++i) {
                device.write(piece);
                // At i == 3 four of the eight pieces, 4 MiB, have gone to the device. SIGKILL
                // cannot be caught, so no destructor in the child gets to tidy up.
                if (i == 3)
                    ::kill(::getpid(), SIGKILL);
            }
            return true;
        });
        // Reached only if the kill had no effect; the parent's WIFSIGNALED check then fails.
        _exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(contents(path), old);
}

void TestAtomicFileWriter::fullDiskIsReportedAndKeepsTheOldFile()
{
    // The checks themselves are in fullDiskChild, which is started by its name. A text in skip
    // makes this test skipped instead of failed.
    QString skip;
    const ChildRun child = SmallDisk::run("fullDiskChild", &skip);
    if (!skip.isEmpty())
        QSKIP(qPrintable(skip));
    QVERIFY(SmallDisk::passed(child, "fullDiskChild"));
}

void TestAtomicFileWriter::fullDiskChild_data()
{
    QTest::addColumn<int>("oldSize"); // 0: no file yet
    QTest::addColumn<int>("newSize");
    // Qt keeps up to 16 KiB in its buffer and writes it only on commit.
    QTest::newRow("over a file, within Qt's buffer") << 2830 << 2831;
    QTest::newRow("a new name, within Qt's buffer") << 0 << 2830;
    // 20000 bytes are more than 16 KiB (16384), so the disk can refuse them during the write. The
    // 2831 bytes of the first row can meet the full disk only on commit.
    QTest::newRow("over a file, beyond Qt's buffer") << 20000 << 20001;
}

void TestAtomicFileWriter::fullDiskChild()
{
    // QtTest calls this slot in the ordinary run too, where it skips; it goes on only in the child
    // process.
    if (!ChildRun::isChild())
        QSKIP("run by fullDiskIsReportedAndKeepsTheOldFile");
    QFETCH(int, oldSize);
    QFETCH(int, newSize);
    QTemporaryDir dir;
    // Declared after dir and so destroyed before it, which keeps the folder in place for as long
    // as the disk object lives.
    const SmallDisk disk(dir.path(), 64);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.skipMessage()));
    const QString path = dir.filePath(QStringLiteral("text.rtf"));
    const QByteArray old(oldSize, 'a');
    if (oldSize > 0)
        QVERIFY(AtomicFileWriter::write(path, old));
    // The disk is filled only now, because the save of the old text above still needs room.
    QVERIFY(disk.fill());

    QString error;
    QVERIFY(!AtomicFileWriter::write(path, QByteArray(newSize, 'b'), &error));
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("nicht genug Platz")), qPrintable(error));
    // Where no file was before, a refused save must leave the name unused, not an empty or
    // shortened file.
    if (oldSize > 0)
        QVERIFY(contents(path) == old);
    else
        QVERIFY(!QFile::exists(path));
    // Nothing of the attempt is left beside it.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("text.rtf*")}, QDir::Files | QDir::Hidden).size(),
             oldSize > 0 ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestAtomicFileWriter)
#include "tst_atomic_file_writer.moc"
