#pragma once
#include "app/Commands.h"

#include <QString>

#include <vector>

class ChildWindowInfo;

// State of the active job database window as the enabling rules read it.
struct ActiveChildState {
    bool rows = false;  // header query open with at least one row
    QString mode;       // first character of m_param_id, blank when unreadable
    int kind = 0;       // param_id
    bool multi = false; // several rows selected
    bool modified = false;
    bool treeVisible = false;
};

ActiveChildState ReadActiveChildState(const ChildWindowInfo& child);

// Enabled states of the commands that depend on the job database windows; every other command
// is always enabled. The head of the report menu is always enabled too: it opens its submenu and
// does nothing itself, so it never greys the overview and the options with it.
struct ActionStates {
    bool editHeader = false;
    bool deleteHeader = false;
    bool headersReport = false;
    bool graphic = false;
    bool compositeGraphics = false;
    bool hideTree = false;
    bool treeDown = false; // the tree button is shown down
    bool saveDatabase = false;
    bool saveAs = false;
    bool adressExport = false;

    bool operator==(const ActionStates&) const = default;
};

// `active` is null when no job database window is active; `childCount` counts the open ones.
ActionStates ComputeActionStates(const ActiveChildState* active, int childCount);

// The commands whose enabled state depends on the job database windows.
const std::vector<CommandId>& WindowDependentCommands();
// The enabled state of command `id` in `states`; every other command is always enabled.
bool CommandEnabled(const ActionStates& states, CommandId id);
