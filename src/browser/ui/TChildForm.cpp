#include "browser/ui/TChildForm.h"

#include "app/Commands.h"
#include "app/ui/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QSplitter>

namespace {
QFrame* MakePane(const QString& name, QWidget* parent) {
    auto* pane = new QFrame(parent);
    pane->setObjectName(name);
    pane->setFrameShape(QFrame::StyledPanel);
    pane->setFrameShadow(QFrame::Sunken);
    pane->setAutoFillBackground(true);
    pane->setBackgroundRole(QPalette::Base);
    return pane;
}
} // namespace

TChildForm::TChildForm(TMainForm& mainForm, Prompts& prompts, SettingsStore& settings)
    : mainForm_(mainForm), db_(prompts, *this, settings) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    treePane_ = MakePane(QStringLiteral("TreePane"), splitter_);
    gridPane_ = MakePane(QStringLiteral("GridPane"), splitter_);
    splitter_->addWidget(treePane_);
    splitter_->addWidget(gridPane_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 3);
    splitter_->setChildrenCollapsible(false);
    layout->addWidget(splitter_);
    // The header grid waits for the header query.
    gridPane_->setEnabled(false);
    setWindowTitle(db_.Caption());
}

TChildForm::~TChildForm() {
    while (busyDepth_ > 0)
        SetBusy(false);
}

bool TChildForm::OpenJobDatabase(const QString& name, TOpenMode mode, const QString& workFileName) {
    if (mode == omRestore)
        db_.SetWorkFileName(workFileName);
    return db_.OpenJobDatabase(name, mode);
}

QString TChildForm::FileName() const { return db_.FileName(); }
bool TChildForm::Modified() const { return db_.Modified(); }
bool TChildForm::IsNewDatabase() const { return db_.DatabaseState() == jsNew; }

bool TChildForm::HeaderRows() const {
    return db_.HeadersQuery.Active() && db_.HeadersQuery.RecordCount() > 0;
}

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

int TChildForm::CurrentKind() const {
    if (!HeaderRows() || db_.HeadersQuery.Eof())
        return 0;
    try {
        return db_.HeadersQuery.FieldByName(QStringLiteral("param_id")).toInt();
    } catch (const EAppError&) {
        return 0;
    }
}

// The header grid comes with its own selection; until then one row at most is selected.
bool TChildForm::MultiSelected() const { return false; }

bool TChildForm::TreeVisible() const { return treePane_->isVisibleTo(this); }

void TChildForm::SetTreeVisible(bool visible) { treePane_->setVisible(visible); }

void TChildForm::SetBusy(bool busy) {
    if (busy) {
        ++busyDepth_;
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        mainForm_.repaint();
        repaint();
    } else if (busyDepth_ > 0) {
        --busyDepth_;
        QApplication::restoreOverrideCursor();
    }
}

void TChildForm::SetProgressMax(int max) { mainForm_.SetProgressMax(max); }
void TChildForm::SetProgressPosition(int position) { mainForm_.SetProgressPosition(position); }
void TChildForm::StepProgress() { mainForm_.StepProgress(); }
void TChildForm::AddRecentFile(const QString& fileName) { mainForm_.AddRecentFile(fileName); }
void TChildForm::RefreshRecentMenu() { mainForm_.RefreshRecentMenu(); }

void TChildForm::ModifiedChanged(bool) {
    // The Save command follows the active window's flag.
    mainForm_.UpdateActions();
}

void TChildForm::UpdateActions() { mainForm_.UpdateActions(); }

void TChildForm::CaptionChanged(const QString& caption) { setWindowTitle(caption); }

void TChildForm::HeaderQueryOpened(bool hasRows) {
    gridPane_->setEnabled(hasRows);
    mainForm_.UpdateActions();
}

void TChildForm::closeEvent(QCloseEvent* event) {
    if (!db_.Closed() && !db_.TryClose()) {
        event->ignore();
        return;
    }
    event->accept();
}
