#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <functional>
#include <optional>

class ButtonStrip;
class DocumentColumn;
class DocumentHost;
class DocumentLayout;
class QComboBox;
class QMdiArea;
class QPushButton;
class QTabBar;
class ReadingButtons;
class ReadingController;
class QTextDocument;
class RichTextBox;
class SpeechVoice;
class TextDocument;
class VoiceSettingsPanel;
class WaveFileCommands;
class WebBrowser;

// A document window: the MDI child that holds one document, its text box
// and its web view, its own voice with the reading buttons and the voice
// settings panel.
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

    // The slot number as text. A document without a file is captioned
    // "Document <slot>", one with a file by its full path.
    QString Tag() const { return m_tag; }
    void setTag(const QString &tag);

    // The text box, for the edit and format commands on its selection.
    RichTextBox *rtfText() const { return m_rtfText; }
    // The window's other controls, for its tests: the shell asks the
    // window to act instead. The web view makes its engine only once the
    // view is first needed.
    WebBrowser *WebBrowser1() const { return m_webBrowser; }
    QComboBox *Combo1() const { return m_combo1; }
    ButtonStrip *buttonStrip() const { return m_strip; }
    // Null once the window has really closed.
    SpeechVoice *Voice() const;

    // 1 = text view, 2 = web view.
    qint16 view_status() const;
    void setView_status(qint16 status);

    // "Read Clipboard Automatically": 1 checked, 0 unchecked.
    int autoReadClipboardValue() const;

    // The main window calls it on every activation of the window.
    void Form_Activate();

    // The document the window shows: its text, file, format and changed
    // state, with loading, saving and printing.
    TextDocument &textDocument() const { return *m_document; }

    // The document window's own operations: the main window asks the
    // window to act rather than reaching into its controls.

    // The close question: whether the window may close now. The host asks
    // whether to save unsaved changes.
    bool confirmClose();
    bool hasSelection() const;
    // The caret's line, from 1; empty when it cannot be read.
    std::optional<int> currentLine() const;
    // A new, empty document: the text typed first has size 12, and the
    // text box takes the focus.
    void prepareForTyping();
    // The caret at the start of the text.
    void placeCaretAtStart();
    // The voice and the rate in the main window's status bar.
    void showVoiceAndRate();
    // Where the clipboard reading command gets its text.
    void setClipboardSource(std::function<QString()> source);

    // The web view's operations. showInWebView goes to an address in the
    // web view, which becomes the window's view; navigate goes there in
    // the web view as it stands.
    void showInWebView(const QString &address);
    void navigate(const QString &address);
    // The document's file in the web view: as it is, or as the page html
    // made from it (rich text, which the engine would only offer for
    // download). False when that page finds no room.
    bool showFileInWebView(const QString &path, const std::optional<QString> &html);
    // The address the web view shows; empty before its first page.
    QString webLocation() const;
    // Back and forward name the address current now in the address box:
    // the page they go to is only loading.
    void webGoBack();
    void webGoForward();
    void webStop();
    void webRefresh();
    void webSearch();
    // The page saved (its own dialog asks where), resp. printed, by the
    // web engine.
    void savePage();
    void savePageAs();
    void printPage();
    // The web view takes the focus once the main window is active again
    // (after the file dialog), so a screen reader names the page opened.
    void focusWebViewWhenActive();
    // The text box takes the focus, resp. has it.
    void focusText();
    bool textHasFocus() const;
    // Paint events of the text's view go to filter first (the start-up's
    // first-paint report).
    void watchTextPaints(QObject *filter);

    ReadingController *reading() const { return m_reading; }
    WaveFileCommands *waveFiles() const { return m_wave; }
    ReadingButtons *readingButtons() const { return m_buttons; }
    VoiceSettingsPanel *settingsPanel() const { return m_settings; }

public slots:
    void SpeakBtn_Click();
    void StopBtn_Click();
    void PauseBtn_Click();
    void PauseBtn1_Click();
    void ReadClipbdBtn_Click();
    // A sentence back or forward in what is being read (the hot keys).
    void PreviousSentence();
    void NextSentence();

    // The wave-file commands. A save goes on after its command has
    // returned, until the file is written; meanwhile the other reading
    // commands wait, and Stop cancels it.
    void menuFileSaveToWave_Click();
    void SpeaktofileBtn_Click();
    void DockSaveToWave_Click();
    void SpeakWaveFile();
    void Play_Click();
    void hearsamles_Click();

    // The text view's, resp. the web view's arrangement, with the toolbars
    // and menus of that view.
    void control_pos();
    void control_pos2();

    // The address bar: "Start" adds the address to the history and goes
    // there; an entry picked from the list is gone to as it is.
    void Command3_Click();
    void Combo1_Click();
    void WebBrowser1_NavigateComplete2(const QString &url);

signals:
    // "Andocken": the control bar is to stand in for the main window.
    void dockingRequested();
    // The window copied the web page (or its selection) to the clipboard
    // to read it or save it: a copy of the program's own, not the user's.
    void pageCopiedToClipboard(const QString &text);

public:
    // A key pressed in the address box (a Windows key code: Enter is 13).
    // Enter goes to the address, adding it to the history unless stored.
    void Combo1_KeyDown(int keyCode, int shift);

protected:
    // Writes the voice settings, stops the reading and, when the window
    // really closes, releases its voice.
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createRegions();
    void connectTextBox();
    void connectWebView();
    using PageTextSink = std::function<void(const QString &text)>;
    PageTextSink announcingCopy(const PageTextSink &sink, bool copies);
    // The local PDF file the web view shows, else empty.
    QString shownPdfFile() const;
    void Form_Load();
    void applyBaseFont();
    void releaseVoice();
    int slot() const;
    // The caption and the change mark, from the document's state.
    void showDocumentState();
    void connectDocument();

    DocumentLayout currentLayout();
    QMdiArea *mdiArea() const;
    int mainInsideWidth();
    void placeTextRegions();
    void placeWebRegions();
    bool isCurrentDocument() const;
    void TabStrip1_Click(int index);
    // The view's focus after a layout, unless the tab strip has it.
    void takeFocus(QWidget *view);
    bool tabStripHasFocus() const;
    void showWebsite();
    void storeWebsite();
    void loadAddressHistory();
    void addToHistory(const QString &address);
    bool addressBoxKey(QEvent *event);
    void showStatus(const QString &text);

    DocumentHost *m_host = nullptr;
    SpeechVoice *m_voice = nullptr;
    bool m_ownsVoice = false;
    QString m_tag;
    TextDocument *m_document = nullptr;

    DocumentColumn *m_column = nullptr;
    ReadingButtons *m_buttons = nullptr;
    VoiceSettingsPanel *m_settings = nullptr;
    ButtonStrip *m_strip = nullptr;
    QWidget *m_picBox = nullptr;
    RichTextBox *m_rtfText = nullptr;
    QWidget *m_picBox2 = nullptr;
    WebBrowser *m_webBrowser = nullptr;
    QTabBar *m_tabStrip = nullptr;
    QWidget *m_coolBar = nullptr;
    QComboBox *m_combo1 = nullptr;
    QPushButton *m_command3 = nullptr;
    ReadingController *m_reading = nullptr;
    WaveFileCommands *m_wave = nullptr;
    // The main window's client area, watched for its width.
    QPointer<QWidget> m_mainInside;
    qint16 m_viewStatus = 1;   // 1 text view, 2 web view
};
