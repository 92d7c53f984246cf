#include "AboutBox.h"
#include "AccessibleTree.h"
#include "AtSpiTree.h"
#include "FontColourDialog.h"
#include "ClippedCaptions.h"
#include "MainMenus.h"
#include "MainWindowFixture.h"
#include "PanelStatusBar.h"
#include "PrivateSessionBus.h"
#include "ReadingButtons.h"
#include "frmDockDemo.h"
#include "frmFind.h"
#include "RichTextBox.h"
#include "WebBrowser.h"
#include "VoiceSettingsPanel.h"
#include "openmsg.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>
#include <cstdio>
#include <vector>

namespace {

// What the accessibility layer was told, as a screen reader would hear it.
struct HeardEvent
{
    // Only compared by address in namesHeardFrom(), never followed there.
    QObject *object;
    QAccessible::Event type;
    QString name;
};
// The list of the reader now listening; null while there is none.
QList<HeardEvent> *g_heard = nullptr;

void recordEvent(QAccessibleEvent *event)
{
    if (!g_heard)
        return;
    QAccessibleInterface *iface = event->accessibleInterface();
    // The name is copied at the moment of the event, so a later text of the same object does not
    // change what was heard. An object without an interface is recorded with an empty name.
    g_heard->append({event->object(), event->type(), iface ? iface->text(QAccessible::Name) : QString()});
}

// Listens from its construction to its destruction, in place of Qt's normal delivery to the
// platform. Use one at a time: a second would take over g_heard, and the end of either would stop
// the listening for both.
class ListeningReader
{
public:
    ListeningReader()
    {
        g_heard = &heard;
        QAccessible::installUpdateHandler(recordEvent);
    }
    ~ListeningReader()
    {
        QAccessible::installUpdateHandler(nullptr);
        g_heard = nullptr;
    }
    QList<HeardEvent> heard;

    // Names come back in the order heard, with repeats kept, so a double announcement shows as two
    // entries.
    QStringList namesHeardFrom(QObject *object, QAccessible::Event type) const
    {
        QStringList names;
        for (const HeardEvent &e : heard)
            if (e.object == object && e.type == type)
                names << e.name;
        return names;
    }
};

QString nameOf(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// A failed check leaves only this helper: the test is marked as failed, but the caller goes on to
// its next line. The message lists the faults first, then the whole tree to find them in.
void verifyAllNamed(QObject *root)
{
    const QStringList faults = AccessibleTree::unnamedControls(root);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n')) + QStringLiteral("\n\n")
                                          + AccessibleTree::dump(root)));
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyControlOfEveryWindowIsNamed_data();
    void everyControlOfEveryWindowIsNamed();
    void everyCaptionIsShownWhole_data();
    void everyCaptionIsShownWhole();
    void statusPanelsAreReadByTheirText();
    void readingButtonsStayTheSameObjects();
    void aReadingsHighlightsAreNotAnnounced();
    void aStopWithNothingReadSaysNothing_data();
    void aStopWithNothingReadSaysNothing();
    void voiceAndFormatListsSayTheirEntry_data();
    void voiceAndFormatListsSayTheirEntry();
    void ctrlTabLeavesTheTextBox();
    void everyTabStopIsAControlWithAName();
    void addressBoxAndControlBarSayWhatTheyAre();
    void f10OpensTheMenuBar();
    void theViewTabsSayTheTabSelected();
    void aWebPageIsInTheTree();
    void regionsShownLaterAreToldVisible();

public slots:
    void heardStateChange(const QDBusMessage &signal) { m_stateChanges << signal; }

private:
    frmDocument *activeDocument() const;

    MainWindowFixture m_fixture;
    frmMain *m_window = nullptr;
    QList<QDBusMessage> m_stateChanges;
};

void TestAccessibility::init()
{
    // Events are sent only while the accessibility bus is up.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 20000);
    m_window = m_fixture.make();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->activateWindow();
    // The status test needs an active window, because hasFocus() cannot become true in an inactive
    // one.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestAccessibility::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

frmDocument *TestAccessibility::activeDocument() const
{
    // Takes the first document window found; a new main window opens one while loading.
    return m_window->findChild<frmDocument *>();
}

void TestAccessibility::everyControlOfEveryWindowIsNamed_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main window with its document window") << "frmMain";
    QTest::newRow("tray menu") << "Popmenu";
    QTest::newRow("context menu of the text") << "mnuPopUp";
    QTest::newRow("about box") << "AboutBox";
    QTest::newRow("second-start dialog") << "openmsg";
    QTest::newRow("font dialog") << "FontColourDialog";
}

void TestAccessibility::everyControlOfEveryWindowIsNamed()
{
    QFETCH(QString, window);
    if (window == QLatin1String("frmMain")) {
        verifyAllNamed(m_window);
    } else if (window == QLatin1String("AboutBox")) {
        AboutBox box;
        box.show();
        verifyAllNamed(&box);
    } else if (window == QLatin1String("openmsg")) {
        openmsg dialog;
        dialog.show();
        verifyAllNamed(&dialog);
    } else if (window == QLatin1String("FontColourDialog")) {
        FontColourDialog dialog(QFont(), Qt::black, m_window);
        dialog.show();
        verifyAllNamed(&dialog);
    } else {
        QMenu *menu = m_window->menus().menu(window);
        QVERIFY(menu);
        verifyAllNamed(menu);
    }
}

void TestAccessibility::everyCaptionIsShownWhole_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main window with its document window") << "frmMain";
    QTest::newRow("about box") << "AboutBox";
    QTest::newRow("second-start dialog") << "openmsg";
    QTest::newRow("find dialog, expanded") << "frmFind";
    QTest::newRow("control bar") << "frmDockDemo";
    QTest::newRow("font dialog") << "FontColourDialog";
}

// A caption cut off hides what a control does from every user.
void TestAccessibility::everyCaptionIsShownWhole()
{
    QFETCH(QString, window);
    QStringList clipped;
    if (window == QLatin1String("frmMain")) {
        clipped = ClippedCaptions::in(m_window);
    } else if (window == QLatin1String("AboutBox")) {
        AboutBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        clipped = ClippedCaptions::in(&box);
    } else if (window == QLatin1String("openmsg")) {
        openmsg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        clipped = ClippedCaptions::in(&dialog);
    } else if (window == QLatin1String("frmFind")) {
        frmFind dialog([] { return nullptr; }, m_window);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.findChild<QPushButton *>(QStringLiteral("cmdReplace"))->click();
        clipped = ClippedCaptions::in(&dialog);
    } else if (window == QLatin1String("FontColourDialog")) {
        FontColourDialog dialog(QFont(), Qt::black, m_window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        clipped = ClippedCaptions::in(&dialog);
    } else {
        frmDockDemo bar(m_window, [] { return nullptr; });
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        clipped = ClippedCaptions::in(&bar);
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
}

// A screen reader reads a panel by its name: the text the panel shows, the
// panel's purpose while it shows none. A new message is announced, and the
// focus stays where the user left it.
void TestAccessibility::statusPanelsAreReadByTheirText()
{
    auto *panels = m_window->findChild<PanelStatusBar *>();
    QVERIFY(panels);
    QLabel *message = panels->findChild<QLabel *>(QStringLiteral("Text"));
    QLabel *voice = panels->findChild<QLabel *>(QStringLiteral("Panel2"));
    QVERIFY(message && voice);
    // The voice's text may arrive only after the window is shown, so it is waited for. The name is
    // then compared with whatever the panel holds, not with a fixed voice.
    QTRY_VERIFY(panels->panelText(2).startsWith(QLatin1String("Sprecher: ")));
    QCOMPARE(nameOf(voice), panels->panelText(2));
    QAccessibleInterface *messageIface = QAccessible::queryAccessibleInterface(message);
    QCOMPARE(messageIface->text(QAccessible::Description), QStringLiteral("Meldung"));

    frmDocument *doc = activeDocument();
    QVERIFY(doc);
    doc->rtfText()->setFocus();
    QTRY_VERIFY(doc->rtfText()->hasFocus());
    // Made after the focus has settled, so its list begins with what the click causes.
    ListeningReader reader;
    QTest::mouseClick(doc->readingButtons()->SpeakBtn(), Qt::LeftButton);
    QCOMPARE(panels->statusText(), QStringLiteral("Sprechen... "));
    // The interface was fetched before the click, so this also shows that a reader holding on to
    // it gets the new text.
    QCOMPARE(messageIface->text(QAccessible::Name), QStringLiteral("Sprechen... "));
    QVERIFY2(reader.namesHeardFrom(message, QAccessible::NameChanged).contains(QStringLiteral("Sprechen... ")),
             "the new message is not announced");
    QVERIFY(!message->hasFocus());

    // An empty panel still says what it is for; the same text is not
    // announced twice.
    panels->setPanelText(3, QString());
    QCOMPARE(nameOf(panels->findChild<QLabel *>(QStringLiteral("Panel3"))), QStringLiteral("Sprachgeschwindigkeit"));
    // The list still holds the first announcement of this very text, which would spoil the check
    // for silence below.
    reader.heard.clear();
    panels->setStatusText(QStringLiteral("Sprechen... "));
    QVERIFY(reader.namesHeardFrom(message, QAccessible::NameChanged).isEmpty());
}

// A screen reader holds the buttons' objects across readings: they stay the
// same, valid objects in the same place of the tree, whatever the reading
// state shows.
void TestAccessibility::readingButtonsStayTheSameObjects()
{
    frmDocument *doc = activeDocument();
    QVERIFY(doc);
    FakeSpeechVoice *voice = MainWindowFixture::voiceOf(doc);
    QVERIFY(voice);
    ReadingButtons *buttons = doc->readingButtons();
    const QList<QPushButton *> held = {buttons->SpeakBtn(), buttons->StopBtn(), buttons->PauseBtn(),
                                       buttons->PauseBtn1()};
    QList<QAccessible::Id> ids;
    for (QPushButton *button : held)
        ids << QAccessible::uniqueId(QAccessible::queryAccessibleInterface(button));
    QAccessibleInterface *column = QAccessible::queryAccessibleInterface(buttons);
    const int children = column->childCount();

    const auto verifyHeld = [&](const char *step) {
        for (int i = 0; i < held.size(); ++i) {
            QAccessibleInterface *iface = QAccessible::accessibleInterface(ids[i]);
            QVERIFY2(iface && iface->isValid() && iface->object() == held[i], step);
            QCOMPARE(QAccessible::queryAccessibleInterface(held[i]), iface);
            QCOMPARE(iface->parent(), column);
            QVERIFY2(column->indexOfChild(iface) >= 0, step);
        }
        QCOMPARE(column->childCount(), children);
    };

    const auto press = [](QPushButton *button) {
        QVERIFY(button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    };
    press(buttons->SpeakBtn());
    emit voice->StartStream(voice->nextStream - 1, 0);
    verifyHeld("speaking");
    QVERIFY(QAccessible::queryAccessibleInterface(buttons->StopBtn())->state().disabled == false);
    press(buttons->PauseBtn());
    verifyHeld("paused");
    press(buttons->PauseBtn1());
    verifyHeld("resumed");
    press(buttons->StopBtn());
    verifyHeld("stopped");
    press(buttons->SpeakBtn());
    const int read = voice->nextStream - 1;
    emit voice->StartStream(read, 0);
    emit voice->EndStream(read, 0);
    verifyHeld("read to the end");
    QVERIFY(QAccessible::queryAccessibleInterface(buttons->PauseBtn())->state().disabled);
}

// Each highlighted word is the box's selection; a screen reader told of it
// would speak every word again over the reading. The user's own selection
// is still told, and where the reading stopped once it ends.
void TestAccessibility::aReadingsHighlightsAreNotAnnounced()
{
    frmDocument *doc = activeDocument();
    QVERIFY(doc);
    FakeSpeechVoice *voice = MainWindowFixture::voiceOf(doc);
    RichTextBox *box = doc->rtfText();
    box->setText(QStringLiteral("Eins zwei drei vier"));
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->setSelStart(0);
    auto *panels = m_window->findChild<PanelStatusBar *>();

    ListeningReader reader;
    const auto heardOfText = [&] {
        return reader.namesHeardFrom(box, QAccessible::TextSelectionChanged).size()
            + reader.namesHeardFrom(box, QAccessible::TextCaretMoved).size();
    };
    // The rest of the text, selected as the reading starts, is not told either.
    QTest::mouseClick(doc->readingButtons()->SpeakBtn(), Qt::LeftButton);
    QCOMPARE(panels->statusText(), QStringLiteral("Sprechen... "));
    QCOMPARE(box->SelLength(), box->TextLength());
    emit voice->StartStream(1, 0);
    QCOMPARE(heardOfText(), 0);
    for (const auto &[pos, length] : {std::pair{0, 4}, {5, 4}, {10, 4}}) {
        emit voice->Word(1, 0, pos, length);
        QCOMPARE(box->SelStart(), pos);
        QCOMPARE(box->SelLength(), length);
    }
    QCOMPARE(heardOfText(), 0);

    // The user's own selection while the reading runs is told.
    QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    QVERIFY(heardOfText() > 0);
    reader.heard.clear();
    emit voice->Word(1, 0, 15, 4);
    QCOMPARE(heardOfText(), 0);

    emit voice->EndStream(1, 0);
    QCOMPARE(reader.namesHeardFrom(box, QAccessible::TextSelectionChanged).size(), 1);
    QCOMPARE(panels->statusText(), QStringLiteral("Vorlesen beendet"));

    // Stopping a reading ends it the same way.
    box->setSelStart(0);
    QTest::mouseClick(doc->readingButtons()->SpeakBtn(), Qt::LeftButton);
    emit voice->StartStream(2, 0);
    emit voice->Word(2, 0, 5, 4);
    reader.heard.clear();
    QTest::mouseClick(doc->readingButtons()->StopBtn(), Qt::LeftButton);
    QCOMPARE(reader.namesHeardFrom(box, QAccessible::TextSelectionChanged).size(), 1);
    QCOMPARE(panels->statusText(), QStringLiteral("Vorlesen beendet"));
}

void TestAccessibility::aStopWithNothingReadSaysNothing_data()
{
    QTest::addColumn<bool>("whileStopping");
    QTest::newRow("stream raised while Stop speaks") << true;
    QTest::newRow("stream raised after") << false;
}

// Opening a file, closing a window and the stop key stop whatever is read;
// the engine starts and ends a stream for the empty text that purges it,
// before Speak returns or after. That stream is no reading: it neither
// shows the buttons reading nor says "Vorlesen beendet" when nothing was read.
void TestAccessibility::aStopWithNothingReadSaysNothing()
{
    QFETCH(bool, whileStopping);
    frmDocument *doc = activeDocument();
    QVERIFY(doc);
    FakeSpeechVoice *voice = MainWindowFixture::voiceOf(doc);
    RichTextBox *box = doc->rtfText();
    box->setText(QStringLiteral("Eins zwei drei vier"));
    box->setSelStart(0);
    auto *panels = m_window->findChild<PanelStatusBar *>();
    QPushButton *stopButton = doc->readingButtons()->StopBtn();
    bool stopShownReading = false;
    const auto purgeStream = [&](int stream) {
        emit voice->StartStream(stream, 0);
        stopShownReading = stopShownReading || stopButton->isEnabled();
        emit voice->EndStream(stream, 0);
    };
    const auto stop = [&](const std::function<void()> &press) {
        voice->whileSpeaking = [&](int stream) {
            if (whileStopping && voice->spoken.constLast().isEmpty())
                purgeStream(stream);
        };
        press();
        voice->whileSpeaking = nullptr;
        QVERIFY(voice->spoken.constLast().isEmpty());
        if (!whileStopping)
            purgeStream(voice->nextStream - 1);
    };

    panels->setStatusText(QStringLiteral("Bereit"));
    ListeningReader reader;
    stop([&] { QVERIFY(QMetaObject::invokeMethod(doc, "StopBtn_Click")); });
    QCOMPARE(panels->statusText(), QStringLiteral("Bereit"));
    for (const HeardEvent &e : reader.heard)
        QVERIFY2(e.name != QLatin1String("Vorlesen beendet"), "announced");
    QVERIFY(!stopShownReading);
    QVERIFY(!stopButton->isEnabled());

    // A reading stopped ends once, and stays ended.
    QTest::mouseClick(doc->readingButtons()->SpeakBtn(), Qt::LeftButton);
    emit voice->StartStream(voice->nextStream - 1, 0);
    QVERIFY(stopButton->isEnabled());
    panels->setStatusText(QStringLiteral("Bereit"));
    stop([&] { QTest::mouseClick(stopButton, Qt::LeftButton); });
    QCOMPARE(panels->statusText(), QStringLiteral("Vorlesen beendet"));
    QVERIFY(!stopButton->isEnabled());
}

void TestAccessibility::voiceAndFormatListsSayTheirEntry_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("label");
    QTest::newRow("voice") << "VoiceCB" << "Sprecher";
    QTest::newRow("format") << "FormatCB" << "Format";
}

// A screen reader hears a closed list box's entry with the box's label when
// the box gets the focus, and the new entry when the arrow keys change it:
// the entry is in the box's name, and the change comes as a change of the
// box's value, which screen readers speak (they take a combo box's name
// change for noise).
void TestAccessibility::voiceAndFormatListsSayTheirEntry()
{
    QFETCH(QString, list);
    QFETCH(QString, label);
    frmDocument *doc = activeDocument();
    QVERIFY(doc);
    auto *box = doc->settingsPanel()->findChild<QComboBox *>(list);
    QVERIFY(box);
    QVERIFY(box->count() > 1);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(nameOf(box), label + QStringLiteral(": ") + box->currentText());
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
    QCOMPARE(iface->role(), QAccessible::ComboBox);
    QVERIFY(iface->valueInterface());

    ListeningReader reader;
    const bool atEnd = box->currentIndex() == box->count() - 1;
    QTest::keyClick(box, atEnd ? Qt::Key_Up : Qt::Key_Down);
    const QString chosen = label + QStringLiteral(": ") + box->currentText();
    QCOMPARE(nameOf(box), chosen);
    QCOMPARE(reader.namesHeardFrom(box, QAccessible::ValueChanged), QStringList{chosen});
    QCOMPARE(iface->valueInterface()->currentValue().toInt(), box->currentIndex());
}

// Tab types a tab into the text; Ctrl+Tab and Ctrl+Shift+Tab take the focus
// out of the box, forward and back, as in Qt's text editors, and leave the
// text as it was.
void TestAccessibility::ctrlTabLeavesTheTextBox()
{
    frmDocument *doc = activeDocument();
    QVERIFY(doc);
    RichTextBox *box = doc->rtfText();
    box->setText(QStringLiteral("ab"));
    const auto focusBox = [box] {
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        box->setSelStart(1);
    };
    focusBox();
    QTest::keyClick(box, Qt::Key_Tab, Qt::ControlModifier);
    QWidget *after = QApplication::focusWidget();
    QVERIFY2(after && after != box, "Ctrl+Tab stays in the box");
    QCOMPARE(box->Text(), QStringLiteral("ab"));

    focusBox();
    QTest::keyClick(box, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QWidget *before = QApplication::focusWidget();
    QVERIFY2(before && before != box, "Ctrl+Shift+Tab stays in the box");
    QVERIFY(before != after);
    QCOMPARE(box->Text(), QStringLiteral("ab"));

    focusBox();
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(box->hasFocus());
    QCOMPARE(box->Text(), QStringLiteral("a\tb"));
}

namespace {

// The widgets the Tab key stops at in window, in the order of the chain.
QList<QWidget *> tabStops(QWidget *window)
{
    QList<QWidget *> stops;
    QWidget *w = window;
    do {
        w = w->nextInFocusChain();
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()
            && w->window() == window)
            stops << w;
    } while (w != window && stops.size() < 500);
    return stops;
}

} // namespace

// Each place the Tab key stops at says what it is: a control a screen
// reader names, not a frame or a grouping that says nothing.
void TestAccessibility::everyTabStopIsAControlWithAName()
{
    QStringList faults;
    QStringList all;
    for (QWidget *stop : tabStops(m_window)) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(stop);
        all << AccessibleTree::describe(iface);
        const QAccessible::Role role = iface->role();
        const bool bare = role == QAccessible::Client || role == QAccessible::Grouping || role == QAccessible::Pane
            || role == QAccessible::Window || role == QAccessible::NoRole;
        if (bare || iface->text(QAccessible::Name).trimmed().isEmpty())
            faults << AccessibleTree::describe(iface);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n')) + QStringLiteral("\n\nall stops:\n")
                                          + all.join(QLatin1Char('\n'))));
}

// The address box is named by its label, not by the address typed into it
// (that is its line's text); the control bar is a window.
void TestAccessibility::addressBoxAndControlBarSayWhatTheyAre()
{
    frmDocument *doc = activeDocument();
    QVERIFY(doc);
    QComboBox *address = doc->Combo1();
    address->setEditText(QStringLiteral("https://example.org/"));
    QCOMPARE(nameOf(address), QStringLiteral("Adresse"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(address);
    QCOMPARE(iface->role(), QAccessible::ComboBox);
    QAccessibleInterface *line = QAccessible::queryAccessibleInterface(address->lineEdit());
    QCOMPARE(line->parent(), iface);
    QCOMPARE(line->text(QAccessible::Name), QStringLiteral("Adresse"));
    QCOMPARE(line->text(QAccessible::Value), QStringLiteral("https://example.org/"));

    frmDockDemo bar(m_window, [] { return nullptr; });
    QAccessibleInterface *barIface = QAccessible::queryAccessibleInterface(&bar);
    QCOMPARE(barIface->role(), QAccessible::Window);
    QCOMPARE(barIface->text(QAccessible::Name), QStringLiteral("Vorlesa"));
}

// F10 opens the menu bar's first menu, as in most desktops.
void TestAccessibility::f10OpensTheMenuBar()
{
    frmDocument *doc = activeDocument();
    QVERIFY(doc);
    doc->rtfText()->setFocus();
    QTRY_VERIFY(doc->rtfText()->hasFocus());
    QTest::keyClick(doc->rtfText(), Qt::Key_F10);
    QMenu *first = m_window->menuBar()->actions().first()->menu();
    QTRY_COMPARE(QApplication::activePopupWidget(), first);
    QTest::keyClick(first, Qt::Key_Escape);
    QTRY_VERIFY(!first->isVisible());
}

// Switching the view with the arrow keys on the tab strip leaves the focus
// there: a screen reader says the tab now selected, and no focus jumps into
// the view behind the user's back.
void TestAccessibility::theViewTabsSayTheTabSelected()
{
    frmDocument *doc = activeDocument();
    QVERIFY(doc);
    auto *tabs = doc->findChild<QTabBar *>(QStringLiteral("TabStrip1"));
    QVERIFY(tabs);
    tabs->setFocus();
    QTRY_VERIFY(tabs->hasFocus());
    ListeningReader reader;
    QTest::keyClick(tabs, Qt::Key_Right);
    QCOMPARE(doc->view_status(), qint16(2));
    // The window's focus, whether or not the web engine's start has taken
    // the window's activation away on this bare display.
    QCOMPARE(m_window->focusWidget(), tabs);
    QCOMPARE(reader.namesHeardFrom(tabs, QAccessible::Focus).value(0), QStringLiteral("Web"));

    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QTRY_VERIFY(tabs->hasFocus());
    reader.heard.clear();
    QTest::keyClick(tabs, Qt::Key_Left);
    QCOMPARE(doc->view_status(), qint16(1));
    QCOMPARE(m_window->focusWidget(), tabs);
    QCOMPARE(reader.namesHeardFrom(tabs, QAccessible::Focus).value(0), QStringLiteral("Text"));
}

// With a screen reader listening, the web view's page is in the tree: its
// heading and its link can be found and read.
void TestAccessibility::aWebPageIsInTheTree()
{
    frmDocument *doc = activeDocument();
    QVERIFY(doc);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile page(dir.filePath(QStringLiteral("seite.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><head><meta charset=\"utf-8\"><title>Seite</title></head><body>"
               "<h1>Gartenkalender</h1><p>Im M\xc3\xa4" "rz <a href=\"weiter.html\">N\xc3\xa4" "chste Seite</a></p>"
               "</body></html>");
    page.close();
    doc->findChild<QTabBar *>(QStringLiteral("TabStrip1"))->setCurrentIndex(1);
    QCOMPARE(doc->view_status(), qint16(2));
    QVERIFY(doc->WebBrowser1()->Navigate(page.fileName()));
    QWidget *view = doc->WebBrowser1()->engineView();
    QVERIFY(view);
    const auto found = [view](QAccessible::Role role, const QString &name) {
        bool seen = false;
        AccessibleTree::walk(view, [&](QAccessibleInterface *iface, int) {
            seen = seen || (iface->role() == role && iface->text(QAccessible::Name).contains(name));
        });
        return seen;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(found(QAccessible::Heading, QStringLiteral("Gartenkalender")),
                              qPrintable(AccessibleTree::dump(view)), 30000);
    QVERIFY2(found(QAccessible::Link, QStringLiteral("Nächste Seite")), qPrintable(AccessibleTree::dump(view)));

    // Tab into the page puts the focus on its first link, and that is what
    // a screen reader hears last, not the page as a whole: Enter follows
    // that link, and the next Tab leaves the page.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    ListeningReader reader;
    const auto linkFocused = [view] {
        bool focused = false;
        AccessibleTree::walk(view, [&](QAccessibleInterface *iface, int) {
            focused = focused || (iface->role() == QAccessible::Link && iface->state().focused);
        });
        return focused;
    };
    doc->WebBrowser1()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(linkFocused(), 10000);
    const auto lastFocus = [&reader] {
        QString name;
        for (const HeardEvent &e : reader.heard)
            if (e.type == QAccessible::Focus)
                name = e.name;
        return name;
    };
    QTRY_COMPARE_WITH_TIMEOUT(lastFocus(), QStringLiteral("Nächste Seite"), 10000);
    // And stays so once the engine's own events of the focus change are in.
    QTest::qWait(1000);
    QCOMPARE(lastFocus(), QStringLiteral("Nächste Seite"));
}

// The web view and the address bar start hidden. As they are shown, each
// of their objects is told "visible" on the accessibility bus, from the
// bridge's own bus name: Qt itself tells only "showing", and a screen
// reader that saw them hidden before would keep them not visible.
void TestAccessibility::regionsShownLaterAreToldVisible()
{
    frmDocument *doc = activeDocument();
    QVERIFY(doc);
    QWidget *web = doc->findChild<QWidget *>(QStringLiteral("Picbox2"));
    QWidget *addressBar = doc->findChild<QWidget *>(QStringLiteral("CoolBar1"));
    QVERIFY(web && addressBar && web->isHidden() && addressBar->isHidden());
    const QDBusConnection bridge(QStringLiteral("a11y"));
    QVERIFY(bridge.isConnected());
    QVERIFY(AtSpiTree::bus().connect(bridge.baseService(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                                     QStringLiteral("StateChanged"), this, SLOT(heardStateChange(QDBusMessage))));
    m_stateChanges.clear();
    const auto toldVisible = [this](QWidget *widget) {
        const QString path = QStringLiteral("/org/a11y/atspi/accessible/")
                             + QString::number(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(widget)));
        for (const QDBusMessage &signal : std::as_const(m_stateChanges))
            if (signal.path() == path && signal.arguments().value(0).toString() == QLatin1String("visible")
                && signal.arguments().value(1).toInt() == 1)
                return true;
        return false;
    };
    doc->findChild<QTabBar *>(QStringLiteral("TabStrip1"))->setCurrentIndex(1);
    QVERIFY(web->isVisible());
    QWidget *combo = addressBar->findChild<QComboBox *>(QStringLiteral("Combo1"));
    QVERIFY(combo);
    for (QWidget *shown : {web, static_cast<QWidget *>(doc->WebBrowser1()), addressBar, combo})
        QTRY_VERIFY2(toldVisible(shown), qPrintable(shown->objectName()));
    // The engine's view, made as the web view was first shown.
    QTRY_VERIFY(doc->WebBrowser1()->engineView() && doc->WebBrowser1()->engineView()->isVisible());
    QTRY_VERIFY(toldVisible(doc->WebBrowser1()->engineView()));
    AtSpiTree::bus().disconnect(bridge.baseService(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                                QStringLiteral("StateChanged"), this, SLOT(heardStateChange(QDBusMessage)));
}

// Qt sends accessibility events only while a reader's bus is there: the
// test brings a session bus, which starts the accessibility bus on demand.
int main(int argc, char **argv)
{
    if (!runOnPrivateSessionBus(argc, argv))
        return 1;
    // Set before the QApplication is made, since Qt's accessibility bridge reads it when it
    // starts.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    // As a screen reader does: Qt waits for the accessibility bus to appear.
    if (QDBusConnectionInterface *session = QDBusConnection::sessionBus().interface())
        session->startService(QStringLiteral("org.a11y.Bus"));
    TestAccessibility test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_accessibility.moc"
