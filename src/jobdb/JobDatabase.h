#pragma once
#include "jobdb/DbConnection.h"
#include "jobdb/DbQuery.h"
#include "jobdb/FileOps.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Prompts;
class SettingsStore;

enum TDatabaseState { jsOpened, jsNew, jsRestored };
enum TOpenMode { omCreate, omOpen, omRestore };

// What a job database window's file logic tells the windows around it. The main window and the
// job database window implement it; every call has an empty default, so a headless user (the
// cli, tests) overrides only what it needs.
class TJobDatabaseHost {
public:
    virtual ~TJobDatabaseHost() = default;
    // Hourglass cursor on (true) and off (false), strictly paired.
    virtual void SetBusy(bool /*busy*/) {}
    // The main window's status-bar progress bar.
    virtual void SetProgressMax(int /*max*/) {}
    virtual void SetProgressPosition(int /*position*/) {}
    virtual void StepProgress() {}
    // The recent-file list of the main window.
    virtual void AddRecentFile(const QString& /*fileName*/) {}
    virtual void RefreshRecentMenu() {}
    // `Modified` changed: the Save command follows it when this window is the active one.
    virtual void ModifiedChanged(bool /*modified*/) {}
    // The main window updates the enabled states of its commands.
    virtual void UpdateActions() {}
    // The caption of the window changed (FileName or DatabaseState).
    virtual void CaptionChanged(const QString& /*caption*/) {}
    // The header query was opened: the grid is enabled exactly when it has rows.
    virtual void HeaderQueryOpened(bool /*hasRows*/) {}
    // Rebuild the series tree and select the group of the series (empty: "Összes").
    virtual void RebuildTree(const QString& /*headerId*/) {}
};

// The header query of a job database window: 24 lines; line 10 is the filter line of the
// series tree, line 15 the order line of the grid.
QStringList HeaderQueryLines();
inline constexpr int HeaderQueryFilterLine = 10;
inline constexpr int HeaderQueryOrderLine = 15;

// The file state and the file operations of one job database window: the working copy and its
// connection, the hold on the job database file, open in the three modes, save, save as, the
// close confirmation and the list of opened files that a restore after an unclean end reads.
// Questions and messages go through `Prompts`; everything the windows show goes to the host.
// Used on the user-interface thread; the receive thread may use Connection() and Command() while
// the user-interface thread waits for it.
class TJobDatabase {
public:
    TJobDatabase(Prompts& prompts, TJobDatabaseHost& host, SettingsStore& settings);
    // Releases the connection and the hold. A window that goes without an allowed close (the
    // program is ending abnormally) leaves its working copy and its entry for the restore.
    ~TJobDatabase();
    TJobDatabase(const TJobDatabase&) = delete;
    TJobDatabase& operator=(const TJobDatabase&) = delete;

    // Opens the job database `name` in `mode` (for omRestore set WorkFileName first). Returns
    // true when it is open. On failure the window's close path has run (ConfirmClose and the
    // steps after an allowed close); Closed() says whether the window may now go, and
    // LastOpenError() holds the reason (not shown: the dialogs on the way are the only messages).
    bool OpenJobDatabase(const QString& name, TOpenMode mode);

    // False (after showing "Adatok blokkolva (HASZNÁLATBAN)!") when the file cannot be held
    // exclusively: another window or program holds it, or it cannot be opened.
    static bool IsDatabaseFree(const QString& path, Prompts& prompts);

    // Takes (true) or releases (false) the exclusive hold on FileName; false when it cannot be
    // taken.
    bool HoldFile(bool hold);
    bool Holding() const { return hold_.Held(); }

    void SetModified(bool modified);
    void SetDatabaseState(TDatabaseState state);

    // The Save command: SaveAsFile for a database without a file, SaveInPlace otherwise.
    void SaveDatabase();
    // Writes the working copy over FileName; on failure shows "HIBA! Az adatbank nincs tárolva."
    // and FileName keeps its old content.
    void SaveInPlace();
    // Asks for a file name and writes the working copy there. Throws EAppError("File ERROR")
    // when writing fails; the file at the chosen path then keeps its old content.
    void SaveAsFile();

    // Whether the window may close, asking the user when there are unsaved changes; when it may,
    // the connection is closed and the working copy deleted (or kept as ".TV~" when the user
    // discards the changes).
    bool ConfirmClose();
    // ConfirmClose and, when the close is allowed, what follows it: the entry of the opened
    // files is removed, the file joins the recent-file list and the hold is released.
    bool TryClose();
    bool Closed() const { return closed_; }

    const QString& FileName() const { return fileName_; }
    const QString& WorkFileName() const { return workFileName_; }
    void SetWorkFileName(const QString& path) { workFileName_ = path; }
    bool Modified() const { return modified_; }
    TDatabaseState DatabaseState() const { return state_; }
    bool SaveFailed() const { return saveFailed_; }
    QString Caption() const;
    const QString& LastOpenError() const { return lastOpenError_; }

    // The connection to the working copy and the window's command object (null when closed).
    DbConnection* Connection() const { return connection_.get(); }
    DbCommand* Command() const { return command_.get(); }
    // The window's queries, opened with the database.
    DbQuery UsersQuery;     // "select * from users"
    DbQuery ResultsQuery;   // "select * from results"
    DbQuery PrufParamsQuery; // "select * from PrufParams"
    DbQuery HeadersQuery;   // HeaderQueryLines()

private:
    void OpenSteps(const QString& name, TOpenMode mode);
    void Connect();
    void CloseConnection();
    void DeleteWorkFile();
    void DiscardWorkFile();
    void AfterClose();
    void WriteTo(const QString& target);

    Prompts& prompts_;
    TJobDatabaseHost& host_;
    SettingsStore& settings_;
    QString fileName_;
    QString workFileName_;
    QString openedEntry_; // name of this window's entry among the opened files
    bool modified_ = false;
    TDatabaseState state_ = jsNew;
    bool saveFailed_ = true;
    bool closed_ = false;
    bool restoreFailed_ = false;
    QString lastOpenError_;
    FileOps::FileHold hold_;
    FileOps::FileHold workHold_;
    std::unique_ptr<DbConnection> connection_;
    std::unique_ptr<DbCommand> command_;
};

// One job database left open by an unclean end of the program.
struct TOpenedFile {
    QString fileName;
    QString workFileName;
};

// The entries of the opened files whose working copy still exists, in the order the store lists
// them. Entries whose working copy is gone stay in the store and are not returned.
std::vector<TOpenedFile> LeftOpenedFiles(const SettingsStore& settings);

// The restore at program start: when job databases were left open, shows "A program nem
// szabályosan volt bezárva. Adatok ujra helyreállítva." and returns them; the main window then
// opens a window for each (WorkFileName set, OpenJobDatabase with omRestore), stopping silently
// at the first failure.
std::vector<TOpenedFile> RecoverOpenedFiles(const SettingsStore& settings, Prompts& prompts);
