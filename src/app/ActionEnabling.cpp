/*
 * Turns the state of the active job database window into enabled flags for the window-dependent
 * commands and maps each command id to its flag. ReadActiveChildState samples the window,
 * ComputeActionStates applies the rules, and CommandEnabled answers per command, enabling every
 * command outside the list.
 */
#include "app/ActionEnabling.h"

#include "browser/ChildWindowInfo.h"

ActiveChildState ReadActiveChildState(const ChildWindowInfo& child) {
    ActiveChildState s;
    s.rows = child.HeaderRows();
    // Mode, kind and multi-selection are read only when there are rows; otherwise they keep their
    // defaults (blank, 0, false).
    if (s.rows) {
        s.mode = child.CurrentMode().left(1);
        s.kind = child.CurrentKind();
        s.multi = child.MultiSelected();
    }
    s.modified = child.Modified();
    s.treeVisible = child.TreeVisible();
    return s;
}

ActionStates ComputeActionStates(const ActiveChildState* active, int childCount) {
    ActionStates a;
    a.hideTree = childCount > 0;
    // With no active window every flag is false except hideTree, which only needs some open
    // window; saveAs is false here as well.
    if (!active)
        return a;
    const bool rows = active->rows;
    const bool multi = active->multi;
    a.editHeader = rows && !multi;
    a.deleteHeader = rows;
    a.headersReport = rows;
    // Modes "6" and "7" and kinds 19 and 40 exclude the graphic view.
    a.graphic = rows && active->mode != QLatin1String("6") && active->mode != QLatin1String("7") &&
                active->kind != 19 && active->kind != 40 && !multi;
    a.compositeGraphics = rows && !multi;
    // treeDown needs hideTree, so with no open window the button is never shown down.
    a.treeDown = a.hideTree && active->treeVisible;
    a.saveDatabase = active->modified;
    a.saveAs = true;
    a.adressExport = rows;
    return a;
}

const std::vector<CommandId>& WindowDependentCommands() {
    using C = CommandId;
    static const std::vector<CommandId> ids = {C::EditHeader,        C::DeleteHeader, C::HeadersReport, C::Graphic,
                                               C::CompositeGraphics, C::HideTree,     C::SaveDatabase,  C::SaveAs,
                                               C::AdressExport};
    return ids;
}

bool CommandEnabled(const ActionStates& states, CommandId id) {
    switch (id) {
    case CommandId::EditHeader: return states.editHeader;
    case CommandId::DeleteHeader: return states.deleteHeader;
    case CommandId::HeadersReport: return states.headersReport;
    case CommandId::Graphic: return states.graphic;
    case CommandId::CompositeGraphics: return states.compositeGraphics;
    case CommandId::HideTree: return states.hideTree;
    case CommandId::SaveDatabase: return states.saveDatabase;
    case CommandId::SaveAs: return states.saveAs;
    case CommandId::AdressExport: return states.adressExport;
    // Commands outside WindowDependentCommands are always enabled.
    default: return true;
    }
}
