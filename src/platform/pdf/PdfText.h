#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

#include <atomic>
#include <future>
#include <memory>
#include <vector>

class PdfDocument;
class PdfReader;

// The text of a PDF file, page by page, as Poppler finds it in reading
// order, made fit for reading aloud: a word hyphenated at a line's end is
// joined again ("Wort-" and "ende" on the next line give "Wortende" where
// the rest begins in lower case), and a header or footer line that repeats
// on the first pages (at least three of them, page numbers aside) is left
// out of every page that has it. The repeated lines are decided from the
// first few pages only, so the first page's text comes without reading the
// whole file. Poppler reads the file, in the PDF reader's plugin. Use one
// object on one thread.
class PdfText
{
public:
    explicit PdfText(const QString &path);
    ~PdfText();

    // False, with the reason in the user's words, when the file is not a
    // PDF that can be read (missing, damaged, locked with a password) or
    // the PDF reader's plugin cannot be loaded.
    bool isOpen() const { return m_document != nullptr; }
    QString error() const { return m_error; }
    int pageCount() const;

    // The page's text as Poppler gives it, and as it is read.
    QString rawPage(int index) const;
    QString page(int index);

    // Reads ahead, off this thread, what the first page of the file waits
    // for when read (which lines repeat): for a file shown, before it is
    // read aloud. Kept for the last few files, while they stay unchanged.
    // Done when the future is.
    static QFuture<void> warm(const QString &path);

    // Said for a PDF without a word of text, such as a scanned one.
    static QString noTextMessage();
    // Said for every PDF when the PDF reader's plugin cannot be loaded.
    static QString unavailableMessage();

    static QString joinHyphenation(const QString &text);
    // A line as it is compared between pages: numbers left out.
    static QString repeatKey(const QString &line);

    // How many first pages decide which lines repeat.
    static constexpr int SamplePages = 5;
    // On how many of them a line must stand to count as repeated.
    static constexpr int RepeatPages = 3;

private:
    void decideRepeatedLines();
    QStringList stripRepeated(QStringList lines) const;

    QString m_path;
    std::unique_ptr<PdfDocument> m_document;
    QString m_error;
    bool m_decided = false;
    QStringList m_headerKeys;   // from the top line down
    QStringList m_footerKeys;   // from the bottom line up
    std::vector<QString> m_sample;   // raw text of the sample pages
    std::vector<std::future<QString>> m_otherSamples;   // those after the first, being read
    // Set once the repeated lines are decided: the sample pages not yet
    // begun are not read.
    std::shared_ptr<std::atomic_bool> m_samplesUnwanted = std::make_shared<std::atomic_bool>(false);
};
