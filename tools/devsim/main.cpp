// tamvik-devsim: plays the instrument on a pseudo-terminal. It prints the TAMVIK_SERIAL_PORTS
// entry of its port as the first line, serves the link until it is stopped (or, with --once,
// until one exchange has ended), then prints a JSON report of what the program sent to it.
#include "common/AppError.h"
#include "common/Version.h"
#include "device/sim/PtyRunner.h"
#include "device/sim/Scenario.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

// The signal handler sets this flag and pty.Run reads it. An atomic flag is something a handler
// may store to.
std::atomic<bool> stopRequested{false};

// The handler only stores the flag; the serving loop notices it and the report is then printed.
void OnSignal(int) { stopRequested.store(true); }

const char* const kUsage =
    "Usage: tamvik-devsim [--scenario FILE] [--fast] [--baud N] [--once] [--fault NAME=VALUE]...\n"
    "Plays the instrument on a pseudo-terminal.\n\n"
    "Options:\n"
    "  -h, --help        show this help and exit\n"
    "  --version         show the version and exit\n"
    "  --scenario FILE   scenario (JSON); default: the demo scenario\n"
    "  --fast            no 9,600 baud pacing\n"
    "  --baud N          paced as a line of N baud instead of 9,600\n"
    "  --once            end after one exchange (or a pulled cable)\n"
    "  --fault NAME=N    nak, corruptBlock, corruptTimes, silent, greetingReply, earlyLastBlock,\n"
    "                    badEndBlock, badEndByte, cablePullAfter, clockGreetingReply, frameReply\n";

// A usage error: the message and the usage on standard error, exit status 2.
int UsageError(const QString& message) {
    // Exit status 2 separates a usage error from a run failure, which returns 1.
    QTextStream(stderr) << "tamvik-devsim: " << message << "\n\n" << kUsage;
    return 2;
}

// An invalid clock gives an empty text; Data becomes lowercase hex, e.g. the bytes 0x01 0xAB give
// "01ab".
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
    QCommandLineParser parser;
    // Help is printed from kUsage further down, not from the parser's own help text.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption scenarioOption(QStringLiteral("scenario"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption fast(QStringLiteral("fast"));
    const QCommandLineOption baudOption(QStringLiteral("baud"), QString(), QStringLiteral("N"));
    const QCommandLineOption onceOption(QStringLiteral("once"));
    const QCommandLineOption faultOption(QStringLiteral("fault"), QString(), QStringLiteral("NAME=VALUE"));
    parser.addOptions({version, scenarioOption, fast, baudOption, onceOption, faultOption});
    // parse, not process, so parse errors go through UsageError with status 2 and do not use Qt's
    // own exit.
    if (!parser.parse(app.arguments()))
        return UsageError(parser.errorText());
    if (parser.isSet(help)) {
        QTextStream(stdout) << kUsage;
        return 0;
    }
    if (parser.isSet(version)) {
        QTextStream(stdout) << tamvik::version::FileVersion << '\n';
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    // Without --scenario, the demo scenario is loaded from the Qt resources.
    const QString scenarioPath =
        parser.isSet(scenarioOption) ? parser.value(scenarioOption) : QStringLiteral(":/demo/scenario.json");
    const bool paced = !parser.isSet(fast);
    const bool once = parser.isSet(onceOption);
    int baud = 9600;
    if (parser.isSet(baudOption)) {
        bool ok = false;
        baud = parser.value(baudOption).toInt(&ok);
        // "--baud 0", "--baud -5" and "--baud abc" are all rejected.
        if (!ok || baud <= 0)
            return UsageError(QStringLiteral("--baud needs a positive number"));
    }
    QJsonObject faults;
    for (const QString& fault : parser.values(faultOption)) {
        // "nak" alone gives no second part, so toInt fails; "nak=1=2" gives three parts. Both are
        // rejected. Base 0 accepts C prefixes, so "0x10" gives 16.
        const QStringList pair = fault.split('=');
        bool ok = false;
        const int value = pair.value(1).toInt(&ok, 0);
        if (pair.size() != 2 || !ok)
            return UsageError(QStringLiteral("--fault needs NAME=VALUE, not \"%1\"").arg(fault));
        // silent is stored as a bool, so "silent=2" gives true; every other fault keeps its
        // number.
        if (pair[0] == "silent")
            faults.insert(pair[0], value != 0);
        else
            faults.insert(pair[0], value);
    }
    try {
        TSimScenario scenario = LoadScenarioFile(scenarioPath);
        // The command-line faults are applied to scenario.Faults before the simulator is built
        // from them.
        ReadFaults(faults, scenario.Faults);
        auto simulator = std::make_shared<TInstrumentSimulator>(scenario.Image(), scenario.Faults);
        TPtySimulator pty(simulator, paced);
        // Ten bit times per byte: at 9600 baud a byte takes 10*1000/9600, about 1.04 ms, and at
        // 1200 baud about 8.33 ms.
        pty.ByteMs = 10.0 * 1000.0 / baud;
        pty.Open();
        // The handlers are installed only once the port is open. A signal that comes before this
        // still ends the process by its default action.
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        std::printf("%s\n", pty.PortsEntry(scenario.Serial, scenario.Description).toLocal8Bit().constData());
        // The flush gets the port line to a reader on a pipe, where standard output is fully
        // buffered, before Run blocks.
        std::fflush(stdout);
        // Run returns once stopRequested turns true or, with once set, after one exchange.
        pty.Run(stopRequested, once);

        QJsonObject report{{"bytesSent", simulator->BytesSent()},   {"bytesReceived", simulator->BytesReceived()},
                           {"blocksSent", simulator->BlocksSent()}, {"naksReceived", simulator->NaksReceived()},
                           {"naksSent", simulator->NaksSent()},     {"cablePulled", simulator->CablePulled()}};
        // The clock and ident blocks appear in the report only when the program sent them.
        if (simulator->ClockReceived())
            report.insert("clockBlock", BlockJson(simulator->ClockBlock()));
        if (simulator->IdentReceived())
            report.insert("identBlock", BlockJson(simulator->IdentBlock()));
        // The report is compact JSON on a single line and is flushed at once.
        std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    } catch (const EAppError& e) {
        // Failures in loading the scenario or running the port end with status 1.
        QTextStream(stderr) << e.message() << '\n';
        return 1;
    }
    return 0;
}
