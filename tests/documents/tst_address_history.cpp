/*
 * Exercises the address box of a document window together with the stored values site0, site1 and
 * so on behind it. A test fills the store, opens a window, which reads the values into its list,
 * then types, clicks or picks, and compares the list, the status text and the store. The store has
 * to be filled before the window is made, because a window does not pick up what is stored later
 * by others. The wording of the status tells the ways in apart: Enter leaves two spaces before
 * "Bitte", Start and a picked entry three.
 */
#include "DocumentWindowFixture.h"

#include "AddressHistory.h"
#include "SettingsTable.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Reads the entries in the order shown, duplicates included; the text in the edit field is not
// among them unless it was added.
QStringList listed(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

// site0 to site11 as stored, the empty ones at the end left off.
QStringList stored()
{
    QStringList values;
    // The upper bound is included on purpose: it looks one value past those that are read back, so
    // an address written to site11 would be noticed.
    for (int n = 0; n <= AddressHistory::Read; ++n)
        values.append(SettingsTable::site(n));
    // Only the tail is trimmed. An empty value between two others stays, so the comparison still
    // sees which number an address is under.
    while (!values.isEmpty() && values.last().isEmpty())
        values.removeLast();
    return values;
}

// Both ends count: "s", 0, 10 gives the eleven names s0.example to s10.example.
QStringList numbered(const char *stem, int from, int to)
{
    QStringList names;
    for (int i = from; i <= to; ++i)
        names.append(QString::fromLatin1(stem) + QString::number(i) + QStringLiteral(".example"));
    return names;
}

} // namespace

// The address box's history in the settings, with Start, Enter and an
// entry picked from the list, without the web engine: the navigations go
// nowhere, the history and the status texts are the same.
class TestAddressHistory : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row as well, so a row starts from an empty store and not
    // from what the last one left.
    void init() { DocumentWindowFixture::clearStore(); }

    void addingFollowsTheRule_data()
    {
        QTest::addColumn<QStringList>("before");   // site0, site1, ... when the window is made
        QTest::addColumn<QStringList>("steps");    // "start <text>" or "enter <text>"
        QTest::addColumn<QStringList>("list");     // the box's list afterwards
        QTest::addColumn<QStringList>("after");    // site0 to site11 afterwards
        QTest::addColumn<QString>("status");       // after the last step ("vorher" before)

        const QStringList eleven = numbered("s", 0, 10);
        QTest::newRow("empty history: site0, then site1")
            << QStringList{} << QStringList{"start a.example", "start b.example"}
            << QStringList{"a.example", "b.example"} << QStringList{"a.example", "b.example"}
            << "Website starten b.example   Bitte warten...";
        QTest::newRow("Start twice: stored and listed twice")
            << QStringList{} << QStringList{"start a.example", "start a.example"}
            << QStringList{"a.example", "a.example"} << QStringList{"a.example", "a.example"}
            << "Website starten a.example   Bitte warten...";
        // Enter looks the address up first, whereas Start in the row above stores it again without
        // asking.
        QTest::newRow("Enter with a stored address only goes there")
            << QStringList{"a.example"} << QStringList{"enter a.example"}
            << QStringList{"a.example"} << QStringList{"a.example"}
            << "Website starten a.example  Bitte warten...";
        QTest::newRow("Enter with a new address stores it")
            << QStringList{"a.example"} << QStringList{"enter b.example"}
            << QStringList{"a.example", "b.example"} << QStringList{"a.example", "b.example"}
            << "Website starten b.example  Bitte warten...";
        QTest::newRow("Enter on an empty box does nothing")
            << QStringList{"a.example"} << QStringList{"enter "}
            << QStringList{"a.example"} << QStringList{"a.example"} << "vorher";
        // The four spaces are the one after "starten" and Start's three, with the empty address
        // between them.
        QTest::newRow("Start on an empty box stores no empty entry")
            << QStringList{"a.example"} << QStringList{"start "}
            << QStringList{"a.example"} << QStringList{"a.example"} << "Website starten    Bitte warten...";
        // The list leaves the gap out and shows two entries, but site2 is taken by c.example, so
        // the new address goes to site3. The gap at site1 is not filled.
        QTest::newRow("a gap in the values: the next empty one")
            << QStringList{"a.example", "", "c.example"} << QStringList{"start x.example"}
            << QStringList{"a.example", "c.example", "x.example"}
            << QStringList{"a.example", "", "c.example", "x.example"}
            << "Website starten x.example   Bitte warten...";
        // With site0 to site10 full, the list still grows to twelve while the store overwrites:
        // x.example replaces s2.example, and site0 and site1 are kept.
        QStringList twelfth = eleven;
        twelfth[2] = QStringLiteral("x.example");
        QTest::newRow("the twelfth entry takes site2")
            << eleven << QStringList{"start x.example"} << eleven + QStringList{"x.example"} << twelfth
            << "Website starten x.example   Bitte warten...";
        // Entries 12 to 20 take site2 to site10; the 21st takes site2 again
        // rather than site11, which would never be read back.
        const QStringList later = numbered("x", 1, 10);
        QStringList steps;
        for (const QString &address : later)
            steps.append(QStringLiteral("start ") + address);
        // The first two stay, x1 to x9 fill site2 to site10, and the tenth address then replaces
        // x1 at site2.
        QStringList cycled = eleven.mid(0, 2) + later.mid(0, 9);
        cycled[2] = later.last();
        QTest::newRow("the 21st entry takes site2 again")
            << eleven << steps << eleven + later << cycled << "Website starten x10.example   Bitte warten...";
    }
    void addingFollowsTheRule()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, list);
        QFETCH(QStringList, after);
        QFETCH(QString, status);
        // Empty strings are written too, which is how a row makes a gap.
        for (int n = 0; n < before.size(); ++n)
            SettingsTable::setSite(n, before.at(n));

        {
            // The block ends this window's life before the later one is made, so that one can get
            // its list from the store alone.
            DocumentWindowFixture f;
            frmDocument *doc = f.open();
            QStringList listedFirst = before;
            listedFirst.removeAll(QString());
            QCOMPARE(listed(doc->Combo1()), listedFirst);
            QCOMPARE(doc->Combo1()->currentText(), QStringLiteral("Http://"));
            // A known text in the status bar shows whether a step wrote there: an Enter on an
            // empty box has to leave it.
            f.host.statusBar.setStatusText(QStringLiteral("vorher"));
            for (const QString &step : steps) {
                // Takes all that follows the first space, so "enter " yields an empty address.
                const QString address = step.section(QLatin1Char(' '), 1);
                doc->Combo1()->setEditText(address);
                if (step.startsWith(QLatin1String("start")))
                    QTest::mouseClick(f.child(doc, "Command3"), Qt::LeftButton);
                else
                    QTest::keyClick(doc->Combo1()->lineEdit(), Qt::Key_Return);
                QCOMPARE(doc->Combo1()->currentText(), address);
            }
            // Holds for the rows with an empty box as well: the key or the click marks the web
            // view even when there is nothing to store.
            QCOMPARE(doc->view_status(), qint16(2));
            QCOMPARE(listed(doc->Combo1()), list);
            QCOMPARE(f.host.statusBar.statusText(), status);
            QCOMPARE(stored(), after);
        }

        // A window made later (as after a restart) lists what was stored.
        DocumentWindowFixture f;
        frmDocument *doc = f.open();
        // What is reread can differ from the list before: after the 21st entry the old window
        // showed 21 addresses, the new one shows the eleven stored.
        QStringList reread = after.mid(0, AddressHistory::Read);
        reread.removeAll(QString());
        QCOMPARE(listed(doc->Combo1()), reread);
        QCOMPARE(doc->Combo1()->currentText(), QStringLiteral("Http://"));
    }

    // The box itself, as Qt's combo box would act on Enter, must not pick
    // the listed entry of the same text as well.
    void enterOnTheBoxItselfGoesOnce()
    {
        SettingsTable::setSite(0, QStringLiteral("a.example"));
        DocumentWindowFixture f;
        frmDocument *doc = f.open();
        doc->Combo1()->setEditText(QStringLiteral("b.example"));
        QTest::keyClick(doc->Combo1(), Qt::Key_Enter);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(listed(doc->Combo1()), (QStringList{"a.example", "b.example"}));
        QCOMPARE(f.host.statusBar.statusText(), QStringLiteral("Website starten b.example  Bitte warten..."));
        doc->Combo1()->setEditText(QStringLiteral("a.example"));
        // Cleared so that the text compared below must come from the second key press. That
        // address is listed already, so it is visited without being stored again.
        f.host.statusBar.setStatusText(QString());
        QTest::keyClick(doc->Combo1(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(f.host.statusBar.statusText(), QStringLiteral("Website starten a.example  Bitte warten..."));
        QCOMPARE(stored(), (QStringList{"a.example", "b.example"}));
    }

    // Each window counts what it lists: one made before another stored an
    // address would store its own in the same place.
    void twoWindowsKeepBothAddresses()
    {
        SettingsTable::setSite(0, QStringLiteral("a.example"));
        DocumentWindowFixture f;
        frmDocument *first = f.open();
        frmDocument *second = f.open(QStringLiteral("2"));
        // Both windows list one entry, so both would begin at site1. The first puts b.example
        // there; the second finds it taken and uses site2, though its own list does not show
        // b.example.
        for (auto [doc, address] : {std::pair{first, "b.example"}, std::pair{second, "c.example"}}) {
            doc->Combo1()->setEditText(QString::fromLatin1(address));
            doc->Command3_Click();
        }
        QCOMPARE(listed(first->Combo1()), (QStringList{"a.example", "b.example"}));
        QCOMPARE(listed(second->Combo1()), (QStringList{"a.example", "c.example"}));
        QCOMPARE(stored(), (QStringList{"a.example", "b.example", "c.example"}));
    }

    void anyKeyMarksTheWebView()
    {
        DocumentWindowFixture f;
        frmDocument *doc = f.open();
        QCOMPARE(doc->view_status(), qint16(1));
        QTest::keyClick(doc->Combo1()->lineEdit(), Qt::Key_W);
        QCOMPARE(doc->view_status(), qint16(2));
        QCOMPARE(doc->Combo1()->currentText(), QStringLiteral("Http://w"));
        QVERIFY(stored().isEmpty());
    }

    void pickingAnEntryAddsNothing()
    {
        SettingsTable::setSite(0, QStringLiteral("a.example"));
        SettingsTable::setSite(1, QStringLiteral("b.example"));
        DocumentWindowFixture f;
        frmDocument *doc = f.open();
        QComboBox *box = doc->Combo1();
        box->showPopup();
        QAbstractItemView *list = box->view();
        // The popup must be on screen before the entry's rectangle is asked for, or the click
        // could miss it.
        QTRY_VERIFY(list->isVisible());
        const QModelIndex second = list->model()->index(1, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(second).center());
        QCOMPARE(box->currentText(), QStringLiteral("b.example"));
        QCOMPARE(f.host.statusBar.statusText(), QStringLiteral("Website starten b.example   Bitte warten..."));
        QCOMPARE(listed(box), (QStringList{"a.example", "b.example"}));
        QCOMPARE(stored(), (QStringList{"a.example", "b.example"}));
    }

    // Empty values leave no gap in the list; site11 and beyond are not read.
    void onlyTheFirstElevenValuesAreRead()
    {
        SettingsTable::setSite(0, QStringLiteral("a.example"));
        SettingsTable::setSite(3, QStringLiteral("d.example"));
        SettingsTable::setSite(10, QStringLiteral("k.example"));
        SettingsTable::setSite(11, QStringLiteral("l.example"));
        // The values at 3 and 10 close up behind site0, and site11 is left out although it is set.
        QCOMPARE(AddressHistory::load(), (QStringList{"a.example", "d.example", "k.example"}));
    }
};

int main(int argc, char *argv[])
{
    // An application folder without the web engine's plugin: the browser
    // stays without a page.
    QTemporaryDir appDir;
    // Set before the application object exists, so it is in place for whatever reads it from then
    // on. The folder is declared first and therefore outlives the application.
    qputenv("VORLESA_APP_DIR", appDir.path().toLocal8Bit());
    QApplication app(argc, argv);
    TestAddressHistory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_address_history.moc"
