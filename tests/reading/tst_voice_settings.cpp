/*
 * Checks the settings side of a document window: what it restores from the store at load, what its
 * controls send to the voice and the host's status bar, and what its close writes back. A test
 * usually puts values in the store, loads the window from a fresh fixture, works a control and
 * compares the results. Many compare the voice's whole call record, counting on load() to leave it
 * empty, so an extra, missing or reordered call fails them.
 */
#include "ReadingFixture.h"

#include "RegistryPaths.h"
#include "SpeakFlagBoxes.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QtTest>

namespace {

// Has to run before the step that reads the value: before load() for voice, format and speed,
// before load() or Form_Activate() for the automatic clipboard reading. Numbers are stored as
// text, which lets the tests write unusable ones such as "eins".
void store(const char *name, const QString &value)
{
    mdlRegistry::WriteRegString(RegistryPaths::setting(QString::fromLatin1(name)), value);
}

QString stored(const char *name)
{
    return mdlRegistry::ReadRegValue(RegistryPaths::setting(QString::fromLatin1(name)), QStringLiteral("<none>"));
}

// Gives the caption to compare for the kinds of control in the table. Check boxes and push buttons
// both come through QAbstractButton, and a combo box gives its selected entry. Other widgets, such
// as the sliders, yield an empty text, which is what their rows expect.
QString textOf(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    return QString();
}

} // namespace

// Qt Test runs a test that has a matching _data() function once for each row, and init() before
// each of those runs, so rows do not see one another's stored settings.
class TestVoiceSettings : public QObject
{
    Q_OBJECT
private slots:
    void init() { ReadingFixture::clearStore(); }

    // Every control of the window at load: caption, tool tip, accessible
    // name and state.
    void controlsAtLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("accessible");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("enabled");
        // The two flags stand next to each other in the order hidden, enabled; swapping them still
        // compiles and only shows as failing rows.
        struct Row { const char *name, *text, *tip, *accessible; bool hidden, enabled; };
        const Row rows[] = {
            {"SpeakBtn", "Lesen", "Den selektierten Text vorlesen", "Lesen", false, true},
            {"StopBtn", "Stop", "Vorlesen anhalten", "Stop", false, false},
            {"PauseBtn", "Pause", "Pause/reasume reading", "Pause", false, false},
            {"PauseBtn1", "Wiederholen", "Pause/Wiederholen", "Wiederholen", true, true},
            {"SkipBtn", "Skip", "", "Skip", true, false},
            {"SkipTxtBox", "0", "", "Skip", true, true},
            {"SpeaktofileBtn", "In Datei speichern", "Vorlesen und in WAV-Datei speichern", "In Datei speichern", false, true},
            {"Play", "Stimmdatei wiedergeben", "WAV-Datei wiedergeben", "Stimmdatei wiedergeben", false, true},
            {"ReadClipbdBtn", "Aus Zwischenanlage vorlesen", "Text in der Zwischenablage vorlesen", "Aus Zwischenanlage vorlesen", false, true},
            {"Command4", "Andocken", "Softwarefenster andocken", "Andocken", false, true},
            {"VoiceCB", "Deutsch", "Stimme auswählen", "Sprecher", false, true},
            {"FormatCB", "48kHz 16Bit Stereo", "Stimmformat auswählen", "Format", false, true},
            {"cpvSlider1", "", "", "Geschwindigkeit:", false, true},
            {"cpvSlider2", "", "", "Lautstärke:", false, true},
            {"Check1", "Read Clipboard Automatically", "Check to read the text in clipboard automatically", "Read Clipboard Automatically", false, true},
            {"ResetBtn", "Zurücksetzen", "Reset setting into default value", "Zurücksetzen", false, true},
            {"hearsamles", "Klarstimme anhören", "", "Klarstimme anhören", false, true},
            {"AudioOutputCB", "Standardausgabe", "", "Audioausgabe", true, true},
            {"Command1", "Advanced Features  >>", "", "Advanced Features  >>", true, true},
            {"Command2", "Advanced Features  <<", "", "Advanced Features  <<", true, true},
            {"UpDown1", "", "", "UpDown1", true, true},
            {"SkinLabel2", "", "", "SkinLabel2", true, true},
            {"SpeakFlags", "Speak Flags", "", "Speak Flags", true, true},
            {"chkSpFlagAync", "FlagsAsync", "", "FlagsAsync", false, true},
            {"chkSpFlagPurgeBeforeSpeak", "PurgeBeforeSpeak", "", "PurgeBeforeSpeak", false, true},
            {"chkSpFlagIsFilename", "IsFilename", "", "IsFilename", false, true},
            {"chkSpFlagIsXML", "IsXML", "", "IsXML", false, true},
            {"chkSpFlagPersistXML", "PersistXML", "", "PersistXML", false, true},
            {"chkSpFlagNLPSpeakPunc", "NLPSpeakPunc", "", "NLPSpeakPunc", false, true},
            {"Combo1", "Http://", "", "Adresse", false, true},
            {"Command3", "Start", "", "Start", false, true},
            {"CoolBar1", "", "", "Adressleiste", true, true},
            {"Picbox2", "", "", "Web", true, true},
        };
        for (const Row &r : rows)
            QTest::newRow(r.name) << r.name << r.text << r.tip << r.accessible << r.hidden << r.enabled;
    }

    void controlsAtLoad()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QFETCH(QString, accessible);
        QFETCH(bool, hidden);
        QFETCH(bool, enabled);
        ReadingFixture f;
        frmDocument *doc = f.load();
        auto *w = doc->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(textOf(w), text);
        QCOMPARE(w->toolTip(), toolTip);
        QCOMPARE(w->accessibleName(), accessible);
        // isHidden() reports the control's own state, not whether it can be seen: a control that
        // is not hidden itself reads false even while its window is off screen. isVisible() would
        // mix the two.
        QCOMPARE(w->isHidden(), hidden);
        QCOMPARE(w->isEnabled(), enabled);
    }

    void containersAndTabs()
    {
        ReadingFixture f;
        frmDocument *doc = f.load();
        for (const char *name : {"Picture1", "Picboxsetting", "Picture3", "PicBox", "Picbox2", "TabStrip1", "CoolBar1"})
            QVERIFY2(doc->findChild<QWidget *>(name), name);
        QCOMPARE(doc->rtfText()->parentWidget()->objectName(), QStringLiteral("PicBox"));
        QCOMPARE(doc->rtfText()->objectName(), QStringLiteral("rtfText"));
        QVERIFY(!doc->rtfText()->HideSelection());
        auto *tabs = doc->findChild<QTabBar *>("TabStrip1");
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Text"));
        QCOMPARE(tabs->tabData(0).toString(), QStringLiteral("text"));
        QCOMPARE(tabs->tabToolTip(0), QStringLiteral("View in Rich Text Format"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Web"));
        QCOMPARE(tabs->tabData(1).toString(), QStringLiteral("xml"));
        QCOMPARE(tabs->tabToolTip(1), QStringLiteral("View in web format"));
        QCOMPARE(doc->view_status(), qint16(1));
    }

    void firstStartWithoutStoredValues()
    {
        ReadingFixture f;
        // Nothing is stored and the window is built directly instead of through load(), so the
        // values below come from the constructor alone.
        f.doc = std::make_unique<frmDocument>(&f.host, nullptr, &f.voice);
        VoiceSettingsPanel *p = f.panel();

        QCOMPARE(p->VoiceCB()->currentIndex(), 0);
        QCOMPARE(f.voice.voice.Id(), QStringLiteral("voice/de"));
        QCOMPARE(p->FormatCB()->currentText(), QStringLiteral("48kHz 16Bit Stereo"));
        QCOMPARE(p->cpvSlider1()->value(), -1);
        QCOMPARE(p->cpvSlider2()->value(), 100);
        QVERIFY(p->Check1()->isChecked());
        QCOMPARE(f.doc->autoReadClipboardValue(), 1);
        // In SAPI's flag values 11 is 1 (asynchronous) + 2 (purge before speak) + 8 (XML).
        QCOMPARE(f.reading()->speakFlags(), 11);
        QCOMPARE(f.host.panel(2), QStringLiteral("Sprecher: Deutsch"));
        QCOMPARE(f.host.panel(3), QStringLiteral("Sprachgeschwindigkeit: -1"));
        // The stored rate waits for the first reading; the volume is set at once.
        QCOMPARE(f.voice.rate, 0);
        QCOMPARE(f.voice.volume, 100);
        // The first output is applied with the selected format.
        QCOMPARE(f.voice.output.Id(), QStringLiteral("out/default"));
        // The selected entry is the last of the 36 formats, row 35, and the format type is 4 plus
        // the row: 39.
        QCOMPARE(f.voice.stream.Format.Type, 39);
        QVERIFY(!f.voice.allowFormatChanges);
        QCOMPARE(f.host.readingStates, (QList<QPair<bool, bool>>{{false, false}}));
    }

    // A window made while the engine is still loading is usable at once;
    // its voice and output lists, the stored voice and the first output
    // follow when the engine is up, once.
    void loadWhileTheEngineComesUp()
    {
        store("Voice", "1");
        ReadingFixture f;
        f.voice.ready = false;
        f.load();
        VoiceSettingsPanel *p = f.panel();
        QCOMPARE(p->VoiceCB()->count(), 0);
        // The format list does not depend on the engine and is filled already, while the voice
        // list is empty and the panel shows no name.
        QCOMPARE(p->FormatCB()->currentText(), QStringLiteral("48kHz 16Bit Stereo"));
        QCOMPARE(f.host.panel(2), QStringLiteral("Sprecher: "));
        QCOMPARE(f.voice.count("setVoice"), 0);
        QCOMPARE(f.voice.count("setAudioOutput"), 0);

        f.voice.comeUp();
        QCOMPARE(p->VoiceCB()->count(), 2);
        QCOMPARE(p->VoiceCB()->currentText(), QStringLiteral("English"));
        QCOMPARE(f.voice.voice.Id(), QStringLiteral("voice/en"));
        QCOMPARE(f.voice.output.Id(), QStringLiteral("out/default"));
        QCOMPARE(f.voice.stream.Format.Type, 39);
        QCOMPARE(f.host.panel(2), QStringLiteral("Sprecher: English"));

        // Coming up a second time must not add the voices again: the list stays at 2, not 4.
        f.voice.comeUp();
        QCOMPARE(p->VoiceCB()->count(), 2);
    }

    // Closed before its engine came up, the window keeps the stored voice
    // rather than storing "no voice".
    void closeBeforeTheEngineKeepsTheStoredVoice()
    {
        store("Voice", "1");
        ReadingFixture f;
        f.voice.ready = false;
        f.load();
        QVERIFY(f.doc->close());
        // The voice list is still empty and has no current entry, yet the stored "1" stays. The
        // format is written all the same, although none was stored before, as its list does not
        // need the engine.
        QCOMPARE(stored("Voice"), QStringLiteral("1"));
        QCOMPARE(stored("VoiceFormat"), QStringLiteral("48kHz 16Bit Stereo"));
    }

    // The list leaves out "QBT" voices; its index still picks the right one.
    void qbtVoicesAreLeftOut_data()
    {
        QTest::addColumn<QString>("storedIndex");
        QTest::addColumn<QString>("voiceId");
        QTest::newRow("first listed") << "0" << "v/deutsch";
        // The stored index counts the rows of the list, not the engine's voices: with two voices
        // left out before it, row 1 is the engine's fourth voice, v/english.
        QTest::newRow("second listed") << "1" << "v/english";
    }

    void qbtVoicesAreLeftOut()
    {
        QFETCH(QString, storedIndex);
        QFETCH(QString, voiceId);
        store("Voice", storedIndex);
        ReadingFixture f;
        f.voice.voices = SpObjectTokens({{"v/qbt1", "QBT Anna"}, {"v/deutsch", "Deutsch"},
                                         {"v/qbt2", "Stimme QBT"}, {"v/english", "English"}, {"v/lower", "qbt klein"}});
        f.load();
        QComboBox *list = f.panel()->VoiceCB();
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(0), QStringLiteral("Deutsch"));
        QCOMPARE(list->itemText(1), QStringLiteral("English"));
        QCOMPARE(list->itemText(2), QStringLiteral("qbt klein"));   // the comparison is case-sensitive
        QCOMPARE(f.voice.voice.Id(), voiceId);
        f.doc->SpeakBtn_Click();
        // Speak sets the voice again before anything else, so the step from row to voice has to
        // hold there too.
        QCOMPARE(f.voice.calls.first(), "setVoice(" + voiceId + ")");
    }

    void storedValuesRestored()
    {
        store("Voice", "1");
        store("VoiceFormat", "8kHz 8Bit Mono");
        store("Speed", "5");
        ReadingFixture f;
        f.load();
        QCOMPARE(f.panel()->VoiceCB()->currentText(), QStringLiteral("English"));
        QCOMPARE(f.panel()->FormatCB()->currentText(), QStringLiteral("8kHz 8Bit Mono"));
        QCOMPARE(f.voice.stream.Format.Type, 4);
        QCOMPARE(f.panel()->cpvSlider1()->value(), 5);
        QCOMPARE(f.host.panel(2), QStringLiteral("Sprecher: English"));
        QCOMPARE(f.host.panel(3), QStringLiteral("Sprachgeschwindigkeit: 5"));
    }

    void storedVoiceNameWinsOverItsIndex_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("selected");
        // A voice added before the chosen one moved it: the name finds it.
        QTest::newRow("moved") << "0" << "English" << "English";
        // A name no voice has any more (an older store has none): the index.
        QTest::newRow("gone") << "1" << "Pico (pico)" << "English";
        QTest::newRow("none stored") << "1" << "" << "English";
    }

    void storedVoiceNameWinsOverItsIndex()
    {
        QFETCH(QString, index);
        QFETCH(QString, name);
        QFETCH(QString, selected);
        store("Voice", index);
        store("VoiceName", name);
        ReadingFixture f;
        f.load();
        QCOMPARE(f.panel()->VoiceCB()->currentText(), selected);
        QCOMPARE(f.voice.voice.GetDescription(0), selected);
    }

    void voicesListedLaterJoinTheList_data()
    {
        QTest::addColumn<bool>("userPicks");
        QTest::addColumn<QString>("selected");
        // The stored voice was missing at the load: it is taken when it comes.
        QTest::newRow("stored voice comes") << false << "de-DE (pico)";
        // The user's own pick meanwhile stays.
        QTest::newRow("user picked meanwhile") << true << "English";
    }
    // speech-dispatcher's voices come a second after the engine's: the
    // list grows, and the stored voice is found then.
    void voicesListedLaterJoinTheList()
    {
        QFETCH(bool, userPicks);
        QFETCH(QString, selected);
        // Index 2 is one past the two voices the fixture has at load and the name fits neither, so
        // the load falls back to the first, Deutsch.
        store("Voice", "2");
        store("VoiceName", "de-DE (pico)");
        ReadingFixture f;
        f.load();
        QCOMPARE(f.panel()->VoiceCB()->currentText(), QStringLiteral("Deutsch"));
        if (userPicks) {
            // setCurrentIndex() alone looks like a choice by the program; Qt emits activated()
            // only when a user picks an entry, so the test emits it itself to make this the user's
            // pick.
            f.panel()->VoiceCB()->setCurrentIndex(1);
            emit f.panel()->VoiceCB()->activated(1);
        }
        // The longer list has to be in place before voicesChanged() is emitted. The two old voices
        // keep their places, so afterwards 3 entries are right; 5 would mean that the new list was
        // appended to the old.
        f.voice.voices = SpObjectTokens({f.voice.voices.Item(0), f.voice.voices.Item(1),
                                         SpObjectToken(QStringLiteral("spd:pico/de-DE"), QStringLiteral("de-DE (pico)"))});
        f.voice.clearCalls();
        emit f.voice.voicesChanged();
        QCOMPARE(f.panel()->VoiceCB()->count(), 3);
        QCOMPARE(f.panel()->VoiceCB()->currentText(), selected);
        QCOMPARE(f.voice.voice.GetDescription(0), selected);
        QCOMPARE(f.host.panel(2), QStringLiteral("Sprecher: ") + selected);
        // The list's own pick, not the one of the load, is stored at the close.
        QVERIFY(f.doc->close());
        QCOMPARE(stored("VoiceName"), selected);
    }

    void unusableStoredValues_data()
    {
        QTest::addColumn<QString>("voiceIndex");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("speed");
        QTest::newRow("not numbers") << "eins" << "48 kHz" << "schnell";
        // The numbers lie one step past the limits: 2 with voices 0 and 1, and 11 with a rate
        // range of -10 to 10. The format is well formed but not in the list.
        QTest::newRow("out of range") << "2" << "96kHz 16Bit Stereo" << "11";
        QTest::newRow("far out of range") << "999" << "48kHz" << "99999";
        // This format differs from a listed one only in its letter case, so the match has to be
        // exact.
        QTest::newRow("negative index") << "-1" << "48khz 16bit stereo" << "-11";
    }

    // A format or rate that cannot be used leaves its control; a voice
    // index that names no voice falls back to the first voice, which the
    // window speaks with and stores at its close.
    void unusableStoredValues()
    {
        QFETCH(QString, voiceIndex);
        QFETCH(QString, format);
        QFETCH(QString, speed);
        store("Voice", voiceIndex);
        store("VoiceFormat", format);
        store("Speed", speed);
        ReadingFixture f;
        // Values that differ from the defaults tell the fallbacks apart: the slider must take the
        // voice's 3 rather than the first-start -1, and the voice must move from the second to the
        // first rather than stay.
        f.voice.rate = 3;
        f.voice.voice = f.voice.voices.Item(1);
        frmDocument *doc = f.load();
        QCOMPARE(f.panel()->FormatCB()->currentIndex(), -1);
        QCOMPARE(f.panel()->cpvSlider1()->value(), 3);   // the voice's own rate
        QCOMPARE(f.panel()->VoiceCB()->currentIndex(), 0);
        QCOMPARE(f.voice.voice.Id(), QStringLiteral("voice/de"));
        QCOMPARE(f.host.panel(2), QStringLiteral("Sprecher: Deutsch"));
        f.text()->setText("Hallo");
        doc->SpeakBtn_Click();
        QCOMPARE(f.voice.spoken.size(), 1);
        QVERIFY(doc->close());
        // The unusable index is replaced in the store by the one in use, so the next window finds
        // a voice under it.
        QCOMPARE(stored("Voice"), QStringLiteral("0"));
    }

    void formatList()
    {
        ReadingFixture f;
        f.load();
        QComboBox *formats = f.panel()->FormatCB();
        // 36 entries are 9 sample rates with 4 variants each, in the order 8-bit mono, 8-bit
        // stereo, 16-bit mono, 16-bit stereo. Row 13 is 3 * 4 + 1, the fourth rate, 16kHz, as
        // 8-bit stereo; row 35 is 8 * 4 + 3, the ninth rate as 16-bit stereo.
        QCOMPARE(formats->count(), 36);
        for (int k = 0; k < formats->count(); ++k)
            QCOMPARE(formats->itemData(k).toInt(), 4 + k);
        QCOMPARE(formats->itemText(0), QStringLiteral("8kHz 8Bit Mono"));
        QCOMPARE(formats->itemText(7), QStringLiteral("11kHz 16Bit Stereo"));
        QCOMPARE(formats->itemText(13), QStringLiteral("16kHz 8Bit Stereo"));
        QCOMPARE(formats->itemText(35), QStringLiteral("48kHz 16Bit Stereo"));

        // The permission works on the next set, so it has to come before the stream that carries
        // the format; in the other order it would act on a later one.
        formats->setCurrentIndex(0);
        QCOMPARE(f.voice.calls, (QStringList{"setAllowAudioOutputFormatChangesOnNextSet(0)", "setAudioOutputStream(4)"}));
    }

    void noAudioOutput()
    {
        ReadingFixture f;
        f.voice.outputs = SpObjectTokens();
        // Built directly, so the count at the end takes in the calls made by the construction
        // itself; after load() the record would start empty.
        f.doc = std::make_unique<frmDocument>(&f.host, nullptr, &f.voice);
        QComboBox *outputs = f.panel()->AudioOutputCB();
        QCOMPARE(outputs->count(), 1);
        // The placeholder keeps the list from being empty, but it names no device: the list is
        // disabled, no output is set and the click handler returns false.
        QCOMPARE(outputs->itemText(0), QStringLiteral("No audio ouput object available"));
        QVERIFY(!outputs->isEnabled());
        QCOMPARE(f.voice.count("setAudioOutput"), 0);
        QVERIFY(!f.panel()->AudioOutputCB_Click());
    }

    void outputSelectionAppliesOutputThenFormat()
    {
        ReadingFixture f;
        f.voice.outputs = SpObjectTokens({{"out/a", "A"}, {"out/b", "B"}});
        f.load();
        // The format goes out again after the output, so the newly chosen output gets the selected
        // format as well; 39 is the default entry.
        f.panel()->AudioOutputCB()->setCurrentIndex(1);
        QCOMPARE(f.voice.calls, (QStringList{"setAudioOutput(out/b)", "setAllowAudioOutputFormatChangesOnNextSet(0)",
                                             "setAudioOutputStream(39)"}));
        // When the output cannot be set, the format calls that would follow are left out, so one
        // call remains.
        f.voice.failing << "setAudioOutput";
        f.voice.clearCalls();
        f.panel()->AudioOutputCB()->setCurrentIndex(0);
        QCOMPARE(f.voice.calls, QStringList{"setAudioOutput(out/a)"});
    }

    void voiceSelectionAppliesAndShowsSpeaker()
    {
        ReadingFixture f;
        f.load();
        // Here a change made by the program is enough to reach the voice, unlike the sliders,
        // which wait for a drag or a key.
        f.panel()->VoiceCB()->setCurrentIndex(1);
        QCOMPARE(f.voice.calls, QStringList{"setVoice(voice/en)"});
        QCOMPARE(f.host.panel(2), QStringLiteral("Sprecher: English"));
    }

    // The status bar speaks for the window in front: coming back to a window
    // shows its own voice and rate, not those another window showed last.
    void activationShowsTheWindowsVoiceAndRate()
    {
        ReadingFixture f;
        frmDocument *doc = f.load();
        f.panel()->VoiceCB()->setCurrentIndex(1);
        f.panel()->cpvSlider1()->setValue(-4);
        // The status bar is shared, so these texts stand for what another window wrote there. Only
        // the activation can bring up -4, as setValue() leaves the panel alone.
        f.host.statusBar.setPanelText(2, QStringLiteral("Sprecher: aus einem anderen Fenster"));
        f.host.statusBar.setPanelText(3, QStringLiteral("Sprachgeschwindigkeit: 7"));
        doc->Form_Activate();
        QCOMPARE(f.host.panel(2), QStringLiteral("Sprecher: English"));
        QCOMPARE(f.host.panel(3), QStringLiteral("Sprachgeschwindigkeit: -4"));
    }

    // Only dragging reaches the voice; track clicks and program values wait.
    void slidersRunOnlyWhileDragging()
    {
        ReadingFixture f;
        f.load();
        QSlider *rate = f.panel()->cpvSlider1();
        QSlider *volume = f.panel()->cpvSlider2();
        QCOMPARE(rate->minimum(), -10);
        QCOMPARE(rate->maximum(), 10);
        QCOMPARE(rate->pageStep(), 6);
        QCOMPARE(volume->minimum(), 0);
        QCOMPARE(volume->maximum(), 100);
        QCOMPARE(volume->pageStep(), 30);

        // Qt emits sliderMoved() only while a slider is held down. These steps move the thumbs,
        // the rate from -1 to 5 and then to 2 and the volume from 100 to 70, without a call to the
        // voice or a new panel text.
        rate->triggerAction(QAbstractSlider::SliderPageStepAdd);
        rate->setValue(2);
        volume->triggerAction(QAbstractSlider::SliderPageStepSub);
        QCOMPARE(f.voice.calls, QStringList{});
        QCOMPARE(f.host.panel(3), QStringLiteral("Sprachgeschwindigkeit: -1"));

        // Down, move, up is a drag: the move sends the value once, and letting go sends nothing
        // more.
        rate->setSliderDown(true);
        rate->setSliderPosition(7);
        rate->setSliderDown(false);
        volume->setSliderDown(true);
        volume->setSliderPosition(40);
        volume->setSliderDown(false);
        QCOMPARE(f.voice.calls, (QStringList{"setRate(7)", "setVolume(40)"}));
        QCOMPARE(f.host.panel(3), QStringLiteral("Sprachgeschwindigkeit: 7"));
    }

    // Keys move the thumb as the mouse drags it: the voice and the status
    // bar follow at once, and the window's close stores the rate.
    void keysMoveTheSlidersAsDraggingDoes()
    {
        ReadingFixture f;
        frmDocument *doc = f.load();
        QSlider *rate = f.panel()->cpvSlider1();
        QSlider *volume = f.panel()->cpvSlider2();
        // The rate starts at -1: Right adds 1 and gives 0, Page Up adds 6 and gives 6, End goes to
        // 10. The second End changes nothing and sends nothing. Page Down takes the volume from
        // 100 to 70.
        QTest::keyClick(rate, Qt::Key_Right);
        QCOMPARE(f.host.panel(3), QStringLiteral("Sprachgeschwindigkeit: 0"));
        QTest::keyClick(rate, Qt::Key_PageUp);
        QTest::keyClick(rate, Qt::Key_End);
        QTest::keyClick(rate, Qt::Key_End);   // at the end already: nothing to follow
        QTest::keyClick(volume, Qt::Key_PageDown);
        QCOMPARE(f.voice.calls, (QStringList{"setRate(0)", "setRate(6)", "setRate(10)", "setVolume(70)"}));
        QCOMPARE(f.host.panel(3), QStringLiteral("Sprachgeschwindigkeit: 10"));
        QVERIFY(doc->close());
        QCOMPARE(stored("Speed"), QStringLiteral("10"));
    }

    void check1FollowsTrayEntryAndActivation()
    {
        ReadingFixture f;
        frmDocument *doc = f.load();
        QCheckBox *box = f.panel()->Check1();
        // The load shows the box as it starts, though it does not change.
        QCOMPARE(f.host.autoReadClipboard, QList<bool>{true});
        // setChecked() tells the host but stores nothing, which is why the activation below still
        // finds no value and turns the box on again. A click or the reset writes the choice at
        // once.
        box->setChecked(false);
        QCOMPARE(f.host.autoReadClipboard, (QList<bool>{true, false}));
        QCOMPARE(doc->autoReadClipboardValue(), 0);

        // Nothing stored yet: activation takes the default "1".
        doc->Form_Activate();
        QVERIFY(box->isChecked());
        QCOMPARE(f.host.autoReadClipboard, (QList<bool>{true, false, true}));
        // Once for each activation, changed or not.
        doc->Form_Activate();
        QCOMPARE(f.host.autoReadClipboard, (QList<bool>{true, false, true, true}));

        store("AutoReadClipboard", "0");
        doc->Form_Activate();
        QVERIFY(!box->isChecked());
        store("AutoReadClipboard", "ja");
        doc->Form_Activate();
        QVERIFY(!box->isChecked());
    }

    // What the user sets in the box, by hand or by the reset, is what the
    // next activation finds: coming back from another program must not turn
    // the automatic reading on again behind the user's back.
    void userChoiceOfCheck1SurvivesActivation()
    {
        ReadingFixture f;
        frmDocument *doc = f.load();
        QCheckBox *box = f.panel()->Check1();
        QVERIFY(box->isChecked());
        // click() acts like the user's hand, unlike setChecked(), and is what gets the choice
        // stored.
        box->click();
        QCOMPARE(stored("AutoReadClipboard"), QStringLiteral("0"));
        doc->Form_Activate();
        QVERIFY(!box->isChecked());

        f.panel()->ResetBtn()->click();
        QCOMPARE(stored("AutoReadClipboard"), QStringLiteral("1"));
        doc->Form_Activate();
        QVERIFY(box->isChecked());
    }

    // The clipboard reader asks the box from its first tick, before the
    // window has ever been activated.
    void storedAutoReadHoldsBeforeTheFirstActivation()
    {
        store("AutoReadClipboard", "0");
        ReadingFixture f;
        frmDocument *doc = f.load();
        // No Form_Activate() has run here, so the value must come from the load, and the host is
        // told false once without a true before it.
        QCOMPARE(doc->autoReadClipboardValue(), 0);
        QCOMPARE(f.host.autoReadClipboard, QList<bool>{false});
    }

    void activationTurnsHighlightingOn()
    {
        ReadingFixture f;
        frmDocument *doc = f.load();
        // Reading the clipboard turns the flag off; the activation turns it on again while that
        // reading still runs.
        doc->ReadClipbdBtn_Click();
        QCOMPARE(f.reading()->isReadClipbd(), qint16(0));
        doc->Form_Activate();
        QCOMPARE(f.reading()->isReadClipbd(), qint16(1));
        // The clipboard's words are not the document's: the activation
        // during a clipboard reading highlights none of them.
        f.text()->setText(QStringLiteral("Ein Dokument, länger als der Text der Zwischenablage."));
        f.select(3, 0);
        // The word lies at 14 with length 11, which is inside the document as well, so a highlight
        // would show as a selection from 14; the caret has to stay at 3.
        emit f.voice.Word(1, 0, 14, 11);
        QCOMPARE(f.text()->SelStart(), 3);
        QCOMPARE(f.text()->SelLength(), 0);
        // A document reading after it highlights again.
        doc->SpeakBtn_Click();
        // Word positions count from where the reading began. It began at caret 3, so position 4
        // selects from 3 + 4 = 7.
        emit f.voice.Word(2, 0, 4, 8);
        QCOMPARE(f.text()->SelStart(), 7);
        QCOMPARE(f.text()->SelLength(), 8);
    }

    // Close writes the four values; the next window restores them.
    void closeWritesSettingsAndReleasesVoice()
    {
        {
            // The block ends this fixture before the second one is made, so the second window can
            // get the values only from the store.
            ReadingFixture f;
            frmDocument *doc = f.load();
            f.text()->setText("Hallo");
            doc->SpeakBtn_Click();
            f.panel()->VoiceCB()->setCurrentIndex(1);
            f.panel()->FormatCB()->setCurrentIndex(f.panel()->FormatCB()->findText("22kHz 16Bit Mono"));
            // This sends nothing to the voice, yet 4 is stored: the close takes the slider's
            // value, not the voice's rate.
            f.panel()->cpvSlider1()->setValue(4);
            f.panel()->Check1()->setChecked(false);
            f.voice.clearCalls();
            QVERIFY(doc->close());
            QCOMPARE(stored("Speed"), QStringLiteral("4"));
            QCOMPARE(stored("Voice"), QStringLiteral("1"));
            QCOMPARE(stored("VoiceName"), QStringLiteral("English"));
            QCOMPARE(stored("VoiceFormat"), QStringLiteral("22kHz 16Bit Mono"));
            QCOMPARE(stored("AutoReadClipboard"), QStringLiteral("0"));
            // The reading is stopped and the window lets go of its voice.
            QCOMPARE(f.voice.calls, QStringList{"Speak(,2)"});
            QCOMPARE(doc->Voice(), nullptr);
            f.voice.clearCalls();
            // An end that the voice reports late must not reach the closed window, and a press of
            // Speak finds no voice to use.
            emit f.voice.EndStream(1, 0);
            doc->SpeakBtn_Click();
            QVERIFY(f.voice.calls.isEmpty());
        }
        ReadingFixture g;
        g.load();
        QCOMPARE(g.panel()->VoiceCB()->currentText(), QStringLiteral("English"));
        QCOMPARE(g.panel()->FormatCB()->currentText(), QStringLiteral("22kHz 16Bit Mono"));
        QCOMPARE(g.panel()->cpvSlider1()->value(), 4);
        g.doc->Form_Activate();
        QVERIFY(!g.panel()->Check1()->isChecked());
    }

    void closeWithNothingSelectedStoresMinusOne()
    {
        ReadingFixture f;
        frmDocument *doc = f.load();
        // The list has voices here, so the empty selection is stored as it is, not held back as it
        // is before the engine is up.
        f.panel()->VoiceCB()->setCurrentIndex(-1);
        doc->close();
        QCOMPARE(stored("Voice"), QStringLiteral("-1"));
    }

    void resetRestoresDefaults()
    {
        ReadingFixture f;
        f.voice.outputs = SpObjectTokens({{"out/a", "A"}, {"out/b", "B"}});
        frmDocument *doc = f.load();
        f.text()->setText("Hallo Welt");
        doc->SpeakBtn_Click();
        // A paused reading is the hard case: the reset has to resume the voice, or it would stay
        // silent behind buttons that show idle.
        doc->PauseBtn_Click();
        VoiceSettingsPanel *p = f.panel();
        // Each setting checked below is first moved off its default, so a reset that forgets one
        // is noticed. The flags go from 11 to 11 + 64 - 8 = 67 in SAPI's values.
        p->AudioOutputCB()->setCurrentIndex(1);
        p->VoiceCB()->setCurrentIndex(1);
        p->FormatCB()->setCurrentIndex(0);
        p->cpvSlider1()->setValue(8);
        p->cpvSlider2()->setValue(20);
        p->Check1()->setChecked(false);
        p->flagBoxes()->setChecked(SpeakFlagBoxes::NLPSpeakPunc, true);
        p->flagBoxes()->setChecked(SpeakFlagBoxes::IsXML, false);
        f.buttons()->SkipTxtBox()->setText("7");
        f.voice.clearCalls();

        p->ResetBtn()->click();

        QCOMPARE(p->AudioOutputCB()->currentIndex(), 0);
        QCOMPARE(f.voice.output.Id(), QString());   // the system's default output
        QVERIFY(p->Check1()->isChecked());
        QCOMPARE(p->VoiceCB()->currentIndex(), 0);
        QCOMPARE(f.voice.voice.Id(), QStringLiteral("voice/de"));
        QCOMPARE(p->FormatCB()->currentText(), QStringLiteral("48kHz 16Bit Stereo"));
        QCOMPARE(p->cpvSlider2()->value(), 100);
        QCOMPARE(p->cpvSlider1()->value(), 0);   // not the first-start -1
        QCOMPARE(f.voice.volume, 100);
        QCOMPARE(f.voice.rate, 0);
        QCOMPARE(f.host.panel(3), QStringLiteral("Sprachgeschwindigkeit: 0"));
        QCOMPARE(f.reading()->speakFlags(), 11);
        QCOMPARE(f.buttons()->SkipTxtBox()->text(), QStringLiteral("0"));
        QVERIFY(f.voice.calls.contains("Resume"));
        // The reading goes on; only the buttons show idle.
        QVERIFY(!f.voice.calls.contains("Speak(,2)"));
        QVERIFY(!f.reading()->isSpeaking());
        QVERIFY(!f.reading()->isPaused());
        QVERIFY(!f.buttons()->PauseBtn()->isHidden());
    }

    // The engine's two hundred voices keep their order and texts; typing a
    // voice's first letters, blanks included, selects it, and the open list
    // shows enough of them to scan.
    void longVoiceListIsQuickToUse()
    {
        ReadingFixture f;
        QList<SpObjectToken> tokens;
        const QStringList others = {"English", "Español", "Français", "Italiano", "Nederlands"};
        // The names run in fours: voice i gets the letter 'A' + i / 4 and the digit i % 4. For i =
        // 48 that is 'A' + 12 = M and 0, "Deutsch M0 (de+v48)"; for 50 it is M2.
        for (int i = 0; i < 100; ++i)
            tokens.append({QStringLiteral("v/de%1").arg(i), QStringLiteral("Deutsch %1%2 (de+v%3)")
                                                                .arg(QChar(u'A' + i / 4)).arg(i % 4).arg(i)});
        for (int i = 0; i < 110; ++i)
            tokens.append({QStringLiteral("v/x%1").arg(i), QStringLiteral("%1 %2").arg(others[i % 5]).arg(i)});
        f.voice.voices = SpObjectTokens(tokens);
        f.load();
        QComboBox *list = f.panel()->VoiceCB();
        QCOMPARE(list->count(), 210);
        for (int i = 0; i < tokens.size(); ++i)
            QCOMPARE(list->itemText(i), tokens[i].GetDescription(0));

        f.doc->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.doc.get()));
        list->setFocus();
        // Lower case letters and a blank have to match: "deutsch m" finds the first M voice,
        // number 48. In a combo box the space key can also open the popup, which the check below
        // rules out.
        QTest::keyClicks(list, QStringLiteral("deutsch m"));
        QCOMPARE(list->currentText(), QStringLiteral("Deutsch M0 (de+v48)"));
        QCOMPARE(f.voice.voice.Id(), QStringLiteral("v/de48"));
        // Typed at once after the others, the "2" extends the search to "deutsch m2" rather than
        // starting a new one.
        QTest::keyClicks(list, QStringLiteral("2"));
        QCOMPARE(list->currentText(), QStringLiteral("Deutsch M2 (de+v50)"));
        QVERIFY(!list->view()->isVisible());

        list->showPopup();
        QAbstractItemView *popup = list->view();
        QTRY_VERIFY(popup->isVisible());
        const int rowHeight = popup->sizeHintForRow(0);
        QVERIFY(rowHeight > 0);
        const int fit = list->screen()->availableGeometry().height() / rowHeight;
        // Twenty rows are wanted, or one less than fit on a smaller screen. With rows of 20
        // pixels, 1000 available pixels fit 50 and ask for 20; 300 fit 15 and ask for 14.
        QVERIFY2(popup->viewport()->height() / rowHeight >= std::min(20, fit - 1),
                 qPrintable(QStringLiteral("%1 rows shown").arg(popup->viewport()->height() / rowHeight)));
        list->hidePopup();
    }
};

QTEST_MAIN(TestVoiceSettings)
#include "tst_voice_settings.moc"
