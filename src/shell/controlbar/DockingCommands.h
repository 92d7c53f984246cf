#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class frmDockDemo;

// The main window's side of the control bar: "Andocken" of a document
// window makes and shows the bar and hides the main window; the reading
// state reaches the bar while it is open; the program's exit unloads it.
class DockingCommands : public QObject
{
    Q_OBJECT
public:
    using ActiveDocument = std::function<QObject *()>;
    using MayHide = std::function<bool()>;

    // mainWindow is hidden while the bar is shown and comes back when it
    // goes. mayHide tells whether a minimised bar may hide (see frmDockDemo).
    DockingCommands(QWidget *mainWindow, ActiveDocument activeDocument, MayHide mayHide,
                    QObject *parent = nullptr);
    // A bar still open goes with its main window.
    ~DockingCommands() override;

    // The bar while it is loaded, else null.
    frmDockDemo *dockBar() const;

    // The bar's share of UpdateReadingButtons; a bar made later starts with
    // the state last shown.
    void showReadingState(bool speaking, bool paused);

    // The main window's unload: closes the bar, leaving the main window as
    // it is.
    void unloadDockBar();

public slots:
    // "Andocken" of a document window.
    void Command4_Click();

private:
    QPointer<QWidget> m_mainWindow;
    ActiveDocument m_activeDocument;
    MayHide m_mayHide;
    QPointer<frmDockDemo> m_bar;
    bool m_speaking = false;
    bool m_paused = false;
};
