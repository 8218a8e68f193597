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

    // False when the file cannot be held exclusively, after showing why: "Adatok blokkolva
    // (HASZNÁLATBAN)!" when another window or program holds it (or another database program has
    // it open with its write-ahead log beside it), else the cause (no permission, no such file,
    // a FIFO, device or folder, which are refused without waiting on them).
    static bool IsDatabaseFree(const QString& path, Prompts& prompts);

    // The file dialogs' filter of job databases, "Tamvik- Adatok (*.tvd)|*.tvd".
    static QString FileFilter();
    // "HIBA! Érvénytelen adatforma.": a file that is no job database.
    static QString InvalidDataMessage();

    // Takes (true) or releases (false) the exclusive hold on FileName; false when it cannot be
    // taken.
    bool HoldFile(bool hold);
    bool Holding() const { return hold_.Held(); }

    void SetModified(bool modified);
    void SetDatabaseState(TDatabaseState state);

    // The Save command: SaveAsFile for a database without a file, SaveInPlace otherwise.
    void SaveDatabase();
    // Writes the working copy over FileName (through a symbolic link: over the file it names);
    // on failure shows "HIBA! Az adatbank nincs tárolva." with the cause on a second line, and
    // FileName keeps its old content. The hold on the file never lapses: the new file is held
    // before it is renamed into place. A read-only file is not replaced.
    void SaveInPlace();
    // Asks for a file name and writes the working copy there, holding the new file before it is
    // renamed into place and keeping the hold on the window's file until then. Throws
    // EAppError("File ERROR" and the cause on a second line) when writing fails; the file at the
    // chosen path then keeps its old content and the window keeps its file and its hold.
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
    DbQuery UsersQuery;      // "select * from users"
    DbQuery ResultsQuery;    // "select * from results"
    DbQuery PrufParamsQuery; // "select * from PrufParams"
    DbQuery HeadersQuery;    // HeaderQueryLines()

private:
    void OpenSteps(const QString& name, TOpenMode mode);
    // HoldFile(true) for an open; throws EAppError with the reason when it cannot be taken or
    // another database program has the file open.
    void TakeHold();
    // Opens the four queries on a snapshot of the held file (the queries then have no
    // connection until Connect); false, with the queries closed, when that file is not a current
    // job database or cannot be read that way.
    bool ReadQueriesAhead();
    void Connect();
    void CloseConnection();
    void DeleteWorkFile();
    void DiscardWorkFile();
    void AfterClose();
    void WriteTo(const QString& target, FileOps::FileHold& hold);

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

// Takes `hold` on the job database file `path` for a reader or writer of its own (a command that
// copies it); throws EAppError with the same refusal that IsDatabaseFree shows.
void HoldJobDatabaseFile(FileOps::FileHold& hold, const QString& path);

// Throws EAppError("HIBA! Érvénytelen adatforma.") when the connected file is no job database
// (an empty file, another program's database).
void CheckJobDatabase(DbConnection& connection);

// Removes the working copies ("TV*.tmp" in the temp folder, with their journals) that no running
// program holds and no entry of the opened files names: leftovers of a program or command that
// was killed before it had written its entry. Called at the start of the program and of the
// command-line tool. Returns how many were removed.
int RemoveStaleWorkingCopies(const SettingsStore& settings);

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
