#pragma once

#include "DocumentChangeMarks.h"
#include "DocumentTable.h"

#include <QMainWindow>

class PanelStatusBar;
class QMdiArea;

// The main window: a multiple-document frame holding the document windows,
// with the menus, the status bar and the clipboard timer.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    QMdiArea *mdiArea() const { return m_mdiArea; }
    PanelStatusBar *sbStatusBar() const { return m_statusBar; }
    DocumentTable &documents() { return m_documents; }
    DocumentChangeMarks &changeMarks() { return m_changeMarks; }

private:
    void createStatusBar();

    QMdiArea *m_mdiArea = nullptr;
    PanelStatusBar *m_statusBar = nullptr;
    DocumentTable m_documents;
    DocumentChangeMarks m_changeMarks;
};
