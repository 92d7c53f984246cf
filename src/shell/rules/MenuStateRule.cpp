/*
 * Turns one Input into lists of name and state pairs without touching a widget. apply() goes
 * through the fixed name tables group by group and appends to entries, toolbarButtons or
 * visibility; a name it does not append is one the rule leaves alone. stateOf() searches only
 * entries, so it knows nothing of toolbar buttons or visibility.
 */
#include "MenuStateRule.h"

namespace {

// The entries that are enabled exactly while a document is open.
const char *const OpenEntries[] = {
    "mnuFileSaveAs",           "mnuFileClose",          "mnuFilePrint",
    "mnuEditSelectAll",     "mnuEditFind",             "mnuFormatFont",         "mnuFormatChangeCase",
    "mnuFormatScript",      "mnuWindowCascade",        "mnuWindowTileHorizontal", "mnuWindowTileVertical",
    "mnuWindowArrangeIcons", "mnuWebsite",             "mnuCtl",
};

// The text view's menus, and its entries that also need an open document.
const char *const TextViewMenus[] = {"mnuEdit", "mnuFormat", "mnuWindow"};
const char *const OpenTextViewEntries[] = {"mnuInsert", "mnuFileSave"};

// The entries that serve a reading under way.
const char *const ReadingEntries[] = {"mnuCtlPause", "mnuPopPause", "mnuCtlStop", "mnuPopStop", "mnuTrayPause", "mnuTrayStop"};

const char *const SelectionEntries[] = {"mnuEditCopy", "mnuEditCut", "mnuPopCopy", "mnuPopCut"};
const char *const PasteEntries[] = {"mnuEditPaste", "mnuPopPaste"};

} // namespace

const QStringList &MenuStateRule::toolbarKeys()
{
    static const QStringList keys{QStringLiteral("Save"),  QStringLiteral("Print"), QStringLiteral("SepPrint"),
                                  QStringLiteral("Copy"),  QStringLiteral("Paste"), QStringLiteral("SepPaste")};
    return keys;
}

MenuStateRule::Result MenuStateRule::apply(const Input &input)
{
    Result result;
    auto set = [&result](const char *name, bool enabled) {
        result.entries.append({QString::fromLatin1(name), enabled});
    };

    const bool open = input.documentCount >= 1;
    for (const char *name : OpenEntries)
        set(name, open);
    for (const QString &key : toolbarKeys())
        result.toolbarButtons.append({key, open});
    set("mnuFormatBullets", open);

    // Any view but 2 counts as the text view. The menus follow the view alone: with no document
    // and view 1, mnuEdit is enabled while mnuEditFind in the open group is not.
    const bool textView = input.view != 2;
    for (const char *name : TextViewMenus)
        set(name, textView);
    for (const char *name : OpenTextViewEntries)
        set(name, open && textView);
    set("mnuFileNew", true);

    for (const char *name : ReadingEntries)
        set(name, input.speaking);
    set("mnuTrayReadClipboard", !input.autoReadClipboard);
    // Exactly one of the two is shown, chosen by paused alone; speaking only decides whether
    // mnuTrayPause is enabled.
    result.visibility.append({QStringLiteral("mnuTrayPause"), !input.paused});
    result.visibility.append({QStringLiteral("mnuTrayResume"), input.paused});

    // An unknown selection matters only while a document is open. With documentCount 1,
    // hasSelection empty and text on the clipboard, both paste entries become true and no cut or
    // copy entry is appended; with documentCount 0 all six are set to false, whatever the other
    // inputs say.
    if (open) {
        if (input.hasSelection.has_value())
            for (const char *name : SelectionEntries)
                set(name, *input.hasSelection);
        for (const char *name : PasteEntries)
            set(name, input.clipboardHasText);
    } else {
        for (const char *name : SelectionEntries)
            set(name, false);
        for (const char *name : PasteEntries)
            set(name, false);
    }
    return result;
}

std::optional<bool> MenuStateRule::Result::stateOf(const QString &name) const
{
    // The search runs on past a match, so the last state set for a name wins, as it does when the
    // entries are applied in order.
    std::optional<bool> state;
    for (const auto &entry : entries)
        if (entry.first == name)
            state = entry.second;
    return state;
}
