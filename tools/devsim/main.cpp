// tamvik-devsim: plays the instrument on a pseudo-terminal. It prints the TAMVIK_SERIAL_PORTS
// entry of its port as the first line, serves the link until it is stopped (or, with --once,
// until one exchange has ended), then prints a JSON report of what the program sent to it.
#include "common/AppError.h"
#include "device/sim/PtyRunner.h"
#include "device/sim/Scenario.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested.store(true); }

int Usage() {
    QTextStream(stderr)
        << "Usage: tamvik-devsim [--scenario FILE] [--fast] [--baud N] [--once] [--fault NAME=VALUE]...\n"
           "  --scenario FILE   scenario (JSON); default: the demo scenario\n"
           "  --fast            no 9,600 baud pacing\n"
           "  --baud N          paced as a line of N baud instead of 9,600\n"
           "  --once            end after one exchange (or a pulled cable)\n"
           "  --fault NAME=N    nak, corruptBlock, corruptTimes, silent, greetingReply, "
           "earlyLastBlock,\n"
           "                    badEndBlock, badEndByte, cablePullAfter, clockGreetingReply, "
           "frameReply\n";
    return 2;
}

QJsonObject BlockJson(const TSimReceivedBlock& block) {
    QJsonArray lines;
    for (const QString& line : block.Lines)
        lines.append(line);
    return QJsonObject{{"lines", lines},
                       {"blockCount", block.BlockCount},
                       {"deviceNumber", block.DeviceNumber},
                       {"clock", block.Clock.isValid() ? block.Clock.toString(Qt::ISODate) : QString()},
                       {"problems", QJsonArray::fromStringList(block.Problems)},
                       {"data", QString::fromLatin1(block.Data.toHex())}};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString scenarioPath = QStringLiteral(":/demo/scenario.json");
    bool paced = true;
    bool once = false;
    int baud = 9600;
    QJsonObject faults;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == "--scenario" && !args.isEmpty()) {
            scenarioPath = args.takeFirst();
        } else if (arg == "--fast") {
            paced = false;
        } else if (arg == "--baud" && !args.isEmpty()) {
            bool ok = false;
            baud = args.takeFirst().toInt(&ok);
            if (!ok || baud <= 0)
                return Usage();
        } else if (arg == "--once") {
            once = true;
        } else if (arg == "--fault" && !args.isEmpty()) {
            const QStringList pair = args.takeFirst().split('=');
            bool ok = false;
            const int value = pair.value(1).toInt(&ok, 0);
            if (pair.size() != 2 || !ok)
                return Usage();
            if (pair[0] == "silent")
                faults.insert(pair[0], value != 0);
            else
                faults.insert(pair[0], value);
        } else {
            return Usage();
        }
    }
    try {
        TSimScenario scenario = LoadScenarioFile(scenarioPath);
        ReadFaults(faults, scenario.Faults);
        auto simulator = std::make_shared<TInstrumentSimulator>(scenario.Image(), scenario.Faults);
        TPtySimulator pty(simulator, paced);
        pty.ByteMs = 10.0 * 1000.0 / baud;
        pty.Open();
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        std::printf("%s\n", pty.PortsEntry(scenario.Serial, scenario.Description).toLocal8Bit().constData());
        std::fflush(stdout);
        pty.Run(stopRequested, once);

        QJsonObject report{{"bytesSent", simulator->BytesSent()},   {"bytesReceived", simulator->BytesReceived()},
                           {"blocksSent", simulator->BlocksSent()}, {"naksReceived", simulator->NaksReceived()},
                           {"naksSent", simulator->NaksSent()},     {"cablePulled", simulator->CablePulled()}};
        if (simulator->ClockReceived())
            report.insert("clockBlock", BlockJson(simulator->ClockBlock()));
        if (simulator->IdentReceived())
            report.insert("identBlock", BlockJson(simulator->IdentBlock()));
        std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    } catch (const EAppError& e) {
        QTextStream(stderr) << e.message() << '\n';
        return 1;
    }
    return 0;
}
