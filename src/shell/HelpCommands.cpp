/*
 * Hands the help file, the mail address and the home page to the desktop and reports failures in a
 * message box. The help file goes through helpdoc() and StartDoc(), which answer at once with a
 * result code that is turned into text. The two links go through openLink(), whose answer may
 * arrive later as a signal. The about box is a single window, reused while it exists and deleted
 * with this object at the latest.
 */
#include "HelpCommands.h"

#include "AboutBox.h"
#include "AppFolder.h"
#include "MainActions.h"
#include "ShellOpen.h"
#include "SystemBrowser.h"

#include <QAction>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWidget>

HelpCommands::HelpCommands(QWidget *mainWindow, QObject *parent)
    : QObject(parent)
    , m_mainWindow(mainWindow)
{
}

HelpCommands::~HelpCommands()
{
    unloadAboutBox();
}

void HelpCommands::connectActions(MainActions &actions)
{
    auto on = [this, &actions](const char *name, void (HelpCommands::*handler)()) {
        connect(actions.action(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    on("mnuHelphelp", &HelpCommands::mnuHelphelp_Click);
    on("mnuHelpEmail", &HelpCommands::mnuHelpEmail_Click);
    on("mnuHelpWebsite", &HelpCommands::mnuHelpWebsite_Click);
    on("mnuHelpAbout", &HelpCommands::mnuHelpAbout_Click);
    on("mnuTrayHelp", &HelpCommands::mnuHelphelp_Click);
    on("mnuTrayAbout", &HelpCommands::mnuHelpAbout_Click);
}

AboutBox *HelpCommands::aboutBox() const
{
    return m_aboutBox;
}

qint32 HelpCommands::StartDoc(const QString &path)
{
    return ShellOpen::ShellExecute(path);
}

void HelpCommands::helpdoc(const QString &path)
{
    const qint32 result = StartDoc(path);
    if (result > 32)
        return;
    showMessage(QGuiApplication::applicationDisplayName(), shellResultMessage(result));
}

// Codes without a case of their own fall to the default: 5 gives "Access denied", 6 gives "Unknown
// error".
QString HelpCommands::shellResultMessage(qint32 result)
{
    switch (result) {
    case 2: return QStringLiteral("File not found");
    case 3: return QStringLiteral("Path not found");
    case 5: return QStringLiteral("Access denied");
    case 8: return QStringLiteral("Out of memory");
    case 11: return QStringLiteral("Invalid EXE file or error in EXE image");
    case 26: return QStringLiteral("A sharing violation occurred");
    case 27: return QStringLiteral("Incomplete or invalid file association");
    case 28: return QStringLiteral("DDE Time out");
    case 29: return QStringLiteral("DDE transaction failed");
    case 30: return QStringLiteral("DDE busy");
    case 31: return QStringLiteral("No association for file extension");
    case 32: return QStringLiteral("DLL not found");
    default: return QStringLiteral("Unknown error");
    }
}

QString HelpCommands::supportAddress()
{
    return QStringLiteral(VORLESA_SUPPORT_MAIL);
}

QString HelpCommands::homePage()
{
    return QStringLiteral(VORLESA_HOME_PAGE);
}

// Can be called repeatedly: the pointer turns null once the box is deleted, and deleting null does
// nothing. The destructor may therefore follow an earlier call, and a later About command makes a
// new box.
void HelpCommands::unloadAboutBox()
{
    // The box is a window of its own, not a child of the main window.
    delete m_aboutBox.data();
}

void HelpCommands::mnuHelphelp_Click()
{
    helpdoc(AppFolder::file(QStringLiteral("\\vorlesa.chm")));
}

void HelpCommands::mnuHelpEmail_Click()
{
    openLink(QStringLiteral("mailto:") + supportAddress());
}

void HelpCommands::mnuHelpWebsite_Click()
{
    openLink(homePage());
}

void HelpCommands::mnuHelpAbout_Click()
{
    if (!m_aboutBox)
        m_aboutBox = new AboutBox();
    m_aboutBox->show();
    // Showing a box that is already open would leave it behind other windows, so it is also raised
    // and activated.
    m_aboutBox->raise();
    m_aboutBox->activateWindow();
}

void HelpCommands::openLink(const QString &address)
{
    // Made for this one command; it goes once the opener has answered,
    // which the window does not wait for.
    auto *browser = new SystemBrowser(this);
    const auto unavailable = [this, browser] {
        showMessage(browser->Description(),
                    QStringLiteral("Die Website ist derzeit nicht verfügbar. Bitte versuchen Sie es später erneut"));
        browser->deleteLater();
    };
    // Queued, so that the message box, which runs its own event loop, opens after the browser has
    // finished emitting the signal.
    connect(browser, &SystemBrowser::NavigateFailed, this, unavailable, Qt::QueuedConnection);
    connect(browser, &SystemBrowser::NavigateComplete, browser, &QObject::deleteLater);
    // A false result is reported directly, with the same message as a failure signalled later.
    if (!browser->Navigate(address))
        unavailable();
}

void HelpCommands::showMessage(const QString &title, const QString &text)
{
    // exec() returns when the user has closed the box. Should the main window be gone, the pointer
    // is null and the box has no parent.
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, m_mainWindow);
    box.exec();
}
