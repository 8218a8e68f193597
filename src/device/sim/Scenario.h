#pragma once
// The scenario file of the simulated instrument (JSON): what the instrument holds and how it
// misbehaves.
//
//   { "serial": "ZI0001", "description": "RO-ZARUZOR IRE",
//     "lines": ["Line 1", "Line 2", "Line 3", "Line 4"], "deviceNumber": 17,
//     "series": [ { "mode": "2", "variant": "6", "date": "2025-03-08 14:05", "interval": 1,
//                   "pressUnit": "2", "tempUnit": "1", "setDuration": "00:10:00",
//                   "actualDuration": "00:10:00", "setPressure": "110.0", "permittedLoss": "0.0",
//                   "project": "2025/017", "rdm": "0", "rLaenge": "0", "wRefill": "0",
//                   "pKritIst": "0", "pKritSoll": "0",
//                   "samples": [["110.2", " 21.3"], ...] } ],
//     "faults": { "nak": 0, "corruptBlock": 0, "corruptTimes": 1, "silent": false,
//                 "greetingReply": -1, "earlyLastBlock": 0, "badEndBlock": 0, "badEndByte": 3,
//                 "cablePullAfter": -1, "clockGreetingReply": -1, "frameReply": -1 } }
//
// Texts are UTF-8 in the file and Windows-1250 in the image. Every member has a default, so a
// scenario can be as small as {}.
#include "device/XxDatas.h"
#include "device/sim/XxSimulator.h"

#include <QByteArray>
#include <QJsonObject>

#include <memory>

struct TSimScenario {
    QByteArray Serial = "ZI0001";
    QByteArray Description = "RO-ZARUZOR IRE";
    std::unique_ptr<TXxInformation> Information = std::make_unique<TXxInformation>();
    TSimFaults Faults;

    // The transfer image the instrument sends.
    QByteArray Image() const;
};

// Throws EAppError naming the member that is wrong.
TSimScenario LoadScenario(const QByteArray& json);
TSimScenario LoadScenarioFile(const QString& path);
// Reads the faults object into faults (members not present keep their value).
void ReadFaults(const QJsonObject& object, TSimFaults& faults);
