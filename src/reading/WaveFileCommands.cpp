#include "WaveFileCommands.h"

#include "AppFolder.h"
#include "DocumentHost.h"
#include "PanelStatusBar.h"
#include "RichTextBox.h"
#include "SpFileStream.h"
#include "SpeakFlagBoxes.h"
#include "SpeechVoice.h"
#include "VoiceSettingsPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QWindow>

#include <optional>

// Labels and patterns alternate between the bars. The filter index counts the pairs from 1, so the
// index 2 used below preselects the wave files.
const QString WaveFileCommands::WaveFilter = QStringLiteral("All Files (*.*)|*.*|Wave Files (*.wav)|*.wav");
const QString WaveFileCommands::SampleFilter =
    QStringLiteral("All Files (*.*)|*.*|Wave Files (*.wav)|*.wav| MP3 Files (*.mp3)|*.mp3");

namespace {

// How long one wait for the voice lasts before the program handles its
// events again: short enough to stay painted, long enough to cost nothing.
constexpr int WaitSliceMs = 40;
// A save that is over sooner shows no progress dialog.
constexpr int ProgressDelayMs = 400;

// Until the progress dialog is up (and then holds the program modally),
// the user's input waits, so nothing else speaks into the file meanwhile.
class InputBlocker : public QObject
{
public:
    // A filter on the application object sees the events of the GUI thread's objects before they
    // do, so one filter covers all windows for as long as this object lives.
    explicit InputBlocker(WaveFileCommands *commands) : m_commands(commands) { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    // Returning true swallows the event. Types not listed, such as paint and timer events, pass,
    // which is what keeps the windows drawn during a save.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
            return !isAllowed(watched);
        case QEvent::Close: {
            const auto *widget = qobject_cast<QWidget *>(watched);
            // Closing is held back for top-level widgets only; a child widget's close goes
            // through.
            return widget && widget->isWindow() && !isAllowed(watched);
        }
        default:
            return false;
        }
    }

private:
    bool isAllowed(QObject *watched) const
    {
        QProgressDialog *dialog = m_commands ? m_commands->progressDialog() : nullptr;
        if (!dialog)
            return false;
        if (auto *window = qobject_cast<QWindow *>(watched))
            return window == dialog->windowHandle();
        // The dialog's widgets, and its own objects such as the shortcut
        // through which Escape cancels.
        for (QObject *object = watched; object; object = object->parent())
            if (object == dialog)
                return true;
        return false;
    }

    QPointer<WaveFileCommands> m_commands;
};

} // namespace

// What a running save holds from its start to its end.
struct WaveFileCommands::SaveRun
{
    bool fromDocument = false;
    QPointer<SpeechVoice> voice;
    std::unique_ptr<SpFileStream> file;
    bool outputTaken = false;
    bool spoken = false;
    bool cursorSet = false;
    std::optional<QString> statusBefore;
    std::unique_ptr<QObject> blocker;
    // While the page's text is awaited: its answer, once there.
    std::shared_ptr<std::optional<QString>> pageText;
    int stream = -1;
    QMetaObject::Connection words;
    QMetaObject::Connection sentences;
};

WaveFileCommands::WaveFileCommands(ReadingController *reading, VoiceSettingsPanel *settings, RichTextBox *text,
                                   DocumentHost *host, QWidget *window, QObject *parent)
    : QObject(parent), m_reading(reading), m_settings(settings), m_text(text), m_host(host), m_window(window)
{
    connect(&m_wait, &QTimer::timeout, this, [this] { continueSave(false); });
}

WaveFileCommands::~WaveFileCommands()
{
    // A window that goes while its save runs: the file goes unfinished.
    if (m_run)
        releaseRun(*m_run);
    delete m_progress;
}

QString WaveFileCommands::clipboardText() const
{
    if (m_clipboardText)
        return m_clipboardText();
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

void WaveFileCommands::setStatusText(const QString &text)
{
    if (m_host && m_host->statusPanels())
        m_host->statusPanels()->setStatusText(text);
}

bool WaveFileCommands::ask(const QString &title, const QString &text)
{
    if (m_question)
        return m_question(title, text);
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, m_window);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void WaveFileCommands::showMessage(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    // An installed handler replaces the box entirely; otherwise exec() holds the caller until the
    // user answers.
    if (m_messageBox) {
        m_messageBox(icon, title, text);
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, m_window);
    box.exec();
}

void WaveFileCommands::menuFileSaveToWave_Click()
{
    save(Source::Document);
}

void WaveFileCommands::DockSaveToWave_Click()
{
    save(Source::Clipboard);
}

// Sets every field again before each save, because the sample and play commands leave their own
// title, flags and name in the same dialog object.
void WaveFileCommands::prepareSaveDialog(const QString &title)
{
    m_comDlg.CancelError = true;
    m_comDlg.DialogTitle = title;
    m_comDlg.Flags = SaveFlags;
    m_comDlg.Filter = WaveFilter;
    m_comDlg.FilterIndex = 2;
    m_comDlg.FileName.clear();
}

void WaveFileCommands::save(Source source)
{
    if (m_saving)
        return;
    QPointer<WaveFileCommands> self(this);
    m_run = std::make_unique<SaveRun>();
    SaveRun &run = *m_run;
    run.fromDocument = source == Source::Document;
    run.voice = m_reading->voice();
    SpeechVoice *voice = run.voice;
    VoiceSettingsPanel *settings = m_settings;
    m_saving = true;
    m_cancelled = false;
    m_done = 0;
    m_total = 0;

    // 1. The voice and rate of the panel.
    if (!voice || !settings->ApplySelectedVoice() || !voice->setRate(settings->cpvSlider1()->value()))
        return failSave({});
    // A voice of speech-dispatcher plays what it says and hands no sound
    // back: the save can take espeak-ng's voice of the same language, for
    // this file only (the next reading applies the panel's voice again).
    if (!voice->speaksToFiles()) {
        const SpObjectToken instead = voice->fileVoiceInstead();
        const QString why = tr("Die Stimme \"%1\" kommt von speech-dispatcher, und speech-dispatcher kann nicht in "
                               "eine Datei sprechen.").arg(settings->VoiceCB()->currentText());
        if (instead.isNull()) {
            showMessage(QMessageBox::Information, tr("In Datei speichern"),
                        why + QLatin1Char('\n') + tr("Bitte wählen Sie eine Stimme von espeak-ng."));
            return failSave({});
        }
        if (!ask(tr("In Datei speichern"),
                 why + QLatin1Char('\n')
                     + tr("Soll die espeak-ng-Stimme \"%1\" die Datei sprechen?").arg(instead.GetDescription(0)))
            || !self || !voice || !voice->setVoice(instead))
            return failSave({});
    }
    // 2. The file.
    prepareSaveDialog(run.fromDocument ? QStringLiteral("Save to a Wave File") : QStringLiteral("in WAV-Datei speichern"));
    const bool chosen = m_comDlg.ShowSave(m_window);
    if (!self)
        return;
    const QString path = m_comDlg.FileName;
    if (!chosen || path.isEmpty() || !run.voice)
        return failSave({});
    // 3.
    if (run.fromDocument) {
        run.statusBefore = m_host && m_host->statusPanels() ? m_host->statusPanels()->statusText() : QString();
        setStatusText(QStringLiteral("Bitte warten..."));
    }
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    run.cursorSet = true;
    run.blocker = std::make_unique<InputBlocker>(this);
    // 4. The file stream in the selected format.
    const QVariant number = settings->FormatCB()->currentData();
    if (!number.isValid())
        return failSave({});
    run.file = std::make_unique<SpFileStream>();
    run.file->Format.Type = number.toInt();
    if (!run.file->Open(path, SpFileStream::SSFMCreateForWrite, false))
        return failSave(run.file->errorString());
    // 5. The voice speaks into it.
    voice->setAllowAudioOutputFormatChangesOnNextSet(false);
    if (!voice->setAudioOutputStream(run.file.get()))
        return failSave({});
    run.outputTaken = true;
    openProgress(0);

    // 6, 7. The text.
    const qint16 view = m_view ? m_view() : 1;
    if (run.fromDocument && view == 2) {
        // The page answers later; the answer may come after a cancel.
        auto answer = std::make_shared<std::optional<QString>>();
        if (!m_webText || !m_webText([answer](const QString &pageText) { *answer = pageText; }))
            return failSave({});
        if (!self)
            return;
        run.pageText = answer;
        continueSave(true);
        return;
    }
    QString text;
    if (run.fromDocument && view == 1) {
        // The document is spoken as it stands whole.
        m_text->completeFormats();
        // The saved text is not highlighted, so the reading position
        // (where highlights count from) is left to the next reading.
        // While the document is read, the selection is the word being read,
        // not the user's: the save goes on from that word as from a caret.
        if (m_reading->isSpeaking() && m_reading->isReadClipbd() == 1 && m_text->SelLength() > 0
            && !m_text->setSelLength(0))
            return failSave({});
        if (m_text->SelLength() == 0) {
            if (!m_text->setSelLength(m_text->TextLength() - m_text->SelStart()))
                return failSave({});
            // The new selection showed its line in the status text.
            setStatusText(QStringLiteral("Bitte warten..."));
        }
        text = m_text->SelText();
    } else {
        text = clipboardText();
    }
    speakIntoFile(text);
}

void WaveFileCommands::speakIntoFile(const QString &text)
{
    SaveRun &run = *m_run;
    if (!run.voice)
        return failSave({});
    // The words go to the file, not to the highlighting: the text saved
    // stays selected.
    m_reading->setVoice(nullptr);
    run.spoken = true;
    m_done = 0;
    m_total = text.size();
    const int stream = run.voice->Speak(text, m_reading->speakFlags());
    if (stream < 0)
        return failSave({});
    run.stream = stream;
    const auto progressed = [this, stream](qint32 streamNumber, qint64, qint32 position, qint32 length) {
        if (streamNumber == stream)
            m_done = qMax(m_done, qint64(position) + length);
    };
    run.words = connect(run.voice, &SpeechVoice::Word, this, progressed);
    run.sentences = connect(run.voice, &SpeechVoice::Sentence, this, progressed);
    // 8. Until all of it is written.
    continueSave(true);
}

// One step of the wait for the page's text or for the speech: each step
// shows the progress and hands back to the event loop, which runs the next
// (the speech's own wait paces them); a cancel or a voice gone ends the
// save at the next step.
void WaveFileCommands::continueSave(bool first)
{
    if (!m_run)
        return;
    SaveRun &run = *m_run;
    if (!first && (m_cancelled || !run.voice))
        return abandonSave();
    const bool waitsForPage = run.pageText != nullptr;
    const bool done = waitsForPage ? run.pageText->has_value()
                                   : !run.voice || run.file->hasFailed() || run.voice->WaitUntilDone(WaitSliceMs);
    if (done) {
        m_wait.stop();
        if (!waitsForPage)
            return completeSave();
        const QString text = **run.pageText;
        run.pageText.reset();
        return speakIntoFile(text);
    }
    if (m_cancelled || !run.voice)
        return abandonSave();
    if (m_progress && m_total > 0) {
        m_progress->setMaximum(int(qMin<qint64>(m_total, std::numeric_limits<int>::max())));
        m_progress->setValue(int(qMin(m_done, qint64(m_progress->maximum()))));
    }
    QPointer<WaveFileCommands> self(this);
    emit saveProgress(m_done, m_total);
    if (!self || !m_run)
        return;
    if (m_cancelled)
        return abandonSave();
    // The page may take its time: its answer is looked for now and then.
    const int interval = waitsForPage ? WaitSliceMs : 0;
    if (!m_wait.isActive() || m_wait.interval() != interval)
        m_wait.start(interval);
}

// Cancelled, or the voice went: the rest is not spoken, and the unfinished
// file goes.
void WaveFileCommands::abandonSave()
{
    m_wait.stop();
    SaveRun &run = *m_run;
    disconnect(run.words);
    disconnect(run.sentences);
    if (run.spoken && run.voice)
        run.voice->Speak(QString(), SVSFPurgeBeforeSpeak);
    failSave({});
}

void WaveFileCommands::completeSave()
{
    SaveRun &run = *m_run;
    disconnect(run.words);
    disconnect(run.sentences);
    if (!run.voice)
        return failSave({});
    if (run.file->hasFailed())
        return failSave(run.file->errorString());
    // 9. The audio output again.
    restoreOutput();
    run.outputTaken = false;
    // 11. The file complete under its name (before the success is shown).
    if (!run.file->Close())
        return failSave(run.file->errorString());
    // 10.
    const bool fromDocument = run.fromDocument;
    if (fromDocument)
        setStatusText(QStringLiteral("WAV erfolgreich geschrieben"));
    // 12.
    finishSave();
    // 13.
    QPointer<WaveFileCommands> self(this);
    showMessage(QMessageBox::Information, QStringLiteral("File Saved"),
                fromDocument ? QStringLiteral("WAV erfolgreich geschrieben!") : QStringLiteral("WAV erfolgreich geschrieben "));
    if (self)
        emit saveFinished();
}

// The voice speaks to its audio output again; with none listed (or none
// left), to the system's default output.
void WaveFileCommands::restoreOutput()
{
    SpeechVoice *voice = m_run ? m_run->voice.data() : nullptr;
    if (!voice)
        return;
    if (!m_settings->AudioOutputCB_Click()) {
        voice->setAudioOutput(SpObjectToken());
        m_settings->FormatCB_Click();
    }
}

void WaveFileCommands::failSave(const QString &reason)
{
    SaveRun &run = *m_run;
    if (run.outputTaken)
        restoreOutput();
    // "Bitte warten..." would stay for good.
    if (run.statusBefore)
        setStatusText(*run.statusBefore);
    finishSave();
    QPointer<WaveFileCommands> self(this);
    if (!reason.isEmpty())
        showMessage(QMessageBox::Warning, tr("In Datei speichern"),
                    tr("Die Datei \"%1\" konnte nicht geschrieben werden.\n%2").arg(m_comDlg.FileName, reason));
    if (self)
        emit saveFinished();
}

// Ends the save, the same for success and failure: what is still open
// goes, and the reading controller hears its voice again.
void WaveFileCommands::finishSave()
{
    m_wait.stop();
    std::unique_ptr<SaveRun> run = std::move(m_run);
    releaseRun(*run);
    closeProgress();
    m_saving = false;
    if (run->spoken && run->voice) {
        m_reading->setVoice(run->voice);
        // The save's stream has ended.
        m_reading->UpdateReadingButtons(false, m_reading->isPaused());
    }
}

void WaveFileCommands::releaseRun(SaveRun &run)
{
    if (run.cursorSet)
        QGuiApplication::restoreOverrideCursor();
    run.cursorSet = false;
    run.blocker.reset();
    if (run.file)
        run.file->Discard();
    run.file.reset();
}

void WaveFileCommands::openProgress(qint64 total)
{
    delete m_progress;
    auto *dialog = new QProgressDialog(m_window);
    dialog->setObjectName(QStringLiteral("SaveProgress"));
    dialog->setWindowTitle(tr("In Datei speichern"));
    dialog->setAccessibleName(dialog->windowTitle());
    auto *label = new QLabel(tr("Der Text wird gesprochen und in die Datei geschrieben..."), dialog);
    dialog->setLabel(label);
    auto *bar = new QProgressBar(dialog);
    bar->setAccessibleName(tr("Fortschritt"));
    dialog->setBar(bar);
    // The dialog's own button: a button set in its place would leave the
    // dialog two Escape shortcuts, which cancel nothing between them.
    dialog->setCancelButtonText(tr("Abbrechen"));
    if (auto *cancel = dialog->findChild<QPushButton *>())
        cancel->setAccessibleName(cancel->text());
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setRange(0, int(qMin<qint64>(total, std::numeric_limits<int>::max())));
    dialog->setMinimumDuration(ProgressDelayMs);
    dialog->setValue(0);
    connect(dialog, &QProgressDialog::canceled, this, &WaveFileCommands::cancelSave);
    // Escape on the dialog itself rejects it, which hides it without "canceled".
    connect(dialog, &QDialog::rejected, this, &WaveFileCommands::cancelSave);
    m_progress = dialog;
}

void WaveFileCommands::closeProgress()
{
    if (!m_progress)
        return;
    // Gone at once, native window and all: the message that follows must
    // not come up behind a dialog that is still on screen.
    QProgressDialog *dialog = m_progress;
    m_progress = nullptr;
    dialog->reset();
    delete dialog;
}

void WaveFileCommands::cancelSave()
{
    if (m_saving)
        m_cancelled = true;
}

void WaveFileCommands::SpeakWaveFile()
{
    if (m_saving)
        return;
    SpeakFlagBoxes *boxes = m_settings->flagBoxes();
    // Set when a file was chosen but does not play: why, as far as known.
    std::optional<QString> notPlayed;
    const auto sequence = [&]() -> bool {
        m_comDlg.CancelError = true;
        m_comDlg.DialogTitle = QStringLiteral("Speak a Wave File");
        m_comDlg.Flags = OpenFlags;
        m_comDlg.Filter = WaveFilter;
        m_comDlg.FilterIndex = 2;
        // The name left by the last use stays.
        if (!m_comDlg.ShowOpen(m_window))
            return false;
        boxes->setChecked(SpeakFlagBoxes::IsFilename, true);
        SpeechVoice *voice = m_reading->voice();
        if (!voice || voice->Speak(m_comDlg.FileName, m_reading->speakFlags()) < 0) {
            notPlayed = voice ? voice->errorString() : QString();
            return false;
        }
        boxes->setChecked(SpeakFlagBoxes::IsFilename, false);
        return true;
    };
    if (sequence())
        return;
    boxes->setChecked(SpeakFlagBoxes::IsFilename, false);
    m_reading->UpdateReadingButtons(false, m_reading->isPaused());
    // A file chosen but not played is said so, not met with silence.
    if (notPlayed)
        showMessage(QMessageBox::Warning, tr("Stimmdatei wiedergeben"),
                    tr("Die Datei \"%1\" kann nicht wiedergegeben werden.").arg(m_comDlg.FileName)
                        + (notPlayed->isEmpty() ? QString() : QLatin1Char('\n') + *notPlayed));
}

void WaveFileCommands::hearsamles_Click()
{
    if (m_saving)
        return;
    m_comDlg.CancelError = true;
    m_comDlg.DialogTitle = QStringLiteral("Open a sample music file");
    m_comDlg.Flags = OpenFlags;
    m_comDlg.Filter = SampleFilter;
    m_comDlg.FilterIndex = 2;
    // Only a suggestion: the user may pick another file, and the chosen one is opened.
    m_comDlg.FileName = AppFolder::file(QStringLiteral("\\smp1.wav"));
    if (!m_comDlg.ShowOpen(m_window))
        return;
    if (m_host)
        m_host->helpdoc(m_comDlg.FileName);
}
