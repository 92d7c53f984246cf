#include "EpubArchive.h"

#include "FileMessages.h"
#include "XhtmlChapter.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentMap>

#include <zip.h>

#include <optional>

namespace {

// The HTML import asks the document for the images it names; a book's
// chapter must not make it read files from the disk (or anywhere).
class ChapterDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

// Font obfuscation hides embedded fonts only; the text stays readable.
bool isFontObfuscation(const QString &algorithm)
{
    return algorithm == QLatin1String("http://www.idpf.org/2008/embedding")
        || algorithm == QLatin1String("http://ns.adobe.com/pdf/enc#RC");
}

class Reader
{
public:
    Reader(const QString &path, const EpubBook::Limits &limits)
        : m_path(path)
        , m_limits(limits)
    {
    }
    ~Reader()
    {
        if (m_zip)
            zip_discard(m_zip);
    }

    EpubBook::Result run();

private:
    enum class Entry { Read, Missing, Failed };
    Entry readEntry(const QString &name, QByteArray *bytes);
    bool exists(const QString &name) const { return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0; }
    std::optional<QString> resolve(const QString &base, const QString &href);
    bool isEncrypted();
    void appendChapter(QTextCursor &cursor, const QByteArray &xhtml);
    void appendChapter(QTextCursor &cursor, const XhtmlChapter &chapter);
    EpubBook::Result fail(const QString &error)
    {
        EpubBook::Result result;
        result.error = error;
        return result;
    }
    QString name() const { return QFileInfo(m_path).fileName(); }

    QString m_path;
    EpubBook::Limits m_limits;
    zip_t *m_zip = nullptr;
    qint64 m_unpacked = 0;
    QString m_error;   // set by readEntry and resolve
    EpubBook::DeferredFormats m_deferred;
};

Reader::Entry Reader::readEntry(const QString &entry, QByteArray *bytes)
{
    bytes->clear();
    const zip_int64_t index = zip_name_locate(m_zip, entry.toUtf8().constData(), 0);
    if (index < 0)
        return Entry::Missing;
    const QString tooLarge = QObject::tr("Das E-Book „%1“ ist entpackt zu groß (mehr als %2 MB) und wird nicht geöffnet.")
                                 .arg(name());
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_zip, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
        if (qint64(stat.size) > m_limits.entryBytes) {
            m_error = tooLarge.arg(m_limits.entryBytes >> 20);
            return Entry::Failed;
        }
        if (m_unpacked + qint64(stat.size) > m_limits.totalBytes) {
            m_error = tooLarge.arg(m_limits.totalBytes >> 20);
            return Entry::Failed;
        }
    }
    zip_file_t *file = zip_fopen_index(m_zip, index, 0);
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(m_zip));
        m_error = code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP
            ? EpubBook::encryptedMessage()
            : QObject::tr("Das E-Book „%1“ ist beschädigt: „%2“ kann nicht entpackt werden.").arg(name(), entry);
        return Entry::Failed;
    }
    // The sizes in the archive's directory may lie: what is unpacked is
    // counted as it comes.
    char buffer[65536];
    zip_int64_t got = 0;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) {
        m_unpacked += got;
        if (bytes->size() + got > m_limits.entryBytes || m_unpacked > m_limits.totalBytes) {
            zip_fclose(file);
            bytes->clear();
            m_error = tooLarge.arg((m_unpacked > m_limits.totalBytes ? m_limits.totalBytes : m_limits.entryBytes) >> 20);
            return Entry::Failed;
        }
        bytes->append(buffer, int(got));
    }
    zip_fclose(file);
    if (got < 0) {
        bytes->clear();
        m_error = QObject::tr("Das E-Book „%1“ ist beschädigt: „%2“ kann nicht entpackt werden.").arg(name(), entry);
        return Entry::Failed;
    }
    return Entry::Read;
}

// A reference inside the book, relative to base (a folder of the archive),
// as the entry's name; none, with the reason in m_error, for one that
// leaves the book (an absolute path, a scheme, "../" above the root).
std::optional<QString> Reader::resolve(const QString &base, const QString &href)
{
    QString path = href.section(QLatin1Char('#'), 0, 0);
    path = QUrl::fromPercentEncoding(path.toUtf8());
    const bool outside = path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))
        || path.contains(QLatin1Char(':'));
    QString cleaned;
    if (!outside) {
        cleaned = QDir::cleanPath(base.isEmpty() ? path : base + QLatin1Char('/') + path);
        if (cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../")) || cleaned.startsWith(QLatin1Char('/')))
            cleaned.clear();
    }
    if (outside || cleaned.isEmpty() || cleaned == QLatin1String(".")) {
        m_error = QObject::tr("Das E-Book „%1“ verweist auf eine Datei außerhalb des Buches („%2“) und wird nicht geöffnet.")
                      .arg(name(), href);
        return std::nullopt;
    }
    return cleaned;
}

bool Reader::isEncrypted()
{
    if (exists(QStringLiteral("META-INF/rights.xml")))
        return true;
    QByteArray bytes;
    if (readEntry(QStringLiteral("META-INF/encryption.xml"), &bytes) != Entry::Read)
        return false;
    QXmlStreamReader xml(bytes);
    QString algorithm;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto local = xml.name();
        if (local == QLatin1String("EncryptedData"))
            algorithm.clear();
        else if (local == QLatin1String("EncryptionMethod"))
            algorithm = xml.attributes().value(QLatin1String("Algorithm")).toString();
        else if (local == QLatin1String("CipherReference") && !isFontObfuscation(algorithm))
            return true;
    }
    return false;
}

// What of a chapter's markup is not its text's: the head (title, style
// sheets, links to others), scripts, pictures, the attributes that style,
// colour or link, and the links' marks (their words stay). Taken out
// before the import, so that it neither reaches for files nor leaves
// marks in the text.
QString chapterText(const QString &xhtml)
{
    static const QRegularExpression wholeElements(
        QStringLiteral("<(head|style|script|svg|math|object)\\b[^>]*>.*?</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tags(QStringLiteral("</?(?:img|image|link|meta|input|embed|video|audio|iframe|a)\\b[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attributes(
        QStringLiteral("\\s(?:style|class|href|src|color|bgcolor|background|face|size|width|height|align)\\s*="
                       "\\s*(?:\"[^\"]*\"|'[^']*'|[^\\s>]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression startTag(QStringLiteral("<[A-Za-z][^>]*>"));
    QString text = xhtml;
    text.remove(wholeElements);
    text.remove(tags);
    // Attributes within the tags only: the text may say style="…" itself.
    QString kept;
    kept.reserve(text.size());
    qsizetype from = 0;
    for (auto it = startTag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch tag = it.next();
        kept += QStringView(text).mid(from, tag.capturedStart() - from);
        kept += tag.captured().remove(attributes);
        from = tag.capturedEnd();
    }
    kept += QStringView(text).mid(from);
    return kept;
}

void Reader::appendChapter(QTextCursor &cursor, const XhtmlChapter &chapter)
{
    if (chapter.isEmpty())
        return;
    if (!cursor.document()->isEmpty()) {
        // The blank line between chapters.
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    chapter.insertInto(cursor, &m_deferred, EpubBook::FormattedAtOnce);
}

// A chapter the XML reader does not build goes through Qt's HTML import.
void Reader::appendChapter(QTextCursor &cursor, const QByteArray &xhtml)
{
    ChapterDocument chapter;
    // UTF-8 unless a byte-order mark or the chapter's own charset says
    // otherwise (UTF-16 is allowed too).
    QStringDecoder decoder = QStringDecoder::decoderForHtml(xhtml);
    const QString markup = decoder.isValid() ? decoder.decode(xhtml) : QString::fromUtf8(xhtml);
    chapter.setHtml(chapterText(markup));
    if (chapter.isEmpty())
        return;
    if (!cursor.document()->isEmpty()) {
        // The blank line between chapters.
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    // The chapter's first block joins the block at the cursor, whose
    // format it then wears: the chapter's own (a heading's) is put back.
    const int start = cursor.position();
    cursor.insertFragment(QTextDocumentFragment(&chapter));
    QTextCursor first(cursor.document());
    first.setPosition(start);
    first.setBlockFormat(chapter.begin().blockFormat());
}

EpubBook::Result Reader::run()
{
    int code = 0;
    m_zip = zip_open(QFile::encodeName(m_path).constData(), ZIP_RDONLY, &code);
    if (!m_zip) {
        if (code == ZIP_ER_NOENT || code == ZIP_ER_OPEN || code == ZIP_ER_READ)
            return fail(FileMessages::unreadable(m_path));
        return fail(QObject::tr("„%1“ ist kein E-Book: die Datei ist kein ZIP-Archiv.").arg(name()));
    }
    // Entries are only read by the names the book gives, yet a book whose
    // own directory names paths outside it is not one to trust.
    const zip_int64_t entries = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char *raw = zip_get_name(m_zip, i, 0);
        if (raw && !resolve(QString(), QString::fromUtf8(raw)) && !QString::fromUtf8(raw).endsWith(QLatin1Char('/')))
            return fail(m_error);
    }

    QByteArray container;
    switch (readEntry(QStringLiteral("META-INF/container.xml"), &container)) {
    case Entry::Missing:
        return fail(QObject::tr("„%1“ ist kein E-Book: META-INF/container.xml fehlt.").arg(name()));
    case Entry::Failed:
        return fail(m_error);
    case Entry::Read:
        break;
    }
    if (isEncrypted())
        return fail(EpubBook::encryptedMessage());
    if (!m_error.isEmpty())
        return fail(m_error);

    QString packageHref;
    {
        QXmlStreamReader xml(container);
        while (!xml.atEnd() && packageHref.isEmpty()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("rootfile")) {
                const auto type = xml.attributes().value(QLatin1String("media-type"));
                if (type.isEmpty() || type == QLatin1String("application/oebps-package+xml"))
                    packageHref = xml.attributes().value(QLatin1String("full-path")).toString();
            }
        }
    }
    if (packageHref.isEmpty())
        return fail(QObject::tr("Das E-Book „%1“ ist beschädigt: META-INF/container.xml nennt keine Paketdatei.").arg(name()));
    const auto packagePath = resolve(QString(), packageHref);
    if (!packagePath)
        return fail(m_error);
    QByteArray package;
    switch (readEntry(*packagePath, &package)) {
    case Entry::Missing:
        return fail(QObject::tr("Das E-Book „%1“ ist unvollständig: „%2“ fehlt.").arg(name(), *packagePath));
    case Entry::Failed:
        return fail(m_error);
    case Entry::Read:
        break;
    }

    QHash<QString, QString> manifest;   // id -> href
    QStringList spine;                  // ids in reading order
    {
        QXmlStreamReader xml(package);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto attributes = xml.attributes();
            if (xml.name() == QLatin1String("item"))
                manifest.insert(attributes.value(QLatin1String("id")).toString(),
                                attributes.value(QLatin1String("href")).toString());
            else if (xml.name() == QLatin1String("itemref"))
                spine.append(attributes.value(QLatin1String("idref")).toString());
        }
        if (xml.hasError())
            return fail(QObject::tr("Das E-Book „%1“ ist beschädigt: „%2“ ist kein gültiges XML.").arg(name(), *packagePath));
    }
    if (spine.isEmpty())
        return fail(QObject::tr("Das E-Book „%1“ enthält keine Kapitel.").arg(name()));

    const QString base = QFileInfo(*packagePath).path() == QLatin1String(".") ? QString() : QFileInfo(*packagePath).path();
    QList<QByteArray> chapters;
    chapters.reserve(spine.size());
    for (const QString &id : std::as_const(spine)) {
        const auto href = manifest.constFind(id);
        if (href == manifest.constEnd())
            return fail(QObject::tr("Das E-Book „%1“ ist unvollständig: das Kapitel „%2“ fehlt.").arg(name(), id));
        const auto entry = resolve(base, *href);
        if (!entry)
            return fail(m_error);
        QByteArray chapter;
        switch (readEntry(*entry, &chapter)) {
        case Entry::Missing:
            return fail(QObject::tr("Das E-Book „%1“ ist unvollständig: „%2“ fehlt.").arg(name(), *entry));
        case Entry::Failed:
            return fail(m_error);
        case Entry::Read:
            break;
        }
        chapters.append(std::move(chapter));
    }
    // The chapters are parsed side by side; the document, one for all, is
    // filled in order meanwhile, each chapter once it is parsed.
    QFuture<std::optional<XhtmlChapter>> parsing = QtConcurrent::mapped(
        chapters, [](const QByteArray &xhtml) { return XhtmlChapter::parse(xhtml); });

    auto document = std::make_unique<ChapterDocument>();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        const std::optional<XhtmlChapter> parsed = parsing.resultAt(int(i));
        if (parsed)
            appendChapter(cursor, *parsed);
        else
            appendChapter(cursor, chapters[i]);
    }
    parsing.waitForFinished();
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
    EpubBook::Result result;
    result.document = std::move(document);
    result.deferred = std::move(m_deferred);
    return result;
}

} // namespace

EpubBook::Result EpubArchive::read(const QString &path, const EpubBook::Limits &limits)
{
    return Reader(path, limits).run();
}
