#pragma once

#include "ComDlg.h"
#include "ReadingController.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <functional>
#include <memory>

class DocumentHost;
class RichTextBox;
class SpFileStream;
class SpeechVoice;
class VoiceSettingsPanel;

// A document window's wave-file commands: write the speech of the document
// or of the clipboard to a sound file, play a wave file through the voice,
// open the voice sample. They ask for the file with the window's own
// common dialog and speak with the reading controller's voice and flags.
//
// A save goes on after its command has returned, until the file is written
// (saveFinished); the program stays painted meanwhile: a progress dialog
// shows how far the speech has got and cancels it, which removes the
// unfinished file.
class WaveFileCommands : public QObject
{
    Q_OBJECT
public:
    static constexpr qint32 SaveFlags = ComDlg::cdlOFNOverwritePrompt | ComDlg::cdlOFNPathMustExist
                                        | ComDlg::cdlOFNNoReadOnlyReturn;   // 34818
    static constexpr qint32 OpenFlags = ComDlg::cdlOFNPathMustExist | ComDlg::cdlOFNFileMustExist;   // 6144
    static const QString WaveFilter;
    static const QString SampleFilter;

    // window parents the dialogs and message boxes.
    WaveFileCommands(ReadingController *reading, VoiceSettingsPanel *settings, RichTextBox *text, DocumentHost *host,
                     QWidget *window, QObject *parent = nullptr);
    ~WaveFileCommands() override;

    ComDlg &comDlg() { return m_comDlg; }

    // Where the clipboard's text comes from (the system clipboard unless set).
    void setClipboardReader(std::function<QString()> reader) { m_clipboardText = std::move(reader); }
    // The web view's text: its selection, or the whole page, through the clipboard.
    void setWebTextSource(ReadingController::WebTextSource source) { m_webText = std::move(source); }
    // The window's view (1 text, 2 web page); the text view unless set.
    void setViewSource(std::function<qint16()> view) { m_view = std::move(view); }
    // Message boxes (a QMessageBox with an OK button unless set).
    using MessageBox = std::function<void(QMessageBox::Icon icon, const QString &title, const QString &text)>;
    void setMessageBox(MessageBox box) { m_messageBox = std::move(box); }
    // Yes/no questions (a QMessageBox with Ja and Nein unless set); true for yes.
    using Question = std::function<bool(const QString &title, const QString &text)>;
    void setQuestion(Question question) { m_question = std::move(question); }

    // While a save runs (from its dialog until its file is written or
    // given up), the window's other reading commands wait.
    bool isSaving() const { return m_saving; }
    // The progress dialog of the save running, else null.
    QProgressDialog *progressDialog() const { return m_progress; }

public slots:
    // Saves the document's speech: the selection, or the text from the
    // caret to the end (which is selected then), or the web page.
    void menuFileSaveToWave_Click();
    // Saves the clipboard's speech.
    void DockSaveToWave_Click();
    // Plays a wave file through the voice.
    void SpeakWaveFile();
    // Opens the voice sample with the program associated with its type.
    void hearsamles_Click();
    // Ends the running save: the speech stops, the file is removed and the
    // voice speaks to its audio output again.
    void cancelSave();

signals:
    // How far the save's speech has got, in characters of its text.
    void saveProgress(qint64 done, qint64 total);
    // A save has ended: written (and said so), failed or cancelled.
    void saveFinished();

private:
    enum class Source { Document, Clipboard };
    struct SaveRun;
    // The steps of a save: from the dialog to the text, the speech into
    // the file, the wait for the page's text or the speech (continued by
    // the event loop, step by step), and the ends.
    void save(Source source);
    void speakIntoFile(const QString &text);
    void continueSave(bool first);
    void abandonSave();
    void completeSave();
    void failSave(const QString &reason);
    void finishSave();
    static void releaseRun(SaveRun &run);
    void restoreOutput();
    QString clipboardText() const;
    void setStatusText(const QString &text);
    void showMessage(QMessageBox::Icon icon, const QString &title, const QString &text);
    bool ask(const QString &title, const QString &text);
    void prepareSaveDialog(const QString &title);
    void openProgress(qint64 total);
    void closeProgress();

    ReadingController *m_reading;
    VoiceSettingsPanel *m_settings;
    RichTextBox *m_text;
    DocumentHost *m_host;
    QPointer<QWidget> m_window;
    ComDlg m_comDlg;
    std::function<QString()> m_clipboardText;
    ReadingController::WebTextSource m_webText;
    std::function<qint16()> m_view;
    MessageBox m_messageBox;
    Question m_question;

    bool m_saving = false;
    bool m_cancelled = false;
    std::unique_ptr<SaveRun> m_run;
    QTimer m_wait;
    qint64 m_done = 0;
    qint64 m_total = 0;
    QPointer<QProgressDialog> m_progress;
};
