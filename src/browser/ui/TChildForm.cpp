/*
 * Runs one job database window: a splitter holds the series tree pane on the left and the header
 * grid on the right, both fed by the queries of the TJobDatabase member. Tree selections,
 * grouping-bar drags and sort-marker changes mostly end in a filtered or reordered reopen of the
 * header query, followed by AfterHeaderQueryOpened, which resyncs the grid's enabled state, its
 * current row and the frame's actions. Progress, recent files and action updates go straight on to
 * the frame. headersJustOpened_ links HeaderQueryOpened to the next RebuildTree so that a freshly
 * opened unfiltered query is not run again, and busyDepth_ counts pushed override cursors so the
 * destructor can pop them all.
 */
#include "browser/ui/TChildForm.h"

#include "browser/ui/ChildFrame.h"
#include "browser/ui/EditHeaderForm.h"
#include "browser/ui/HeadersDBGridEh.h"
#include "browser/ui/SeriesTreePane.h"
#include "common/Prompts.h"
#include "common/WindowSettings.h"
#include "common/ui/OverrideCursorGuard.h"
#include "common/ui/SuspendUpdates.h"
#include "help/HelpTopics.h"
#include "help/ui/ContextHelp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>

#include <algorithm>
#include <utility>

namespace {
// Tree pane widths in pixels: the initial split, and the bounds applied both to the pane itself
// and to a restored width.
constexpr int kTreeInitialWidth = 161;
constexpr int kTreeMinWidth = 100;
constexpr int kTreeMaxWidth = 300;
} // namespace

TChildForm::TChildForm(TChildFrame& frame, Prompts& prompts, SettingsStore& settings)
    : frame_(frame), prompts_(prompts), db_(prompts, *this, settings) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    treePane_ = new TSeriesTreePane(tree_, splitter_);
    treePane_->setMinimumWidth(kTreeMinWidth);
    treePane_->setMaximumWidth(kTreeMaxWidth);
    gridModel_ = new THeaderGridModel(db_.HeadersQuery, db_.ResultsQuery, db_.PrufParamsQuery, this);
    grid_ = new THeadersDBGridEh(*gridModel_, splitter_);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    splitter_->addWidget(treePane_);
    splitter_->addWidget(grid_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setChildrenCollapsible(false);
    // The 600 is only a starting value for the grid: with stretch factor 1 it takes whatever width
    // is left over.
    splitter_->setSizes({kTreeInitialWidth, 600});
    layout->addWidget(splitter_);
    // The header grid waits for the header query.
    grid_->setEnabled(false);
    setWindowTitle(db_.Caption());
    SetHelpTopic(this, HelpTopic::SeriesBrowser);

    connect(treePane_, &TSeriesTreePane::NodeSelected, this, [this](TSeriesNode* node) { TreeViewChange(node); });
    connect(treePane_->SeqHeaderControl(), &TSeqHeaderControl::SectionEndDrag, this,
            [this](const TGroupOrder& order) { SeqHeaderControlSectionEndDrag(order); });
    connect(grid_->SortHeader(), &TSortHeaderView::MarkersChanged, this,
            [this](const TSortMarkers& markers) { HeadersDBGridEhSortMarkersChanged(markers); });
    connect(grid_, &THeadersDBGridEh::CurrentRowChanged, this,
            [this](int row) { HeadersDBGridEhCurrentRowChanged(row); });
    connect(grid_, &THeadersDBGridEh::MouseReleased, this, [this] { HeadersDBGridEhMouseUp(); });
    // The signal goes out before the dialog opens, because EditCurrentHeader blocks inside exec.
    connect(grid_, &THeadersDBGridEh::RowDoubleClicked, this, [this] {
        emit EditCurrentHeaderRequested();
        EditCurrentHeader();
    });
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { HeadersDBGridEhContextMenu(pos); });

    // Must be set before RestoreLayout, which dereferences it.
    layoutSettings_ = &settings;
    RestoreLayout();
}

void TChildForm::RestoreLayout() {
    // Only a single stored width is used; any other count, such as nothing saved yet, keeps the
    // initial split. A stored 350 would be clamped to 300.
    const QList<int> tree = WindowSettings::Sizes(*layoutSettings_, WindowSettings::SeriesTreeWidth);
    if (tree.size() == 1)
        splitter_->setSizes({std::clamp(tree[0], kTreeMinWidth, kTreeMaxWidth), 600});
    grid_->SetColumnWidths(WindowSettings::Sizes(*layoutSettings_, WindowSettings::HeaderGridColumns));
}

void TChildForm::SaveLayout() {
    // Sizes are only known once the window has been laid out; a hidden pane keeps its old width.
    if (!isVisible())
        return;
    if (treePane_->isVisible())
        WindowSettings::SetSizes(*layoutSettings_, WindowSettings::SeriesTreeWidth, {treePane_->width()});
    // Column widths are saved only when the viewport has some width, so a grid that was never laid
    // out does not replace the stored widths.
    if (grid_->viewport()->width() > 0)
        WindowSettings::SetSizes(*layoutSettings_, WindowSettings::HeaderGridColumns, grid_->ColumnWidths());
}

// Each SetBusy(true) pushed an application override cursor; popping the rest keeps a wait cursor
// from outliving the window.
TChildForm::~TChildForm() {
    while (busyDepth_ > 0)
        SetBusy(false);
}

bool TChildForm::OpenJobDatabase(const QString& name, TOpenMode mode, const QString& workFileName) {
    if (mode == omRestore)
        db_.SetWorkFileName(workFileName);
    const bool opened = db_.OpenJobDatabase(name, mode);
    if (!opened) {
        // The connection has gone with the close path: the panes show nothing.
        gridModel_->Refresh();
        treePane_->Model()->Rebuild([this] { tree_.Clear(); });
    }
    return opened;
}

QString TChildForm::FileName() const { return db_.FileName(); }
bool TChildForm::Modified() const { return db_.Modified(); }
bool TChildForm::IsNewDatabase() const { return db_.DatabaseState() == jsNew; }

bool TChildForm::HeaderRows() const { return db_.HeadersQuery.Active() && db_.HeadersQuery.RecordCount() > 0; }

// Only the first character of m_param_id is returned; no row, a blank value or a failed field
// lookup each give a single space rather than an empty string.
QString TChildForm::CurrentMode() const {
    if (!HeaderRows() || db_.HeadersQuery.Eof())
        return QStringLiteral(" ");
    try {
        const QString mode = db_.HeadersQuery.FieldByName(QStringLiteral("m_param_id")).toString();
        return mode.isEmpty() ? QStringLiteral(" ") : mode.left(1);
    } catch (const EAppError&) {
        return QStringLiteral(" ");
    }
}

// 0 stands for no current row or a failed field lookup.
int TChildForm::CurrentKind() const {
    if (!HeaderRows() || db_.HeadersQuery.Eof())
        return 0;
    try {
        return db_.HeadersQuery.FieldByName(QStringLiteral("param_id")).toInt();
    } catch (const EAppError&) {
        return 0;
    }
}

bool TChildForm::MultiSelected() const { return multiSelected_; }

bool TChildForm::TreeVisible() const { return treePane_->isVisibleTo(this); }

// The splitter hides its handle together with the pane.
void TChildForm::SetTreeVisible(bool visible) { treePane_->setVisible(visible); }

// Calls nest: busyDepth_ counts them, so an unmatched SetBusy(false) does not pop a cursor this
// form never set.
void TChildForm::SetBusy(bool busy) {
    if (busy) {
        ++busyDepth_;
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // The frame around the window (the window itself when it stands alone) shows the cursor.
        window()->repaint();
        repaint();
    } else if (busyDepth_ > 0) {
        --busyDepth_;
        QApplication::restoreOverrideCursor();
    }
}

// The frame's part of what the file logic reports.
void TChildForm::SetProgressMax(int max) { frame_.SetProgressMax(max); }
void TChildForm::SetProgressPosition(int position) { frame_.SetProgressPosition(position); }
void TChildForm::StepProgress() { frame_.StepProgress(); }
void TChildForm::AddRecentFile(const QString& fileName) { frame_.AddRecentFile(fileName); }
void TChildForm::RefreshRecentMenu() { frame_.RefreshRecentMenu(); }
void TChildForm::ModifiedChanged(bool modified) { frame_.ModifiedChanged(modified); }
void TChildForm::UpdateActions() { frame_.UpdateActions(); }

void TChildForm::CaptionChanged(const QString& caption) { setWindowTitle(caption); }

// The hasRows argument is ignored, since HeaderRows reads the state from the query. The flag set
// last tells the next RebuildTree it may skip running the unfiltered query again.
void TChildForm::HeaderQueryOpened(bool) {
    // The file logic opened the query itself: the grid reads it anew.
    gridModel_->Refresh();
    AfterHeaderQueryOpened();
    headersJustOpened_ = true;
}

// Any reopen drops the multi-selection flag; the grid's current row follows the query's record
// number, or is -1 (none) when there are no rows.
void TChildForm::AfterHeaderQueryOpened() {
    multiSelected_ = false;
    const bool rows = HeaderRows();
    grid_->setEnabled(rows);
    grid_->SetCurrentRow(rows ? db_.HeadersQuery.RecNo() : -1);
    frame_.UpdateActions();
}

// SuspendUpdates keeps the grid from painting while its model is reset around the change.
void TChildForm::ReopenHeaders(const std::function<void()>& change) {
    SuspendUpdates suspended(grid_);
    gridModel_->Reopen(change);
}

void TChildForm::RebuildTree(const QString& headerId) {
    OverrideCursorGuard cursor;
    // The tree query is pointed at the database's current connection on every rebuild.
    tree_.TreeQuery.SetConnection(db_.Connection());
    TSeriesNode* chosen = nullptr;
    {
        // Updates are suspended over both the model reset and the quiet selection; because
        // ShowChosen does not emit NodeSelected, the filter is applied explicitly below.
        SuspendUpdates suspended(treePane_->TreeView());
        treePane_->Model()->Rebuild([&] { chosen = tree_.Rebuild(headerId); });
        treePane_->ShowChosen(chosen);
    }
    // Right after the file logic opened the header query unfiltered, "Összes" would run the same
    // statement again on the same data (a large job database reads its headers twice when it
    // opens): the filter line is written and the rows are kept.
    DbQuery& headers = db_.HeadersQuery;
    // std::exchange consumes the flag whatever the outcome, so the shortcut works at most once
    // after an open. It needs the "Összes" node, an active query with an empty filter line, and a
    // node filter with no text and no parameter.
    if (std::exchange(headersJustOpened_, false) && chosen && chosen == tree_.AllNode() && headers.Active() &&
        headers.Lines().value(HeaderQueryFilterLine).trimmed().isEmpty() && FilterText(chosen).trimmed().isEmpty() &&
        !chosen->Filter.HasParameter()) {
        SetFilter(chosen, headers);
        headers.First();
        AfterHeaderQueryOpened();
        return;
    }
    TreeViewChange(chosen);
}

// Any selection ends the just-opened shortcut; nothing is filtered while the header query is
// closed.
void TChildForm::TreeViewChange(const TSeriesNode* node) {
    headersJustOpened_ = false;
    if (!node || !db_.HeadersQuery.Active())
        return;
    ReopenHeaders([&] { ApplyFilter(node, db_.HeadersQuery); });
    AfterHeaderQueryOpened();
}

void TChildForm::SeqHeaderControlSectionEndDrag(const TGroupOrder& order) {
    OverrideCursorGuard cursor;
    // The current series is taken before regrouping, so that the rebuilt tree selects that same
    // series' group.
    const QString current = CurrentHeaderId();
    tree_.SetOrder(order);
    // Without a connection, only the new order is stored in the tree.
    if (db_.Connection())
        RebuildTree(current);
}

void TChildForm::HeadersDBGridEhSortMarkersChanged(const TSortMarkers& markers) {
    DbQuery& headers = db_.HeadersQuery;
    // With the query closed, only the order line is written; it takes effect at the next open.
    if (!headers.Active()) {
        headers.SetLine(HeaderQueryOrderLine, OrderText(markers));
        return;
    }
    // The current series keeps its place among the visible rows.
    const QVariant currentId = gridModel_->HeaderId(grid_->CurrentRow());
    const int offset = grid_->CurrentRow() - grid_->rowAt(0);
    ReopenHeaders([&] {
        headers.Close();
        headers.SetLine(HeaderQueryOrderLine, OrderText(markers));
        headers.Open();
    });
    // A series that is no longer found (-1) leaves the query where Open put it.
    const int row = gridModel_->RowOfHeaderId(currentId);
    if (row >= 0) {
        headers.MoveTo(row);
        grid_->scrollTo(gridModel_->index(std::max(0, row - std::max(0, offset)), 0), QAbstractItemView::PositionAtTop);
    }
    AfterHeaderQueryOpened();
}

QString TChildForm::CurrentHeaderId() const {
    const QVariant id = gridModel_->HeaderId(grid_->CurrentRow());
    // A null id, meaning no current row, becomes an empty string, which RebuildTree treats as no
    // series.
    return id.isNull() ? QString() : id.toString();
}

// Grid row numbers are used directly as query positions, so the grid and the query must share one
// order.
void TChildForm::HeadersDBGridEhCurrentRowChanged(int row) {
    if (row >= 0 && db_.HeadersQuery.Active())
        db_.HeadersQuery.MoveTo(row);
    frame_.UpdateActions();
}

void TChildForm::HeadersDBGridEhMouseUp() {
    // Recomputed only on mouse release; more than one selected row makes the frame treat its
    // commands as multi-row.
    multiSelected_ = grid_->SelectedRows().size() > 1;
    frame_.UpdateActions();
}

void TChildForm::HeadersDBGridEhContextMenu(const QPoint& pos) {
    QMenu menu(this);
    // The frame supplies the entries; an empty menu is not shown.
    frame_.FillHeaderContextMenu(menu);
    if (!menu.isEmpty())
        menu.exec(grid_->viewport()->mapToGlobal(pos));
}

void TChildForm::EditCurrentHeader() {
    TAddressBook* book = frame_.AddressBook();
    // Without an address book, header rows or a current record, the dialog is not opened.
    if (!book || !HeaderRows() || db_.HeadersQuery.Eof())
        return;
    QString headerId;
    QString before;
    QString after;
    bool ok = false;
    try {
        TEditheaderForm dialog(db_, *book, prompts_, this);
        // The id and the original user id are read before exec and the new user id after it, so
        // the comparison below tells whether the customer changed.
        headerId = dialog.Edit().HeaderId;
        before = dialog.Edit().OriginalUserId;
        ok = dialog.exec() == QDialog::Accepted;
        after = dialog.Edit().UserId.toString();
    } catch (const std::exception&) {
        // The dialog has gone with its edit of the row; nothing was written.
        return;
    }
    if (!ok)
        return;
    // A changed customer moves the series to another group, so the tree is rebuilt with that
    // series selected, which also reapplies the filter.
    if (after != before) {
        RebuildTree(headerId);
        return;
    }
    // Comment and result: the grid shows the row as it is now stored.
    const int row = grid_->CurrentRow();
    ReopenHeaders([this] { db_.HeadersQuery.Requery(); });
    if (row >= 0 && row < gridModel_->rowCount())
        db_.HeadersQuery.MoveTo(row);
    AfterHeaderQueryOpened();
}

void TChildForm::DeleteSelectedHeaders() {
    if (!HeaderRows())
        return;
    // Whatever the answer and the outcome, the selection is cleared at the end.
    auto clearSelection = qScopeGuard([this] {
        grid_->clearSelection();
        multiSelected_ = false;
        frame_.UpdateActions();
    });
    // With nothing selected, the grid's current row (or else the query's record number) is used
    // and is selected, so the user sees what the question refers to.
    QList<int> rows = grid_->SelectedRows();
    if (rows.isEmpty()) {
        const int current = grid_->CurrentRow() >= 0 ? grid_->CurrentRow() : db_.HeadersQuery.RecNo();
        if (current < 0 || current >= gridModel_->rowCount())
            return;
        grid_->selectRow(current);
        rows = {current};
    }
    const QString question = rows.size() == 1 ? QStringLiteral("Törli a kiválasztott adatsorozatot?")
                                              : QStringLiteral("Törli a kiválasztott adatsorozatokat?");
    if (prompts_.Ask(question, Prompts::Icon::Confirmation, Prompts::Buttons::YesNo) != Prompts::Answer::Yes)
        return;

    // Ids are read from the grid model before anything is deleted.
    QStringList ids;
    for (int row : rows)
        ids << gridModel_->HeaderId(row).toString();
    int deleted = 0;
    {
        SuspendUpdates suspended(grid_);
        auto resetProgress = qScopeGuard([this] { frame_.SetProgressPosition(0); });
        // Progress runs from 0 to count-1: three series give max 2 and positions 0, 1 and 2. The
        // guard resets it on every exit.
        frame_.SetProgressMax(ids.size() - 1);
        try {
            // The callback runs for each index i; it moves the query to that series' grid row and
            // records i+1 as the count reached so far.
            DeleteHeaders(*db_.Command(), ids, [&](int i) {
                db_.HeadersQuery.MoveTo(rows[i]);
                deleted = i + 1;
                frame_.SetProgressPosition(i);
            });
        } catch (const std::exception&) {
            // The series deleted before the failure are gone from the working copy: the window
            // shows that and the job database counts as changed, before the failure is shown.
            if (deleted > 0) {
                db_.SetModified(true);
                // A failure in this rebuild is swallowed, so that the original exception is the
                // one rethrown.
                try {
                    RebuildTree(QString());
                } catch (const std::exception&) {
                }
            }
            throw;
        }
    }
    // Rebuilt with no series, so the tree falls back to "Összes".
    RebuildTree(QString());
    db_.SetModified(true);
}

void TChildForm::closeEvent(QCloseEvent* event) {
    // A database that refuses to close keeps the window open; the layout is saved only once the
    // close has gone through.
    if (!db_.Closed() && !db_.TryClose()) {
        event->ignore();
        return;
    }
    // The connection has gone: the grid no longer reads the header query.
    gridModel_->Refresh();
    SaveLayout();
    event->accept();
}
