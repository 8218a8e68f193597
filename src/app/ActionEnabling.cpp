#include "app/ActionEnabling.h"

#include "app/ChildWindowInfo.h"

ActiveChildState ReadActiveChildState(const ChildWindowInfo& child) {
    ActiveChildState s;
    s.rows = child.HeaderRows();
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
    if (!active)
        return a;
    const bool rows = active->rows;
    const bool multi = active->multi;
    a.editHeader = rows && !multi;
    a.deleteHeader = rows;
    a.headersReport = rows;
    a.graphic = rows && active->mode != QLatin1String("6") && active->mode != QLatin1String("7") &&
                active->kind != 19 && active->kind != 40 && !multi;
    a.compositeGraphics = rows && !multi;
    a.treeDown = a.hideTree && active->treeVisible;
    a.saveDatabase = active->modified;
    a.saveAs = true;
    a.adressExport = rows;
    return a;
}
