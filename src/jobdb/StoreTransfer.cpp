#include "jobdb/StoreTransfer.h"

#include "common/DateTimeValue.h"
#include "common/Paths.h"
#include "common/ThreadCall.h"
#include "common/Win1250.h"
#include "jobdb/JobDatabase.h"
#include "jobdb/RescueFile.h"
#include "jobdb/TextConversions.h"

#include <QDate>

#include <exception>
#include <optional>

using TextConversions::DecimalOf;
using TextConversions::IntegerOf;

namespace {
constexpr TXxLineIcon kIconDone = TXxLineIcon::liDone;
constexpr TXxLineIcon kIconFailed = TXxLineIcon::liStepFailed;

QString Received(const QByteArray& bytes) { return DecodeWin1250(bytes); }
QString Received(char c) { return DecodeWin1250(QByteArray(1, c)); }

// Time of day as the engine's time values: hours 0-23, minutes and seconds 0-59.
double TimeOfDay(int hours, int minutes, int seconds) {
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return DateTimeValue::FromTime(hours, minutes, seconds);
}
} // namespace

// ---- The job database window as a target

DbConnection& TJobDatabaseStoreTarget::Connection() {
    if (!database_.Connection())
        throw EAppError(QStringLiteral("Nincs megnyitott adatbank."));
    return *database_.Connection();
}

DbCommand& TJobDatabaseStoreTarget::Command() {
    if (!database_.Command())
        throw EAppError(QStringLiteral("Nincs megnyitott adatbank."));
    return *database_.Command();
}

void TJobDatabaseStoreTarget::SetModified(bool modified) { database_.SetModified(modified); }

void TJobDatabaseStoreTarget::RebuildTree(const QString& headerId) { host_.RebuildTree(headerId); }

// ---- Values of a series

namespace StoreValues {
double HeadDate(const TXxTable& t) {
    // Years 1 to 9999, as the engine's dates go.
    const qint64 year = 2000 + qint64(IntegerOf(t.Year));
    const QDate date(year >= 1 && year <= 9999 ? int(year) : 0, IntegerOf(t.Month), IntegerOf(t.Day));
    if (!date.isValid())
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return DateTimeValue::FromDate(date.year(), date.month(), date.day()) +
           TimeOfDay(IntegerOf(t.Hour), IntegerOf(t.Minute), 0);
}

double Duration(const QByteArray& hours, const QByteArray& minutes, const QByteArray& seconds) {
    const int h = IntegerOf(hours);
    return double(h / 24) + TimeOfDay(h % 24, IntegerOf(minutes), IntegerOf(seconds));
}

qint64 IntervalSeconds(const TXxTable& t) { return TextConversions::RoundedDecimalTimes(t.Interval, 60); }

int UnitCode(char code) {
    if (code < '0' || code > '9')
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(QLatin1Char(code)));
    return code - '0';
}

bool IsVacuumMode(char masTP) { return masTP == 'A' || masTP == 'D'; }
} // namespace StoreValues

// ---- Storing

TTransferStore::TTransferStore(std::function<TStoreTarget*()> activeTarget) : activeTarget_(std::move(activeTarget)) {}

TTransferStore::TTransferStore(TStoreTarget& target) : activeTarget_([&target] { return &target; }) {}

namespace {
// Steps 5 to 10 of one series inside its transaction; returns the new header key.
QString StoreSeries(TStoreStatus& status, DbCommand& command, const TXxInformation& information, TXxTable& t) {
    command.Params().Clear();
    command.SetText(StoreStatements::TestKindLookup);
    command.SetParam(QStringLiteral("m_param_id"), Received(t.MasTP));
    command.SetParam(QStringLiteral("g_param_id"), Received(t.GasTP));
    const QVariant paramValue = command.ExecuteScalar();
    if (paramValue.isNull())
        throw EAbort(QStringLiteral("Érvénytelen mérési mód (MasTP: \"%1\"; GasTP: \"%2\")")
                         .arg(Received(t.MasTP), Received(t.GasTP)));
    const int paramId = paramValue.toInt();

    t.HeadDate = StoreValues::HeadDate(t);
    t.TimeSoll = StoreValues::Duration(t.TimeSollHours, t.TimeSollMinutes, t.TimeSollSeconds);
    t.TimeIst = StoreValues::Duration(t.TimeIstHours, t.TimeIstMinutes, t.TimeIstSeconds);
    command.Params().Clear();
    command.SetText(StoreStatements::HeaderInsert);
    command.SetParam(QStringLiteral("date"), t.HeadDate);
    command.SetParam(QStringLiteral("param_id"), paramId);
    command.SetParam(QStringLiteral("time_soll"), t.TimeSoll);
    command.SetParam(QStringLiteral("time_ist"), t.TimeIst);
    command.SetParam(QStringLiteral("press_soll"), DecimalOf(t.PressSoll));
    command.SetParam(QStringLiteral("lost_quant"), DecimalOf(t.LostQuant));
    command.SetParam(QStringLiteral("tunit_id"), StoreValues::UnitCode(t.TempUnit));
    command.SetParam(QStringLiteral("punit_id"), StoreValues::UnitCode(t.PressUnit));
    command.SetParam(QStringLiteral("line1"), Received(information.Line1));
    command.SetParam(QStringLiteral("line2"), Received(information.Line2));
    command.SetParam(QStringLiteral("line3"), Received(information.Line3));
    command.SetParam(QStringLiteral("line4"), Received(information.Line4));
    command.SetParam(QStringLiteral("project_number"), Received(t.ProjectNumber));
    command.SetParam(QStringLiteral("RDM"), IntegerOf(t.RDM));
    command.SetParam(QStringLiteral("RLaenge"), DecimalOf(t.RLaenge));
    command.SetParam(QStringLiteral("WRefill"), DecimalOf(t.WRefill));
    command.SetParam(QStringLiteral("PKritIST"), DecimalOf(t.PKritIST));
    command.SetParam(QStringLiteral("PKritSOLL"), DecimalOf(t.PKritSOLL));
    command.Execute();

    command.Params().Clear();
    command.SetText(StoreStatements::KeyReadBack);
    const QString key = command.ExecuteScalar().toString();

    status.CheckAbort();

    const qint64 step = StoreValues::IntervalSeconds(t);
    const bool vacuum = StoreValues::IsVacuumMode(t.MasTP);
    const qsizetype n = t.ValueCount();
    qint64 elapsed = 0;
    command.Params().Clear();
    command.SetText(StoreStatements::SampleInsert);
    // The key text as the engine turns it into the column's integer, once for all samples.
    bool numeric = false;
    const qint64 keyNumber = key.toLongLong(&numeric);
    command.SetParam(QStringLiteral("header_id"), numeric ? QVariant(keyNumber) : QVariant(key));
    // The samples are inserted back to back, then come their abort checks (each with its 1 ms
    // pause) and progress steps, one per sample. The inserts take a few milliseconds while the
    // engine's pages and the statement are warm, instead of going cold in every pause; a cancel
    // is seen at the next check, and the series is then rolled back as a whole.
    for (qsizetype k = 0; k < n; ++k) {
        const TXxValue& v = t.Values(k);
        const double press = DecimalOf(v.Press);
        command.SetParam(QStringLiteral("time_value"), double(elapsed) / 86400.0);
        command.SetParam(QStringLiteral("press_value"), vacuum ? -press : press);
        command.SetParam(QStringLiteral("temp_value"), DecimalOf(v.Temp));
        command.Execute();
        elapsed += step;
    }
    for (qsizetype k = 0; k < n; ++k) {
        status.CheckAbort();
        status.SetProgress(int(k * 100 / n));
    }
    return key;
}
} // namespace

void TTransferStore::RescueSeries(TStoreStatus& status, const TXxInformation& information, qsizetype index,
                                  const QString& folder) {
    try {
        const QString path = WriteRescueFile(status, information, index, folder, Now());
        status.AddLogLine(QStringLiteral("  biztonsági mentés %1 elkészült.").arg(path));
        status.SetLineIcon(kIconDone);
    } catch (const EAppError& e) {
        // This series is lost to the job database and has no rescue file: its log line says
        // why, and the store goes on with the next series.
        status.AddLogLine(QStringLiteral("  ") + e.message());
        status.SetLineIcon(kIconFailed);
    }
}

void TTransferStore::StoreTransfer(TStoreStatus& status, TXxInformation& information) {
    ClearStoreIncomplete();
    QString failedSeriesList;
    TStoreTarget* target = activeTarget_ ? activeTarget_() : nullptr;
    if (!target)
        throw EAppError(QStringLiteral("Nincs megnyitott adatbank."));
    DbConnection& connection = target->Connection();
    DbCommand& command = target->Command();
    const QString rescueFolder = RescueFolder.isEmpty() ? Paths::DataDir() : RescueFolder;
    QString lastKey;

    // The steps after the last series run also when something ends the loop early, so that the
    // series committed until then are offered for saving and shown in the tree.
    std::exception_ptr failure;
    try {
        for (qsizetype i = 0; i < information.TableCount(); ++i) {
            std::optional<DbTransaction> transaction;
            try {
                transaction.emplace(connection);
                status.AddLogLine(QStringLiteral("Adatok tárolása (blokk %1)").arg(i + 1));
                const QString key = StoreSeries(status, command, information, information.Tables(i));
                transaction->Commit();
                // Only a committed series is remembered for the tree.
                lastKey = key;
                status.SetProgress(100);
                status.SetLineIcon(kIconDone);
            } catch (...) {
                // The reason is not shown: the log names the series and its rescue file.
                status.SetProgress(100);
                status.SetLineIcon(kIconFailed);
                RescueSeries(status, information, i, rescueFolder);
                storeIncomplete_.store(true);
                if (!failedSeriesList.isEmpty())
                    failedSeriesList += QStringLiteral(", ");
                failedSeriesList += QString::number(i + 1);
                try {
                    if (transaction && transaction->Active() && connection.InTransaction())
                        transaction->Rollback();
                } catch (const EAppError&) {
                    // The next series' begin reports a connection that stays in a transaction.
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }

    RunInThreadOf(target->UiContext(), [&] {
        target->SetModified(true);
        target->RebuildTree(lastKey);
    });
    if (failure)
        std::rethrow_exception(failure);

    if (StoreIncomplete()) {
        status.AddLogLine(QStringLiteral("  VIGYÁZAT! egyes adatokat nem lehetett menteni."));
        status.SetLineIcon(kIconFailed);
        status.AddLogLine(QStringLiteral("  FONTOS: Figyeljen az [%1] mérési sor(ok)ra az átviteli jegyzokönyvben.")
                              .arg(failedSeriesList));
        status.SetLineIcon(kIconFailed);
    }
    status.SetProgress(0);
    status.SetBlockProgress(0);
}

void TTransferStore::StoreTransfer(TXxThread& thread) {
    TThreadStoreStatus status(thread);
    StoreTransfer(status, thread.Information);
}

void TTransferStore::BindTo(TXxThread& thread) {
    thread.StoreState = this;
    thread.OnTransferred = [this](TXxThread& t) { StoreTransfer(t); };
}
