#include "ChildRun.h"
#include "MainActions.h"
#include "MainMenus.h"
#include "MenuStateRule.h"
#include "frmDocument.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QtTest>

// The registry the menus, the tray menu, the context menu and the toolbar
// share: every name the program uses is in it, and a name that is not
// fails loudly.
class TestMainActions : public QObject
{
    Q_OBJECT
private slots:
    void everyNameTheMenuStateUsesIsRegistered()
    {
        QMainWindow window;
        MainActions actions;
        MainMenus menus(&window, actions, frmDocument::staticMetaObject);
        MenuStateRule::Input input;
        input.documentCount = 1;
        input.hasSelection = true;
        const MenuStateRule::Result result = MenuStateRule::apply(input);
        for (const auto &entry : result.entries)
            QVERIFY2(actions.contains(entry.first), qPrintable(entry.first));
        for (const auto &button : result.toolbarButtons)
            QVERIFY2(actions.contains(button.first), qPrintable(button.first));
        for (const char *menu : {"Popmenu", "mnuPopUp", "mnuWindow", "mnuInsert"})
            QVERIFY(menus.menu(QString::fromLatin1(menu)));
        // An entry that calls the document window by name finds its operation there.
        for (const QString &name : menus.entryNames())
            if (const char *operation = MainMenus::operationFor(name))
                QVERIFY2(frmDocument::staticMetaObject.indexOfMethod(QByteArray(operation) + "()") >= 0, operation);
    }

    // The toolbar's buttons are found by key, whatever their place: the
    // menu state reaches the same action as the toolbar will show.
    void toolbarButtonsByKey()
    {
        QMainWindow window;
        MainActions actions;
        MainMenus menus(&window, actions, frmDocument::staticMetaObject);
        QCOMPARE(MainMenus::toolBarButtons().size(), 11);
        for (const QString &key : MainMenus::toolBarButtons())
            QCOMPARE(actions.action(key)->objectName(), key);
        QVERIFY(actions.action(QStringLiteral("SepPrint"))->isSeparator());
        QCOMPARE(actions.action(QStringLiteral("Save"))->toolTip(), QStringLiteral("Speichern"));
        actions.setEnabled(QStringLiteral("Save"), true);
        QVERIFY(actions.action(QStringLiteral("Save"))->isEnabled());
        actions.setEnabled(QStringLiteral("New"), false);
        QVERIFY(!actions.action(QStringLiteral("New"))->isEnabled());
        actions.setEnabled(QStringLiteral("New"), true);
        QVERIFY(actions.action(QStringLiteral("New"))->isEnabled());
    }

    void unknownNamesFailLoudly_data()
    {
        QTest::addColumn<QByteArray>("child");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("action") << QByteArray("unknownActionChild") << QByteArray("MainActions: no entry named \"mnuFileSpeichern\"");
        QTest::newRow("state") << QByteArray("unknownStateChild") << QByteArray("MainActions: no entry named \"Sav\"");
        QTest::newRow("menu") << QByteArray("unknownMenuChild") << QByteArray("MainMenus: no entry named \"mnuTray\"");
    }
    void unknownNamesFailLoudly()
    {
        QFETCH(QByteArray, child);
        QFETCH(QByteArray, message);
        // With true the unknown name must end the child by a crash. The message is searched for in
        // the child's output, so the crash cannot be one with another cause.
        const ChildRun strict = ChildRun::run(child.constData(), true);
        QCOMPARE(strict.status, QProcess::CrashExit);
        QVERIFY2(strict.output.contains(message), strict.output.constData());
#ifdef QT_NO_DEBUG
        // Release builds also have a lenient way: the same message is printed, but the child goes
        // on, gets a null pointer or no effect, and exits with 0.
        const ChildRun lenient = ChildRun::run(child.constData(), false);
        QCOMPARE(lenient.status, QProcess::NormalExit);
        QCOMPARE(lenient.exitCode, 0);
        QVERIFY2(lenient.output.contains(message), lenient.output.constData());
#endif
    }
    void unknownActionChild()
    {
        // Run directly, the lookup below could take the whole test program down, so the slot works
        // only as a child.
        if (!ChildRun::isChild())
            QSKIP("run by unknownNamesFailLoudly");
        QMainWindow window;
        MainActions actions;
        MainMenus menus(&window, actions, frmDocument::staticMetaObject);
        // Reached with a result only in the lenient run, where an unknown name gives null.
        QCOMPARE(menus.action(QStringLiteral("mnuFileSpeichern")), nullptr);
    }
    void unknownStateChild()
    {
        if (!ChildRun::isChild())
            QSKIP("run by unknownNamesFailLoudly");
        QMainWindow window;
        MainActions actions;
        MainMenus menus(&window, actions, frmDocument::staticMetaObject);
        actions.setEnabled(QStringLiteral("Sav"), true);
    }
    void unknownMenuChild()
    {
        if (!ChildRun::isChild())
            QSKIP("run by unknownNamesFailLoudly");
        QMainWindow window;
        MainActions actions;
        MainMenus menus(&window, actions, frmDocument::staticMetaObject);
        QCOMPARE(menus.menu(QStringLiteral("mnuTray")), nullptr);
    }
};

QTEST_MAIN(TestMainActions)
#include "tst_main_actions.moc"
