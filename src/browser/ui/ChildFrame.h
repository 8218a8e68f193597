#pragma once
#include "jobdb/JobDatabase.h"

class QMenu;
class TAddressBook;

// What a job database window needs from the frame window it sits in. The frame's part of
// TJobDatabaseHost (progress bar, recent-file list, command states, `Modified`) is passed on to
// it by the window; the window adds its own part (caption, grid, tree) itself. Beyond that, the
// frame owns the commands that act on the current series, and the window offers them in the
// context menu of its header grid. The main window implements it; the job database window never
// knows the class of its frame.
class TChildFrame : public TJobDatabaseHost {
public:
    // Adds the frame's commands for the current series to the context menu of the header grid,
    // their enabled states brought up to date first.
    virtual void FillHeaderContextMenu(QMenu& menu) = 0;
    // The program's address book, from which the header editing dialog picks customers; null
    // when the frame has none (the header cannot be edited then).
    virtual TAddressBook* AddressBook() { return nullptr; }
};
