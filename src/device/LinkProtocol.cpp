/*
 * Implements the frame arithmetic: the 16-bit block sum, the image size from the first block's
 * count digits, the check of a received frame while its bytes arrive, the frame for sending, and
 * the clock block. CheckReceivedFrame and FrameTail both use BlockSum, so a sent tail and a
 * received check agree on one sum.
 */
#include "device/LinkProtocol.h"

#include "common/AppError.h"
#include "device/XxDatas.h"

namespace LinkProtocol {

namespace {
// Header bytes that the clock block repeats, and what follows them.
constexpr qsizetype ClockIdentSize = XxImage::DeviceNumberOffset;
constexpr char ClockDeviceNumber[] = "PPPP_";
} // namespace

// Bytes are taken unsigned, so 0xFF adds 255, not -1, and the uint16_t cast wraps the total modulo
// 65,536; an empty view gives 0.
uint16_t BlockSum(QByteArrayView data) {
    uint16_t sum = 0;
    for (const char c : data)
        sum = uint16_t(sum + uint8_t(c));
    return sum;
}

std::optional<qint64> AnnouncedImageSize(QByteArrayView digits) {
    if (digits.size() < BlockCountDigits)
        return std::nullopt;
    try {
        const quint32 count = XxImage::Integer(digits.first(BlockCountDigits).toByteArray());
        // A count of 3 means the header block and three more: (3 + 1) * 256 = 1,024 bytes.
        return (qint64(count) + 1) * ReceivedBlockSize;
    } catch (const EAppError&) {
        return std::nullopt;
    }
}

TReceivedFrame CheckReceivedFrame(QByteArrayView bytes) {
    TReceivedFrame frame;
    if (bytes.isEmpty())
        return frame;
    if (uint8_t(bytes[0]) != STX) {
        frame.Check = TFrameCheck::ProtocolFault;
        return frame;
    }
    // Fewer than 2 + 256 + 3 = 261 bytes keep the check Incomplete with no data copied.
    if (bytes.size() < ReceivedFrameSize)
        return frame;
    const QByteArrayView data = bytes.sliced(FrameHeadSize, ReceivedBlockSize);
    const uint8_t high = uint8_t(bytes[FrameHeadSize + ReceivedBlockSize]);
    const uint8_t low = uint8_t(bytes[FrameHeadSize + ReceivedBlockSize + 1]);
    const uint8_t end = uint8_t(bytes[FrameHeadSize + ReceivedBlockSize + 2]);
    frame.Data = data.toByteArray();
    frame.Last = end == LAST;
    const uint16_t sum = BlockSum(data);
    if (end != MORE && end != LAST)
        frame.Check = TFrameCheck::ProtocolFault;
    else if (high != (sum >> 8) || low != (sum & 0xFF))
        frame.Check = TFrameCheck::SumWrong;
    else
        frame.Check = TFrameCheck::Accepted;
    return frame;
}

QByteArray FrameHead() {
    QByteArray head;
    head.append(char(STX));
    head.append(char(BlockType));
    return head;
}

QByteArray FrameTail(QByteArrayView data) {
    const uint16_t sum = BlockSum(data);
    QByteArray tail;
    tail.append(char(sum >> 8));
    tail.append(char(sum & 0xFF));
    tail.append(char(MORE));
    return tail;
}

QByteArray BuildFrame(QByteArrayView data) { return FrameHead() + data.toByteArray() + FrameTail(data); }

QByteArray ClockBlock(QByteArrayView image, double deviceTime) {
    // Takes at most ClockIdentSize bytes of the image and pads a shorter one with spaces, so the
    // device number always starts at the same offset.
    QByteArray block = image.first(std::min(image.size(), ClockIdentSize)).toByteArray();
    block.append(QByteArray(ClockIdentSize - block.size(), ' '));
    block += ClockDeviceNumber;
    block += XxImage::DeviceTimeField(deviceTime);
    // Fills the rest of the 128-byte block with spaces.
    block.append(QByteArray(SentBlockSize - block.size(), ' '));
    return block;
}

} // namespace LinkProtocol
