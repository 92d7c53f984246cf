#include "PdfText.h"

#include "FileMessages.h"
#include "PdfDocument.h"
#include "PdfReader.h"
#include "PdfReaderLoader.h"

#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QRegularExpression>
#include <QThreadPool>

namespace {

QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // Blank lines at the top or bottom are no header or footer.
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

// The key standing first (or last) on at least RepeatPages of the pages.
QString repeatedKey(const std::vector<QStringList> &pages, bool top, bool *found)
{
    QHash<QString, int> counts;
    for (const QStringList &lines : pages)
        if (!lines.isEmpty())
            ++counts[PdfText::repeatKey(top ? lines.first() : lines.last())];
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() >= PdfText::RepeatPages) {
            *found = true;
            return it.key();
        }
    }
    *found = false;
    return {};
}

} // namespace

PdfText::PdfText(const QString &path)
    : m_path(path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        m_error = FileMessages::missing(path);
        return;
    }
    QString why;
    PdfReader *reader = PdfReaderLoader::load(&why);
    if (!reader) {
        qWarning("PDF reader not available: %s", qPrintable(why));
        m_error = unavailableMessage();
        return;
    }
    // The other sample pages are read beside the first, each from a copy
    // of the file's document of its own (one document serves one thread),
    // and from the start, while this one still loads: the first page then
    // waits for them no longer than for itself. A page the file does not
    // have comes back empty. They run on Qt's pool, not through Qt
    // Concurrent, which the program would load at its start for this alone.
    for (int index = 1; index < SamplePages; ++index) {
        auto read = std::make_shared<std::packaged_task<QString()>>([path, reader, index] {
            const std::unique_ptr<PdfDocument> copy = reader->open(path);
            if (!copy || copy->isLocked())
                return QString();
            return copy->pageText(index);
        });
        m_otherSamples.push_back(read->get_future());
        QThreadPool::globalInstance()->start([read] { (*read)(); });
    }
    m_document = reader->open(path);
    if (!m_document) {
        m_error = QObject::tr("„%1“ kann nicht als PDF-Datei gelesen werden.").arg(info.fileName());
        return;
    }
    if (m_document->isLocked()) {
        m_document.reset();
        m_error = QObject::tr("„%1“ ist mit einem Kennwort geschützt; ihr Text kann nicht gelesen werden.").arg(info.fileName());
    }
}

PdfText::~PdfText()
{
    // The copies read the file still: they end before it may go.
    for (const std::future<QString> &sample : m_otherSamples)
        if (sample.valid())   // not yet taken
            sample.wait();
}

int PdfText::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

QString PdfText::rawPage(int index) const
{
    return m_document ? m_document->pageText(index) : QString();
}

QString PdfText::page(int index)
{
    decideRepeatedLines();
    const QString raw = index < int(m_sample.size()) ? m_sample[size_t(index)] : rawPage(index);
    return joinHyphenation(stripRepeated(linesOf(raw)).join(QLatin1Char('\n'))).trimmed();
}

QString PdfText::noTextMessage()
{
    return QObject::tr("Diese PDF-Datei enthält keinen Text (vielleicht ist sie eingescannt) und kann nicht vorgelesen werden.");
}

QString PdfText::unavailableMessage()
{
    return QObject::tr("PDF-Dateien können nicht gelesen werden: Der PDF-Leser des Programms konnte nicht geladen werden.");
}

QString PdfText::joinHyphenation(const QString &text)
{
    static const QRegularExpression hyphen(QStringLiteral("(\\p{L})[-\\x{00AD}][ \\t]*\\n[ \\t]*(\\p{Ll})"));
    QString joined = text;
    joined.replace(hyphen, QStringLiteral("\\1\\2"));
    joined.remove(QChar(0x00AD));
    return joined;
}

QString PdfText::repeatKey(const QString &line)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QString key = line;
    key.remove(digits);
    return key.simplified();
}

void PdfText::decideRepeatedLines()
{
    if (m_decided)
        return;
    m_decided = true;
    const int sample = qMin(pageCount(), SamplePages);
    std::vector<QStringList> pages;
    if (sample > 0)
        m_sample.push_back(rawPage(0));
    for (int i = 1; i < sample && i - 1 < int(m_otherSamples.size()); ++i)
        m_sample.push_back(m_otherSamples[size_t(i - 1)].get());
    for (const QString &text : m_sample)
        pages.push_back(linesOf(text));
    if (sample < RepeatPages)
        return;
    // Two layers each way: a running title over a chapter title, a page
    // number under a footnote line.
    for (bool top : {true, false}) {
        for (int layer = 0; layer < 2; ++layer) {
            bool found = false;
            const QString key = repeatedKey(pages, top, &found);
            if (!found)
                break;
            (top ? m_headerKeys : m_footerKeys).append(key);
            for (QStringList &lines : pages) {
                if (!lines.isEmpty() && repeatKey(top ? lines.first() : lines.last()) == key) {
                    if (top)
                        lines.removeFirst();
                    else
                        lines.removeLast();
                    lines = linesOf(lines.join(QLatin1Char('\n')));
                }
            }
        }
    }
}

QStringList PdfText::stripRepeated(QStringList lines) const
{
    for (const QString &key : m_headerKeys) {
        if (!lines.isEmpty() && repeatKey(lines.first()) == key)
            lines.removeFirst();
        while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
            lines.removeFirst();
    }
    for (const QString &key : m_footerKeys) {
        if (!lines.isEmpty() && repeatKey(lines.last()) == key)
            lines.removeLast();
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
    }
    return lines;
}
