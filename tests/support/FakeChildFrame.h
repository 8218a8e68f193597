#pragma once
#include "app/ActionEnabling.h"
#include "browser/ChildWindowInfo.h"
#include "browser/ui/ChildFrame.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QStringList>

// The frame of a job database window that stands alone. It records what the window passes on
// and works out the command states from `child` by the main window's rules, but only when the
// window says they may have changed: a missing notification leaves the states behind.
class FakeChildFrame : public TChildFrame {
public:
    const ChildWindowInfo* child = nullptr;
    ActionStates states = ComputeActionStates(nullptr, 0);
    int progressMax = 0;
    int progressPosition = 0;
    QStringList recentFiles;
    // The entries of the header grid's context menu.
    QList<QAction*> contextActions;
    int contextMenus = 0;

    bool Enabled(CommandId id) const { return CommandEnabled(states, id); }

    void UpdateActions() override {
        ActiveChildState state;
        if (child)
            state = ReadActiveChildState(*child);
        states = ComputeActionStates(child ? &state : nullptr, child ? 1 : 0);
    }
    void ModifiedChanged(bool) override { UpdateActions(); }
    void SetProgressMax(int max) override { progressMax = max; }
    void SetProgressPosition(int position) override { progressPosition = position; }
    void StepProgress() override { ++progressPosition; }
    void AddRecentFile(const QString& fileName) override { recentFiles.prepend(fileName); }
    void FillHeaderContextMenu(QMenu& menu) override {
        ++contextMenus;
        UpdateActions();
        for (QAction* action : std::as_const(contextActions))
            menu.addAction(action);
    }
};
