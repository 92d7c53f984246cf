#pragma once

#include "DocumentChangeMarks.h"
#include "DocumentHost.h"
#include "DocumentTable.h"
#include "EditingHost.h"
#include "FileCommandsHost.h"
#include "EditableText.h"
#include "MainActions.h"
#include "MenuStateRule.h"
#include "Skin.h"
#include "WindowProcedureChain.h"

#include <QList>
#include <QPointer>
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

class Clipboard;
class ClipboardReader;
class DockingCommands;
class EditableText;
class EditCommands;
class FileCommands;
class clsUndo;
class FormatCommands;
class GlobalHotKeys;
class HelpCommands;
class HotKeyProcedure;
class MainMenus;
class PanelStatusBar;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QTimer;
class QToolBar;
class SpeechVoice;
class TrayController;
class WebsiteCommands;
class WindowCommands;
class frmDocument;
class RichTextBox;
class ToolbarCommands;

// The main window: a multiple-document frame holding the document windows,
// with the menus, the status bar and the clipboard timer. It owns the
// document table; every command that concerns a document goes to the
// active document window. The menus' commands live in one class per menu
// (FileCommands, EditCommands, FormatCommands, WebsiteCommands,
// WindowCommands, HelpCommands), which ask the document window to act.
class frmMain : public QMainWindow, public DocumentHost, public FileCommandsHost, public EditingHost
{
    Q_OBJECT
public:
    // Makes the voice of each new document window; an empty factory (or a
    // null answer) lets the window create its own engine voice. A voice
    // made here becomes the document window's child.
    using VoiceFactory = std::function<SpeechVoice *()>;

    // Builds the window and runs its load handling: the first document
    // window holds "first.txt" from the application folder. A null
    // clipboard means the system's.
    explicit frmMain(QWidget *parent = nullptr, Clipboard *clipboard = nullptr, VoiceFactory voices = {});
    // The final release of the window object: "Opened" := 0 once more.
    ~frmMain() override;

    // Whether a main window of another start still runs: then the unload
    // and the final release leave "Opened" up for it. Unset, none does.
    void setOthersRunning(std::function<bool()> othersRunning) { m_othersRunning = std::move(othersRunning); }

    // The slot of the active document window; when none is active it first
    // makes one ("Document <slot>"). 0 when no window can be made.
    int ActiveDocumentIndex() override;
    // The active document window (the MDI area's current one, which stays
    // defined while the main window is hidden or inactive), or null.
    frmDocument *activeDocument() const override;
    frmDocument *document(int slot) const override;

    WindowProcedureChain &windowProcedures() { return m_windowProcedures; }

    // The file commands (FileCommands), kept here under their names.
    frmDocument *mnuFileNew_Click();
    bool LoadDocumentFile(const QString &path);
    void mnuFileClose_Click();
    void mnuFileExit_Click();

    FileCommands *fileCommands() const { return m_file; }
    EditCommands *editCommands() const { return m_edit; }
    FormatCommands *formatCommands() const { return m_format; }
    WebsiteCommands *websiteCommands() const { return m_website; }
    WindowCommands *windowCommands() const { return m_windowCommands; }
    HelpCommands *helpCommands() const { return m_help; }
    ToolbarCommands *toolbarCommands() const { return m_toolbarCommands; }
    // The undo engine: it serves the box of the active document window,
    // each window with its own history.
    clsUndo *Undocls() const { return m_undocls; }
    // Makes a command's edit of box, as one undo step when the engine
    // serves that box.
    void recordEdit(RichTextBox &box, const std::function<void(EditableText &)> &edit) override;
    // EditingHost: the box of the window in front.
    RichTextBox *activeTextBox() const override;
    RichTextBox *textBoxInFront() override;
    // "Andocken" and the control bar.
    DockingCommands *dockingCommands() const { return m_docking; }

    // For the command classes: a new document window in a slot (captioned
    // "Document <slot>", maximised and active), closing one through its
    // closing steps (false when it stays open), and binding the undo
    // engine to the window created last.
    frmDocument *createDocumentWindow(int slot) override;
    bool closeDocumentWindow(frmDocument *document) override;
    void bindUndoEngine(frmDocument *document) override;
    void bringToFront(frmDocument *document) override;
    QWidget *commandWindow() override { return this; }
    // Puts text in place of box's selection as one undoable step (the
    // find dialog's replacements).
    void insertUndoableText(RichTextBox *box, const QString &text) override;
    // Puts text in place of each range of the box, each an undo step.
    void replaceUndoableRanges(RichTextBox *box, const QList<EditableText::Range> &ranges, const QString &text) override;

    QMdiArea *mdiArea() const { return m_mdiArea; }
    PanelStatusBar *sbStatusBar() const override { return m_statusBar; }
    QTimer *Timer1() const { return m_timer1; }
    QToolBar *tbToolBar() const { return m_tbToolBar; }
    QToolBar *Toolbar2() const { return m_toolbar2; }
    Clipboard *clipboard() const override { return m_clipboard; }
    MainMenus &menus() const { return *m_menus; }
    // Every action of the menus, the tray menu, the context menu and the
    // toolbar, by name.
    MainActions &actions() { return m_actions; }
    DocumentTable &documents() override { return m_documents; }

    // What setMenu decides on: the document count, the active window's
    // selection, whether the clipboard holds text, the view last shown and
    // the reading state.
    MenuStateRule::Input menuStateInput() const;

    // Whether the tray icon is shown right now: only then may a minimised
    // main window hide itself.
    bool trayIconShown() const;
    TrayController *tray() const { return m_tray; }

    // Whether each hot key (Ctrl+F5 to Ctrl+F9, ids 0 to 4) was registered
    // at load; a key another program holds stays false.
    const std::array<bool, 5> &HotKeyRegistered() const { return m_hotKeyRegistered; }
    // The clipboard's text as the clipboard reader last left it (with the
    // space mark); empty once the window has unloaded.
    QString LastClipboardText() const;

    // DocumentHost
    PanelStatusBar *statusPanels() override { return m_statusBar; }
    DocumentChangeMarks &changeMarks() override { return m_changeMarks; }
    void setMenu() override;
    void ShowLineNumber() override;
    void showReadingState(bool speaking, bool paused) override;
    void showAutoReadClipboard(bool checked) override;
    void showViewSurfaces(int viewStatus) override;
    void popUpContextMenu(const QPoint &globalPos) override;
    void helpdoc(const QString &file) override;
    const Skin *skin() const override { return m_skin1.isLoaded() ? &m_skin1 : nullptr; }
    bool confirmClose(QWidget *document) override;
    void textReplaced(QWidget *document) override;

    // How long a shown window may go without being painted before it counts
    // as on screen all the same (a desktop may hold the first paint back).
    static constexpr int OnScreenDeadlineMs = 500;

signals:
    // Once, after the window's first paint has gone out; at once for a
    // window shown minimised, which is not painted; never after the unload.
    void shownOnScreen();

protected:
    // The unload handling, after every document window has closed.
    void closeEvent(QCloseEvent *event) override;
    // The resize handling: a minimised window hides while the tray icon
    // can bring it back.
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Starts the speech engine, then says shownOnScreen().
    void reportShownOnScreen();
    void createWindow();
    void createToolBars();
    void createMenuBarKey();
    void createStatusBar();
    void createTimer();
    void createCommands();
    void connectMenus();
    void connectByName(QAction *action, const char *operation);

    // Load handling, in its fixed order.
    void Form_Load();
    void applySkin();
    void createUndoEngine();
    void AddTrayIcon();
    void initialiseLastClipboardText();
    void registerHotKeys();
    void installHotKeyWindowProc();

    // Unload handling.
    void Form_Unload();
    void RemoveTrayIcon();
    void unregisterHotKeys();
    void unloadSecondaryWindows();

    // The frame's title: "Vorlesa", with the caption of the maximised
    // document in front. Qt's own joining of the two puts back the bare
    // title whenever a maximised document closes, even with another one
    // maximised in front: the title is made again once the frame has
    // settled after each change.
    void queueTitleRefresh();
    void refreshTitle();

    QMdiSubWindow *subWindowOf(const frmDocument *document) const;
    void documentWindowClosed(int slot);
    void onSubWindowActivated(QMdiSubWindow *window);

    static void showToolBar(QToolBar *bar, bool wanted);

    QMdiArea *m_mdiArea = nullptr;
    PanelStatusBar *m_statusBar = nullptr;
    QToolBar *m_tbToolBar = nullptr;
    QToolBar *m_toolbar2 = nullptr;
    QTimer *m_timer1 = nullptr;
    Clipboard *m_clipboard = nullptr;
    VoiceFactory m_voiceFactory;
    MainActions m_actions;
    std::unique_ptr<MainMenus> m_menus;
    DocumentTable m_documents;
    DocumentChangeMarks m_changeMarks;
    WindowProcedureChain m_windowProcedures;
    Skin m_skin1;
    HelpCommands *m_help = nullptr;
    ToolbarCommands *m_toolbarCommands = nullptr;
    clsUndo *m_undocls = nullptr;
    FileCommands *m_file = nullptr;
    EditCommands *m_edit = nullptr;
    FormatCommands *m_format = nullptr;
    WebsiteCommands *m_website = nullptr;
    WindowCommands *m_windowCommands = nullptr;
    DockingCommands *m_docking = nullptr;
    TrayController *m_tray = nullptr;
    ClipboardReader *m_clipboardReader = nullptr;
    GlobalHotKeys *m_hotKeys = nullptr;
    HotKeyProcedure *m_hotKeyProcedure = nullptr;
    std::array<bool, 5> m_hotKeyRegistered{};
    // Takes "Opened" down unless another main window runs.
    void clearOpenedFlag();

    std::function<bool()> m_othersRunning;
    bool m_releasing = false;
    bool m_titleRefreshQueued = false;
    // What the menu state follows beside the documents: the view last
    // shown, the reading state and the clipboard box last told.
    int m_shownView = 1;
    bool m_speaking = false;
    bool m_paused = false;
    bool m_autoReadClipboard = false;
    bool m_shownOnScreen = false;
};
