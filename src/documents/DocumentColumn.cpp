#include "DocumentColumn.h"

#include <QApplication>
#include <QScrollBar>

DocumentColumn::DocumentColumn(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("LeftColumn"));
    setAccessibleName(tr("Vorlesen und Stimme"));
    setFrameShape(QFrame::NoFrame);
    // A grouping, not a stop of the Tab key: the focus goes to its
    // controls, and the column scrolls to the one that has it.
    setFocusPolicy(Qt::NoFocus);
    // The column is as wide as its panels; a scroll bar covers only the
    // margin to the right of their controls.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    auto *inside = new QWidget;
    inside->setObjectName(QStringLiteral("LeftColumnContent"));
    setWidget(inside);
    // The window's own background shows through, as before the column.
    viewport()->setAutoFillBackground(false);
    inside->setAutoFillBackground(false);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && content()->isAncestorOf(now))
            ensureWidgetVisible(now, 0, 0);
    });
}

void DocumentColumn::place(const QRect &column, QWidget *first, const QRect &firstPlace, QWidget *second,
                           const QRect &secondPlace)
{
    const QPoint origin = column.topLeft();
    first->setGeometry(firstPlace.translated(-origin));
    second->setGeometry(secondPlace.translated(-origin));
    const QRect used = first->geometry().united(second->geometry());
    content()->resize(used.right() + 1, used.bottom() + 1);
    setGeometry(column);
}
