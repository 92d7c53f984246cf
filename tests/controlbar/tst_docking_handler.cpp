/*
 * Drives a clsDockingHandler through scripted drags against a window that merely remembers where
 * it was put, then compares the final frame, the snapped edges and the number of placements. A
 * script step turns a screen position into a window-relative one in twips, the handler decides on
 * the new place, and its call to dockingPlace moves the recorded frame that the next step is
 * measured from. A press comes first, since it sets the grab point for the moves. The slots after
 * the data-driven one cover defaults, work area, snap distance and the topmost setting.
 */
#include "DockingWindow.h"
#include "clsDockingHandler.h"

#include <QList>
#include <QtTest>

namespace {

// A window that is where it was last placed, and records every placement.
class RecordingWindow : public DockingWindow
{
public:
    QRect frame;
    QRect workArea;
    struct Placement
    {
        QRect frame;
        bool onTop;
    };
    QList<Placement> placements;

    QRect dockingFrame() const override { return frame; }
    QRect dockingWorkArea() const override { return workArea; }
    void dockingPlace(const QRect &to, bool onTop) override
    {
        placements.append({to, onTop});
        // The next step of a drag measures the pointer from this frame, so a placement has to take
        // effect at once; otherwise later offsets would still refer to the old place.
        frame = to;
    }
};

// A drag as the bar sees it: "P x,y" presses the left button with the
// pointer at x,y on the screen, "M x,y" moves it there. The bar hands on
// the pointer's place inside the window in twips.
void drag(clsDockingHandler &handler, RecordingWindow &window, const QString &script, double twipsPerPixel)
{
    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList xy = step.mid(1).split(QLatin1Char(','));
        // QVERIFY2 returns from this helper alone: a malformed step is recorded as a failure and
        // ends the drag, but the calling test goes on to its own checks.
        QVERIFY2(xy.size() == 2, qPrintable(step));
        const QPoint global(xy[0].toInt(), xy[1].toInt());
        // The frame is read anew for each step because the one before may have moved the window.
        // With the bar at 100,100 the press P150,110 gives 50,10 inside; once it is snapped at y
        // 944, a pointer at y 950 is 6 inside, 4 short of the grab point.
        const QPoint inside = global - window.frame.topLeft();
        const float x = float(inside.x() * twipsPerPixel);
        const float y = float(inside.y() * twipsPerPixel);
        if (step.startsWith(QLatin1Char('P')))
            handler.StartDockDrag(x, y);
        else
            handler.UpdateDockDrag(x, y);
    }
}

// The order B, T, R, L is fixed, so a corner is spelled the same whichever edge was reached first;
// an empty string means unsnapped.
QString flagsOf(const clsDockingHandler &handler)
{
    QString flags;
    if (handler.snappedBottom())
        flags += QLatin1Char('B');
    if (handler.snappedTop())
        flags += QLatin1Char('T');
    if (handler.snappedRight())
        flags += QLatin1Char('R');
    if (handler.snappedLeft())
        flags += QLatin1Char('L');
    return flags;
}

// A screen of 1280 x 1024 with a task bar of 40 at the bottom.
const QRect WorkArea(0, 0, 1280, 984);
const QRect Bar(100, 100, 561, 40);

} // namespace

class TestDockingHandler : public QObject
{
    Q_OBJECT
private slots:
    void drags_data()
    {
        QTest::addColumn<double>("twipsPerPixel");
        QTest::addColumn<QRect>("start");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QRect>("end");
        QTest::addColumn<QString>("snapped");
        // Counts the calls to dockingPlace, which tells a move placed again on the same spot from
        // one that was skipped.
        QTest::addColumn<int>("placements");

        // The grab point is 50,10 inside the bar throughout; unsnapped, the
        // bar's top left follows the pointer at -50,-10.
        QTest::newRow("free move follows the pointer")
            << 15.0 << Bar << "P150,110 M170,130 M400,300" << QRect(350, 290, 561, 40) << "" << 2;
        // Pointer y 946 less 10 puts the top at 936 and the bottom at 976, 8 short of 984, so the
        // bar is placed at 984 - 40 = 944.
        QTest::newRow("bottom within 10 px sits on the edge")
            << 15.0 << Bar << "P150,110 M150,946" << QRect(100, 944, 561, 40) << "B" << 1;
        QTest::newRow("bottom exactly 10 px away snaps")
            << 15.0 << Bar << "P150,110 M150,944" << QRect(100, 944, 561, 40) << "B" << 1;
        // The bottom comes to 933 + 40 = 973, one pixel out of reach, so the pointer alone decides
        // the place.
        QTest::newRow("bottom 11 px away does not")
            << 15.0 << Bar << "P150,110 M150,943" << QRect(100, 933, 561, 40) << "" << 1;
        QTest::newRow("pushed up to 10 px below the edge snaps back")
            << 15.0 << Bar << "P150,110 M150,964" << QRect(100, 944, 561, 40) << "B" << 1;
        // Snapped at 944 the grab point would be at y 954; the pointer may
        // stray up to 10 px from it vertically.
        QTest::newRow("small moves while snapped keep the edge, sideways moves follow")
            << 15.0 << Bar << "P150,110 M150,946 M150,950 M150,960 M150,947 M180,955"
            << QRect(130, 944, 561, 40) << "B" << 5;
        // 943 is 11 above 954, so the edge lets go and the top becomes 933. The bottom is then at
        // 973, also 11 away, and is not caught again in the same move.
        QTest::newRow("leaving the edge upwards follows the pointer again")
            << 15.0 << Bar << "P150,110 M150,946 M150,950 M150,943" << QRect(100, 933, 561, 40) << "" << 3;
        QTest::newRow("leaving the edge downwards as well")
            << 15.0 << Bar << "P150,110 M150,946 M150,970" << QRect(100, 960, 561, 40) << "" << 2;
        // The second press keeps the edge and takes 954 - 944 = 10 as the grab point; the moves to
        // 958 and 950 stray 4 from it either way.
        QTest::newRow("the edge holds over the next drag")
            << 15.0 << Bar << "P150,110 M150,946 P150,954 M150,958 M150,950" << QRect(100, 944, 561, 40) << "B" << 3;
        QTest::newRow("top edge")
            << 15.0 << Bar << "P150,110 M150,16" << QRect(100, 0, 561, 40) << "T" << 1;
        QTest::newRow("left edge")
            << 15.0 << Bar << "P150,110 M58,110" << QRect(0, 100, 561, 40) << "L" << 1;
        QTest::newRow("right edge")
            << 15.0 << Bar << "P150,110 M764,110" << QRect(719, 100, 561, 40) << "R" << 1;
        QTest::newRow("corner: both axes snap")
            << 15.0 << Bar << "P150,110 M762,950" << QRect(719, 944, 561, 40) << "BR" << 1;
        // Snapped right, the grab point is at x 719 + 50 = 769. Pointer x 700 is 69 away, so x
        // follows to 650, while y 950 is 4 from 954 and holds the bottom.
        QTest::newRow("corner, then leave one axis only")
            << 15.0 << Bar << "P150,110 M762,950 M700,950" << QRect(650, 944, 561, 40) << "B" << 2;
        // Taller and wider than the work area: both edges of each axis are
        // in reach, and the top and the left win.
        QTest::newRow("a window larger than the work area")
            << 15.0 << QRect(-5, -5, 1290, 990) << "P100,100 M101,102" << QRect(0, 0, 1290, 990) << "BTRL" << 1;
        QTest::newRow("a move of zero changes nothing")
            << 15.0 << Bar << "P150,110 M150,110" << Bar << "" << 0;
        // A small stray while snapped is placed again, but a pointer exactly on the grab point,
        // 944 + 10 = 954, is not: the one placement is the snap itself.
        QTest::newRow("a move of zero while snapped changes nothing")
            << 15.0 << Bar << "P150,110 M150,946 M150,954" << QRect(100, 944, 561, 40) << "B" << 1;
        // At 110 dots per inch a pixel is 13.09 twips; the edge is still
        // met to the pixel.
        QTest::newRow("bottom edge at a twips scale that is not whole")
            << 1440.0 / 110 << Bar << "P150,110 M150,946" << QRect(100, 944, 561, 40) << "B" << 1;
        QTest::newRow("right edge at a twips scale that is not whole")
            << 1440.0 / 110 << Bar << "P150,110 M764,110" << QRect(719, 100, 561, 40) << "R" << 1;
    }

    void drags()
    {
        QFETCH(double, twipsPerPixel);
        QFETCH(QRect, start);
        QFETCH(QString, script);

        RecordingWindow window;
        window.frame = start;
        window.workArea = WorkArea;
        clsDockingHandler handler(twipsPerPixel, twipsPerPixel);
        handler.setParentForm(&window);
        drag(handler, window, script, twipsPerPixel);

        QTEST(window.frame, "end");
        QTEST(flagsOf(handler), "snapped");
        QTEST(int(window.placements.size()), "placements");
        // Staying on top was not asked for here, so no placement may carry it.
        for (const RecordingWindow::Placement &placement : window.placements)
            QCOMPARE(placement.onTop, false);
    }

    void defaults()
    {
        QCOMPARE(clsDockingHandler(15, 15).SnapDistance(), 150);
        QCOMPARE(clsDockingHandler(12, 12).SnapDistance(), 120);
        // Ten pixels of 13.09 twips are 130.9, so the distance is rounded; cutting it off would
        // give 130.
        QCOMPARE(clsDockingHandler(1440.0 / 110, 1440.0 / 110).SnapDistance(), 131);
        const clsDockingHandler handler(15, 15);
        QVERIFY(!handler.AlwaysOnTop());
        QCOMPARE(handler.insertAfter(), clsDockingHandler::NotTopmost);
        QVERIFY(!handler.ParentForm());
    }

    void workAreaInTwipsTakenAtEachDragStart()
    {
        RecordingWindow window;
        window.frame = Bar;
        window.workArea = QRect(10, 20, 1000, 700);
        clsDockingHandler handler(15, 12);
        handler.setParentForm(&window);
        // A press without a move is enough to fetch the work area.
        handler.StartDockDrag(0, 0);
        QCOMPARE(handler.workArea().left, 150);
        QCOMPARE(handler.workArea().top, 240);
        // The edge is left plus width, 10 + 1000 = 1010, whereas QRect::right() would give 1009.
        // The scales differ, 15 across and 12 down, so swapped axes would show.
        QCOMPARE(handler.workArea().right, 1010 * 15);
        QCOMPARE(handler.workArea().bottom, 720 * 12);

        // A desktop that gives no work area leaves the last one.
        window.workArea = QRect();
        handler.StartDockDrag(0, 0);
        QCOMPARE(handler.workArea().right, 1010 * 15);
        window.workArea = QRect(0, 0, 800, 600);
        handler.StartDockDrag(0, 0);
        QCOMPARE(handler.workArea().bottom, 600 * 12);
    }

    void snapDistanceIsTheReach()
    {
        RecordingWindow window;
        window.frame = Bar;
        window.workArea = WorkArea;
        clsDockingHandler handler(15, 15);
        handler.setParentForm(&window);
        handler.setSnapDistance(3 * 15);
        // The top comes to 940 and the bottom to 980: 4 short of the edge, which the default 10
        // would catch but 3 does not.
        drag(handler, window, QStringLiteral("P150,110 M150,950"), 15);
        QCOMPARE(window.frame.top(), 940);
        // The press lands on the bar where the first drag left it. The bottom then reaches 982, 2
        // short, and snaps.
        drag(handler, window, QStringLiteral("P150,950 M150,952"), 15);
        QCOMPARE(window.frame.top(), 944);
    }

    void alwaysOnTopPlacesAtOnceAndRidesWithEveryMove()
    {
        clsDockingHandler handler(15, 15);
        handler.setAlwaysOnTop(true); // no window yet: only stored
        QVERIFY(handler.AlwaysOnTop());
        QCOMPARE(handler.insertAfter(), clsDockingHandler::Topmost);

        RecordingWindow window;
        window.frame = Bar;
        window.workArea = WorkArea;
        handler.setParentForm(&window);
        // The value is the same as before, yet it is placed again: the window was attached after
        // the first call and has not been told.
        handler.setAlwaysOnTop(true);
        QCOMPARE(window.placements.size(), 1);
        QCOMPARE(window.placements.last().frame, Bar);
        QVERIFY(window.placements.last().onTop);

        drag(handler, window, QStringLiteral("P150,110 M200,200 M150,946"), 15);
        QCOMPARE(window.placements.size(), 3);
        QVERIFY(window.placements.at(1).onTop && window.placements.at(2).onTop);

        handler.setAlwaysOnTop(false);
        QCOMPARE(handler.insertAfter(), clsDockingHandler::NotTopmost);
        QCOMPARE(window.placements.size(), 4);
        QVERIFY(!window.placements.last().onTop);
        QCOMPARE(window.placements.last().frame, QRect(100, 944, 561, 40));
    }

    void withoutAWindowNothingHappens()
    {
        clsDockingHandler handler(15, 15);
        handler.StartDockDrag(10, 10);
        handler.UpdateDockDrag(500, 500);
        QCOMPARE(flagsOf(handler), QString());
    }
};

QTEST_APPLESS_MAIN(TestDockingHandler)
#include "tst_docking_handler.moc"
