#pragma once

#include "TextFileFormat.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class PlainTextLoadJob;
class QPagedPaintDevice;
class QTextDocument;
class WordProcessorJob;

// What a document is, apart from any window that shows it: its text (a
// QTextDocument the text box shows), the file it belongs to, how that file
// is kept on disk (encoding and line breaks), whether it holds unsaved
// changes, and whether it is still being read. It reads every kind of
// file the program opens as a document, writes it back and prints it.
//
// The undo history is not kept here: the main window's undo engine keeps
// one per text box. The document says when its history starts afresh
// (textReplaced), since a text just read is no edit to undo.
class TextDocument : public QObject
{
    Q_OBJECT
public:
    // Puts a whole new plain text into text(): the view showing it may tune
    // its layout for the text (an overlong line wraps anywhere). Without
    // one the text goes in as it is.
    using PlainTextSetter = std::function<void(const QString &text)>;

    explicit TextDocument(QObject *parent = nullptr);
    ~TextDocument() override;

    // The text; another object once a worker's document is adopted
    // (documentReplaced says so).
    QTextDocument *text() const { return m_text; }
    void setPlainTextSetter(PlainTextSetter setter) { m_setPlainText = std::move(setter); }

    // The file's full path; empty for a document that has none yet.
    QString path() const { return m_path; }
    bool hasFile() const { return !m_path.isEmpty(); }
    void setPath(const QString &path);
    // How the text is written to its file: as it was read, or UTF-8 with
    // line feeds for a document that has no file yet.
    const TextFileFormat &format() const { return m_format; }
    // The program's welcome text, read from its own folder: saved like a
    // new document, under a name the user picks, never over the program's
    // file. Save As to a name of the user's ends it.
    void setWelcomeText(bool welcome) { m_welcomeText = welcome; }
    bool isWelcomeText() const { return m_welcomeText; }

    // Unsaved changes: set by an edit, cleared by a load and a save.
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed);

    // While a file is read on a worker thread the text is no one's to edit.
    bool isLoading() const { return m_loading; }

    // Reads a plain text file, keeping its encoding and line breaks for
    // saving. False, with the document as it was and the reason in error,
    // when the file cannot be read.
    bool loadPlainText(const QString &path, QString *error = nullptr);
    // The same for a rich text file; one that is no rich text reads as
    // plain text.
    bool loadRichText(const QString &path, QString *error = nullptr);
    // Takes a document read elsewhere as the text, with its file's format.
    void adopt(std::unique_ptr<QTextDocument> text, const TextFileFormat &format, const QString &path);
    // Text converted from a file of another program (a word processor's,
    // a PDF's): new-document format, path as its file.
    void setConvertedText(const QString &text, const QString &path);

    // Reads on a worker thread: the document stays loading until
    // loadFinished. A plain text job already started is taken over; a
    // word-processor document is converted by LibreOffice.
    void loadInBackground(std::unique_ptr<PlainTextLoadJob> job);
    void convertWordDocument(const QString &path);

    // Writes the text to its own file: rich text or plain text by Save's
    // rule, plain text in its file's format. False (with the reason in
    // error) when there is no file, it is the welcome text or the write
    // failed; the changed mark then stays as it was.
    bool save(QString *error = nullptr);
    // Writes the text to path by Save As's rule; path then becomes the
    // document's file and the mark is cleared. On a failure the path and
    // the mark stay as they were.
    bool saveAs(const QString &path, QString *error = nullptr);
    // Writes the text to path as rich text or plain text, atomically.
    bool writeFile(const QString &path, bool richText, QString *error = nullptr);
    // Whether the file's encoding holds every character of the text; if
    // not, writing it as plain text makes the file UTF-8.
    bool encodingHoldsText() const;

    // Prints the whole text on a printer (or a PDF writer).
    void print(QPagedPaintDevice *printer) const;
    // Prints on the default printer as a job named jobName; the pages
    // printed, 0 with the reason in error.
    int printOnDefaultPrinter(const QString &jobName, QString *error = nullptr) const;

signals:
    void pathChanged(const QString &path);
    void changedStateChanged(bool changed);
    void loadingChanged(bool loading);
    // text() is now another document; the old one goes right after.
    void documentReplaced(QTextDocument *text);
    // A load or conversion put a new text in: its undo history starts afresh.
    void textReplaced();
    // Whole percent of a worker's read.
    void loadProgress(int percent);
    // A worker's read ended: ok, or the reason it failed (empty when it
    // was cancelled). The document stays as it was on a failure.
    void loadFinished(bool ok, const QString &error);

private:
    void setLoading(bool loading);
    void takeFile(const QString &path, const TextFileFormat &format);
    void finishPlainTextJob();
    void finishWordJob();

    QTextDocument *m_text = nullptr;
    PlainTextSetter m_setPlainText;
    QString m_path;
    TextFileFormat m_format;
    bool m_welcomeText = false;
    bool m_changed = false;
    bool m_loading = false;
    std::unique_ptr<PlainTextLoadJob> m_plainJob;
    std::unique_ptr<WordProcessorJob> m_wordJob;
};
