#include "FillThreads.h"

#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

int threadsOfProcess()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The threads a first paint of a text box's scroll bar in Fusion starts:
// its groove is a gradient as tall as the box.
int threadsStartedByATallPaint(QStyle *style)
{
    QScrollBar bar(Qt::Vertical);
    bar.setStyle(style);
    bar.setRange(0, 100);
    bar.resize(17, 380);
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    const int before = threadsOfProcess();
    bar.render(&image);
    return threadsOfProcess() - before;
}

} // namespace

class TestFillThreads : public QObject
{
    Q_OBJECT

private slots:
    // Held, the pool does a tall fill's parts on one thread; released, it
    // has its old size again and would start several for the same paint.
    // One case: the pool's threads, once started, stay a while.
    void heldPoolPaintsOnOneThread()
    {
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QThreadPool *pool = QThreadPool::globalInstance();
        const int size = pool->maxThreadCount();
        QVERIFY(size > 2);

        FillThreads::hold();
        FillThreads::hold();   // a second hold changes nothing
        QCOMPARE(pool->maxThreadCount(), 1);
        QVERIFY(threadsStartedByATallPaint(fusion.get()) <= 1);

        FillThreads::release();
        QCOMPARE(pool->maxThreadCount(), size);
        FillThreads::release();   // nothing held: nothing to give back
        QCOMPARE(pool->maxThreadCount(), size);
        QVERIFY(threadsStartedByATallPaint(fusion.get()) > 1);
    }
};

QTEST_MAIN(TestFillThreads)
#include "tst_fill_threads.moc"
