#include "CommonDialog.h"
#include "DocumentTable.h"
#include "FakeDocumentHost.h"
#include "FakeSpeechVoice.h"
#include "FileCommands.h"
#include "FileCommandsHost.h"
#include "TextDocument.h"
#include "frmDocument.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// The window that holds the documents, as the file commands see it: a
// plain widget, a table of windows, and a record of what was asked.
class FakeCommandsHost : public FileCommandsHost
{
public:
    QWidget window;
    DocumentTable table;
    FakeDocumentHost documentHost;
    FakeSpeechVoice voice;
    QPointer<frmDocument> front;
    QStringList asked;

    QWidget *commandWindow() override { return &window; }
    frmDocument *activeDocument() const override { return front; }
    frmDocument *document(int slot) const override { return qobject_cast<frmDocument *>(table.Documents(slot)); }
    int ActiveDocumentIndex() override { return front ? table.slotOf(front) : 0; }
    DocumentTable &documents() override { return table; }
    frmDocument *createDocumentWindow(int slot) override
    {
        auto *doc = new frmDocument(&documentHost, &window, &voice);
        doc->setTag(QString::number(slot));
        table.setDocument(slot, doc);
        front = doc;
        asked << QStringLiteral("create %1").arg(slot);
        return doc;
    }
    bool closeDocumentWindow(frmDocument *doc) override
    {
        const int slot = table.slotOf(doc);
        asked << QStringLiteral("close %1").arg(slot);
        table.releaseSlot(slot);
        --table.DocumentCount;
        delete doc;
        return true;
    }
    void bringToFront(frmDocument *doc) override
    {
        front = doc;
        asked << QStringLiteral("front %1").arg(table.slotOf(doc));
    }
    void bindUndoEngine(frmDocument *) override {}
    void setMenu() override {}
    PanelStatusBar *sbStatusBar() const override { return nullptr; }
};

} // namespace

// The file commands without a main window.
class TestFileCommandsAlone : public QObject
{
    Q_OBJECT
private slots:
    // A file read fills a window of its own; one that cannot be read
    // leaves no window behind and says why; Save writes the edit back.
    void openAndSave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("brief.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Liebe Oma\r\n");
        file.close();
        FakeCommandsHost host;
        FileCommands commands(host);
        QStringList messages;
        commands.setMessagePresenter([&](QMessageBox::Icon, const QString &text) { messages << text; });
        qRegisterMetaType<frmDocument *>();
        QSignalSpy loaded(&commands, &FileCommands::documentLoaded);

        QVERIFY(!commands.LoadDocumentFile(dir.filePath(QStringLiteral("fehlt.txt"))));
        QCOMPARE(host.asked, (QStringList{"create 1", "close 1"}));
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().contains(QLatin1String("fehlt.txt")));

        QVERIFY(commands.LoadDocumentFile(path));
        frmDocument *doc = host.front;
        QCOMPARE(loaded.last().at(0).value<frmDocument *>(), doc);
        QCOMPARE(doc->windowTitle(), path);
        QTextCursor(doc->textDocument().text()).insertText(QStringLiteral("Hallo! "));
        QVERIFY(doc->textDocument().isChanged());
        QVERIFY(commands.mnuFileSave_Click());
        QVERIFY(!doc->textDocument().isChanged());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Hallo! Liebe Oma\r\n"));
        QCOMPARE(messages.size(), 1);
    }

    // Leaving asks about each changed window in slot order, each brought
    // to the front first; a cancel brings back the window in front before.
    void leavingAsksInSlotOrder()
    {
        FakeCommandsHost host;
        FileCommands commands(host);
        QStringList questions;
        int answered = 0;
        commands.setQuestionPresenter([&](const QString &text) {
            questions << text;
            return ++answered == 1 ? QMessageBox::No : QMessageBox::Cancel;
        });
        for (int i = 0; i < 3; ++i)
            QVERIFY(commands.mnuFileNew_Click());
        host.document(1)->textDocument().setChanged(true);
        host.document(3)->textDocument().setChanged(true);
        host.asked.clear();

        QVERIFY(!commands.confirmCloseAll());
        QCOMPARE(questions.size(), 2);
        QCOMPARE(host.asked, (QStringList{"front 1", "front 3", "front 3"}));

        // Without a cancel every window may go, and none is asked again.
        host.document(3)->textDocument().setChanged(false);
        answered = 0;
        QVERIFY(commands.confirmCloseAll());
        QCOMPARE(questions.size(), 3);
        QVERIFY(commands.confirmClose(host.document(1)));
        QCOMPARE(questions.size(), 3);
    }

    // A web page or a PDF file opens in the web view of the window in
    // front; when no window can be made there is nothing to show it in,
    // and nothing happens.
    void aPageWithoutAWindowOpensNowhere_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("web page") << "seite.html";
        QTest::newRow("pdf") << "buch.pdf";
    }
    void aPageWithoutAWindowOpensNowhere()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        FakeCommandsHost host;
        FileCommands commands(host);
        commands.dlgCommonDialog().setPresenter(
            [&](CommonDialog::Kind, const CommonDialog &) { return dir.filePath(name); });

        commands.mnuFileOpen_Click();

        QVERIFY(host.asked.isEmpty());
        QVERIFY(!host.front);
    }
};

QTEST_MAIN(TestFileCommandsAlone)
#include "tst_file_commands_alone.moc"
