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

    // Empty when every word lies inside half-inch margins counted from the
    // paper's edge, every page starts at the top and the left margin, and
    // the words "Zeile1" … "Zeile<lines>" each stand once and in order;
    // otherwise what is wrong.
    QString marginsAndLineOrderFault(int lines) const
    {
        const qreal half = 36, slack = 1.0;
        QList<QRectF> inked(pageCount + 1);
        QList<int> order;
        for (const PdfWord &word : words) {
            if (word.box.left() < half - slack || word.box.top() < half - slack
                || word.box.right() > paper.width() - half + slack || word.box.bottom() > paper.height() - half + slack)
                return QStringLiteral("%1 on page %2 outside the margins").arg(word.text).arg(word.page);
            if (word.page < 1 || word.page > pageCount)
                return QStringLiteral("%1 on page %2 of %3").arg(word.text).arg(word.page).arg(pageCount);
            inked[word.page] = inked[word.page].isNull() ? word.box : inked[word.page].united(word.box);
            if (word.text.startsWith(QStringLiteral("Zeile")))
                order.append(word.text.mid(5).toInt());
        }
        for (int page = 1; page <= pageCount; ++page) {
            if (inked[page].top() >= half + 6)
                return QStringLiteral("page %1 starts at %2 pt from the top").arg(page).arg(inked[page].top());
            if (inked[page].left() >= half + 1)
                return QStringLiteral("page %1 starts at %2 pt from the left").arg(page).arg(inked[page].left());
        }
        if (order.size() != lines)
            return QStringLiteral("%1 lines printed, not %2").arg(order.size()).arg(lines);
        for (int i = 0; i < order.size(); ++i)
            if (order.at(i) != i + 1)
                return QStringLiteral("line %1 printed where line %2 belongs").arg(order.at(i)).arg(i + 1);
        return QString();
    }
};
