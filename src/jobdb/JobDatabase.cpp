#include "jobdb/JobDatabase.h"

#include "common/Paths.h"
#include "common/Prompts.h"
#include "common/SettingsStore.h"
#include "jobdb/SchemaScripts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <thread>

namespace {
const QString kBlocked = FileOps::InUseMessage();
const QString kNotSaved = QStringLiteral("HIBA! Az adatbank nincs tárolva.");
const QString kFileError = QStringLiteral("File ERROR");

// Hourglass and progress bar of an open; both are reset on every way out.
class OpenProgress {
public:
    explicit OpenProgress(TJobDatabaseHost& host) : host_(host) {
        host_.SetBusy(true);
        host_.SetProgressMax(7);
        host_.SetProgressPosition(1);
    }
    ~OpenProgress() {
        host_.SetProgressPosition(0);
        host_.SetBusy(false);
    }
    OpenProgress(const OpenProgress&) = delete;
    OpenProgress& operator=(const OpenProgress&) = delete;

private:
    TJobDatabaseHost& host_;
};

class Busy {
public:
    explicit Busy(TJobDatabaseHost& host) : host_(host) { host_.SetBusy(true); }
    ~Busy() { host_.SetBusy(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    TJobDatabaseHost& host_;
};

bool Exists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

// Copies a file on a thread of its own; the copy's failure is thrown again by Finish. The thread
// is waited for on every way out.
class BackgroundCopy {
public:
    BackgroundCopy(const QString& from, const QString& to)
        : thread_([this, from, to] {
              try {
                  FileOps::CopyFileContents(from, to);
              } catch (...) {
                  failure_ = std::current_exception();
              }
          }) {}
    ~BackgroundCopy() {
        if (thread_.joinable())
            thread_.join();
    }
    BackgroundCopy(const BackgroundCopy&) = delete;
    BackgroundCopy& operator=(const BackgroundCopy&) = delete;
    void Finish() {
        thread_.join();
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    std::exception_ptr failure_;
    std::thread thread_; // last: it starts when everything it uses exists
};

// The message of a failed save: the design's text and, on a line of its own, the cause.
QString WithReason(const QString& message, const std::exception& e) {
    const auto* app = dynamic_cast<const EAppError*>(&e);
    const QString reason = app ? app->message() : QString::fromLocal8Bit(e.what());
    return reason.isEmpty() || reason == message ? message : message + QLatin1Char('\n') + reason;
}
} // namespace

void CheckJobDatabase(DbConnection& connection) {
    // Every version of the schema has these tables; an empty file (which the engine takes for an
    // empty database) and any other database lack them.
    const int found = connection
                          .SelectValue(QStringLiteral("select count(*) from sqlite_master where type = 'table' and "
                                                      "lower(name) in ('users', 'headers', 'data', 'sysinfo')"))
                          .toInt();
    if (found != 4)
        throw EAppError(TJobDatabase::InvalidDataMessage());
}

int RemoveStaleWorkingCopies(const SettingsStore& settings) {
    QSet<QString> named;
    for (const QString& name : settings.ValueNames(SettingsKeys::OpenedFiles))
        named.insert(QFileInfo(settings.Value(SettingsKeys::OpenedFiles, name)).fileName());
    QDir temp(Paths::TempDir());
    int removed = 0;
    for (const QString& name : temp.entryList({QStringLiteral("TV*.tmp")}, QDir::Files | QDir::System)) {
        if (named.contains(name))
            continue;
        const QString path = temp.filePath(name);
        // A working copy that a running program holds is in use; one that nobody holds is left
        // over by a program that ended without closing it. It goes while it is held here.
        FileOps::FileHold hold;
        if (!hold.Acquire(path))
            continue;
        if (QFile::remove(path))
            ++removed;
        QFile::remove(path + QStringLiteral("-journal"));
    }
    return removed;
}

QStringList HeaderQueryLines() {
    QStringList lines(24);
    lines[0] = QStringLiteral("select  headers.header_id, headers.head_date, headers.project_number,");
    lines[1] = QStringLiteral("headers.user_id, headers.comment, ");
    lines[2] = QStringLiteral("headers.param_id, headers.result_id, ");
    lines[3] = QStringLiteral("users.name, users.PLZ, users.ORT, users.street, prufparams.m_param_id");
    lines[4] = QStringLiteral("from headers, users, prufparams");
    lines[5] = QStringLiteral("where headers.user_id = users.user_id");
    lines[6] = QStringLiteral("and headers.param_id=prufparams.param_id");
    lines[HeaderQueryOrderLine] = QStringLiteral("order by head_date, name, street, PLZ");
    return lines;
}

TJobDatabase::TJobDatabase(Prompts& prompts, TJobDatabaseHost& host, SettingsStore& settings)
    : UsersQuery(nullptr, {QStringLiteral("select * from users")}),
      ResultsQuery(nullptr, {QStringLiteral("select * from results")}),
      PrufParamsQuery(nullptr, {QStringLiteral("select * from PrufParams")}), HeadersQuery(nullptr, HeaderQueryLines()),
      prompts_(prompts), host_(host), settings_(settings) {}

TJobDatabase::~TJobDatabase() { CloseConnection(); }

QString TJobDatabase::Caption() const {
    return state_ == jsRestored ? fileName_ + QStringLiteral(" (Helyreállított)") : fileName_;
}

void HoldJobDatabaseFile(FileOps::FileHold& hold, const QString& path) {
    // In use gives the lock message; anything else (no permission, a FIFO, a folder) its cause.
    if (!hold.Acquire(path))
        throw EAppError(hold.Refusal());
    // Another database program that has the file open in write-ahead-log mode ignores the hold,
    // and part of the data is in its log: the file is in use all the same.
    if (FileOps::HasForeignLog(FileOps::ResolveLinks(path))) {
        hold.Release();
        throw EAppError(kBlocked);
    }
}

QString TJobDatabase::FileFilter() { return QStringLiteral("Tamvik- Adatok (*.tvd)|*.tvd"); }

QString TJobDatabase::InvalidDataMessage() { return QStringLiteral("HIBA! Érvénytelen adatforma."); }

bool TJobDatabase::IsDatabaseFree(const QString& path, Prompts& prompts) {
    FileOps::FileHold probe;
    try {
        HoldJobDatabaseFile(probe, path);
        return true;
    } catch (const EAppError& e) {
        prompts.ShowMessage(e.message(), Prompts::Icon::Error);
        return false;
    }
}

bool TJobDatabase::HoldFile(bool hold) {
    if (!hold) {
        hold_.Release();
        return true;
    }
    return hold_.Acquire(fileName_);
}

void TJobDatabase::TakeHold() {
    try {
        HoldJobDatabaseFile(hold_, fileName_);
    } catch (const EAppError& e) {
        // In use and a missing file close the window without a further message, as the design
        // has it; any other cause (no permission, a FIFO or device) is shown, because nothing
        // else would tell the user why the window closed again.
        if (!hold_.RefusedInUse() && hold_.RefusalError() != ENOENT && e.message() != kBlocked)
            prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
        throw;
    }
}

void TJobDatabase::SetModified(bool modified) {
    modified_ = modified;
    host_.ModifiedChanged(modified);
}

void TJobDatabase::SetDatabaseState(TDatabaseState state) {
    state_ = state;
    host_.CaptionChanged(Caption());
}

bool TJobDatabase::OpenJobDatabase(const QString& name, TOpenMode mode) {
    {
        OpenProgress progress(host_);
        try {
            OpenSteps(name, mode);
            return true;
        } catch (const EAppError& e) {
            lastOpenError_ = e.message();
        } catch (const std::exception& e) {
            lastOpenError_ = QString::fromLocal8Bit(e.what());
        }
    }
    // A working copy that could not be restored may hold the only copy of the user's changes:
    // it is kept under the discarded name instead of being deleted.
    restoreFailed_ = mode == omRestore;
    TryClose();
    return false;
}

void TJobDatabase::OpenSteps(const QString& name, TOpenMode mode) {
    bool queriesRead = false;
    fileName_ = name;
    host_.CaptionChanged(Caption());
    switch (mode) {
    case omCreate:
        workFileName_ =
            FileOps::ReserveUniqueFile(Paths::TempDir(), QStringLiteral("TV"), QStringLiteral(".tmp"), &workHold_);
        SetDatabaseState(jsNew);
        Connect();
        SchemaScripts::CreateSchema(*command_, prompts_);
        SetModified(true);
        break;
    case omOpen:
        SetDatabaseState(jsOpened);
        // The hold comes before the copy, so that nobody replaces the file while it is copied;
        // a file another program holds cannot be opened.
        TakeHold();
        FileOps::RemoveStaleTempFiles(FileOps::ResolveLinks(fileName_));
        if (FileOps::RecoverInterruptedSave(FileOps::ResolveLinks(fileName_)))
            prompts_.ShowMessage(QStringLiteral("A fájl legutóbbi mentése nem fejeződött be; a mentés előtti "
                                                "tartalma visszaállt: %1")
                                     .arg(fileName_),
                                 Prompts::Icon::Warning);
        workFileName_ =
            FileOps::ReserveUniqueFile(Paths::TempDir(), QStringLiteral("TV"), QStringLiteral(".tmp"), &workHold_);
        {
            // While the working copy is made, the window's queries are read from the held file
            // itself (see ReadQueriesAhead), so that the two take the time of the longer one.
            BackgroundCopy copy(fileName_, workFileName_);
            queriesRead = ReadQueriesAhead();
            copy.Finish();
        }
        try {
            Connect();
            CheckJobDatabase(*connection_);
        } catch (const EDbError& e) {
            // The engine's "file is not a database" is the design's invalid data; other engine
            // failures (input/output errors) keep their own text.
            if ((e.code() & 0xff) == SQLITE_NOTADB)
                throw EAppError(InvalidDataMessage());
            throw;
        }
        SetModified(false);
        break;
    case omRestore:
        SetDatabaseState(jsRestored);
        openedEntry_ = fileName_;
        Connect();
        if (QFileInfo::exists(fileName_)) {
            TakeHold();
        } else {
            SetDatabaseState(jsNew);
        }
        SetModified(true);
        break;
    }
    if (mode == omOpen && !queriesRead && SchemaScripts::CheckVersion(*connection_, *command_, prompts_))
        SetModified(true);

    // Queries read ahead hold the rows the working copy has; they move to its connection (Connect).
    host_.StepProgress();
    if (!queriesRead)
        UsersQuery.Open();
    host_.StepProgress();
    if (!queriesRead)
        ResultsQuery.Open();
    host_.StepProgress();
    if (!queriesRead)
        PrufParamsQuery.Open();
    host_.StepProgress();
    if (!queriesRead)
        HeadersQuery.Open();
    host_.HeaderQueryOpened(HeadersQuery.RecordCount() > 0);
    host_.UpdateActions();
    host_.StepProgress();
    host_.RebuildTree(QString());
    host_.StepProgress();

    settings_.SetValue(SettingsKeys::OpenedFiles, fileName_, workFileName_);
    openedEntry_ = fileName_;
    host_.RefreshRecentMenu();
}

bool TJobDatabase::ReadQueriesAhead() {
    const std::array<DbQuery*, 4> queries{&UsersQuery, &ResultsQuery, &PrufParamsQuery, &HeadersQuery};
    try {
        // The held file's bytes are the ones its copy gets. Only a current, valid job database is
        // read here; anything else (another version, no job database, a file the engine cannot
        // read without its journal) is left to the working copy, where the usual checks and
        // questions follow, and nothing is shown here.
        DbConnection file(fileName_, DbConnection::Access::Snapshot);
        CheckJobDatabase(file);
        if (!SchemaScripts::IsCurrentVersion(file))
            return false;
        for (DbQuery* q : queries) {
            q->SetConnection(&file);
            q->Open();
            q->SetConnection(nullptr);
        }
        return true;
    } catch (const std::exception&) {
        for (DbQuery* q : queries) {
            q->Close();
            q->SetConnection(nullptr);
        }
        return false;
    }
}

void TJobDatabase::Connect() {
    // The hold on the working copy tells a restore in another instance that it is in use.
    if (!workHold_.Acquire(workFileName_))
        throw EAppError(kBlocked);
    connection_ = std::make_unique<DbConnection>(workFileName_);
    command_ = std::make_unique<DbCommand>(*connection_);
    for (DbQuery* q : {&UsersQuery, &ResultsQuery, &PrufParamsQuery, &HeadersQuery})
        q->SetConnection(connection_.get());
}

void TJobDatabase::CloseConnection() {
    for (DbQuery* q : {&UsersQuery, &ResultsQuery, &PrufParamsQuery, &HeadersQuery}) {
        q->Close();
        q->SetConnection(nullptr);
    }
    command_.reset();
    connection_.reset();
    workHold_.Release();
}

void TJobDatabase::DeleteWorkFile() {
    if (workFileName_.isEmpty())
        return;
    QFile::remove(workFileName_);
    QFile::remove(workFileName_ + QStringLiteral("-journal"));
}

void TJobDatabase::DiscardWorkFile() {
    if (workFileName_.isEmpty() || !QFileInfo::exists(workFileName_))
        return;
    const QString discarded = FileOps::ChangeFileExt(workFileName_, QStringLiteral(".TV~"));
    ::rename(QFile::encodeName(workFileName_).constData(), QFile::encodeName(discarded).constData());
}

void TJobDatabase::WriteTo(const QString& target, FileOps::FileHold& hold) {
    if (!connection_)
        throw EAppError(kFileError);
    FileOps::SaveHeldFile(target, hold, [this](int fd) { connection_->CopyFileTo(fd); });
}

void TJobDatabase::SaveDatabase() {
    Busy busy(host_);
    if (state_ == jsNew)
        SaveAsFile();
    else
        SaveInPlace();
}

void TJobDatabase::SaveInPlace() {
    saveFailed_ = true;
    try {
        // Through a symbolic link the file it names is written, and the link stays.
        const QString target = FileOps::ResolveLinks(fileName_);
        // The hold is kept all the way: the new file is held before it takes the file's place.
        if (!Holding() && QFileInfo::exists(target) && !HoldFile(true))
            throw EAppError(hold_.Refusal());
        FileOps::RemoveStaleTempFiles(target);
        WriteTo(target, hold_);
    } catch (const std::exception& e) {
        prompts_.ShowMessage(WithReason(kNotSaved, e), Prompts::Icon::Error);
        return;
    }
    SetModified(false);
    SetDatabaseState(jsOpened);
    saveFailed_ = false;
}

void TJobDatabase::SaveAsFile() {
    const std::optional<QString> chosen = prompts_.AskSaveFileName(fileName_, FileFilter(), QStringLiteral("tvd"));
    if (!chosen || chosen->isEmpty()) {
        saveFailed_ = true;
        return;
    }
    const QString target = QFileInfo(*chosen).absoluteFilePath();
    const QString writeTarget = FileOps::ResolveLinks(target);
    const bool sameFile = state_ != jsNew && writeTarget == FileOps::ResolveLinks(fileName_);
    try {
        // A file at the chosen path that another window or program holds is not replaced; the
        // window's own file stays held until the new one is held in its place.
        FileOps::FileHold targetHold;
        FileOps::FileHold& hold = sameFile ? hold_ : targetHold;
        if (!sameFile && QFileInfo::exists(writeTarget) && !targetHold.Acquire(writeTarget))
            throw EAppError(targetHold.Refusal());
        WriteTo(writeTarget, hold);
        if (!sameFile)
            hold_ = std::move(targetHold);
    } catch (const std::exception& e) {
        throw EAppError(WithReason(kFileError, e));
    }
    fileName_ = target;
    // The entry for the restore follows the file, so that a restore never writes this
    // database's content over the file the window was opened with.
    if (!openedEntry_.isEmpty() && openedEntry_ != fileName_) {
        settings_.DeleteValue(SettingsKeys::OpenedFiles, openedEntry_);
        settings_.SetValue(SettingsKeys::OpenedFiles, fileName_, workFileName_);
        openedEntry_ = fileName_;
    }
    SetModified(false);
    SetDatabaseState(jsOpened);
    saveFailed_ = false;
}

bool TJobDatabase::ConfirmClose() {
    auto closeKeeping = [this](bool discard) {
        CloseConnection();
        if (discard || restoreFailed_)
            DiscardWorkFile();
        else
            DeleteWorkFile();
        return true;
    };
    auto saveThenClose = [&]() {
        try {
            SaveDatabase();
        } catch (const EAppError& e) {
            prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
            return false;
        }
        if (saveFailed_)
            return false;
        return closeKeeping(false);
    };
    if (!modified_)
        return closeKeeping(false);
    switch (prompts_.Ask(QStringLiteral("Adatok %1 tárolása?").arg(fileName_), Prompts::Icon::Confirmation,
                         Prompts::Buttons::YesNoCancel)) {
    case Prompts::Answer::Yes: return saveThenClose();
    case Prompts::Answer::No:
        switch (prompts_.Ask(QStringLiteral("\"%1\" adatok mentés nélkül bezárásra kerülnek.\n"
                                            "Minden változás visszavonhatatlanul elveszik.\n"
                                            "Tényleg ezt akarja?\n\n"
                                            "IGEN\t- a megváltoztatott adatok elvesznek\n"
                                            "NEM\t- változtatásokat mentse")
                                 .arg(fileName_),
                             Prompts::Icon::Confirmation, Prompts::Buttons::YesNoCancel)) {
        case Prompts::Answer::Yes: return closeKeeping(true);
        case Prompts::Answer::No: return saveThenClose();
        default: return false;
        }
    default: return false;
    }
}

bool TJobDatabase::TryClose() {
    if (closed_)
        return true;
    if (!ConfirmClose())
        return false;
    AfterClose();
    closed_ = true;
    return true;
}

void TJobDatabase::AfterClose() {
    if (!openedEntry_.isEmpty())
        settings_.DeleteValue(SettingsKeys::OpenedFiles, openedEntry_);
    host_.AddRecentFile(fileName_);
    host_.RefreshRecentMenu();
    HoldFile(false);
}

std::vector<TOpenedFile> LeftOpenedFiles(const SettingsStore& settings) {
    std::vector<TOpenedFile> left;
    for (const QString& name : settings.ValueNames(SettingsKeys::OpenedFiles)) {
        const QString work = settings.Value(SettingsKeys::OpenedFiles, name);
        if (!Exists(work))
            continue;
        // A working copy that a running window holds is not left over.
        FileOps::FileHold probe;
        if (!probe.Acquire(work))
            continue;
        left.push_back({name, work});
    }
    return left;
}

std::vector<TOpenedFile> RecoverOpenedFiles(const SettingsStore& settings, Prompts& prompts) {
    std::vector<TOpenedFile> left = LeftOpenedFiles(settings);
    if (!left.empty())
        prompts.ShowMessage(QStringLiteral("A program nem szabályosan volt bezárva. Adatok ujra helyreállítva."),
                            Prompts::Icon::Information);
    return left;
}
