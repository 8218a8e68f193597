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

int Devices(const QCommandLineParser&) {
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

int ReceiveImage(const QCommandLineParser& args) {
    QString serial = SerialOption(args);
    // The output is checked before the transfer: a transfer takes minutes at 9,600 baud, and
    // the instrument's memory is not sent twice without the user's action.
    std::optional<TOutputFile> out;
    if (const int status = OpenOutput(out, args.positionalArguments()[0], {}, args.isSet(QStringLiteral("force"))))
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

int SendIdent(const QCommandLineParser& args) {
    QString serial = SerialOption(args);
    if (!FindSerial(serial))
        return 1;
    // The lines as the ident window sends them; the clock is read when the block is built.
    const QStringList lines = args.positionalArguments();
    const std::unique_ptr<TXxInformation> information =
        IdentLines::SendInformation({lines[0], lines[1], lines[2], lines[3]}, &QDateTime::currentDateTime);
    information->SerialNumber = serial;
    TPrintingObserver observer;
    TTxThread thread(*information, &observer, TD2XXUnit::Global());
    return RunTransfer(thread);
}

CliCommand::Add devices({.name = "devices",
                         .usage = "devices",
                         .description = "list the attached instruments, one serial number per line",
                         .run = Devices});
CliCommand::Add receiveImage({.name = "receive-image",
                              .usage = "receive-image [--serial S] [--force] OUT.bin",
                              .description = "receive the instrument's transfer image",
                              .arguments = {{"OUT.bin", "the file that gets the image", "*"}},
                              .options = {kSerialOption, kForceOption},
                              .run = ReceiveImage});
CliCommand::Add
    sendIdent({.name = "send-ident",
               .usage = "send-ident [--serial S] [--] L1 L2 L3 L4",
               .description = "send the ident lines and the PC clock",
               .arguments = {{"L1", "the first ident line (put \"--\" before the lines when one begins with \"-\")"},
                             {"L2", "the second ident line"},
                             {"L3", "the third ident line"},
                             {"L4", "the fourth ident line"}},
               .options = {kSerialOption},
               .run = SendIdent});

} // namespace
