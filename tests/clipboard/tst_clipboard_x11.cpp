#include "ClipboardReader.h"
#include "RegistryPaths.h"
#include "SystemClipboard.h"
#include "mdlRegistry.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

// The reader against the real clipboard of a private X display, with xclip
// as the other program.
class TestClipboardX11 : public QObject
{
    Q_OBJECT
private:
    std::vector<std::unique_ptr<QProcess>> m_owners;

    // xclip in the foreground holds the clipboard until another client
    // takes it.
    void copyInOtherProgram(const QString &text)
    {
        auto xclip = std::make_unique<QProcess>();
        xclip->start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                               QStringLiteral("clipboard"), QStringLiteral("-i")});
        QVERIFY(xclip->waitForStarted());
        xclip->write(text.toUtf8());
        xclip->closeWriteChannel();
        m_owners.push_back(std::move(xclip));
    }

    // What another program pastes. The event loop keeps running meanwhile:
    // this process may be the owner that has to answer.
    static QString pasteInOtherProgram()
    {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                              QStringLiteral("clipboard")});
        if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 5000))
            return QStringLiteral("<no answer>");
        return xclip.exitCode() == 0 ? QString::fromUtf8(xclip.readAllStandardOutput()) : QString();
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void cleanup()
    {
        for (auto &owner : m_owners) {
            owner->kill();
            owner->waitForFinished();
        }
        m_owners.clear();
    }

    void copiedTextIsReadOnceWithTheSpaceMark()
    {
        SystemClipboard clipboard;
        QTimer Timer1;
        QStringList reads;
        ClipboardReader reader(&clipboard, &Timer1, [] { return 1; },
                               [&] { reads << clipboard.text(); });
        reader.initialise();
        QTRY_VERIFY(!Timer1.isActive());

        copyInOtherProgram(QStringLiteral("Hallo"));
        QTRY_COMPARE(reads, QStringList{QStringLiteral("Hallo")});
        QTRY_COMPARE(pasteInOtherProgram(), QStringLiteral("Hallo "));
        QVERIFY(clipboard.ownsClipboard());

        QTest::qWait(300);
        QCOMPARE(reads.size(), 1);
        QVERIFY(!Timer1.isActive());

        copyInOtherProgram(QStringLiteral("Hallo"));
        QTRY_COMPARE(reads.size(), 2);
        QCOMPARE(reads.last(), QStringLiteral("Hallo"));
        QTRY_COMPARE(pasteInOtherProgram(), QStringLiteral("Hallo "));
    }

    void requestReadsAndEmptiesTheClipboard()
    {
        SystemClipboard clipboard;
        QTimer Timer1;
        QStringList reads;
        ClipboardReader reader(&clipboard, &Timer1, [] { return 0; },
                               [&] { reads << clipboard.text(); });
        reader.initialise();
        copyInOtherProgram(QStringLiteral("Guten Tag"));
        QTest::qWait(100);
        QVERIFY(reads.isEmpty());

        QSettings messenger(mdlRegistry::storeFilePath(), QSettings::IniFormat);
        messenger.setValue(QStringLiteral("HKEY_CURRENT_USER/SOFTWARE/QBT/Tonwelt/1.4/desktop/Web"), 1);
        messenger.sync();

        QTRY_COMPARE(reads, QStringList{QStringLiteral("Guten Tag")});
        QTRY_COMPARE(mdlRegistry::ReadRegValue(RegistryPaths::web(), QStringLiteral("0")), QStringLiteral("0"));
        QCOMPARE(pasteInOtherProgram(), QString());
    }

    // The answer is kept until the clipboard changes, in this program or in
    // another one.
    void hasTextFollowsEveryChange()
    {
        SystemClipboard clipboard;
        clipboard.clear();
        QTRY_VERIFY(!clipboard.hasText());

        copyInOtherProgram(QStringLiteral("Hallo"));
        QTRY_VERIFY(clipboard.hasText());

        clipboard.clear();
        QVERIFY(!clipboard.hasText());
        clipboard.setText(QStringLiteral("Welt"));
        QVERIFY(clipboard.hasText());
    }
};

QTEST_MAIN(TestClipboardX11)
#include "tst_clipboard_x11.moc"
