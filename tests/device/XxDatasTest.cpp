/*
 * Tests TXxInformation in both directions. For decoding, Header, Record, Sample and Series lay out
 * image pieces by hand. A parameterised table checks where the series and sample lists end, and
 * which class and stream position the error names when an image is cut. Further tests check that
 * each field is taken from its own bytes, the modes that drop the gas type, how ident lines are
 * trimmed, the integer rule for header numbers, that EAbort passes through, and the typed
 * accessors. For encoding, SaveToStream writes a 256-byte header at the stream's current position.
 * A second table gives its expected bytes, and values the header cannot hold must throw before
 * anything is written.
 */
#include "device/XxDatas.h"
#include "common/DateTimeValue.h"
#include "device/XxStreams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {
// ---- pieces of a received image, laid out by hand from the image layout ----------------------

QByteArray Header(const QByteArray& blockCount = "001", const QByteArray& deviceNumber = "0042") {
    // Filling with '_' puts the separators between the fields, and the clock bytes 109 to 124 stay
    // '_'. The block count goes at 0, the lines at 4, 29, 54 and 79 (24 bytes each) and the device
    // number at 104.
    QByteArray h(256, '_');
    h.replace(0, 3, blockCount);
    const char* lines[] = {"Line one", "Line two", "Line three", "Line four"};
    const int offsets[] = {4, 29, 54, 79};
    for (int i = 0; i < 4; ++i)
        h.replace(offsets[i], 24, QByteArray(lines[i]).leftJustified(24, ' '));
    h.replace(104, 4, deviceNumber);
    h.replace(125, 131, QByteArray(131, ' '));
    return h;
}

// A record whose every field holds its own text; the bytes the layout ignores hold '#'.
struct Field {
    int offset;
    QByteArray text;
};
// Each text's length is that field's width. The gaps between fields hold '#', so a decoder reading
// a wrong offset would pick up a '#'.
const std::vector<Field> kRecordFields = {
    {2, "1"},     {4, "08"},     {7, "03"},    {10, "05"},
    {12, "14"},   {15, "05"},    {18, "  15"}, {23, "2"},
    {25, "26"},   {28, "30"},    {31, "45"},   {34, "1.000"},
    {40, "0.5"},  {44, "1"},     {46, "0"},    {48, "Pr\xF5j 2005/17"},
    {61, "  50"}, {66, " 12.5"}, {72, " 0.0"}, {77, "0.10"},
    {82, "0.20"},
};

// Byte 23 is where the gas type stands. Which modes ignore it is tested below.
QByteArray Record(char masTP = '1', char byte23 = '2') {
    QByteArray r(88, '#');
    for (const Field& f : kRecordFields)
        r.replace(f.offset, f.text.size(), f.text);
    r[2] = masTP;
    r[23] = byte23;
    return r;
}

// Ten bytes per sample: i = 0 gives "1.000" and " 20.5", and i = 12 gives "1.012" and " 22.5".
QByteArray Sample(int i) {
    return QByteArray::number(1.0 + i * 0.001, 'f', 3) +
           (QByteArray::number(20 + i % 10) + ".5").rightJustified(5, ' ');
}

// Hours at 0, minutes at 3 and seconds at 6. The '#' bytes show that the others are skipped.
const QByteArray kTrailer = "07#31#12####";

QByteArray Series(int samples) {
    QByteArray s = Record();
    for (int i = 0; i < samples; ++i)
        s += Sample(i);
    // The '_' ends the sample list, and the trailer follows it.
    return s + '_' + kTrailer;
}

// Loads into a fresh object with LoadFromStream, where TransferSamples::Decode uses
// CreateFromStream.
std::unique_ptr<TXxInformation> Decode(const QByteArray& image) {
    TXxStream stream;
    stream.WriteBytes(image);
    stream.SetPosition(0);
    auto info = std::make_unique<TXxInformation>();
    info->LoadFromStream(stream);
    return info;
}

// Returns "(no error)" rather than an empty string, so a decode that should have failed shows up
// clearly in the comparison.
QString DecodeError(const QByteArray& image) {
    try {
        Decode(image);
    } catch (const EXxDataError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// The message names the failing class, the stream position and the cause.
QString Failure(const char* className, qsizetype position, const char* cause) {
    return QStringLiteral("Adatátviteli hiba - keresse a szervízt (%1@%2: %3)")
        .arg(QLatin1String(className))
        .arg(position)
        .arg(QString::fromUtf8(cause));
}

// ---- decoding: how the lists end and where a cut image fails --------------------------------

struct DecodeCase {
    const char* name;
    QByteArray image;
    std::vector<int> valuesPerSeries; // expected when error is empty
    QString error;
};

std::vector<DecodeCase> DecodeCases() {
    const QByteArray h = Header();
    const QByteArray cutTrailer = h + Record() + Sample(0) + '_' + "07#31";
    const QByteArray cutSample = h + Record() + Sample(0).left(4);
    const QByteArray noTerminator = h + Record() + Sample(0) + Sample(1);
    const QByteArray cutSecond = h + Series(1) + Record().left(40);
    // Cut positions are counted from the image start. For example, a record cut after 40 bytes
    // fails at 256 + 40 = 296, inside TXxTable.
    return {
        {"HeaderFollowedBySpace", h + ' ' + QByteArray(255, ' '), {}, {}},
        {"HeaderAlone", h, {}, {}},
        {"TerminatorRightAfterRecord", h + Series(0) + ' ', {0}, {}},
        {"EndRightAfterTrailer", h + Series(3), {3}, {}},
        {"SeveralSeriesThenSpaces", h + Series(2) + Series(0) + Series(30) + QByteArray(20, ' '), {2, 0, 30}, {}},
        {"SpaceEndsTheListEvenIfMoreFollows", h + Series(1) + ' ' + Series(2), {1}, {}},
        {"EndInsideHeader", h.left(100), {}, Failure("TXxInformation", 100, "Stream read error")},
        {"EndInsideRecord", h + Record().left(40), {}, Failure("TXxTable", 296, "Stream read error")},
        {"EndInsideSecondRecord", cutSecond, {}, Failure("TXxTable", cutSecond.size(), "Stream read error")},
        {"EndInsideSample", cutSample, {}, Failure("TXxValue", cutSample.size(), "Stream read error")},
        {"EndInsideTrailer", cutTrailer, {}, Failure("TXxTable", cutTrailer.size(), "Stream read error")},
        {"EndWhereTheNextSampleWouldStart",
         noTerminator,
         {},
         Failure("TXxTable", noTerminator.size(), "Stream read error")},
        {"BlockCountNotAnInteger",
         Header("0a1") + ' ',
         {},
         Failure("TXxInformation", 256, "'0a1' is not a valid integer value")},
        {"BlockCountNegative", Header("-01") + ' ', {}, Failure("TXxInformation", 256, "'-01' is not a valid count")},
        {"BlockCountWithTrailingBlank",
         Header("1  ") + ' ',
         {},
         Failure("TXxInformation", 256, "'1  ' is not a valid integer value")},
        {"DeviceNumberWithTrailingBlank",
         Header("001", "12  ") + ' ',
         {},
         Failure("TXxInformation", 256, "'12  ' is not a valid integer value")},
        {"BlockCountWithSignAndBlanks", Header(" +1", " +12") + ' ', {}, {}},
        {"DeviceNumberNotAnInteger",
         Header("001", "12x4") + ' ',
         {},
         Failure("TXxInformation", 256, "'12x4' is not a valid integer value")},
    };
}

// Each DecodeCase either expects the number of samples in each series or, when error is set, an
// exact message.
class XxDatasDecode : public ::testing::TestWithParam<DecodeCase> {};
} // namespace

TEST_P(XxDatasDecode, ListsEndOrTheCutIsNamed) {
    const DecodeCase& c = GetParam();
    if (!c.error.isEmpty()) {
        EXPECT_EQ(DecodeError(c.image), c.error);
        return;
    }
    const auto info = Decode(c.image);
    ASSERT_EQ(info->TableCount(), static_cast<qsizetype>(c.valuesPerSeries.size()));
    for (qsizetype i = 0; i < info->TableCount(); ++i) {
        const TXxTable& t = info->Tables(i);
        ASSERT_EQ(t.ValueCount(), c.valuesPerSeries[i]) << "series " << i;
        for (qsizetype j = 0; j < t.ValueCount(); ++j) {
            // Each Press and Temp pair joined together must give back the sample bytes in order.
            EXPECT_EQ(t.Values(j).Press + t.Values(j).Temp, Sample(static_cast<int>(j)));
        }
        // The trailer is read after the terminator, also for a series without samples.
        EXPECT_EQ(t.TimeIstHours + t.TimeIstMinutes + t.TimeIstSeconds, QByteArray("073112"));
    }
}

// Each case is named by its name field, so failures name the case.
INSTANTIATE_TEST_SUITE_P(XxDatas, XxDatasDecode, ::testing::ValuesIn(DecodeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XxDatas, EveryFieldIsTakenFromItsOwnBytesUnchanged) {
    // The header says 12 blocks but only one series follows. Loading accepts this, because the
    // count is not checked against the data.
    const auto info = Decode(Header("012", "9876") + Series(1));
    EXPECT_EQ(info->BlockCount, 12u);
    EXPECT_EQ(info->DeviceNumber, 9876u);
    EXPECT_EQ(info->Line1, QByteArray("Line one"));
    EXPECT_EQ(info->Line2, QByteArray("Line two"));
    EXPECT_EQ(info->Line3, QByteArray("Line three"));
    EXPECT_EQ(info->Line4, QByteArray("Line four"));
    // The clock bytes in this header are all '_', and DeviceTime is still 0 after loading.
    EXPECT_EQ(info->DeviceTime, 0.0);
    ASSERT_EQ(info->TableCount(), 1);
    const TXxTable& t = info->Tables(0);
    const std::vector<std::pair<QByteArray, QByteArray>> fields = {
        {QByteArray(1, t.MasTP), "1"},
        {t.Day, "08"},
        {t.Month, "03"},
        {t.Year, "05"},
        {t.Hour, "14"},
        {t.Minute, "05"},
        {t.Interval, "  15"},
        {QByteArray(1, t.GasTP), "2"},
        {t.TimeSollHours, "26"},
        {t.TimeSollMinutes, "30"},
        {t.TimeSollSeconds, "45"},
        {t.PressSoll, "1.000"},
        {t.LostQuant, "0.5"},
        {QByteArray(1, t.PressUnit), "1"},
        {QByteArray(1, t.TempUnit), "0"},
        {t.ProjectNumber, "Pr\xF5j 2005/17"},
        {t.RDM, "  50"},
        {t.RLaenge, " 12.5"},
        {t.WRefill, " 0.0"},
        {t.PKritIST, "0.10"},
        {t.PKritSOLL, "0.20"},
        {t.TimeIstHours, "07"},
        {t.TimeIstMinutes, "31"},
        {t.TimeIstSeconds, "12"},
    };
    // 21 record fields plus the 3 trailer fields. A field added to kRecordFields without a
    // matching entry here fails this check.
    ASSERT_EQ(fields.size(), kRecordFields.size() + 3);
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(fields[i].first, fields[i].second) << "field " << i;
    // Values derived from dates and times stay 0 after loading.
    EXPECT_EQ(t.HeadDate, 0.0);
    EXPECT_EQ(t.TimeSoll, 0.0);
    EXPECT_EQ(t.TimeIst, 0.0);
    ASSERT_EQ(t.ValueCount(), 1);
    EXPECT_EQ(t.Values(0).Press, QByteArray("1.000"));
    EXPECT_EQ(t.Values(0).Temp, QByteArray(" 20.5"));
}

TEST(XxDatas, ModesWithoutGasTypeReadGasTypeZero) {
    // The modes whose gas type is read as '0' whatever byte 23 holds.
    const QByteArray withoutGasType = "0345679ABEZ";
    for (const char masTP : QByteArray("0123456789ABCDEFGZ")) {
        const auto info = Decode(Header() + Record(masTP, 'G') + '_' + kTrailer);
        const char expected = withoutGasType.contains(masTP) ? '0' : 'G';
        EXPECT_EQ(info->Tables(0).GasTP, expected) << "MasTP " << masTP;
        EXPECT_EQ(info->Tables(0).MasTP, masTP);
    }
}

TEST(XxDatas, IdentLinesLoseFillBytesAndBlanksAtTheirEnds) {
    // Blanks, control bytes, NUL and 0xFF are cut from both ends. Inside a line, 0xFF becomes a
    // space while 0x01 stays, so "\x01\x02A\x01B\x1F" comes out as "A\x01B". 0xA0 is kept, and a
    // full 24-byte line stays whole.
    const std::vector<std::pair<QByteArray, QByteArray>> cases = {
        {"\xFF\xFF"
         "Brekstal Kft.\xFF\xFF",
         "Brekstal Kft."},
        {"  Szerel\xF5 \xFF Bt.\t\r\n", "Szerel\xF5   Bt."},
        {QByteArray(24, '\xFF'), ""},
        {QByteArray("\x01\x02"
                    "A\x01"
                    "B\x1F",
                    6),
         QByteArray("A\x01"
                    "B",
                    3)},
        {QByteArray("\0\0Zaruzor\0", 10), "Zaruzor"},
        {"\xA0Nem t\xF6r\xF6lt\xA0", "\xA0Nem t\xF6r\xF6lt\xA0"},
        {"123456789012345678901234", "123456789012345678901234"},
    };
    for (const auto& [field, expected] : cases) {
        QByteArray h = Header();
        for (const int offset : {4, 29, 54, 79})
            h.replace(offset, 24, field.leftJustified(24, ' '));
        const auto info = Decode(h);
        for (const QByteArray& line : {info->Line1, info->Line2, info->Line3, info->Line4})
            EXPECT_EQ(line, expected) << field.toHex().constData();
    }
}

// Header numbers follow the integer rule of the stored numbers: leading blanks and a sign, then
// digits and nothing after them. A negative count is refused: the unsigned members would turn
// it into a huge one.
TEST(XxDatas, ImageNumbersFollowTheIntegerRule) {
    // The largest number accepted is 2147483647. A tab does not count as a blank, and "-00" is
    // allowed because it is zero.
    const std::vector<std::pair<QByteArray, std::optional<quint32>>> cases = {
        {"001", 1u},
        {" 12", 12u},
        {"  7", 7u},
        {"0000", 0u},
        {"9999", 9999u},
        {"+01", 1u},
        {" +7", 7u},
        {"-00", 0u},
        {"2147483647", 2147483647u},
        {"12 ", {}},
        {"1  ", {}},
        {"0a1", {}},
        {"   ", {}},
        {"", {}},
        {"+", {}},
        {" - ", {}},
        {"+ 7", {}},
        {"-01", {}},
        {" -1", {}},
        {"1 2", {}},
        {"0x1", {}},
        {"\t12", {}},
        {"12\t", {}},
        {"2147483648", {}},
        {"4294967295", {}},
        {"99999999999999999999", {}},
    };
    for (const auto& [text, expected] : cases) {
        if (expected) {
            EXPECT_EQ(XxImage::Integer(text), *expected) << text.constData();
        } else {
            EXPECT_THROW(XxImage::Integer(text), EAppError) << text.constData();
        }
    }
}

TEST(XxDatas, CancelPassesThroughUnchanged) {
    TXxStream stream;
    stream.WriteBytes(Header() + Series(5));
    stream.SetPosition(0);
    int reads = 0;
    // The fourth read throws EAbort. The load must let it through as it is, not wrap it in
    // EXxDataError.
    stream.OnBeforeRead = [&](TXxStream&) {
        if (++reads == 4)
            throw EAbort();
    };
    TXxInformation info;
    EXPECT_THROW(info.LoadFromStream(stream), EAbort);
}

TEST(XxDatas, TypedAccessorsRefuseWrongIndexAndClass) {
    TXxInformation info;
    info.AddTable().AddValue().Press = "1.000";
    EXPECT_EQ(info.Tables(0).Values(0).Press, QByteArray("1.000"));
    EXPECT_THROW(info.Tables(1), EAppError);
    EXPECT_THROW(info.Tables(-1), EAppError);
    // Index 1 now exists but holds a TXxValue, so Tables(1) must still refuse it.
    info.Items.push_back(std::make_unique<TXxValue>());
    EXPECT_THROW(info.Tables(1), EAppError);
}

// ---- encoding the header that is sent ---------------------------------------------------------

namespace {
double At(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return DateTimeValue::FromDate(y, mo, d) + DateTimeValue::FromTime(h, mi, s, ms);
}

QByteArray Encode(const TXxInformation& info, qint64 at = 0) {
    TXxStream stream;
    // A prefix of '#' bytes makes the header be written at a nonzero position. The check below
    // also proves exactly 256 bytes were written.
    stream.WriteBytes(QByteArray(at, '#'));
    const_cast<TXxInformation&>(info).SaveToStream(stream);
    EXPECT_EQ(stream.Position(), at + 256);
    return stream.Data().mid(at);
}

struct EncodeCase {
    const char* name;
    quint32 blockCount;
    quint32 deviceNumber;
    QByteArray line1;
    double deviceTime;
    std::vector<Field> expected;
};

// The device number is written as letters, with 0 as P: 1234 becomes QRST. The clock is written
// minute first, with weekday 1 for Monday and 7 for Sunday. Seconds and milliseconds are dropped,
// not rounded, as 23:59:59.4 becomes 59:23. Line1 is cut at 24 bytes or padded with spaces to 24.
const EncodeCase kEncodeCases[] = {
    {"TuesdayExample",
     1,
     0,
     "Brekstal",
     At(2005, 3, 8, 14, 5),
     {{0, "001_"}, {104, "PPPP_"}, {109, "05:14_2_08.03.05"}}},
    {"BlockCountWithLeadingZeros", 7, 0, "", At(2005, 3, 8, 14, 5), {{0, "007_"}}},
    {"BlockCountThreeDigits", 999, 0, "", At(2005, 3, 8, 14, 5), {{0, "999_"}}},
    {"DeviceNumberAsLetters", 1, 1234, "", At(2005, 3, 8, 14, 5), {{104, "QRST_"}}},
    {"DeviceNumberHighest", 1, 9999, "", At(2005, 3, 8, 14, 5), {{104, "YYYY_"}}},
    {"DeviceNumberWithZeros", 1, 507, "", At(2005, 3, 8, 14, 5), {{104, "PUPW_"}}},
    {"LineCutAt24", 1, 0, "123456789012345678901234567890", At(2005, 3, 8, 14, 5), {{4, "123456789012345678901234_"}}},
    {"LinePaddedWithSpaces", 1, 0, "Szerel\xF5", At(2005, 3, 8, 14, 5), {{3, "_Szerel\xF5                 _"}}},
    {"SundayMidnight", 1, 0, "", At(2005, 3, 13, 0, 0), {{109, "00:00_7_13.03.05"}}},
    {"MondayYear2000", 1, 0, "", At(2000, 1, 3, 9, 7), {{109, "07:09_1_03.01.00"}}},
    {"LastMinuteOfTheYear", 1, 0, "", At(2010, 12, 31, 23, 59, 59, 400), {{109, "59:23_5_31.12.10"}}},
};

class XxDatasEncode : public ::testing::TestWithParam<EncodeCase> {};
} // namespace

TEST_P(XxDatasEncode, HeaderBytes) {
    const EncodeCase& c = GetParam();
    TXxInformation info;
    info.BlockCount = c.blockCount;
    info.DeviceNumber = c.deviceNumber;
    info.Line1 = c.line1;
    info.DeviceTime = c.deviceTime;
    const QByteArray header = Encode(info);
    ASSERT_EQ(header.size(), 256);
    for (const Field& f : c.expected)
        EXPECT_EQ(header.mid(f.offset, f.text.size()), f.text) << "at " << f.offset;
}

INSTANTIATE_TEST_SUITE_P(XxDatas, XxDatasEncode, ::testing::ValuesIn(kEncodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The 10-byte prefix checks that the header lands at the stream position. Line3 is empty and
// becomes 24 spaces, and Line4 is cut to "Tel.: 06 1 234 5678 / 99". The 31 seconds do not show.
TEST(XxDatas, SentHeaderIsExactlyTheLayoutAtTheStreamPosition) {
    TXxInformation info;
    info.BlockCount = 1;
    info.Line1 = "Brekstal Kft.";
    info.Line2 = "Szerel\xF5 \xFAt 12.";
    info.Line3 = "";
    info.Line4 = "Tel.: 06 1 234 5678 / 99 mellek";
    info.DeviceTime = At(2005, 3, 8, 14, 5, 31);
    const QByteArray expected = "001_" + info.Line1.leftJustified(24, ' ') + '_' + info.Line2.leftJustified(24, ' ') +
                                '_' + QByteArray(24, ' ') + "_Tel.: 06 1 234 5678 / 99_PPPP_05:14_2_08.03.05" +
                                QByteArray(131, ' ');
    ASSERT_EQ(expected.size(), 256);
    EXPECT_EQ(Encode(info, 10), expected);
    EXPECT_EQ(Encode(info, 0), expected);
}

// Each case has one value out of range. The message names TXxInformation at position 0 and gives
// the cause.
TEST(XxDatas, ValuesTheHeaderCannotHoldFailNamingTheHeader) {
    const std::vector<std::tuple<quint32, quint32, double, QString>> cases = {
        {1000, 0, 1.0, "BlockCount 1000 does not fit in three digits"},
        {1, 10000, 1.0, "DeviceNumber 10000 does not fit in four digits"},
        {1, 0, std::nan(""), "Invalid date-time value (nan)"},
        {1, 0, 1e300, "Invalid date-time value (1e+300)"},
    };
    for (const auto& [blockCount, deviceNumber, deviceTime, cause] : cases) {
        TXxInformation info;
        info.BlockCount = blockCount;
        info.DeviceNumber = deviceNumber;
        info.DeviceTime = deviceTime;
        TXxStream stream;
        try {
            info.SaveToStream(stream);
            ADD_FAILURE() << "no failure for " << cause.toStdString();
        } catch (const EXxDataError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Adatátviteli hiba - keresse a szervízt (TXxInformation@0: %1)").arg(cause));
        }
        // The stream stays empty, so every value is checked before any byte is written.
        EXPECT_EQ(stream.Size(), 0) << "nothing is written for " << cause.toStdString();
    }
}
