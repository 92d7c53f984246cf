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

#include <xcb/xcb.h>

#include <cstdlib>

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
        // Written and closed now, not from the event loop: a test may keep
        // the loop from running.
        xclip->waitForBytesWritten(5000);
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

    // The clipboard's owner as the X server names it, asked without running
    // this process's event loop, so that a change is not yet handled here.
    static xcb_window_t clipboardOwner()
    {
        xcb_connection_t *connection = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        static constexpr char kName[] = "CLIPBOARD";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
        xcb_get_selection_owner_reply_t *owner =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        const xcb_window_t window = owner->owner;
        std::free(owner);
        std::free(atom);
        return window;
    }

    static bool waitForOwnerOtherThan(xcb_window_t previous)
    {
        for (int attempt = 0; attempt < 250; ++attempt) {
            const xcb_window_t owner = clipboardOwner();
            if (owner != previous && owner != XCB_NONE)
                return true;
            QThread::msleep(20);
        }
        return false;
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

    // The display server refuses an owner whose time is older than the copy
    // it would replace, and Qt stamps with the last event it handled. A copy
    // elsewhere that this process has read but not yet heard of is exactly
    // that case: the write reports it failed, and succeeds once the
    // notification has been handled.
    void writesOverACopyNotYetHeardOfReportFailure()
    {
        SystemClipboard clipboard;
        QVERIFY(clipboard.setText(QStringLiteral("eigen")));
        QCOMPARE(pasteInOtherProgram(), QStringLiteral("eigen"));

        const xcb_window_t own = clipboardOwner();
        copyInOtherProgram(QStringLiteral("fremd"));
        QVERIFY(waitForOwnerOtherThan(own));
        QVERIFY(!clipboard.setText(QStringLiteral("fremd ")));
        QTest::qWait(50);
        QVERIFY(clipboard.setText(QStringLiteral("fremd ")));
        QCOMPARE(pasteInOtherProgram(), QStringLiteral("fremd "));

        copyInOtherProgram(QStringLiteral("noch einmal"));
        QVERIFY(waitForOwnerOtherThan(own));
        QVERIFY(!clipboard.clear());
        QTest::qWait(50);
        QVERIFY(clipboard.clear());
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
