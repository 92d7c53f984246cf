#include "WaveFixture.h"

#include "AppFolder.h"
#include "PanelStatusBar.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QSignalSpy>
#include <QtTest>

#include <sndfile.h>

namespace {

// 26 characters: the first sentence fills 0 to 11, the space is at 12 and the second sentence
// starts at 13. The positions and lengths in the save rows rest on this.
const QString Text = QStringLiteral("Erster Satz. Zweiter Satz.");

// A file that cannot be opened gives the same empty result as an empty file, so compare with text
// that is not empty.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What is in the folder besides the names given.
QStringList otherFiles(const QString &dir, const QStringList &expected)
{
    // Hidden files are listed too, so a leftover temporary file with a leading dot is noticed.
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : expected)
        names.removeAll(name);
    // Expected names that are absent are not reported; a test checks separately that its file
    // exists.
    return names;
}

} // namespace

// The four wave-file commands of a document window on a scripted voice:
// their dialogs, the order of a save, its failures and its cancelling.
class TestWaveCommands : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row, so settings stored by one row cannot change the
    // window loaded by the next.
    void init() { WaveFixture::clearStore(); }

    // Each command prepares its dialog as its table row says; cancelled,
    // it changes nothing the user sees (the play command sets the buttons
    // to not speaking).
    void dialogs_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("nameFilters");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("overwritePrompt");
        QTest::addColumn<int>("fileMode");

        const QStringList wave{"All Files (*.*)", "Wave Files (*.wav)"};
        // Must be the name dialogs() puts into FileName beforehand. Only the play command is
        // expected to offer it again: the saves start with an empty name and the voice sample with
        // its own.
        const QString left = QStringLiteral("/tmp/zuletzt.wav");
        QTest::newRow("save document") << "SpeaktofileBtn_Click" << int(ComDlg::Save) << "Save to a Wave File" << 34818
                                       << wave << "" << true << int(QFileDialog::AnyFile);
        QTest::newRow("save clipboard") << "DockSaveToWave_Click" << int(ComDlg::Save) << "in WAV-Datei speichern" << 34818
                                        << wave << "" << true << int(QFileDialog::AnyFile);
        QTest::newRow("play wave file") << "Play_Click" << int(ComDlg::Open) << "Speak a Wave File" << 6144 << wave << left
                                        << false << int(QFileDialog::ExistingFile);
        // The space before "MP3" belongs to the expected filter, as the lists are compared
        // character by character.
        QTest::newRow("voice sample") << "hearsamles_Click" << int(ComDlg::Open) << "Open a sample music file" << 6144
                                      << (wave + QStringList{" MP3 Files (*.mp3)"}) << AppFolder::file("\\smp1.wav")
                                      << false << int(QFileDialog::ExistingFile);
    }
    void dialogs()
    {
        QFETCH(QString, command);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(int, flags);
        QFETCH(QStringList, nameFilters);
        QFETCH(QString, preset);
        QFETCH(bool, overwritePrompt);
        QFETCH(int, fileMode);

        WaveFixture f;
        frmDocument *doc = f.load();
        f.text()->setText(Text);
        f.select(3, 4);
        f.host.statusBar.setStatusText(QStringLiteral("vorher"));
        // Together with the selection and status text above, this gives the window a state that a
        // cancelled command could disturb. The states and calls the pause itself produced are
        // cleared next, so that only the command's own remain to be compared.
        f.reading()->PauseBtn_Click();   // paused while idle
        f.host.readingStates.clear();
        f.voice.clearCalls();
        // The name the last use left.
        f.commands()->comDlg().FileName = QStringLiteral("/tmp/zuletzt.wav");

        // Called by name, as the row gives it. The window lives in this thread, so the call is
        // direct and the command is over on return; a name that is no slot of the window makes
        // invokeMethod return false.
        QVERIFY(QMetaObject::invokeMethod(doc, command.toLatin1().constData()));
        QCOMPARE(f.dialogs.size(), 1);
        const WaveFixture::Shown &shown = f.dialogs.first();
        QCOMPARE(int(shown.kind), kind);
        QCOMPARE(shown.title, title);
        QCOMPARE(shown.flags, flags);
        // The index counts from 1: 2 selects the second filter, "Wave Files (*.wav)", which the
        // selected name filter below confirms.
        QCOMPARE(shown.filterIndex, 2);
        QCOMPARE(shown.nameFilters, nameFilters);
        QCOMPARE(shown.selectedNameFilter, QStringLiteral("Wave Files (*.wav)"));
        QCOMPARE(shown.fileName, preset);
        // Qt's option is worded the other way round, so a prompt is expected where
        // DontConfirmOverwrite is not set.
        QCOMPARE(!shown.options.testFlag(QFileDialog::DontConfirmOverwrite), overwritePrompt);
        QCOMPARE(int(shown.fileMode), fileMode);

        // Cancelled: nothing spoken, written or shown.
        QVERIFY(f.messages.isEmpty());
        QVERIFY(f.host.helpdocs.isEmpty());
        QCOMPARE(f.voice.count("Speak"), 0);
        QCOMPARE(f.voice.count("setAudioOutputStream"), 0);
        QCOMPARE(f.host.statusBar.statusText(), QStringLiteral("vorher"));
        QCOMPARE(f.text()->SelStart(), 3);
        QCOMPARE(f.text()->SelLength(), 4);
        QVERIFY(!f.isFilenameChecked());
        QVERIFY(!QGuiApplication::overrideCursor());
        if (command == QLatin1String("Play_Click"))
            QCOMPARE(f.host.readingStates, (QList<QPair<bool, bool>>{{false, true}}));
        else
            QVERIFY(f.host.readingStates.isEmpty());
    }

    // A save in its order: the voice and rate, the dialog, "Bitte
    // warten...", the file stream in the selected format as the voice's
    // output, the text spoken, the wait, the output back, the status and
    // the message. The text saved stays selected.
    void saveWritesTheDocumentsSpeech_data()
    {
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("the selection") << 0 << 12 << "Erster Satz." << 12;
        QTest::newRow("no selection: from the caret to the end") << 13 << 0 << "Zweiter Satz." << 13;
        QTest::newRow("caret at the end: nothing") << int(Text.size()) << 0 << "" << 0;
    }
    void saveWritesTheDocumentsSpeech()
    {
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, spoken);
        QFETCH(int, selectedAfter);

        WaveFixture f;
        // Selecting the rest of the text shows its line in the status
        // text, which must still say to wait.
        f.host.showsLineNumber = true;
        frmDocument *doc = f.load();
        f.text()->setText(Text);
        f.panel()->FormatCB()->setCurrentIndex(f.panel()->FormatCB()->findText(QStringLiteral("11kHz 8Bit Stereo")));
        f.select(selStart, selLength);
        f.voice.clearCalls();
        const QString path = f.file(QStringLiteral("rede.wav"));
        f.answers << path;
        // The first wait finds the speech still running.
        f.voice.failing << QStringLiteral("WaitUntilDone");
        QStringList statusWhileSaving;
        QStringList callsWhileSaving;
        connect(f.commands(), &WaveFileCommands::saveProgress, this, [&] {
            statusWhileSaving << f.host.statusBar.statusText();
            callsWhileSaving = f.voice.calls;
            f.voice.failing.clear();
        });

        doc->SpeaktofileBtn_Click();
        QVERIFY(f.saveEnded());

        QCOMPARE(statusWhileSaving.value(0), QStringLiteral("Bitte warten..."));
        const QStringList before{"setVoice(voice/de)", "setRate(-1)", "setAllowAudioOutputFormatChangesOnNextSet(0)",
                                 "setAudioOutputStream(9)", "Speak(" + spoken + ",11)", "WaitUntilDone(40)"};
        QCOMPARE(callsWhileSaving, before);
        QCOMPARE(f.voice.calls.mid(before.size() + 1),
                 (QStringList{"setAudioOutput(out/default)", "setAllowAudioOutputFormatChangesOnNextSet(0)",
                              "setAudioOutputStream(9)"}));
        QCOMPARE(f.host.statusBar.statusText(), QStringLiteral("WAV erfolgreich geschrieben"));
        QCOMPARE(f.messages.size(), 1);
        QCOMPARE(f.messages.first().icon, QMessageBox::Information);
        QCOMPARE(f.messages.first().title, QStringLiteral("File Saved"));
        QCOMPARE(f.messages.first().text, QStringLiteral("WAV erfolgreich geschrieben!"));
        QCOMPARE(f.text()->SelStart(), selStart);
        QCOMPARE(f.text()->SelLength(), selectedAfter);
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!f.commands()->isSaving());

        // The scripted voice writes nothing: a WAV file of the format, empty.
        SF_INFO info{};
        SNDFILE *sound = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        QVERIFY2(sound, sf_strerror(nullptr));
        sf_close(sound);
        QCOMPARE(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
        QCOMPARE(info.samplerate, 11025);
        QCOMPARE(info.channels, 2);
        QCOMPARE(info.frames, sf_count_t(0));
        QCOMPARE(otherFiles(f.dir.path(), {"rede.wav"}), QStringList());
    }

    void aVoiceThatCannotWriteFilesOffersTheEngineVoice_data()
    {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("taken") << true << true;
        QTest::newRow("declined") << true << false;
        QTest::newRow("none of the language") << false << false;
    }
    // speech-dispatcher plays its speech and hands none back: the save
    // offers espeak-ng's voice of the language, and only with it is a
    // file asked for and written.
    void aVoiceThatCannotWriteFilesOffersTheEngineVoice()
    {
        QFETCH(bool, offered);
        QFETCH(bool, accepted);
        WaveFixture f;
        f.voice.voices = SpObjectTokens({SpObjectToken(QStringLiteral("voice/de"), QStringLiteral("Deutsch (de)")),
                                         SpObjectToken(QStringLiteral("spd:pico/de-DE"), QStringLiteral("de-DE (pico)"))});
        f.voice.playOnlyVoices << QStringLiteral("spd:pico/de-DE");
        if (offered)
            f.voice.fileVoice = f.voice.voices.Item(0);
        frmDocument *doc = f.load();
        QStringList questions;
        f.commands()->setQuestion([&](const QString &, const QString &text) {
            questions << text;
            return accepted;
        });
        f.panel()->VoiceCB()->setCurrentIndex(1);
        f.text()->setText(Text);
        f.select(0, 12);
        const QString path = f.file(QStringLiteral("rede.wav"));
        f.answers << path;
        f.voice.clearCalls();

        doc->SpeaktofileBtn_Click();

        QCOMPARE(f.voice.calls.value(0), QStringLiteral("setVoice(spd:pico/de-DE)"));
        if (!offered) {
            QCOMPARE(questions.size(), 0);
            QCOMPARE(f.messages.size(), 1);
            QVERIFY(f.messages.first().text.contains(QStringLiteral("speech-dispatcher kann nicht in eine Datei sprechen")));
        } else {
            QCOMPARE(questions.size(), 1);
            QVERIFY(questions.first().contains(QStringLiteral("\"de-DE (pico)\" kommt von speech-dispatcher")));
            QVERIFY(questions.first().contains(QStringLiteral("\"Deutsch (de)\"")));
        }
        const bool written = offered && accepted;
        QCOMPARE(f.dialogs.size(), written ? 1 : 0);
        QCOMPARE(QFile::exists(path), written);
        QCOMPARE(f.voice.calls.contains(QStringLiteral("Speak(Erster Satz.,11)")), written);
        if (written)
            QCOMPARE(f.voice.calls.indexOf(QStringLiteral("setVoice(voice/de)")), 2);   // after the rate
    }

    // While the document is read, the selection is the reading's word, not
    // the user's: the save takes the text from that word to the end, as
    // from a caret there.
    void saveDuringAReadingTakesTheRestOfTheText()
    {
        WaveFixture f;
        frmDocument *doc = f.load();
        f.text()->setText(Text);
        f.select(0, 0);
        doc->SpeakBtn_Click();
        QVERIFY(f.reading()->isSpeaking());
        emit f.voice.Word(f.voice.nextStream - 1, 0, 13, 7);   // "Zweiter"
        QCOMPARE(f.text()->SelText(), QStringLiteral("Zweiter"));
        f.voice.clearCalls();
        f.answers << f.file(QStringLiteral("rede.wav"));

        doc->SpeaktofileBtn_Click();
        QVERIFY(f.saveEnded());

        QCOMPARE(f.voice.spoken, QStringList{QStringLiteral("Zweiter Satz.")});
        QCOMPARE(f.text()->SelStart(), 13);
        QCOMPARE(f.text()->SelLength(), 13);
        QCOMPARE(f.messages.size(), 1);
        QVERIFY(!f.reading()->isSpeaking());
    }

    // The clipboard's save speaks the clipboard's text whatever the view,
    // with no status texts and its own message.
    void saveWritesTheClipboardsSpeech_data()
    {
        QTest::addColumn<int>("view");
        QTest::newRow("text view") << 1;
        QTest::newRow("web view") << 2;
    }
    void saveWritesTheClipboardsSpeech()
    {
        QFETCH(int, view);
        WaveFixture f;
        frmDocument *doc = f.load();
        f.text()->setText(Text);
        f.select(0, 5);
        doc->setView_status(qint16(view));
        f.host.statusBar.setStatusText(QStringLiteral("vorher"));
        f.answers << f.file(QStringLiteral("ablage.wav"));

        doc->DockSaveToWave_Click();
        QVERIFY(f.saveEnded());

        QCOMPARE(f.voice.spoken, QStringList{f.clipboard});
        QCOMPARE(f.host.statusBar.statusText(), QStringLiteral("vorher"));
        QCOMPARE(f.messages.size(), 1);
        QCOMPARE(f.messages.first().title, QStringLiteral("File Saved"));
        QCOMPARE(f.messages.first().text, QStringLiteral("WAV erfolgreich geschrieben "));
        QCOMPARE(f.text()->SelLength(), 5);
        QVERIFY(QFile::exists(f.file(QStringLiteral("ablage.wav"))));
    }

    // A failed save gives the voice its output back once it was taken,
    // leaves no file behind and says so only where the file is at stake.
    void failedSave_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("unwritable");
        QTest::addColumn<bool>("outputTaken");
        QTest::addColumn<bool>("message");
        QTest::newRow("no voice applied") << "setVoice" << false << false << false;
        QTest::newRow("the voice refuses the stream") << "setAudioOutputStream" << false << false << false;
        QTest::newRow("Speak fails") << "Speak" << false << true << false;
        QTest::newRow("the file cannot be made") << "" << true << false << true;
    }
    void failedSave()
    {
        QFETCH(QString, failing);
        QFETCH(bool, unwritable);
        QFETCH(bool, outputTaken);
        QFETCH(bool, message);

        WaveFixture f;
        frmDocument *doc = f.load();
        f.text()->setText(Text);
        f.host.statusBar.setStatusText(QStringLiteral("vorher"));
        const QString path = unwritable ? f.file(QStringLiteral("fehlt/rede.wav")) : f.file(QStringLiteral("rede.wav"));
        f.answers << path;
        if (!failing.isEmpty())
            f.voice.failing << failing;

        doc->SpeaktofileBtn_Click();
        QVERIFY(f.saveEnded());

        QVERIFY(!QFile::exists(path));
        QCOMPARE(otherFiles(f.dir.path(), {}), QStringList());
        QCOMPARE(f.voice.count("setAudioOutput"), outputTaken ? 1 : 0);
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!f.commands()->isSaving());
        if (failing == QLatin1String("setVoice")) {
            QVERIFY(f.dialogs.isEmpty());
        } else {
            QCOMPARE(f.host.statusBar.statusText(), QStringLiteral("vorher"));
        }
        QCOMPARE(f.messages.size(), message ? 1 : 0);
        if (message) {
            QCOMPARE(f.messages.first().icon, QMessageBox::Warning);
            QVERIFY2(f.messages.first().text.contains(path), qPrintable(f.messages.first().text));
        }
    }

    // The save waits for its speech in the program's own event loop, not
    // in one of its own: the command returns at once, and the save ends
    // once the speech is written.
    void theSaveRunsOnAfterItsCommand()
    {
        WaveFixture f;
        frmDocument *doc = f.load();
        f.text()->setText(Text);
        const QString path = f.file(QStringLiteral("rede.wav"));
        f.answers << path;
        f.voice.failing << QStringLiteral("WaitUntilDone");
        QSignalSpy finished(f.commands(), &WaveFileCommands::saveFinished);

        doc->SpeaktofileBtn_Click();

        QVERIFY(f.commands()->isSaving());
        QCOMPARE(f.voice.spoken, QStringList{Text});
        QVERIFY(finished.isEmpty());
        QVERIFY(f.messages.isEmpty());
        f.voice.failing.clear();
        QVERIFY(finished.wait());
        QVERIFY(!f.commands()->isSaving());
        QCOMPARE(f.messages.size(), 1);
        QCOMPARE(f.messages.first().title, QStringLiteral("File Saved"));
        QVERIFY(QFile::exists(path));
    }

    // Cancelling a running save stops its speech, gives the voice its output
    // back and leaves a file it was to replace as it was.
    void cancelledSaveKeepsTheOldFile()
    {
        WaveFixture f;
        frmDocument *doc = f.load();
        f.text()->setText(Text);
        const QString path = f.file(QStringLiteral("rede.wav"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("die alte Datei");
        old.close();
        f.answers << path;
        f.voice.failing << QStringLiteral("WaitUntilDone");   // never done
        int rounds = 0;
        connect(f.commands(), &WaveFileCommands::saveProgress, this, [&] {
            if (++rounds == 3)
                f.commands()->cancelSave();
        });

        doc->SpeaktofileBtn_Click();
        QVERIFY(f.saveEnded());

        QCOMPARE(rounds, 3);
        QCOMPARE(contents(path), QByteArray("die alte Datei"));
        QCOMPARE(otherFiles(f.dir.path(), {"rede.wav"}), QStringList());
        const int spoke = f.voice.calls.indexOf("Speak(" + Text + ",11)");
        const int purged = f.voice.calls.indexOf("Speak(,2)");
        const int output = f.voice.calls.indexOf("setAudioOutput(out/default)");
        QVERIFY(spoke >= 0 && purged > spoke && output > purged);
        QVERIFY(f.messages.isEmpty());
        QCOMPARE(f.host.readingStates.last(), qMakePair(false, false));
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!f.commands()->isSaving());
    }

    // The progress dialog comes up while a save runs, blocks the rest of the
    // program and cancels it.
    void progressDialogCancelsTheSave_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Abbrechen") << "button";
        QTest::newRow("the Escape key") << "escape";
        QTest::newRow("closing the dialog") << "close";
    }
    void progressDialogCancelsTheSave()
    {
        QFETCH(QString, how);
        WaveFixture f;
        frmDocument *doc = f.load();
        f.text()->setText(Text);
        f.answers << f.file(QStringLiteral("rede.wav"));
        f.voice.failing << QStringLiteral("WaitUntilDone");
        QString title;
        Qt::WindowModality modality = Qt::NonModal;
        QTimer poll;
        QElapsedTimer clock;
        connect(&poll, &QTimer::timeout, this, [&] {
            // A dialog that does not cancel fails the test rather than hang it.
            if (clock.elapsed() > 10000)
                f.voice.failing.clear();
            QProgressDialog *dialog = f.commands()->progressDialog();
            if (!dialog || !dialog->isVisible())
                return;
            title = dialog->windowTitle();
            modality = dialog->windowModality();
            if (how == QLatin1String("escape")) {
                // As on a desktop: the dialog is the active window, its
                // button has the focus, and the key goes through the
                // dialog's shortcut.
                dialog->activateWindow();
                QApplication::setActiveWindow(dialog);
                QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
                QTest::keyClick(focus, Qt::Key_Escape);
            } else if (how == QLatin1String("close")) {
                dialog->close();
            } else {
                for (QPushButton *button : dialog->findChildren<QPushButton *>())
                    if (button->text() == QLatin1String("Abbrechen"))
                        button->click();
            }
        });
        poll.start(20);
        clock.start();

        doc->SpeaktofileBtn_Click();
        QVERIFY(f.saveEnded());

        QVERIFY2(clock.elapsed() < 10000, "the dialog did not cancel the save");
        QCOMPARE(title, QStringLiteral("In Datei speichern"));
        QCOMPARE(modality, Qt::ApplicationModal);
        QVERIFY(!QFile::exists(f.file(QStringLiteral("rede.wav"))));
        QVERIFY(f.messages.isEmpty());
        QVERIFY(!f.commands()->progressDialog());
    }

    // While the file is written, the reading commands that reach the window
    // by name (hot keys, tray, clipboard reader) wait; Stop cancels the save.
    void readingCommandsWaitWhileSaving()
    {
        WaveFixture f;
        frmDocument *doc = f.load();
        f.text()->setText(Text);
        f.answers << f.file(QStringLiteral("rede.wav")) << f.file(QStringLiteral("zweite.wav"));
        f.voice.failing << QStringLiteral("WaitUntilDone");
        bool once = false;
        connect(f.commands(), &WaveFileCommands::saveProgress, this, [&] {
            if (once)
                return;
            once = true;
            doc->SpeakBtn_Click();
            doc->ReadClipbdBtn_Click();
            doc->PauseBtn_Click();
            doc->DockSaveToWave_Click();
            doc->Play_Click();
            doc->StopBtn_Click();
        });

        doc->SpeaktofileBtn_Click();
        QVERIFY(f.saveEnded());

        QCOMPARE(f.dialogs.size(), 1);
        QCOMPARE(f.voice.spoken, (QStringList{Text, QString()}));   // the save's text, then the purge
        QCOMPARE(f.voice.count("Pause"), 0);
        QVERIFY(!QFile::exists(f.file(QStringLiteral("rede.wav"))));
        QVERIFY(!f.commands()->isSaving());
        // Afterwards the window reads again.
        f.voice.failing.clear();
        doc->SpeakBtn_Click();
        QCOMPARE(f.voice.spoken.last(), QStringLiteral("Erster Satz. Zweiter Satz."));
    }

    // Playing a wave file speaks its name with "IsFilename" checked for that
    // one call; success or failure, the box is unchecked afterwards. A file
    // that does not play is said so.
    void playWaveFile_data()
    {
        QTest::addColumn<bool>("speakFails");
        QTest::newRow("played") << false;
        QTest::newRow("no wave file") << true;
    }
    void playWaveFile()
    {
        QFETCH(bool, speakFails);
        WaveFixture f;
        frmDocument *doc = f.load();
        f.reading()->PauseBtn_Click();
        f.host.readingStates.clear();
        f.voice.clearCalls();
        const QString path = f.file(QStringLiteral("stimme.wav"));
        f.answers << path << QString();
        if (speakFails)
            f.voice.failing << QStringLiteral("Speak");

        doc->Play_Click();

        QCOMPARE(f.voice.calls, QStringList{QStringLiteral("Speak(%1,15)").arg(path)});
        QVERIFY(!f.isFilenameChecked());
        QCOMPARE(f.reading()->speakFlags(), ReadingController::LoadFlags);
        if (speakFails) {
            QCOMPARE(f.host.readingStates, (QList<QPair<bool, bool>>{{false, true}}));
            // Said so, after the buttons are set.
            QCOMPARE(f.messages.size(), 1);
            QCOMPARE(f.messages[0].icon, QMessageBox::Warning);
            QCOMPARE(f.messages[0].title, QStringLiteral("Stimmdatei wiedergeben"));
            QCOMPARE(f.messages[0].text, QStringLiteral("Die Datei \"%1\" kann nicht wiedergegeben werden.").arg(path));
        } else {
            QVERIFY(f.host.readingStates.isEmpty());   // the stream's events set them
            QVERIFY(f.messages.isEmpty());
        }
        // The next use shows the name chosen last.
        doc->Play_Click();
        QCOMPARE(f.dialogs.last().fileName, path);
    }

    // The chosen sample goes to the host's helpdoc list and not to the voice, whose call list,
    // cleared by load(), must stay empty.
    void voiceSampleGoesToHelpdoc()
    {
        WaveFixture f;
        frmDocument *doc = f.load();
        // Built with the same helper as the dialog's preset, so the path fits wherever the
        // program's folder is.
        const QString chosen = AppFolder::file(QStringLiteral("\\smp1.wav"));
        f.answers << chosen;
        doc->hearsamles_Click();
        QCOMPARE(f.host.helpdocs, QStringList{chosen});
        QVERIFY(f.voice.calls.isEmpty());
    }
};

// Creates the QApplication that the windows need before the first test runs.
QTEST_MAIN(TestWaveCommands)
#include "tst_wave_commands.moc"
