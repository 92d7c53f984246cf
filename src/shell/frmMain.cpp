#include "frmMain.h"

#include "PanelStatusBar.h"
#include "Twips.h"

#include <QMdiArea>

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Vorlesa"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("vorlesa")));
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setAccessibleName(tr("Dokumente"));
    setCentralWidget(m_mdiArea);
    createStatusBar();
    resize(Twips::toPixelsX(11145), Twips::toPixelsY(8000));
}

frmMain::~frmMain() = default;

void frmMain::createStatusBar()
{
    m_statusBar = new PanelStatusBar(this);
    setStatusBar(m_statusBar);
}
