#pragma once

#include <QRect>
#include <QScrollArea>

// The document window's left column: the reading buttons above the voice
// settings, each at its fixed place and size. A window too low for both
// (tiled or cascaded beside others) lets the column scroll, and a control
// that takes the focus is brought into view, so none is out of reach.
class DocumentColumn : public QScrollArea
{
    Q_OBJECT
public:
    explicit DocumentColumn(QWidget *parent = nullptr);

    // The parent of the column's panels.
    QWidget *content() const { return widget(); }

    // Places in the document window, in pixels: the column's own region,
    // and the panels' places, which the column keeps relative to its top.
    void place(const QRect &column, QWidget *first, const QRect &firstPlace, QWidget *second,
               const QRect &secondPlace);
};
