#pragma once

#include <QWidget>

class ButtonStrip;
class DocumentHost;
class QComboBox;
class QPushButton;
class QTabBar;
class ReadingButtons;
class ReadingController;
class RichTextBox;
class SpeechVoice;
class VoiceSettingsPanel;

// A document window: the MDI child that holds one document, its text box,
// its own voice with the reading buttons and the voice settings panel.
// The reading commands are public slots so the main window, the tray, the
// hot keys and the control bar can call them by name.
class frmDocument : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qint16 view_status READ view_status WRITE setView_status)
public:
    // A null voice makes the window create its own engine voice (SpVoice);
    // a voice handed in stays owned by the caller.
    explicit frmDocument(DocumentHost *host, QWidget *parent = nullptr, SpeechVoice *voice = nullptr);
    ~frmDocument() override;

    // The slot number as text.
    QString Tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

    RichTextBox *rtfText() const { return m_rtfText; }
    // Null once the window has really closed.
    SpeechVoice *Voice() const;

    // 1 = text view, 2 = web view.
    qint16 view_status() const;
    void setView_status(qint16 status);

    // "Read Clipboard Automatically": 1 checked, 0 unchecked.
    int autoReadClipboardValue() const;

    // The main window calls it on every activation of the window.
    void Form_Activate();

    ReadingController *reading() const { return m_reading; }
    ReadingButtons *readingButtons() const { return m_buttons; }
    VoiceSettingsPanel *settingsPanel() const { return m_settings; }
    ButtonStrip *buttonStrip() const { return m_strip; }

public slots:
    void SpeakBtn_Click();
    void StopBtn_Click();
    void PauseBtn_Click();
    void PauseBtn1_Click();
    void ReadClipbdBtn_Click();

protected:
    // Writes the voice settings, stops the reading and, when the window
    // really closes, releases its voice.
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createRegions();
    void connectTextBox();
    void Form_Load();
    void placeTextView();
    void applyBaseFont();
    bool confirmClose();
    void releaseVoice();

    DocumentHost *m_host = nullptr;
    SpeechVoice *m_voice = nullptr;
    bool m_ownsVoice = false;
    QString m_tag;

    ReadingButtons *m_buttons = nullptr;
    VoiceSettingsPanel *m_settings = nullptr;
    ButtonStrip *m_strip = nullptr;
    QWidget *m_picBox = nullptr;
    RichTextBox *m_rtfText = nullptr;
    QWidget *m_picBox2 = nullptr;
    QTabBar *m_tabStrip = nullptr;
    QWidget *m_coolBar = nullptr;
    QComboBox *m_combo1 = nullptr;
    QPushButton *m_command3 = nullptr;
    ReadingController *m_reading = nullptr;
};
