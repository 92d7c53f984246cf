#pragma once

#include <QObject>

class QWidget;

// Qt's accessibility bridge tells assistive tools that a widget that is
// shown is now "showing", but never that it is "visible". A screen reader
// that first saw the widget while it was hidden (Orca, through the cache
// of its accessibility library) keeps it "not visible" for good, and
// passes over it and everything below it: a region of the window that
// starts hidden would never be read. Watching such a region, this tells
// the "visible" change of each widget in it as it is shown, on the
// bridge's own connection, as the bridge would tell it.
class ShownWidgetAnnouncer : public QObject
{
public:
    // Watches region and every widget that is or comes below it; lives as
    // long as region.
    explicit ShownWidgetAnnouncer(QWidget *region);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QWidget *widget);
    static void announceVisible(QWidget *widget);
};
