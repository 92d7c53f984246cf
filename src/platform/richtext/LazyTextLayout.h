#pragma once

#include <QAbstractTextDocumentLayout>

#include <vector>

class QTextBlock;

// The layout of a long plain document: a paragraph is laid out when it is
// shown or asked for (its place, a caret in it, a click on it), every other
// one counts with a height estimated from its length. Qt's own layout lays
// out every paragraph in turn, from the first one to the last: for 100 MB
// of text minutes of the interface thread and hundreds of megabytes, and
// a caret placed near the end waits for all of it.
// The places of paragraphs below those laid out move when their estimates
// give way to real heights; the ones above, and so the view, stay.
// It knows no tables, lists, pictures nor floating frames: suits() tells
// whether a document has none, and richContent() is emitted once an edit brings
// one, for the owner to go back to Qt's layout.
// A change to the text measures the changed paragraphs only; one of the
// page's width or of the font estimates every paragraph again.
class LazyTextLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT
    Q_PROPERTY(int cursorWidth READ cursorWidth WRITE setCursorWidth)

public:
    explicit LazyTextLayout(QTextDocument *document);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    int cursorWidth() const { return m_cursorWidth; }
    void setCursorWidth(int width);

    // No frame beside the root, no list, no inline object.
    static bool suits(const QTextDocument &document);
    // Paragraphs laid out so far.
    int laidOutBlocks() const { return m_laidOut; }

signals:
    void richContent();
    // A paragraph's estimated height gave way to its real one: what lay
    // below oldBottom (in document coordinates) moved by delta.
    void blockResized(qreal oldBottom, qreal delta);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Heights per block number, with their running sums in a Fenwick tree.
    double top(int blockNumber) const;
    int blockAt(double y) const;
    void setHeight(int blockNumber, double height) const;
    void rebuildTree() const;
    double estimate(const QTextBlock &block) const;
    void calibrate();
    void reestimateAll();
    // Lays the block out if it is not; its height then is the real one.
    void layBlock(const QTextBlock &block) const;
    qreal lineWidth() const;
    void sizeMayHaveChanged() const;
    static bool rich(const QTextDocument &document);

    mutable std::vector<double> m_heights;
    mutable std::vector<char> m_exact;
    mutable std::vector<double> m_tree;
    mutable int m_laidOut = 0;
    mutable double m_widest = 0;
    mutable bool m_sizeSignalPosted = false;
    bool m_measuring = false;   // estimating every paragraph: nothing moves
    mutable QSizeF m_lastSize;
    qreal m_width = -1;          // the page width laid out at
    double m_charsPerLine = 80;  // from paragraphs laid out as samples
    double m_lineHeight = 14;
    int m_cursorWidth = 1;
    mutable int m_marginsFormat = -1;   // the block format of m_margins
    mutable double m_margins = 0;
};
