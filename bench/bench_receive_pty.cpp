// Receives 50 blocks from the simulated instrument, paced like a 9,600 baud 8N1 line, through a
// pseudo-terminal and the serial device transport. The baseline is the line time of every byte
// exchanged in both directions; the counters give the wall time as a ratio to it and the CPU
// time of the receiving program as a share of the wall time.
#include "device/PortSerial.h"
#include "device/TransferImage.h"
#include "device/XxThreads.h"
#include "device/sim/PtyRunner.h"
#include "device/sim/SimPort.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A transfer whose image is exactly 50 blocks: the header and one long series.
QByteArray FiftyBlockImage() {
    TXxInformation info;
    info.Line1 = "Brekstal Kft.";
    TXxTable& t = info.AddTable();
    t.MasTP = '2';
    t.GasTP = '6';
    t.Day = "08", t.Month = "03", t.Year = "25", t.Hour = "14", t.Minute = "05";
    t.Interval = "   1";
    t.TimeSollHours = t.TimeIstHours = "20";
    t.TimeSollMinutes = t.TimeIstMinutes = "44";
    t.TimeSollSeconds = t.TimeIstSeconds = "00";
    t.PressSoll = "150.0";
    t.LostQuant = "0.0";
    t.PressUnit = '2';
    t.TempUnit = '1';
    t.ProjectNumber = "2025/017";
    t.RDM = t.WRefill = t.PKritIST = t.PKritSOLL = "   0";
    t.RLaenge = "    0";
    for (int i = 0; i < 1244; ++i) {
        TXxValue& v = t.AddValue();
        v.Press = QByteArray::number(150.4 - i * 0.0003, 'f', 1);
        v.Temp = QByteArray::number(12.5 + (i % 40) * 0.05, 'f', 1).rightJustified(5, ' ');
    }
    return BuildTransferImage(info);
}

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

void BM_Receive50BlocksPaced(benchmark::State& state) {
    const QByteArray image = FiftyBlockImage();
    if (image.size() != 50 * 256) {
        state.SkipWithError("image is not 50 blocks");
        return;
    }
    double ratioSum = 0, cpuSum = 0, wallSum = 0, lineSum = 0;
    for (auto _ : state) {
        auto simulator = std::make_shared<TInstrumentSimulator>(image);
        TPtySimulator pty(simulator, true);
        pty.Open();
        int counts[2];
        if (pipe(counts) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            // The instrument: serve one exchange, then tell the parent how many bytes moved.
            std::atomic<bool> stop{false};
            pty.Run(stop, true);
            const qint64 bytes[2] = {simulator->BytesSent(), simulator->BytesReceived()};
            (void)!write(counts[1], bytes, sizeof bytes);
            _exit(0);
        }
        close(counts[1]);
        TD2XXUnit unit({std::make_shared<TSerialPortBackend>(
            "/nonexistent", pty.PortsEntry("ZI0001", "RO-ZARUZOR IRE").toLocal8Bit())});
        TXxInformation info;
        info.SerialNumber = "ZI0001";
        TRxThread thread(info, nullptr, unit);
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        const TXxResult result = thread.Execute();
        const double cpu = CpuSeconds() - cpuStart;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        qint64 bytes[2] = {0, 0};
        (void)!read(counts[0], bytes, sizeof bytes);
        close(counts[0]);
        waitpid(child, nullptr, 0);
        if (result != TXxResult::xrSuccess) {
            state.SkipWithError(thread.LastLine().toStdString().c_str());
            return;
        }
        const double lineTime = double(bytes[0] + bytes[1]) * TSimPortBackend::ByteMs / 1000.0;
        state.SetIterationTime(wall);
        ratioSum += wall / lineTime;
        wallSum += wall;
        lineSum += lineTime;
        cpuSum += cpu / wall;
        state.counters["bytes"] = double(bytes[0] + bytes[1]);
        state.counters["line_s"] = lineTime;
    }
    state.counters["wall_to_line"] = ratioSum / double(state.iterations());
    state.counters["cpu_share"] = cpuSum / double(state.iterations());
    // The table's counters.
    state.counters["ratio"] = wallSum / lineSum;
    state.counters["time_ms"] = wallSum * 1e3 / double(state.iterations());
    state.counters["baseline_ms"] = lineSum * 1e3 / double(state.iterations());
}

} // namespace

BENCHMARK(BM_Receive50BlocksPaced)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
