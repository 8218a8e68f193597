/*
 * Runs the main window, whose MDI area holds the job database windows. Commands come from shared
 * tables: CreateActions makes one action per command, CreateMenus and CreateToolBar place them,
 * and UpdateActions enables those that depend on the active window after activations, changes and
 * commands. Every open goes through OpenChildWindow, whether it comes from a menu command, the
 * recent-file list, start-up recovery or a second instance's hand-over. Handed-over names wait in
 * pendingFileName_ and are opened from a zero-delay timer in ApplicationIdle, once the first show
 * is done and no modal dialog is open.
 */
#include "app/ui/MainForm.h"

#include "addressbook/AddressBook.h"
#include "addressbook/ui/AdressForm.h"
#include "addressbook/ui/BaseUsersForm.h"
#include "app/ActionEnabling.h"
#include "app/RecentFiles.h"
#include "app/UniqueApplication.h"
#include "app/ui/AboutBox.h"
#include "app/ui/TransferCommands.h"
#include "browser/ChildWindowInfo.h"
#include "browser/ui/TChildForm.h"
#include "common/AppError.h"
#include "common/Paths.h"
#include "common/Prompts.h"
#include "common/SettingsStore.h"
#include "common/VersionInfo.h"
#include "common/WindowSettings.h"
#include "device/ui/XxForms.h"
#include "help/ui/ContextHelp.h"
#include "reports/ui/GraphicReportForm.h"
#include "reports/ui/HeadersReportForm.h"
#include "reports/ui/OptionsForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace {
// Width of the box in which a recent-file entry shows its path.
constexpr int kRecentPathWidth = 200;

// CheckNoChildOpen shows this warning whenever a job database window is already open.
QString OneDatabaseMessage() {
    return QString::fromUtf8("Figyelem! Mindig csak egy adat megnyitása \nlehetséges. Zárja be "
                             "az aktuális adatot.");
}
} // namespace

TMainForm::TMainForm(Prompts& prompts, SettingsStore& settings, QWidget* parent)
    : QMainWindow(parent), prompts_(prompts), settings_(settings) {
    setWindowTitle(VersionTexts::MainCaption());
    setWindowIcon(QIcon(QStringLiteral(":/pictures/tamvik.svg")));
    setMinimumSize(600, 400);
    InstallContextHelp();

    mdi_ = new QMdiArea(this);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    connect(mdi_, &QMdiArea::subWindowActivated, this, &TMainForm::UpdateActions);

    // transfer_ must exist before CreateActions, which connects two actions to its slots. Menus
    // and the toolbar read actions_, so CreateActions must run before them.
    transfer_ = new TTransferCommands(*this, prompts_);
    optionsForm_ = new TOptionsForm(prompts_, Paths::IniFile(), this);
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();

    // Centred on the desktop, large enough for a job database window.
    QSize size(900, 640);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // On an available area of 800 by 600, the 900 by 640 default shrinks to 800 by 600; on one
        // smaller than 600 by 400, expandedTo raises it back to the minimum.
        size = size.boundedTo(avail.size()).expandedTo(minimumSize());
        resize(size);
        move(avail.center() - QPoint(size.width() / 2, size.height() / 2));
    } else {
        resize(size);
    }

    // The address book is the main window's for the whole run; a missing file is created.
    try {
        // If the load fails, addressBook_ stays null, and both address commands then return
        // without doing anything.
        addressBook_ = std::make_unique<TAddressBook>();
    } catch (const EAppError& e) {
        prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
    }

    // Runs after the centring, so a saved geometry wins over it. RefreshRecentMenu needs
    // fileMenu_, which CreateMenus sets.
    RestoreWindowLayout();
    UpdateActions();
    RefreshRecentMenu();
}

TMainForm::~TMainForm() {
    // The job database windows go with the frame's base class; a maximised one that is hidden
    // then activates another, which must not reach the commands of a half-destroyed window.
    disconnect(mdi_, nullptr, this, nullptr);
}

void TMainForm::RestoreWindowLayout() {
    // Size, place and maximised state of the last run; the first run keeps the centred window.
    const QByteArray geometry = WindowSettings::State(settings_, WindowSettings::MainFormGeometry);
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QByteArray state = WindowSettings::State(settings_, WindowSettings::MainFormState);
    if (!state.isEmpty())
        restoreState(state);
}

void TMainForm::SaveWindowLayout() {
    WindowSettings::SetState(settings_, WindowSettings::MainFormGeometry, saveGeometry());
    WindowSettings::SetState(settings_, WindowSettings::MainFormState, saveState());
}

// The Reports entry exists only because CreateMenus stores the report menu's own action under it.
QAction* TMainForm::Action(CommandId id) const { return actions_.at(id); }

void TMainForm::CreateActions() {
    for (const CommandInfo& info : Commands()) {
        if (info.id == CommandId::Reports)
            continue; // the title of the report menu, made with the menu
        auto* action = new QAction(info.caption, this);
        action->setObjectName(QLatin1String(info.name));
        if (!info.shortcut.isEmpty())
            action->setShortcut(QKeySequence(info.shortcut));
        if (!info.hint.isEmpty())
            action->setToolTip(info.hint);
        // The hint of the menu entry, shown when the pointer rests on it.
        const QString menuHint = info.menuHint.isEmpty() ? info.hint : info.menuHint;
        action->setProperty("menuHint", menuHint);
        action->setProperty("helpContext", info.helpContext);
        // An icon is set only when a picture named after the command exists; other commands show
        // their caption alone.
        const QString iconPath = QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(info.name));
        if (QFileInfo::exists(iconPath))
            action->setIcon(QIcon(iconPath));
        actions_[info.id] = action;
    }
    // HideTree is the only checkable action; UpdateActions keeps its check mark in step with the
    // active window's tree.
    QAction* tree = actions_.at(CommandId::HideTree);
    tree->setCheckable(true);
    connect(tree, &QAction::triggered, this, &TMainForm::HideTreeActionExecute);
    connect(actions_.at(CommandId::CreateNew), &QAction::triggered, this, &TMainForm::CreateNewActionExecute);
    connect(actions_.at(CommandId::OpenDatabase), &QAction::triggered, this, &TMainForm::OpenDatabaseActionExecute);
    connect(actions_.at(CommandId::SaveDatabase), &QAction::triggered, this, &TMainForm::SaveDatabaseActionExecute);
    connect(actions_.at(CommandId::SaveAs), &QAction::triggered, this, &TMainForm::SaveAsActionExecute);
    connect(actions_.at(CommandId::DeleteHeader), &QAction::triggered, this, &TMainForm::DeleteHeaderActionExecute);
    connect(actions_.at(CommandId::EditHeader), &QAction::triggered, this, &TMainForm::EditHeaderActionExecute);
    connect(actions_.at(CommandId::EditAdress), &QAction::triggered, this, &TMainForm::EditAdressActionExecute);
    connect(actions_.at(CommandId::AdressExport), &QAction::triggered, this, &TMainForm::AdressExportActionExecute);
    connect(actions_.at(CommandId::HeadersReport), &QAction::triggered, this, &TMainForm::HeadersReportActionExecute);
    // Both graphic commands share one handler: 0 asks for the single graphic, 1 for the composite
    // graphics.
    connect(actions_.at(CommandId::Graphic), &QAction::triggered, this, [this] { GraphicActionExecute(0); });
    connect(actions_.at(CommandId::CompositeGraphics), &QAction::triggered, this, [this] { GraphicActionExecute(1); });
    connect(actions_.at(CommandId::Options), &QAction::triggered, this, &TMainForm::OptionsActionExecute);
    connect(actions_.at(CommandId::About), &QAction::triggered, this, &TMainForm::AboutActionExecute);
    connect(actions_.at(CommandId::GetData), &QAction::triggered, transfer_, &TTransferCommands::GetDataActionExecute);
    connect(actions_.at(CommandId::Ident), &QAction::triggered, transfer_, &TTransferCommands::IdentActionExecute);
    connect(actions_.at(CommandId::Exit), &QAction::triggered, this, &QWidget::close);
    connect(actions_.at(CommandId::Help), &QAction::triggered, this, [] { ShowHelpTopic({}); });
    connect(actions_.at(CommandId::Contexthilfe), &QAction::triggered, this, &EnterContextHelpMode);
}

void TMainForm::CreateMenus() {
    for (const MenuInfo& info : MainMenus()) {
        QMenu* menu = menuBar()->addMenu(info.title);
        menu->setToolTipsVisible(true);
        // The menu's own action is stored under its head command's id, so it can be enabled and
        // disabled by id like any command action.
        if (info.head) {
            const CommandInfo& head = Command(*info.head);
            menu->menuAction()->setObjectName(QLatin1String(head.name));
            actions_[head.id] = menu->menuAction();
        }
        for (const MenuItem& item : info.items) {
            switch (item.kind) {
            case MenuItem::Kind::Command: {
                QAction* action = actions_.at(item.command);
                // Menus show the entry's hint as its tool tip.
                action->setToolTip(action->property("menuHint").toString());
                menu->addAction(action);
                break;
            }
            case MenuItem::Kind::Separator: menu->addSeparator(); break;
            // A hidden placeholder: RefreshRecentMenu inserts the recent entries directly after
            // it, in the menu that holds it.
            case MenuItem::Kind::RecentAnchor:
                fileMenu_ = menu;
                recentAnchor_ = menu->addAction(RecentAnchorCaption());
                recentAnchor_->setVisible(false);
                break;
            case MenuItem::Kind::WindowList:
                windowMenu_ = menu;
                // The window list is rebuilt each time the menu is about to open, so it always
                // matches the current subwindows.
                connect(menu, &QMenu::aboutToShow, this, &TMainForm::RebuildWindowList);
                break;
            }
        }
    }
}

void TMainForm::CreateToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Eszköztár"));
    bar->setObjectName(QStringLiteral("MainToolBar"));
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    for (const ToolbarItem& item : MainToolbar()) {
        if (item.separator) {
            bar->addSeparator();
            continue;
        }
        const CommandInfo& info = Command(item.command);
        QAction* action = actions_.at(item.command);
        bar->addAction(action);
        // Toolbar buttons show the command's own hint, whatever the menu entry shows.
        if (QWidget* button = bar->widgetForAction(action))
            button->setToolTip(info.hint);
    }
}

void TMainForm::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    progress_ = new QProgressBar(bar);
    progress_->setObjectName(QStringLiteral("ProgressBar"));
    progress_->setFixedWidth(200);
    progress_->setTextVisible(false);
    // Starts at 0 of 100; SetProgressMax replaces the maximum before a long task.
    progress_->setRange(0, 100);
    progress_->setValue(0);
    bar->addWidget(progress_);
    secondPanel_ = new QLabel(bar);
    secondPanel_->setFixedWidth(50);
    bar->addWidget(secondPanel_);
}

QMdiSubWindow* TMainForm::AddChildWindow(QWidget* child) {
    QMdiSubWindow* sub = mdi_->addSubWindow(child);
    // Closing a subwindow deletes it together with its job database window.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(windowIcon());
    // The window has gone from the frame once its destruction has run; then update.
    connect(sub, &QObject::destroyed, this, &TMainForm::ChildWindowClosed, Qt::QueuedConnection);
    // A title change rebuilds the window list at once, even while the menu is closed.
    connect(child, &QWidget::windowTitleChanged, sub, [this] { RebuildWindowList(); });
    // Only one job database is open at a time: its window fills the frame, so the grid's
    // columns are readable at once. Un-maximised it takes most of the frame.
    sub->resize(mdi_->size() * 0.9);
    sub->showMaximized();
    mdi_->setActiveSubWindow(sub);
    UpdateActions();
    return sub;
}

QList<ChildWindowInfo*> TMainForm::ChildWindows() const {
    QList<ChildWindowInfo*> children;
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        // Subwindows whose widget is not a ChildWindowInfo are skipped, and so are left out of the
        // count and the enabling.
        if (auto* info = dynamic_cast<ChildWindowInfo*>(sub->widget()))
            children << info;
    }
    return children;
}

ChildWindowInfo* TMainForm::ActiveChild() const {
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    return sub ? dynamic_cast<ChildWindowInfo*>(sub->widget()) : nullptr;
}

void TMainForm::UpdateActions() {
    const ChildWindowInfo* child = ActiveChild();
    // The state is read only when there is an active window; otherwise ComputeActionStates
    // receives null together with the window count.
    ActiveChildState state;
    if (child)
        state = ReadActiveChildState(*child);
    const ActionStates a = ComputeActionStates(child ? &state : nullptr, ChildWindows().size());
    for (CommandId id : WindowDependentCommands())
        actions_.at(id)->setEnabled(CommandEnabled(a, id));
    actions_.at(CommandId::HideTree)->setChecked(a.treeDown);
}

void TMainForm::ModifiedChanged(bool) { UpdateActions(); }

void TMainForm::FillHeaderContextMenu(QMenu& menu) {
    // Refreshed first, so the isEnabled checks below see current states.
    UpdateActions();
    for (const ContextMenuItem& item : HeaderContextMenu()) {
        if (item.items.empty()) {
            menu.addAction(actions_.at(item.command));
            continue;
        }
        QMenu* sub = menu.addMenu(Command(item.command).caption);
        bool anyEnabled = false;
        for (CommandId id : item.items) {
            QAction* action = actions_.at(id);
            sub->addAction(action);
            anyEnabled = anyEnabled || action->isEnabled();
        }
        // A submenu is enabled when at least one of its commands is; when none are, the whole
        // submenu is greyed.
        sub->setEnabled(anyEnabled);
    }
}

// Only the stored list changes; the menu shows the entry after the next RefreshRecentMenu.
void TMainForm::AddRecentFile(const QString& fileName) { RecentFileList(settings_).Add(fileName); }

void TMainForm::RefreshRecentMenu() {
    // Removes the entries of the previous build, including its trailing separator.
    for (QAction* action : std::as_const(recentActions_)) {
        fileMenu_->removeAction(action);
        action->deleteLater();
    }
    recentActions_.clear();

    QStringList open;
    for (const ChildWindowInfo* child : ChildWindows())
        open << child->FileName();
    const QFontMetrics metrics(fileMenu_->font());
    const auto width = [&metrics](const QString& s) { return metrics.horizontalAdvance(s); };

    QAction* anchor = recentAnchor_;
    auto insertAfter = [&](QAction* after, QAction* action) {
        const QList<QAction*> current = fileMenu_->actions();
        const qsizetype at = current.indexOf(after);
        // When after is the last action, before is null and insertAction appends at the end.
        QAction* before = at + 1 < current.size() ? current[at + 1] : nullptr;
        fileMenu_->insertAction(before, action);
    };
    for (const RecentFileList::MenuEntry& entry : RecentFileList(settings_).MenuEntries(open)) {
        // The path is shortened in the middle to fit 200 pixels in the menu's font; the full path
        // stays available as the tool tip and the action's data.
        const QString shown = ElideMiddle(entry.path, kRecentPathWidth, width);
        auto* action = new QAction(RecentEntryCaption(entry.number, shown), fileMenu_);
        action->setData(entry.path);
        action->setToolTip(entry.path);
        const QString path = entry.path;
        connect(action, &QAction::triggered, this, [this, path] { RecentFileClick(path); });
        insertAfter(anchor, action);
        recentActions_ << action;
        // Each new entry becomes the anchor, so the entries keep the order given by MenuEntries
        // directly below the placeholder.
        anchor = action;
    }
    // The separator is added only when there is at least one entry, so an empty list leaves no
    // stray line.
    if (!recentActions_.isEmpty()) {
        auto* separator = new QAction(fileMenu_);
        separator->setSeparator(true);
        insertAfter(anchor, separator);
        recentActions_ << separator;
    }
}

bool TMainForm::CheckNoChildOpen() {
    if (ChildWindows().isEmpty())
        return true;
    prompts_.ShowMessage(OneDatabaseMessage(), Prompts::Icon::Warning);
    return false;
}

void TMainForm::RecentFileClick(const QString& path) {
    if (!CheckNoChildOpen())
        return;
    if (CheckFileToOpen(path))
        OpenChildWindow(path, omOpen);
}

bool TMainForm::CheckFileToOpen(const QString& path) {
    if (!QFileInfo::exists(path)) {
        prompts_.ShowMessage(QString::fromUtf8("Az adat nem létezik."), Prompts::Icon::Warning);
        return false;
    }
    // Anything but a free, plain file is refused with its reason (in use, a folder, a FIFO).
    return TJobDatabase::IsDatabaseFree(path, prompts_);
}

TChildForm* TMainForm::OpenChildWindow(const QString& name, TOpenMode mode, const QString& workFileName) {
    auto* child = new TChildForm(*this, prompts_, settings_);
    // A QPointer, because an open that fails may already have deleted the subwindow; sub is then
    // null and nothing further is done with it.
    QPointer<QMdiSubWindow> sub = AddChildWindow(child);
    bool opened = false;
    try {
        opened = child->OpenJobDatabase(name, mode, workFileName);
    } catch (...) {
        delete sub; // a failure that escapes the open frees the window
        throw;
    }
    if (opened)
        return child;
    // The open ran the window's close path; a window that may go goes now.
    if (sub && child->Database().Closed())
        sub->close();
    return nullptr;
}

TChildForm* TMainForm::ActiveChildForm() const {
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    return sub ? qobject_cast<TChildForm*>(sub->widget()) : nullptr;
}

void TMainForm::ShowInvalidDataMessage() {
    prompts_.ShowMessage(TJobDatabase::InvalidDataMessage(), Prompts::Icon::Error);
}

void TMainForm::CreateNewActionExecute() {
    if (!CheckNoChildOpen())
        return;
    // CheckNoChildOpen has just passed, so no windows exist, newCount stays 0 and the name
    // receives the number 1.
    int newCount = 0;
    for (const ChildWindowInfo* child : ChildWindows())
        newCount += child->IsNewDatabase() ? 1 : 0;
    OpenChildWindow(QString::fromUtf8("Új adatbank %1").arg(newCount + 1), omCreate);
}

void TMainForm::OpenDatabaseActionExecute() {
    if (!CheckNoChildOpen())
        return;
    const std::optional<QString> path = prompts_.AskOpenFileName(TJobDatabase::FileFilter());
    if (!path || path->isEmpty())
        return;
    if (!CheckFileToOpen(*path))
        return;
    try {
        OpenChildWindow(*path, omOpen);
    } catch (const std::exception&) {
        ShowInvalidDataMessage();
    }
}

void TMainForm::SaveDatabaseActionExecute() {
    RunOnActiveDatabase([](TChildForm& child) { child.Database().SaveDatabase(); });
}

void TMainForm::SaveAsActionExecute() {
    RunOnActiveDatabase([](TChildForm& child) { child.Database().SaveAsFile(); });
}

void TMainForm::DeleteHeaderActionExecute() {
    RunOnActiveDatabase([](TChildForm& child) { child.DeleteSelectedHeaders(); });
}

void TMainForm::EditHeaderActionExecute() {
    RunOnActiveDatabase([](TChildForm& child) { child.EditCurrentHeader(); });
}

void TMainForm::EditAdressActionExecute() {
    if (!addressBook_)
        return;
    try {
        {
            TAdressForm form(*addressBook_, prompts_, this);
            form.exec();
        }
        addressBook_->Reread();
    } catch (const EAppError& e) {
        prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
    }
}

void TMainForm::AdressExportActionExecute() {
    TChildForm* child = ActiveChildForm();
    // Needs both the address book and an open database connection; without either, nothing
    // happens.
    if (!addressBook_ || !child || !child->Database().Connection())
        return;
    try {
        {
            TBaseUsersForm form(*child->Database().Connection(), *addressBook_, this);
            form.exec();
        }
        // After OK the new customers are offered at once; after a cancel nothing changed.
        addressBook_->Reread();
    } catch (const EAppError& e) {
        prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
    }
}

void TMainForm::HeadersReportActionExecute() {
    RunOnActiveDatabase([this](TChildForm& child) { ShowOverviewReport(child, prompts_); });
}

void TMainForm::GraphicActionExecute(int pageRequest) {
    RunOnActiveDatabase([this, pageRequest](TChildForm& child) {
        const QString headerId = child.CurrentHeaderId();
        DbConnection* connection = child.Database().Connection();
        // Without a current header or a connection, nothing happens.
        if (headerId.isEmpty() || !connection)
            return;
        // The window belongs to the job database window and is gone when it closes.
        OpenGraphicReport(*connection, headerId.toLongLong(), pageRequest, prompts_, &child);
    });
}

void TMainForm::OptionsActionExecute() { optionsForm_->exec(); }

// EAbort ends the command silently and EAppError is shown as a message; other exceptions propagate
// and skip the UpdateActions that follows.
void TMainForm::RunOnActiveDatabase(const std::function<void(TChildForm&)>& command) {
    if (TChildForm* child = ActiveChildForm()) {
        try {
            command(*child);
        } catch (const EAbort&) {
        } catch (const EAppError& e) {
            prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
        }
    }
    UpdateActions();
}

void TMainForm::RecoverOpenedFiles() {
    // Each left-over job database gets its window, even several: the one-database rule is the
    // menu commands' rule. The first failure ends the restore.
    try {
        for (const TOpenedFile& file : ::RecoverOpenedFiles(settings_, prompts_)) {
            // A window that fails to open ends the loop, and any std::exception ends the restore
            // silently.
            if (!OpenChildWindow(file.fileName, omRestore, file.workFileName))
                break;
        }
    } catch (const std::exception&) {
    }
}

// A maximum of 0 (deleting one series) shows an empty bar, not the toolkit's busy animation.
void TMainForm::SetProgressMax(int max) { progress_->setMaximum(std::max(1, max)); }

void TMainForm::SetProgressPosition(int position) {
    progress_->setValue(position);
    // repaint draws at once without waiting for the event loop, so the bar advances while a long
    // task keeps that loop busy.
    statusBar()->repaint();
}

// Moves one step from the current value; SetProgressPosition repaints the bar after each step.
void TMainForm::StepProgress() { SetProgressPosition(progress_->value() + 1); }

void TMainForm::HideTreeActionExecute() {
    // Toggles the tree of the active window; with no active window, only UpdateActions runs.
    if (ChildWindowInfo* child = ActiveChild())
        child->SetTreeVisible(!child->TreeVisible());
    UpdateActions();
}

void TMainForm::AboutActionExecute() {
    TAboutBox box(this);
    box.exec();
}

void TMainForm::RebuildWindowList() {
    for (QAction* action : std::as_const(windowListActions_)) {
        windowMenu_->removeAction(action);
        action->deleteLater();
    }
    windowListActions_.clear();
    const QList<QMdiSubWindow*> subs = mdi_->subWindowList();
    for (int i = 0; i < subs.size(); ++i) {
        QMdiSubWindow* sub = subs[i];
        QString title = sub->windowTitle();
        // Doubling & stops the title from creating a mnemonic: a title of A&B becomes "&1 A&&B",
        // shown as "1 A&B" with 1 as the shortcut key.
        title.replace(QLatin1Char('&'), QLatin1String("&&"));
        auto* action = windowMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(title));
        action->setCheckable(true);
        // Only the current subwindow's entry is checked.
        action->setChecked(sub == mdi_->currentSubWindow());
        connect(action, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
        windowListActions_ << action;
    }
}

// Reached through the queued destroyed signal, after the closed window has left the MDI area's
// list.
void TMainForm::ChildWindowClosed() {
    UpdateActions();
    RefreshRecentMenu();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A running transfer stores into a job database window: the program waits for its end.
    if (transfer_->XxForm().Running()) {
        event->ignore();
        return;
    }
    // Every job database window is asked; the first that refuses keeps the program running.
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        // Closing a window may ask to save; a refusal keeps that window and every window after it
        // open.
        if (!sub->close()) {
            event->ignore();
            UpdateActions();
            return;
        }
    }
    // The layout is saved only once every window has closed and the close is certain.
    SaveWindowLayout();
    event->accept();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Spontaneous shows, such as restoring from minimised, are ignored. The queued call runs after
    // the first show has finished.
    if (!firstShowDone_ && !event->spontaneous())
        QMetaObject::invokeMethod(this, &TMainForm::FirstShown, Qt::QueuedConnection);
}

void TMainForm::FirstShown() {
    // Guards against a second queued call arriving before firstShowDone_ was set.
    if (firstShowDone_)
        return;
    firstShowDone_ = true;
    // Recovery runs before firstShowDone_ can let ApplicationIdle open a waiting file;
    // firstShowDone_ is already set, so a hand-over arriving during the recovery's dialogs may be
    // opened in the meantime.
    RecoverOpenedFiles();
    emit FirstShowDone();
    ScheduleIdle();
}

bool TMainForm::event(QEvent* event) {
    // A modal dialog has closed, or the window has come back: a waiting file may be opened.
    if (event->type() == QEvent::WindowUnblocked || event->type() == QEvent::WindowActivate)
        ScheduleIdle();
    return QMainWindow::event(event);
}

void TMainForm::SetPendingFileName(const QString& fileName) {
    // Overwrites any name that is still waiting.
    pendingFileName_ = fileName;
    ScheduleIdle();
}

void TMainForm::AttachInstance(TUniqueApplication* instance) {
    instance_ = instance;
    connect(instance, &TUniqueApplication::MessageArrived, this, [this] {
        // Every message brings the window forward, including an empty one that only asks for the
        // foreground.
        TakeNextHandOver();
        BringToFront();
    });
}

void TMainForm::TakeNextHandOver() {
    // Empty messages are consumed here without effect. For example, a queue of "", /x/a, /x/b
    // leaves /x/a pending and /x/b queued until ApplicationIdle finishes.
    while (instance_ && pendingFileName_.isEmpty() && instance_->HasMessage())
        pendingFileName_ = instance_->TakeMessage();
    ScheduleIdle();
}

void TMainForm::BringToFront() {
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TMainForm::ScheduleIdle() {
    // At most one timer is outstanding, and none is started when there is no name to open.
    if (idleScheduled_ || pendingFileName_.isEmpty())
        return;
    idleScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        idleScheduled_ = false;
        ApplicationIdle();
    });
}

void TMainForm::ApplicationIdle() {
    // The restore of leftover working copies comes first; a modal dialog keeps the name waiting.
    if (pendingFileName_.isEmpty() || !firstShowDone_ || opening_ || QApplication::activeModalWidget() || !isEnabled())
        return;
    // Neither the one-database rule nor the check for a free file applies here: a file that
    // another program holds fails to copy and its window closes again.
    const QString fileName = std::exchange(pendingFileName_, QString());
    // opening_ stops a re-entrant ApplicationIdle, for example from a WindowActivate event during
    // the open, from starting a second open.
    opening_ = true;
    try {
        OpenChildWindow(fileName, omOpen);
        BringToFront();
    } catch (const std::exception&) {
        ShowInvalidDataMessage();
    }
    opening_ = false;
    // Moves the next queued message into the now-empty pending name, which schedules the next
    // open.
    TakeNextHandOver();
}
