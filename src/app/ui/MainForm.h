#pragma once
#include "app/Commands.h"
#include "browser/ui/ChildFrame.h"
#include "jobdb/JobDatabase.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

class ChildWindowInfo;
class Prompts;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class SettingsStore;
class TAddressBook;
class TChildForm;
class TOptionsForm;
class TTransferCommands;
class TUniqueApplication;

// The program's frame window: an MDI frame whose child windows are the open job databases. It
// owns every command, enables them from the state of the active child window, keeps the
// recent-file list and shows the progress of long steps in its status bar. It is the frame of
// its job database windows: they reach it only through TChildFrame.
class TMainForm : public QMainWindow, public TChildFrame {
    Q_OBJECT
public:
    TMainForm(Prompts& prompts, SettingsStore& settings, QWidget* parent = nullptr);
    ~TMainForm() override;

    QAction* Action(CommandId id) const;
    QMdiArea* MdiArea() const { return mdi_; }
    Prompts& UserPrompts() const { return prompts_; }
    SettingsStore& Settings() const { return settings_; }

    // Adds a job database window (a widget implementing ChildWindowInfo) to the frame and
    // makes it active. The main window is told when it has closed.
    QMdiSubWindow* AddChildWindow(QWidget* child);
    QList<ChildWindowInfo*> ChildWindows() const;
    ChildWindowInfo* ActiveChild() const;

    void UpdateActions() override;
    void AddRecentFile(const QString& fileName) override;
    void RefreshRecentMenu() override;
    // The Save command follows the `Modified` flag of the active window.
    void ModifiedChanged(bool modified) override;
    // The entries of HeaderContextMenu() with the main window's commands.
    void FillHeaderContextMenu(QMenu& menu) override;
    // The address book, opened (or created) at the window's creation and kept for the whole run;
    // null when it could not be opened (the reason was shown).
    TAddressBook* AddressBook() override { return addressBook_.get(); }
    // Recent-file entries of the "&Adatok" menu as they stand, newest first.
    QList<QAction*> RecentFileActions() const { return recentActions_; }

    void SetProgressMax(int max) override;
    void SetProgressPosition(int position) override;
    void StepProgress() override;
    QProgressBar* ProgressBar() const { return progress_; }

    // The file handed over on the command line or by a later start, opened at the next idle
    // moment when no modal dialog is open.
    QString PendingFileName() const { return pendingFileName_; }
    void SetPendingFileName(const QString& fileName);
    // Receives the hand-overs of later starts.
    void AttachInstance(TUniqueApplication* instance);

    // The one-database rule of New, Open and the recent-file entries: shows its message and
    // gives false while a job database window is open.
    bool CheckNoChildOpen();
    // Whether the file chosen to open exists and may be opened; otherwise the user is told why.
    bool CheckFileToOpen(const QString& path);

    // Creates a job database window and opens `name` in `mode` in it (omRestore: from the
    // working copy `workFileName`). A window whose open failed has closed again; null then.
    TChildForm* OpenChildWindow(const QString& name, TOpenMode mode, const QString& workFileName = {});
    TChildForm* ActiveChildForm() const;

    // The restore of job databases left open by an unclean end; runs once after the first
    // showing.
    void RecoverOpenedFiles();

    // New and Open as the menu runs them (the Get data command runs them too).
    void CreateNewActionExecute();
    void OpenDatabaseActionExecute();

    // The commands that talk to the instrument, with their progress window and dialogs.
    TTransferCommands& Transfer() const { return *transfer_; }
    // The report options dialog, made with the main window and kept for the whole run; the
    // reports print its fields.
    TOptionsForm& OptionsForm() const { return *optionsForm_; }

signals:
    // The restore of leftover working copies after the first showing has run.
    void FirstShowDone();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    // The main window's size, place and maximised state, kept across starts in the settings.
    void RestoreWindowLayout();
    void SaveWindowLayout();
    void RebuildWindowList();
    void ChildWindowClosed();
    void FirstShown();
    void ScheduleIdle();
    void ApplicationIdle();
    void TakeNextHandOver();
    void BringToFront();

    void SaveDatabaseActionExecute();
    void SaveAsActionExecute();
    // Runs a command of the active job database window and shows its failure.
    void RunOnActiveDatabase(const std::function<void(TChildForm&)>& command);
    void DeleteHeaderActionExecute();
    void EditHeaderActionExecute();
    // The address book window; the address book query is re-read afterwards.
    void EditAdressActionExecute();
    // The import of the active job database's customers into the address book.
    void AdressExportActionExecute();
    void HeadersReportActionExecute();
    // "&Grafikus-Vizsgálat..." (page request 0) and "Grafikus-Jegyzokönyv..." (page request 1): the
    // graphic report window for the current series of the job database window.
    void GraphicActionExecute(int pageRequest);
    void OptionsActionExecute();
    void RecentFileClick(const QString& path);
    void ShowInvalidDataMessage();
    void HideTreeActionExecute();
    void AboutActionExecute();

    Prompts& prompts_;
    SettingsStore& settings_;
    std::unique_ptr<TAddressBook> addressBook_;
    QMdiArea* mdi_ = nullptr;
    TTransferCommands* transfer_ = nullptr;
    TOptionsForm* optionsForm_ = nullptr;
    std::map<CommandId, QAction*> actions_;
    QMenu* fileMenu_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QAction* recentAnchor_ = nullptr;
    QList<QAction*> recentActions_;
    QList<QAction*> windowListActions_;
    QProgressBar* progress_ = nullptr;
    QLabel* secondPanel_ = nullptr;
    QString pendingFileName_;
    QPointer<TUniqueApplication> instance_;
    bool firstShowDone_ = false;
    bool idleScheduled_ = false;
    bool opening_ = false; // a handed-over file is being opened
};
