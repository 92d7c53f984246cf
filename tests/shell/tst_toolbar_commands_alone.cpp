#include "DocumentInFront.h"
#include "FakeDocumentHost.h"
#include "FakeSpeechVoice.h"
#include "MainActions.h"
#include "MainMenus.h"
#include "PanelStatusBar.h"
#include "TextDocument.h"
#include "ToolbarCommands.h"
#include "frmDocument.h"

#include <QAction>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The window that holds the documents, as the toolbar sees it.
class FakeWindow : public DocumentInFront
{
public:
    QWidget window;
    PanelStatusBar statusBar;
    QPointer<frmDocument> front;

    QWidget *commandWindow() override { return &window; }
    frmDocument *activeDocument() const override { return front; }
    PanelStatusBar *sbStatusBar() const override { return const_cast<PanelStatusBar *>(&statusBar); }
};

// The toolbar's buttons and one menu entry, each counting its clicks.
struct Buttons
{
    QWidget owner;
    MainActions actions;
    QHash<QString, int> clicks;

    Buttons()
    {
        QStringList names = MainMenus::toolBarButtons();
        names << QStringLiteral("mnuFileSave");
        for (const QString &name : names) {
            auto *action = new QAction(&owner);
            action->setObjectName(name);
            action->setSeparator(name.startsWith(QLatin1String("Sep")));
            QObject::connect(action, &QAction::triggered, &owner, [this, name] { ++clicks[name]; });
            actions.add(action);
        }
    }
};

} // namespace

// The main toolbar's commands without a main window.
class TestToolbarCommandsAlone : public QObject
{
    Q_OBJECT
private slots:
    // A click runs the button's command only for an exact key of an enabled
    // button; a separator's key, a menu entry's name or a key in another
    // case do nothing.
    void aClickByKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("clicked");   // empty: none
        QTest::newRow("button") << "Save" << true << "Save";
        QTest::newRow("disabled button") << "Save" << false << "";
        QTest::newRow("other case") << "save" << true << "";
        QTest::newRow("separator") << "SepSave" << true << "";
        QTest::newRow("menu entry") << "mnuFileSave" << true << "";
        QTest::newRow("nothing") << "" << true << "";
    }
    void aClickByKey()
    {
        QFETCH(QString, key);
        QFETCH(bool, enabled);
        QFETCH(QString, clicked);
        FakeWindow window;
        Buttons buttons;
        buttons.actions.action(QStringLiteral("Save"))->setEnabled(enabled);
        ToolbarCommands commands(window, buttons.actions);

        commands.tbToolBar_ButtonClick(key);

        QHash<QString, int> expected;
        if (!clicked.isEmpty())
            expected.insert(clicked, 1);
        QCOMPARE(buttons.clicks, expected);
    }

    // The Web button shows a saved file only: without a window or a file it
    // asks for a save first; a rich text file that cannot be read is named,
    // and the window stays on its text.
    void webNeedsAReadableSavedFile()
    {
        QTemporaryDir dir;
        FakeWindow window;
        Buttons buttons;
        ToolbarCommands commands(window, buttons.actions);
        QStringList messages;
        commands.setMessagePresenter([&](const QString &text) { messages << text; });

        commands.Web_Click();
        QCOMPARE(messages, QStringList{QStringLiteral("You should save your file first")});

        FakeDocumentHost host;
        FakeSpeechVoice voice;
        frmDocument doc(&host, &window.window, &voice);
        window.front = &doc;
        commands.Web_Click();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.last(), QStringLiteral("You should save your file first"));

        const QString gone = dir.filePath(QStringLiteral("weg.rtf"));
        doc.textDocument().setPath(gone);
        const qint16 view = doc.view_status();
        window.statusBar.setStatusText(QStringLiteral("vorher"));
        commands.Web_Click();
        QCOMPARE(messages.size(), 3);
        QVERIFY2(messages.last().contains(gone), qPrintable(messages.last()));
        QCOMPARE(doc.view_status(), view);
        QCOMPARE(window.statusBar.statusText(), QStringLiteral("vorher"));
    }
};

QTEST_MAIN(TestToolbarCommandsAlone)
#include "tst_toolbar_commands_alone.moc"
