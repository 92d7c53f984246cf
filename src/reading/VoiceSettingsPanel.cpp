#include "VoiceSettingsPanel.h"

#include "ComboPrefixSearch.h"
#include "DocumentHost.h"
#include "KeyboardSlider.h"
#include "PanelStatusBar.h"
#include "SpeakFlagBoxes.h"
#include "SpeechFormatTable.h"
#include "SpeechVoice.h"
#include "SpokenComboValue.h"
#include "SettingsTable.h"
#include "Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

namespace {

constexpr int Left = 120;
constexpr int Width = 2535;

void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(Twips::toPixels(left, top, width, height));
}

QLabel *makeLabel(QWidget *parent, const QString &text, QWidget *buddy, int top)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    buddy->setAccessibleName(text);
    place(label, Left, top, Width, 240);
    return label;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(caption);
    return button;
}

} // namespace

VoiceSettingsPanel::VoiceSettingsPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Picboxsetting"));
    setAccessibleName(tr("Stimmeinstellungen"));
    setFixedSize(Twips::toPixelsX(2775), Twips::toPixelsY(3735));
    createControls();

    connect(m_voiceList, &QComboBox::currentIndexChanged, this, [this] { VoiceCB_Click(); });
    // The user's own pick: a voice listed later no longer replaces it.
    connect(m_voiceList, &QComboBox::activated, this, [this] { m_storedVoiceMissing = false; });
    connect(m_formatList, &QComboBox::currentIndexChanged, this, [this] { FormatCB_Click(); });
    connect(m_outputList, &QComboBox::currentIndexChanged, this, [this] { AudioOutputCB_Click(); });
    // Only the user moving the thumb, by dragging it or with the keys,
    // reaches the voice; clicks on the track and values set by the program
    // wait for the next reading.
    connect(m_rate, &QSlider::sliderMoved, this, &VoiceSettingsPanel::cpvSlider1_Scroll);
    connect(m_volume, &QSlider::sliderMoved, this, &VoiceSettingsPanel::cpvSlider2_Scroll);
    connect(m_rate, &KeyboardSlider::movedByKey, this, &VoiceSettingsPanel::cpvSlider1_Scroll);
    connect(m_volume, &KeyboardSlider::movedByKey, this, &VoiceSettingsPanel::cpvSlider2_Scroll);
    connect(m_autoRead, &QCheckBox::toggled, this, [this] { Check1_Click(); });
    // Every activation restores the box from the store, so the user's own
    // change is stored at once; otherwise coming back from another program
    // would turn the automatic reading on again.
    connect(m_autoRead, &QCheckBox::clicked, this, [](bool checked) { SettingsTable::setAutoReadClipboard(checked); });
    connect(m_reset, &QPushButton::clicked, this, &VoiceSettingsPanel::resetClicked);
}

namespace {

// Every entry of the voice list, which holds all of the engine's voices, is
// one line of text: its popup need not measure each entry again whenever
// the skin restyles the window. Set when the list is filled: asking for the
// popup's view makes it, which an empty list need not pay for.
void keepEntriesUniform(QComboBox *box)
{
    if (auto *list = qobject_cast<QListView *>(box->view()))
        list->setUniformItemSizes(true);
}

} // namespace

void VoiceSettingsPanel::createControls()
{
    m_voiceList = new QComboBox(this);
    m_voiceList->setObjectName(QStringLiteral("VoiceCB"));
    new SpokenComboValue(m_voiceList);
    m_voiceList->setToolTip(QStringLiteral("Stimme auswählen"));
    makeLabel(this, QStringLiteral("Sprecher"), m_voiceList, 60);
    // About two hundred voices: a popup tall enough to scan, and typing a
    // voice's first letters selects it.
    m_voiceList->setMaxVisibleItems(24);
    new ComboPrefixSearch(m_voiceList);
    place(m_voiceList, Left, 300, Width, 315);

    m_formatList = new QComboBox(this);
    m_formatList->setObjectName(QStringLiteral("FormatCB"));
    new SpokenComboValue(m_formatList);
    m_formatList->setToolTip(QStringLiteral("Stimmformat auswählen"));
    makeLabel(this, QStringLiteral("Format"), m_formatList, 690);
    place(m_formatList, Left, 930, Width, 315);

    m_rate = new KeyboardSlider(Qt::Horizontal, this);
    m_rate->setObjectName(QStringLiteral("cpvSlider1"));
    m_rate->setRange(-10, 10);
    m_rate->setPageStep(6);
    makeLabel(this, QStringLiteral("Geschwindigkeit:"), m_rate, 1320);
    place(m_rate, Left, 1560, Width, 300);

    m_volume = new KeyboardSlider(Qt::Horizontal, this);
    m_volume->setObjectName(QStringLiteral("cpvSlider2"));
    m_volume->setRange(0, 100);
    m_volume->setPageStep(30);
    m_volume->setValue(100);
    makeLabel(this, QStringLiteral("Lautstärke:"), m_volume, 1920);
    place(m_volume, Left, 2160, Width, 300);

    m_autoRead = new QCheckBox(QStringLiteral("Read Clipboard Automatically"), this);
    m_autoRead->setObjectName(QStringLiteral("Check1"));
    m_autoRead->setToolTip(QStringLiteral("Check to read the text in clipboard automatically"));
    m_autoRead->setAccessibleName(m_autoRead->text());
    m_autoRead->setChecked(true);
    place(m_autoRead, Left, 2520, Width, 300);

    m_reset = makeButton(this, "ResetBtn", QStringLiteral("Zurücksetzen"));
    m_reset->setToolTip(QStringLiteral("Reset setting into default value"));
    place(m_reset, Left, 2880, Width, 375);

    m_sample = makeButton(this, "hearsamles", QStringLiteral("Klarstimme anhören"));
    place(m_sample, Left, 3300, Width, 375);

    m_outputList = new QComboBox(this);
    m_outputList->setObjectName(QStringLiteral("AudioOutputCB"));
    m_outputList->setAccessibleName(tr("Audioausgabe"));
    place(m_outputList, Left, 3330, Width, 315);

    // Controls that are kept but never offered to the user.
    QPushButton *command1 = makeButton(this, "Command1", QStringLiteral("Advanced Features  >>"));
    QPushButton *command2 = makeButton(this, "Command2", QStringLiteral("Advanced Features  <<"));
    place(command1, Left, 3330, Width, 315);
    place(command2, Left, 3330, Width, 315);
    auto *upDown = new QSpinBox(this);
    upDown->setObjectName(QStringLiteral("UpDown1"));
    upDown->setAccessibleName(QStringLiteral("UpDown1"));
    auto *skinLabel = new QLabel(this);
    skinLabel->setObjectName(QStringLiteral("SkinLabel2"));
    skinLabel->setAccessibleName(QStringLiteral("SkinLabel2"));
    m_flags = new SpeakFlagBoxes(this);
    place(m_flags, 0, 0, 2775, 1980);

    for (QWidget *hidden : {static_cast<QWidget *>(m_outputList), static_cast<QWidget *>(command1),
                            static_cast<QWidget *>(command2), static_cast<QWidget *>(upDown),
                            static_cast<QWidget *>(skinLabel), static_cast<QWidget *>(m_flags)})
        hidden->hide();
}

bool VoiceSettingsPanel::isListed(const QString &description)
{
    return !description.contains(QLatin1String("QBT"), Qt::CaseSensitive);
}

void VoiceSettingsPanel::setVoice(SpeechVoice *voice)
{
    if (m_voice)
        disconnect(m_voice, &SpeechVoice::voicesChanged, this, nullptr);
    m_voice = voice;
    if (m_voice)
        connect(m_voice, &SpeechVoice::voicesChanged, this, &VoiceSettingsPanel::refillVoiceList);
}

void VoiceSettingsPanel::refillVoiceList()
{
    // Not filled yet: the load fills it.
    if (!m_voice || m_voiceList->count() == 0)
        return;
    const QString selected = m_voiceList->currentText();
    {
        const QSignalBlocker block(m_voiceList);
        m_voiceList->clear();
        fillVoiceList();
        m_voiceList->setCurrentIndex(m_voiceList->findText(selected, Qt::MatchExactly));
    }
    if (m_storedVoiceMissing) {
        const std::optional<qint16> stored = SettingsTable::voice();
        const QString storedName = SettingsTable::voiceName();
        const bool named = !storedName.isEmpty() && m_voiceList->findText(storedName, Qt::MatchExactly) >= 0;
        const bool indexed = storedName.isEmpty() && stored && *stored >= 0 && *stored < m_voiceList->count();
        if (named || indexed)
            selectVoiceIndex(stored, storedName);
    }
    if (m_voiceList->currentIndex() < 0 && m_voiceList->count() > 0)
        m_voiceList->setCurrentIndex(0);
}

void VoiceSettingsPanel::fillVoiceList()
{
    if (!m_voice)
        return;
    const QSignalBlocker block(m_voiceList);
    keepEntriesUniform(m_voiceList);
    const SpObjectTokens voices = m_voice->GetVoices();
    for (int i = 0; i < voices.Count(); ++i) {
        const QString description = voices.Item(i).GetDescription(0);
        if (isListed(description))
            m_voiceList->addItem(description);
    }
    // The list starts without a selection; the stored index picks one.
    m_voiceList->setCurrentIndex(-1);
}

bool VoiceSettingsPanel::selectVoiceIndex(std::optional<qint16> stored, const QString &storedName)
{
    // The name first: a voice of speech-dispatcher added or removed since
    // moves the voices after it.
    const int named = storedName.isEmpty() ? -1 : m_voiceList->findText(storedName, Qt::MatchExactly);
    if (named >= 0) {
        m_storedVoiceMissing = false;
        m_voiceList->setCurrentIndex(named);
        return true;
    }
    const bool usable = stored && *stored >= 0 && *stored < m_voiceList->count();
    // A stored index that names no installed voice (a voice removed since,
    // or a damaged value) falls back to the first one: a list without a
    // selection would keep the window silent, and store -1 at the close.
    const int index = usable ? *stored : (m_voiceList->count() > 0 ? 0 : -1);
    // A voice that is listed later (speech-dispatcher's) may still come.
    m_storedVoiceMissing = !usable || !storedName.isEmpty();
    if (index < 0)
        return false;
    m_voiceList->setCurrentIndex(index);
    return usable;
}

void VoiceSettingsPanel::AddFormat(const QString &text, int number)
{
    m_formatList->addItem(text, number);
}

void VoiceSettingsPanel::FillFormatList()
{
    // The captions name the formats of the engine's own table, so an entry
    // and the format it selects cannot drift apart.
    const QSignalBlocker block(m_formatList);
    for (int number = SpeechFormatTable::FirstType; number <= SpeechFormatTable::LastType; ++number) {
        const SpeechPcmFormat format = SpeechFormatTable::format(number);
        AddFormat(QStringLiteral("%1kHz %2Bit %3")
                      .arg(format.sampleRate / 1000)
                      .arg(format.bitsPerSample)
                      .arg(format.channels == 2 ? QStringLiteral("Stereo") : QStringLiteral("Mono")),
                  number);
    }
    m_formatList->setCurrentIndex(-1);
}

void VoiceSettingsPanel::takeVoiceLevels()
{
    if (!m_voice)
        return;
    m_voice->setVolume(100);
    m_rate->setValue(m_voice->Rate());
    m_volume->setValue(m_voice->Volume());
}

bool VoiceSettingsPanel::selectFormatText(const QString &text)
{
    const int index = m_formatList->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    m_formatList->setCurrentIndex(index);
    return true;
}

void VoiceSettingsPanel::fillOutputList()
{
    {
        const QSignalBlocker block(m_outputList);
        const SpObjectTokens outputs = m_voice ? m_voice->GetAudioOutputs() : SpObjectTokens();
        if (outputs.Count() < 1) {
            m_outputList->addItem(QStringLiteral("No audio ouput object available"));
            m_outputList->setEnabled(false);
        } else {
            for (int i = 0; i < outputs.Count(); ++i)
                m_outputList->addItem(outputs.Item(i).GetDescription(0));
        }
        m_outputList->setCurrentIndex(-1);
    }
    // Selecting it applies the output and the selected format.
    m_outputList->setCurrentIndex(0);
}

bool VoiceSettingsPanel::setRateFromStore(std::optional<qint16> stored)
{
    if (!stored || *stored < m_rate->minimum() || *stored > m_rate->maximum())
        return false;
    m_rate->setValue(*stored);
    return true;
}

void VoiceSettingsPanel::showVoiceAndRate()
{
    setPanelText(2, QStringLiteral("Sprecher: ") + m_voiceList->currentText());
    setPanelText(3, QStringLiteral("Sprachgeschwindigkeit: ") + QString::number(m_rate->value()));
}

bool VoiceSettingsPanel::ApplySelectedVoice()
{
    const int entry = m_voiceList->currentIndex();
    if (!m_voice || entry < 0)
        return false;
    // The list leaves some voices out, so its index counts listed voices only.
    const SpObjectTokens voices = m_voice->GetVoices();
    int listed = -1;
    for (int i = 0; i < voices.Count(); ++i) {
        const SpObjectToken token = voices.Item(i);
        if (isListed(token.GetDescription(0)) && ++listed == entry)
            return m_voice->setVoice(token);
    }
    return false;
}

bool VoiceSettingsPanel::selectVoiceByDescription(const QString &description)
{
    for (int i = 0; i < m_voiceList->count(); ++i) {
        if (m_voiceList->itemText(i) == description) {
            m_voiceList->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void VoiceSettingsPanel::resetControls()
{
    if (m_outputList->count() > 0)
        m_outputList->setCurrentIndex(0);
    if (m_voice)
        m_voice->setAudioOutput(SpObjectToken());   // the system's default output
    m_autoRead->setChecked(true);
    SettingsTable::setAutoReadClipboard(true);
    if (m_voiceList->count() > 0)
        m_voiceList->setCurrentIndex(0);
    // The format the store gives a window with no stored one.
    selectFormatText(SettingsTable::defaultText(*SettingsTable::find(QStringLiteral("VoiceFormat"))));
    m_volume->setValue(100);
    cpvSlider2_Scroll(m_volume->value());
    m_rate->setValue(0);
    cpvSlider1_Scroll(m_rate->value());
}

void VoiceSettingsPanel::writeSettings() const
{
    SettingsTable::setSpeed(m_rate->value());
    // A list not filled yet (the engine still loading, or never up) knows no
    // voice: the stored choice stays for the next start.
    if (m_voiceList->count() > 0) {
        SettingsTable::setVoice(m_voiceList->currentIndex());
        SettingsTable::setVoiceName(m_voiceList->currentText());
    }
    SettingsTable::setVoiceFormat(m_formatList->currentText());
    SettingsTable::setAutoReadClipboard(autoReadClipboardValue() == 1);
}

bool VoiceSettingsPanel::restoreAutoReadClipboard()
{
    const std::optional<bool> stored = SettingsTable::autoReadClipboard();
    const bool before = m_autoRead->isChecked();
    if (stored)
        m_autoRead->setChecked(*stored);
    // A box left as it was runs no handler, yet the tray's entry speaks for
    // the window in front, and may still show another window's box, or
    // none at all before the first change (the box starts checked).
    if (m_autoRead->isChecked() == before)
        Check1_Click();
    return stored.has_value();
}

int VoiceSettingsPanel::autoReadClipboardValue() const
{
    return m_autoRead->isChecked() ? 1 : 0;
}

void VoiceSettingsPanel::VoiceCB_Click()
{
    ApplySelectedVoice();
    setPanelText(2, QStringLiteral("Sprecher: ") + m_voiceList->currentText());
}

void VoiceSettingsPanel::cpvSlider1_Scroll(int value)
{
    if (m_voice)
        m_voice->setRate(value);
    setPanelText(3, QStringLiteral("Sprachgeschwindigkeit: ") + QString::number(value));
}

void VoiceSettingsPanel::cpvSlider2_Scroll(int value)
{
    if (m_voice)
        m_voice->setVolume(value);
}

void VoiceSettingsPanel::FormatCB_Click()
{
    if (!m_voice)
        return;
    m_voice->setAllowAudioOutputFormatChangesOnNextSet(false);
    SpeechStream *stream = m_voice->AudioOutputStream();
    if (!stream)
        return;
    const QVariant number = m_formatList->currentData();
    if (number.isValid())
        stream->Format.Type = number.toInt();
    // Setting the stream again makes the format take effect.
    m_voice->setAudioOutputStream(stream);
}

bool VoiceSettingsPanel::AudioOutputCB_Click()
{
    if (!m_voice)
        return false;
    // A null token would mean the default output; an entry with no output
    // behind it is a failed step instead.
    const SpObjectToken output = m_voice->GetAudioOutputs().Item(m_outputList->currentIndex());
    if (output.isNull() || !m_voice->setAudioOutput(output))
        return false;
    FormatCB_Click();
    return true;
}

void VoiceSettingsPanel::Check1_Click()
{
    if (m_host)
        m_host->showAutoReadClipboard(m_autoRead->isChecked());
}

void VoiceSettingsPanel::setPanelText(int panel, const QString &text)
{
    if (m_host && m_host->statusPanels())
        m_host->statusPanels()->setPanelText(panel, text);
}

int VoiceSettingsPanel::rate() const
{
    return m_rate->value();
}

int VoiceSettingsPanel::volume() const
{
    return m_volume->value();
}
