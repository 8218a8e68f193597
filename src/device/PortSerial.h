#pragma once
// Serial device files as a transport: converters bound to the kernel's ftdi_sio driver (found
// through sysfs, serial number and description from the USB device's `serial` and `product`
// attributes), the links `/dev/tamvik-<serial>` that the installed udev rule makes for the
// instrument's converter, and the ports listed in TAMVIK_SERIAL_PORTS as
// `path:serial:description` entries separated by `;` (the simulator on a pseudo-terminal prints
// such an entry).
#include "D2XXUnit.h"

#include <QString>

struct TSerialPortEntry {
    QString Path;
    QByteArray Serial;
    QByteArray Description;
};

class TSerialPortBackend : public TPortBackend {
public:
    // sysfsTtyRoot is the folder of the tty class ("/sys/class/tty" on a running system);
    // portsVariable the value of TAMVIK_SERIAL_PORTS; deviceRoot the folder of the device files
    // and of the udev rule's links.
    TSerialPortBackend(QString sysfsTtyRoot, QByteArray portsVariable, QString deviceRoot = QStringLiteral("/dev"));
    // The running system's ports and the process environment.
    static std::shared_ptr<TSerialPortBackend> FromSystem();

    void List(std::vector<TPortEntry>& entries) override;
    int Open(const QByteArray& serial, std::unique_ptr<TPortDevice>& device) override;

    // The entries of the ports variable; malformed entries (fewer than three fields, empty path
    // or serial) are left out. The description may itself contain ':'.
    static std::vector<TSerialPortEntry> ParsePortsVariable(const QByteArray& value);
    std::vector<TSerialPortEntry> Ports() const;

    // The name prefix of the udev rule's links, and the product description the rule matches.
    static constexpr const char* LinkPrefix = "tamvik-";
    static constexpr const char* LinkDescription = "RO-ZARUZOR IRE";

private:
    QString sysfsTtyRoot_;
    QByteArray portsVariable_;
    QString deviceRoot_;
};

// Opens a serial device file directly (raw mode, 9,600 baud). Returns a D2XX status.
int OpenSerialDevice(const QString& path, std::unique_ptr<TPortDevice>& device);
