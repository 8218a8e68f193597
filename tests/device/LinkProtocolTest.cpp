// The pure pieces of the link protocol: the block sum, the check of a frame from the instrument,
// the block count of the first block, and the frames and clock block sent to it. The sums here
// are worked out by hand, not with the code under test.
#include "device/LinkProtocol.h"
#include "common/DateTimeValue.h"
#include "support/QtPrinters.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace LinkProtocol;

namespace {

// 256 data bytes 0, 1, ..., 255: sum 32,640 = 0x7F80.
QByteArray Ascending() {
    QByteArray data;
    for (int i = 0; i < ReceivedBlockSize; ++i)
        data.append(char(i));
    return data;
}

// The layout is 0x02, '1', data, two sum bytes with the high byte first, then the end byte. With
// 256 data bytes the sum sits at indexes 258 and 259.
QByteArray Frame(const QByteArray& data, const char* sum, char end) {
    return QByteArray("\x02"
                      "1") +
           data + QByteArray(sum, 2) + end;
}

// Turns each check into text, so a failure prints names instead of enum values.
const char* CheckName(TFrameCheck check) {
    switch (check) {
    case TFrameCheck::Incomplete: return "Incomplete";
    case TFrameCheck::Accepted: return "Accepted";
    case TFrameCheck::SumWrong: return "SumWrong";
    case TFrameCheck::ProtocolFault: return "ProtocolFault";
    }
    return "?";
}

} // namespace

TEST(LinkProtocolSum, AddsTheDataBytesUnsignedModulo65536) {
    struct Case {
        QByteArray Data;
        uint16_t Sum;
    };
    // With the bytes read as unsigned, 256 × 255 = 65,280 = 0xFF00. For 300 × 255 = 76,500,
    // subtracting 65,536 leaves 10,964 = 0x2AD4.
    const Case cases[] = {
        {{}, 0},
        {QByteArray("\x01\x02", 2), 3},
        {Ascending(), 0x7F80},
        {QByteArray(256, '\xFF'), 0xFF00}, // bytes above 0x7F count as 128..255
        {QByteArray(300, '\xFF'), 0x2AD4}, // 76,500 wraps round
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Data.size());
        EXPECT_EQ(BlockSum(c.Data), c.Sum);
    }
}

TEST(LinkProtocolFrame, ReceivedFramesAreCheckedAndParsed) {
    const QByteArray data = Ascending();
    const QByteArray good = Frame(data, "\x7F\x80", '\x04');
    QByteArray highFlipped = good, lowFlipped = good;
    // Index 258 is the sum's high byte and 259 its low byte, after the 2-byte head and 256 data
    // bytes. Flipping one bit in either must give SumWrong.
    highFlipped[258] = char(highFlipped[258] ^ 0x01);
    lowFlipped[259] = char(lowFlipped[259] ^ 0x80);
    struct Case {
        const char* Name;
        QByteArray Bytes;
        TFrameCheck Check;
        bool Last;
    };
    // End byte 0x04 means more blocks follow and 0x05 marks the last. Any other end byte is a
    // protocol fault even when the sum is also wrong. A wrong start byte is rejected as soon as it
    // arrives, and bytes after a complete frame are ignored.
    const Case cases[] = {
        {"more", good, TFrameCheck::Accepted, false},
        {"last", Frame(data, "\x7F\x80", '\x05'), TFrameCheck::Accepted, true},
        {"high bytes", Frame(QByteArray(256, '\xFF'), "\xFF\x00", '\x04'), TFrameCheck::Accepted, false},
        {"nothing yet", {}, TFrameCheck::Incomplete, false},
        {"start only", "\x02", TFrameCheck::Incomplete, false},
        {"truncated before the end byte", good.chopped(1), TFrameCheck::Incomplete, false},
        {"wrong start byte, at once", "\x03", TFrameCheck::ProtocolFault, false},
        {"wrong start byte", "\x06" + good.mid(1), TFrameCheck::ProtocolFault, false},
        {"sum high byte flipped", highFlipped, TFrameCheck::SumWrong, false},
        {"sum low byte flipped", lowFlipped, TFrameCheck::SumWrong, false},
        {"end byte 0x03", Frame(data, "\x7F\x80", '\x03'), TFrameCheck::ProtocolFault, false},
        {"end byte wrong and sum wrong", Frame(data, "\x00\x00", '\x06'), TFrameCheck::ProtocolFault, false},
        {"bytes after the frame", good + "\x02", TFrameCheck::Accepted, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TReceivedFrame frame = CheckReceivedFrame(c.Bytes);
        EXPECT_STREQ(CheckName(frame.Check), CheckName(c.Check));
        EXPECT_EQ(frame.Last, c.Last);
        // Data, bytes 2 to 257, is checked only where the frame was complete enough to carry it.
        if (c.Check == TFrameCheck::Accepted || c.Check == TFrameCheck::SumWrong) {
            EXPECT_EQ(frame.Data, c.Bytes.mid(2, 256));
        }
    }
}

TEST(LinkProtocolFrame, FirstBlockAnnouncesTheImageSize) {
    struct Case {
        QByteArray Digits;
        std::optional<qint64> Size;
    };
    // The size is (count + 1) × 256, read from the first three bytes only. So "000" gives 256,
    // "004_Brekstal" gives 5 × 256 = 1280, "999" gives 256,000 and "  7" gives 8 × 256 = 2048. A
    // minus sign, a letter, or fewer than three bytes gives no size.
    const Case cases[] = {
        {"000", 256},                            // the header alone
        {"004_Brekstal", 1280}, {"999", 256000}, // the largest count three digits hold
        {"  7", 2048},                           // leading blanks, as in every received number
        {"-04", std::nullopt},  {"0A1", std::nullopt}, {"12", std::nullopt}, // fewer than three bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Digits.toStdString());
        EXPECT_EQ(AnnouncedImageSize(c.Digits), c.Size);
    }
}

TEST(LinkProtocolFrame, SentFrameCarriesTheSumAndMore) {
    const QByteArray data = Ascending().left(SentBlockSize); // 0..127: sum 8,128 = 0x1FC0
    const QByteArray frame = BuildFrame(data);
    EXPECT_EQ(frame.size(), SentFrameSize);
    // The frame is head 0x02 '1', the data, the sum as 0x1F 0xC0, and end byte 0x04.
    EXPECT_EQ(frame, QByteArray("\x02"
                                "1") +
                         data + QByteArray("\x1F\xC0\x04", 3));
    // FrameHead and FrameTail must build exactly the same bytes piece by piece, so data can be
    // sent without first copying it into one frame.
    EXPECT_EQ(FrameHead() + data + FrameTail(data), frame);
}

TEST(LinkProtocolFrame, ClockBlockKeepsTheInstrumentsIdentBytes) {
    const double now = DateTimeValue::FromDateTime(QDateTime(QDate(2025, 3, 8), QTime(14, 5, 30)));
    // The image is 4 + 100 + 152 = 256 bytes. Its first 104 bytes must come back unchanged.
    const QByteArray image = QByteArray("004_") + QByteArray(100, 'x') + QByteArray(152, '9');
    const QByteArray block = ClockBlock(image, now);
    EXPECT_EQ(block.size(), SentBlockSize);
    EXPECT_EQ(block.left(104), image.left(104));
    // The remaining 24 bytes carry the clock text for 14:05 on 08.03.25; the 30 seconds do not
    // appear.
    EXPECT_EQ(block.mid(104), QByteArray("PPPP_05:14_6_08.03.25   "));
    // A shorter image is filled with spaces up to the device number.
    EXPECT_EQ(ClockBlock("000_Brekstal", now).left(104), QByteArray("000_Brekstal") + QByteArray(92, ' '));
}
