#pragma once
// The simulated instrument as a transport of the port module, inside the program's own process.
// It lists one converter (serial number and description of the caller's choice) and delivers
// the simulator's output either at once or paced like a 9,600 baud 8N1 line, by the clock given.
#include "device/D2XXUnit.h"
#include "device/sim/XxSimulator.h"

class TSimPortBackend : public TPortBackend {
public:
    TSimPortBackend(std::shared_ptr<TInstrumentSimulator> simulator, TLinkClock& clock, QByteArray serial = "ZI0001",
                    QByteArray description = "RO-ZARUZOR IRE", bool paced = false);

    void List(std::vector<TPortEntry>& entries) override;
    int Open(const QByteArray& serial, std::unique_ptr<TPortDevice>& device) override;

    // Line time of one byte at 9,600 baud with start, eight data and one stop bit.
    static constexpr double ByteMs = 10.0 * 1000.0 / 9600.0;

private:
    std::shared_ptr<TInstrumentSimulator> simulator_;
    TLinkClock& clock_;
    QByteArray serial_;
    QByteArray description_;
    bool paced_;
};
