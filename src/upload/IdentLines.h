#pragma once
// The four ident lines that the instrument prints on its records, and the block that sends
// them to the instrument together with the PC clock.
#include "device/XxDatas.h"

#include <QDateTime>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class TIniFile;

namespace IdentLines {
constexpr int Count = 4;
constexpr int MaxLength = 24; // characters per line, as the instrument prints them
// How far the clock sent runs ahead of the moment the block is built for sending: the time the
// transfer needs until the instrument takes the value over.
constexpr int ClockLeadSeconds = 10;

using TLines = std::array<QString, Count>;

// The four lines written on the first opening: the address of the deployment's organisation.
TLines Defaults();
// A line as the dialog takes it: its first 24 characters.
QString Limited(const QString& line);
// The clock value sent for a block built at `built`.
QDateTime SentClock(const QDateTime& built);
// The transfer of a send: one block, the lines (Windows-1250, as the instrument holds text),
// device number 0, and the clock value read from `clock` when the block is built for sending,
// plus the lead. `clock` is called on the transfer thread.
std::unique_ptr<TXxInformation> SendInformation(const TLines& lines, std::function<QDateTime()> clock);

// Section "Ident", keys "Line1" to "Line4".
QString Section();
QString Key(int index); // index 0 to 3
// Reads the four lines, each limited to 24 characters. A missing INI file is first created with
// the four default lines.
TLines Load(TIniFile& ini);
// Writes the four lines as given.
void Save(TIniFile& ini, const TLines& lines);
} // namespace IdentLines
