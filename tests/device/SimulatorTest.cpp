// The simulated instrument itself: its scenario files, its checks of the blocks it receives,
// and its pacing.
#include "LinkTestSupport.h"

#include "common/AppError.h"
#include "device/PortFtdi.h"
#include "device/XxThreads.h"
#include "device/sim/Scenario.h"

#include <gtest/gtest.h>

TEST(SimulatorScenario, TheDemoScenarioHoldsSeveralKindsOfLongSeries) {
    const TSimScenario scenario = LoadScenarioFile(":/demo/scenario.json");
    const TXxInformation& info = *scenario.Information;
    EXPECT_EQ(scenario.Serial, "ZI0815");
    EXPECT_EQ(info.Line1, QByteArray("Brekstal Szerel\xF5 Kft."));
    QStringList kinds;
    for (qsizetype i = 0; i < info.TableCount(); ++i) {
        kinds << QString(QChar(info.Tables(i).MasTP)) + QChar(info.Tables(i).GasTP);
        EXPECT_GE(info.Tables(i).ValueCount(), 200) << i;
    }
    // Gas main test, water, loss measurement, drain line air and water, vacuum, device test.
    EXPECT_EQ(kinds, QStringList({"26", "40", "80", "C1", "D1", "A0", "60"}));
    // The image decodes back into the same series.
    TXxStream stream;
    stream.WriteBytes(scenario.Image());
    stream.SetPosition(0);
    const auto decoded = TXxInformation::CreateFromStream(stream);
    ASSERT_EQ(decoded->TableCount(), 7);
    EXPECT_EQ(decoded->Tables(5).Values(0).Press, QByteArray("952.0"));
    EXPECT_EQ(decoded->Tables(1).PressSoll, QByteArray("15.00"));
}

TEST(SimulatorScenario, FaultsAndDefaultsAndErrors) {
    const TSimScenario scenario = LoadScenario(R"({"faults": {"nak": 2, "silent": true, "cablePullAfter": 300}})");
    EXPECT_EQ(scenario.Faults.NakCount, 2);
    EXPECT_TRUE(scenario.Faults.Silent);
    EXPECT_EQ(scenario.Faults.CablePullAfter, 300);
    EXPECT_EQ(scenario.Faults.GreetingReply, -1);
    EXPECT_EQ(scenario.Information->TableCount(), 0);
    EXPECT_EQ(scenario.Image().size(), 256);
    for (const char* bad :
         {"[]", "{", R"({"series": [{"date": "08.03.2025"}]})", R"({"series": [{"mode": "22"}]})",
          R"({"series": [{"samples": [["1.0"]]}]})", R"({"series": [{"project": "much too long for twelve"}]})"}) {
        EXPECT_THROW(LoadScenario(bad).Image(), EAppError) << bad;
    }
}

// What the instrument finds wrong in a clock or ident block.
TEST(SimulatorChecks, InspectsTheBlocksItReceives) {
    QByteArray good = "001_" + QByteArray(24, 'a') + "_" + QByteArray(24, 'b') + "_" + QByteArray(24, 'c') + "_" +
                      QByteArray(24, 'd') + "_" + "QRST_05:14_2_08.03.05   ";
    ASSERT_EQ(good.size(), 128);
    TSimReceivedBlock block = TInstrumentSimulator::Inspect(good, {});
    EXPECT_TRUE(block.Problems.isEmpty()) << block.Problems.join("; ").toStdString();
    EXPECT_EQ(block.DeviceNumber, 1234);
    EXPECT_EQ(block.Clock, QDateTime(QDate(2005, 3, 8), QTime(14, 5)));
    const std::vector<std::pair<int, QByteArray>> faults = {
        {117, "09"},   // 09.03.05 is a Wednesday, not the weekday 2 written
        {109, "75"},   // minute 75
        {104, "PPZP"}, // not a digit
        {28, "x"},     // separator
        {125, "!"},    // padding
    };
    for (const auto& [at, bytes] : faults) {
        QByteArray bad = good;
        bad.replace(at, bytes.size(), bytes);
        EXPECT_FALSE(TInstrumentSimulator::Inspect(bad, {}).Problems.isEmpty()) << at;
    }
    // A clock block must carry the instrument's own first 104 bytes.
    QByteArray clock = good;
    clock.replace(104, 4, "PPPP");
    EXPECT_TRUE(TInstrumentSimulator::Inspect(clock, good.left(104)).Problems.isEmpty());
    EXPECT_FALSE(TInstrumentSimulator::Inspect(clock, QByteArray(104, 'z')).Problems.isEmpty());
}

// Paced, the in-process instrument delivers its bytes no faster than a 9,600 baud line.
TEST(SimulatorPacing, AReceiveTakesAtLeastTheLineTime) {
    TManualLinkClock clock;
    auto simulator = std::make_shared<TInstrumentSimulator>(BuildTransferImage(*SampleTransfer(2, 40)));
    TD2XXUnit unit({std::make_shared<TSimPortBackend>(simulator, clock, "ZI0001", "RO-ZARUZOR IRE", true)}, clock);
    TXxInformation info;
    info.SerialNumber = "ZI0001";
    TRxThread thread(info, nullptr, unit);
    const double start = clock.Seconds();
    ASSERT_EQ(thread.Execute(), TXxResult::xrSuccess);
    const double lineTime = double(simulator->BytesSent()) * TSimPortBackend::ByteMs / 1000.0;
    EXPECT_GE(clock.Seconds() - start + 1e-9, lineTime);
    EXPECT_LT(clock.Seconds() - start, lineTime * 1.5);
}

// Without any USB converter (or USB at all) the libftdi transport lists nothing and opens nothing.
TEST(FtdiTransport, WithoutConvertersListsNothing) {
    TFtdiPortBackend backend;
    std::vector<TPortEntry> entries;
    backend.List(entries);
    for (const TPortEntry& entry : entries)
        EXPECT_NE(entry.Serial, "ZI-no-such-converter");
    std::unique_ptr<TPortDevice> device;
    EXPECT_EQ(backend.Open("ZI-no-such-converter", device), FTStatus::FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(device, nullptr);
}
