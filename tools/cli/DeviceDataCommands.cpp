// tamvik-cli decode: the transfer image of a receive, decoded into the transfer data model.
#include "CliCommand.h"
#include "ImageFile.h"
#include "JsonOut.h"

#include "common/Win1250.h"
#include "device/XxDatas.h"
#include "device/XxStreams.h"

#include <QTextStream>

namespace {
// The instrument's fields are raw Windows-1250 bytes. They are decoded to text and quoted, so
// every field, whatever it holds, comes out as a JSON string.
QString Text(const QByteArray& bytes) { return JsonOut::Quote(DecodeWin1250(bytes)); }
// A single-byte field goes through the same decoding as a one-byte array.
QString Text(char c) { return Text(QByteArray(1, c)); }

QString TableJson(const TXxTable& t) {
    QStringList values;
    // Each measured value becomes an object with its pressure and temperature, in the table's own
    // order.
    for (qsizetype i = 0; i < t.ValueCount(); ++i) {
        const TXxValue& v = t.Values(i);
        values << JsonOut::Object().Add("Press", Text(v.Press)).Add("Temp", Text(v.Temp)).ToString();
    }
    // The keys keep the field names of TXxTable, so the JSON follows the transfer data model field
    // by field.
    return JsonOut::Object()
        .Add("MasTP", Text(t.MasTP))
        .Add("GasTP", Text(t.GasTP))
        .Add("Day", Text(t.Day))
        .Add("Month", Text(t.Month))
        .Add("Year", Text(t.Year))
        .Add("Hour", Text(t.Hour))
        .Add("Minute", Text(t.Minute))
        .Add("Interval", Text(t.Interval))
        .Add("TimeSollHours", Text(t.TimeSollHours))
        .Add("TimeSollMinutes", Text(t.TimeSollMinutes))
        .Add("TimeSollSeconds", Text(t.TimeSollSeconds))
        .Add("PressSoll", Text(t.PressSoll))
        .Add("LostQuant", Text(t.LostQuant))
        .Add("PressUnit", Text(t.PressUnit))
        .Add("TempUnit", Text(t.TempUnit))
        .Add("ProjectNumber", Text(t.ProjectNumber))
        .Add("RDM", Text(t.RDM))
        .Add("RLaenge", Text(t.RLaenge))
        .Add("WRefill", Text(t.WRefill))
        .Add("PKritIST", Text(t.PKritIST))
        .Add("PKritSOLL", Text(t.PKritSOLL))
        .Add("TimeIstHours", Text(t.TimeIstHours))
        .Add("TimeIstMinutes", Text(t.TimeIstMinutes))
        .Add("TimeIstSeconds", Text(t.TimeIstSeconds))
        .Add("Values", JsonOut::Array(values))
        .ToString();
}

QString InformationJson(const TXxInformation& info) {
    QStringList tables;
    for (qsizetype i = 0; i < info.TableCount(); ++i)
        tables << TableJson(info.Tables(i));
    // Only BlockCount and DeviceNumber are written as JSON numbers; the ident lines and the
    // tables' fields are text.
    return JsonOut::Object()
        .AddNumber("BlockCount", info.BlockCount)
        .Add("Line1", Text(info.Line1))
        .Add("Line2", Text(info.Line2))
        .Add("Line3", Text(info.Line3))
        .Add("Line4", Text(info.Line4))
        .AddNumber("DeviceNumber", info.DeviceNumber)
        .Add("Tables", JsonOut::Array(tables))
        .ToString();
}

int Decode(const QCommandLineParser& args) {
    QTextStream err(stderr);
    QByteArray image;
    try {
        // An image file that cannot be read gives exit 1, with the reason on standard error and
        // nothing on standard output.
        image = ReadImageFile(args.positionalArguments()[0]);
    } catch (const EAppError& e) {
        err << e.message() << '\n';
        return 1;
    }

    TXxStream stream;
    stream.WriteBytes(image);
    // The stream is set back to its start, so LoadFromStream reads the image from its first byte
    // and not from where the write stopped.
    stream.SetPosition(0);
    TXxInformation info;
    try {
        info.LoadFromStream(stream);
    } catch (const EXxDataError& e) {
        err << e.message() << '\n';
        return 1;
    }
    QTextStream out(stdout);
    out << InformationJson(info) << '\n';
    return 0;
}

// The command's entry takes one IMAGE argument and no options.
CliCommand::Add decodeCommand{{.name = "decode",
                               .usage = "decode IMAGE",
                               .description = "print the series of a transfer image (JSON)",
                               .arguments = {kImageArgument},
                               .run = Decode}};
} // namespace
