#include "frmMain.h"

#include "AppFolder.h"
#include "ApplicationIcon.h"
#include "ClipboardReader.h"
#include "EditCommands.h"
#include "FileCommands.h"
#include "FormatCommands.h"
#include "CommandsByName.h"
#include "DockingCommands.h"
#include "GlobalHotKeys.h"
#include "HelpCommands.h"
#include "HotKeyProcedure.h"
#include "MainMenus.h"
#include "PanelStatusBar.h"
#include "ReadingController.h"
#include "RichTextBox.h"
#include "SettingsTable.h"
#include "RoutingVoice.h"
#include "SpeechVoice.h"
#include "SystemClipboard.h"
#include "TextDocument.h"
#include "ToolbarCommands.h"
#include "ToolbarIconEngine.h"
#include "TrayController.h"
#include "VoiceSettingsPanel.h"
#include "Twips.h"
#include "WebsiteCommands.h"
#include "WindowCommands.h"
#include "clsUndo.h"
#include "frmDocument.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Document windows have no control box of their own: the user closes them
// through File > Close.
constexpr Qt::WindowFlags DocumentWindowFlags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

} // namespace

frmMain::frmMain(QWidget *parent, Clipboard *clipboard, VoiceFactory voices)
    : QMainWindow(parent)
    , m_clipboard(clipboard)
    , m_voiceFactory(std::move(voices))
    , m_windowProcedures(this)
{
    if (!m_clipboard)
        m_clipboard = new SystemClipboard(this);
    createWindow();
    Form_Load();
}

frmMain::~frmMain()
{
    // The document windows go first, while the table they report to is
    // still whole.
    m_releasing = true;
    delete m_mdiArea;
    m_mdiArea = nullptr;
    // The services that hold the chain of window procedures go before it.
    // A window released without its unload lets its keys go here too.
    delete m_clipboardReader;
    m_clipboardReader = nullptr;
    delete m_hotKeyProcedure;
    m_hotKeyProcedure = nullptr;
    delete m_hotKeys;
    m_hotKeys = nullptr;
    delete m_tray;
    m_tray = nullptr;
    clearOpenedFlag();
}

void frmMain::clearOpenedFlag()
{
    if (!m_othersRunning || !m_othersRunning())
        SettingsTable::setOpened(false);
}

void frmMain::createWindow()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Vorlesa"));
    setAccessibleName(QStringLiteral("Vorlesa"));
    setWindowIcon(ApplicationIcon::icon());

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setAccessibleName(tr("Dokumente"));
    m_mdiArea->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &frmMain::onSubWindowActivated);

    // Read now, worn in the load handling: its first step.
    m_skin1.LoadSkin(AppFolder::file(QStringLiteral("\\winaqua2.skn")));

    m_menus = std::make_unique<MainMenus>(this, m_actions, frmDocument::staticMetaObject);
    createCommands();
    // The icon itself comes with the load handling.
    m_tray = new TrayController(m_windowProcedures, m_menus->menu(QStringLiteral("Popmenu")),
                                [this]() -> QObject * { return activeDocument(); }, this);
    connectMenus();
    createToolBars();
    createMenuBarKey();

    // Its keys are registered in the load handling; made now, it reads the
    // keyboard mapping while the font catalogue is still being read.
    m_hotKeys = new GlobalHotKeys(m_windowProcedures, this);

    createTimer();
}

void frmMain::createMenuBarKey()
{
    // F10 opens the menu bar's first menu, as in most desktops; Alt alone
    // only marks the bar. Nothing else in the program gives F10 a meaning.
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setObjectName(QStringLiteral("menuBarKey"));
    connect(f10, &QShortcut::activated, this, [this] {
        const QList<QAction *> entries = menuBar()->actions();
        for (QAction *entry : entries)
            if (entry->isVisible() && entry->isEnabled() && entry->menu()) {
                menuBar()->setFocus(Qt::MenuBarFocusReason);
                menuBar()->setActiveAction(entry);
                return;
            }
    });
}

void frmMain::createToolBars()
{
    // The title is what the toolbar menu and a screen reader call it.
    m_tbToolBar = addToolBar(tr("Symbolleiste"));
    m_tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_tbToolBar->setAccessibleName(m_tbToolBar->windowTitle());
    m_tbToolBar->setMovable(false);
    m_tbToolBar->setIconSize(QSize(Twips::toPixelsX(300), Twips::toPixelsY(300)));
    m_tbToolBar->setFixedHeight(Twips::toPixelsY(420));
    for (const QString &key : MainMenus::toolBarButtons()) {
        QAction *button = m_actions.action(key);
        if (!button->isSeparator()) {
            button->setIcon(ToolbarIconEngine::forKey(key));
            button->setIconVisibleInMenu(false);
        }
        m_tbToolBar->addAction(button);
        if (QWidget *widget = m_tbToolBar->widgetForAction(button))
            widget->setAccessibleName(button->toolTip());
    }
    m_toolbar2 = addToolBar(tr("Web-Symbolleiste"));
    m_toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    m_toolbar2->setAccessibleName(m_toolbar2->windowTitle());
    m_toolbar2->setMovable(false);
    m_toolbar2->setIconSize(m_tbToolBar->iconSize());
    for (const QString &key : MainMenus::webToolBarButtons()) {
        QAction *button = m_actions.action(key);
        if (!button->isSeparator())
            button->setIcon(ToolbarIconEngine::forKey(key));
        m_toolbar2->addAction(button);
        // Pictures only, without tips: the key names the button to assistive tools.
        if (QWidget *widget = m_toolbar2->widgetForAction(button))
            widget->setAccessibleName(key);
    }
    // The button that opens the buttons a narrow window has no room for.
    for (QToolBar *bar : {m_tbToolBar, m_toolbar2})
        if (auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
            more->setAccessibleName(tr("Weitere Schaltflächen"));
    showToolBar(m_tbToolBar, true);
    showToolBar(m_toolbar2, false);
}

// Made in the load handling, after the first document window: a status
// bar measures its font when it is made, which at start-up waits for the
// font catalogue, and the document window's controls are made meanwhile.
// It then shows what the window has said so far.
void frmMain::createStatusBar()
{
    m_statusBar = new PanelStatusBar(this);
    m_statusBar->setAccessibleName(tr("Statusleiste"));
    setStatusBar(m_statusBar);
    ShowLineNumber();
    if (frmDocument *doc = activeDocument())
        doc->showVoiceAndRate();
}

void frmMain::createTimer()
{
    // The clipboard reader's timer; the reader starts it.
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(2);
}

void frmMain::createCommands()
{
    m_help = new HelpCommands(this, this);
    m_file = new FileCommands(*this, this);
    m_edit = new EditCommands(*this, this);
    m_format = new FormatCommands(*this, this);
    m_website = new WebsiteCommands(*this, this);
    m_windowCommands = new WindowCommands([this] { mnuFileNew_Click(); }, m_mdiArea, this);
    m_toolbarCommands = new ToolbarCommands(*this, m_actions, this);
    m_docking = new DockingCommands(
        this, [this]() -> QObject * { return activeDocument(); }, [this] { return trayIconShown(); }, this);
}

void frmMain::connectByName(QAction *action, const char *operation)
{
    connect(action, &QAction::triggered, this, [this, operation] {
        CommandsByName::invoke(activeDocument(), operation);
    });
}

void frmMain::connectMenus()
{
    MainMenus &m = *m_menus;
    for (const QString &name : m.entryNames())
        if (const char *operation = MainMenus::operationFor(name))
            connectByName(m.action(name), operation);

    m_file->connectActions(m_actions);
    m_edit->connectActions(m_actions);
    m_format->connectActions(m_actions);
    m_website->connectActions(m_actions);
    m_windowCommands->connectActions(m_actions, m.menu(QStringLiteral("mnuWindow")));
    m_help->connectActions(m_actions);
    m_toolbarCommands->connectActions(m_actions);
    connect(m.action(QStringLiteral("mnuTrayShowSoftware")), &QAction::triggered, m_tray,
            &TrayController::mnuTrayShowSoftware_Click);

    // The reading state is idle until a document window says otherwise.
    showReadingState(false, false);
}

// Load handling. Each step is attempted on its own; a failing step is
// skipped and the next one runs.
void frmMain::Form_Load()
{
    applySkin();

    resize(Twips::toPixelsX(11145), Twips::toPixelsY(8000));
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    createUndoEngine();

    m_documents.NewDocumentSlot = 0;
    m_documents.DocumentCount = 0;

    // Without the file the first window is an empty one; that is no
    // fault to report.
    const QString first = AppFolder::file(QStringLiteral("\\first.txt"));
    if (QFileInfo::exists(first) && LoadDocumentFile(first)) {
        if (frmDocument *welcome = activeDocument())
            welcome->textDocument().setWelcomeText(true);
    }

    // Makes a window when the file gave none.
    const int slot = ActiveDocumentIndex();
    bindUndoEngine(document(slot));

    if (frmDocument *first = document(ActiveDocumentIndex()))
        first->placeCaretAtStart();

    createStatusBar();
    m_statusBar->setVisible(true);
    m_statusBar->setEnabled(true);

    m_menus->setVisible(QStringLiteral("Popmenu"), false);

    AddTrayIcon();
    initialiseLastClipboardText();
    registerHotKeys();
    installHotKeyWindowProc();

    m_menus->setVisible(QStringLiteral("mnuInsert"), false);
}

void frmMain::applySkin()
{
    if (m_skin1.isLoaded())
        m_skin1.ApplySkin(this);
}

void frmMain::createUndoEngine()
{
    m_undocls = new clsUndo(m_clipboard, this);
}

// A new document starts with empty stacks.
void frmMain::bindUndoEngine(frmDocument *document)
{
    if (!m_undocls || !document)
        return;
    m_undocls->setRichBox(document->rtfText());
    m_undocls->Reset();
}

RichTextBox *frmMain::activeTextBox() const
{
    // Every edit, format and find command reaches the box here: it works on
    // the whole document, its formats all set.
    const frmDocument *doc = activeDocument();
    RichTextBox *box = doc ? doc->rtfText() : nullptr;
    if (box)
        box->completeFormats();
    return box;
}

RichTextBox *frmMain::textBoxInFront()
{
    const frmDocument *doc = document(ActiveDocumentIndex());
    RichTextBox *box = doc ? doc->rtfText() : nullptr;
    if (box)
        box->completeFormats();
    return box;
}

void frmMain::bringToFront(frmDocument *document)
{
    if (QMdiSubWindow *sub = subWindowOf(document); sub && m_mdiArea)
        m_mdiArea->setActiveSubWindow(sub);
}

void frmMain::textReplaced(QWidget *document)
{
    auto *doc = qobject_cast<frmDocument *>(document);
    if (!m_undocls || !doc)
        return;
    // A window filled behind the one in front gets a fresh history without
    // taking the engine, and so the keys, from the window in front.
    EditableText *served = m_undocls->RichBox();
    bindUndoEngine(doc);
    if (served && served != doc->rtfText() && doc != activeDocument())
        m_undocls->setRichBox(served);
}

void frmMain::replaceUndoableRanges(RichTextBox *box, const QList<EditableText::Range> &ranges, const QString &text)
{
    if (!box)
        return;
    if (!m_undocls) {
        box->replaceRanges(ranges, text);
        return;
    }
    m_undocls->setRichBox(box);
    m_undocls->ReplaceRanges(ranges, text);
}

void frmMain::insertUndoableText(RichTextBox *box, const QString &text)
{
    if (!box)
        return;
    if (!m_undocls) {
        box->setSelText(text);
        return;
    }
    // The engine serves the active window; a box of another window gets
    // its own history back first, so the step lands in the right stack.
    m_undocls->setRichBox(box);
    m_undocls->InsertText(text, true);
}

// Adds the notification-area icon and installs TrayWindowProc in front of
// the window's own procedure. Without a notification area there is no
// icon, and trayIconShown() stays false.
void frmMain::AddTrayIcon()
{
    m_tray->AddTrayIcon();
}

// The clipboard reader starts here: LastClipboardText from the clipboard's
// current text, then Timer1 serves new texts and requests.
void frmMain::initialiseLastClipboardText()
{
    m_clipboardReader = new ClipboardReader(
        m_clipboard, m_timer1,
        [this] {
            const frmDocument *doc = activeDocument();
            return doc ? doc->autoReadClipboardValue() : 0;
        },
        [this] { CommandsByName::invoke(activeDocument(), "ReadClipbdBtn_Click"); }, this);
    m_clipboardReader->initialise();
}

// Global hot keys Ctrl+F5, Ctrl+F6, Ctrl+F7 (ids 0, 1, 2), and Ctrl+F8,
// Ctrl+F9 (ids 3, 4: a sentence back and forward), each outcome kept in
// HotKeyRegistered.
void frmMain::registerHotKeys()
{
    // All at once: one round trip to the display for the five.
    QList<HotKeyBackend::Request> keys;
    for (int id = 0; id < int(m_hotKeyRegistered.size()); ++id)
        keys.append({id, Qt::ControlModifier, Qt::Key(Qt::Key_F5 + id)});
    const QList<bool> granted = m_hotKeys->RegisterHotKeys(keys);
    for (int id = 0; id < int(m_hotKeyRegistered.size()); ++id)
        m_hotKeyRegistered[id] = granted.value(id);
}

// HotKeyWindowProc in front of the tray's procedure: the chain is
// HotKeyWindowProc, TrayWindowProc, the window's own.
void frmMain::installHotKeyWindowProc()
{
    m_hotKeyProcedure = new HotKeyProcedure(m_windowProcedures, [this]() -> QObject * { return activeDocument(); }, this);
    m_hotKeyProcedure->install();
}

bool frmMain::trayIconShown() const
{
    return m_tray && m_tray->iconShown();
}

QString frmMain::LastClipboardText() const
{
    return m_clipboardReader ? m_clipboardReader->LastClipboardText() : QString();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Every changed document is asked about before any window closes: a
    // cancel at the last question keeps the earlier windows too. Then each
    // goes through its own closing; one that stays open keeps the program
    // open too.
    if (!m_file->confirmCloseAll()) {
        event->ignore();
        return;
    }
    for (int slot = 1; slot <= DocumentTable::SlotCount; ++slot) {
        frmDocument *doc = document(slot);
        if (doc && !closeDocumentWindow(doc)) {
            m_file->forgetCloseAnswers();
            event->ignore();
            return;
        }
    }
    m_file->forgetCloseAnswers();
    Form_Unload();
    event->accept();
}

void frmMain::Form_Unload()
{
    // An unloaded window is never reported on screen.
    m_shownOnScreen = true;
    clearOpenedFlag();
    // Timer1 runs from load to unload: with the document windows gone no
    // tick may serve a request meant for a running instance.
    delete m_clipboardReader;
    m_clipboardReader = nullptr;
    m_timer1->stop();
    RemoveTrayIcon();
    unregisterHotKeys();
    unloadSecondaryWindows();
}

// Removes the icon and reinstalls the window's own procedure, which takes
// the hot-key procedure out as well.
void frmMain::RemoveTrayIcon()
{
    m_tray->RemoveTrayIcon();
}

// Unregisters each id whose HotKeyRegistered is true; a key another
// program holds was never ours to let go.
void frmMain::unregisterHotKeys()
{
    if (!m_hotKeys)
        return;
    for (int id = 0; id < int(m_hotKeyRegistered.size()); ++id)
        if (m_hotKeyRegistered[id])
            m_hotKeys->UnregisterHotKey(id);
}

// frmFind, AboutBox and frmDockDemo, in this order, where loaded.
void frmMain::unloadSecondaryWindows()
{
    m_edit->unloadFindDialog();
    m_help->unloadAboutBox();
    m_docking->unloadDockBar();
}

bool frmMain::event(QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_shownOnScreen) {
        // Queued: after the paint has gone out.
        QMetaObject::invokeMethod(this, &frmMain::reportShownOnScreen, Qt::QueuedConnection);
    }
    return QMainWindow::event(event);
}

void frmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (isMinimized()) {
        reportShownOnScreen();
    } else if (!m_shownOnScreen) {
        // Its first tick (the clipboard's text, the store's request flag)
        // comes once the window is on screen.
        if (m_clipboardReader)
            m_clipboardReader->hold();
        QTimer::singleShot(OnScreenDeadlineMs, this, &frmMain::reportShownOnScreen);
    }
}

void frmMain::reportShownOnScreen()
{
    if (m_shownOnScreen)
        return;
    m_shownOnScreen = true;
    // The engine's libraries, loaded while the window was built, would
    // have held the building up.
    RoutingVoice::startEngines(SettingsTable::piperVoiceFolder());
    if (m_clipboardReader)
        m_clipboardReader->release();
    emit shownOnScreen();
}

void frmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    // Hidden, the window has no task bar entry: only a shown tray icon
    // brings it back, so without one it stays minimised.
    if (trayIconShown())
        QMetaObject::invokeMethod(this, [this] {
            if (isMinimized() && trayIconShown())
                hide();
        }, Qt::QueuedConnection);
}

frmDocument *frmMain::activeDocument() const
{
    if (!m_mdiArea)
        return nullptr;
    QMdiSubWindow *current = m_mdiArea->currentSubWindow();
    return current ? qobject_cast<frmDocument *>(current->widget()) : nullptr;
}

frmDocument *frmMain::document(int slot) const
{
    return qobject_cast<frmDocument *>(m_documents.Documents(slot));
}

int frmMain::ActiveDocumentIndex()
{
    if (!activeDocument()) {
        m_documents.NewDocumentSlot = m_documents.FindFreeDocumentSlot();
        if (m_documents.NewDocumentSlot != -1) {
            createDocumentWindow(m_documents.NewDocumentSlot);
            ++m_documents.DocumentCount;
        }
        setMenu();
    }
    const frmDocument *doc = activeDocument();
    if (!doc)
        return 0;
    bool ok = false;
    const int slot = doc->Tag().toInt(&ok);
    return ok ? slot : 0;
}

frmDocument *frmMain::createDocumentWindow(int slot)
{
    SpeechVoice *voice = m_voiceFactory ? m_voiceFactory() : nullptr;
    // Made inside this window, so that it takes the skin from here; its
    // frame follows.
    auto *doc = new frmDocument(this, this, voice);
    if (voice)
        voice->setParent(doc);
    doc->setTag(QString::number(slot));
    // The clipboard command reads the clipboard the reader watches.
    doc->setClipboardSource([clipboard = QPointer<Clipboard>(m_clipboard)] {
        return clipboard ? clipboard->text() : QString();
    });
    m_documents.setDocument(slot, doc);
    connect(doc, &frmDocument::pageCopiedToClipboard, this, [this](const QString &text) {
        if (m_clipboardReader)
            m_clipboardReader->adoptOwnCopy(text);
    });
    // "Andocken": the control bar stands in for the main window.
    connect(doc, &frmDocument::dockingRequested, m_docking, &DockingCommands::Command4_Click);

    QMdiSubWindow *sub = m_mdiArea->addSubWindow(doc, DocumentWindowFlags);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setSystemMenu(nullptr);
    // The frame is no stop of the Tab key: it has nothing to say or do
    // there; a click on it still activates the window.
    sub->setFocusPolicy(Qt::ClickFocus);
    sub->setAccessibleName(doc->windowTitle());
    connect(doc, &QWidget::windowTitleChanged, sub, &QWidget::setAccessibleName);
    connect(doc, &QWidget::windowTitleChanged, this, &frmMain::queueTitleRefresh);
    connect(sub, &QMdiSubWindow::windowStateChanged, this, &frmMain::queueTitleRefresh);
    connect(sub, &QObject::destroyed, this, &frmMain::queueTitleRefresh);
    // Whatever way the window goes, its slot is given back once.
    connect(doc, &QObject::destroyed, this, [this, slot] {
        if (!m_releasing && m_documents.DocumentSlotUsed(slot) && !m_documents.Documents(slot))
            documentWindowClosed(slot);
    });
    sub->showMaximized();
    m_mdiArea->setActiveSubWindow(sub);
    return doc;
}

void frmMain::queueTitleRefresh()
{
    if (m_titleRefreshQueued || m_releasing)
        return;
    m_titleRefreshQueued = true;
    QMetaObject::invokeMethod(this, &frmMain::refreshTitle, Qt::QueuedConnection);
}

void frmMain::refreshTitle()
{
    m_titleRefreshQueued = false;
    if (!m_mdiArea)
        return;
    QString title = QStringLiteral("Vorlesa");
    const QMdiSubWindow *sub = m_mdiArea->currentSubWindow();
    if (sub && sub->isMaximized() && sub->widget() && !sub->widget()->windowTitle().isEmpty())
        title += QStringLiteral(" - [") + sub->widget()->windowTitle() + QLatin1Char(']');
    if (windowTitle() != title)
        setWindowTitle(title);
}

QMdiSubWindow *frmMain::subWindowOf(const frmDocument *doc) const
{
    return doc ? qobject_cast<QMdiSubWindow *>(doc->parentWidget()) : nullptr;
}

bool frmMain::closeDocumentWindow(frmDocument *doc)
{
    const int slot = m_documents.slotOf(doc);
    QMdiSubWindow *sub = subWindowOf(doc);
    const bool closed = sub ? sub->close() : doc->close();
    if (closed && slot)
        documentWindowClosed(slot);
    else if (!closed)
        setMenu(); // the window stays as it was, and so does its menu state
    return closed;
}

void frmMain::documentWindowClosed(int slot)
{
    if (!m_documents.DocumentSlotUsed(slot))
        return;
    m_documents.releaseSlot(slot);
    if (m_documents.DocumentCount > 0)
        --m_documents.DocumentCount;
    setMenu();
}

frmDocument *frmMain::mnuFileNew_Click()
{
    return m_file->mnuFileNew_Click();
}

bool frmMain::confirmClose(QWidget *document)
{
    return m_file->confirmClose(qobject_cast<frmDocument *>(document));
}

bool frmMain::LoadDocumentFile(const QString &path)
{
    return m_file->LoadDocumentFile(path);
}

void frmMain::mnuFileClose_Click()
{
    m_file->mnuFileClose_Click();
}

void frmMain::mnuFileExit_Click()
{
    m_file->mnuFileExit_Click();
}

void frmMain::recordEdit(RichTextBox &box, const std::function<void(EditableText &)> &edit)
{
    if (m_undocls && m_undocls->RichBox() == &box)
        m_undocls->RecordEdit(edit);
    else
        edit(box);
}

void frmMain::onSubWindowActivated(QMdiSubWindow *window)
{
    if (auto *doc = window ? qobject_cast<frmDocument *>(window->widget()) : nullptr) {
        // The engine follows the active window; its history comes along.
        if (m_undocls)
            m_undocls->setRichBox(doc->rtfText());
        doc->Form_Activate();
        m_file->documentActivated(doc);
        setMenu();
        ShowLineNumber();
    } else {
        setMenu();
    }
    queueTitleRefresh();
    // The reader looks at the box of the window active at its tick.
    if (m_clipboardReader)
        m_clipboardReader->wake();
}

MenuStateRule::Input frmMain::menuStateInput() const
{
    MenuStateRule::Input input;
    input.documentCount = m_documents.DocumentCount;
    if (const frmDocument *doc = activeDocument())
        input.hasSelection = doc->hasSelection();
    input.clipboardHasText = m_clipboard && m_clipboard->hasText();
    input.view = m_shownView;
    input.speaking = m_speaking;
    input.paused = m_paused;
    input.autoReadClipboard = m_autoReadClipboard;
    return input;
}

void frmMain::setMenu()
{
    const MenuStateRule::Result result = MenuStateRule::apply(menuStateInput());
    for (const auto &[name, enabled] : result.entries)
        m_menus->setEnabled(name, enabled);
    for (const auto &[key, enabled] : result.toolbarButtons)
        m_actions.setEnabled(key, enabled);
    for (const auto &[name, visible] : result.visibility)
        m_menus->setVisible(name, visible);
}

void frmMain::ShowLineNumber()
{
    const frmDocument *doc = document(ActiveDocumentIndex());
    if (!doc)
        return;
    const std::optional<int> line = doc->currentLine();
    if (line && m_statusBar)
        m_statusBar->setStatusText(QStringLiteral("Line Number: ") + QString::number(*line));
}

void frmMain::showReadingState(bool speaking, bool paused)
{
    m_speaking = speaking;
    m_paused = paused;
    setMenu();
    if (m_docking)
        m_docking->showReadingState(speaking, paused);
}

void frmMain::showAutoReadClipboard(bool checked)
{
    m_autoReadClipboard = checked;
    setMenu();
    // A box just checked serves the clipboard's text at the next tick.
    if (m_clipboardReader)
        m_clipboardReader->wake();
}

void frmMain::showViewSurfaces(int viewStatus)
{
    const bool text = viewStatus != 2;
    showToolBar(m_tbToolBar, text);
    showToolBar(m_toolbar2, !text);
    m_shownView = text ? 1 : 2;
    setMenu();
}

void frmMain::showToolBar(QToolBar *bar, bool wanted)
{
    if (bar)
        bar->setVisible(wanted && !bar->actions().isEmpty());
}

void frmMain::popUpContextMenu(const QPoint &globalPos)
{
    if (QMenu *menu = m_menus->menu(QStringLiteral("mnuPopUp")))
        menu->popup(globalPos);
}

void frmMain::helpdoc(const QString &file)
{
    m_help->helpdoc(file);
}
