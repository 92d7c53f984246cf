#include "frmDocument.h"

#include "AppFolder.h"
#include "ButtonStrip.h"
#include "DocumentChangeMarks.h"
#include "DocumentHost.h"
#include "ReadingButtons.h"
#include "ReadingController.h"
#include "RegistryPaths.h"
#include "RichTextBox.h"
#include "Skin.h"
#include "SpeechVoice.h"
#include "SpVoice.h"
#include "Twips.h"
#include "VoiceSettingsPanel.h"
#include "mdlRegistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>

namespace {

QString storedSetting(const char *name, const char *defaultValue)
{
    return mdlRegistry::ReadRegValue(RegistryPaths::setting(QString::fromLatin1(name)),
                                     QString::fromLatin1(defaultValue));
}

} // namespace

frmDocument::frmDocument(DocumentHost *host, QWidget *parent, SpeechVoice *voice)
    : QWidget(parent), m_host(host), m_voice(voice)
{
    setObjectName(QStringLiteral("frmDocument"));
    createRegions();
    m_reading = new ReadingController(m_buttons, m_settings, m_strip->ReadClipbdBtn(), m_rtfText, m_host, this);
    connectTextBox();
    Form_Load();
    resize(Twips::toPixelsX(11000), Twips::toPixelsY(7500));
    placeTextView();
}

frmDocument::~frmDocument() = default;

void frmDocument::createRegions()
{
    m_buttons = new ReadingButtons(this);
    m_settings = new VoiceSettingsPanel(this);
    m_strip = new ButtonStrip(this);

    m_tabStrip = new QTabBar(this);
    m_tabStrip->setObjectName(QStringLiteral("TabStrip1"));
    m_tabStrip->setAccessibleName(tr("Ansicht"));
    m_tabStrip->setShape(QTabBar::RoundedSouth);
    m_tabStrip->addTab(QStringLiteral("Text"));
    m_tabStrip->setTabData(0, QStringLiteral("text"));
    m_tabStrip->setTabToolTip(0, QStringLiteral("View in Rich Text Format"));
    m_tabStrip->addTab(QStringLiteral("Web"));
    m_tabStrip->setTabData(1, QStringLiteral("xml"));
    m_tabStrip->setTabToolTip(1, QStringLiteral("View in web format"));

    m_picBox = new QWidget(this);
    m_picBox->setObjectName(QStringLiteral("PicBox"));
    m_picBox->setAccessibleName(tr("Text"));
    m_rtfText = new RichTextBox(m_picBox);
    m_rtfText->setObjectName(QStringLiteral("rtfText"));
    m_rtfText->setAccessibleName(tr("Text"));

    m_picBox2 = new QWidget(this);
    m_picBox2->setObjectName(QStringLiteral("Picbox2"));
    m_picBox2->setAccessibleName(tr("Web"));
    m_picBox2->hide();

    m_coolBar = new QWidget(this);
    m_coolBar->setObjectName(QStringLiteral("CoolBar1"));
    m_coolBar->setAccessibleName(tr("Adressleiste"));
    m_combo1 = new QComboBox(m_coolBar);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setAccessibleName(tr("Adresse"));
    m_combo1->setEditable(true);
    m_combo1->setEditText(QStringLiteral("Http://"));
    m_command3 = new QPushButton(QStringLiteral("Start"), m_coolBar);
    m_command3->setObjectName(QStringLiteral("Command3"));
    m_command3->setAccessibleName(m_command3->text());
    m_coolBar->hide();
}

void frmDocument::connectTextBox()
{
    connect(m_rtfText, &RichTextBox::Change, this, [this] {
        if (m_host)
            m_host->changeMarks().noteTextChange(m_tag);
    });
    connect(m_rtfText, &RichTextBox::SelChange, this, [this] {
        if (!m_host)
            return;
        m_host->ShowLineNumber();
        m_host->setMenu();
    });
    connect(m_rtfText, &RichTextBox::MouseUp, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
        if (m_host && button == Qt::RightButton)
            m_host->popUpContextMenu(m_rtfText->mapToGlobal(pos));
    });
}

// The reading engine's load steps, in their fixed order; each may fail on
// its own without stopping the others.
void frmDocument::Form_Load()
{
    if (!m_voice) {
        m_voice = new SpVoice(this);
        m_ownsVoice = true;
    }
    m_settings->setHost(m_host);
    m_settings->setVoice(m_voice);
    m_reading->setVoice(m_voice);

    m_settings->fillVoiceList();
    m_settings->selectVoiceIndex(storedSetting("Voice", "0"));
    m_settings->FillFormatList();
    m_settings->takeVoiceLevels();
    m_settings->selectFormatText(storedSetting("VoiceFormat", "48kHz 16Bit Stereo"));
    m_settings->fillOutputList();
    m_reading->loadFlags();
    // Word highlighting must stay visible while the buttons have the focus.
    m_rtfText->setHideSelection(false);
    m_reading->UpdateReadingButtons(false, false);
    m_settings->setRateFromStore(storedSetting("Speed", "-1"));

    Skin skin;
    if (skin.LoadSkin(AppFolder::file(QStringLiteral("\\winaqua2.skn"))))
        skin.ApplySkin(this);

    m_reading->view_status = 1;
    m_settings->showVoiceAndRate();
}

SpeechVoice *frmDocument::Voice() const
{
    return m_voice;
}

qint16 frmDocument::view_status() const
{
    return m_reading->view_status;
}

void frmDocument::setView_status(qint16 status)
{
    m_reading->view_status = status;
}

int frmDocument::autoReadClipboardValue() const
{
    return m_settings->autoReadClipboardValue();
}

void frmDocument::Form_Activate()
{
    applyBaseFont();
    bool isSlot = false;
    const int slot = m_tag.trimmed().toInt(&isSlot);
    if (m_host && isSlot)
        m_host->changeMarks().setDocumentChanged(slot, false);
    m_reading->activate();
    m_settings->restoreAutoReadClipboard();
}

void frmDocument::applyBaseFont()
{
    QFont font = m_rtfText->font();
    font.setFamily(storedSetting("FontName", "Arial"));
    bool ok = false;
    const double size = storedSetting("FontSize", "10").toDouble(&ok);
    if (ok && size > 0)
        font.setPointSizeF(size);
    const QString bold = storedSetting("FontBold", "False").trimmed();
    font.setBold(bold.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || bold == QLatin1String("-1")
                 || bold == QLatin1String("1"));
    m_rtfText->setFont(font);
}

void frmDocument::SpeakBtn_Click()
{
    m_reading->SpeakBtn_Click();
}

void frmDocument::StopBtn_Click()
{
    m_reading->StopBtn_Click();
}

void frmDocument::PauseBtn_Click()
{
    m_reading->PauseBtn_Click();
}

void frmDocument::PauseBtn1_Click()
{
    m_reading->PauseBtn1_Click();
}

void frmDocument::ReadClipbdBtn_Click()
{
    m_reading->ReadClipbdBtn_Click();
}

void frmDocument::closeEvent(QCloseEvent *event)
{
    // The settings are written even when the close is then cancelled.
    m_settings->writeSettings();
    const bool goAhead = confirmClose();
    StopBtn_Click();
    if (!goAhead) {
        // The window keeps its voice and stays usable.
        event->ignore();
        return;
    }
    releaseVoice();
    event->accept();
}

bool frmDocument::confirmClose()
{
    // The save prompt for unsaved changes comes here.
    return true;
}

void frmDocument::releaseVoice()
{
    m_reading->setVoice(nullptr);
    m_settings->setVoice(nullptr);
    if (m_ownsVoice)
        delete m_voice;
    m_voice = nullptr;
    m_ownsVoice = false;
}

void frmDocument::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTextView();
}

// The text view's arrangement: the reading column on the left, the button
// strip above the text, the tabs in a band below it.
void frmDocument::placeTextView()
{
    const int w = Twips::fromPixelsX(width());
    const int h = Twips::fromPixelsY(height());
    const auto px = [](int twips) { return Twips::toPixelsX(std::max(twips, 0)); };
    const auto py = [](int twips) { return Twips::toPixelsY(std::max(twips, 0)); };

    m_strip->move(px(2900), 0);
    m_buttons->move(0, 0);
    m_settings->move(0, py(2600));
    m_picBox->setGeometry(px(2900), py(500), px(w - 2900), py(h - 800));
    m_rtfText->setGeometry(0, 0, std::max(m_picBox->width() - px(15), 0), std::max(m_picBox->height() - py(5), 0));
    m_tabStrip->setGeometry(px(2900), py(h - 300), px(w - 2900), py(300));
    m_picBox->show();
    m_rtfText->show();
    m_picBox2->hide();
    m_coolBar->hide();
}
