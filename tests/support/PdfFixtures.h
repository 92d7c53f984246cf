#pragma once

#include "WordProcessor.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>

// PDF files made from known text for the tests: pages through LibreOffice's
// PDF export (a flat OpenDocument text with a header and a footer on every
// page), and a scan-like page that is only a picture.
namespace PdfFixtures {

inline QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Each page's paragraphs; "\n" inside one is a line break ("Wort-\nende"
// keeps its hyphen at the line's end). Returns the error, empty on success.
inline QString writeWithOffice(const QString &target, const QList<QStringList> &pages, bool headerAndFooter = true)
{
    QString body;
    for (int p = 0; p < pages.size(); ++p) {
        for (int k = 0; k < pages[p].size(); ++k) {
            QString inner = escaped(pages[p][k]);
            inner.replace(QLatin1Char('\n'), QStringLiteral("<text:line-break/>"));
            body += QStringLiteral("<text:p text:style-name=\"%1\">%2</text:p>\n")
                        .arg(p > 0 && k == 0 ? QStringLiteral("Break") : QStringLiteral("Body"), inner);
        }
    }
    const QString header = headerAndFooter
        ? QStringLiteral("<style:header><text:p>Vorlesa Testbericht</text:p></style:header>"
                         "<style:footer><text:p>Seite <text:page-number text:select-page=\"current\">1</text:page-number>"
                         "</text:p></style:footer>")
        : QString();
    const QString fodt = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
        "<office:automatic-styles>"
        "<style:style style:name=\"Body\" style:family=\"paragraph\"><style:paragraph-properties fo:hyphenate=\"false\"/></style:style>"
        "<style:style style:name=\"Break\" style:family=\"paragraph\"><style:paragraph-properties fo:break-before=\"page\"/></style:style>"
        "<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"21cm\" fo:page-height=\"29.7cm\" "
        "fo:margin-top=\"2cm\" fo:margin-bottom=\"2cm\" fo:margin-left=\"2cm\" fo:margin-right=\"2cm\"/></style:page-layout>"
        "</office:automatic-styles>"
        "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\">%1"
        "</style:master-page></office:master-styles>"
        "<office:body><office:text>%2</office:text></office:body></office:document>\n")
                             .arg(header, body);
    const QString source = target + QStringLiteral(".fodt");
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(fodt.toUtf8()) < 0)
        return QStringLiteral("cannot write %1").arg(source);
    file.close();
    const auto made = WordProcessor::convert(source, QStringLiteral("pdf:writer_pdf_Export"), target);
    return made.ok ? QString() : made.error;
}

// Pages of text written by Qt, without LibreOffice: each page's lines.
inline bool writeLines(const QString &target, const QList<QStringList> &pages)
{
    QPdfWriter writer(target);
    writer.setResolution(72);
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0 && !writer.newPage())
            return false;
        for (int line = 0; line < pages[p].size(); ++line)
            painter.drawText(50, 60 + 20 * line, pages[p][line]);
    }
    return painter.end();
}

// One page that holds a picture and not a letter of text.
inline bool writeScan(const QString &target)
{
    QPdfWriter writer(target);
    writer.setResolution(72);
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 10; x < 190; x += 7)
        for (int y = 20; y < 80; ++y)
            image.setPixel(x, y, qRgb(0, 0, 0));
    painter.drawImage(QRect(50, 50, 400, 200), image);
    return painter.end();
}

} // namespace PdfFixtures
