#pragma once
#include <QString>

// What the frame window needs to know of a job database window to enable its commands, to build
// the recent-file menu and to end the program. The job database window implements it; the frame
// finds it on the widgets it holds.
class ChildWindowInfo {
public:
    virtual ~ChildWindowInfo() = default;

    // Full path of the job database file, or the caption name of a new one.
    virtual QString FileName() const = 0;
    // The working copy holds changes not yet saved.
    virtual bool Modified() const = 0;
    // A new job database that has no file yet.
    virtual bool IsNewDatabase() const = 0;
    // The header query is open and has at least one row.
    virtual bool HeaderRows() const = 0;
    // The first character of the current header row's m_param_id, blank when it cannot be read.
    virtual QString CurrentMode() const = 0;
    // The current header row's param_id.
    virtual int CurrentKind() const = 0;
    // More than one row is selected in the header grid.
    virtual bool MultiSelected() const = 0;
    virtual bool TreeVisible() const = 0;
    virtual void SetTreeVisible(bool visible) = 0;
    // Closing the window (QWidget::close) asks whether it may close; a refusal ignores the
    // close event and the window stays.
};
