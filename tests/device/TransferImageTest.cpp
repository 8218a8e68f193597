/*
 * Checks BuildTransferImage against the decoder: a TXxInformation is built into an image, decoded
 * back and compared through Describe. The image is made of 256-byte blocks. The first block is the
 * header, whose first three digits count the data blocks after it. Other tests pin the byte
 * offsets of the header and the first record, show that no padding block is added when the series
 * fill the last block exactly, and check the three-digit limit on the block count. The last test
 * checks that fields too wide for their place are refused with an EXxDataError naming the series,
 * sample and field.
 */
#include "TransferSamples.h"

#include "common/DateTimeValue.h"
#include "device/TransferImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace TransferSamples;

TEST(TransferImage, BuildThenDecodeGivesTheSameTransfer) {
    TXxInformation info;
    info.Line1 = "Brekstal Kft.";
    info.Line2 = "Szerel\xF5 \xFAt 12";
    info.Line4 = "Tel. 06 1 234 5678";
    info.DeviceNumber = 42;
    // 300 samples make the series span several data blocks. The empty series in mode Z checks that
    // a series with no samples is still written.
    AddSeries(info, '1', '2', 300);
    AddSeries(info, 'Z', '0', 0);
    AddSeries(info, '8', '1', 17);

    const QByteArray image = BuildTransferImage(info);
    ASSERT_EQ(image.size() % 256, 0);
    // For example, a 768-byte image holds two data blocks and starts with "002".
    EXPECT_EQ(image.left(3), QByteArray::number(image.size() / 256 - 1).rightJustified(3, '0'));

    const auto decoded = Decode(image);
    EXPECT_EQ(decoded->BlockCount, image.size() / 256 - 1);
    // Describe covers every field the image carries, so a field that is lost, cut or shifted makes
    // the texts differ.
    EXPECT_EQ(Describe(*decoded), Describe(info));
}

TEST(TransferImage, HeaderAndRecordStandWhereTheDecoderLooks) {
    TXxInformation info;
    info.Line1 = "Brekstal Kft.";
    info.Line3 = "Szerel\xF5";
    info.DeviceNumber = 7;
    info.DeviceTime = DateTimeValue::FromDate(2005, 3, 8) + DateTimeValue::FromTime(14, 5, 0);
    TXxTable& t = AddSeries(info, '1', '2', 2);
    // "8" is written as "8 " at record offset 4.
    t.Day = "8"; // shorter than its width: padded with a space

    const QByteArray image = BuildTransferImage(info);
    ASSERT_EQ(image.size(), 512);
    // The block count, a '_', then Line1 padded to 24 bytes and a '_': 3 + 1 + 24 + 1 = 29 bytes.
    EXPECT_EQ(image.left(29), "001_Brekstal Kft.           _");
    EXPECT_EQ(image.mid(54, 24), QByteArray("Szerel\xF5").leftJustified(24, ' '));
    // Here the device number stands as the digits "0007". The clock follows as minute:hour,
    // weekday, day.month.year: 05:14, weekday 2, 08.03.05.
    EXPECT_EQ(image.mid(104, 21), "0007_05:14_2_08.03.05");
    EXPECT_EQ(image.mid(125, 131), QByteArray(131, ' '));
    // The first record starts the first data block and is 88 bytes long: MasTP at 2, the day at 4,
    // GasTP at 23, the project at 48 and PKritSOLL at 82.
    const QByteArray record = image.mid(256, 88);
    EXPECT_EQ(record[2], '1');
    EXPECT_EQ(record.mid(4, 2), "8 ");
    EXPECT_EQ(record[23], '2');
    EXPECT_EQ(record.mid(48, 12), "Pr\xF5j 2005/17");
    EXPECT_EQ(record.mid(82, 4), "0.20");
    // Each sample is 5 pressure bytes plus 5 temperature bytes. The two samples "1.000 20.0" and
    // "0.999 20.1" are followed by the '_' that ends the list.
    EXPECT_EQ(image.mid(256 + 88, 21), "1.000 20.00.999 20.1_");
    // The 12-byte trailer holds the actual hours, minutes and seconds, with '_' filling the rest.
    EXPECT_EQ(image.mid(256 + 88 + 21, 12), "26:31:07____");
    // The rest of the block is spaces; the first of them ends the list of series.
    EXPECT_EQ(image.mid(256 + 88 + 21 + 12), QByteArray(512 - 256 - 88 - 21 - 12, ' '));
}

TEST(TransferImage, NoPaddingWhenTheSeriesFillTheLastBlock) {
    // Two series of 101 bytes plus 31 samples of 10 bytes fill exactly two blocks.
    TXxInformation info;
    AddSeries(info, '2', '1', 20);
    AddSeries(info, '4', '0', 11);
    const QByteArray image = BuildTransferImage(info);
    // 20 samples give 101 + 200 = 301 bytes and 11 give 101 + 110 = 211, so 512 bytes. With the
    // header that makes 768 bytes, and no space follows: the decoder stops at the end of the data.
    ASSERT_EQ(image.size(), 768);
    EXPECT_EQ(image.left(3), "002");
    EXPECT_EQ(image.right(12), "26:31:07____");
    EXPECT_EQ(Describe(*Decode(image)), Describe(info));
}

TEST(TransferImage, AnEmptyTransferIsTheHeaderBlockAlone) {
    TXxInformation info;
    info.Line2 = "csak fejl\xE9\x63";
    const QByteArray image = BuildTransferImage(info);
    ASSERT_EQ(image.size(), 256);
    EXPECT_EQ(image.left(4), "000_");
    // Device number 0 is written as "0000". With DeviceTime unset, the 16 clock bytes are spaces.
    EXPECT_EQ(image.mid(104, 5), "0000_");
    EXPECT_EQ(image.mid(109, 16), QByteArray(16, ' ')); // no device clock given
    const auto decoded = Decode(image);
    EXPECT_EQ(decoded->TableCount(), 0);
    EXPECT_EQ(Describe(*decoded), Describe(info));
}

TEST(TransferImage, GasTypeOfAModeWithoutOneReadsZero) {
    TXxInformation info;
    // MasTP Z is one of the modes whose gas type is read as '0' whatever was written; mode 1 keeps
    // its 5.
    AddSeries(info, 'Z', '5', 1);
    AddSeries(info, '1', '5', 1);
    const auto decoded = Decode(BuildTransferImage(info));
    EXPECT_EQ(decoded->Tables(0).GasTP, '0');
    EXPECT_EQ(decoded->Tables(1).GasTP, '5');
}

TEST(TransferImage, BlockCountReachesItsThreeDigitsExactly) {
    // A series of 101 + 10 n bytes: 25564 samples need 999 blocks, one more needs 1000.
    TXxInformation info;
    // 101 + 255640 = 255741 bytes fit in the 999 × 256 = 255744 bytes of 999 blocks. A 25565th
    // sample makes 255751 bytes, which needs a thousandth block.
    AddSeries(info, '1', '1', 25564);
    const QByteArray image = BuildTransferImage(info);
    EXPECT_EQ(image.size(), 1000 * 256);
    EXPECT_EQ(image.left(3), "999");
    EXPECT_EQ(Decode(image)->Tables(0).ValueCount(), 25564);
    info.Tables(0).AddValue().Press = "1.000";
    // A block count of 1000 cannot be written in three digits, so the build throws.
    EXPECT_THROW(BuildTransferImage(info), EXxDataError);
}

TEST(TransferImage, ATransferThatWouldNotDecodeBackIsRefused) {
    // Each case spoils one field of a valid two-series transfer and gives the exact message the
    // builder must throw.
    struct Case {
        const char* name;
        std::function<void(TXxInformation&)> spoil;
        QString message;
    };
    const Case cases[] = {
        {"line too long", [](TXxInformation& i) { i.Line4 = QByteArray(25, 'x'); },
         "header: Line4 \"xxxxxxxxxxxxxxxxxxxxxxxxx\" is longer than 24 bytes"},
        {"field too long", [](TXxInformation& i) { i.Tables(1).Day = "123"; },
         "series 2: Day \"123\" is longer than 2 bytes"},
        {"trailer field too long", [](TXxInformation& i) { i.Tables(0).TimeIstSeconds = "100"; },
         "series 1: TimeIstSeconds \"100\" is longer than 2 bytes"},
        {"sample too long", [](TXxInformation& i) { i.Tables(0).Values(2).Temp = "20.125"; },
         "series 1, sample 3: Temp \"20.125\" is longer than 5 bytes"},
        {"sample starting with the terminator", [](TXxInformation& i) { i.Tables(1).Values(0).Press = "_1.00"; },
         "series 2, sample 1: Press \"_1.00\" starts with the terminator"},
        {"device number", [](TXxInformation& i) { i.DeviceNumber = 10000; },
         "DeviceNumber 10000 does not fit in four digits"},
        {"device clock", [](TXxInformation& i) { i.DeviceTime = std::nan(""); }, "Invalid date-time value (nan)"},
    };
    for (const Case& c : cases) {
        TXxInformation info;
        AddSeries(info, '1', '2', 3);
        AddSeries(info, '1', '2', 3);
        c.spoil(info);
        try {
            BuildTransferImage(info);
            // Reached only when BuildTransferImage returned without throwing.
            ADD_FAILURE() << c.name << ": built";
        } catch (const EXxDataError& e) {
            EXPECT_EQ(e.message(), c.message) << c.name;
        }
    }
}
