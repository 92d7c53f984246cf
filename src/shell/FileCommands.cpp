#include "FileCommands.h"

#include "CommandsByName.h"
#include "DocumentChangeMarks.h"
#include "DocumentFileLoader.h"
#include "DocumentFileWriter.h"
#include "EpubBook.h"
#include "FileKind.h"
#include "MainActions.h"
#include "PanelStatusBar.h"
#include "PdfText.h"
#include "PdfTextJob.h"
#include "PlainTextLoadJob.h"
#include "RichTextBox.h"
#include "RichTextPrinter.h"
#include "WebBrowser.h"
#include "WebSpeechSource.h"
#include "WordProcessorJob.h"
#include "frmDocument.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QPointer>
#include <QWindow>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTextDocument>

FileCommands::FileCommands(frmMain &window)
    : QObject(&window)
    , m_window(window)
    , m_dialog(&window)
{
}

FileCommands::~FileCommands() = default;

QString FileCommands::openFilter()
{
    return QStringLiteral("Text files (*.txt)|*.txt|RTF Files (*.rtf)|*.rtf|Word files (*.doc)|*.doc|"
                          "Web files|*.htm*|PDF files (*.pdf)|*.pdf|E-Books (*.epub)|*.epub|All files (*.*)|*.*|");
}

QString FileCommands::saveFilter()
{
    return QStringLiteral("RTF Files (*.rtf)|*.rtf|Text files (*.txt)|*.txt|Ini Files (*.ini)|*.ini|"
                          "Registry Files (*.log)|*.log|Batch File (*.bat)|*.bat|All files (*.*)|*.*");
}

QString FileCommands::saveQuestion()
{
    return QStringLiteral("This document has been changed. Do you wish to save?");
}

QString FileCommands::encodingQuestion(const QString &encoding)
{
    return tr("Die Datei ist in %1 gespeichert, das einige Zeichen des Textes nicht darstellen kann. "
              "Als UTF-8 speichern?")
        .arg(encoding);
}

QString FileCommands::noFurtherWindowMessage()
{
    return tr("Es sind bereits %1 Dokumentfenster geöffnet; ein weiteres kann nicht geöffnet werden. "
              "Bitte schließen Sie zuerst ein Fenster.")
        .arg(DocumentTable::SlotCount);
}

void FileCommands::connectActions(MainActions &actions)
{
    auto on = [this, &actions](const char *name, auto handler) {
        connect(actions.action(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    on("mnuFileNew", [this] { mnuFileNew_Click(); });
    on("New", [this] { mnuFileNew_Click(); });
    on("mnuFileOpen", [this] { mnuFileOpen_Click(); });
    on("mnuFileOpenAsText", [this] { mnuFileOpenAsText_Click(); });
    on("Open", [this] { mnuFileOpen_Click(); });
    on("mnuFileSave", [this] { mnuFileSave_Click(); });
    on("Save", [this] { mnuFileSave_Click(); });
    on("mnuFileSaveAs", [this] { mnuFileSaveAs_Click(); });
    on("mnuFilePrint", [this] { mnuFilePrint_Click(); });
    on("Print", [this] { mnuFilePrint_Click(); });
    on("mnuFileClose", [this] { mnuFileClose_Click(); });
    on("mnuFileExit", [this] { mnuFileExit_Click(); });
    on("mnuTrayExit", [this] { mnuFileExit_Click(); });
}

void FileCommands::showMessage(QMessageBox::Icon icon, const QString &text)
{
    if (m_present) {
        m_present(icon, text);
        return;
    }
    QMessageBox box(icon, QStringLiteral("Vorlesa"), text, QMessageBox::Ok, &m_window);
    box.setAccessibleName(QStringLiteral("Vorlesa"));
    box.exec();
}

frmDocument *FileCommands::mnuFileNew_Click()
{
    CommandsByName::invoke(m_window.activeDocument(), "StopBtn_Click");
    DocumentTable &documents = m_window.documents();
    documents.NewDocumentSlot = documents.FindFreeDocumentSlot();
    if (documents.NewDocumentSlot == -1) {
        // Said, rather than doing nothing: the user would look for the
        // window in vain.
        showMessage(QMessageBox::Information, noFurtherWindowMessage());
        return nullptr;
    }
    frmDocument *doc = m_window.createDocumentWindow(documents.NewDocumentSlot);
    CommandsByName::invoke(doc, "control_pos");
    ++documents.DocumentCount;
    m_window.setMenu();
    m_window.bindUndoEngine(doc);
    doc->prepareForTyping();
    return doc;
}

void FileCommands::mnuFileOpen_Click()
{
    const int slot = m_window.ActiveDocumentIndex();
    QPointer<frmDocument> remembered = m_window.document(slot);
    CommandsByName::invoke(remembered, "StopBtn_Click");

    m_dialog.Filter = openFilter();
    m_dialog.Flags = CommonDialog::HideReadOnly;
    m_dialog.FileName.clear();
    m_dialog.ShowOpen();
    const QString file = m_dialog.FileName;
    if (file.isEmpty())
        return;

    if (const FileKind::Kind kind = FileKind::ofFile(file); kind == FileKind::Kind::Pdf || kind == FileKind::Kind::WebPage) {
        if (remembered) {
            remembered->setView_status(2);
            remembered->control_pos2();
            remembered->WebBrowser1()->Navigate(file);
            focusOpenedPage(remembered->WebBrowser1());
        }
        return;
    }
    if (remembered && remembered->view_status() == 2) {
        remembered->WebBrowser1()->Navigate(file);
        focusOpenedPage(remembered->WebBrowser1());
        return;
    }

    if (!LoadDocumentFile(file))
        return;
    // The load itself left the new window unchanged-marked. (Ignoring the
    // next change as well would let the user's first edit go unmarked and
    // be lost on closing without a question.)
    if (frmDocument *doc = m_window.activeDocument()) {
        doc->control_pos();
        m_window.bindUndoEngine(doc);
        focusNewText(doc);
    }
    if (PanelStatusBar *bar = m_window.sbStatusBar())
        bar->setStatusText(QStringLiteral("Opening ") + file + QStringLiteral("   Please Wait...."));
}

void FileCommands::mnuFileOpenAsText_Click()
{
    frmDocument *shown = m_window.document(m_window.ActiveDocumentIndex());
    QString path;
    if (shown && shown->view_status() == 2)
        path = WebSpeechSource::pdfFile(shown->WebBrowser1()->LocationURL());
    if (path.isEmpty()) {
        m_dialog.Filter = QStringLiteral("PDF files (*.pdf)|*.pdf|All files (*.*)|*.*|");
        m_dialog.Flags = CommonDialog::HideReadOnly;
        m_dialog.FileName.clear();
        m_dialog.ShowOpen();
        path = m_dialog.FileName;
    }
    if (!path.isEmpty())
        openPdfAsText(path);
}

void FileCommands::openPdfAsText(const QString &path)
{
    // The text is read before a window comes for it: a file without text
    // is only said.
    auto *job = new PdfTextJob(this);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    connect(job, &PdfTextJob::finished, this, [this, job] {
        job->deleteLater();
        QGuiApplication::restoreOverrideCursor();
        const QString error = !job->error().isEmpty() ? job->error()
                              : job->hasNoText()       ? PdfText::noTextMessage()
                                                       : QString();
        if (!error.isEmpty()) {
            showMessage(QMessageBox::Warning, error);
            emit documentLoaded(nullptr, false);
            return;
        }
        frmDocument *doc = mnuFileNew_Click();
        if (!doc) {
            emit documentLoaded(nullptr, false);
            return;
        }
        doc->setConvertedText(job->text(), job->path());
        doc->control_pos();
        m_window.bindUndoEngine(doc);
        emit documentLoaded(doc, true);
    });
    job->start(path);
}

void FileCommands::focusNewText(frmDocument *document)
{
    // The new window's text takes the focus from the closed dialog: a
    // screen reader says the window and the text's first line. The main
    // window may become active again only later, and Qt does not take it
    // back as active at all when the window manager gave it the focus while
    // the dialog still blocked it.
    QPointer<RichTextBox> text = document->rtfText();
    text->setFocus(Qt::OtherFocusReason);
    m_window.activateWindow();
    if (!QApplication::activeWindow())
        QApplication::setActiveWindow(&m_window);
    if (m_window.isActiveWindow())
        return;
    auto *once = new QObject(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, once, [this, text, once](QWindow *window) {
        if (window != m_window.windowHandle())
            return;
        if (text && QApplication::focusWidget() != text)
            text->setFocus(Qt::OtherFocusReason);
        once->deleteLater();
    });
}

void FileCommands::focusOpenedPage(QWidget *view)
{
    // The page opened takes the focus from the closed dialog, so a screen
    // reader names it. Only once the main window is active again: given
    // while the dialog still held it, the focus was seen to bring another
    // document window to the front.
    QPointer<QWidget> target = view;
    const auto focus = [target] {
        if (target && !target->hasFocus())
            target->setFocus(Qt::OtherFocusReason);
    };
    if (m_window.isActiveWindow()) {
        focus();
        return;
    }
    auto *once = new QObject(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, once, [this, focus, once](QWindow *window) {
        if (window != m_window.windowHandle())
            return;
        focus();
        once->deleteLater();
    });
}

bool FileCommands::LoadDocumentFile(const QString &path)
{
    // A large text file starts reading before its window is made: the
    // window is built meanwhile.
    PlainTextLoadJob *job = nullptr;
    const QFileInfo info(path);
    // Opened from here, a web page or PDF reads as its text.
    FileKind::Kind kind = FileKind::ofFile(path);
    if (kind == FileKind::Kind::WebPage || kind == FileKind::Kind::Pdf)
        kind = FileKind::Kind::PlainText;
    if (kind == FileKind::Kind::PlainText && info.isFile()
        && info.size() >= LargeFileBytes) {
        job = new PlainTextLoadJob(this);
        job->start(path);
    }
    // A file that cannot be a word-processor document is said so before a
    // window comes for it.
    if (kind == FileKind::Kind::WordDocument) {
        if (const QString reason = WordProcessor::notADocumentReason(path); !reason.isEmpty()) {
            showMessage(QMessageBox::Warning, reason);
            return false;
        }
    }
    // An e-book is read before its window comes too: a bad one is only said.
    std::unique_ptr<QTextDocument> book;
    if (kind == FileKind::Kind::EBook) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        EpubBook::Result read = EpubBook::read(path);
        QGuiApplication::restoreOverrideCursor();
        if (!read.document) {
            showMessage(QMessageBox::Warning, read.error);
            return false;
        }
        book = std::move(read.document);
    }
    frmDocument *doc = mnuFileNew_Click();
    if (!doc) {
        delete job; // cancels and waits
        return false; // all slots taken: nothing is loaded anywhere
    }
    if (job)
        return loadLargePlainText(doc, job);
    QString error;
    switch (kind) {
    case FileKind::Kind::RichText:
        if (!doc->loadRichText(path, &error)) {
            discardWindow(doc);
            showMessage(QMessageBox::Warning, error);
            return false;
        }
        emit documentLoaded(doc, true);
        return true;
    case FileKind::Kind::WordDocument:
        return convertWordDocument(doc, path);
    case FileKind::Kind::EBook:
        doc->adoptPlainText(std::move(book), TextFileFormat::newDocument(), path);
        emit documentLoaded(doc, true);
        return true;
    case FileKind::Kind::PlainText:
    case FileKind::Kind::WebPage:
    case FileKind::Kind::Pdf:
        break;
    }
    if (!doc->load(path, &error)) {
        discardWindow(doc);
        showMessage(QMessageBox::Warning, error);
        return false;
    }
    emit documentLoaded(doc, true);
    return true;
}

void FileCommands::discardWindow(frmDocument *document)
{
    m_window.changeMarks().setDocumentChanged(document->Tag().toInt(), false);
    m_window.closeDocumentWindow(document);
}

bool FileCommands::isLoading(const frmDocument *document) const
{
    for (const auto &loading : m_loading)
        if (loading == document)
            return true;
    return false;
}

bool FileCommands::loadLargePlainText(frmDocument *document, PlainTextLoadJob *job)
{
    document->setLoading(true);
    m_loading.append(document);
    connect(job, &PlainTextLoadJob::progress, this, &FileCommands::showProgress);
    connect(job, &PlainTextLoadJob::finished, this,
            [this, job, doc = QPointer<frmDocument>(document)] { finishPlainTextJob(job, doc); });
    // A window closed meanwhile needs the text no more.
    connect(document, &QObject::destroyed, job, &PlainTextLoadJob::cancel);
    showProgress(0);
    return true;
}

void FileCommands::finishPlainTextJob(PlainTextLoadJob *job, QPointer<frmDocument> document)
{
    job->deleteLater();
    m_loading.removeAll(document);
    loadingEnded();
    auto text = job->takeDocument();
    if (!document)
        return;
    document->setLoading(false);
    if (!text) {
        const QString error = job->error();
        discardWindow(document);
        if (!error.isEmpty())
            showMessage(QMessageBox::Warning, error);
        emit documentLoaded(nullptr, false);
        return;
    }
    document->adoptPlainText(std::move(text), job->format(), job->path());
    // The undo engine follows the box's new document.
    m_window.bindUndoEngine(document);
    emit documentLoaded(document, true);
}

bool FileCommands::convertWordDocument(frmDocument *document, const QString &path)
{
    auto *job = new WordProcessorJob(this);
    document->setLoading(true);
    m_loading.append(document);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    connect(job, &WordProcessorJob::finished, this,
            [this, job, doc = QPointer<frmDocument>(document)] { finishWordJob(job, doc); });
    connect(document, &QObject::destroyed, job, &WordProcessorJob::cancel);
    job->start(path);
    return true;
}

void FileCommands::finishWordJob(WordProcessorJob *job, QPointer<frmDocument> document)
{
    job->deleteLater();
    m_loading.removeAll(document);
    QGuiApplication::restoreOverrideCursor();
    if (!document)
        return;
    document->setLoading(false);
    const WordProcessor::Result &result = job->result();
    if (!result.ok) {
        discardWindow(document);
        if (!result.error.isEmpty())
            showMessage(QMessageBox::Warning, result.error);
        emit documentLoaded(nullptr, false);
        return;
    }
    document->setConvertedText(result.text, job->path());
    m_window.bindUndoEngine(document);
    emit documentLoaded(document, true);
}

void FileCommands::showProgress(int percent)
{
    PanelStatusBar *bar = m_window.sbStatusBar();
    if (!bar)
        return;
    if (!m_progress) {
        m_progress = new QProgressBar(bar);
        m_progress->setObjectName(QStringLiteral("openProgress"));
        m_progress->setAccessibleName(tr("Fortschritt beim Öffnen"));
        m_progress->setRange(0, 100);
        m_progress->setMaximumWidth(160);
        bar->addPermanentWidget(m_progress);
    }
    m_progress->setValue(percent);
    m_progress->show();
}

void FileCommands::loadingEnded()
{
    if (m_progress && m_loading.isEmpty())
        delete m_progress;
}

bool FileCommands::mnuFileSave_Click()
{
    frmDocument *doc = m_window.activeDocument();
    if (!doc)
        doc = m_window.document(m_window.ActiveDocumentIndex());
    return save(doc);
}

bool FileCommands::mnuFileSaveAs_Click()
{
    frmDocument *doc = m_window.activeDocument();
    if (!doc)
        doc = m_window.document(m_window.ActiveDocumentIndex());
    return saveAs(doc);
}

bool FileCommands::save(frmDocument *doc)
{
    if (!doc || isLoading(doc))
        return false;
    if (doc->view_status() == 2) {
        doc->WebBrowser1()->setFocus();
        doc->WebBrowser1()->ExecWB(WebBrowser::OLECMDID_SAVE, WebBrowser::OLECMDEXECOPT_DODEFAULT);
        return false;
    }
    m_dialog.Flags = CommonDialog::OverwritePrompt | CommonDialog::HideReadOnly;
    // The welcome text's file is the program's own (and, installed, not
    // writable): it is saved like a new document.
    if (!doc->hasFile() || doc->isWelcomeText())
        return saveAs(doc);
    // A .docx or .odt read through the word processor, an e-book or a PDF's
    // text would be overwritten with plain text its program cannot open:
    // the user picks a name.
    const QString own = doc->filePath();
    const FileKind::Kind kind = FileKind::ofFile(own);
    const bool converted = kind == FileKind::Kind::WordDocument || kind == FileKind::Kind::EBook
        || kind == FileKind::Kind::Pdf;
    if (converted && !FileKind::savesAsRichText(own))
        return saveAs(doc);
    if (!FileKind::savesAsRichText(own) && !confirmEncodingChange(doc))
        return false;
    // The document's own file, which its caption shows, is what the user
    // means to save, whatever name the dialog kept from another use (or
    // none, for a window filled after its activation).
    QString error;
    if (!doc->save(&error)) {
        showMessage(QMessageBox::Warning, error);
        return false;
    }
    m_window.setMenu();
    return true;
}

bool FileCommands::saveAs(frmDocument *doc)
{
    if (!doc || isLoading(doc))
        return false;
    if (doc->view_status() == 2) {
        doc->WebBrowser1()->setFocus();
        doc->WebBrowser1()->ExecWB(WebBrowser::OLECMDID_SAVEAS, WebBrowser::OLECMDEXECOPT_DODEFAULT);
        return false;
    }
    m_dialog.Flags = CommonDialog::OverwritePrompt | CommonDialog::HideReadOnly;
    m_dialog.Filter = saveFilter();
    m_dialog.ShowSave();
    const QString file = m_dialog.FileName;
    if (file.isEmpty())
        return false;
    if (!FileKind::savesAsRichTextOnSaveAs(file) && !confirmEncodingChange(doc))
        return false;
    QString error;
    if (!doc->saveAs(file, &error)) {
        showMessage(QMessageBox::Warning, error);
        return false;
    }
    m_window.setMenu();
    return true;
}

bool FileCommands::confirmEncodingChange(frmDocument *doc)
{
    if (doc->fileEncodingHoldsText())
        return true;
    const QString encoding = DocumentFileWriter::encodingName(doc->fileFormat().encoding);
    return ask(encodingQuestion(encoding), QMessageBox::Yes | QMessageBox::Cancel) == QMessageBox::Yes;
}

QMessageBox::StandardButton FileCommands::ask(const QString &text, QMessageBox::StandardButtons buttons)
{
    if (m_ask)
        return m_ask(text);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Vorlesa"), text, buttons, &m_window);
    box.setAccessibleName(QStringLiteral("Vorlesa"));
    return QMessageBox::StandardButton(box.exec());
}

void FileCommands::mnuFilePrint_Click()
{
    frmDocument *doc = m_window.activeDocument();
    if (!doc) {
        showMessage(QMessageBox::NoIcon, QStringLiteral("No open documents !"));
        return;
    }
    if (doc->view_status() != 1 && doc->view_status() != 0) {
        doc->WebBrowser1()->ExecWB(WebBrowser::OLECMDID_PRINT, WebBrowser::OLECMDEXECOPT_DODEFAULT);
        return;
    }
    QString error;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const int pages = RichTextPrinter::printOnDefaultPrinter(*doc->rtfText()->document(), doc->windowTitle(), &error);
    QGuiApplication::restoreOverrideCursor();
    if (pages == 0)
        showMessage(QMessageBox::Warning, error);
}

bool FileCommands::confirmClose(frmDocument *doc)
{
    if (!doc || m_agreedToClose.contains(doc))
        return true;
    const int slot = doc->Tag().toInt();
    if (!m_window.changeMarks().DocumentChanged(slot))
        return true;
    const QMessageBox::StandardButton answer =
        ask(saveQuestion(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    switch (answer) {
    case QMessageBox::Yes:
        // A save that did not happen (the dialog cancelled, the write
        // refused) keeps the window and its text.
        return save(doc);
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

bool FileCommands::confirmCloseAll()
{
    m_agreedToClose.clear();
    QMdiArea *area = m_window.mdiArea();
    const QPointer<QMdiSubWindow> before = area ? area->currentSubWindow() : nullptr;
    for (int slot = 1; slot <= DocumentTable::SlotCount; ++slot) {
        frmDocument *doc = m_window.document(slot);
        if (!doc)
            continue;
        if (m_window.changeMarks().DocumentChanged(slot)) {
            // The question does not name the document: the one asked about
            // is the one in front.
            if (auto *sub = qobject_cast<QMdiSubWindow *>(doc->parentWidget()); sub && area)
                area->setActiveSubWindow(sub);
            if (!confirmClose(doc)) {
                m_agreedToClose.clear();
                if (before && area)
                    area->setActiveSubWindow(before);
                m_window.setMenu();
                return false;
            }
        }
        m_agreedToClose.append(doc);
    }
    return true;
}

void FileCommands::documentActivated(frmDocument *doc)
{
    if (doc && doc->hasFile() && !doc->isWelcomeText())
        m_dialog.FileName = doc->windowTitle();
}

void FileCommands::mnuFileClose_Click()
{
    if (frmDocument *doc = m_window.document(m_window.ActiveDocumentIndex()))
        m_window.closeDocumentWindow(doc);
}

void FileCommands::mnuFileExit_Click()
{
    m_window.close();
}
