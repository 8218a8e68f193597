#pragma once
// The port module: the D2XX-shaped operations through which the transfer thread and device
// discovery reach the instrument's USB serial converter. Every operation returns a D2XX status
// code (0 = success) and raises nothing. Behind the operations sit interchangeable transports:
// libftdi1 for USB converters, serial device files, and the simulated instrument.
#include "LinkClock.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace FTStatus {
enum : int {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_INVALID_BAUD_RATE = 7,
    FT_DEVICE_NOT_OPENED_FOR_ERASE = 8,
    FT_DEVICE_NOT_OPENED_FOR_WRITE = 9,
    FT_FAILED_TO_WRITE_DEVICE = 10,
    FT_EEPROM_READ_FAILED = 11,
    FT_EEPROM_WRITE_FAILED = 12,
    FT_EEPROM_ERASE_FAILED = 13,
    FT_EEPROM_NOT_PRESENT = 14,
    FT_EEPROM_NOT_PROGRAMMED = 15,
    FT_INVALID_ARGS = 16,
    FT_OTHER_ERROR = 17,
};
}

// The Hungarian text of a status code 0 to 17, as the transfer log shows it inside its messages.
// Codes outside the table have no text (empty); the backends only return codes of the table.
QString FTStatusText(int status);

// One converter as a transport lists it. Status is not FT_OK when the converter is attached but
// its identification could not be read (for example no permission to open it).
struct TPortEntry {
    int Status = FTStatus::FT_OK;
    QByteArray Serial;
    QByteArray Description;
};

// One opened converter. Read waits at most the read time-out for the requested bytes and
// returns what arrived; Write waits at most the write time-out.
class TPortDevice {
public:
    virtual ~TPortDevice() = default;
    virtual int SetBaudRate(unsigned baud) = 0;
    virtual int SetTimeouts(unsigned readMs, unsigned writeMs) = 0;
    virtual int PurgeReceive() = 0;
    // Discards output not yet handed to the line. Bytes already written must still reach the
    // instrument: a backend lets its output drain first.
    virtual int PurgeTransmit() = 0;
    virtual int QueueStatus(uint32_t& count) = 0;
    virtual int Read(uint8_t* buffer, uint32_t count, uint32_t& received) = 0;
    virtual int Write(const uint8_t* buffer, uint32_t count, uint32_t& written) = 0;
    // Returns as soon as a byte is waiting, at the latest after the given milliseconds.
    virtual void WaitReadable(double ms) = 0;
    virtual int Close() = 0;
};

// A transport: the converters it reaches and how to open one of them.
class TPortBackend {
public:
    virtual ~TPortBackend() = default;
    virtual void List(std::vector<TPortEntry>& entries) = 0;
    // Opens the converter with exactly this serial number; FT_DEVICE_NOT_FOUND when the
    // transport does not know it.
    virtual int Open(const QByteArray& serial, std::unique_ptr<TPortDevice>& device) = 0;
};

using TPortBackends = std::vector<std::shared_ptr<TPortBackend>>;

// The transports of the running program: serial device files first (ftdi_sio ports and the
// entries of TAMVIK_SERIAL_PORTS), then USB converters through libftdi1.
TPortBackends DefaultPortBackends();

// The module state with its operations. The program keeps one instance (Global); tests and the
// fuzz target build their own over a simulated instrument. One thread at a time uses it.
class TD2XXUnit {
public:
    static constexpr unsigned BaudRate = 9600;
    static constexpr int SerialNumberLength = 49;
    static constexpr uint32_t BufferSize = 65536;

    explicit TD2XXUnit(TPortBackends backends, TLinkClock& clock = TSystemLinkClock::Instance());
    ~TD2XXUnit();
    TD2XXUnit(const TD2XXUnit&) = delete;
    TD2XXUnit& operator=(const TD2XXUnit&) = delete;

    static TD2XXUnit& Global();

    int GetFTDeviceCount();
    int GetFTDeviceSerialNo(int index);
    int GetFTDeviceDescription(int index);
    int Open_USB_Device_By_Serial_Number(const QByteArray& serial);
    int CloseFTDevice();
    int SetFTBaudRate();
    int SetFTTimeouts(unsigned readMs, unsigned writeMs);
    int PurgeFTReceive();
    int PurgeFTTransmit();
    int GetFTQueueStatus();
    // Byte transfers: return the count moved and keep the status in LastTransferStatus.
    uint32_t ReadFTDevice(uint32_t count);
    uint32_t WriteFTDevice(uint32_t count);
    // Pause of the polling loops: returns when a byte is waiting, at the latest after ms.
    void WaitFTReceive(double ms);

    uint32_t DeviceCount() const { return deviceCount_; }
    const QByteArray& ListedText() const { return listedText_; }
    const QByteArray& SerialNumberBuffer() const { return serialNumber_; }
    uint32_t QueueCount() const { return queueCount_; }
    int LastTransferStatus() const { return lastTransferStatus_; }
    const uint8_t* ReadBuffer() const { return readBuffer_.data(); }
    uint8_t* WriteBuffer() { return writeBuffer_.data(); }
    bool IsOpen() const { return device_ != nullptr; }
    TLinkClock& Clock() { return clock_; }

private:
    std::vector<TPortEntry> Enumerate();
    bool CanTransfer(uint32_t count);

    TPortBackends backends_;
    TLinkClock& clock_;
    std::unique_ptr<TPortDevice> device_;
    uint32_t deviceCount_ = 0;
    QByteArray listedText_;
    QByteArray serialNumber_;
    uint32_t queueCount_ = 0;
    int lastTransferStatus_ = FTStatus::FT_OK;
    std::vector<uint8_t> readBuffer_;
    std::vector<uint8_t> writeBuffer_;
};
