/*
 * Checks the table that hands out slot numbers to document windows, and the change marks kept per
 * number. Asking for a free slot also takes it, so each call gives another number until
 * releaseSlot() returns one; setDocument() then ties a window to the slot. The marks are a
 * separate object that receives the slot number as text.
 */
#include "DocumentChangeMarks.h"
#include "DocumentTable.h"

#include <QtTest>

class TestDocumentTable : public QObject
{
    Q_OBJECT
private slots:
    void lowestFreeSlotFirst()
    {
        DocumentTable table;
        QCOMPARE(table.FindFreeDocumentSlot(), qint16(1));
        QCOMPARE(table.FindFreeDocumentSlot(), qint16(2));
        QCOMPARE(table.FindFreeDocumentSlot(), qint16(3));
        table.releaseSlot(2);
        QCOMPARE(table.FindFreeDocumentSlot(), qint16(2));
        QCOMPARE(table.FindFreeDocumentSlot(), qint16(4));
    }

    void fullTableChangesNothing()
    {
        DocumentTable table;
        for (int i = 1; i <= DocumentTable::SlotCount; ++i)
            QCOMPARE(table.FindFreeDocumentSlot(), qint16(i));
        // -1 means full. The loop below checks that the failed call freed no slot.
        QCOMPARE(table.FindFreeDocumentSlot(), qint16(-1));
        for (int i = 1; i <= DocumentTable::SlotCount; ++i)
            QVERIFY(table.DocumentSlotUsed(i));
    }

    void slotReusedOnlyAfterRelease()
    {
        DocumentTable table;
        QWidget window;
        const int slot = table.FindFreeDocumentSlot();
        table.setDocument(slot, &window);
        QCOMPARE(table.slotOf(&window), slot);
        // A window whose close was cancelled keeps its slot.
        QCOMPARE(table.FindFreeDocumentSlot(), qint16(slot + 1));
        // Releasing does both: it forgets the window and makes the number free again.
        table.releaseSlot(slot);
        QCOMPARE(table.Documents(slot), nullptr);
        QCOMPARE(table.FindFreeDocumentSlot(), qint16(slot));
    }

    void outOfRangeSlotsAreInert()
    {
        DocumentTable table;
        QWidget window;
        // Numbers start at 1; a window given for 0 or 31 is ignored rather than stored.
        table.setDocument(0, &window);
        table.setDocument(31, &window);
        QCOMPARE(table.Documents(0), nullptr);
        QCOMPARE(table.Documents(31), nullptr);
        QVERIFY(!table.DocumentSlotUsed(-5));
    }

    void changeMarks_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("ignoreFirst");
        QTest::addColumn<bool>("markedAfterFirst");
        QTest::newRow("counted") << "3" << false << true;
        QTest::newRow("ignored once") << "3" << true << false;
        QTest::newRow("tag not a number") << "abc" << false << false;
        QTest::newRow("tag out of range") << "31" << false << false;
    }
    void changeMarks()
    {
        QFETCH(QString, tag);
        QFETCH(bool, ignoreFirst);
        QFETCH(bool, markedAfterFirst);
        DocumentChangeMarks marks;
        marks.IgnoreNextChange = ignoreFirst;
        marks.noteTextChange(tag);
        QCOMPARE(marks.DocumentChanged(tag.toInt()), markedAfterFirst);
        QVERIFY(!marks.IgnoreNextChange);
        marks.noteTextChange(tag);
        const bool valid = tag == QLatin1String("3");
        // The ignore flag lasts for one change only, so in the "ignored once" row the second call
        // does mark. "abc" becomes 0 in toInt(), a number for which no mark is set.
        QCOMPARE(marks.DocumentChanged(tag.toInt()), valid);
    }
};

QTEST_MAIN(TestDocumentTable)
#include "tst_document_table.moc"
