#include "LazyTextLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
// Paragraphs laid out to learn how many characters a line holds.
constexpr int Samples = 24;
}

LazyTextLayout::LazyTextLayout(QTextDocument *document)
    : QAbstractTextDocumentLayout(document)
{
}

void LazyTextLayout::setCursorWidth(int width)
{
    m_cursorWidth = width;
}

bool LazyTextLayout::suits(const QTextDocument &document)
{
    return !rich(document);
}

bool LazyTextLayout::rich(const QTextDocument &document)
{
    if (!document.rootFrame()->childFrames().isEmpty())
        return true;
    // Every format the document has held, in use or not: a handful, where
    // looking at each paragraph of a long text takes a good part of a
    // second.
    const QList<QTextFormat> formats = document.allFormats();
    return std::any_of(formats.cbegin(), formats.cend(), [](const QTextFormat &format) {
        // Frames (the root's among them) and tables show as child frames.
        return format.isListFormat() || (format.objectType() != QTextFormat::NoObject && !format.isFrameFormat());
    });
}

// The Fenwick tree: m_tree[i] holds the sum of the heights of a run of
// blocks ending at i - 1.
void LazyTextLayout::rebuildTree() const
{
    const size_t n = m_heights.size();
    m_tree.assign(n + 1, 0.0);
    for (size_t i = 1; i <= n; ++i) {
        m_tree[i] += m_heights[i - 1];
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n)
            m_tree[parent] += m_tree[i];
    }
}

double LazyTextLayout::top(int blockNumber) const
{
    double sum = 0;
    for (size_t i = size_t(std::clamp(blockNumber, 0, int(m_heights.size()))); i > 0; i &= i - 1)
        sum += m_tree[i];
    return sum;
}

int LazyTextLayout::blockAt(double y) const
{
    // The last block whose top is at or above y.
    const size_t n = m_heights.size();
    if (n == 0)
        return -1;
    size_t at = 0;
    size_t step = 1;
    while (step * 2 <= n)
        step *= 2;
    for (; step > 0; step /= 2) {
        if (at + step <= n && m_tree[at + step] <= y) {
            at += step;
            y -= m_tree[at];
        }
    }
    return int(std::min(at, n - 1));
}

void LazyTextLayout::setHeight(int blockNumber, double height) const
{
    const double delta = height - m_heights[size_t(blockNumber)];
    m_heights[size_t(blockNumber)] = height;
    if (delta == 0)
        return;
    for (size_t i = size_t(blockNumber) + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += delta;
}

qreal LazyTextLayout::lineWidth() const
{
    const qreal margin = document()->documentMargin();
    return m_width > 0 ? std::max<qreal>(1, m_width - 2 * margin) : 1e7;
}

double LazyTextLayout::estimate(const QTextBlock &block) const
{
    // Paragraphs of a plain text share one format.
    const int index = block.blockFormatIndex();
    if (index != m_marginsFormat) {
        const QTextBlockFormat format = block.blockFormat();
        m_marginsFormat = index;
        m_margins = format.topMargin() + format.bottomMargin();
    }
    const int length = block.length() - 1;
    const double lines = m_width > 0 ? std::max(1.0, std::ceil(length / m_charsPerLine)) : 1.0;
    return lines * m_lineHeight + m_margins;
}

void LazyTextLayout::layBlock(const QTextBlock &block) const
{
    QTextLayout *layout = block.layout();
    const int number = block.blockNumber();
    if (number < 0 || size_t(number) >= m_heights.size())
        return;
    if (m_exact[size_t(number)] && layout->lineCount() > 0)
        return;
    const QTextBlockFormat format = block.blockFormat();
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(block.textDirection());
    if (format.hasProperty(QTextFormat::BlockAlignment))
        option.setAlignment(format.alignment());
    layout->setTextOption(option);
    const qreal width = lineWidth() - format.leftMargin() - format.rightMargin();
    const qreal indent = format.textIndent();
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        const qreal first = line.lineNumber() == 0 ? indent : 0;
        line.setLineWidth(std::max<qreal>(1, width - first));
        line.setPosition(QPointF(first, y));
        y += line.height();
        m_widest = std::max(m_widest, double(line.naturalTextWidth() + first));
    }
    layout->endLayout();
    if (!m_exact[size_t(number)]) {
        m_exact[size_t(number)] = 1;
        ++m_laidOut;
    }
    const double before = m_heights[size_t(number)];
    const double height = y + format.topMargin() + format.bottomMargin();
    setHeight(number, height);
    if (height != before && !m_measuring) {
        emit const_cast<LazyTextLayout *>(this)->blockResized(document()->documentMargin() + top(number) + before,
                                                              height - before);
        sizeMayHaveChanged();
    }
}

void LazyTextLayout::calibrate()
{
    const QTextDocument *doc = document();
    const int n = doc->blockCount();
    m_lineHeight = QFontMetricsF(doc->defaultFont()).height();
    double chars = 0, lines = 0, height = 0;
    int heights = 0;
    for (int k = 0; k < Samples && k < n; ++k) {
        const QTextBlock block = doc->findBlockByNumber(int(qint64(k) * n / std::min(n, Samples)));
        if (block.length() <= 1)
            continue;
        layBlock(block);
        const QTextLayout *layout = block.layout();
        const int count = layout->lineCount();
        if (count == 0)
            continue;
        height += layout->lineAt(count - 1).rect().bottom();
        heights += count;
        // A paragraph's last line is on average half full.
        if (count > 1) {
            chars += block.length() - 1;
            lines += count - 0.5;
        }
    }
    if (heights > 0)
        m_lineHeight = height / heights;
    if (lines > 0) {
        m_charsPerLine = chars / lines;
    } else {
        const qreal average = QFontMetricsF(doc->defaultFont()).averageCharWidth();
        m_charsPerLine = std::max(1.0, double(lineWidth() / std::max<qreal>(1, average)));
    }
}

void LazyTextLayout::reestimateAll()
{
    const QTextDocument *doc = document();
    const size_t n = size_t(doc->blockCount());
    // Layouts made at another width or for the text before.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        block.clearLayout();
    m_heights.assign(n, 0.0);
    m_exact.assign(n, 0);
    m_laidOut = 0;
    m_widest = 0;
    m_tree.assign(n + 1, 0.0);
    // The samples keep their real heights; the rest are estimated from them.
    if (m_width > 0) {
        m_measuring = true;
        calibrate();
        m_measuring = false;
    }
    size_t i = 0;
    for (QTextBlock block = doc->begin(); block.isValid() && i < n; block = block.next(), ++i) {
        if (!m_exact[i])
            m_heights[i] = estimate(block);
    }
    rebuildTree();
}

void LazyTextLayout::documentChanged(int from, int, int charsAdded)
{
    QTextDocument *doc = document();
    if (doc->pageSize().isNull()) {
        // Nothing is laid out before the box gives the page its width.
        m_width = -1;
        m_heights.clear();
        m_exact.clear();
        m_tree.clear();
        m_laidOut = 0;
        if (rich(*doc))
            emit richContent();
        return;
    }
    const qreal width = doc->pageSize().width();
    const int n = doc->blockCount();
    const int oldN = int(m_heights.size());
    const QTextBlock firstBlock = doc->findBlock(from);
    const QTextBlock lastBlock = doc->findBlock(std::min(from + charsAdded, doc->characterCount() - 1));
    const int first = firstBlock.isValid() ? firstBlock.blockNumber() : 0;
    const int newSpan = (lastBlock.isValid() ? lastBlock.blockNumber() : n - 1) - first + 1;
    const int oldSpan = newSpan - (n - oldN);
    if (width != m_width || oldN == 0 || oldSpan < 1 || first + oldSpan > oldN || newSpan >= n) {
        m_width = width;
        reestimateAll();
    } else {
        QTextBlock block = firstBlock;
        for (int i = 0; i < newSpan && block.isValid(); ++i, block = block.next())
            block.clearLayout();
        for (int i = first; i < first + oldSpan; ++i)
            m_laidOut -= m_exact[size_t(i)];
        if (oldSpan == 1 && newSpan == 1) {
            m_exact[size_t(first)] = 0;
            setHeight(first, estimate(firstBlock));
        } else {
            m_heights.erase(m_heights.begin() + first, m_heights.begin() + first + oldSpan);
            m_exact.erase(m_exact.begin() + first, m_exact.begin() + first + oldSpan);
            std::vector<double> heights;
            block = firstBlock;
            for (int i = 0; i < newSpan && block.isValid(); ++i, block = block.next())
                heights.push_back(estimate(block));
            m_heights.insert(m_heights.begin() + first, heights.begin(), heights.end());
            m_exact.insert(m_exact.begin() + first, heights.size(), 0);
            rebuildTree();
        }
    }
    if (rich(*doc))
        emit richContent();
    m_lastSize = documentSize();
    emit documentSizeChanged(m_lastSize);
    emit update();
}

void LazyTextLayout::sizeMayHaveChanged() const
{
    // Told after the paint or the query that laid a block out, not inside it.
    if (m_sizeSignalPosted)
        return;
    m_sizeSignalPosted = true;
    auto *self = const_cast<LazyTextLayout *>(this);
    QMetaObject::invokeMethod(
        self,
        [self] {
            self->m_sizeSignalPosted = false;
            const QSizeF size = self->documentSize();
            if (size != self->m_lastSize) {
                self->m_lastSize = size;
                emit self->documentSizeChanged(size);
            }
        },
        Qt::QueuedConnection);
}

QSizeF LazyTextLayout::documentSize() const
{
    const qreal margin = document()->documentMargin();
    const double total = m_tree.empty() ? 0 : top(int(m_heights.size()));
    const qreal width = m_width > 0 ? m_width : m_widest + 2 * margin;
    return QSizeF(width, total + 2 * margin);
}

QRectF LazyTextLayout::frameBoundingRect(QTextFrame *frame) const
{
    if (frame != document()->rootFrame())
        return QRectF();
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF LazyTextLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (document()->pageSize().isNull() || !block.isValid() || block.document() != document())
        return QRectF();
    layBlock(block);
    const int number = block.blockNumber();
    if (size_t(number) >= m_heights.size())
        return QRectF();
    const QTextBlockFormat format = block.blockFormat();
    const qreal margin = document()->documentMargin();
    QTextLayout *layout = block.layout();
    // The place moves as the blocks above are laid out.
    const QPointF at(margin + format.leftMargin(), margin + top(number) + format.topMargin());
    layout->setPosition(at);
    const qreal height = m_heights[size_t(number)] - format.topMargin() - format.bottomMargin();
    return QRectF(at, QSizeF(lineWidth() - format.leftMargin() - format.rightMargin(), height));
}

int LazyTextLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    const QTextDocument *doc = document();
    if (m_heights.empty() || doc->pageSize().isNull())
        return -1;
    const qreal margin = doc->documentMargin();
    const QTextBlock block = doc->findBlockByNumber(blockAt(point.y() - margin));
    const QRectF rect = blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0)
        return block.position();
    const QPointF at = point - rect.topLeft();
    QTextLine line = layout->lineAt(layout->lineCount() - 1);
    for (int i = 0; i < layout->lineCount(); ++i) {
        if (at.y() < layout->lineAt(i).rect().bottom()) {
            line = layout->lineAt(i);
            break;
        }
    }
    if (accuracy == Qt::ExactHit && !line.naturalTextRect().contains(at))
        return -1;
    return block.position() + line.xToCursor(at.x());
}

void LazyTextLayout::draw(QPainter *painter, const PaintContext &context)
{
    QTextDocument *doc = document();
    if (m_heights.empty() || doc->pageSize().isNull())
        return;
    const qreal margin = doc->documentMargin();
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    for (QTextBlock block = doc->findBlockByNumber(blockAt(clip.top() - margin)); block.isValid();
         block = block.next()) {
        const QRectF rect = blockBoundingRect(block);
        if (rect.top() > clip.bottom())
            break;
        const QTextBlockFormat format = block.blockFormat();
        if (format.hasProperty(QTextFormat::BackgroundBrush))
            painter->fillRect(rect, format.background());
        const int position = block.position();
        const int length = block.length() - 1;
        QList<QTextLayout::FormatRange> selections;
        for (const Selection &selection : context.selections) {
            const int start = std::max(selection.cursor.selectionStart() - position, 0);
            const int end = std::min(selection.cursor.selectionEnd() - position, length);
            if (end > start)
                selections.append({start, end - start, selection.format});
        }
        QTextLayout *layout = block.layout();
        layout->draw(painter, QPointF(), selections, clip);
        if (context.cursorPosition >= position && context.cursorPosition <= position + length)
            layout->drawCursor(painter, QPointF(), context.cursorPosition - position, m_cursorWidth);
    }
    painter->restore();
}
