/*
 * Keeps one document's text together with its file, and moves the text between the two. Each load
 * that succeeds, direct or through a worker, ends in takeFile, which records format and path and
 * announces the new text. A worker's job is owned here until its finished signal, whose handler
 * lets go of it, ends the loading state and then reports with loadFinished. Saving goes through
 * writeFile, and the changed mark is cleared only after that has succeeded.
 */
#include "TextDocument.h"

#include "AtomicFileWriter.h"
#include "DocumentFileLoader.h"
#include "DocumentFileWriter.h"
#include "FileKind.h"
#include "FileMessages.h"
#include "LineBreakMarks.h"
#include "PendingCharFormats.h"
#include "PlainTextLoadJob.h"
#include "Printing.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "WordProcessorJob.h"

#include <QFile>
#include <QPagedPaintDevice>
#include <QPointer>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

TextDocument::TextDocument(QObject *parent)
    : QObject(parent)
    , m_text(new QTextDocument(this))
{
    // The undo engine keeps the history; the document's own would undo
    // behind its back.
    m_text->setUndoRedoEnabled(false);
}

// The jobs go first: each cancels and waits for its worker.
TextDocument::~TextDocument() = default;

// Like the other setters, it stores before it emits and emits only on a real change, so a listener
// that sets the same value again ends there.
void TextDocument::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    emit pathChanged(m_path);
}

void TextDocument::setChanged(bool changed)
{
    if (changed == m_changed)
        return;
    m_changed = changed;
    emit changedStateChanged(m_changed);
}

void TextDocument::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged(m_loading);
}

// A text just read holds no unsaved edits, and nothing to undo.
void TextDocument::takeFile(const QString &path, const TextFileFormat &format)
{
    // Runs after the text went in, so a changed mark raised by the replacing itself is dropped
    // too. textReplaced comes last, when format, mark and path already belong to the new text.
    m_format = format;
    setChanged(false);
    setPath(path);
    emit textReplaced();
}

bool TextDocument::loadPlainText(const QString &path, QString *error)
{
    const auto content = DocumentFileLoader::readPlainText(path, error);
    if (!content)
        return false;
    if (m_setPlainText)
        m_setPlainText(content->text);
    else
        m_text->setPlainText(content->text);
    // Works on the content of m_text, so it must follow the replacement above.
    LineBreakMarks::apply(*m_text, content->format());
    takeFile(path, content->format());
    return true;
}

bool TextDocument::loadRichText(const QString &path, QString *error)
{
    if (const QString reason = DocumentFileLoader::unreadableReason(path); !reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // readAll has no failure value of its own and may return only part of the file, so the file's
    // error is checked as well. Until here the document is untouched.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        if (error)
            *error = FileMessages::unreadable(path, file.errorString());
        return false;
    }
    file.close();
    // The plain text path reads the file again from disk, since it has to find encoding and line
    // breaks too.
    if (!RtfReader::isRtf(bytes))
        return loadPlainText(path, error);

    QTextCursor cursor(m_text);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // Removing all text still leaves one block with its old formats; without this reset they would
    // carry over into the new text.
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setCharFormat(QTextCharFormat());
    RtfReader::read(bytes, cursor);
    cursor.endEditBlock();
    takeFile(path, TextFileFormat::newDocument());
    return true;
}

// Without a text nothing changes. A QObject can only take a parent in its own thread, so the text
// must already belong to this object's thread.
void TextDocument::adopt(std::unique_ptr<QTextDocument> text, const TextFileFormat &format, const QString &path)
{
    if (!text)
        return;
    // The view's settings of the text go over to the new one.
    QTextDocument *old = m_text;
    text->setDefaultFont(old->defaultFont());
    text->setUndoRedoEnabled(old->isUndoRedoEnabled());
    text->setParent(this);
    m_text = text.release();
    // m_text already points to the new text while the old one still exists, so listeners can let
    // go of the old one during this signal; after it the pointer is dead.
    emit documentReplaced(m_text);
    delete old;
    takeFile(path, format);
}

void TextDocument::setConvertedText(const QString &text, const QString &path)
{
    if (m_setPlainText)
        m_setPlainText(text);
    else
        m_text->setPlainText(text);
    takeFile(path, TextFileFormat::newDocument());
}

void TextDocument::loadInBackground(std::unique_ptr<PlainTextLoadJob> job)
{
    if (!job)
        return;
    // Dropping a job cancels it and waits for its worker, so only one load is under way at a time.
    m_wordJob.reset();
    m_plainJob = std::move(job);
    // The unique_ptr must be the sole owner; a QObject parent would delete the job a second time.
    m_plainJob->setParent(nullptr);
    setLoading(true);
    connect(m_plainJob.get(), &PlainTextLoadJob::progress, this, &TextDocument::loadProgress);
    connect(m_plainJob.get(), &PlainTextLoadJob::finished, this, &TextDocument::finishPlainTextJob);
}

void TextDocument::finishPlainTextJob()
{
    // The job goes once its signal has returned.
    PlainTextLoadJob *job = m_plainJob.release();
    job->deleteLater();
    // Listeners hear that loading ended while the old text still stands; the new one follows in
    // adopt. With m_plainJob already empty, a loadFinished listener can start another load without
    // destroying this job in the middle of its signal.
    setLoading(false);
    auto text = job->takeDocument();
    if (!text) {
        emit loadFinished(false, job->error());
        return;
    }
    adopt(std::move(text), job->format(), job->path());
    emit loadFinished(true, QString());
}

void TextDocument::convertWordDocument(const QString &path)
{
    m_plainJob.reset();
    m_wordJob = std::make_unique<WordProcessorJob>();
    setLoading(true);
    // Connected before start, so that a finished signal sent from within start is heard as well.
    connect(m_wordJob.get(), &WordProcessorJob::finished, this, &TextDocument::finishWordJob);
    m_wordJob->start(path);
}

void TextDocument::finishWordJob()
{
    WordProcessorJob *job = m_wordJob.release();
    job->deleteLater();
    setLoading(false);
    // deleteLater takes effect only back in the event loop, so the job and its result last to the
    // end of this method.
    const WordProcessor::Result &result = job->result();
    if (!result.ok) {
        emit loadFinished(false, result.error);
        return;
    }
    setConvertedText(result.text, job->path());
    emit loadFinished(true, QString());
}

bool TextDocument::writeFile(const QString &path, bool richText, QString *error)
{
    // A book's formats not set yet are the file's all the same.
    PendingCharFormats::complete(m_text);
    if (richText)
        return AtomicFileWriter::write(path, RtfWriter::write(*m_text), error);
    // Each line's break as its file had it, where the file mixed them.
    const QString text = LineBreakMarks::plainText(*m_text, m_format);
    return DocumentFileWriter::writePlainText(path, text, m_format, error);
}

bool TextDocument::encodingHoldsText() const
{
    // A copy keeps m_format as it is, whatever plainText does to the format it is given. The
    // argument is evaluated first, so encode works with the format as plainText leaves it.
    TextFileFormat format = m_format;
    return format.encode(LineBreakMarks::plainText(*m_text, format)).has_value();
}

bool TextDocument::save(QString *error)
{
    if (!hasFile() || m_welcomeText) {
        if (error)
            *error = tr("Das Dokument hat noch keine Datei.");
        return false;
    }
    if (!writeFile(m_path, FileKind::savesAsRichText(m_path), error))
        return false;
    setChanged(false);
    return true;
}

bool TextDocument::saveAs(const QString &path, QString *error)
{
    if (!writeFile(path, FileKind::savesAsRichTextOnSaveAs(path), error))
        return false;
    // Mark and welcome state go before setPath, so a pathChanged listener already sees an
    // ordinary, saved document.
    setChanged(false);
    m_welcomeText = false;
    setPath(path);
    return true;
}

void TextDocument::print(QPagedPaintDevice *printer) const
{
    // Const covers only the pointer: the text's pending formats are completed in place, even when
    // printer is null, so that the pages show them.
    PendingCharFormats::complete(m_text);
    if (printer)
        m_text->print(printer);
}

int TextDocument::printOnDefaultPrinter(const QString &jobName, QString *error) const
{
    PendingCharFormats::complete(m_text);
    return Printing::printOnDefaultPrinter(*m_text, jobName, error);
}
