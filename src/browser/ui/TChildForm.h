#pragma once
#include "app/ChildWindowInfo.h"
#include "jobdb/JobDatabase.h"

#include <QWidget>

class Prompts;
class QSplitter;
class SettingsStore;
class TMainForm;

// One open job database: an MDI child window of the main window. Its file state and file
// operations are a TJobDatabase; the window shows them (caption, cursor, progress) and passes
// them on to the main window. The series tree and the header grid live in its two panes.
class TChildForm : public QWidget, public ChildWindowInfo, public TJobDatabaseHost {
    Q_OBJECT
public:
    TChildForm(TMainForm& mainForm, Prompts& prompts, SettingsStore& settings);
    ~TChildForm() override;

    TJobDatabase& Database() { return db_; }
    const TJobDatabase& Database() const { return db_; }

    // Opens the job database `name` in `mode` (omRestore: the working copy is `workFileName`).
    // False when it failed; the window has then run its close path.
    bool OpenJobDatabase(const QString& name, TOpenMode mode, const QString& workFileName = {});

    // ChildWindowInfo
    QString FileName() const override;
    bool Modified() const override;
    bool IsNewDatabase() const override;
    bool HeaderRows() const override;
    QString CurrentMode() const override;
    int CurrentKind() const override;
    bool MultiSelected() const override;
    bool TreeVisible() const override;
    void SetTreeVisible(bool visible) override;

    // TJobDatabaseHost
    void SetBusy(bool busy) override;
    void SetProgressMax(int max) override;
    void SetProgressPosition(int position) override;
    void StepProgress() override;
    void AddRecentFile(const QString& fileName) override;
    void RefreshRecentMenu() override;
    void ModifiedChanged(bool modified) override;
    void UpdateActions() override;
    void CaptionChanged(const QString& caption) override;
    void HeaderQueryOpened(bool hasRows) override;

    QWidget* TreePane() const { return treePane_; }
    QWidget* GridPane() const { return gridPane_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TMainForm& mainForm_;
    TJobDatabase db_;
    QSplitter* splitter_ = nullptr;
    QWidget* treePane_ = nullptr;
    QWidget* gridPane_ = nullptr;
    int busyDepth_ = 0;
};
