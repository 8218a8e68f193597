/*
 * Tests a byte stream held in memory. Each table case builds a stream of a given size and position
 * whose bytes equal their index, runs one read, write, seek or resize, and checks the returned
 * value, the size and position afterwards and the exact event sequence. The rows pin down the
 * rules: reads and writes fire their before and after events even when nothing moves, progress
 * fires only when size or position changes, seeks clamp to 0..size, and writes past the end grow
 * the stream. Separate tests cover exact reads that throw, zero-filled gaps, throwing events and
 * streams with no handlers.
 */
#include "device/XxStreams.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {
// A stream of a given size and position whose events are recorded in the order they fire:
// "BR"/"AR" before/after read, "BW"/"AW" before/after write, "P size,position" for progress.
struct RecordedStream {
    TXxStream stream;
    QStringList events;

    // Byte i holds i truncated to char, so positions 250..255 hold 0xFA..0xFF, which the
    // exact-read test checks. Handlers are attached only after filling and positioning, so the
    // setup itself leaves events empty.
    RecordedStream(qint64 size, qint64 position) {
        QByteArray bytes(size, '\0');
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i);
        stream.WriteBytes(bytes);
        stream.SetPosition(position);
        stream.OnBeforeRead = [this](TXxStream&) { events << "BR"; };
        stream.OnAfterRead = [this](TXxStream&) { events << "AR"; };
        stream.OnBeforeWrite = [this](TXxStream&) { events << "BW"; };
        stream.OnAfterWrite = [this](TXxStream&) { events << "AW"; };
        stream.OnProgress = [this](TXxStream&, qint64 s, qint64 p) {
            events << QStringLiteral("P %1,%2").arg(s).arg(p);
        };
    }
};

struct StreamCase {
    const char* name;
    qint64 size, position;
    // Its return is compared with result: the byte count for reads and writes, the new position
    // for seeks, and the size read back for resizes.
    std::function<qint64(TXxStream&)> operation;
    qint64 result, sizeAfter, positionAfter;
    QStringList events;
};

qint64 ReadN(TXxStream& s, qint64 n) {
    // The buffer has at least one byte so data() points into real storage even when n is 0.
    QByteArray buffer(std::max<qint64>(n, 1), '\0');
    return s.Read(buffer.data(), n);
}
qint64 WriteN(TXxStream& s, qint64 n) {
    const QByteArray bytes(std::max<qint64>(n, 1), 'x');
    return s.Write(bytes.constData(), n);
}
// Returns Size() after the call, so a case checks the size the stream actually took, not the one
// asked for.
qint64 Resize(TXxStream& s, qint64 n) {
    s.SetSize(n);
    return s.Size();
}

// Worked rows: reading 16 at 250 of 256 gets 6 and stops at 256; writing 16 at 250 ends at 266 and
// grows the size to match; Seek(5, soEnd) counts back to 251; origin 3 matches no known origin and
// leaves the position alone; offsets at either qint64 limit clamp to 256 instead of wrapping;
// shrinking to 128 pulls a position of 256 down to 128 but keeps 10.
const StreamCase kStreamCases[] = {
    {"ReadInside", 256, 10, [](TXxStream& s) { return ReadN(s, 16); }, 16, 256, 26, {"BR", "AR", "P 256,26"}},
    {"ReadPastTheEndCopiesWhatIsThere",
     256,
     250,
     [](TXxStream& s) { return ReadN(s, 16); },
     6,
     256,
     256,
     {"BR", "AR", "P 256,256"}},
    {"ReadAtTheEndGivesNothingAndNoProgress",
     256,
     256,
     [](TXxStream& s) { return ReadN(s, 1); },
     0,
     256,
     256,
     {"BR", "AR"}},
    {"ReadFromAnEmptyStream", 0, 0, [](TXxStream& s) { return ReadN(s, 10); }, 0, 0, 0, {"BR", "AR"}},
    {"WriteInside", 256, 0, [](TXxStream& s) { return WriteN(s, 16); }, 16, 256, 16, {"BW", "AW", "P 256,16"}},
    {"WriteAcrossTheEndGrows",
     256,
     250,
     [](TXxStream& s) { return WriteN(s, 16); },
     16,
     266,
     266,
     {"BW", "AW", "P 266,266"}},
    {"WriteNothingFiresNoProgress", 256, 5, [](TXxStream& s) { return WriteN(s, 0); }, 0, 256, 5, {"BW", "AW"}},
    {"SeekBackBeyondTheStartStopsAtZero",
     256,
     100,
     [](TXxStream& s) { return s.Seek(-256, soCurrent); },
     0,
     256,
     0,
     {"P 256,0"}},
    {"SeekZeroFromTheEndGivesTheSize",
     256,
     100,
     [](TXxStream& s) { return s.Seek(0, soEnd); },
     256,
     256,
     256,
     {"P 256,256"}},
    {"SeekFiveFromTheEndCountsBackwards",
     256,
     100,
     [](TXxStream& s) { return s.Seek(5, soEnd); },
     251,
     256,
     251,
     {"P 256,251"}},
    {"SeekBeyondTheEndStopsAtTheSize",
     256,
     100,
     [](TXxStream& s) { return s.Seek(1000, soBeginning); },
     256,
     256,
     256,
     {"P 256,256"}},
    {"SeekToTheSamePlaceFiresNothing",
     256,
     100,
     [](TXxStream& s) { return s.Seek(100, soBeginning); },
     100,
     256,
     100,
     {}},
    {"SeekWithAnUnknownOriginStays", 256, 100, [](TXxStream& s) { return s.Seek(10, 3); }, 100, 256, 100, {}},
    {"SeekByAHugeOffsetDoesNotWrap",
     256,
     100,
     [](TXxStream& s) { return s.Seek(std::numeric_limits<qint64>::max(), soCurrent); },
     256,
     256,
     256,
     {"P 256,256"}},
    {"SeekFromTheEndByTheLowestOffset",
     256,
     100,
     [](TXxStream& s) { return s.Seek(std::numeric_limits<qint64>::min(), soEnd); },
     256,
     256,
     256,
     {"P 256,256"}},
    {"ShrinkBelowThePositionMovesIt",
     256,
     256,
     [](TXxStream& s) { return Resize(s, 128); },
     128,
     128,
     128,
     {"P 128,128"}},
    {"ShrinkAboveThePositionKeepsIt", 256, 10, [](TXxStream& s) { return Resize(s, 128); }, 128, 128, 10, {"P 128,10"}},
    {"GrowKeepsThePosition", 256, 256, [](TXxStream& s) { return Resize(s, 512); }, 512, 512, 256, {"P 512,256"}},
    {"SetSizeToTheSizeFiresNothing", 256, 256, [](TXxStream& s) { return Resize(s, 256); }, 256, 256, 256, {}},
};

// The fixture only supplies the parameters; each instantiated test is named after its case's name.
class XxStreamCase : public ::testing::TestWithParam<StreamCase> {};
} // namespace

TEST_P(XxStreamCase, ResultSizePositionAndEvents) {
    const StreamCase& c = GetParam();
    // A fresh stream per case, so events holds only what the operation fired.
    RecordedStream r(c.size, c.position);
    EXPECT_EQ(c.operation(r.stream), c.result);
    EXPECT_EQ(r.stream.Size(), c.sizeAfter);
    EXPECT_EQ(r.stream.Position(), c.positionAfter);
    EXPECT_EQ(r.events, c.events);
}

INSTANTIATE_TEST_SUITE_P(XxStream, XxStreamCase, ::testing::ValuesIn(kStreamCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ReadBuffer demands all n bytes: with 6 left it throws EReadError for 16, and at the end it
// throws even for 1, with the shown message; ReadBytes of exactly the remaining 6 succeeds.
TEST(XxStream, ExactReadsFailWithTheReadErrorWhenBytesAreMissing) {
    RecordedStream r(256, 250);
    char buffer[16];
    EXPECT_THROW(r.stream.ReadBuffer(buffer, 16), EReadError);
    r.stream.SetPosition(256);
    try {
        r.stream.ReadBuffer(buffer, 1);
        FAIL() << "no read error at the end";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Stream read error"));
    }
    // The position is set again explicitly because the failed reads are not checked for where they
    // left it.
    r.stream.SetPosition(250);
    EXPECT_EQ(r.stream.ReadBytes(6), QByteArray("\xFA\xFB\xFC\xFD\xFE\xFF", 6));
}

TEST(XxStream, WrittenBytesAreReadBackAndGapsAreZero) {
    TXxStream stream;
    // SetSize(4) gives four zero bytes; writing "abc" at 4 grows it to 7; "XY" then overwrites
    // bytes 2..3, so Data and a reread both give two zeros, XY, abc.
    stream.SetSize(4);
    stream.SetPosition(4);
    stream.WriteBytes("abc");
    stream.Seek(2, soBeginning);
    stream.WriteBytes("XY");
    EXPECT_EQ(stream.Data(), QByteArray("\0\0XYabc", 7));
    stream.SetPosition(0);
    EXPECT_EQ(stream.ReadBytes(7), QByteArray("\0\0XYabc", 7));
}

TEST(XxStream, AnEventThatThrowsStopsTheAccessBeforeAnythingMoves) {
    RecordedStream r(256, 0);
    // Only the before handlers are replaced; the recording after and progress handlers stay, so an
    // empty events list proves none of them fired.
    r.stream.OnBeforeRead = [](TXxStream&) { throw EAbort(); };
    r.stream.OnBeforeWrite = [](TXxStream&) { throw EAbort(); };
    char buffer[16] = {};
    EXPECT_THROW(r.stream.Read(buffer, 16), EAbort);
    EXPECT_THROW(r.stream.Write(buffer, 16), EAbort);
    EXPECT_EQ(r.stream.Position(), 0);
    EXPECT_EQ(r.stream.Size(), 256);
    EXPECT_TRUE(r.events.isEmpty());
}

TEST(XxStream, UnassignedEventsAreSkipped) {
    TXxStream stream;
    stream.WriteBytes(QByteArray(300, 'a'));
    // Writing 300 bytes leaves the position at 300; seeking back 256 gives 44, and shrinking to 20
    // pulls it down to 20, all with no handler assigned.
    stream.Seek(-256, soCurrent);
    stream.SetSize(20);
    EXPECT_EQ(stream.Position(), 20);
    stream.SetPosition(0);
    EXPECT_EQ(stream.ReadBytes(20), QByteArray(20, 'a'));
}
