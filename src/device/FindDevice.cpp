/*
 * Scans the unit's converter list for instruments. An entry matches when its serial starts with
 * the prefix and its upper-cased description equals the instrument's. The chooser is asked only
 * when several entries match.
 */
#include "FindDevice.h"

using namespace FTStatus;

namespace XxDevice {
QString SerialPrefix() { return QStringLiteral("ZI"); }
QString Description() { return QStringLiteral("RO-ZARUZOR IRE"); }
QString NotFoundMessage() {
    return QStringLiteral("Nem talál ZA DIRARUD készüléket az USB porton.\nAdatátvitelt nem lehet folytatni.\n"
                          "Csatlakoztassa a ZA DIRARUD készülékét az USB \nporthoz és indítsa újra az adatátvitelt.");
}
} // namespace XxDevice

int FindDevice(TD2XXUnit& unit, TDeviceChooser& chooser, QString& serial) {
    serial.clear();
    if (unit.GetFTDeviceCount() != FT_OK || unit.DeviceCount() == 0)
        return 0;
    const QString prefix = XxDevice::SerialPrefix();
    QStringList list;
    int matches = 0;
    for (uint32_t index = 0; index < unit.DeviceCount(); ++index) {
        if (unit.GetFTDeviceSerialNo(int(index)) != FT_OK)
            continue;
        // Serial and description share the unit's listed text, so the serial is copied before the
        // description call overwrites it.
        const QString candidate = QString::fromLatin1(unit.ListedText());
        if (unit.GetFTDeviceDescription(int(index)) != FT_OK)
            continue;
        const QString description = QString::fromLatin1(unit.ListedText()).toUpper();
        if (candidate.left(2) == prefix && description == XxDevice::Description()) {
            ++matches;
            // With a single match, serial already holds it. The list keeps only the part after the
            // prefix, so "ZI1234" is offered as "1234".
            serial = candidate;
            list << candidate.mid(2);
        }
    }
    if (matches > 1) {
        list.sort();
        if (const std::optional<QString> choice = chooser.ChooseDevice(list)) {
            // The prefix is put back in front of the chosen entry to restore the full serial
            // number.
            serial = prefix + *choice;
            matches = 1;
        } else {
            serial.clear();
        }
    }
    return matches;
}
