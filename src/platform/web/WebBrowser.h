#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QTemporaryDir;
class WebView;

// The document window's web browser control over QtWebEngine. The engine's
// view is made only when the browser is first really needed (a navigation,
// or the browser becoming visible), so a window that never shows the web
// view costs nothing of the engine: its libraries come with a plugin that
// is loaded then. Operations that need a page do nothing before that. When
// the plugin cannot be loaded, a message takes the view's place and every
// operation that needs a page fails.
class WebBrowser : public QWidget
{
    Q_OBJECT
public:
    // The command numbers of ExecWB.
    enum Command {
        OLECMDID_SAVE = 3,
        OLECMDID_SAVEAS = 4,
        OLECMDID_PRINT = 6,
        OLECMDID_COPY = 12,
        OLECMDID_SELECTALL = 17,
    };
    enum CommandOption { OLECMDEXECOPT_DODEFAULT = 0 };

    explicit WebBrowser(QWidget *parent = nullptr);
    ~WebBrowser() override;

    // An address as the user types it: a host name with or without a path
    // and scheme, a full URL or a local file path. False when the address
    // is empty or invalid or there is no engine.
    bool Navigate(const QString &address);
    // Shows html as the page of address, a local file the engine would not
    // show itself (the program's rendering of a rich text file, say):
    // LocationURL() names the address, its text is the page's text. A page
    // too large for the engine to take at once is shown from a file of the
    // browser's own instead, under that file's address. False without an
    // engine, or when that file cannot be written.
    bool showHtml(const QString &html, const QUrl &address);
    // True while the page shown is one of showHtml's, whatever its address.
    bool showsOwnPage() const { return m_ownPage; }
    void GoBack();
    void GoForward();
    void Stop();
    void Refresh();
    void GoSearch();

    // The address of the page shown; empty before the first navigation.
    QString LocationURL() const;

    // Runs one of the commands above; false when the command is unknown or
    // there is no page yet. done, if given, runs once the command's effect
    // is in place (for copy: the clipboard holds the text), which may be
    // before ExecWB returns or later; it is dropped if the browser goes
    // away first. The engine's own copy does nothing while its window is
    // not active, so copy takes the text from the engine and puts it on
    // the clipboard itself.
    bool ExecWB(int command, int option = OLECMDEXECOPT_DODEFAULT,
                const std::function<void()> &done = {});

    // The text selected on the page; empty without a page.
    QString selectedText() const;
    // The text the user selected in the engine's own PDF viewer, which
    // selectedText() does not see; empty without one, without a page or
    // when the viewer did not answer (WebView::viewerSelectedText).
    void viewerSelectedText(const std::function<void(const QString &text)> &ready);
    // The page (0-based) the engine's PDF viewer shows; -1 without a page,
    // or when the viewer did not answer (WebView::viewerPageInView).
    void viewerPageInView(const std::function<void(int page)> &ready);

    // Runs a script in the page; false without a page.
    bool runJavaScript(const QString &script);

    // Writes the page shown (a web page with its resources, any other
    // document as it is) to path; the result arrives as saveFinished. A
    // save that fails leaves the old file whole and tells the user why.
    bool savePage(const QString &path);

    // A failed save is told in a message box; tests take the text here.
    using MessagePresenter = std::function<void(const QString &text)>;
    void setMessagePresenter(MessagePresenter presenter) { m_present = std::move(presenter); }

    // The engine's view widget, null until it has been created.
    QWidget *engineView() const;
    bool isEngineCreated() const { return m_view != nullptr; }
    // The message shown in the view's place when the engine could not be
    // loaded; null otherwise.
    QLabel *unavailableMessage() const { return m_unavailable; }

    static QUrl urlFromAddress(const QString &address);

signals:
    // A navigation of the page has completed; url is LocationURL(). Not
    // for a load that Stop ended.
    void NavigateComplete2(const QString &url);
    void saveFinished(const QString &path, bool ok);

protected:
    void showEvent(QShowEvent *event) override;

private:
    WebView *ensureView();
    void showUnavailable(const QString &reason);
    void copyToClipboard(const std::function<void()> &done);
    void selectAll();
    void saveAs();
    void print();
    void reportSaveFailure(const QString &path, const QString &reason);
    QString suggestedFileName() const;

    WebView *m_view = nullptr;
    QLabel *m_unavailable = nullptr;
    MessagePresenter m_present;
    // Set by select-all until the engine reports the new selection, so a
    // copy right after it still takes the whole page.
    bool m_wholePageSelected = false;
    // Between the engine's start and end of a load; and whether Stop was
    // pressed meanwhile.
    bool m_loading = false;
    bool m_stopped = false;
    // showHtml's page is the one loading next, or the one shown.
    bool m_ownPageNext = false;
    bool m_ownPage = false;
    std::unique_ptr<QTemporaryDir> m_pageFolder;
};
