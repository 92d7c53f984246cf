/*
 * Drives a document window against the fixture's recording host and voice: edits, selections and
 * clicks must reach the host, activation must apply the stored font, and a closed window must stay
 * quiet. Each test builds its own fixture and loads the window from it; settings have to be in the
 * store before the step that reads them.
 */
#include "ReadingFixture.h"

#include "RegistryPaths.h"

#include <QtTest>

class TestDocumentWindow : public QObject
{
    Q_OBJECT
private slots:
    void init() { ReadingFixture::clearStore(); }

    void textBoxEventsReachTheMainWindow()
    {
        ReadingFixture f;
        f.load();
        // The tag is the number under which the host keeps the change mark: with tag "3", editing
        // the text marks entry 3.
        f.doc->setTag("3");
        f.text()->setText("Hallo Welt");
        QVERIFY(f.host.marks.DocumentChanged(3));

        const int lines = f.host.lineNumberCalls;
        const int menus = f.host.setMenuCalls;
        f.select(2, 3);
        QVERIFY(f.host.lineNumberCalls > lines);
        QVERIFY(f.host.setMenuCalls > menus);

        f.doc->resize(800, 600);
        QWidget *viewport = f.text()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(f.host.popUps.isEmpty());
        QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(10, 12));
        QCOMPARE(f.host.popUps.size(), 1);
        QCOMPARE(f.host.popUps.first(), viewport->mapToGlobal(QPoint(10, 12)));
    }

    void activationKeepsTheMarkAndSetsTheBaseFont()
    {
        mdlRegistry::WriteRegString(RegistryPaths::setting("FontName"), "Courier New");
        mdlRegistry::WriteRegString(RegistryPaths::setting("FontSize"), "14");
        mdlRegistry::WriteRegString(RegistryPaths::setting("FontBold"), "True");
        ReadingFixture f;
        f.load();
        f.doc->setTag("2");
        f.text()->setText("geändert");
        QVERIFY(f.host.marks.DocumentChanged(2));
        // The mark is set before the activation, so the check after it shows that applying the
        // font does not clear it.
        f.doc->Form_Activate();
        QVERIFY(f.host.marks.DocumentChanged(2));
        QCOMPARE(f.text()->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(f.text()->font().pointSizeF(), 14.0);
        QVERIFY(f.text()->font().bold());
    }

    // The window lays out the text view inside whatever size it gets.
    void textViewRegions()
    {
        ReadingFixture f;
        f.load();
        f.doc->resize(900, 600);
        f.doc->show();
        QWidget *picBox = f.doc->findChild<QWidget *>("PicBox");
        QWidget *tabs = f.doc->findChild<QWidget *>("TabStrip1");
        QVERIFY(picBox->geometry().left() >= f.buttons()->geometry().right());
        QVERIFY(picBox->geometry().bottom() < tabs->geometry().top());
        // bottom() is top + height - 1, so in a window 600 high the last row is 599: the tabs end
        // flush with the lower edge.
        QCOMPARE(tabs->geometry().bottom(), 599);
        QVERIFY(f.panel()->geometry().top() > f.buttons()->geometry().top());
        QVERIFY(f.text()->isVisibleTo(f.doc.get()));
    }

    void closingTwiceIsHarmless()
    {
        ReadingFixture f;
        f.load();
        QVERIFY(f.doc->close());
        QVERIFY(f.doc->close());
        QCOMPARE(f.doc->Voice(), nullptr);
        f.doc->StopBtn_Click();
        f.doc->ReadClipbdBtn_Click();
        // One purge is all that is recorded: the second close and both buttons find no voice and
        // send nothing.
        QCOMPARE(f.voice.calls, QStringList{"Speak(,2)"});
    }
};

QTEST_MAIN(TestDocumentWindow)
#include "tst_document_window.moc"
