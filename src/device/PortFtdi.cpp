/*
 * Reaches FTDI converters through libftdi and libusb rather than a kernel tty. ForEachFtdi walks
 * the USB bus for the vendor id and reads each device's strings; List reports every device found,
 * and Open opens the first readable one with the requested serial and wraps it in TFtdiDevice.
 * TFtdiDevice keeps received bytes in its own queue: QueueStatus, Read and WaitReadable refill it
 * from the chip through Fill, and PurgeReceive empties it together with the chip's buffer. Once
 * Close has run, every status-returning method gives FT_INVALID_HANDLE.
 */
#include "PortFtdi.h"
#include "PortSerial.h"

#include <ftdi.h>
#include <libusb.h>

#include <chrono>
#include <deque>
#include <thread>

using namespace FTStatus;

namespace {

constexpr int FtdiVendor = 0x0403;

// Milliseconds from the steady clock for the read, purge and wait deadlines below.
double MonotonicMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Owns a libftdi context.
struct TFtdiContext {
    // ftdi_new can return null; List and Open check for that before any use.
    ftdi_context* ctx = ftdi_new();
    ~TFtdiContext() {
        if (ctx)
            ftdi_free(ctx);
    }
};

// Owns a libusb device list.
struct TUsbDeviceList {
    libusb_device** devices = nullptr;
    ssize_t count = 0;
    // On failure libusb_get_device_list returns a negative code, so count is negative and the loop
    // in ForEachFtdi runs zero times.
    explicit TUsbDeviceList(libusb_context* usb) { count = libusb_get_device_list(usb, &devices); }
    ~TUsbDeviceList() {
        if (devices)
            libusb_free_device_list(devices, 1);
    }
};

// Calls fn(device, serial, description, status) for every FTDI device on the bus.
template <typename Fn> void ForEachFtdi(ftdi_context* ctx, Fn fn) {
    TUsbDeviceList list(ctx->usb_ctx);
    for (ssize_t i = 0; i < list.count; ++i) {
        libusb_device_descriptor desc{};
        // Devices whose descriptor cannot be read, or whose vendor is not FTDI, are skipped
        // without calling fn.
        if (libusb_get_device_descriptor(list.devices[i], &desc) != 0 || desc.idVendor != FtdiVendor)
            continue;
        char description[128] = {};
        char serial[128] = {};
        // Null with length 0 skips the manufacturer string; only description and serial are read.
        const int r = ftdi_usb_get_strings(ctx, list.devices[i], nullptr, 0, description, sizeof description, serial,
                                           sizeof serial);
        // -4 (cannot open) is typically a permission problem; the converter is there but unusable.
        const int status = r == 0 ? FT_OK : (r == -4 ? FT_DEVICE_NOT_OPENED : FT_IO_ERROR);
        // fn returning true ends the walk: List's callback always returns false to see every
        // device, Open's returns true at its match.
        if (fn(list.devices[i], QByteArray(serial), QByteArray(description), status))
            return;
    }
}

class TFtdiDevice : public TPortDevice {
public:
    // Takes over a context whose USB device Open has already opened, so the device starts open.
    explicit TFtdiDevice(std::unique_ptr<TFtdiContext> context) : context_(std::move(context)) {}
    // Close releases the USB device first; the context itself is freed afterwards when context_ is
    // destroyed.
    ~TFtdiDevice() override { Close(); }

    int SetBaudRate(unsigned baud) override {
        if (!open_)
            return FT_INVALID_HANDLE;
        // Any libftdi failure maps to FT_INVALID_BAUD_RATE, whatever its cause.
        return ftdi_set_baudrate(ctx(), int(baud)) == 0 ? FT_OK : FT_INVALID_BAUD_RATE;
    }

    int SetTimeouts(unsigned readMs, unsigned writeMs) override {
        if (!open_)
            return FT_INVALID_HANDLE;
        // The read time-out is kept here and enforced by Read's own loop; the write time-out goes
        // to libusb through the context.
        readTimeoutMs_ = readMs;
        ctx()->usb_write_timeout = int(writeMs);
        return FT_OK;
    }

    int PurgeReceive() override {
        if (!open_)
            return FT_INVALID_HANDLE;
        // Bytes already moved into pending_ would otherwise survive the chip-side flush.
        pending_.clear();
        return ftdi_tciflush(ctx()) == 0 ? FT_OK : FT_IO_ERROR;
    }

    // Lets the chip send what it holds (transmitter empty) before its transmit buffer is
    // cleared, so that a byte written just before the purge still reaches the instrument.
    int PurgeTransmit() override {
        if (!open_)
            return FT_INVALID_HANDLE;
        // Waits at most one second for the status bit; after that the transmit buffer is flushed
        // anyway.
        const double deadline = MonotonicMs() + 1000;
        for (;;) {
            unsigned short status = 0;
            if (ftdi_poll_modem_status(ctx(), &status) != 0)
                return FT_IO_ERROR;
            if ((status & 0x4000) || MonotonicMs() > deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return ftdi_tcoflush(ctx()) == 0 ? FT_OK : FT_IO_ERROR;
    }

    int QueueStatus(uint32_t& count) override {
        if (!open_)
            return FT_INVALID_HANDLE;
        // Fills first so the count includes what the chip holds now, not only what earlier calls
        // queued.
        if (Fill() < 0)
            return FT_IO_ERROR;
        count = uint32_t(pending_.size());
        return FT_OK;
    }

    int Read(uint8_t* buffer, uint32_t count, uint32_t& received) override {
        received = 0;
        if (!open_)
            return FT_INVALID_HANDLE;
        // The deadline covers the whole call: at the time-out Read returns FT_OK with fewer than
        // count bytes, so callers must check received.
        const double deadline = MonotonicMs() + readTimeoutMs_;
        for (;;) {
            while (received < count && !pending_.empty()) {
                buffer[received++] = pending_.front();
                pending_.pop_front();
            }
            if (received == count || MonotonicMs() > deadline)
                return FT_OK;
            if (Fill() < 0)
                return FT_IO_ERROR;
            // Sleeps only when a fill brought nothing, so a busy line is drained without pauses.
            if (pending_.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    int Write(const uint8_t* buffer, uint32_t count, uint32_t& written) override {
        written = 0;
        if (!open_)
            return FT_INVALID_HANDLE;
        // A short write is passed back in written with FT_OK; only a negative result is an error.
        const int n = ftdi_write_data(ctx(), buffer, int(count));
        if (n < 0)
            return FT_IO_ERROR;
        written = uint32_t(n);
        return FT_OK;
    }

    void WaitReadable(double ms) override {
        const double deadline = MonotonicMs() + ms;
        // Stops on the first queued byte, on a USB failure (Fill nonzero), at the deadline, or
        // once closed; pending_ is tested again after Fill because a fill of zero bytes also
        // returns 0.
        while (open_ && pending_.empty() && Fill() == 0 && pending_.empty() && MonotonicMs() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    int Close() override {
        if (!open_)
            return FT_INVALID_HANDLE;
        // Cleared before ftdi_usb_close, so the device counts as closed even when that call fails,
        // and a second Close returns FT_INVALID_HANDLE.
        open_ = false;
        return ftdi_usb_close(ctx()) == 0 ? FT_OK : FT_IO_ERROR;
    }

    // True from construction until Close; every method checks it before touching the context.
    bool open_ = true;

private:
    ftdi_context* ctx() { return context_->ctx; }

    // Moves what the chip has received into the pending bytes; negative on a USB failure.
    int Fill() {
        // One fill takes at most 512 bytes; Read and WaitReadable fill again in their loops for
        // more.
        uint8_t chunk[512];
        const int n = ftdi_read_data(ctx(), chunk, sizeof chunk);
        if (n < 0)
            return n;
        pending_.insert(pending_.end(), chunk, chunk + n);
        return 0;
    }

    std::unique_ptr<TFtdiContext> context_;
    std::deque<uint8_t> pending_;
    // Two seconds until SetTimeouts sets another value.
    unsigned readTimeoutMs_ = 2000;
};

} // namespace

void TFtdiPortBackend::List(std::vector<TPortEntry>& entries) {
    // A failed ftdi_new leaves the entries unchanged.
    TFtdiContext context;
    if (!context.ctx)
        return;
    ForEachFtdi(context.ctx, [&](libusb_device*, const QByteArray& serial, const QByteArray& description, int status) {
        // Devices whose strings could not be read are listed too, with FT_DEVICE_NOT_OPENED or
        // FT_IO_ERROR as status.
        entries.push_back(TPortEntry{status, serial, description});
        return false;
    });
}

int TFtdiPortBackend::Open(const QByteArray& serial, std::unique_ptr<TPortDevice>& device) {
    auto context = std::make_unique<TFtdiContext>();
    if (!context->ctx)
        return FT_INSUFFICIENT_RESOURCES;
    // Stays FT_DEVICE_NOT_FOUND when no readable device has the serial; a match that cannot be
    // opened gives FT_DEVICE_NOT_OPENED.
    int status = FT_DEVICE_NOT_FOUND;
    ForEachFtdi(context->ctx, [&](libusb_device* dev, const QByteArray& s, const QByteArray&, int listStatus) {
        if (listStatus != FT_OK || s != serial)
            return false;
        status = ftdi_usb_open_dev(context->ctx, dev) == 0 ? FT_OK : FT_DEVICE_NOT_OPENED;
        return true;
    });
    if (status != FT_OK)
        return status;
    // A 2 ms latency timer makes the chip hand over small amounts of received data sooner; its
    // result is not checked.
    ftdi_set_latency_timer(context->ctx, 2);
    // The device now owns both the context and the opened USB handle.
    device = std::make_unique<TFtdiDevice>(std::move(context));
    return FT_OK;
}

// Lists the serial-file backend before the libftdi one.
TPortBackends DefaultPortBackends() { return {TSerialPortBackend::FromSystem(), std::make_shared<TFtdiPortBackend>()}; }
