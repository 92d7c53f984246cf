#pragma once

#include <QObject>
#include <QPointer>

class AboutBox;
class MainActions;
class QWidget;

// The "&Hilfe" menu's commands: the help file, the support mail, the web
// site and the about box, and the main window's StartDoc and helpdoc that
// open a file with its associated program.
class HelpCommands : public QObject
{
    Q_OBJECT
public:
    // mainWindow owns the message boxes; it may be hidden.
    explicit HelpCommands(QWidget *mainWindow, QObject *parent = nullptr);
    ~HelpCommands() override;

    // Connects the "&Hilfe" entries and the tray menu's "Hilfe" and "Über".
    void connectActions(MainActions &actions);

    // Opens path with the desktop's "Open" verb; above 32 when it worked,
    // otherwise the shell's error code.
    static qint32 StartDoc(const QString &path);
    // StartDoc, with a message box naming the error when it failed.
    void helpdoc(const QString &path);
    // The message for a result of StartDoc up to 32.
    static QString shellResultMessage(qint32 result);

    static QString supportAddress();
    static QString homePage();

    // The about box while it is open, else null.
    AboutBox *aboutBox() const;
    // Closes the about box if it is open (the main window's unload).
    void unloadAboutBox();

public slots:
    void mnuHelphelp_Click();
    void mnuHelpEmail_Click();
    void mnuHelpWebsite_Click();
    void mnuHelpAbout_Click();

private:
    void openLink(const QString &address);
    void showMessage(const QString &title, const QString &text);

    QPointer<QWidget> m_mainWindow;
    QPointer<AboutBox> m_aboutBox;
};
