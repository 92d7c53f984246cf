#include "frmDocument.h"

#include "AddressHistory.h"
#include "AppFolder.h"
#include "ButtonStrip.h"
#include "DefaultStartPage.h"
#include "DocumentChangeMarks.h"
#include "DocumentColumn.h"
#include "DocumentHost.h"
#include "DocumentLayout.h"
#include "FileKind.h"
#include "PanelStatusBar.h"
#include "PdfText.h"
#include "ReadingButtons.h"
#include "ReadingController.h"
#include "RichTextBox.h"
#include "SettingsTable.h"
#include "ShownWidgetAnnouncer.h"
#include "Skin.h"
#include "SpeechVoice.h"
#include "RoutingVoice.h"
#include "SpokenComboValue.h"
#include "TextDocument.h"
#include "Twips.h"
#include "VoiceSettingsPanel.h"
#include "WaveFileCommands.h"
#include "WebBrowser.h"
#include "WebSpeechSource.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTextDocument>
#include <QUrl>
#include <QWindow>

frmDocument::frmDocument(DocumentHost *host, QWidget *parent, SpeechVoice *voice)
    : QWidget(parent), m_host(host), m_voice(voice)
{
    setObjectName(QStringLiteral("frmDocument"));
    // Before the controls exist, so that they are made in the skin's face
    // rather than changed to it one by one.
    if (const Skin *shared = m_host ? m_host->skin() : nullptr) {
        shared->ApplySkin(this);
    } else {
        Skin skin;
        if (skin.LoadSkin(AppFolder::file(QStringLiteral("\\winaqua2.skn"))))
            skin.ApplySkin(this);
    }
    createRegions();
    connectDocument();
    m_reading = new ReadingController(m_buttons, m_settings, m_strip->ReadClipbdBtn(), m_rtfText, m_host, this);
    m_reading->setViewSource([this] { return m_viewStatus; });
    m_wave = new WaveFileCommands(m_reading, m_settings, m_rtfText, m_host, this, this);
    connect(m_strip->SpeaktofileBtn(), &QPushButton::clicked, this, &frmDocument::SpeaktofileBtn_Click);
    connect(m_strip->Play(), &QPushButton::clicked, this, &frmDocument::Play_Click);
    connect(m_settings->hearsamles(), &QPushButton::clicked, this, &frmDocument::hearsamles_Click);
    connect(m_strip->Command4(), &QPushButton::clicked, this, &frmDocument::dockingRequested);
    m_wave->setViewSource([this] { return m_viewStatus; });
    connectTextBox();
    connectWebView();
    Form_Load();
    resize(Twips::toPixelsX(11000), Twips::toPixelsY(7500));
    // A hidden window has its resize handled when it is shown; the wrap
    // width is set now, while the text box is empty and changing it is free.
    m_rtfText->setRightMargin(currentLayout().rightMarginPixels());
    // The arrangement alone: the toolbars and the focus follow once the
    // window is shown and current.
    placeTextRegions();
}

frmDocument::~frmDocument()
{
    // The page may still answer a Speak command while it goes; with the
    // voice released first that answer speaks nothing.
    releaseVoice();
    delete m_webBrowser;
}

void frmDocument::createRegions()
{
    m_document = new TextDocument(this);
    m_column = new DocumentColumn(this);
    m_buttons = new ReadingButtons(m_column->content());
    m_settings = new VoiceSettingsPanel(m_column->content());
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
    // Hidden until the web view is first shown: the browser makes its
    // engine only then.
    m_picBox2->hide();
    // A screen reader that looked at the window before would take the
    // page for not visible once it is shown.
    new ShownWidgetAnnouncer(m_picBox2);
    m_webBrowser = new WebBrowser(m_picBox2);

    m_coolBar = new QWidget(this);
    m_coolBar->setObjectName(QStringLiteral("CoolBar1"));
    m_coolBar->setAccessibleName(tr("Adressleiste"));
    new ShownWidgetAnnouncer(m_coolBar);
    m_combo1 = new QComboBox(m_coolBar);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    new SpokenComboValue(m_combo1);
    m_combo1->setAccessibleName(tr("Adresse"));
    m_combo1->setEditable(true);
    // The list is the address history, which grows only by its own rules.
    m_combo1->setInsertPolicy(QComboBox::NoInsert);
    // Typing completes nothing: Enter goes to the address as typed.
    m_combo1->setCompleter(nullptr);
    m_combo1->setEditText(QStringLiteral("Http://"));
    // The typing goes into the box's line, which a screen reader names on its own.
    m_combo1->lineEdit()->setAccessibleName(m_combo1->accessibleName());
    // Enter must reach its own handler before the box acts on it.
    m_combo1->installEventFilter(this);
    m_combo1->lineEdit()->installEventFilter(this);
    m_command3 = new QPushButton(QStringLiteral("Start"), m_coolBar);
    m_command3->setObjectName(QStringLiteral("Command3"));
    m_command3->setAccessibleName(m_command3->text());
    m_coolBar->hide();

    // Last, with the address box: the controls that lay text out when they
    // are made. At start-up that waits for the font catalogue, and the
    // rest of the window is made meanwhile.
    m_buttons->SkipTxtBox();
}

void frmDocument::connectTextBox()
{
    connect(m_rtfText, &RichTextBox::Change, this, [this] {
        // A change the marks were told to pass over counts for nothing.
        if (m_host) {
            DocumentChangeMarks &marks = m_host->changeMarks();
            const bool ignored = marks.IgnoreNextChange;
            marks.IgnoreNextChange = false;
            if (ignored)
                return;
        }
        m_document->setChanged(true);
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

void frmDocument::connectWebView()
{
    // A click on the tab that is already selected changes nothing in the
    // strip but still switches the view (after a site entry has shown the
    // web view, the strip still shows "Text").
    connect(m_tabStrip, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index == m_tabStrip->currentIndex())
            TabStrip1_Click(index);
    });
    // Any other click, or the arrow keys, change the selected tab.
    connect(m_tabStrip, &QTabBar::currentChanged, this, &frmDocument::TabStrip1_Click);
    connect(m_webBrowser, &WebBrowser::NavigateComplete2, this, &frmDocument::WebBrowser1_NavigateComplete2);
    connect(m_command3, &QPushButton::clicked, this, &frmDocument::Command3_Click);
    connect(m_combo1, &QComboBox::activated, this, &frmDocument::Combo1_Click);
    m_reading->setWebTextSource([this](const ReadingController::TextSink &speakText) {
        const QString address = m_combo1->currentText();
        // A PDF file's text comes from the file, page by page.
        if (const QString pdf = shownPdfFile(); !pdf.isEmpty())
            return WebSpeechSource::collectPdf(m_webBrowser, pdf, WebSpeechSource::pdfStartPage(m_webBrowser->LocationURL()),
                                               announcingCopy(speakText, true), speakText);
        return WebSpeechSource::collect(m_webBrowser, address,
                                        announcingCopy(speakText, !FileKind::readsClipboardUnchanged(address)));
    });
    // A save copies the page whatever the address names; a PDF file's text
    // is read from the file, all of it.
    m_wave->setWebTextSource([this](const ReadingController::TextSink &text) {
        if (const QString pdf = shownPdfFile(); !pdf.isEmpty())
            return WebSpeechSource::collectPdf(m_webBrowser, pdf, 0, announcingCopy(text, true), text, true);
        return WebSpeechSource::collect(m_webBrowser, QString(), announcingCopy(text, true));
    });
}

QString frmDocument::shownPdfFile() const
{
    const QString shown = m_webBrowser->LocationURL();
    return WebSpeechSource::pdfFile(shown.isEmpty() ? m_combo1->currentText() : shown);
}

// The page's text reaches the sink right after the copy, before the
// clipboard reader's next tick could take it for a copy by the user.
frmDocument::PageTextSink frmDocument::announcingCopy(const PageTextSink &sink, bool copies)
{
    if (!copies)
        return sink;
    QPointer<frmDocument> self(this);
    return [self, sink](const QString &text) {
        if (self && !text.isEmpty())
            emit self->pageCopiedToClipboard(text);
        sink(text);
    };
}

// The reading engine's load steps, in their fixed order; each may fail on
// its own without stopping the others.
void frmDocument::Form_Load()
{
    if (!m_voice) {
        m_voice = new RoutingVoice(this);
        m_ownsVoice = true;
    }
    m_settings->setHost(m_host);
    m_settings->setVoice(m_voice);
    m_reading->setVoice(m_voice);

    // While the engine is still loading, the steps that list its voices and
    // outputs wait for it; the rest of the window is usable at once.
    const bool engineUp = m_voice->isReady();
    const std::optional<qint16> storedVoice = SettingsTable::voice();
    const QString storedVoiceName = SettingsTable::voiceName();
    if (engineUp) {
        m_settings->fillVoiceList();
        m_settings->selectVoiceIndex(storedVoice, storedVoiceName);
    }
    m_settings->FillFormatList();
    m_settings->takeVoiceLevels();
    m_settings->selectFormatText(SettingsTable::voiceFormat());
    if (engineUp)
        m_settings->fillOutputList();
    m_reading->loadFlags();
    // Word highlighting must stay visible while the buttons have the focus.
    m_rtfText->setHideSelection(false);
    m_reading->UpdateReadingButtons(false, false);
    m_settings->setRateFromStore(SettingsTable::speed());
    // The box starts checked; the window is first activated only once it is
    // shown, and the clipboard reader must not take the design state for
    // the user's choice meanwhile.
    m_settings->restoreAutoReadClipboard();

    m_viewStatus = 1;
    loadAddressHistory();
    m_settings->showVoiceAndRate();
    if (!engineUp)
        connect(m_voice, &SpeechVoice::engineReady, this, [this, storedVoice, storedVoiceName] {
            m_settings->fillVoiceList();
            m_settings->selectVoiceIndex(storedVoice, storedVoiceName);
            m_settings->fillOutputList();
            m_settings->showVoiceAndRate();
        }, Qt::SingleShotConnection);
}

SpeechVoice *frmDocument::Voice() const
{
    return m_voice;
}

qint16 frmDocument::view_status() const
{
    return m_viewStatus;
}

void frmDocument::setView_status(qint16 status)
{
    m_viewStatus = status;
}

int frmDocument::autoReadClipboardValue() const
{
    return m_settings->autoReadClipboardValue();
}

void frmDocument::Form_Activate()
{
    applyBaseFont();
    // The changed mark stays: coming back to a window saves nothing, and
    // closing it must still ask about the edits.
    m_reading->activate();
    m_settings->restoreAutoReadClipboard();
    // The status bar names the voice and rate of the window in front.
    m_settings->showVoiceAndRate();
    // The toolbars and menus follow the view of the window now active.
    if (m_host)
        m_host->showViewSurfaces(view_status() == 2 ? 2 : 1);
}

void frmDocument::applyBaseFont()
{
    QFont font = m_rtfText->font();
    font.setFamily(SettingsTable::fontName());
    if (const std::optional<double> size = SettingsTable::fontSize())
        font.setPointSizeF(*size);
    font.setBold(SettingsTable::fontBold());
    m_rtfText->setFont(font);
}

// While a save writes its file, the voice speaks into it: the reading
// commands (from the hot keys, the tray or the clipboard reader) wait.
void frmDocument::SpeakBtn_Click()
{
    if (!m_wave->isSaving())
        m_reading->SpeakBtn_Click();
}

void frmDocument::StopBtn_Click()
{
    if (m_wave->isSaving())
        m_wave->cancelSave();
    else
        m_reading->StopBtn_Click();
}

void frmDocument::PauseBtn_Click()
{
    if (!m_wave->isSaving())
        m_reading->PauseBtn_Click();
}

void frmDocument::PauseBtn1_Click()
{
    if (!m_wave->isSaving())
        m_reading->PauseBtn1_Click();
}

void frmDocument::ReadClipbdBtn_Click()
{
    if (!m_wave->isSaving())
        m_reading->ReadClipbdBtn_Click();
}

void frmDocument::menuFileSaveToWave_Click()
{
    m_wave->menuFileSaveToWave_Click();
}

void frmDocument::SpeaktofileBtn_Click()
{
    menuFileSaveToWave_Click();
}

void frmDocument::DockSaveToWave_Click()
{
    m_wave->DockSaveToWave_Click();
}

void frmDocument::SpeakWaveFile()
{
    m_wave->SpeakWaveFile();
}

void frmDocument::Play_Click()
{
    SpeakWaveFile();
}

void frmDocument::hearsamles_Click()
{
    m_wave->hearsamles_Click();
}

void frmDocument::PreviousSentence()
{
    m_reading->skipSentences(-1);
}

void frmDocument::NextSentence()
{
    m_reading->skipSentences(1);
}

void frmDocument::closeEvent(QCloseEvent *event)
{
    // The settings are written even when the close is then cancelled.
    m_settings->writeSettings();
    storeWebsite();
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
    return m_host ? m_host->confirmClose(this) : true;
}

int frmDocument::slot() const
{
    bool ok = false;
    const int number = m_tag.trimmed().toInt(&ok);
    return ok ? number : 0;
}

void frmDocument::setTag(const QString &tag)
{
    m_tag = tag;
    showDocumentState();
}

void frmDocument::connectDocument()
{
    // The box shows the document's text; a whole new plain text goes in
    // through the box, which tunes its layout for it.
    m_document->text()->setDefaultFont(m_rtfText->document()->defaultFont());
    m_rtfText->setDocument(m_document->text());
    m_document->setPlainTextSetter([this](const QString &text) { m_rtfText->setText(text); });
    connect(m_document, &TextDocument::documentReplaced, this, [this](QTextDocument *text) {
        m_rtfText->setDocument(text);
    });
    connect(m_document, &TextDocument::textReplaced, this, [this] {
        m_rtfText->setSelStart(0);
        // The history starts afresh with the text just read.
        if (m_host)
            m_host->textReplaced(this);
    });
    connect(m_document, &TextDocument::loadingChanged, m_rtfText, &QTextEdit::setReadOnly);
    connect(m_document, &TextDocument::pathChanged, this, &frmDocument::showDocumentState);
    connect(m_document, &TextDocument::changedStateChanged, this, &frmDocument::showDocumentState);
}

void frmDocument::showDocumentState()
{
    setWindowTitle(m_document->hasFile() ? m_document->path() : QStringLiteral("Document ") + m_tag);
    if (m_host && slot())
        m_host->changeMarks().setDocumentChanged(slot(), m_document->isChanged());
}

bool frmDocument::hasSelection() const
{
    return m_rtfText->SelLength() > 0;
}

std::optional<int> frmDocument::currentLine() const
{
    const int start = m_rtfText->SelStart();
    if (start <= 0)
        return 1;
    const int line = m_rtfText->GetLineFromChar(start);
    if (line < 0)
        return std::nullopt;
    return line + 1;
}

void frmDocument::prepareForTyping()
{
    m_rtfText->setFontPointSize(12);
    m_rtfText->setFocus();
}

void frmDocument::placeCaretAtStart()
{
    m_rtfText->setSelStart(0);
}

void frmDocument::showVoiceAndRate()
{
    m_settings->showVoiceAndRate();
}

void frmDocument::setClipboardSource(std::function<QString()> source)
{
    m_wave->setClipboardReader(source);
    m_reading->setClipboardReader(std::move(source));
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

void frmDocument::storeWebsite()
{
    // A local file shown in the browser is not offered again later.
    const QString address = m_combo1->currentText();
    if (address.isEmpty() || address.contains(QLatin1String("///")))
        return;
    SettingsTable::setWebsite(address);
}

// Every size change, also one of the main window: the wrap width follows
// the main window, then the current view is laid out anew.
void frmDocument::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const DocumentLayout layout = currentLayout();
    m_rtfText->setRightMargin(layout.rightMarginPixels());
    if (view_status() == 2)
        control_pos2();
    else
        control_pos();
}

bool frmDocument::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_combo1 || watched == m_combo1->lineEdit()) && event->type() == QEvent::KeyPress)
        return addressBoxKey(event);
    // A document window that is not maximised keeps its size when the main
    // window changes; its wrap width follows all the same.
    if (watched == m_mainInside && event->type() == QEvent::Resize)
        m_rtfText->setRightMargin(currentLayout().rightMarginPixels());
    return QWidget::eventFilter(watched, event);
}

// The main window's inner width: its client area that holds the document
// windows, or the window itself when it stands alone.
// The client area whose frame holds the window; null when it stands alone.
QMdiArea *frmDocument::mdiArea() const
{
    const auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    return frame ? frame->mdiArea() : nullptr;
}

int frmDocument::mainInsideWidth()
{
    QMdiArea *area = mdiArea();
    QWidget *inside = area ? area->viewport() : nullptr;
    if (inside != m_mainInside) {
        if (m_mainInside)
            m_mainInside->removeEventFilter(this);
        m_mainInside = inside;
        if (inside)
            inside->installEventFilter(this);
    }
    return inside ? inside->width() : contentsRect().width();
}

DocumentLayout frmDocument::currentLayout()
{
    return DocumentLayout::fromPixels(contentsRect().size(), mainInsideWidth());
}

// Only the current document window may take the focus and set the main
// window's toolbars: a window behind it that is resized with the main
// window must not pull itself to the front.
bool frmDocument::isCurrentDocument() const
{
    const QMdiArea *area = mdiArea();
    return !area || area->currentSubWindow() == parentWidget();
}

void frmDocument::control_pos()
{
    const bool current = isCurrentDocument();
    if (m_host && current)
        m_host->showViewSurfaces(1);
    placeTextRegions();
    if (!current)
        return;
    takeFocus(m_rtfText);
    if (m_host)
        m_host->ShowLineNumber();
}

void frmDocument::takeFocus(QWidget *view)
{
    // Views switched with the keys on the tab strip leave the focus there:
    // a screen reader says the tab now selected, and Tab goes on into the
    // view. A click on a tab, or a program's switch, focuses the view.
    if (tabStripHasFocus())
        return;
    view->setFocus();
}

bool frmDocument::tabStripHasFocus() const
{
    // The window's focus, also while another program is active.
    return window()->focusWidget() == m_tabStrip;
}

void frmDocument::control_pos2()
{
    const bool current = isCurrentDocument();
    if (m_host && current)
        m_host->showViewSurfaces(2);
    placeWebRegions();
    if (current)
        takeFocus(m_webBrowser);
}

// The reading column on the left, the button strip above the text, the
// tabs in the band the text leaves free below it.
void frmDocument::placeTextRegions()
{
    const DocumentLayout::Regions r = DocumentLayout::toPixels(currentLayout().textLayout());
    m_strip->setGeometry(r.buttonStrip);
    m_column->place(r.leftColumn, m_buttons, r.readingButtons, m_settings, r.settingsPanel);
    m_picBox->setGeometry(*r.textContainer);
    m_rtfText->setGeometry(*r.textBox);
    m_tabStrip->setGeometry(r.tabBand);
    m_picBox->show();
    m_rtfText->show();
    m_picBox2->hide();
    m_coolBar->hide();
}

// The address bar on top, the reading column and the button strip moved
// down below it, the page in place of the text.
void frmDocument::placeWebRegions()
{
    const DocumentLayout::Regions r = DocumentLayout::toPixels(currentLayout().webLayout());
    m_column->place(r.leftColumn, m_buttons, r.readingButtons, m_settings, r.settingsPanel);
    m_strip->setGeometry(r.buttonStrip);
    m_picBox2->setGeometry(*r.webContainer);
    m_webBrowser->setGeometry(*r.browser);
    m_tabStrip->setGeometry(r.tabBand);
    m_coolBar->setGeometry(*r.addressBar);
    m_combo1->setGeometry(*r.addressBox);
    m_command3->setGeometry(*r.startButton);
    m_picBox->hide();
    m_rtfText->hide();
    m_picBox2->show();
    m_webBrowser->show();
    m_coolBar->show();
}

void frmDocument::TabStrip1_Click(int index)
{
    if (index < 0)
        return;
    if (m_tabStrip->tabData(index).toString() == QLatin1String("text")) {
        setView_status(1);
        control_pos();
        return;
    }
    setView_status(2);
    const bool fromTabs = tabStripHasFocus();
    showWebsite();
    control_pos2();
    // The web engine, made on the first switch, focuses its view itself.
    if (fromTabs)
        m_tabStrip->setFocus();
}

// The Web tab goes to the remembered address; one without a "." cannot be
// a page, so the default start page is shown in its place.
void frmDocument::showWebsite()
{
    const QString remembered = SettingsTable::website();
    const QString address = remembered.contains(QLatin1Char('.')) ? remembered : DefaultStartPage::address();
    m_combo1->setEditText(address);
    m_webBrowser->Navigate(address);
    if (m_host && m_host->statusPanels())
        m_host->statusPanels()->setStatusText(QStringLiteral("Website starten  ") + remembered);
}

void frmDocument::loadAddressHistory()
{
    // The first entry added to an empty list would become the box's text.
    const QString text = m_combo1->currentText();
    m_combo1->addItems(AddressHistory::load());
    m_combo1->setCurrentIndex(-1);
    m_combo1->setEditText(text);
}

void frmDocument::addToHistory(const QString &address)
{
    AddressHistory::store(m_combo1->count(), address);
    const QString text = m_combo1->currentText();
    m_combo1->addItem(address);
    m_combo1->setEditText(text);
}

void frmDocument::showStatus(const QString &text)
{
    if (m_host && m_host->statusPanels())
        m_host->statusPanels()->setStatusText(text);
}

void frmDocument::Command3_Click()
{
    const QString address = m_combo1->currentText();
    // An empty entry is no address: stored, it would take the place of
    // the next one once the history is read back without it.
    if (!address.isEmpty())
        addToHistory(address);
    setView_status(2);
    m_webBrowser->Navigate(address);
    showStatus(QStringLiteral("Website starten ") + address + QStringLiteral("   Bitte warten..."));
}

// Returns whether the key is taken: Enter is, so the box does not act on
// it as well (it would pick a listed entry of the same text).
bool frmDocument::addressBoxKey(QEvent *event)
{
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    int shift = 0;
    if (key->modifiers() & Qt::ShiftModifier)
        shift |= 1;
    if (key->modifiers() & Qt::ControlModifier)
        shift |= 2;
    if (key->modifiers() & Qt::AltModifier)
        shift |= 4;
    // Only Enter's code matters; any other key stands as Qt's code.
    Combo1_KeyDown(enter ? 13 : key->key(), shift);
    return enter;
}

void frmDocument::Combo1_KeyDown(int keyCode, int shift)
{
    Q_UNUSED(shift)
    setView_status(2);
    const QString address = m_combo1->currentText();
    if (keyCode != 13 || address.isEmpty())
        return;
    if (!AddressHistory::isStored(address, m_combo1->count()))
        addToHistory(address);
    m_webBrowser->Navigate(address);
    showStatus(QStringLiteral("Website starten ") + address + QStringLiteral("  Bitte warten..."));
}

void frmDocument::Combo1_Click()
{
    const QString address = m_combo1->currentText();
    m_webBrowser->Navigate(address);
    showStatus(QStringLiteral("Website starten ") + address + QStringLiteral("   Bitte warten..."));
}

void frmDocument::WebBrowser1_NavigateComplete2(const QString &url)
{
    m_combo1->setEditText(url);
    showStatus(QStringLiteral("Beendet"));
    // A PDF file shown is read aloud from the file: what its first page
    // waits for is read ahead while the user looks at it.
    if (const QString pdf = shownPdfFile(); !pdf.isEmpty())
        PdfText::warm(pdf);
}

void frmDocument::showInWebView(const QString &address)
{
    setView_status(2);
    control_pos2();
    m_webBrowser->Navigate(address);
}

void frmDocument::navigate(const QString &address)
{
    m_webBrowser->Navigate(address);
}

bool frmDocument::showFileInWebView(const QString &path, const std::optional<QString> &html)
{
    const QUrl address = QUrl::fromLocalFile(path);
    if (!html) {
        m_webBrowser->Navigate(address.toString());
        return true;
    }
    // Without an engine yet the page waits for it, and is placed then.
    return m_webBrowser->showHtml(*html, address) || !m_webBrowser->isEngineCreated();
}

QString frmDocument::webLocation() const
{
    return m_webBrowser->LocationURL();
}

void frmDocument::webGoBack()
{
    m_webBrowser->GoBack();
    m_combo1->setEditText(m_webBrowser->LocationURL());
}

void frmDocument::webGoForward()
{
    m_webBrowser->GoForward();
    m_combo1->setEditText(m_webBrowser->LocationURL());
}

void frmDocument::webStop()
{
    m_webBrowser->Stop();
}

void frmDocument::webRefresh()
{
    m_webBrowser->Refresh();
}

void frmDocument::webSearch()
{
    m_webBrowser->GoSearch();
}

void frmDocument::savePage()
{
    m_webBrowser->setFocus();
    m_webBrowser->ExecWB(WebBrowser::OLECMDID_SAVE, WebBrowser::OLECMDEXECOPT_DODEFAULT);
}

void frmDocument::savePageAs()
{
    m_webBrowser->setFocus();
    m_webBrowser->ExecWB(WebBrowser::OLECMDID_SAVEAS, WebBrowser::OLECMDEXECOPT_DODEFAULT);
}

void frmDocument::printPage()
{
    m_webBrowser->ExecWB(WebBrowser::OLECMDID_PRINT, WebBrowser::OLECMDEXECOPT_DODEFAULT);
}

void frmDocument::focusWebViewWhenActive()
{
    // Given while the dialog still held the focus, the focus was seen to
    // bring another document window to the front.
    QPointer<QWidget> target = m_webBrowser;
    const auto focus = [target] {
        if (target && !target->hasFocus())
            target->setFocus(Qt::OtherFocusReason);
    };
    QWidget *main = window();
    if (main->isActiveWindow()) {
        focus();
        return;
    }
    auto *once = new QObject(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, once, [main, focus, once](QWindow *shown) {
        if (shown != main->windowHandle())
            return;
        focus();
        once->deleteLater();
    });
}

void frmDocument::focusText()
{
    m_rtfText->setFocus(Qt::OtherFocusReason);
}

bool frmDocument::textHasFocus() const
{
    return QApplication::focusWidget() == m_rtfText;
}

void frmDocument::watchTextPaints(QObject *filter)
{
    m_rtfText->viewport()->installEventFilter(filter);
}
