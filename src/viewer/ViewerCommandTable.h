#pragma once

#include <span>

// Every command entry of the viewer window as data: the actions of ActionList1, the main menu,
// the photo area's pop-up menu and the two rows of the tool bar. TFrm_View builds them in one
// place. An entry runs the command named by `command`: an action's name ("ActPrior") runs that
// action, any other name is a handler of the window ("N11Click").
namespace viewer {

enum EntryFlag {
    Hidden = 1,
    Checkable = 2,
};

struct ActionEntry {
    const char* name;
    const char* caption;
    const char* shortcut;   // QKeySequence text; nullptr for none
    int flags;
};

// depth 0 is a top-level menu, 1 an entry in it, 2 an entry of the submenu opened just above.
// caption "-" is a separator; a null caption takes the action's own caption.
struct MenuEntry {
    int depth;
    const char* caption;
    const char* name;       // object name of the entry (or submenu)
    const char* command;    // nullptr: no command
    const char* shortcut;
    int flags;
};

struct ToolEntry {
    int row;                // 1 or 2
    const char* name;
    const char* caption;    // null: the action's caption; "-" a separator
    const char* hint;
    const char* command;
    int flags;
};

std::span<const ActionEntry> viewerActions();
std::span<const MenuEntry> viewerMainMenu();
std::span<const MenuEntry> viewerPopupMenu();
std::span<const ToolEntry> viewerToolBar();

}  // namespace viewer
