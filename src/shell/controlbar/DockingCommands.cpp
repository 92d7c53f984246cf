/*
 * Makes the control bar on demand and keeps the last speaking and paused flags, so that a new bar
 * starts with the current state. The bar is deleted when it closes; the QPointer then turns null,
 * which makes the next Command4_Click build another.
 */
#include "DockingCommands.h"

#include "frmDockDemo.h"

DockingCommands::DockingCommands(QWidget *mainWindow, ActiveDocument activeDocument, MayHide mayHide,
                                 QObject *parent)
    : QObject(parent)
    , m_mainWindow(mainWindow)
    , m_activeDocument(std::move(activeDocument))
    , m_mayHide(std::move(mayHide))
{
}

DockingCommands::~DockingCommands()
{
    // Does nothing if the bar has already been deleted, as the pointer is null then.
    delete m_bar;
}

frmDockDemo *DockingCommands::dockBar() const
{
    return m_bar;
}

void DockingCommands::Command4_Click()
{
    if (!m_bar) {
        m_bar = new frmDockDemo(m_mainWindow, m_activeDocument, m_mayHide);
        m_bar->setAttribute(Qt::WA_DeleteOnClose);
        m_bar->showReadingState(m_speaking, m_paused);
    }
    // A bar minimised and hidden comes back as it was before.
    if (m_bar->isMinimized())
        m_bar->showNormal();
    else
        m_bar->show();
    m_bar->raise();
    m_bar->activateWindow();
    // Hidden, not minimised: the bar brings it back as it was.
    if (m_mainWindow)
        m_mainWindow->hide();
}

void DockingCommands::showReadingState(bool speaking, bool paused)
{
    // Stored even without a bar, for Command4_Click to pass on.
    m_speaking = speaking;
    m_paused = paused;
    if (m_bar)
        m_bar->showReadingState(speaking, paused);
}

void DockingCommands::unloadDockBar()
{
    if (m_bar)
        m_bar->unloadForExit();
}
