#include "ReadingController.h"

#include "AccessibleTextGate.h"
#include "DocumentHost.h"
#include "PanelStatusBar.h"
#include "ReadingButtons.h"
#include "RichTextBox.h"
#include "SpeechVoice.h"
#include "VoiceSettingsPanel.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <limits>
#include <memory>
#include <utility>

ReadingController::ReadingController(ReadingButtons *buttons, VoiceSettingsPanel *settings,
                                     QAbstractButton *readClipbdBtn, RichTextBox *text, DocumentHost *host,
                                     QObject *parent)
    : QObject(parent), m_buttons(buttons), m_settings(settings), m_readClipbdBtn(readClipbdBtn), m_text(text),
      m_host(host)
{
    connect(m_buttons->SpeakBtn(), &QPushButton::clicked, this, &ReadingController::SpeakBtn_Click);
    connect(m_buttons->StopBtn(), &QPushButton::clicked, this, &ReadingController::StopBtn_Click);
    connect(m_buttons->PauseBtn(), &QPushButton::clicked, this, &ReadingController::PauseBtn_Click);
    connect(m_buttons->PauseBtn1(), &QPushButton::clicked, this, &ReadingController::PauseBtn1_Click);
    connect(m_buttons->SkipBtn(), &QPushButton::clicked, this, &ReadingController::SkipBtn_Click);
    if (m_readClipbdBtn)
        connect(m_readClipbdBtn, &QAbstractButton::clicked, this, &ReadingController::ReadClipbdBtn_Click);
    connect(m_settings, &VoiceSettingsPanel::resetClicked, this, &ReadingController::ResetBtn_Click);
    connect(m_settings->flagBoxes(), &SpeakFlagBoxes::boxToggled, this, &ReadingController::flagBoxToggled);
}

void ReadingController::setVoice(SpeechVoice *voice)
{
    if (m_voice)
        disconnect(m_voice, nullptr, this, nullptr);
    m_voice = voice;
    m_waitingCommand = nullptr;
    if (!m_voice)
        return;
    connect(m_voice, &SpeechVoice::StartStream, this, &ReadingController::Voice_StartStream);
    connect(m_voice, &SpeechVoice::EndStream, this, &ReadingController::Voice_EndStream);
    connect(m_voice, &SpeechVoice::Word, this, &ReadingController::Voice_Word);
    connect(m_voice, &SpeechVoice::Sentence, this, &ReadingController::Voice_Sentence);
    connect(m_voice, &SpeechVoice::VoiceChange, this, &ReadingController::Voice_VoiceChange);
    connect(m_voice, &SpeechVoice::Bookmark, this, &ReadingController::Voice_Bookmark);
    connect(m_voice, &SpeechVoice::Phoneme, this, &ReadingController::Voice_Phoneme);
    connect(m_voice, &SpeechVoice::Viseme, this, &ReadingController::Voice_Viseme);
    connect(m_voice, &SpeechVoice::AudioLevel, this, &ReadingController::Voice_AudioLevel);
    connect(m_voice, &SpeechVoice::EnginePrivate, this, &ReadingController::Voice_EnginePrivate);
    connect(m_voice, &SpeechVoice::notice, this, [this](const QString &text) { setStatusText(text); });
    connect(m_voice, &SpeechVoice::readingFailed, this, &ReadingController::showReadingFailed);
}

void ReadingController::showReadingFailed(const QString &why)
{
    setStatusText(QStringLiteral("Vorlesen abgebrochen"));
    // Not modal: the program stays usable, with the other voices, while it shows.
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Vorlesen"), why, QMessageBox::Ok,
                                m_text ? m_text->window() : nullptr);
    box->setObjectName(QStringLiteral("ReadingFailedBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void ReadingController::loadFlags()
{
    SpeakFlagBoxes *boxes = m_settings->flagBoxes();
    m_speakFlags = LoadFlags;
    boxes->setChecked(SpeakFlagBoxes::FlagsAsync, true);
    boxes->setChecked(SpeakFlagBoxes::PurgeBeforeSpeak, true);
    boxes->setChecked(SpeakFlagBoxes::IsXML, true);
}

void ReadingController::flagBoxToggled(SpeakFlagBoxes::Box which, bool checked)
{
    m_speakFlags = SpeakFlagBoxes::flagsAfter(m_speakFlags, which, checked);
}

qint16 ReadingController::view() const
{
    return m_view ? m_view() : 1;
}

QString ReadingController::clipboardText() const
{
    if (m_clipboardText)
        return m_clipboardText();
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

void ReadingController::speakWebText(quint64 reading, bool first, const QString &text)
{
    // A part of a reading that was stopped, or that another replaced, is
    // dropped; so is one that comes after the reading has ended.
    if (reading != m_webReading || !m_voice || (!first && !m_speaking))
        return;
    qint32 stream = -1;
    if (first) {
        endWindows();
        m_webParts.clear();
        m_lastWebPart = -1;
        stream = m_voice->Speak(text, m_speakFlags);
    } else {
        stream = m_voice->Speak(text, m_speakFlags & ~SVSFPurgeBeforeSpeak);
    }
    if (stream < 0)
        return;
    if (m_lastWebPart >= 0)
        m_webParts.insert(m_lastWebPart);
    m_lastWebPart = stream;
}

bool ReadingController::speak(const QString &text)
{
    endWindows();
    return m_voice && m_voice->Speak(text, m_speakFlags) >= 0;
}

void ReadingController::setStatusText(const QString &text)
{
    if (m_host && m_host->statusPanels())
        m_host->statusPanels()->setStatusText(text);
}

bool ReadingController::waitForEngine(void (ReadingController::*command)())
{
    if (!m_voice || m_voice->isReady())
        return false;
    // Connected after the window's own filling of the list, so run after it.
    if (!m_waitingCommand)
        connect(m_voice, &SpeechVoice::engineReady, this, [this] {
            if (const auto waiting = std::exchange(m_waitingCommand, nullptr))
                (this->*waiting)();
        }, Qt::SingleShotConnection);
    m_waitingCommand = command;
    setStatusText(QStringLiteral("Sprechen... "));
    return true;
}

void ReadingController::SpeakBtn_Click()
{
    if (waitForEngine(&ReadingController::SpeakBtn_Click))
        return;
    // One sequence: the first failing step ends it and the buttons return
    // to not speaking.
    const auto sequence = [this]() -> bool {
        m_readClipbd = 1;
        if (!m_text || !m_settings->ApplySelectedVoice() || !m_voice->setRate(m_settings->rate())
            || !m_voice->setVolume(m_settings->volume()))
            return false;
        // A paused reading resumes instead of starting again. It keeps its
        // position: the selection now marks the last highlighted word, and
        // taking its start would shift every following highlight.
        const bool resuming = m_paused && m_speaking;
        if (!resuming) {
            m_position = m_text->SelStart();
            const quint64 reading = ++m_webReading;
            if (view() == 2) {
                // The source may hand on its text in parts (a PDF file's
                // pages as they are read): the first starts the reading, the
                // others queue behind it.
                auto first = std::make_shared<bool>(true);
                const auto sink = [this, reading, first](const QString &text) {
                    speakWebText(reading, *first, text);
                    *first = false;
                };
                if (!m_webText || !m_webText(sink))
                    return false;
            } else if (view() == 1) {
                // An empty document is not read, and nothing shows that it was tried.
                if (m_text->TextLength() == 0)
                    return true;
                if (!speakDocument())
                    return false;
            }
        }
        setStatusText(QStringLiteral("Sprechen... "));
        if (m_paused && !m_voice->Resume())
            return false;
        m_settings->flagBoxes()->setChecked(SpeakFlagBoxes::IsFilename, false);
        UpdateReadingButtons(true, false);
        return true;
    };
    if (!sequence())
        UpdateReadingButtons(false, m_paused);
}

bool ReadingController::speakDocument()
{
    const int start = m_text->SelStart();
    int length = m_text->SelLength();
    const bool selectRest = length == 0;
    const bool async = m_speakFlags & SVSFlagsAsync;
    if (selectRest) {
        // The rest of the document stays selected until the first word is
        // highlighted. A synchronous Speak returns at the end of its speech,
        // so the selection comes first; else after the speech is handed
        // over: selecting megabytes takes the text box milliseconds that the
        // first sound need not wait for (no word is highlighted before).
        length = m_text->TextLength() - start;
        if (!async && !selectForReading(length))
            return false;
    }
    endWindows();
    m_readEnd = start + length;
    m_nextWindow = start;
    // A synchronous Speak returns at the end of its speech: one window then.
    if (!speakNextWindow(m_speakFlags, !async))
        return false;
    if (selectRest && async)
        selectForReading(length);   // within the text: cannot fail
    return true;
}

bool ReadingController::selectForReading(int length)
{
    // Part of the reading, as its highlights are: a screen reader hears the
    // selection when the reading ends.
    AccessibleTextGate quiet(m_text);
    if (!m_text->setSelLength(length))
        return false;
    m_highlighted = true;
    return true;
}

int ReadingController::windowCut(const QString &text, int limit)
{
    // At a paragraph's end, else after a sentence, else at a blank, in the
    // last half of the window; never inside a line break or a surrogate pair.
    const int floor = limit / 2;
    int blank = -1;
    int sentence = -1;
    for (int i = limit; i > floor; --i) {
        const QChar c = text.at(i - 1);
        if (c == QLatin1Char('\n'))
            return i;
        if (c.isSpace() && c != QLatin1Char('\r')) {
            if (blank < 0)
                blank = i;
            const QChar before = text.at(i - 2);
            if (sentence < 0 && (before == QLatin1Char('.') || before == QLatin1Char('!') || before == QLatin1Char('?')))
                sentence = i;
        }
    }
    if (sentence > 0)
        return sentence;
    if (blank > 0)
        return blank;
    int cut = limit;
    if (text.at(cut - 1).isHighSurrogate() || (text.at(cut - 1) == QLatin1Char('\r') && text.at(cut) == QLatin1Char('\n')))
        --cut;
    return cut;
}

bool ReadingController::speakNextWindow(qint32 flags, bool whole)
{
    const int left = m_readEnd - m_nextWindow;
    if (!m_voice || left < 0)
        return false;
    // One character more than a window shows whether the cut splits a pair.
    QString text = m_text->TextRange(m_nextWindow, whole ? left : qMin(left, WindowChars + 1));
    if (!whole && left > WindowChars)
        text.truncate(windowCut(text, WindowChars));
    const int stream = m_voice->Speak(text, flags);
    if (stream < 0) {
        endWindows();
        return false;
    }
    m_windowBase.insert(stream, m_nextWindow);
    m_lastWindow = stream;
    m_nextWindow += int(text.size());
    return true;
}

void ReadingController::endWindows()
{
    m_windowBase.clear();
    m_lastWindow = -1;
    m_nextWindow = m_readEnd = 0;
}

void ReadingController::ReadClipbdBtn_Click()
{
    if (waitForEngine(&ReadingController::ReadClipbdBtn_Click))
        return;
    // Every step on its own.
    m_readClipbd = 0;
    // Without a selected voice the engine's current voice reads.
    m_settings->ApplySelectedVoice();
    if (m_voice)
        m_voice->setRate(m_settings->rate());
    // As for Lesen, resuming a paused reading keeps its position.
    const bool resuming = m_paused && m_speaking;
    if (m_text && !resuming)
        m_position = m_text->SelStart();
    m_buttons->SpeakBtn()->setEnabled(false);
    if (!resuming && m_voice) {
        endWindows();
        ++m_webReading;
        m_webParts.clear();
        // Its words lie in the clipboard's text, not the document's: they
        // are never highlighted, even once the window is activated.
        const int stream = m_voice->Speak(clipboardText(), m_speakFlags);
        if (stream >= 0)
            m_clipboardStream = stream;
    }
    setStatusText(QStringLiteral("Zwischenablage vorlesen... "));
    if (m_paused && m_voice)
        m_voice->Resume();
    m_settings->flagBoxes()->setChecked(SpeakFlagBoxes::IsFilename, false);
    UpdateReadingButtons(true, false);
    m_buttons->SpeakBtn()->setEnabled(false);
}

void ReadingController::setSpeakButtonsBySource()
{
    // Only the button of the paused reading's own source resumes it.
    const bool fromDocument = m_readClipbd == 1;
    m_buttons->SpeakBtn()->setEnabled(fromDocument);
    if (m_readClipbdBtn)
        m_readClipbdBtn->setEnabled(!fromDocument);
}

void ReadingController::PauseBtn_Click()
{
    if (m_voice)
        m_voice->Pause();
    UpdateReadingButtons(m_speaking, true);
    setSpeakButtonsBySource();
}

void ReadingController::PauseBtn1_Click()
{
    if (m_voice)
        m_voice->Resume();
    UpdateReadingButtons(m_speaking, false);
    setSpeakButtonsBySource();
}

void ReadingController::StopBtn_Click()
{
    // Purging with no text drops the current and all queued speech.
    m_waitingCommand = nullptr;
    if (!m_voice)
        return;
    endWindows();
    ++m_webReading;
    m_webParts.clear();
    // The engine starts and ends a stream for the empty text too, before
    // Speak returns (it waits for its end) or after: no reading, so its end
    // says nothing.
    m_stopping = true;
    m_stopStream = m_voice->Speak(QString(), SVSFPurgeBeforeSpeak);
    m_stopping = false;
    if (m_stopStream < 0)
        return;
    if (m_paused && !m_voice->Resume())
        return;
    readingEnded();
    UpdateReadingButtons(false, false);
    m_buttons->SpeakBtn()->setEnabled(true);
    if (m_readClipbdBtn)
        m_readClipbdBtn->setEnabled(true);
}

void ReadingController::SkipBtn_Click()
{
    bool ok = false;
    const short count = m_buttons->SkipTxtBox()->text().trimmed().toShort(&ok);
    if (ok && m_voice)
        m_voice->Skip(QStringLiteral("Sentence"), count);
}

void ReadingController::skipSentences(int n)
{
    if (m_speaking && m_voice)
        m_voice->Skip(QStringLiteral("Sentence"), n);
}

void ReadingController::ResetBtn_Click()
{
    m_settings->resetControls();
    loadFlags();
    SpeakFlagBoxes *boxes = m_settings->flagBoxes();
    boxes->setChecked(SpeakFlagBoxes::IsFilename, false);
    boxes->setChecked(SpeakFlagBoxes::NLPSpeakPunc, false);
    boxes->setChecked(SpeakFlagBoxes::PersistXML, false);
    m_buttons->SkipTxtBox()->setText(QStringLiteral("0"));
    if (m_paused && m_voice)
        m_voice->Resume();
    // A running reading goes on; only the buttons show idle.
    UpdateReadingButtons(false, false);
}

void ReadingController::UpdateReadingButtons(bool speaking, bool paused)
{
    m_buttons->showState(speaking, paused);
    if (m_host)
        m_host->showReadingState(speaking, paused);
    m_speaking = speaking;
    m_paused = paused;
}

void ReadingController::HighlightWord(qint32 start, qint32 length)
{
    if (!m_text || m_settings->flagBoxes()->isChecked(SpeakFlagBoxes::IsFilename))
        return;
    // The highlight is for the eye: a screen reader told of each one would
    // speak every word again over the reading. It hears the selection once
    // the reading ends.
    AccessibleTextGate quiet(m_text);
    if (!m_text->setSelStart(start) || !m_text->setSelLength(length))
        return;
    m_highlighted = true;
    m_text->ensureCursorVisible();
}

void ReadingController::readingEnded()
{
    if (!m_speaking)
        return;
    setStatusText(QStringLiteral("Vorlesen beendet"));
    if (m_highlighted && m_text)
        AccessibleTextGate::announceSelection(m_text);
    m_highlighted = false;
}

void ReadingController::Voice_StartStream(qint32 StreamNum, qint64)
{
    if (m_stopping || StreamNum == m_stopStream)
        return;
    UpdateReadingButtons(true, m_paused);
    // A window of a long document has begun: the next is queued behind it,
    // so the engine goes on without a gap and holds no more than two.
    if (StreamNum == m_lastWindow && m_nextWindow < m_readEnd)
        speakNextWindow((m_speakFlags | SVSFlagsAsync) & ~SVSFPurgeBeforeSpeak, false);
}

void ReadingController::Voice_EndStream(qint32 StreamNum, qint64)
{
    if (m_stopping || StreamNum == m_stopStream)
        return;
    // Nor is the end of a web text's part that another follows.
    if (m_webParts.remove(StreamNum))
        return;
    // The end of a window that another follows is not the reading's end.
    if (m_windowBase.contains(StreamNum) && StreamNum != m_lastWindow) {
        m_windowBase.remove(StreamNum);
        return;
    }
    if (StreamNum == m_lastWindow)
        endWindows();
    readingEnded();
    UpdateReadingButtons(false, m_paused);
}

void ReadingController::Voice_Word(qint32 StreamNum, qint64, qint32 Pos, qint32 Length)
{
    if (m_readClipbd != 1 || StreamNum == m_clipboardStream)
        return;
    const qint64 start = qint64(m_windowBase.value(StreamNum, m_position)) + Pos;
    if (start > std::numeric_limits<qint32>::max() || start < std::numeric_limits<qint32>::min())
        return;
    HighlightWord(qint32(start), Length);
}

void ReadingController::Voice_VoiceChange(qint32, qint64, const SpObjectToken &Token)
{
    // A voice the list leaves out changes nothing.
    m_settings->selectVoiceByDescription(Token.GetDescription(0));
}

// The remaining events are received and change nothing.
void ReadingController::Voice_Sentence(qint32, qint64, qint32, qint32) {}
void ReadingController::Voice_Bookmark(qint32, qint64, const QString &, qint32) {}
void ReadingController::Voice_Phoneme(qint32, qint64, qint32, qint16, qint32, qint16) {}
void ReadingController::Voice_Viseme(qint32, qint64, qint32, qint32, qint32, qint32) {}
void ReadingController::Voice_AudioLevel(qint32, qint64, qint32) {}
void ReadingController::Voice_EnginePrivate(qint32, qint64, const QVariant &) {}
