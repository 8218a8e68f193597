#pragma once
// The instrument's side of the link, as a byte-driven state machine: it answers the greetings,
// sends the transfer image as framed 256-byte blocks and resends a block on NAK, and it takes
// the 128-byte clock block after a receive and the ident block of a send, checking them as the
// instrument would. Faults can be injected. The machine has no clock of its own: whoever runs
// it (the in-process port, the pseudo-terminal runner) feeds it bytes and paces its output.
#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

struct TSimFaults {
    int NakCount = 0;       // the first n frames received are refused with NAK
    int CorruptBlock = 0;   // number (from 1) of the block sent with a wrong checksum...
    int CorruptTimes = 1;   // ...on this many of its transmissions
    bool Silent = false;    // never answers anything
    int GreetingReply = -1; // byte answered to the greeting instead of the right one
    int EarlyLastBlock = 0; // number of the block sent as the last one (end byte 0x05)
    int BadEndBlock = 0;    // number of the block sent with the end byte below
    int BadEndByte = 0x03;
    qint64 CablePullAfter = -1;  // the line goes dead after the instrument has sent this many bytes
    int ClockGreetingReply = -1; // byte answered to the clock greeting instead of 0xAA
    int FrameReply = -1;         // byte answered to a correct frame instead of ACK
};

// A frame the instrument received and accepted, with what it found wrong in it.
struct TSimReceivedBlock {
    QByteArray Data;      // the 128 data bytes
    QStringList Problems; // empty when the block is as the instrument expects it
    QString Lines[4];     // the ident lines, trimmed
    int BlockCount = -1;
    int DeviceNumber = -1;
    QDateTime Clock; // invalid when the clock field cannot be read
};

class TInstrumentSimulator {
public:
    static constexpr uint8_t STX = 0x02, ACK = 0x06, NAK = 0x15, MORE = 0x04, LAST = 0x05;
    static constexpr uint8_t ReceiveGreeting = 0xAA, SendGreeting = 0x55;

    // image: the transfer image the instrument holds (header block and series); it is sent in
    // 256-byte blocks, the last one padded with spaces.
    explicit TInstrumentSimulator(QByteArray image, TSimFaults faults = {});

    // A byte from the program.
    void Receive(uint8_t byte);
    // Output the instrument has to send, in order.
    size_t OutputSize() const { return output_.size(); }
    // Takes the next output byte; false when there is none or the cable is pulled.
    bool TakeOutput(uint8_t& byte);
    bool CablePulled() const { return cablePulled_; }
    // The exchange has ended: the clock or ident block was answered, or the instrument gave up.
    bool Finished() const { return state_ == State::Done; }
    qint64 BytesSent() const { return bytesSent_; }
    qint64 BytesReceived() const { return bytesReceived_; }

    // What was exchanged.
    int BlocksSent() const { return blocksSent_; } // frames sent, resends included
    int NaksReceived() const { return naksReceived_; }
    int NaksSent() const { return naksSent_; }
    bool ClockReceived() const { return clockBlock_.has_value(); }
    const TSimReceivedBlock& ClockBlock() const { return *clockBlock_; }
    bool IdentReceived() const { return identBlock_.has_value(); }
    const TSimReceivedBlock& IdentBlock() const { return *identBlock_; }
    const QByteArray& Image() const { return image_; }
    // Every frame received from the program, refused ones included, as it arrived.
    const QList<QByteArray>& FramesReceived() const { return frames_; }
    int BlockTotal() const { return int(image_.size() / 256); }

    // Called after each byte the instrument sent, with the count so far (tests cancel from here).
    std::function<void(qint64)> OnByteSent;

    // The checks of a received block (also used by tests of the block contents).
    static TSimReceivedBlock Inspect(const QByteArray& data, const QByteArray& expectedIdent);

private:
    enum class State { Idle, WaitAck, WaitClockGreeting, ReceiveFrame, Done };
    void Send(uint8_t byte);
    void SendBlock();
    void FrameComplete();

    QByteArray image_;
    TSimFaults faults_;
    State state_ = State::Idle;
    std::deque<uint8_t> output_;
    bool cablePulled_ = false;
    qint64 bytesSent_ = 0;
    qint64 bytesReceived_ = 0;
    int block_ = 0;         // number of the block being sent, from 1
    bool lastSent_ = false; // the block being sent carries the last-block end byte
    int corruptionsLeft_ = 0;
    int naksLeft_ = 0;
    bool frameIsClock_ = false;
    QByteArray frame_;
    QList<QByteArray> frames_;
    int blocksSent_ = 0;
    int naksReceived_ = 0;
    int naksSent_ = 0;
    std::optional<TSimReceivedBlock> clockBlock_;
    std::optional<TSimReceivedBlock> identBlock_;
};
