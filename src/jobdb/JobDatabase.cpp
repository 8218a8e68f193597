#include "jobdb/JobDatabase.h"

#include "common/Paths.h"
#include "common/Prompts.h"
#include "common/SettingsStore.h"
#include "jobdb/SchemaScripts.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {
const QString kBlocked = QStringLiteral("Adatok blokkolva (HASZNÁLATBAN)!");
const QString kNotSaved = QStringLiteral("HIBA! Az adatbank nincs tárolva.");
const QString kFileError = QStringLiteral("File ERROR");
const QString kFilter = QStringLiteral("Tamvik- Adatok (*.tvd)|*.tvd");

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
} // namespace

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
      PrufParamsQuery(nullptr, {QStringLiteral("select * from PrufParams")}),
      HeadersQuery(nullptr, HeaderQueryLines()), prompts_(prompts), host_(host), settings_(settings) {}

TJobDatabase::~TJobDatabase() { CloseConnection(); }

QString TJobDatabase::Caption() const {
    return state_ == jsRestored ? fileName_ + QStringLiteral(" (Helyreállított)") : fileName_;
}

bool TJobDatabase::IsDatabaseFree(const QString& path, Prompts& prompts) {
    FileOps::FileHold probe;
    if (probe.Acquire(path))
        return true;
    prompts.ShowMessage(kBlocked, Prompts::Icon::Error);
    return false;
}

bool TJobDatabase::HoldFile(bool hold) {
    if (!hold) {
        hold_.Release();
        return true;
    }
    return hold_.Acquire(fileName_);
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
    fileName_ = name;
    host_.CaptionChanged(Caption());
    switch (mode) {
    case omCreate:
        workFileName_ = FileOps::ReserveUniqueFile(Paths::TempDir(), QStringLiteral("TV"), QStringLiteral(".tmp"));
        SetDatabaseState(jsNew);
        Connect();
        SchemaScripts::CreateSchema(*command_, prompts_);
        SetModified(true);
        break;
    case omOpen:
        SetDatabaseState(jsOpened);
        // The hold comes before the copy, so that nobody replaces the file while it is copied;
        // a file another program holds cannot be opened.
        if (!HoldFile(true))
            throw EAppError(kBlocked);
        FileOps::RemoveStaleTempFiles(fileName_);
        workFileName_ = FileOps::ReserveUniqueFile(Paths::TempDir(), QStringLiteral("TV"), QStringLiteral(".tmp"));
        FileOps::CopyFileContents(fileName_, workFileName_);
        Connect();
        SetModified(false);
        break;
    case omRestore:
        SetDatabaseState(jsRestored);
        openedEntry_ = fileName_;
        Connect();
        if (QFileInfo::exists(fileName_)) {
            if (!HoldFile(true))
                throw EAppError(kBlocked);
        } else {
            SetDatabaseState(jsNew);
        }
        SetModified(true);
        break;
    }
    if (mode == omOpen && SchemaScripts::CheckVersion(*connection_, *command_, prompts_))
        SetModified(true);

    host_.StepProgress();
    UsersQuery.Open();
    host_.StepProgress();
    ResultsQuery.Open();
    host_.StepProgress();
    PrufParamsQuery.Open();
    host_.StepProgress();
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

void TJobDatabase::WriteTo(const QString& target) {
    if (!connection_)
        throw EAppError(kFileError);
    FileOps::WriteFileAtomically(target, [this](int fd) { connection_->CopyFileTo(fd); });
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
    const QString backup = FileOps::ChangeFileExt(fileName_, QStringLiteral(".~bak"));
    QFile::remove(backup);
    if (Holding())
        FileOps::RemoveStaleTempFiles(fileName_);
    HoldFile(false);
    try {
        // The backup is a second name of the old file (a copy where the file system has no
        // links); the file itself keeps its old content until the new one replaces it whole.
        if (QFileInfo::exists(fileName_) &&
            ::link(QFile::encodeName(fileName_).constData(), QFile::encodeName(backup).constData()) != 0 &&
            !QFile::copy(fileName_, backup))
            throw EAppError(kNotSaved);
        WriteTo(fileName_);
    } catch (const std::exception&) {
        QFile::remove(backup);
        HoldFile(true);
        prompts_.ShowMessage(kNotSaved, Prompts::Icon::Error);
        return;
    }
    HoldFile(true);
    QFile::remove(backup);
    SetModified(false);
    SetDatabaseState(jsOpened);
    saveFailed_ = false;
}

void TJobDatabase::SaveAsFile() {
    const std::optional<QString> chosen = prompts_.AskSaveFileName(fileName_, kFilter, QStringLiteral("tvd"));
    if (!chosen || chosen->isEmpty()) {
        saveFailed_ = true;
        return;
    }
    const QString target = QFileInfo(*chosen).absoluteFilePath();
    HoldFile(false);
    try {
        // A file at the chosen path that another window or program holds is not replaced.
        FileOps::FileHold targetHold;
        if (target != fileName_ && QFileInfo::exists(target) && !targetHold.Acquire(target))
            throw EAppError(kFileError);
        WriteTo(target);
    } catch (const std::exception&) {
        if (state_ != jsNew)
            HoldFile(true);
        throw EAppError(kFileError);
    }
    fileName_ = target;
    // The entry for the restore follows the file, so that a restore never writes this
    // database's content over the file the window was opened with.
    if (!openedEntry_.isEmpty() && openedEntry_ != fileName_) {
        settings_.DeleteValue(SettingsKeys::OpenedFiles, openedEntry_);
        settings_.SetValue(SettingsKeys::OpenedFiles, fileName_, workFileName_);
        openedEntry_ = fileName_;
    }
    HoldFile(true);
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
