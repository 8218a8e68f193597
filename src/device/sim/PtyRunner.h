#pragma once
// Runs the simulated instrument on a pseudo-terminal, so that the program reaches it through
// the serial device transport as it would reach a real converter. The runner keeps its own
// descriptor of the terminal's device side open, so the line stays up between two transfers.
#include "device/sim/XxSimulator.h"

#include <QString>

#include <atomic>
#include <memory>

class TPtySimulator {
public:
    TPtySimulator(std::shared_ptr<TInstrumentSimulator> simulator, bool paced);
    ~TPtySimulator();
    TPtySimulator(const TPtySimulator&) = delete;
    TPtySimulator& operator=(const TPtySimulator&) = delete;

    // Line time of one byte when paced; 9,600 baud 8N1 unless set otherwise (the demo runs the
    // line faster so that a receive takes seconds, not half a minute).
    double ByteMs;

    // Creates the pseudo-terminal; throws EAppError when that fails.
    void Open();
    // File name of the device side, for example /dev/pts/7.
    QString DevicePath() const { return devicePath_; }
    // The TAMVIK_SERIAL_PORTS entry that names this port.
    QString PortsEntry(const QByteArray& serial, const QByteArray& description) const;

    // Serves the line until stop is set, the cable is pulled (the terminal is then closed, so
    // the program sees a hang-up), or, with once set, the simulator has finished an exchange.
    void Run(const std::atomic<bool>& stop, bool once);

private:
    std::shared_ptr<TInstrumentSimulator> simulator_;
    bool paced_;
    int master_ = -1;
    int slave_ = -1;
    QString devicePath_;
};
