#pragma once

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

// The words of a PDF with their places, as poppler's pdftotext reads them
// back.
struct PdfWord
{
    int page; // from 1
    QRectF box; // points, from the paper's top left corner
    QString text;
};

struct PdfWords
{
    QSizeF paper; // points, of the last page
    QList<PdfWord> words;
    int pageCount = 0;

    // No pages where pdftotext is missing or cannot read the file.
    static PdfWords read(const QString &path)
    {
        PdfWords pdf;
        QProcess tool;
        tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return pdf;
        const QString html = QString::fromUtf8(tool.readAllStandardOutput());
        static const QRegularExpression tag(
            QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|"
                           "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
        for (auto it = tag.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            if (!m.captured(1).isEmpty()) {
                ++pdf.pageCount;
                pdf.paper = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
            } else {
                const QPointF from(m.captured(3).toDouble(), m.captured(4).toDouble());
                const QPointF to(m.captured(5).toDouble(), m.captured(6).toDouble());
                pdf.words.append({pdf.pageCount, QRectF(from, to), m.captured(7)});
            }
        }
        return pdf;
    }
};
