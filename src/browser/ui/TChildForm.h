#pragma once
#include "browser/ChildWindowInfo.h"
#include "browser/HeaderGrid.h"
#include "browser/SeriesTree.h"
#include "jobdb/JobDatabase.h"

#include <QWidget>

class Prompts;
class QSplitter;
class SettingsStore;
class TChildFrame;
class THeadersDBGridEh;
class TSeriesTreePane;

// One open job database: an MDI child window of its frame (the main window). Its file state and
// file operations are a TJobDatabase; the window shows them (caption, cursor, grid, tree) and
// passes the rest (progress, recent files, command states) on to the frame. The left pane holds the grouping bar and
// the series tree, whose selected node filters the header query; the right pane is the header grid over that query.
class TChildForm : public QWidget, public ChildWindowInfo, public TJobDatabaseHost {
    Q_OBJECT
public:
    TChildForm(TChildFrame& frame, Prompts& prompts, SettingsStore& settings);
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
    // Rebuilds the series tree from the database and selects the group of the series `headerId`
    // (empty, or a series that is gone: "Összes"), which applies its filter to the header query.
    void RebuildTree(const QString& headerId) override;

    // The header editing dialog on the current series: after "&OK" with another customer the
    // tree is rebuilt with the series' new group selected; otherwise the grid shows the row anew.
    // Errors while the dialog is open cancel the edit of the row.
    void EditCurrentHeader();

    // Deletes the selected series (the current one when none is selected) after asking; the
    // frame's delete command calls it (also from the grid's context menu). Failures propagate.
    void DeleteSelectedHeaders();

    // The selection of a tree node: applies its filter to the header query.
    void TreeViewChange(const TSeriesNode* node);
    // The end of a drag in the grouping bar: regroups the tree in the new order.
    void SeqHeaderControlSectionEndDrag(const TGroupOrder& order);
    // The sort markers of the grid changed: rewrites the order line, keeping the position.
    void HeadersDBGridEhSortMarkersChanged(const TSortMarkers& markers);

    TSeriesTree& SeriesTree() { return tree_; }
    TSeriesTreePane* TreePane() const { return treePane_; }
    THeadersDBGridEh* Grid() const { return grid_; }
    THeaderGridModel* GridModel() const { return gridModel_; }
    // header_id of the grid's current row, empty when there is none.
    QString CurrentHeaderId() const;

signals:
    // A row of the header grid was double-clicked: the header of the current series is edited
    // (EditCurrentHeader runs after this signal).
    void EditCurrentHeaderRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void AfterHeaderQueryOpened();
    void HeadersDBGridEhCurrentRowChanged(int row);
    void HeadersDBGridEhMouseUp();
    void HeadersDBGridEhContextMenu(const QPoint& pos);
    // Closes and opens the header query through `change`, with the grid reset around it.
    void ReopenHeaders(const std::function<void()>& change);
    // The tree pane's width and the grid's column widths, kept per user across windows.
    void RestoreLayout();
    void SaveLayout();

    TChildFrame& frame_;
    Prompts& prompts_;
    SettingsStore* layoutSettings_ = nullptr; // where RestoreLayout and SaveLayout keep the sizes
    TJobDatabase db_;
    TSeriesTree tree_;
    QSplitter* splitter_ = nullptr;
    TSeriesTreePane* treePane_ = nullptr;
    THeaderGridModel* gridModel_ = nullptr;
    THeadersDBGridEh* grid_ = nullptr;
    bool multiSelected_ = false;
    // The file logic has just opened the header query, unfiltered, and the tree is not yet built.
    bool headersJustOpened_ = false;
    int busyDepth_ = 0;
};
