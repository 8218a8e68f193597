#pragma once
// Storing a received transfer in the job database of the active window: one headers row and one
// data row per sample for every series, each series in a transaction of its own. A series that
// cannot be stored is rolled back, written to a rescue file and named in the transfer log; the
// other series are stored all the same.
#include "device/XxDatas.h"
#include "device/XxThreads.h"
#include "jobdb/DbConnection.h"
#include "jobdb/StoreStatus.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class TJobDatabase;
class TJobDatabaseHost;

// The job database window a transfer is stored into: its connection and command object, used by
// the storing thread while the window's own thread waits, and the two steps after storing that
// touch the window, which run on the window's thread.
class TStoreTarget {
public:
    virtual ~TStoreTarget() = default;
    virtual DbConnection& Connection() = 0;
    virtual DbCommand& Command() = 0;
    virtual void SetModified(bool modified) = 0;
    // Rebuilds the series tree and selects the group of the series `headerId` (empty: "Összes").
    virtual void RebuildTree(const QString& headerId) = 0;
    // An object living on the window's user-interface thread; null when there is none (the
    // headless companion), and the two window steps then run on the storing thread.
    virtual QObject* UiContext() const { return nullptr; }
};

// A job database (its file state and connection) with the host that shows its tree, as a target.
class TJobDatabaseStoreTarget : public TStoreTarget {
public:
    TJobDatabaseStoreTarget(TJobDatabase& database, TJobDatabaseHost& host, QObject* uiContext = nullptr)
        : database_(database), host_(host), uiContext_(uiContext) {}
    // Throw EAppError when the job database is not open.
    DbConnection& Connection() override;
    DbCommand& Command() override;
    void SetModified(bool modified) override;
    void RebuildTree(const QString& headerId) override;
    QObject* UiContext() const override { return uiContext_; }

private:
    TJobDatabase& database_;
    TJobDatabaseHost& host_;
    QObject* uiContext_;
};

// The statements sent to the engine, exactly as written.
namespace StoreStatements {
inline const QString TestKindLookup =
    QStringLiteral("Select param_id from prufParams where m_param_id=:m_param_id and g_param_id=:g_param_id");
inline const QString HeaderInsert =
    QStringLiteral("insert into headers (head_date, user_id, param_id, time_soll, time_ist, press_soll, "
                   "lost_quant, tunit_id, punit_id, line1, line2, line3, line4, project_number, RDM, RLaenge, "
                   "WRefill, PKritIST, PKritSOLL) values (:date, '{00000000-0000-0000-0000-000000000000}', "
                   ":param_id, :time_soll, :time_ist, :press_soll, :lost_quant, :tunit_id, :punit_id, :line1, "
                   ":line2, :line3, :line4, :project_number, :RDM,:RLaenge, :WRefill, :PKritIST, :PKritSOLL)");
inline const QString KeyReadBack = QStringLiteral("select @@identity");
inline const QString SampleInsert =
    QStringLiteral("insert into data (header_id, time_value, press_value, temp_value) values (:header_id, "
                   ":time_value, :press_value, :temp_value)");
} // namespace StoreStatements

// The values of a series computed for its headers row; each throws EConvertError when a text
// is not a number or the date or time it spells does not exist.
namespace StoreValues {
// Start of the series: 2000 + Year, Month, Day, Hour, Minute, second 0.
double HeadDate(const TXxTable& table);
// A duration: hours above 23 become whole days.
double Duration(const QByteArray& hours, const QByteArray& minutes, const QByteArray& seconds);
// Seconds between two samples: Interval minutes x 60, rounded to whole seconds, halves to even.
qint64 IntervalSeconds(const TXxTable& table);
// A unit code: the one digit becomes the small integer it spells; anything else fails.
int UnitCode(char code);
// The vacuum tests, whose pressures are stored with the sign changed.
bool IsVacuumMode(char masTP);
} // namespace StoreValues

// The status operations of a receive thread, for storing during its hand-over.
class TThreadStoreStatus : public TStoreStatus {
public:
    explicit TThreadStoreStatus(TXxThread& thread) : thread_(thread) {}
    void AddLogLine(const QString& text) override { thread_.AddLogLine(text); }
    void SetLineIcon(TXxLineIcon icon) override { thread_.SetLineIcon(icon); }
    // Storing reports the progress after every sample; only a changed percentage reaches the
    // thread, whose window handles each report while the storing waits.
    void SetProgress(int percent) override {
        if (percent != lastPercent_)
            thread_.SetProgress(percent);
        lastPercent_ = percent;
    }
    void SetBlockProgress(int bytes) override { thread_.SetBlockProgress(bytes); }
    void CheckAbort() override { thread_.CheckAbort(); }

private:
    TXxThread& thread_;
    int lastPercent_ = -1;
};

// The storing step of the main window and its flag StoreIncomplete, which the receive thread
// clears before a transfer and reads afterwards.
class TTransferStore : public TXxStoreState {
public:
    // Stores into the job database that `activeTarget` names when a transfer arrives.
    explicit TTransferStore(std::function<TStoreTarget*()> activeTarget);
    // Stores into one fixed target.
    explicit TTransferStore(TStoreTarget& target);

    // Where rescue files go; empty: the per-user data folder.
    QString RescueFolder;
    // The clock of the rescue files' "Time" entry.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // Stores every series of `information`, reporting through `status`. A series that cannot be
    // stored or rescued fails alone. A failure that ends the whole operation (no active job
    // database, a failing window step) is thrown; the series stored until then stay stored, and
    // SetModified and RebuildTree have run when there was a target.
    void StoreTransfer(TStoreStatus& status, TXxInformation& information);
    // The hand-over of a receive thread: stores the thread's decoded Information through the
    // thread's status operations.
    void StoreTransfer(TXxThread& thread);
    // Makes this the storing step of a receive thread: its OnTransferred, and the flag it
    // clears and reads. The store must outlive the thread's run.
    void BindTo(TXxThread& thread);

    bool StoreIncomplete() const override { return storeIncomplete_.load(); }
    void ClearStoreIncomplete() override { storeIncomplete_.store(false); }

private:
    // Writes the rescue file of a failed series and logs its path, or, when it cannot be
    // written, logs the reason as a failed line.
    void RescueSeries(TStoreStatus& status, const TXxInformation& information, qsizetype index, const QString& folder);

    std::function<TStoreTarget*()> activeTarget_;
    std::atomic<bool> storeIncomplete_{false};
};
