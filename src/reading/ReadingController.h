#pragma once

#include "SpeakFlagBoxes.h"
#include "SpeechTypes.h"

#include <QHash>
#include <QSet>
#include <QObject>
#include <QString>
#include <functional>

class DocumentHost;
class QAbstractButton;
class ReadingButtons;
class RichTextBox;
class SpeechVoice;
class VoiceSettingsPanel;

// The reading state of a document window and the commands that change it:
// speak the document or the clipboard, pause, resume, stop, skip; the
// voice's events with the highlighting of the spoken word. The state is
// shown on the window's buttons and, through the host, on the main window's
// menus, the tray menu and the control bar.
class ReadingController : public QObject
{
    Q_OBJECT
public:
    static constexpr qint32 LoadFlags = SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsXML;   // 11

    ReadingController(ReadingButtons *buttons, VoiceSettingsPanel *settings, QAbstractButton *readClipbdBtn,
                      RichTextBox *text, DocumentHost *host, QObject *parent = nullptr);

    // The voice whose events this controller follows; null after release.
    void setVoice(SpeechVoice *voice);
    SpeechVoice *voice() const { return m_voice; }

    // Where the clipboard's text comes from (the system clipboard unless set).
    void setClipboardReader(std::function<QString()> reader) { m_clipboardText = std::move(reader); }
    // The web view's part of the Speak command: it gathers the page's text
    // and hands it to speakText, at once or once the page has answered;
    // false when it cannot. Without a source the web view reads nothing.
    // The source may hand on the text in parts, each queued behind the last.
    using TextSink = std::function<void(const QString &text)>;
    using WebTextSource = std::function<bool(const TextSink &speakText)>;
    void setWebTextSource(WebTextSource source) { m_webText = std::move(source); }

    // The reading state: the speak flags (11 at load), the state last
    // shown, the text box's selection start when the last reading began,
    // and 1 while words are highlighted (a document reading), 0 for a
    // clipboard reading.
    qint32 speakFlags() const { return m_speakFlags; }
    bool isSpeaking() const { return m_speaking; }
    bool isPaused() const { return m_paused; }
    qint32 position() const { return m_position; }
    qint16 isReadClipbd() const { return m_readClipbd; }
    // The window's view (1 text, 2 web page), which the window keeps.
    void setViewSource(std::function<qint16()> view) { m_view = std::move(view); }

    // The window's load steps that concern the reading state: the flags and
    // their boxes, then the idle buttons.
    void loadFlags();
    // Activation: highlighting on again.
    void activate() { m_readClipbd = 1; }

    void SpeakBtn_Click();
    void ReadClipbdBtn_Click();
    void PauseBtn_Click();
    void PauseBtn1_Click();
    void StopBtn_Click();
    void SkipBtn_Click();
    // n sentences from the one being read (-1 back, 1 forward); nothing
    // when nothing is being read.
    void skipSentences(int n);
    void ResetBtn_Click();

    void UpdateReadingButtons(bool speaking, bool paused);

    void HighlightWord(qint32 start, qint32 length);

    // The voice's events.
    void Voice_StartStream(qint32 StreamNum, qint64 StreamPos);
    void Voice_EndStream(qint32 StreamNum, qint64 StreamPos);
    void Voice_Word(qint32 StreamNum, qint64 StreamPos, qint32 Pos, qint32 Length);
    void Voice_VoiceChange(qint32 StreamNum, qint64 StreamPos, const SpObjectToken &Token);
    void Voice_Sentence(qint32 StreamNum, qint64 StreamPos, qint32 Pos, qint32 Length);
    void Voice_Bookmark(qint32 StreamNumber, qint64 StreamPosition, const QString &Bookmark, qint32 BookmarkId);
    void Voice_Phoneme(qint32 StreamNumber, qint64 StreamPosition, qint32 Duration, qint16 NextPhoneId,
                       qint32 Feature, qint16 CurrentPhoneId);
    void Voice_Viseme(qint32 StreamNum, qint64 StreamPos, qint32 Duration, qint32 VisemeType, qint32 Feature,
                      qint32 VisemeId);
    void Voice_AudioLevel(qint32 StreamNumber, qint64 StreamPosition, qint32 AudioLevel);
    void Voice_EnginePrivate(qint32 StreamNumber, qint64 StreamPosition, const QVariant &lParam);

private:
    bool speakDocument();
    // Selects from the caret on, without telling assistive tools.
    bool selectForReading(int length);
    // A long document is read in windows of text from the reading position
    // on, each its own stream, the next queued when one starts: the engine
    // never holds the whole document, and the first sound does not wait
    // for it. whole reads the rest at once.
    bool speakNextWindow(qint32 flags, bool whole);
    void endWindows();
    static int windowCut(const QString &text, int limit);
    bool speak(const QString &text);
    void speakWebText(quint64 reading, bool first, const QString &text);
    QString clipboardText() const;
    qint16 view() const;
    void setStatusText(const QString &text);
    void flagBoxToggled(SpeakFlagBoxes::Box which, bool checked);
    void setSpeakButtonsBySource();
    // A reading has ended or was stopped: the status bar says so, and a
    // screen reader hears where the highlight stopped.
    void readingEnded();
    // The voice's reason for a reading that ended early: a message box
    // beside the window, and the status bar.
    void showReadingFailed(const QString &why);

    // Lesen or the clipboard's reading asked for while the engine still
    // loads, with the voice list still empty: the command runs once the
    // engine is up and the window has filled the list (the last one asked
    // for, once); Stop drops it. False when the engine is up already.
    bool waitForEngine(void (ReadingController::*command)());

    ReadingButtons *m_buttons;
    VoiceSettingsPanel *m_settings;
    QAbstractButton *m_readClipbdBtn;
    RichTextBox *m_text;
    DocumentHost *m_host;
    SpeechVoice *m_voice = nullptr;
    void (ReadingController::*m_waitingCommand)() = nullptr;
    std::function<QString()> m_clipboardText;
    WebTextSource m_webText;
    qint32 m_speakFlags = 0;
    bool m_speaking = false;
    bool m_paused = false;
    qint32 m_position = 0;
    qint16 m_readClipbd = 1;
    std::function<qint16()> m_view;
    qint32 m_clipboardStream = -1;   // the last clipboard reading's stream
    static constexpr int WindowChars = 32768;
    QHash<qint32, qint32> m_windowBase;   // window stream -> its text's document offset
    qint32 m_lastWindow = -1;             // the window queued last
    qint32 m_nextWindow = 0;              // where the next window begins
    qint32 m_readEnd = 0;                 // the end of the document's part being read
    quint64 m_webReading = 0;             // counts readings: a web text's late parts know theirs
    QSet<qint32> m_webParts;              // web text streams that another part follows
    qint32 m_lastWebPart = -1;            // the web text's stream queued last
    bool m_highlighted = false;           // a word was highlighted since the reading began
    qint32 m_stopStream = -1;             // the empty text Stop purges with: no reading
    bool m_stopping = false;              // within Stop's Speak
};
