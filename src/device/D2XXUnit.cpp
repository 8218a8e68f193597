/*
 * Implements the port module over a list of transports. Enumeration merges the transports'
 * converter lists, and opening tries the transports in order until one opens the serial number.
 * The other operations forward to the single open device. Results that D2XX returns through
 * out-parameters are kept in fields instead (device count, listed text, queue count, last transfer
 * status) and read through accessors after a call returns FT_OK. Byte transfers move data between
 * the device and two fixed 64 KiB buffers, which callers fill or read through WriteBuffer and
 * ReadBuffer.
 */
#include "D2XXUnit.h"

#include <QSet>

#include <array>

using namespace FTStatus;

// Uses the status as an index into the table: FT_INVALID_PARAMETER (6) gives the seventh entry,
// while -1 or 18 give empty text.
QString FTStatusText(int status) {
    static const std::array<const char*, 18> texts = {
        "...",
        "Handle Érvénytelen...",
        "Készülék nem található...",
        "Csatlakozó nincs nyitva...",
        "Általános I/O hiba...",
        "Kevés erőforrás...",
        "Érvénytelen paraméter...",
        "Érvénytelen baudrate...",
        "Készülék nincs kész a törlésre...",
        "Készülék nincs kész az írásra...",
        "Hiba az írás során...",
        "USB- EEPROM olvasási hiba...",
        "USB- EEPROM íráshiba...",
        "USB- EEPROM törlési hiba...",
        "USB- EEPROM nem található...",
        "USB- EEPROM nincs programozva...",
        "Érvénytelen argument...",
        "Egyéb hiba (17)",
    };
    if (status < 0 || status >= int(texts.size()))
        return {};
    return QString::fromUtf8(texts[size_t(status)]);
}

// Both transfer buffers are sized once to BufferSize and never resized, so the pointers from
// ReadBuffer and WriteBuffer stay valid for the unit's lifetime.
TD2XXUnit::TD2XXUnit(TPortBackends backends, TLinkClock& clock)
    : backends_(std::move(backends)), clock_(clock), readBuffer_(BufferSize), writeBuffer_(BufferSize) {}

TD2XXUnit::~TD2XXUnit() {
    if (device_)
        device_->Close();
}

// Built on first use with the default transports and the default clock argument, and kept until
// the program exits.
TD2XXUnit& TD2XXUnit::Global() {
    static TD2XXUnit unit(DefaultPortBackends());
    return unit;
}

// The converters of all transports in their order. A converter that two transports reach (a
// USB converter that is also bound to the kernel's serial driver) is listed once, by the first.
std::vector<TPortEntry> TD2XXUnit::Enumerate() {
    std::vector<TPortEntry> all;
    QSet<QByteArray> seen;
    for (const auto& backend : backends_) {
        std::vector<TPortEntry> entries;
        backend->List(entries);
        for (TPortEntry& entry : entries) {
            // Only entries read successfully and carrying a serial take part in the duplicate
            // check; failed or serial-less entries are always kept.
            if (entry.Status == FT_OK && !entry.Serial.isEmpty()) {
                if (seen.contains(entry.Serial))
                    continue;
                seen.insert(entry.Serial);
            }
            all.push_back(std::move(entry));
        }
    }
    return all;
}

int TD2XXUnit::GetFTDeviceCount() {
    // The count includes entries whose status is not FT_OK. Each per-index call enumerates afresh,
    // so a converter attached between calls can shift the indexes.
    deviceCount_ = uint32_t(Enumerate().size());
    return FT_OK;
}

int TD2XXUnit::GetFTDeviceSerialNo(int index) {
    const std::vector<TPortEntry> entries = Enumerate();
    if (index < 0 || size_t(index) >= entries.size())
        return FT_DEVICE_NOT_FOUND;
    if (entries[size_t(index)].Status != FT_OK)
        return entries[size_t(index)].Status;
    // Serials are cut to 16 bytes and descriptions to 64. Both land in listedText_, so each call
    // overwrites what the other stored.
    listedText_ = entries[size_t(index)].Serial.left(16);
    return FT_OK;
}

int TD2XXUnit::GetFTDeviceDescription(int index) {
    const std::vector<TPortEntry> entries = Enumerate();
    if (index < 0 || size_t(index) >= entries.size())
        return FT_DEVICE_NOT_FOUND;
    if (entries[size_t(index)].Status != FT_OK)
        return entries[size_t(index)].Status;
    listedText_ = entries[size_t(index)].Description.left(64);
    return FT_OK;
}

int TD2XXUnit::Open_USB_Device_By_Serial_Number(const QByteArray& serial) {
    // One open device at a time: a second open replaces the first.
    if (device_) {
        device_->Close();
        device_.reset();
    }
    // The serial is cut to 49 bytes and kept for SerialNumberBuffer even when no transport opens
    // it.
    serialNumber_ = serial.left(SerialNumberLength);
    int status = FT_DEVICE_NOT_FOUND;
    for (const auto& backend : backends_) {
        std::unique_ptr<TPortDevice> device;
        const int s = backend->Open(serialNumber_, device);
        if (s == FT_OK && device) {
            device_ = std::move(device);
            return FT_OK;
        }
        // A transport that knows the converter but cannot open it has the more useful answer.
        if (s != FT_DEVICE_NOT_FOUND)
            status = s;
    }
    // This is FT_DEVICE_NOT_FOUND only when no transport knew the serial; otherwise it is the
    // status of the last transport that knew it but failed.
    return status;
}

int TD2XXUnit::CloseFTDevice() {
    // Closing with no open device gives FT_INVALID_HANDLE, like the other device operations.
    if (!device_)
        return FT_INVALID_HANDLE;
    const int status = device_->Close();
    device_.reset();
    return status;
}

int TD2XXUnit::SetFTBaudRate() { return device_ ? device_->SetBaudRate(BaudRate) : FT_INVALID_HANDLE; }

int TD2XXUnit::SetFTTimeouts(unsigned readMs, unsigned writeMs) {
    return device_ ? device_->SetTimeouts(readMs, writeMs) : FT_INVALID_HANDLE;
}

int TD2XXUnit::PurgeFTReceive() { return device_ ? device_->PurgeReceive() : FT_INVALID_HANDLE; }

int TD2XXUnit::PurgeFTTransmit() { return device_ ? device_->PurgeTransmit() : FT_INVALID_HANDLE; }

int TD2XXUnit::GetFTQueueStatus() {
    if (!device_)
        return FT_INVALID_HANDLE;
    uint32_t count = 0;
    const int status = device_->QueueStatus(count);
    // queueCount_ keeps its previous value when the query fails.
    if (status == FT_OK)
        queueCount_ = count;
    return status;
}

// Checks a byte transfer's preconditions; false (with the status kept) when it cannot run.
bool TD2XXUnit::CanTransfer(uint32_t count) {
    // With no device the status is FT_INVALID_HANDLE, and a count above 65536 gives
    // FT_INVALID_PARAMETER. In both cases nothing is transferred and 0 bytes are reported.
    lastTransferStatus_ = !device_ ? FT_INVALID_HANDLE : count > BufferSize ? FT_INVALID_PARAMETER : FT_OK;
    return lastTransferStatus_ == FT_OK;
}

uint32_t TD2XXUnit::ReadFTDevice(uint32_t count) {
    uint32_t received = 0;
    if (CanTransfer(count))
        lastTransferStatus_ = device_->Read(readBuffer_.data(), count, received);
    return received;
}

uint32_t TD2XXUnit::WriteFTDevice(uint32_t count) {
    uint32_t written = 0;
    if (CanTransfer(count))
        lastTransferStatus_ = device_->Write(writeBuffer_.data(), count, written);
    return written;
}

// Without an open device the whole time passes on the clock, so polling loops keep their pace
// instead of spinning.
void TD2XXUnit::WaitFTReceive(double ms) {
    if (device_)
        device_->WaitReadable(ms);
    else
        clock_.Sleep(ms);
}
