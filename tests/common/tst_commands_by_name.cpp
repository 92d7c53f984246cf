/*
 * Checks calling a slot and reading a property by name on a small QObject. An unknown name or a
 * null target gives false or an invalid QVariant, and nothing is called.
 */
#include "CommandsByName.h"

#include <QtTest>

class Target : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int view_status MEMBER view_status)
public:
    int calls = 0;
    int view_status = 2;
public slots:
    void SpeakBtn_Click() { ++calls; }
private slots:
    // Private slots are in the meta-object like public ones, so the refusal of this name must come
    // from a check of its access.
    void hidden() { ++calls; }
};

class TestCommandsByName : public QObject
{
    Q_OBJECT
private slots:
    void callsThePublicSlot()
    {
        Target target;
        QVERIFY(CommandsByName::invoke(&target, "SpeakBtn_Click"));
        QCOMPARE(target.calls, 1);
    }

    void missingTargetOrOperationDoesNothing()
    {
        Target target;
        QVERIFY(!CommandsByName::invoke(nullptr, "SpeakBtn_Click"));
        QVERIFY(!CommandsByName::invoke(&target, "Play_Click"));
        QVERIFY(!CommandsByName::invoke(&target, "hidden"));
        QCOMPARE(target.calls, 0);
    }

    void propertyByName()
    {
        Target target;
        QCOMPARE(CommandsByName::property(&target, "view_status").toInt(), 2);
        QVERIFY(!CommandsByName::property(&target, "missing").isValid());
        QVERIFY(!CommandsByName::property(nullptr, "view_status").isValid());
    }
};

QTEST_MAIN(TestCommandsByName)
#include "tst_commands_by_name.moc"
