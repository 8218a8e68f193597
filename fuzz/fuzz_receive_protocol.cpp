// Fuzzes the receive side of the link protocol: the fuzz input is everything the instrument
// sends (greeting reply, framed blocks, checksums, end bytes, the answers to the clock block);
// what the program sends is swallowed. When the input is used up the line goes dead, so a
// run never waits out a time-out.
#include "device/D2XXUnit.h"
#include "device/XxThreads.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace FTStatus;

class TReplayDevice : public TPortDevice {
public:
    TReplayDevice(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int SetBaudRate(unsigned) override { return FT_OK; }
    int SetTimeouts(unsigned, unsigned) override { return FT_OK; }
    int PurgeReceive() override { return FT_OK; }
    int PurgeTransmit() override { return FT_OK; }
    int QueueStatus(uint32_t& count) override {
        count = uint32_t(size_ - next_);
        return count > 0 ? FT_OK : FT_IO_ERROR;
    }
    int Read(uint8_t* buffer, uint32_t count, uint32_t& received) override {
        received = 0;
        while (received < count && next_ < size_)
            buffer[received++] = data_[next_++];
        return FT_OK;
    }
    int Write(const uint8_t*, uint32_t count, uint32_t& written) override {
        written = count;
        return FT_OK;
    }
    void WaitReadable(double) override {}
    int Close() override { return FT_OK; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t next_ = 0;
};

class TReplayBackend : public TPortBackend {
public:
    TReplayBackend(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    void List(std::vector<TPortEntry>& entries) override { entries.push_back({FT_OK, "ZI0001", "RO-ZARUZOR IRE"}); }
    int Open(const QByteArray&, std::unique_ptr<TPortDevice>& device) override {
        device = std::make_unique<TReplayDevice>(data_, size_);
        return FT_OK;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TManualLinkClock clock;
    TD2XXUnit unit({std::make_shared<TReplayBackend>(data, size)}, clock);
    TXxInformation information;
    information.SerialNumber = QStringLiteral("ZI0001");
    TRxThread thread(information, nullptr, unit);
    const TXxResult result = thread.Execute();
    // Whatever the instrument sends, the transfer ends with success or failure (nobody cancels)
    // and a closed port.
    if ((result != TXxResult::xrSuccess && result != TXxResult::xrFailure) || unit.IsOpen())
        __builtin_trap();
    return 0;
}
