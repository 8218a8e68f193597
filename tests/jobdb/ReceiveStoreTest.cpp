// A receive from the simulated instrument, in this process, stored by the receive thread into a
// job database and read back.
#include "StoreTestSupport.h"

#include "common/DateTimeValue.h"
#include "device/LinkClock.h"
#include "device/TransferImage.h"
#include "device/XxConsts.h"
#include "device/sim/SimPort.h"
#include "device/sim/XxSimulator.h"
#include "support/XxStatusPrinters.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <atomic>
#include <mutex>

namespace {
// Log lines with their final icons, and the end of the transfer; callable from any thread.
class LogObserver : public TXxObserver {
public:
    // Called after the lock is released, so the handler may call into the thread, such as Cancel,
    // without holding mutex_.
    std::function<void(const QString&)> OnLine;
    // Atomic because TransferEnded runs on the receive thread while the test thread polls this
    // flag.
    std::atomic<bool> ended{false};

    // Copies the lines under the lock as "[icon] text"; the icon is 0 until SetLineIcon sets it.
    QStringList Lines() {
        std::lock_guard lock(mutex_);
        QStringList lines;
        for (const auto& [text, icon] : lines_)
            lines << QStringLiteral("[%1] %2").arg(icon).arg(text);
        return lines;
    }
    void SetState(TXxState) override {}
    void AddLogLine(const QString& text) override {
        {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(text, 0);
        }
        if (OnLine)
            OnLine(text);
    }
    // The icon goes to the latest line; with no lines yet it is dropped.
    void SetLineIcon(TXxLineIcon icon) override {
        std::lock_guard lock(mutex_);
        if (!lines_.empty())
            lines_.back().second = int(icon);
    }
    void SetProgress(int) override {}
    void SetBlockProgress(int) override {}
    void Notify(bool) override {}
    void TransferEnded(TXxResult) override { ended = true; }

private:
    std::mutex mutex_;
    std::vector<std::pair<QString, int>> lines_;
};

class ReceiveStore : public StoreFixture {
protected:
    // The instrument holds `sent`; the receive thread stores through `s`.
    TXxResult Receive(TTransferStore& s, const TXxInformation& sent, bool onOwnThread = false) {
        TManualLinkClock clock; // the 1 ms pauses and time-outs pass without real waiting
        // The simulator answers from the transfer image of `sent` and is shared with the simulated
        // port backend.
        auto simulator = std::make_shared<TInstrumentSimulator>(BuildTransferImage(sent));
        TD2XXUnit unit({std::make_shared<TSimPortBackend>(simulator, clock)}, clock);
        TXxInformation received;
        received.SerialNumber = QStringLiteral("ZI0001");
        TRxThread thread(received, &observer, unit);
        // Bound before Execute or Start, so the storing steps run as part of the transfer.
        s.BindTo(thread);
        // The handler runs on whichever thread logs, and cancels as soon as the named line
        // appears.
        if (!onCancelLine.isEmpty())
            observer.OnLine = [&](const QString& text) {
                if (text == onCancelLine)
                    thread.Cancel();
            };
        // By default the transfer runs on the test thread and returns when done.
        if (!onOwnThread)
            return thread.Execute();
        // On its own thread, the events of this thread are pumped every 10 ms until the transfer
        // ends, so work sent back to this thread can run; Wait then waits for the thread to
        // finish.
        thread.Start();
        while (!observer.ended)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        thread.Wait();
        return thread.ReturnValue();
    }

    LogObserver observer;
    QString onCancelLine;
};

TEST_F(ReceiveStore, ReceivedSeriesAreStoredAndReadBack) {
    SetLines(info);
    // Three series: 40 samples, 5 vacuum samples with a one-minute interval, and none with a
    // 25-hour target time.
    AddGoodSeries(info, 40);
    TXxTable& vacuum = AddGoodSeries(info, 5);
    vacuum.MasTP = 'A';
    vacuum.Interval = "1.00";
    AddGoodSeries(info, 0).TimeSollHours = "25";

    ASSERT_EQ(Receive(*store, info), TXxResult::xrSuccess) << observer.Lines().join('\n').toStdString();

    const QStringList lines = observer.Lines();
    EXPECT_TRUE(lines.contains("[1] Adatok tárolása (blokk 1)"));
    EXPECT_TRUE(lines.contains("[1] Adatok tárolása (blokk 3)"));
    EXPECT_EQ(lines.last(), "[1] " + XxTexts::Finishing());
    EXPECT_FALSE(store->StoreIncomplete());
    EXPECT_TRUE(database->Modified());

    DbQuery headers(&Db(), {"select header_id, param_id, time_soll, line1, project_number,",
                            "(select count(*) from data d where d.header_id = h.header_id),",
                            "(select min(press_value) from data d where d.header_id = h.header_id),",
                            "(select max(time_value) from data d where d.header_id = h.header_id)",
                            "from headers h order by header_id"});
    headers.Open();
    ASSERT_EQ(headers.RecordCount(), 3);
    EXPECT_EQ(headers.Field(1).toInt(), 11);
    EXPECT_EQ(headers.Field(3).toString(), "Szerelő Kft.");
    EXPECT_EQ(headers.Field(4).toString(), "Pő-2009/17  ");
    EXPECT_EQ(headers.Field(5).toInt(), 40);
    // The times are day fractions: 40 samples 30 s apart end at 39 × 30 s = 1170 s, which is
    // 1170/86400 of a day.
    EXPECT_NEAR(headers.Field(7).toDouble(), 39 * 30 / 86400.0, 1e-12);
    headers.Next();
    EXPECT_EQ(headers.Field(1).toInt(), 17);
    EXPECT_EQ(headers.Field(5).toInt(), 5);
    // The vacuum series is stored with negative pressures, while the rescue file keeps the
    // received 12.3.
    EXPECT_NEAR(headers.Field(6).toDouble(), -12.3, 1e-9);
    EXPECT_NEAR(headers.Field(7).toDouble(), 4 * 60 / 86400.0, 1e-12);
    headers.Next();
    EXPECT_EQ(headers.Field(5).toInt(), 0);
    // 25 hours plus the series' 10 minutes give one whole day plus 1:10:00.
    EXPECT_NEAR(headers.Field(2).toDouble(), 1 + DateTimeValue::FromTime(1, 10, 0), 1e-12);
    // The tree is rebuilt once, for the last header stored.
    EXPECT_EQ(host.rebuilds, QStringList{headers.Field(0).toString()});
}

TEST_F(ReceiveStore, AnUnstoredSeriesMakesTheTransferFail) {
    SetLines(info);
    AddGoodSeries(info, 3);
    TXxTable& bad = AddGoodSeries(info, 3);
    bad.MasTP = '2';
    bad.GasTP = '0';
    // The second series has a test type pair that cannot be stored, so the whole transfer counts
    // as failed.
    EXPECT_EQ(Receive(*store, info), TXxResult::xrFailure);
    const QStringList lines = observer.Lines();
    EXPECT_EQ(lines.last(), "[2]   FONTOS: Figyeljen az [2] mérési sor(ok)ra az átviteli jegyzokönyvben.");
    EXPECT_FALSE(lines.contains("[1] " + XxTexts::Finishing()));
    EXPECT_TRUE(store->StoreIncomplete());
    // The first series is stored and the second goes to a rescue file.
    EXPECT_EQ(Count("select count(*) from headers"), 1);
    EXPECT_EQ(RescueFiles().size(), 1);
}

TEST_F(ReceiveStore, CancelWhileStoringRescuesTheRest) {
    SetLines(info);
    for (int i = 0; i < 3; ++i)
        AddGoodSeries(info, 4);
    // The cancel comes when storing of the second block is logged.
    onCancelLine = QStringLiteral("Adatok tárolása (blokk 2)");
    // The storing step catches the cancel per series; the transfer then counts as failed.
    EXPECT_EQ(Receive(*store, info), TXxResult::xrFailure);
    EXPECT_EQ(Count("select count(*) from headers"), 1);
    const QStringList files = RescueFiles();
    // Series 2 and 3 are rescued, each cut after PKritSOLL with no samples.
    ASSERT_EQ(files.size(), 2);
    for (const QString& f : files) {
        QFile file(rescueDir.filePath(f));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().endsWith("PKritSOLL:0.20\r\n"));
    }
    EXPECT_TRUE(observer.Lines().last().contains("[2, 3]"));
}

TEST_F(ReceiveStore, OnItsOwnThreadTheWindowStepsComeBackToThisThread) {
    // A host that notes where the tree is rebuilt.
    class NotingHost : public RecordingHost {
    public:
        // Atomic because RebuildTree may run on a thread other than the test thread.
        std::atomic<QThread*> thread{nullptr};
        void RebuildTree(const QString& id) override {
            thread = QThread::currentThread();
            RecordingHost::RebuildTree(id);
        }
    } noting;
    // The store target gets this object; the test expects window steps to run on the thread this
    // object belongs to.
    QObject ui;
    auto db = std::make_unique<TJobDatabase>(prompts, noting, settings);
    ASSERT_TRUE(db->OpenJobDatabase(QStringLiteral("Új adatbank 3"), omCreate));
    TJobDatabaseStoreTarget uiTarget(*db, noting, &ui);
    TTransferStore s(uiTarget);
    s.RescueFolder = rescueDir.path();
    SetLines(info);
    AddGoodSeries(info, 10);
    EXPECT_EQ(Receive(s, info, true), TXxResult::xrSuccess);
    EXPECT_EQ(noting.thread.load(), QThread::currentThread());
    EXPECT_EQ(db->Connection()->SelectValue("select count(*) from data").toInt(), 10);
    db->SetModified(false);
    db->TryClose();
}
} // namespace
