#pragma once

#include "CommonDialog.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class MainActions;
class PlainTextLoadJob;
class QProgressBar;
class WordProcessorJob;
class frmDocument;
class frmMain;

// The "&Datei" menu's commands and the toolbar's New, Open, Save and Print
// buttons: new documents, opening files of every kind, saving, printing,
// the closing steps of a document window and leaving the program. Each
// asks the document window to act; the main window keeps the table of
// windows.
//
// Files are read without holding the window up: a large plain text file on
// a worker thread, a word-processor document through LibreOffice on
// another; documentLoaded() tells when a window is filled.
class FileCommands : public QObject
{
    Q_OBJECT
public:
    // A plain text file of this size or more is read on a worker thread.
    static constexpr qint64 LargeFileBytes = 4 * 1024 * 1024;

    using MessagePresenter = std::function<void(QMessageBox::Icon icon, const QString &text)>;
    using QuestionPresenter = std::function<QMessageBox::StandardButton(const QString &text)>;

    explicit FileCommands(frmMain &window);
    ~FileCommands() override;

    // Connects the entries and buttons whose commands live here.
    void connectActions(MainActions &actions);


    // The shared file dialog; its FileName keeps its value between uses.
    CommonDialog &dlgCommonDialog() { return m_dialog; }
    // Messages and the save question go to message boxes with the
    // program's title; tests answer them here instead.
    void setMessagePresenter(MessagePresenter presenter) { m_present = std::move(presenter); }
    void setQuestionPresenter(QuestionPresenter presenter) { m_ask = std::move(presenter); }

    static QString openFilter();
    static QString saveFilter();
    static QString saveQuestion();
    // Asked before a plain text file whose encoding cannot hold the text
    // is written as UTF-8 instead.
    static QString encodingQuestion(const QString &encoding);
    static QString noFurtherWindowMessage();
    // Open shows these in the active window's web view, not in a window of
    // their own: PDF files and web pages (.htm, .html).

    // Whether a window is still being filled from its file.
    bool isLoading(const frmDocument *document) const;

public slots:
    // File > New: a new empty document window in the lowest free slot,
    // maximised and active. Null, with a message, when all slots are taken.
    frmDocument *mnuFileNew_Click();
    void mnuFileOpen_Click();
    // Datei > Als Text öffnen: the PDF file the active window's web view
    // shows, else one picked in the open dialog, as text in a new window
    // (read on a worker thread), captioned with its path; Save asks for a
    // name. A PDF without text, or one that cannot be read, is said so.
    void mnuFileOpenAsText_Click();
    // Opens a file in a new window, captioned with its path: rich text,
    // plain text, or a word-processor document converted to text. False
    // when no window was filled or is being filled; the user has been told
    // why, and no empty window is left behind.
    bool LoadDocumentFile(const QString &path);
    // Save and Save As on the active document window; true when written.
    bool mnuFileSave_Click();
    bool mnuFileSaveAs_Click();
    void mnuFilePrint_Click();
    // File > Close: closes the active document window; a cancelled close
    // leaves the window with its slot.
    void mnuFileClose_Click();
    // File > Exit: closes the main window after every document window.
    void mnuFileExit_Click();

    // The closing steps' question for a window about to close: whether it
    // may close now.
    bool confirmClose(frmDocument *document);
    // Leaving the program: asks about every changed window, in slot order
    // and each brought to the front, before any window closes. False when
    // the user cancelled a question or a save asked for did not happen:
    // then no window may close, and the one in front before is in front
    // again. Otherwise the windows close without being asked again, until
    // forgetCloseAnswers().
    bool confirmCloseAll();
    void forgetCloseAnswers() { m_agreedToClose.clear(); }
    // A window's activation: a document with a file lends its path to the
    // dialog's FileName.
    void documentActivated(frmDocument *document);

signals:
    // A window opened by LoadDocumentFile is filled (ok) or was given up.
    void documentLoaded(frmDocument *document, bool ok);

private:
    void focusNewText(frmDocument *document);
    void focusOpenedPage(QWidget *view);
    bool save(frmDocument *document);
    bool saveAs(frmDocument *document);
    void openPdfAsText(const QString &path);
    // Whether the plain text may be written: its file's encoding holds it,
    // or the user agrees to UTF-8.
    bool confirmEncodingChange(frmDocument *document);
    QMessageBox::StandardButton ask(const QString &text, QMessageBox::StandardButtons buttons);
    void showMessage(QMessageBox::Icon icon, const QString &text);
    // Closes a window made for a file that could not be read; it holds
    // nothing of the user's.
    void discardWindow(frmDocument *document);
    bool loadLargePlainText(frmDocument *document, PlainTextLoadJob *job);
    bool convertWordDocument(frmDocument *document, const QString &path);
    void finishPlainTextJob(PlainTextLoadJob *job, QPointer<frmDocument> document);
    void finishWordJob(WordProcessorJob *job, QPointer<frmDocument> document);
    void showProgress(int percent);
    void loadingEnded();

    frmMain &m_window;
    CommonDialog m_dialog;
    MessagePresenter m_present;
    QuestionPresenter m_ask;
    QList<QPointer<frmDocument>> m_loading;
    QList<QPointer<frmDocument>> m_agreedToClose;
    QPointer<QProgressBar> m_progress;
};
