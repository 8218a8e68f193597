// tamvik-cli devices, receive-image and send-ident: the link to the instrument without the
// windows. The transfer log goes to standard output, one line per log line as "[icon] text"
// with the line's final icon, then "state N text" with the final state.
#include "CliCommand.h"
#include "CliOutput.h"
#include "CliTransfer.h"

#include "device/FindDevice.h"
#include "device/XxConsts.h"
#include "device/XxThreads.h"
#include "upload/IdentLines.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>

#include <optional>

namespace {

int Devices(const QStringList& args) {
    if (!args.isEmpty()) {
        QTextStream(stderr) << "Usage: tamvik-cli devices\n";
        return 2;
    }
    // Every match, without asking: the chooser sees them all.
    struct TListingChooser : TDeviceChooser {
        QStringList Serials;
        std::optional<QString> ChooseDevice(const QStringList& serials) override {
            Serials = serials;
            return std::nullopt;
        }
    } chooser;
    QString serial;
    const int count = FindDevice(TD2XXUnit::Global(), chooser, serial);
    QTextStream out(stdout);
    if (count == 1)
        out << serial << '\n';
    for (const QString& s : chooser.Serials)
        out << XxDevice::SerialPrefix() << s << '\n';
    return 0;
}

int ReceiveImage(const QStringList& arguments) {
    QStringList args = arguments;
    const bool force = args.removeAll(QStringLiteral("--force")) > 0;
    QString serial;
    if (!TakeSerial(args, serial) || args.size() != 1 || args.first().startsWith(QLatin1String("--"))) {
        QTextStream(stderr) << "Usage: tamvik-cli receive-image [--serial S] [--force] OUT.bin\n";
        return 2;
    }
    // The output is checked before the transfer: a transfer takes minutes at 9,600 baud, and
    // the instrument's memory is not sent twice without the user's action.
    std::optional<TOutputFile> out;
    if (const int status = OpenOutput(out, args.first(), {}, force))
        return status;
    if (!FindSerial(serial))
        return 1;
    TXxInformation information;
    information.SerialNumber = serial;
    TPrintingObserver observer;
    TRxThread thread(information, &observer, TD2XXUnit::Global());
    const int status = RunTransfer(thread);
    if (status != 0)
        return status;
    return WriteOutput(*out, thread.Stream().Data());
}

int SendIdent(const QStringList& arguments) {
    QStringList args = arguments;
    QString serial;
    if (!TakeSerial(args, serial) || args.size() != 4) {
        QTextStream(stderr) << "Usage: tamvik-cli send-ident [--serial S] LINE1 LINE2 LINE3 LINE4\n";
        return 2;
    }
    if (!FindSerial(serial))
        return 1;
    // The lines as the ident window sends them; the clock is read when the block is built.
    const std::unique_ptr<TXxInformation> information =
        IdentLines::SendInformation({args[0], args[1], args[2], args[3]}, &QDateTime::currentDateTime);
    information->SerialNumber = serial;
    TPrintingObserver observer;
    TTxThread thread(*information, &observer, TD2XXUnit::Global());
    return RunTransfer(thread);
}

CliCommand::Add devices({"devices", "devices", "list the attached instruments, one serial number per line", Devices});
CliCommand::Add receiveImage({"receive-image", "receive-image [--serial S] [--force] OUT.bin",
                              "receive the instrument's transfer image", ReceiveImage});
CliCommand::Add sendIdent({"send-ident", "send-ident [--serial S] L1 L2 L3 L4", "send the ident lines and the PC clock",
                           SendIdent});

} // namespace
