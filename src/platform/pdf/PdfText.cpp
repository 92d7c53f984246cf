#include "PdfText.h"

#include "FileMessages.h"
#include "PdfDocument.h"
#include "PdfReader.h"
#include "PdfReaderLoader.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPromise>
#include <QRegularExpression>
#include <QThreadPool>

#include <optional>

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
// *most is the count of the line found on the most pages.
QString repeatedKey(const std::vector<QStringList> &pages, bool top, bool *found, int *most)
{
    QHash<QString, int> counts;
    for (const QStringList &lines : pages)
        if (!lines.isEmpty())
            ++counts[PdfText::repeatKey(top ? lines.first() : lines.last())];
    *most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        *most = qMax(*most, it.value());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() >= PdfText::RepeatPages) {
            *found = true;
            return it.key();
        }
    }
    *found = false;
    return {};
}

// The repeated lines from the sample pages known (the others empty);
// false while the pages still missing could change them.
bool decideFrom(const std::vector<std::optional<QStringList>> &known, QStringList *headerKeys,
                QStringList *footerKeys)
{
    headerKeys->clear();
    footerKeys->clear();
    std::vector<QStringList> pages;
    int missing = 0;
    for (const std::optional<QStringList> &lines : known) {
        if (lines)
            pages.push_back(*lines);
        else
            ++missing;
    }
    // Two layers each way: a running title over a chapter title, a page
    // number under a footnote line. A line found on enough pages stays
    // found whatever the others hold (no second line can reach as many);
    // one not found is settled only when the pages missing could not
    // bring any line up to enough.
    for (bool top : {true, false}) {
        for (int layer = 0; layer < 2; ++layer) {
            bool found = false;
            int most = 0;
            const QString key = repeatedKey(pages, top, &found, &most);
            if (!found) {
                if (most + missing >= PdfText::RepeatPages)
                    return false;
                break;
            }
            (top ? *headerKeys : *footerKeys).append(key);
            for (QStringList &lines : pages) {
                if (!lines.isEmpty() && PdfText::repeatKey(top ? lines.first() : lines.last()) == key) {
                    if (top)
                        lines.removeFirst();
                    else
                        lines.removeLast();
                    lines = linesOf(lines.join(QLatin1Char('\n')));
                }
            }
        }
    }
    return true;
}

// The warmed file's document, for the first reading to take over rather
// than load the file again (one thread at a time uses it).
struct WarmDocument
{
    QMutex mutex;
    std::unique_ptr<PdfDocument> document;
};

// The first pages' decision of a file shown before it is read (warm):
// the sample pages' text and the repeated lines, kept for the last few
// files, each as long as the file is unchanged (its size and time).
struct Warmed
{
    std::shared_ptr<WarmDocument> document;
    bool decided = false;
    QStringList sample;
    QStringList headerKeys;
    QStringList footerKeys;
};

struct WarmEntry
{
    QString identity;
    QFuture<Warmed> future;
};

constexpr int WarmFiles = 4;

bool documentTaken(const Warmed &warmed)
{
    if (!warmed.document)
        return true;
    const QMutexLocker lock(&warmed.document->mutex);
    return !warmed.document->document;
}

QMutex &warmMutex()
{
    static QMutex mutex;
    return mutex;
}

QList<WarmEntry> &warmEntries()
{
    static QList<WarmEntry> entries;
    return entries;
}

QString identityOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return QStringLiteral("%1|%2|%3")
        .arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch());
}

std::optional<QFuture<Warmed>> warmedFor(const QString &path)
{
    const QString identity = identityOf(path);
    if (identity.isEmpty())
        return std::nullopt;
    const QMutexLocker lock(&warmMutex());
    for (const WarmEntry &entry : warmEntries())
        if (entry.identity == identity)
            return entry.future;
    return std::nullopt;
}

// Set on the thread that warms a file: its own reading must not wait
// for itself.
thread_local bool warming = false;

// Each from a copy of the file's document of its own (one document serves
// one thread), on Qt's pool rather than through Qt Concurrent, which the
// program would load at its start for this alone. A page the file does not
// have comes back empty; one not yet begun once unwanted is set, too.
std::vector<std::future<QString>> readOtherSamples(const QString &path, PdfReader *reader,
                                                   const std::shared_ptr<std::atomic_bool> &unwanted)
{
    std::vector<std::future<QString>> samples;
    for (int index = 1; index < PdfText::SamplePages; ++index) {
        auto read = std::make_shared<std::packaged_task<QString()>>([path, reader, index, unwanted] {
            if (*unwanted)
                return QString();
            const std::unique_ptr<PdfDocument> copy = reader->open(path);
            if (!copy || copy->isLocked())
                return QString();
            return copy->pageText(index);
        });
        samples.push_back(read->get_future());
        QThreadPool::globalInstance()->start([read] { (*read)(); });
    }
    return samples;
}

} // namespace

QFuture<void> PdfText::warm(const QString &path)
{
    const QString identity = identityOf(path);
    if (identity.isEmpty())
        return QtFuture::makeReadyFuture();
    const QMutexLocker lock(&warmMutex());
    QList<WarmEntry> &entries = warmEntries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].identity != identity)
            continue;
        // Shown again after a reading took its document: read ahead anew.
        if (!entries[i].future.isFinished() || !documentTaken(entries[i].future.result()))
            return QFuture<void>(entries[i].future);
        entries.removeAt(i);
        break;
    }
    WarmEntry entry;
    entry.identity = identity;
    auto promise = std::make_shared<QPromise<Warmed>>();
    entry.future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([path, promise] {
        warming = true;
        PdfText pdf(path);
        Warmed warmed;
        if (pdf.isOpen()) {
            pdf.decideRepeatedLines();
            warmed.decided = true;
            warmed.sample = QStringList(pdf.m_sample.begin(), pdf.m_sample.end());
            warmed.headerKeys = pdf.m_headerKeys;
            warmed.footerKeys = pdf.m_footerKeys;
            warmed.document = std::make_shared<WarmDocument>();
            warmed.document->document = std::move(pdf.m_document);
        }
        warming = false;
        promise->addResult(std::move(warmed));
        promise->finish();
    });
    entries.append(entry);
    while (entries.size() > WarmFiles)
        entries.removeFirst();
    return QFuture<void>(entry.future);
}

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
    // The other sample pages are read beside the first, from the start,
    // while this one still loads: the first page then waits for them no
    // longer than for itself. A file shown before has them already.
    const std::optional<QFuture<Warmed>> warmed = warming ? std::nullopt : warmedFor(path);
    if (!warmed) {
        m_otherSamples = readOtherSamples(path, reader, m_samplesUnwanted);
    } else if (const std::shared_ptr<WarmDocument> document = warmed->result().document) {
        const QMutexLocker lock(&document->mutex);
        m_document = std::move(document->document);
    }
    if (!m_document)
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
    *m_samplesUnwanted = true;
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
    if (sample <= 0)
        return;
    if (!warming) {
        if (const std::optional<QFuture<Warmed>> warmed = warmedFor(m_path)) {
            const Warmed taken = warmed->result();
            if (taken.decided) {
                m_sample.assign(taken.sample.begin(), taken.sample.end());
                m_headerKeys = taken.headerKeys;
                m_footerKeys = taken.footerKeys;
                return;
            }
        }
    }
    // Not warmed, or no more (it gave way to other files meanwhile).
    if (m_otherSamples.empty())
        if (PdfReader *reader = PdfReaderLoader::load())
            m_otherSamples = readOtherSamples(m_path, reader, m_samplesUnwanted);
    m_sample.push_back(rawPage(0));
    if (sample < RepeatPages)
        return;
    // The sample pages are taken as they come, and the decision is made
    // as soon as the pages still to come could no longer change it: the
    // first page then speaks after the fewest of them.
    std::vector<std::optional<QStringList>> known{size_t(sample)};
    known[0] = linesOf(m_sample[0]);
    for (int next = 1; !decideFrom(known, &m_headerKeys, &m_footerKeys); ++next) {
        if (size_t(next - 1) >= m_otherSamples.size())
            break;
        std::future<QString> &other = m_otherSamples[size_t(next - 1)];
        m_sample.push_back(other.valid() ? other.get() : QString());
        known[size_t(next)] = linesOf(m_sample.back());
    }
    // Those not yet begun are read from this document when asked for.
    *m_samplesUnwanted = true;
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
