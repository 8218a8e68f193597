#pragma once
// Which instrument to talk to: the attached converters that identify themselves as the
// instrument, and the user's choice when there are several.
#include "device/D2XXUnit.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace XxDevice {
// An instrument's USB serial number is this prefix followed by the number the user sees.
QString SerialPrefix(); // "ZI"
// The converter's USB description, compared after upper-casing it.
QString Description(); // "RO-ZARUZOR IRE"
// The message the callers show when no instrument is found.
QString NotFoundMessage();
} // namespace XxDevice

// Asks the user to pick one of several instruments. Gets the serial numbers without their
// prefix, sorted, the first one preselected; answers the chosen entry, or nothing on cancel.
class TDeviceChooser {
public:
    virtual ~TDeviceChooser() = default;
    virtual std::optional<QString> ChooseDevice(const QStringList& serials) = 0;
};

// Returns the number of matching instruments: 1 with serial set to the full serial number of
// the only one or the chosen one; 0 with serial empty when none is attached; 2 or more when
// several were found and the choice was cancelled. A converter whose listing fails is skipped.
int FindDevice(TD2XXUnit& unit, TDeviceChooser& chooser, QString& serial);
