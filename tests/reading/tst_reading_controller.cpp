/*
 * Checks the reading logic of a document window against a scripted voice that records its calls
 * instead of speaking. A test starts commands through the window, its buttons or their names, and
 * plays the engine's part by emitting StartStream, Word and EndStream itself. It then compares the
 * calls the voice got, the state kept by the ReadingController, the buttons and what the host was
 * told. The expected calls depend on an empty settings store and a known clipboard text, which
 * init() restores before each test function or data row.
 */
#include "ReadingFixture.h"

#include "SpeakFlagBoxes.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
const QString Document = QStringLiteral("Hallo Welt");
const QString Clip = QStringLiteral("Aus der Ablage");
}

class TestReadingController : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        ReadingFixture::clearStore();
        // The clipboard outlives a test, so it is filled anew before each one.
        QGuiApplication::clipboard()->setText(Clip);
    }

    // The reading state machine: every state × every command and event.
    void stateMachine_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("speaking");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("speakEnabled");
        QTest::addColumn<bool>("clipEnabled");

        // The calls that precede a reading of the document. Reading the clipboard leaves the
        // volume alone, hence the shorter list below.
        const QStringList applyAll{"setVoice(voice/de)", "setRate(-1)", "setVolume(100)"};
        const QStringList applyClip{"setVoice(voice/de)", "setRate(-1)"};
        // The number after the text is the sum of the speak flags. 11 is 1 + 2 + 8: FlagsAsync,
        // PurgeBeforeSpeak and IsXML, as the flag box test below takes it apart.
        const QString speakDoc = "Speak(" + Document + ",11)";
        const QString speakClip = "Speak(" + Clip + ",11)";
        // Stop has no call of its own on the voice: it speaks an empty text with the purge flag
        // alone, which drops what is queued.
        const QString purge = "Speak(,2)";

        // The four bools follow the order of the last four columns: speaking, paused, SpeakBtn
        // enabled, ReadClipbdBtn enabled.
        struct Row { const char *from; const char *command; QStringList calls; bool s, p, speakOn, clipOn; };
        // Two patterns help to read the rows. SpeakBtn ends up disabled just after a Clipboard
        // command. ReadClipbdBtn is disabled by Pause and by Resume and stays so through later
        // Speak or stream events, until Stop enables it again. Stop while paused also sends
        // Resume, so that the voice is not left paused for the next text.
        const QList<Row> rows{
            {"idle", "Speak", applyAll + QStringList{speakDoc}, true, false, true, true},
            {"idle", "Clipboard", applyClip + QStringList{speakClip}, true, false, false, true},
            {"idle", "Pause", {"Pause"}, false, true, true, false},
            {"idle", "Resume", {"Resume"}, false, false, true, false},
            {"idle", "Stop", {purge}, false, false, true, true},
            {"idle", "StartStream", {}, true, false, true, true},
            {"idle", "EndStream", {}, false, false, true, true},

            {"speaking", "Speak", applyAll + QStringList{speakDoc}, true, false, true, true},
            {"speaking", "Clipboard", applyClip + QStringList{speakClip}, true, false, false, true},
            {"speaking", "Pause", {"Pause"}, true, true, true, false},
            {"speaking", "Resume", {"Resume"}, true, false, true, false},
            {"speaking", "Stop", {purge}, false, false, true, true},
            {"speaking", "StartStream", {}, true, false, true, true},
            {"speaking", "EndStream", {}, false, false, true, true},

            // A reading command while paused resumes instead of speaking anew.
            {"paused", "Speak", applyAll + QStringList{"Resume"}, true, false, true, false},
            {"paused", "Clipboard", applyClip + QStringList{"Resume"}, true, false, false, false},
            {"paused", "Pause", {"Pause"}, true, true, true, false},
            {"paused", "Resume", {"Resume"}, true, false, true, false},
            {"paused", "Stop", {purge, "Resume"}, false, false, true, true},
            {"paused", "StartStream", {}, true, true, true, false},
            {"paused", "EndStream", {}, false, true, true, false},

            // Paused while idle: the new text is queued, then the voice resumes.
            {"pausedIdle", "Speak", applyAll + QStringList{speakDoc, "Resume"}, true, false, true, false},
            {"pausedIdle", "Clipboard", applyClip + QStringList{speakClip, "Resume"}, true, false, false, false},
            {"pausedIdle", "Pause", {"Pause"}, false, true, true, false},
            {"pausedIdle", "Resume", {"Resume"}, false, false, true, false},
            {"pausedIdle", "Stop", {purge, "Resume"}, false, false, true, true},
            {"pausedIdle", "StartStream", {}, true, true, true, false},
            {"pausedIdle", "EndStream", {}, false, true, true, false},
        };
        // Names the rows like "paused/Stop", so a failure tells the state and the command.
        for (const Row &r : rows)
            QTest::addRow("%s/%s", r.from, r.command) << r.from << r.command << r.calls << r.s << r.p << r.speakOn << r.clipOn;
    }

    // Brings a fresh window into the state named by from with the window's own commands, applies
    // one command or voice event, and compares calls, flags and buttons with the row.
    void stateMachine()
    {
        QFETCH(QString, from);
        QFETCH(QString, command);
        QFETCH(QStringList, calls);
        QFETCH(bool, speaking);
        QFETCH(bool, paused);
        QFETCH(bool, speakEnabled);
        QFETCH(bool, clipEnabled);

        ReadingFixture f;
        frmDocument *doc = f.load();
        f.text()->setText(Document);
        f.text()->setSelStart(0);
        // "paused" passes through both conditions, first speaking and then pausing, while
        // "pausedIdle" takes just the second. "idle" takes neither.
        if (from == "speaking" || from == "paused")
            doc->SpeakBtn_Click();
        if (from == "paused" || from == "pausedIdle")
            doc->PauseBtn_Click();
        // The calls that built the starting state are not part of the expected ones.
        f.voice.clearCalls();

        // StartStream and EndStream are signals of the voice, so for them the test acts as the
        // engine; the other names are commands of the window.
        if (command == "Speak")
            doc->SpeakBtn_Click();
        else if (command == "Clipboard")
            doc->ReadClipbdBtn_Click();
        else if (command == "Pause")
            doc->PauseBtn_Click();
        else if (command == "Resume")
            doc->PauseBtn1_Click();
        else if (command == "Stop")
            doc->StopBtn_Click();
        else if (command == "StartStream")
            emit f.voice.StartStream(1, 0);
        else if (command == "EndStream")
            emit f.voice.EndStream(1, 0);

        QCOMPARE(f.voice.calls, calls);
        QCOMPARE(f.reading()->isSpeaking(), speaking);
        QCOMPARE(f.reading()->isPaused(), paused);
        QCOMPARE(f.buttons()->SpeakBtn()->isEnabled(), speakEnabled);
        QCOMPARE(f.readClipbdBtn()->isEnabled(), clipEnabled);
        // The remaining buttons need no columns, since their state follows from speaking and
        // paused.
        QCOMPARE(f.buttons()->StopBtn()->isEnabled(), speaking);
        QCOMPARE(f.buttons()->PauseBtn()->isEnabled(), speaking);
        // PauseBtn and PauseBtn1 take turns: one is hidden exactly when the other is not.
        QCOMPARE(f.buttons()->PauseBtn()->isHidden(), paused);
        QCOMPARE(f.buttons()->PauseBtn1()->isHidden(), !paused);
        QCOMPARE(f.buttons()->SkipBtn()->isEnabled(), speaking && !paused);
        // SkipBtn keeps its enabled state up to date although it is not shown.
        QVERIFY(f.buttons()->SkipBtn()->isHidden());
        // The surfaces outside the window show the same state.
        QCOMPARE(f.host.readingStates.last(), qMakePair(speaking, paused));
    }

    // A long document goes to the voice in windows from the caret on, each
    // its own stream, the next queued as one starts; the reading ends with
    // the last window, and the words of each are highlighted in place.
    void longDocumentIsReadInWindows()
    {
        QString document;
        // Each seventh sentence ends its line, so the windows meet both blanks and line breaks as
        // places to end.
        for (int i = 0; document.size() < 200000; ++i)
            document += QStringLiteral("Satz Nummer %1 steht hier.%2").arg(i).arg(i % 7 == 6 ? "\n" : " ");
        ReadingFixture f;
        frmDocument *doc = f.load();
        f.text()->setText(document);
        // Taken from the box and not from document, because Text() gives a line break as two
        // characters. The caret position 1000 counts in the same way.
        const QString expected = f.text()->Text().mid(1000);
        f.select(1000, 0);
        doc->SpeakBtn_Click();
        QCOMPARE(f.voice.spoken.size(), 1);
        QCOMPARE(f.voice.lastFlags, 11);
        // The most characters a single window may hold.
        QVERIFY(f.voice.spoken.first().size() <= 32768);
        QVERIFY(expected.startsWith(f.voice.spoken.first()));

        int stream = 1;
        int base = 1000;
        // The bound of 100 ends the loop if the chain of windows never came to a stop; the check
        // after the loop then fails.
        while (f.reading()->isSpeaking() && stream < 100) {
            // The next window is queued in answer to this signal, so spoken can grow here, ahead
            // of the end of the current stream.
            emit f.voice.StartStream(stream, 0);
            const QString window = f.voice.spoken.at(stream - 1);
            // A word in the middle of this window, highlighted where it stands.
            const int word = int(window.indexOf(QStringLiteral("Nummer"), window.size() / 2));
            // The voice counts from the start of its own window, the text box from the start of
            // the document. A word at 200 in the first window must be marked at 1000 + 200 = 1200.
            emit f.voice.Word(stream, 0, word, 6);
            QCOMPARE(f.text()->SelStart(), base + word);
            QCOMPARE(f.text()->SelText(), QStringLiteral("Nummer"));
            // More windows than the current stream number means that a successor was queued. The
            // last window has none and may end anywhere.
            if (f.voice.spoken.size() > stream) {
                QCOMPARE(f.voice.lastFlags, 9);   // queued, not purging
                // A window ends after a sentence or a paragraph.
                QVERIFY2(window.endsWith(QLatin1Char(' ')) || window.endsWith(QLatin1Char('\n')), qPrintable(window.right(20)));
            }
            emit f.voice.EndStream(stream, 0);
            // The next window begins where this one ended, so its length moves the base for the
            // highlights.
            base += int(window.size());
            ++stream;
        }
        QVERIFY(!f.reading()->isSpeaking());
        // At least 199000 characters are left after the caret. At 32768 a window that makes seven
        // or more, well above the bound.
        QVERIFY(f.voice.spoken.size() > 3);
        // Joined again, the windows give the text from the caret on, with nothing lost, repeated
        // or altered at the seams.
        QCOMPARE(f.voice.spoken.join(QString()), expected);

        // Stop ends the chain: a window that still starts queues no other.
        f.select(0, 0);
        doc->SpeakBtn_Click();
        // Taken after Speak, so it already includes the first window of the new reading.
        const int before = int(f.voice.spoken.size());
        doc->StopBtn_Click();
        // Plays a stream start that arrives late, after Stop. The count must not rise beyond the
        // one entry Stop made.
        emit f.voice.StartStream(stream, 0);
        QCOMPARE(f.voice.spoken.size(), before + 1);   // Stop's own empty text
        QCOMPARE(f.voice.spoken.last(), QString());
    }

    void speakTakesSelectionOrRestOfText_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<int>("selectedAfter");
        const QString line = QStringLiteral("Eins zwei drei");
        // The text has 14 characters; from the caret at 5 the rest, "zwei drei", is 9 long and
        // gets selected.
        QTest::newRow("caret in the text") << line << 5 << 0 << "zwei drei" << 9;
        QTest::newRow("selection") << line << 5 << 4 << "zwei" << 4;
        // At position 14 nothing follows, yet an empty text still goes to the voice and the window
        // counts as speaking. An empty box behaves differently, as tested further down.
        QTest::newRow("caret at the end") << line << 14 << 0 << "" << 0;
        // The line break goes out as two characters: 4 + 2 + 9 = 15, which is also the length of
        // the selection.
        QTest::newRow("across a line break") << "Eins\nzwei drei" << 0 << 0 << "Eins\r\nzwei drei" << 15;
    }

    void speakTakesSelectionOrRestOfText()
    {
        QFETCH(QString, document);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, spoken);
        QFETCH(int, selectedAfter);

        ReadingFixture f;
        frmDocument *doc = f.load();
        f.text()->setText(document);
        f.select(start, length);
        doc->SpeakBtn_Click();

        QCOMPARE(f.voice.spoken, QStringList{spoken});
        QCOMPARE(f.voice.lastFlags, 11);
        // Speaking must not move the start: both the stored position and the selection stay where
        // the caret was.
        QCOMPARE(f.reading()->position(), start);
        QCOMPARE(f.text()->SelStart(), start);
        QCOMPARE(f.text()->SelLength(), selectedAfter);
        QCOMPARE(f.host.panel(1), QStringLiteral("Sprechen... "));
        QVERIFY(f.reading()->isSpeaking());
    }

    void speakWithEmptyBoxDoesNothingVisible()
    {
        ReadingFixture f;
        frmDocument *doc = f.load();
        // Both values are kept to show that the command leaves them as they were.
        const QString status = f.host.panel(1);
        const int states = f.host.readingStates.size();
        doc->SpeakBtn_Click();

        // Voice, rate and volume are applied, but nothing is spoken or shown.
        QCOMPARE(f.voice.calls, (QStringList{"setVoice(voice/de)", "setRate(-1)", "setVolume(100)"}));
        QCOMPARE(f.host.panel(1), status);
        QCOMPARE(f.host.readingStates.size(), states);
        QVERIFY(!f.reading()->isSpeaking());
    }

    void speakFailureShowsNotSpeakingKeepingPause_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("voiceSelected");
        QTest::newRow("no voice entry selected") << "" << false;
        QTest::newRow("engine refuses the text") << "Speak" << true;
        // The rate is set before the text is spoken, so its refusal has to stop the command before
        // any text goes out.
        QTest::newRow("engine refuses the rate") << "setRate" << true;
    }

    void speakFailureShowsNotSpeakingKeepingPause()
    {
        QFETCH(QString, failing);
        QFETCH(bool, voiceSelected);
        ReadingFixture f;
        frmDocument *doc = f.load();
        f.text()->setText(Document);
        // The pause is there to be preserved: a failed command must neither lift it nor send
        // Resume.
        doc->PauseBtn_Click();   // paused while idle
        if (!voiceSelected)
            f.panel()->VoiceCB()->setCurrentIndex(-1);
        f.voice.failing << failing;
        // Pausing has been recorded as well and would blur the check of the calls.
        f.voice.clearCalls();
        doc->SpeakBtn_Click();

        QVERIFY(f.voice.spoken.isEmpty());
        QVERIFY(!f.voice.calls.contains("Resume"));
        // Not speaking but still paused, the same state as before the command.
        QCOMPARE(f.host.readingStates.last(), qMakePair(false, true));
        QVERIFY(f.host.panel(1) != QStringLiteral("Sprechen... "));
    }

    void clipboardReadingTakesClipboardWithoutVolume()
    {
        ReadingFixture f;
        frmDocument *doc = f.load();
        f.text()->setText(Document);
        // Selects "Welt" to show that the selection does not matter: the clipboard text is what
        // goes out.
        f.select(6, 4);
        // Index -1 leaves the combo box without a selection. Reading the document fails in that
        // case, reading the clipboard does not.
        f.panel()->VoiceCB()->setCurrentIndex(-1);
        doc->ReadClipbdBtn_Click();

        // Without a selected voice the engine's voice reads all the same.
        QCOMPARE(f.voice.calls, (QStringList{"setRate(-1)", "Speak(" + Clip + ",11)"}));
        QCOMPARE(f.reading()->isReadClipbd(), qint16(0));
        // The caret's place in the document is still recorded, though the text comes from
        // elsewhere.
        QCOMPARE(f.reading()->position(), 6);
        QCOMPARE(f.host.panel(1), QStringLiteral("Zwischenablage vorlesen... "));
        QVERIFY(!f.buttons()->SpeakBtn()->isEnabled());
        // The end of the stream enables Lesen again.
        emit f.voice.EndStream(1, 0);
        QVERIFY(f.buttons()->SpeakBtn()->isEnabled());
    }

    void buttonsCallTheCommands()
    {
        ReadingFixture f;
        f.load();
        f.text()->setText(Document);
        f.buttons()->SpeakBtn()->click();
        f.buttons()->PauseBtn()->click();
        f.buttons()->PauseBtn1()->click();
        f.buttons()->StopBtn()->click();
        // The order of the clicks matters, because click() does nothing on a disabled button.
        // Pause disables this one, and the Stop just before enables it again and ends the reading,
        // so the clipboard is spoken and not merely resumed.
        f.readClipbdBtn()->click();
        // The filter drops the setVoice, setRate and setVolume calls, leaving the calls that show
        // which command ran.
        QCOMPARE(f.voice.calls.filter(QRegularExpression("^(Speak|Pause|Resume)")),
                 (QStringList{"Speak(" + Document + ",11)", "Pause", "Resume", "Speak(,2)", "Speak(" + Clip + ",11)"}));
    }

    void commandsByName()
    {
        ReadingFixture f;
        frmDocument *doc = f.load();
        f.text()->setText(Document);
        // The names are looked up at run time, so renaming one of these slots still compiles;
        // invokeMethod then returns false and the name is printed.
        for (const char *name : {"SpeakBtn_Click", "PauseBtn_Click", "PauseBtn1_Click", "StopBtn_Click", "ReadClipbdBtn_Click"})
            QVERIFY2(QMetaObject::invokeMethod(doc, name), name);
        // Speak and ReadClipbd give one call each, and the third is the empty text Stop sends.
        QCOMPARE(f.voice.count("Speak"), 3);
        QCOMPARE(doc->property("view_status").toInt(), 1);
    }

    void skipReadsTheCountBox_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("number") << "3" << QStringList{"Skip(Sentence,3)"};
        QTest::newRow("not a number") << "drei" << QStringList{};
        // 40000 lies above 32767, the largest signed 16-bit number, and must lead to no call
        // rather than to a wrapped count.
        QTest::newRow("beyond 16 bits") << "40000" << QStringList{};
    }

    void skipReadsTheCountBox()
    {
        QFETCH(QString, count);
        QFETCH(QStringList, calls);
        ReadingFixture f;
        f.load();
        f.buttons()->SkipTxtBox()->setText(count);
        // Calls the handler directly, as no reading is running and the hidden button is disabled
        // then. Unlike the sentence keys, this command does not ask for a reading.
        f.reading()->SkipBtn_Click();
        QCOMPARE(f.voice.calls, calls);
    }

    // The sentence keys: only a reading (running or paused) is moved, the
    // clipboard's as well as the document's.
    void sentenceKeysMoveOnlyAReading()
    {
        ReadingFixture f;
        frmDocument *doc = f.load();
        f.text()->setText(Document);
        doc->PreviousSentence();
        doc->NextSentence();
        QCOMPARE(f.voice.count("Skip"), 0);

        // A reading of the clipboard is used, since its text is not the one in the box.
        doc->ReadClipbdBtn_Click();
        f.voice.clearCalls();
        doc->PreviousSentence();
        doc->PauseBtn_Click();
        doc->NextSentence();
        // -1 goes back a sentence and 1 forward. Moving while paused sends no Resume, so the voice
        // stays paused.
        QCOMPARE(f.voice.calls, (QStringList{"Skip(Sentence,-1)", "Pause", "Skip(Sentence,1)"}));

        // The end of the stream ends the reading while the pause remains, so being paused alone
        // must not let the keys through.
        emit f.voice.EndStream(1, 0);
        f.voice.clearCalls();
        doc->NextSentence();
        QVERIFY(f.voice.calls.isEmpty());
    }

    void setFlagBit_data()
    {
        QTest::addColumn<int>("checked");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("result");
        QTest::newRow("set") << 1 << 8 << 4 << 12;
        QTest::newRow("set already set") << 1 << 12 << 4 << 12;
        // A check state other than 0 sets the bits, negative values included.
        QTest::newRow("any non-zero sets") << -1 << 0 << 64 << 64;
        // 15 without the bit 4 is 11; the other bits stay as they are.
        QTest::newRow("clear") << 0 << 15 << 4 << 11;
        // A mask may hold several bits: 96 is 64 + 32, and 127 - 96 = 31.
        QTest::newRow("clear several") << 0 << 127 << 96 << 31;
    }

    void setFlagBit()
    {
        QFETCH(int, checked);
        QFETCH(int, flags);
        QFETCH(int, mask);
        QFETCH(int, result);
        QCOMPARE(SpeakFlagBoxes::SetFlagBit(checked, flags, mask), result);
    }

    // Each flag box recomputes the flags from the load value 11.
    void flagBoxes_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("flags");
        // 11 - 1 = 10. The rows below work alike: 11 - 2 = 9, 11 + 4 = 15, 11 + 32 = 43 and 11 +
        // 64 = 75.
        QTest::newRow("FlagsAsync off") << int(SpeakFlagBoxes::FlagsAsync) << false << 10;
        QTest::newRow("PurgeBeforeSpeak off") << int(SpeakFlagBoxes::PurgeBeforeSpeak) << false << 9;
        QTest::newRow("IsFilename on") << int(SpeakFlagBoxes::IsFilename) << true << 15;
        // Two bits change with this box: 8 goes and 16 comes, so 11 - 8 + 16 = 19.
        QTest::newRow("IsXML off sets not-XML") << int(SpeakFlagBoxes::IsXML) << false << 19;
        QTest::newRow("PersistXML on") << int(SpeakFlagBoxes::PersistXML) << true << 43;
        QTest::newRow("NLPSpeakPunc on") << int(SpeakFlagBoxes::NLPSpeakPunc) << true << 75;
    }

    void flagBoxes()
    {
        QFETCH(int, box);
        QFETCH(bool, checked);
        QFETCH(int, flags);
        ReadingFixture f;
        f.load();
        SpeakFlagBoxes *boxes = f.panel()->flagBoxes();
        QCOMPARE(f.reading()->speakFlags(), 11);
        // The boxes are not shown, yet they still determine the flags when set from code.
        QVERIFY(boxes->isHidden());
        boxes->setChecked(SpeakFlagBoxes::Box(box), checked);
        QCOMPARE(f.reading()->speakFlags(), flags);
        // Switching back must restore 11 exactly. For IsXML that means taking the 16 out again as
        // well as putting the 8 back.
        boxes->setChecked(SpeakFlagBoxes::Box(box), !checked);
        QCOMPARE(f.reading()->speakFlags(), 11);
    }

    void readingUnchecksIsFilename()
    {
        ReadingFixture f;
        frmDocument *doc = f.load();
        f.text()->setText(Document);
        f.panel()->flagBoxes()->setChecked(SpeakFlagBoxes::IsFilename, true);
        doc->SpeakBtn_Click();
        // Speaking clears the box after the text was handed over, so the setting holds for one
        // reading.
        QVERIFY(!f.panel()->flagBoxes()->isChecked(SpeakFlagBoxes::IsFilename));
        // 11 + 4 = 15. If the box were cleared before the call, 11 would arrive here.
        QCOMPARE(f.voice.lastFlags, 15);   // the box was still checked when the text went out
        QCOMPARE(f.reading()->speakFlags(), 11);
    }
};

// Creates the application object that the widgets and the clipboard need.
QTEST_MAIN(TestReadingController)
#include "tst_reading_controller.moc"
