#pragma once

#include "KeyboardSlider.h"

#include <QWidget>
#include <optional>

class DocumentHost;
class QCheckBox;
class QComboBox;
class QPushButton;
class SpeakFlagBoxes;
class SpeechVoice;

// The voice settings panel of a document window (container Picboxsetting):
// voice, format and output lists, rate and volume sliders, the automatic
// clipboard box, reset, and the hidden speak flag boxes. It applies the
// user's choices to the window's voice at once and keeps them in the
// settings store between runs.
class VoiceSettingsPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FormatCount = 36;

    explicit VoiceSettingsPanel(QWidget *parent = nullptr);

    // The panel follows the voice's list as it grows (refillVoiceList).
    void setVoice(SpeechVoice *voice);
    void setHost(DocumentHost *host) { m_host = host; }

    QComboBox *VoiceCB() const { return m_voiceList; }
    QComboBox *FormatCB() const { return m_formatList; }
    QSlider *cpvSlider1() const { return m_rate; }
    // The rate (-10..10) and volume (0..100) the sliders stand at.
    int rate() const;
    int volume() const;
    QSlider *cpvSlider2() const { return m_volume; }
    QCheckBox *Check1() const { return m_autoRead; }
    QPushButton *ResetBtn() const { return m_reset; }
    QComboBox *AudioOutputCB() const { return m_outputList; }
    QPushButton *hearsamles() const { return m_sample; }
    SpeakFlagBoxes *flagBoxes() const { return m_flags; }

    // Load steps, in the order the window runs them.
    void fillVoiceList();
    // Selects the stored voice entry: the one showing the stored name,
    // else the one at the stored index, else the first one (then false).
    bool selectVoiceIndex(std::optional<qint16> stored, const QString &storedName = QString());
    // The voice's list has grown: the entries are listed again, the one
    // selected stays; the stored voice is selected now if it was missing
    // at the load and the user has not picked a voice since.
    void refillVoiceList();
    void FillFormatList();
    void AddFormat(const QString &text, int number);
    void takeVoiceLevels();
    bool selectFormatText(const QString &text);
    void fillOutputList();
    bool setRateFromStore(std::optional<qint16> stored);
    void showVoiceAndRate();

    // The engine's voice becomes the one the selected entry shows; false
    // with no entry selected or when the engine refuses it.
    bool ApplySelectedVoice();
    // Selects the entry showing that description (runs the list's handler);
    // false when no entry shows it.
    bool selectVoiceByDescription(const QString &description);
    // Whether the voice list admits a voice of the engine.
    static bool isListed(const QString &description);

    // Reset steps of the panel's own controls (outputs, box, voice, format,
    // sliders).
    void resetControls();

    // The stored settings: all four written when the window is asked to
    // close; the box restored on every activation.
    void writeSettings() const;
    bool restoreAutoReadClipboard();
    int autoReadClipboardValue() const;

    // Handlers (public so the reset and tests can run them as the user would).
    void VoiceCB_Click();
    void cpvSlider1_Scroll(int value);
    void cpvSlider2_Scroll(int value);
    void FormatCB_Click();
    bool AudioOutputCB_Click();
    void Check1_Click();

signals:
    void resetClicked();

private:
    void createControls();
    void setPanelText(int panel, const QString &text);

    SpeechVoice *m_voice = nullptr;
    DocumentHost *m_host = nullptr;
    // The stored voice was not in the list when it was selected.
    bool m_storedVoiceMissing = false;

    QComboBox *m_voiceList = nullptr;
    QComboBox *m_formatList = nullptr;
    KeyboardSlider *m_rate = nullptr;
    KeyboardSlider *m_volume = nullptr;
    QCheckBox *m_autoRead = nullptr;
    QPushButton *m_reset = nullptr;
    QComboBox *m_outputList = nullptr;
    QPushButton *m_sample = nullptr;
    SpeakFlagBoxes *m_flags = nullptr;
};
