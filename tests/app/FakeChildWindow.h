/*
 * Stands in for a job database window: each ChildWindowInfo query returns a public field the test
 * sets directly, and SetTreeVisible writes back into treeVisible. closeEvent counts every close
 * request in confirmCalls and refuses it while allowClose is false, so a test can steer both the
 * state the main window reads and the answer to closing.
 */
#pragma once
#include "browser/ChildWindowInfo.h"

#include <QCloseEvent>
#include <QWidget>

// A job database window as the main window sees it, with its state set by the test.
class FakeChildWindow : public QWidget, public ChildWindowInfo {
public:
    QString fileName;
    bool modified = false;
    bool isNew = false;
    bool rows = false;
    QString mode;
    int kind = 0;
    bool multi = false;
    bool treeVisible = true;
    bool allowClose = true;
    int confirmCalls = 0;

    QString FileName() const override { return fileName; }
    bool Modified() const override { return modified; }
    bool IsNewDatabase() const override { return isNew; }
    bool HeaderRows() const override { return rows; }
    QString CurrentMode() const override { return mode; }
    int CurrentKind() const override { return kind; }
    bool MultiSelected() const override { return multi; }
    bool TreeVisible() const override { return treeVisible; }
    void SetTreeVisible(bool visible) override { treeVisible = visible; }

protected:
    void closeEvent(QCloseEvent* event) override {
        ++confirmCalls;
        // An accepted event lets the close go ahead; ignoring it is how this window refuses.
        if (!allowClose)
            event->ignore();
    }
};
