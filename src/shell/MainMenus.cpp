/*
 * Builds the main window's menus and the actions behind both toolbars, all under fixed names. The
 * constructor runs the create functions in sequence; they go through addMenu and addEntry, which
 * make the Qt object, name it, register its action in the shared MainActions and note the name in
 * creation order. Toolbar actions are registered the same way but stay out of that list and are
 * put on no toolbar here. No command is connected in this code: operationFor only tells a caller
 * which document window operation belongs to an entry. The window, the MainActions and the meta
 * object are kept by pointer or reference, so they must outlive this object.
 */
#include "MainMenus.h"

#include "EditCommands.h"
#include "FileCommands.h"
#include "FormatCommands.h"
#include "MainActions.h"
#include "UnknownName.h"
#include "WebsiteCommands.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QMetaObject>

namespace {

// One row of the table that operationFor searches. Both members point to string literals, so a
// pointer handed out from a row stays valid for the whole run.
struct NamedOperation
{
    // The entry's objectName, spelled exactly as in the addEntry call that creates it; a name
    // changed in one place only makes the lookup return null.
    const char *entry;
    // The bare method name, without parentheses or parameters.
    const char *operation;
};

// The entries that call the active document window's operation by name.
const NamedOperation ByName[] = {
    {"mnuCtlSpeak", "SpeakBtn_Click"},
    {"mnuCtlStop", "StopBtn_Click"},
    {"mnuCtlPause", "PauseBtn_Click"},
    {"mnuCtlFile1", "SpeaktofileBtn_Click"},
    {"mnuCtlFile", "Play_Click"},
    {"mnuPopSpeak", "SpeakBtn_Click"},
    {"mnuPopPause", "PauseBtn_Click"},
    {"mnuPopStop", "StopBtn_Click"},
    {"mnuTrayReadClipboard", "ReadClipbdBtn_Click"},
    {"mnuTrayStop", "StopBtn_Click"},
    {"mnuTrayPause", "PauseBtn_Click"},
    {"mnuTrayResume", "PauseBtn1_Click"},
    {"mnuTrayPlayFile", "Play_Click"},
};

// One position on the main toolbar; the array's order is the order of the buttons.
struct ToolBarButton
{
    // Becomes the action's objectName. It shares one registry with the menu entries and the web
    // toolbar's keys, so it must differ from all of those.
    const char *key;
    const char *tip; // null for a separator
};

// The main toolbar, left to right. The separators are named after the
// button they follow.
const ToolBarButton ToolBarButtons[] = {
    {"New", "Neu"},        {"Open", "Öffnen"},    {"Save", "Speichern"},     {"SepSave", nullptr},
    {"Print", "Print"},    {"SepPrint", nullptr}, {"Cut", "Ausschneiden"},   {"Copy", "Kopieren"},
    {"Paste", "Einfügen"}, {"SepPaste", nullptr}, {"Web", "Web"},
};

// The web toolbar, left to right: keys and pictures, no captions or tips.
const char *const WebToolBarButtons[] = {"Back", "Forward", "Stop", "SepStop", "Refresh", "Search"};

} // namespace

// Compares the name exactly, row by row, and returns the first match. Several entries may share an
// operation: mnuCtlStop, mnuPopStop and mnuTrayStop all give StopBtn_Click. Pause and resume in
// the tray differ, though: mnuTrayPause gives PauseBtn_Click, mnuTrayResume gives PauseBtn1_Click.
const char *MainMenus::operationFor(const QString &name)
{
    for (const NamedOperation &entry : ByName)
        if (name == QLatin1String(entry.entry))
            return entry.operation;
    // Reached for entries such as mnuFileNew or mnuTrayShowSoftware, which have no row in the
    // table.
    return nullptr;
}

const QStringList &MainMenus::toolBarButtons()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the returned reference.
    static const QStringList keys = [] {
        QStringList list;
        for (const ToolBarButton &button : ToolBarButtons)
            list.append(QString::fromLatin1(button.key));
        return list;
    }();
    return keys;
}

// The list counts from 0 while positions count from 1: Refresh has index 4 and position 5. Moving
// a key, or dropping the separator, shifts the positions after it.
const QStringList &MainMenus::webToolBarButtons()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const char *key : WebToolBarButtons)
            list.append(QString::fromLatin1(key));
        return list;
    }();
    return keys;
}

MainMenus::MainMenus(QMainWindow *window, MainActions &actions, const QMetaObject &documentWindow)
    : m_window(window)
    , m_menuBar(window->menuBar())
    , m_actions(actions)
    , m_documentWindow(documentWindow)
{
    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    m_menuBar->setAccessibleName(QObject::tr("Menüleiste"));
    // The order of these calls is the order of the menus in the bar and of the names in
    // entryNames.
    createFileMenu();
    createControlMenu();
    createEditMenu();
    createFormatMenu();
    createInsertMenu();
    createWebsiteMenu();
    createWindowMenu();
    createHelpMenu();
    createTrayMenu();
    createPopUpMenu();
    createToolBarButtons();
    createWebToolBarButtons();
}

QAction *MainMenus::action(const QString &name) const
{
    return m_actions.action(name);
}

// An unknown name is reported first; if the report returns, the caller gets null and must be ready
// for it.
QMenu *MainMenus::menu(const QString &name) const
{
    QMenu *found = m_menus.value(name);
    if (!found)
        UnknownName::report("MainMenus", name);
    return found;
}

// Names stand in creation order, a menu directly before its own entries: mnuFile, mnuFileNew,
// mnuFileOpen and so on. Toolbar keys are not among them.
QStringList MainMenus::entryNames() const
{
    return m_entryOrder;
}

void MainMenus::setEnabled(const QString &name, bool enabled)
{
    m_actions.setEnabled(name, enabled);
}

void MainMenus::setVisible(const QString &name, bool visible)
{
    m_actions.setVisible(name, visible);
}

// Passes no parent, so addMenu attaches the menu nowhere and the bar takes it here.
QMenu *MainMenus::addTopMenu(const char *name, const QString &caption)
{
    QMenu *menu = addMenu(nullptr, name, caption);
    m_menuBar->addMenu(menu);
    return menu;
}

QMenu *MainMenus::addMenu(QMenu *parent, const char *name, const QString &caption)
{
    // Adding a menu to another menu or to the bar does not hand over ownership, so the parent
    // given here is what deletes it: the enclosing menu, or the main window if there is none.
    auto *menu = new QMenu(caption, parent ? static_cast<QWidget *>(parent) : m_window);
    const QString objectName = QString::fromLatin1(name);
    menu->setObjectName(objectName);
    // Removes the mnemonic marker so that it is not read aloud: "Web&site" becomes "Website". The
    // caption itself keeps it.
    menu->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    // Must come before the action is registered below, because add receives only the action and no
    // separate name.
    menu->menuAction()->setObjectName(objectName);
    if (parent)
        parent->addMenu(menu);
    m_menus.insert(objectName, menu);
    m_actions.add(menu->menuAction());
    m_entryOrder.append(objectName);
    return menu;
}

// The menu owns the new action. As in addMenu, the objectName has to be set before the action is
// registered.
QAction *MainMenus::addEntry(QMenu *menu, const char *name, const QString &caption, const char *shortcut)
{
    QAction *entry = menu->addAction(caption);
    const QString objectName = QString::fromLatin1(name);
    entry->setObjectName(objectName);
    if (shortcut)
        entry->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    m_actions.add(entry);
    m_entryOrder.append(objectName);
    return entry;
}

// Menu separators are neither registered nor listed, so their states cannot be set by name; a name
// given here is only the objectName. Toolbar separators, by contrast, are registered.
void MainMenus::addSeparator(QMenu *menu, const char *name)
{
    QAction *separator = menu->addSeparator();
    if (name)
        separator->setObjectName(QString::fromLatin1(name));
}

void MainMenus::createFileMenu()
{
    QMenu *m = addTopMenu("mnuFile", QStringLiteral("&Datei"));
    addEntry(m, "mnuFileNew", QStringLiteral("&Neu"), "Ctrl+N");
    addEntry(m, "mnuFileOpen", QStringLiteral("&Öffnen..."), "Ctrl+O");
    addEntry(m, "mnuFileOpenAsText", QStringLiteral("Als &Text öffnen..."));
    addSeparator(m);
    addEntry(m, "mnuFileSave", QStringLiteral("&Speichern"), "Ctrl+S");
    addEntry(m, "mnuFileSaveAs", QStringLiteral("Speichern &als..."));
    addSeparator(m);
    // The print command; its caption is the program's own.
    addEntry(m, "mnuFilePrint", QStringLiteral("&Speichern als..."), "Ctrl+P");
    addSeparator(m);
    addEntry(m, "mnuFileClose", QStringLiteral("&Schließen"));
    addEntry(m, "mnuFileExit", QStringLiteral("&Beenden"));
}

void MainMenus::createControlMenu()
{
    QMenu *m = addTopMenu("mnuCtl", QStringLiteral("&Kontrolle"));
    addEntry(m, "mnuCtlSpeak", QStringLiteral("&Sprechen"));
    addEntry(m, "mnuCtlStop", QStringLiteral("S&top"));
    addEntry(m, "mnuCtlPause", QStringLiteral("&Pause"));
    addSeparator(m);
    // Easily confused with the next entry: mnuCtlFile1 calls SpeaktofileBtn_Click, while
    // mnuCtlFile calls Play_Click.
    addEntry(m, "mnuCtlFile1", QStringLiteral("In &Datei speichern"));
    addEntry(m, "mnuCtlFile", QStringLiteral("Wi&edergabe"));
}

void MainMenus::createEditMenu()
{
    QMenu *m = addTopMenu("mnuEdit", QStringLiteral("&Bearbeiten"));
    addEntry(m, "mnuEditCut", QStringLiteral("&Ausschneiden"), "Ctrl+X");
    addEntry(m, "mnuEditCopy", QStringLiteral("&Kopieren"), "Ctrl+C");
    addEntry(m, "mnuEditPaste", QStringLiteral("&Einfügen"), "Ctrl+V");
    addEntry(m, "mnuEditSelectAll", QStringLiteral("A&lles auswählen"), "Ctrl+A");
    addSeparator(m);
    addEntry(m, "mnuEditFind", QStringLiteral("&Suchen oder Ersetzen ..."), "Ctrl+F");
}

void MainMenus::createFormatMenu()
{
    QMenu *m = addTopMenu("mnuFormat", QStringLiteral("&Format"));
    addEntry(m, "mnuFormatFont", QStringLiteral("&Schrift..."), "F9");
    addSeparator(m);
    addEntry(m, "mnuFormatBullets", QStringLiteral("&Zeichen"), "Ctrl+B");
    // A submenu takes its place at the moment addMenu runs, so this call has to stay between the
    // entries it should appear between.
    QMenu *changeCase = addMenu(m, "mnuFormatChangeCase", QStringLiteral("Case &umkehren"));
    addEntry(changeCase, "mnuFormatCSLower", QStringLiteral("Case &1"), "Ctrl+L");
    addEntry(changeCase, "mnuFormatCSUpper", QStringLiteral("Case &2"), "Ctrl+U");
    addEntry(changeCase, "mnuFormatCSSC", QStringLiteral("Satzs&tellung"), "Ctrl+J");
    QMenu *script = addMenu(m, "mnuFormatScript", QStringLiteral("&Skript"));
    addEntry(script, "mnuFormatSubScript", QStringLiteral("Su&berskript"));
    addEntry(script, "mnuFormatSuperScript", QStringLiteral("S&uperSkript"));
    addEntry(script, "mnuFormatNoScript", QStringLiteral("&Kein Skript"));
}

void MainMenus::createInsertMenu()
{
    // Never offered to the user (the load handling hides it); only its
    // enabled state is kept. Its entries have no command.
    QMenu *m = addTopMenu("mnuInsert", QStringLiteral("&Einfügen"));
    addEntry(m, "mnuInsertVoice", QStringLiteral("Stimme"));
    addEntry(m, "mnuInsertSpeed", QStringLiteral("Geschwindigkeit"));
    addEntry(m, "mnuInsertPronunciation", QStringLiteral("Aussprache"));
    addSeparator(m);
    addEntry(m, "mnuInsertMute", QStringLiteral("Stumm"));
}

void MainMenus::createWebsiteMenu()
{
    QMenu *m = addTopMenu("mnuWebsite", QStringLiteral("Web&site"));
    // This name and munGoogle begin with "mun", not "mnu"; code that looks them up must spell them
    // the same way.
    addEntry(m, "munTIME", QStringLiteral("TIME"));
    addEntry(m, "mnuESPN", QStringLiteral("ESPN"));
    addEntry(m, "mnuCNET", QStringLiteral("CNET"));
    addEntry(m, "mnuABC", QStringLiteral("ABC"));
    addEntry(m, "mnuReuters", QStringLiteral("Reuters"));
    addEntry(m, "mnuMSNBC", QStringLiteral("MSNBC"));
    addEntry(m, "mnuYahoo", QStringLiteral("Yahoo"));
    addEntry(m, "mnuBBC", QStringLiteral("BBC"));
    addEntry(m, "mnuCNN", QStringLiteral("CNN"));
    addEntry(m, "mnuVOA", QStringLiteral("Voice Of America"));
    addEntry(m, "munGoogle", QStringLiteral("Google"));
}

void MainMenus::createWindowMenu()
{
    // The main window appends the list of open document windows.
    QMenu *m = addTopMenu("mnuWindow", QStringLiteral("&Fenster"));
    addEntry(m, "mnuWindowNewWindow", QStringLiteral("&Neues Fenster"));
    addSeparator(m);
    addEntry(m, "mnuWindowCascade", QStringLiteral("&Anordnen"));
    addEntry(m, "mnuWindowTileHorizontal", QStringLiteral("Horizontal a&nordnen"));
    addEntry(m, "mnuWindowTileVertical", QStringLiteral("&Vertikal anordnen"));
    addEntry(m, "mnuWindowArrangeIcons", QStringLiteral("&Arrange Icons"));
}

void MainMenus::createHelpMenu()
{
    QMenu *m = addTopMenu("mnuHelp", QStringLiteral("&Hilfe"));
    addEntry(m, "mnuHelphelp", QStringLiteral("Hilfedatei"), "F1");
    addSeparator(m);
    addEntry(m, "mnuHelpEmail", QStringLiteral("E-Mail versenden"));
    addEntry(m, "mnuHelpWebsite", QStringLiteral("Website betrachten"));
    addSeparator(m);
    addEntry(m, "mnuHelpAbout", QStringLiteral("Ü&ber"));
}

void MainMenus::createPopUpMenu()
{
    // The text box's context menu; never in the menu bar.
    QMenu *m = addMenu(nullptr, "mnuPopUp", QStringLiteral("PopUp"));
    addEntry(m, "mnuPopCut", QStringLiteral("Ausschneiden"));
    addEntry(m, "mnuPopCopy", QStringLiteral("Kopieren"));
    addEntry(m, "mnuPopPaste", QStringLiteral("Einfügen"));
    addSeparator(m);
    addEntry(m, "mnuPopFont", QStringLiteral("Schrift"));
    addSeparator(m);
    addEntry(m, "mnuPopSpeak", QStringLiteral("Sprechen"));
    addEntry(m, "mnuPopPause", QStringLiteral("Pause"));
    addEntry(m, "mnuPopStop", QStringLiteral("Stop"));
}

void MainMenus::createTrayMenu()
{
    // A top-level menu that the load handling hides: it serves as the tray
    // icon's menu. The shortcuts shown are the global hot keys, which work
    // by themselves; here they act only while the menu is open.
    QMenu *m = addTopMenu("Popmenu", QStringLiteral("Popmenu"));
    // This menu also hangs in the menu bar, so with the default window-wide context a key such as
    // Ctrl+F5 would trigger the entry from anywhere in the main window, beside the global hot key.
    auto hotKey = [](QAction *entry) { entry->setShortcutContext(Qt::WidgetShortcut); };
    addEntry(m, "mnuTrayShowSoftware", QStringLiteral("Software anzeigen"));
    addSeparator(m, "mnuTraymenu9");
    hotKey(addEntry(m, "mnuTrayReadClipboard", QStringLiteral("Aus Zwischenanlage vorlesen"), "Ctrl+F5"));
    hotKey(addEntry(m, "mnuTrayStop", QStringLiteral("Stop"), "Ctrl+F6"));
    hotKey(addEntry(m, "mnuTrayPause", QStringLiteral("Pause"), "Ctrl+F7"));
    addEntry(m, "mnuTrayResume", QStringLiteral("Wiederholen"));
    addSeparator(m, "mnuTraySp1");
    addEntry(m, "mnuTrayPlayFile", QStringLiteral("Datei wiedergeben"));
    addSeparator(m, "mnuTraySp2");
    addEntry(m, "mnuTrayHelp", QStringLiteral("Hilfe"));
    addEntry(m, "mnuTrayAbout", QStringLiteral("Über"));
    addSeparator(m, "mnuTraysp3");
    addEntry(m, "mnuTrayExit", QStringLiteral("Beenden"));
}

void MainMenus::createToolBarButtons()
{
    for (const ToolBarButton &button : ToolBarButtons) {
        auto *action = new QAction(m_window);
        action->setObjectName(QString::fromLatin1(button.key));
        if (button.tip) {
            // Tips hold umlauts and are read as UTF-8; read as Latin-1, the first letter of
            // "Öffnen" would turn into two characters. The keys are plain ASCII, so Latin-1 is
            // enough for them.
            const QString tip = QString::fromUtf8(button.tip);
            action->setText(tip);
            action->setToolTip(tip);
        } else {
            action->setSeparator(true);
        }
        // Separators are registered too, so each key from toolBarButtons finds an action; code
        // that triggers buttons has to test isSeparator itself.
        m_actions.add(action);
    }
}

void MainMenus::createWebToolBarButtons()
{
    for (const QString &key : webToolBarButtons()) {
        auto *action = new QAction(m_window);
        action->setObjectName(key);
        // Here the key alone marks a separator: SepStop matches, Stop and Search do not. A real
        // button's key must therefore not begin with "Sep".
        action->setSeparator(key.startsWith(QLatin1String("Sep")));
        m_actions.add(action);
    }
}
