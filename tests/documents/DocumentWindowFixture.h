#pragma once

#include "FakeDocumentHost.h"
#include "FakeSpeechVoice.h"
#include "RichTextBox.h"
#include "Twips.h"
#include "frmDocument.h"
#include "mdlRegistry.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QtTest>

// Document windows on scripted voices inside a main window's client area,
// whose inner width a test sets in twips.
struct DocumentWindowFixture
{
    // Declared before the area: the windows go first and still find both.
    FakeDocumentHost host;
    FakeSpeechVoice voice;
    FakeSpeechVoice otherVoice;
    QMdiArea area;

    static void clearStore() { QFile::remove(mdlRegistry::storeFilePath()); }

    DocumentWindowFixture()
    {
        area.resize(800, 600);
        area.show();
    }

    frmDocument *open(const QString &tag = QStringLiteral("1"), bool maximized = true)
    {
        auto *doc = new frmDocument(&host, nullptr, tag == QLatin1String("1") ? &voice : &otherVoice);
        doc->setTag(tag);
        QMdiSubWindow *frame = area.addSubWindow(doc);
        if (maximized)
            frame->showMaximized();
        else
            frame->show();
        area.setActiveSubWindow(frame);
        return doc;
    }

    // The client area's inner width in twips, the figure the wrap width follows.
    void setMainInside(int twips)
    {
        const int frame = area.width() - area.viewport()->width();
        area.resize(frame + Twips::toPixelsX(twips), area.height());
        QTRY_COMPARE(area.viewport()->width(), Twips::toPixelsX(twips));
    }

    // The document window restored in its frame with the given inner size.
    static bool resizeInside(frmDocument *doc, QSize inside)
    {
        QWidget *frame = doc->parentWidget();
        frame->showNormal();
        frame->resize(frame->size() - doc->size() + inside);
        return QTest::qWaitFor([&] { return doc->size() == inside; });
    }

    static void clickTab(frmDocument *doc, const char *caption)
    {
        auto *tabs = doc->findChild<QTabBar *>(QStringLiteral("TabStrip1"));
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == QLatin1String(caption)) {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
                return;
            }
        }
        QFAIL("no such tab");
    }

    static QString selectedTab(frmDocument *doc)
    {
        auto *tabs = doc->findChild<QTabBar *>(QStringLiteral("TabStrip1"));
        return tabs->tabText(tabs->currentIndex());
    }

    // A region's place as the layout gives it: in its container, and for
    // the panels of the left column, which scrolls, in the document window.
    static QRect placeOf(frmDocument *doc, const char *name)
    {
        QWidget *w = child(doc, name);
        const QWidget *container = w->parentWidget();
        if (container && container->objectName() == QLatin1String("LeftColumnContent"))
            return QRect(w->mapTo(doc, QPoint(0, 0)), w->size());
        return w->geometry();
    }

    static QWidget *child(frmDocument *doc, const char *name)
    {
        if (QLatin1String(name) == QLatin1String("frmDocument"))
            return doc;
        auto *w = doc->findChild<QWidget *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
};
