#include "FileCommands.h"

#include "CommandsByName.h"
#include "DocumentTable.h"
#include "FileCommandsHost.h"
#include "DocumentFileLoader.h"
#include "DocumentFileWriter.h"
#include "EpubBook.h"
#include "FileKind.h"
#include "MainActions.h"
#include "PanelStatusBar.h"
#include "PdfText.h"
#include "PdfTextJob.h"
#include "PlainTextLoadJob.h"
#include "TextDocument.h"
#include "WebSpeechSource.h"
#include "WordProcessorJob.h"
#include "frmDocument.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <QProgressBar>
#include <QTextDocument>

FileCommands::FileCommands(FileCommandsHost &host, QObject *parent)
    : QObject(parent)
    , m_window(host)
    , m_dialog(host.commandWindow())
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
    QMessageBox box(icon, QStringLiteral("Vorlesa"), text, QMessageBox::Ok, m_window.commandWindow());
    box.setAccessibleName(QStringLiteral("Vorlesa"));
    box.exec();
}

// Returns null when no slot is free, and then nothing has been created or counted.
// LoadDocumentFile relies on this to stop before it reads into a window.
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
            remembered->showInWebView(file);
            remembered->focusWebViewWhenActive();
        }
        return;
    }
    if (remembered && remembered->view_status() == 2) {
        remembered->navigate(file);
        remembered->focusWebViewWhenActive();
        return;
    }

    if (!LoadDocumentFile(file))
        return;
    // The load itself left the new window unchanged-marked. (Ignoring the
    // next change as well would let the user's first edit go unmarked and
    // be lost on closing without a question.)
    if (frmDocument *doc = m_window.activeDocument()) {
        doc->control_pos();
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
        path = WebSpeechSource::pdfFile(shown->webLocation());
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
        doc->textDocument().setConvertedText(job->text(), job->path());
        doc->control_pos();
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
    QPointer<frmDocument> text = document;
    text->focusText();
    QWidget *main = m_window.commandWindow();
    main->activateWindow();
    if (!QApplication::activeWindow())
        QApplication::setActiveWindow(main);
    if (main->isActiveWindow())
        return;
    auto *once = new QObject(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, once, [text, once, main = QPointer<QWidget>(main)](QWindow *window) {
        if (!main || window != main->windowHandle())
            return;
        if (text && !text->textHasFocus())
            text->focusText();
        once->deleteLater();
    });
}

bool FileCommands::LoadDocumentFile(const QString &path)
{
    // A large text file starts reading before its window is made: the
    // window is built meanwhile.
    std::unique_ptr<PlainTextLoadJob> job;
    const QFileInfo info(path);
    // Opened from here, a web page or PDF reads as its text.
    FileKind::Kind kind = FileKind::ofFile(path);
    if (kind == FileKind::Kind::WebPage || kind == FileKind::Kind::Pdf)
        kind = FileKind::Kind::PlainText;
    if (kind == FileKind::Kind::PlainText && info.isFile()
        && info.size() >= LargeFileBytes) {
        job = std::make_unique<PlainTextLoadJob>();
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
    if (!doc)
        return false; // all slots taken: nothing is loaded anywhere (the job is cancelled)
    TextDocument &text = doc->textDocument();
    if (job) {
        followLoad(doc, true);
        text.loadInBackground(std::move(job));
        return true;
    }
    QString error;
    bool loaded = false;
    switch (kind) {
    case FileKind::Kind::RichText:
        loaded = text.loadRichText(path, &error);
        break;
    case FileKind::Kind::WordDocument:
        followLoad(doc, false);
        text.convertWordDocument(path);
        return true;
    case FileKind::Kind::EBook:
        text.adopt(std::move(book), TextFileFormat::newDocument(), path);
        loaded = true;
        break;
    case FileKind::Kind::PlainText:
    case FileKind::Kind::WebPage:
    case FileKind::Kind::Pdf:
        loaded = text.loadPlainText(path, &error);
        break;
    }
    if (!loaded) {
        discardWindow(doc);
        showMessage(QMessageBox::Warning, error);
        return false;
    }
    emit documentLoaded(doc, true);
    return true;
}

void FileCommands::discardWindow(frmDocument *document)
{
    document->textDocument().setChanged(false);
    m_window.closeDocumentWindow(document);
}

bool FileCommands::isLoading(const frmDocument *document) const
{
    return document && document->textDocument().isLoading();
}

// A read on a worker: a large text shows its progress in the status bar,
// a conversion the wait cursor. A window closed meanwhile needs the text
// no more; its document cancels the read.
void FileCommands::followLoad(frmDocument *document, bool showsProgress)
{
    TextDocument *text = &document->textDocument();
    m_loading.append(document);
    auto ended = std::make_shared<bool>(false);
    auto end = [this, ended, showsProgress] {
        if (*ended)
            return false;
        *ended = true;
        m_loading.removeAll(nullptr);
        if (showsProgress)
            loadingEnded();
        else
            QGuiApplication::restoreOverrideCursor();
        return true;
    };
    if (showsProgress) {
        connect(text, &TextDocument::loadProgress, this, &FileCommands::showProgress);
        showProgress(0);
    } else {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    connect(document, &QObject::destroyed, this, end);
    connect(text, &TextDocument::loadFinished, this,
            [this, end, doc = QPointer<frmDocument>(document)](bool ok, const QString &error) {
                m_loading.removeAll(doc);
                if (!end() || !doc)
                    return;
                if (!ok) {
                    discardWindow(doc);
                    if (!error.isEmpty())
                        showMessage(QMessageBox::Warning, error);
                    emit documentLoaded(nullptr, false);
                    return;
                }
                emit documentLoaded(doc, true);
            });
}

// The bar is made at the first report and shared by all text loads; with several running it shows
// whichever reported last.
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

// Falls back to the window in the remembered slot when none is active. The result is true only if
// the file was written.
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
        doc->savePage();
        return false;
    }
    m_dialog.Flags = CommonDialog::OverwritePrompt | CommonDialog::HideReadOnly;
    // The welcome text's file is the program's own (and, installed, not
    // writable): it is saved like a new document.
    TextDocument &text = doc->textDocument();
    if (!text.hasFile() || text.isWelcomeText())
        return saveAs(doc);
    // A .docx or .odt read through the word processor, an e-book or a PDF's
    // text would be overwritten with plain text its program cannot open:
    // the user picks a name.
    const QString own = text.path();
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
    if (!text.save(&error)) {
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
        doc->savePageAs();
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
    if (!doc->textDocument().saveAs(file, &error)) {
        showMessage(QMessageBox::Warning, error);
        return false;
    }
    m_window.setMenu();
    return true;
}

bool FileCommands::confirmEncodingChange(frmDocument *doc)
{
    const TextDocument &text = doc->textDocument();
    if (text.encodingHoldsText())
        return true;
    const QString encoding = DocumentFileWriter::encodingName(text.format().encoding);
    return ask(encodingQuestion(encoding), QMessageBox::Yes | QMessageBox::Cancel) == QMessageBox::Yes;
}

QMessageBox::StandardButton FileCommands::ask(const QString &text, QMessageBox::StandardButtons buttons)
{
    if (m_ask)
        return m_ask(text);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Vorlesa"), text, buttons, m_window.commandWindow());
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
        doc->printPage();
        return;
    }
    QString error;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const int pages = doc->textDocument().printOnDefaultPrinter(doc->windowTitle(), &error);
    QGuiApplication::restoreOverrideCursor();
    if (pages == 0)
        showMessage(QMessageBox::Warning, error);
}

bool FileCommands::confirmClose(frmDocument *doc)
{
    if (!doc || m_agreedToClose.contains(doc))
        return true;
    if (!doc->textDocument().isChanged())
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
    const QPointer<frmDocument> before = m_window.activeDocument();
    for (int slot = 1; slot <= DocumentTable::SlotCount; ++slot) {
        frmDocument *doc = m_window.document(slot);
        if (!doc)
            continue;
        if (doc->textDocument().isChanged()) {
            // The question does not name the document: the one asked about
            // is the one in front.
            m_window.bringToFront(doc);
            if (!confirmClose(doc)) {
                m_agreedToClose.clear();
                if (before)
                    m_window.bringToFront(before);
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
    if (doc && doc->textDocument().hasFile() && !doc->textDocument().isWelcomeText())
        m_dialog.FileName = doc->textDocument().path();
}

void FileCommands::mnuFileClose_Click()
{
    if (frmDocument *doc = m_window.document(m_window.ActiveDocumentIndex()))
        m_window.closeDocumentWindow(doc);
}

void FileCommands::mnuFileExit_Click()
{
    m_window.commandWindow()->close();
}
