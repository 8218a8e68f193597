/*
 * Holds the four ident lines: defaults, limiting to 24 characters, INI storage, and the send block
 * that carries them with the PC clock. Load and Save share the section and key names.
 * SendInformation defers reading the clock to the moment the block is built for sending.
 */
#include "upload/IdentLines.h"

#include "common/DateTimeValue.h"
#include "common/IniFile.h"
#include "common/Win1250.h"

namespace IdentLines {
TLines Defaults() {
    return {QString::fromUtf8("Brekstal Szerelő Kft."), QString::fromUtf8("Fő utca 12."),
            QStringLiteral("1111 Budapest"), QStringLiteral("Tel.: +36 1 234 5678")};
}

// left() returns the whole string when it is shorter than 24 characters.
QString Limited(const QString& line) { return line.left(MaxLength); }

// Built at 12:00:00, the instrument receives 12:00:10.
QDateTime SentClock(const QDateTime& built) { return built.addSecs(ClockLeadSeconds); }

std::unique_ptr<TXxInformation> SendInformation(const TLines& lines, std::function<QDateTime()> clock) {
    auto info = std::make_unique<TXxInformation>();
    info->BlockCount = 1;
    // Maps index 0 to 3 onto the block's fields Line1 to Line4.
    QByteArray* targets[Count] = {&info->Line1, &info->Line2, &info->Line3, &info->Line4};
    for (int i = 0; i < Count; ++i)
        *targets[i] = EncodeWin1250(Limited(lines[size_t(i)]));
    info->DeviceNumber = 0;
    // The clock is read when the transfer calls this, not here, so the time sent is current at
    // send time plus the lead.
    info->DeviceTimeSource = [clock = std::move(clock)] { return DateTimeValue::FromDateTime(SentClock(clock())); };
    return info;
}
QString Section() { return QStringLiteral("Ident"); }

// Index 0 gives "Line1" and index 3 gives "Line4".
QString Key(int index) { return QStringLiteral("Line%1").arg(index + 1); }

TLines Load(TIniFile& ini) {
    const TLines defaults = Defaults();
    // Writing the defaults creates the file on first use.
    if (!ini.Exists())
        Save(ini, defaults);
    TLines lines;
    for (int i = 0; i < Count; ++i)
        lines[size_t(i)] = Limited(ini.ReadString(Section(), Key(i), defaults[size_t(i)]));
    return lines;
}

void Save(TIniFile& ini, const TLines& lines) {
    QList<std::pair<QString, QString>> values;
    for (int i = 0; i < Count; ++i)
        values.append({Key(i), lines[size_t(i)]});
    ini.WriteStrings(Section(), values);
}
} // namespace IdentLines
