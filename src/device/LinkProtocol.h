#pragma once
// The instrument link's byte protocol without a port or a thread: the greeting bytes, the block
// frame with its 16-bit sum and end byte, and how often a block is transmitted. Everything here
// is a pure function of its arguments; the transfer threads (XxThreads.h) wait for the bytes,
// retry, and report.
//
// A frame is STX, the block type, the data (256 bytes from the instrument, 128 to it), the sum's
// high byte, its low byte, and the end byte: MORE, or LAST on the instrument's last block. The
// sum adds the data bytes as unsigned values, modulo 65,536. The receiver answers ACK, or NAK
// when the sum is wrong, and the sender sends the frame again.
#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace LinkProtocol {

constexpr uint8_t STX = 0x02;
constexpr uint8_t BlockType = 0x31; // the program sends '1'; the type of a received frame is not looked at
constexpr uint8_t MORE = 0x04;      // more blocks follow; the program always sends it
constexpr uint8_t LAST = 0x05;      // the instrument's last block
constexpr uint8_t ACK = 0x06;       // frame accepted
constexpr uint8_t NAK = 0x15;       // sum wrong: send the frame again

// A one-byte greeting: what the program sends and what the instrument answers.
struct TGreeting {
    uint8_t Out;
    uint8_t In;
};
// After opening the port, for a receive of the recordings and for a send of the ident block.
constexpr TGreeting ReceiveGreeting{0xAA, 0x55};
constexpr TGreeting SendGreeting{0x55, 0xAA};
// Before the clock block that ends a receive.
constexpr TGreeting ClockGreeting{0x55, 0xAA};

constexpr int ReceivedBlockSize = 256;
constexpr int SentBlockSize = 128;
constexpr int FrameHeadSize = 2; // STX and the block type
constexpr int FrameTailSize = 3; // the two sum bytes and the end byte
constexpr int ReceivedFrameSize = FrameHeadSize + ReceivedBlockSize + FrameTailSize;
constexpr int SentFrameSize = FrameHeadSize + SentBlockSize + FrameTailSize;
// The first data bytes of the instrument's first block: the number of blocks after the header,
// as decimal digits.
constexpr int BlockCountDigits = 3;
// Transmissions of one block before the transfer fails.
constexpr int Attempts = 3;

// The frame sum of a block's data.
uint16_t BlockSum(QByteArrayView data);

// The image size announced by the first BlockCountDigits data bytes of the first block: the
// header block and `count` blocks after it. None when the bytes are not a count (a letter, a
// sign without digits, a negative number) or are fewer than BlockCountDigits.
std::optional<qint64> AnnouncedImageSize(QByteArrayView digits);

// A frame from the instrument, as far as it has arrived, checked.
enum class TFrameCheck {
    Incomplete,    // no fault so far, but the frame has not ended yet
    Accepted,      // answer ACK
    SumWrong,      // answer NAK; the instrument sends the frame again
    ProtocolFault, // no STX at the start or no MORE/LAST at the end; not retried
};
struct TReceivedFrame {
    TFrameCheck Check = TFrameCheck::Incomplete;
    bool Last = false; // end byte LAST: the instrument has no more blocks
    QByteArray Data;   // the data bytes of a complete frame (also when the sum is wrong)
};
// Checks the bytes received for one frame. A wrong start byte is a fault as soon as it is there;
// a wrong end byte is a fault whatever the sum. Bytes after the frame's end are not looked at.
TReceivedFrame CheckReceivedFrame(QByteArrayView bytes);

// A frame to the instrument: head, data, and a tail with the data's sum and MORE.
QByteArray FrameHead();
QByteArray FrameTail(QByteArrayView data);
QByteArray BuildFrame(QByteArrayView data);

// The clock block that ends a receive (SentBlockSize bytes): the first 104 bytes of the received
// image unchanged (block count and the instrument's own ident lines, so a receive leaves them as
// they are; spaces where the image is shorter), "PPPP_", the clock field of `deviceTime`, and
// three spaces. Throws EAppError for a clock value that has no date.
QByteArray ClockBlock(QByteArrayView image, double deviceTime);

} // namespace LinkProtocol
