#pragma once

#include "DocumentChangeMarks.h"
#include "DocumentHost.h"
#include "PanelStatusBar.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QStringList>

// A main window stand-in for document window tests: it owns a status bar and
// the change marks and records what the window asks of it.
class FakeDocumentHost : public DocumentHost
{
public:
    PanelStatusBar statusBar;
    DocumentChangeMarks marks;

    int setMenuCalls = 0;
    int lineNumberCalls = 0;
    QList<QPair<bool, bool>> readingStates;   // showReadingState(speaking, paused)
    QList<bool> autoReadClipboard;            // showAutoReadClipboard(checked)
    QList<int> viewSurfaces;
    QList<QPoint> popUps;
    QStringList helpdocs;

    PanelStatusBar *statusPanels() override { return &statusBar; }
    DocumentChangeMarks &changeMarks() override { return marks; }
    void setMenu() override { ++setMenuCalls; }
    // Set: the status text shows the line, as the main window's does.
    bool showsLineNumber = false;
    void ShowLineNumber() override
    {
        ++lineNumberCalls;
        if (showsLineNumber)
            statusBar.setStatusText(QStringLiteral("Line Number: %1").arg(lineNumberCalls));
    }
    void showReadingState(bool speaking, bool paused) override { readingStates.append({speaking, paused}); }
    void showAutoReadClipboard(bool checked) override { autoReadClipboard.append(checked); }
    void showViewSurfaces(int viewStatus) override { viewSurfaces.append(viewStatus); }
    void popUpContextMenu(const QPoint &globalPos) override { popUps.append(globalPos); }
    void helpdoc(const QString &file) override { helpdocs.append(file); }

    QString panel(int index) const { return statusBar.panelText(index); }
};
