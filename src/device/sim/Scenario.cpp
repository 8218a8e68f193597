/*
 * Turns the JSON text of a scenario into a TSimScenario. The root gives serial, description, the
 * four ident lines and the device number; each series entry fills one table of the instrument's
 * information, and faults overrides the fault defaults. Text fields become fixed-width
 * Windows-1250 bytes, and a member of the wrong kind makes Fail throw an EAppError naming it.
 */
#include "Scenario.h"

#include "common/AppError.h"
#include "common/Win1250.h"
#include "device/TransferImage.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

[[noreturn]] void Fail(const QString& what) { throw EAppError(QStringLiteral("scenario: %1").arg(what)); }

// A text field: JSON text as it stands, a number right-aligned in the field's width.
QByteArray Field(const QJsonObject& o, const char* key, int width, const QByteArray& fallback) {
    // Missing and null both give the fallback. A number such as 1 in a width of 4 becomes "   1",
    // while a longer number is kept whole, since rightJustified pads but does not cut.
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (v.isDouble())
        return QByteArray::number(v.toDouble(), 'g', 10).rightJustified(width, ' ');
    if (!v.isString())
        Fail(QStringLiteral("'%1' must be a text or a number").arg(QLatin1String(key)));
    return EncodeWin1250(v.toString());
}

char Character(const QJsonObject& o, const char* key, char fallback) {
    // Reuses Field with width 1: the number 2 gives "2", but 12 or a two-character text fails the
    // size check.
    const QByteArray text = Field(o, key, 1, QByteArray(1, fallback));
    if (text.size() != 1)
        Fail(QStringLiteral("'%1' must be one character").arg(QLatin1String(key)));
    return text[0];
}

void Duration(const QJsonObject& o, const char* key, QByteArray& hours, QByteArray& minutes, QByteArray& seconds) {
    // A value that is missing or is not a JSON string counts as 00:00:00. Each part is zero-padded
    // to two places, so "0:5:0" gives 00, 05 and 00.
    const QStringList parts = o.value(QLatin1String(key)).toString(QStringLiteral("00:00:00")).split(':');
    if (parts.size() != 3)
        Fail(QStringLiteral("'%1' must be hh:mm:ss").arg(QLatin1String(key)));
    hours = parts[0].toLatin1().rightJustified(2, '0');
    minutes = parts[1].toLatin1().rightJustified(2, '0');
    seconds = parts[2].toLatin1().rightJustified(2, '0');
}

QByteArray Sample(const QJsonValue& v, int decimals) {
    if (v.isDouble())
        return QByteArray::number(v.toDouble(), 'f', decimals).rightJustified(5, ' ');
    if (v.isString())
        return v.toString().toLatin1();
    Fail(QStringLiteral("a sample value must be a text or a number"));
}

void ReadSeries(const QJsonObject& o, TXxTable& t) {
    t.MasTP = Character(o, "mode", '1');
    t.GasTP = Character(o, "variant", '0');
    // The date defaults when missing, and a date not in exactly this format fails. Only its
    // two-digit year is kept, so 2025 is stored as 25.
    const QString dateText = o.value(QLatin1String("date")).toString(QStringLiteral("2025-01-01 08:00"));
    const QDateTime date = QDateTime::fromString(dateText, QStringLiteral("yyyy-MM-dd hh:mm"));
    if (!date.isValid())
        Fail(QStringLiteral("'date' must be yyyy-MM-dd hh:mm: %1").arg(dateText));
    t.Day = date.toString(QStringLiteral("dd")).toLatin1();
    t.Month = date.toString(QStringLiteral("MM")).toLatin1();
    t.Year = date.toString(QStringLiteral("yy")).toLatin1();
    t.Hour = date.toString(QStringLiteral("hh")).toLatin1();
    t.Minute = date.toString(QStringLiteral("mm")).toLatin1();
    t.Interval = Field(o, "interval", 4, "   1");
    Duration(o, "setDuration", t.TimeSollHours, t.TimeSollMinutes, t.TimeSollSeconds);
    Duration(o, "actualDuration", t.TimeIstHours, t.TimeIstMinutes, t.TimeIstSeconds);
    t.PressSoll = Field(o, "setPressure", 5, "0.000");
    t.LostQuant = Field(o, "permittedLoss", 3, "0.0");
    t.PressUnit = Character(o, "pressUnit", '1');
    t.TempUnit = Character(o, "tempUnit", '1');
    t.ProjectNumber = Field(o, "project", 12, "");
    t.RDM = Field(o, "rdm", 4, "   0");
    t.RLaenge = Field(o, "rLaenge", 5, "    0");
    t.WRefill = Field(o, "wRefill", 4, "   0");
    t.PKritIST = Field(o, "pKritIst", 4, "   0");
    t.PKritSOLL = Field(o, "pKritSoll", 4, "   0");
    // These decimal places apply to numeric pressures only; temperatures always get one.
    const int decimals = o.value(QLatin1String("pressDecimals")).toInt(2);
    for (const QJsonValue& s : o.value(QLatin1String("samples")).toArray()) {
        const QJsonArray pair = s.toArray();
        if (pair.size() != 2)
            Fail(QStringLiteral("a sample is a pair [pressure, temperature]"));
        // Each [pressure, temperature] pair appends one value to the table, in file order.
        TXxValue& v = t.AddValue();
        v.Press = Sample(pair[0], decimals);
        v.Temp = Sample(pair[1], 1);
    }
}

int Int(const QJsonObject& o, const char* key, int fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    // Only a missing key gives the fallback; null or a text fails.
    if (v.isUndefined())
        return fallback;
    if (!v.isDouble())
        Fail(QStringLiteral("'%1' must be a number").arg(QLatin1String(key)));
    return v.toInt();
}

} // namespace

void ReadFaults(const QJsonObject& f, TSimFaults& faults) {
    faults.NakCount = Int(f, "nak", faults.NakCount);
    faults.CorruptBlock = Int(f, "corruptBlock", faults.CorruptBlock);
    faults.CorruptTimes = Int(f, "corruptTimes", faults.CorruptTimes);
    // A value that is not a JSON boolean keeps the current setting.
    faults.Silent = f.value(QLatin1String("silent")).toBool(faults.Silent);
    faults.GreetingReply = Int(f, "greetingReply", faults.GreetingReply);
    faults.EarlyLastBlock = Int(f, "earlyLastBlock", faults.EarlyLastBlock);
    faults.BadEndBlock = Int(f, "badEndBlock", faults.BadEndBlock);
    faults.BadEndByte = Int(f, "badEndByte", faults.BadEndByte);
    faults.CablePullAfter = Int(f, "cablePullAfter", int(faults.CablePullAfter));
    faults.ClockGreetingReply = Int(f, "clockGreetingReply", faults.ClockGreetingReply);
    faults.FrameReply = Int(f, "frameReply", faults.FrameReply);
}

QByteArray TSimScenario::Image() const { return BuildTransferImage(*Information); }

TSimScenario LoadScenario(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        Fail(QStringLiteral("not a JSON object (%1 at %2)").arg(error.errorString()).arg(error.offset));
    const QJsonObject root = doc.object();
    TSimScenario scenario;
    // A member that is absent or not a string keeps the struct's default.
    scenario.Serial = root.value(QLatin1String("serial")).toString(QString::fromLatin1(scenario.Serial)).toLatin1();
    scenario.Description =
        root.value(QLatin1String("description")).toString(QString::fromLatin1(scenario.Description)).toLatin1();
    TXxInformation& info = *scenario.Information;
    const QJsonArray lines = root.value(QLatin1String("lines")).toArray();
    QByteArray* targets[4] = {&info.Line1, &info.Line2, &info.Line3, &info.Line4};
    // At most four lines are used and extra ones are ignored; a line that is not a string becomes
    // empty.
    for (int i = 0; i < 4 && i < lines.size(); ++i)
        *targets[i] = EncodeWin1250(lines[i].toString());
    info.DeviceNumber = quint32(Int(root, "deviceNumber", 0));
    // Series are read in file order, each into a new table. A non-object entry reads as {} and
    // gets every default.
    for (const QJsonValue& s : root.value(QLatin1String("series")).toArray())
        ReadSeries(s.toObject(), info.AddTable());
    // A missing faults object reads as {}, so every fault keeps its default.
    ReadFaults(root.value(QLatin1String("faults")).toObject(), scenario.Faults);
    return scenario;
}

TSimScenario LoadScenarioFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return LoadScenario(file.readAll());
}
