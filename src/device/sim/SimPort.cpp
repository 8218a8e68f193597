/*
 * Puts the simulator behind the port interface: the backend lists one converter and, for a
 * matching serial, opens a TSimDevice that shares the simulator. Writes go straight into the
 * simulator. Reads move its output into a queue of bytes with due times from the shared clock and
 * hand out only those already due. A device is open from construction until Close, after which its
 * calls return FT_INVALID_HANDLE.
 */
#include "SimPort.h"

#include <algorithm>
#include <deque>

using namespace FTStatus;

namespace {

class TSimDevice : public TPortDevice {
public:
    TSimDevice(std::shared_ptr<TInstrumentSimulator> simulator, TLinkClock& clock, bool paced)
        : simulator_(std::move(simulator)), clock_(clock), paced_(paced) {}

    int SetBaudRate(unsigned baud) override {
        return !open_ ? FT_INVALID_HANDLE : baud == 9600 ? FT_OK : FT_INVALID_BAUD_RATE;
    }
    int SetTimeouts(unsigned readMs, unsigned) override {
        if (!open_)
            return FT_INVALID_HANDLE;
        readTimeoutMs_ = readMs;
        return FT_OK;
    }
    int PurgeReceive() override {
        if (!open_)
            return FT_INVALID_HANDLE;
        // Takes all waiting simulator output first, then drops the bytes already due. Paced bytes
        // still on the line survive, while unpaced ones, due at 0, are all dropped.
        Pull(true);
        const double now = clock_.Seconds();
        while (!pending_.empty() && pending_.front().due <= now)
            pending_.pop_front();
        return FT_OK;
    }
    int PurgeTransmit() override { return open_ ? FT_OK : FT_INVALID_HANDLE; }

    int QueueStatus(uint32_t& count) override {
        if (!open_)
            return FT_INVALID_HANDLE;
        count = Available();
        // The error is reported only once every received byte has been read, so output sent before
        // the pull stays readable.
        if (pending_.empty() && simulator_->CablePulled())
            return FT_IO_ERROR;
        return FT_OK;
    }

    int Read(uint8_t* buffer, uint32_t count, uint32_t& received) override {
        received = 0;
        if (!open_)
            return FT_INVALID_HANDLE;
        // Returns FT_OK with fewer bytes than asked when the deadline passes, polling in 1 ms
        // sleeps on the given clock.
        const double deadline = clock_.Seconds() + readTimeoutMs_ / 1000.0;
        while (received < count) {
            if (Available() > 0) {
                buffer[received++] = pending_.front().byte;
                pending_.pop_front();
                continue;
            }
            if (simulator_->CablePulled())
                return FT_IO_ERROR;
            if (clock_.Seconds() >= deadline)
                break;
            clock_.Sleep(1);
        }
        return FT_OK;
    }

    int Write(const uint8_t* buffer, uint32_t count, uint32_t& written) override {
        written = 0;
        if (!open_)
            return FT_INVALID_HANDLE;
        if (simulator_->CablePulled())
            return FT_IO_ERROR;
        for (; written < count; ++written)
            simulator_->Receive(buffer[written]);
        return FT_OK;
    }

    void WaitReadable(double ms) override {
        if (!open_ || Available() > 0)
            return;
        double wait = ms;
        // Paced, the wait ends when the next byte falls due: a byte due at 0.5021 s, checked at
        // 0.5 s, gives 2.1 ms.
        if (paced_ && !pending_.empty())
            wait = std::min(ms, std::max(0.0, (pending_.front().due - clock_.Seconds()) * 1000.0));
        clock_.Sleep(wait);
    }

    int Close() override {
        if (!open_)
            return FT_INVALID_HANDLE;
        open_ = false;
        return FT_OK;
    }

private:
    // A received byte and the clock time, in seconds, from which it may be read.
    struct Pending {
        uint8_t byte;
        double due;
    };

    // Bytes that have arrived by now. Unpaced, the simulator's output is taken one byte at a
    // time, so its byte counter follows what the program has read.
    uint32_t Available() {
        Pull(false);
        const double now = clock_.Seconds();
        uint32_t n = 0;
        // Due times rise along the queue, so counting stops at the first byte not yet due.
        for (const Pending& p : pending_) {
            if (p.due > now)
                break;
            ++n;
        }
        return n;
    }

    void Pull(bool all) {
        uint8_t byte = 0;
        if (!paced_) {
            while ((all || pending_.empty()) && simulator_->TakeOutput(byte))
                pending_.push_back({byte, 0});
            return;
        }
        while (simulator_->TakeOutput(byte)) {
            // Each byte follows the later of the previous byte and now by one line time, so a
            // 261-byte block frame takes about 272 ms.
            const double start = std::max(lastDue_, clock_.Seconds());
            lastDue_ = start + TSimPortBackend::ByteMs / 1000.0;
            pending_.push_back({byte, lastDue_});
        }
    }

    std::shared_ptr<TInstrumentSimulator> simulator_;
    TLinkClock& clock_;
    bool paced_;
    bool open_ = true;
    unsigned readTimeoutMs_ = 2000;
    std::deque<Pending> pending_;
    double lastDue_ = 0;
};

} // namespace

TSimPortBackend::TSimPortBackend(std::shared_ptr<TInstrumentSimulator> simulator, TLinkClock& clock, QByteArray serial,
                                 QByteArray description, bool paced)
    : simulator_(std::move(simulator)), clock_(clock), serial_(std::move(serial)), description_(std::move(description)),
      paced_(paced) {}

void TSimPortBackend::List(std::vector<TPortEntry>& entries) {
    entries.push_back(TPortEntry{FT_OK, serial_, description_});
}

int TSimPortBackend::Open(const QByteArray& serial, std::unique_ptr<TPortDevice>& device) {
    if (serial != serial_)
        return FT_DEVICE_NOT_FOUND;
    device = std::make_unique<TSimDevice>(simulator_, clock_, paced_);
    return FT_OK;
}
