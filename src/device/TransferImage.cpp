/*
 * Turns a TXxInformation into the byte image sent to the instrument: a header, then for each table
 * a series record, its samples, a terminator and a time trailer, then spaces up to a whole number
 * of 256-byte blocks. ImageWriter writes fixed-width fields into a preset buffer and throws
 * EXxDataError when a text is too wide. BuildTransferImage is the entry point and turns any other
 * EAppError from the helpers into EXxDataError, so callers catch one type.
 */
#include "device/TransferImage.h"

namespace {
constexpr qsizetype kBlockSize = 256;
// Bytes of a header, record or trailer that no field covers keep this filler.
constexpr char kFiller = '_';

class ImageWriter {
public:
    ImageWriter(QByteArray& buffer, QString owner) : buffer_(buffer), owner_(std::move(owner)) {}

    // Puts the text left-aligned into width bytes at offset; a text that does not fit fails.
    void Field(qsizetype offset, const char* name, const QByteArray& text, qsizetype width) {
        // The message names the owner and the field, e.g. series 2: Day "123" is longer than 2
        // bytes.
        if (text.size() > width)
            throw EXxDataError(QStringLiteral("%1: %2 \"%3\" is longer than %4 bytes")
                                   .arg(owner_, QLatin1String(name), QString::fromLatin1(text))
                                   .arg(width));
        Put(offset, XxImage::PutField(text, width));
    }
    // Char and Put write at the given offset without a width check, so callers must keep them
    // inside the buffer.
    void Char(qsizetype offset, char c) { buffer_[offset] = c; }
    void Put(qsizetype offset, const QByteArray& bytes) {
        std::copy(bytes.constData(), bytes.constData() + bytes.size(), buffer_.data() + offset);
    }

private:
    QByteArray& buffer_;
    QString owner_;
};

QByteArray SeriesImage(const TXxTable& t, qsizetype number) {
    // The number comes from BuildImage as i + 1, so messages count series from 1.
    const QString owner = QStringLiteral("series %1").arg(number);
    // Starts as RecordSize filler bytes; the fields below overwrite fixed offsets and the gaps
    // between them stay filler.
    QByteArray record(TXxTable::RecordSize, kFiller);
    ImageWriter w(record, owner);
    w.Char(2, t.MasTP);
    w.Field(4, "Day", t.Day, 2);
    w.Field(7, "Month", t.Month, 2);
    w.Field(10, "Year", t.Year, 2);
    w.Field(12, "Hour", t.Hour, 2);
    w.Field(15, "Minute", t.Minute, 2);
    w.Field(18, "Interval", t.Interval, 4);
    w.Char(23, t.GasTP);
    w.Field(25, "TimeSollHours", t.TimeSollHours, 2);
    w.Field(28, "TimeSollMinutes", t.TimeSollMinutes, 2);
    w.Field(31, "TimeSollSeconds", t.TimeSollSeconds, 2);
    w.Field(34, "PressSoll", t.PressSoll, 5);
    w.Field(40, "LostQuant", t.LostQuant, 3);
    w.Char(44, t.PressUnit);
    w.Char(46, t.TempUnit);
    w.Field(48, "ProjectNumber", t.ProjectNumber, 12);
    w.Field(61, "RDM", t.RDM, 4);
    w.Field(66, "RLaenge", t.RLaenge, 5);
    w.Field(72, "WRefill", t.WRefill, 4);
    w.Field(77, "PKritIST", t.PKritIST, 4);
    w.Field(82, "PKritSOLL", t.PKritSOLL, 4);

    QByteArray image = record;
    // Reserves room for the record, every sample, the terminator byte and the trailer, so the
    // appends below need no reallocation.
    image.reserve(record.size() + t.ValueCount() * TXxValue::ImageSize + 1 + TXxTable::TrailerSize);
    for (qsizetype i = 0; i < t.ValueCount(); ++i) {
        const TXxValue& v = t.Values(i);
        // Sample bytes beyond the Press and Temp fields stay spaces.
        QByteArray sample(TXxValue::ImageSize, ' ');
        ImageWriter s(sample, QStringLiteral("%1, sample %2").arg(owner).arg(i + 1));
        s.Field(0, "Press", v.Press, 5);
        s.Field(5, "Temp", v.Temp, 5);
        // The first sample byte must differ from the terminator appended after the last sample, so
        // a Press starting with it is refused.
        if (sample[0] == TXxTable::Terminator)
            throw EXxDataError(QStringLiteral("%1, sample %2: Press \"%3\" starts with the terminator")
                                   .arg(owner)
                                   .arg(i + 1)
                                   .arg(QString::fromLatin1(v.Press)));
        image += sample;
    }
    // One terminator byte ends the sample list, also for a table without samples.
    image += TXxTable::Terminator;

    // Hours, ':', minutes, ':', seconds, two bytes each, then filler to TrailerSize.
    QByteArray trailer(TXxTable::TrailerSize, kFiller);
    ImageWriter tw(trailer, owner);
    tw.Field(0, "TimeIstHours", t.TimeIstHours, 2);
    tw.Char(2, ':');
    tw.Field(3, "TimeIstMinutes", t.TimeIstMinutes, 2);
    tw.Char(5, ':');
    tw.Field(6, "TimeIstSeconds", t.TimeIstSeconds, 2);
    return image + trailer;
}
} // namespace

quint32 TransferImageBlockCount(qsizetype imageSize) {
    // Counts the blocks after the header, rounding up; an image no longer than the header gives 0.
    // E.g. header + 300 bytes: (300 + 255) / 256 = 2.
    const qsizetype afterHeader = std::max<qsizetype>(imageSize - TXxInformation::HeaderSize, 0);
    return static_cast<quint32>((afterHeader + kBlockSize - 1) / kBlockSize);
}

namespace {
QByteArray BuildImage(const TXxInformation& information) {
    QByteArray series;
    // Each series record and its samples follow the previous series directly, with no padding
    // between them.
    for (qsizetype i = 0; i < information.TableCount(); ++i)
        series += SeriesImage(information.Tables(i), i + 1);

    // Adding HeaderSize only to subtract it again, so the count covers the series bytes alone.
    const quint32 blockCount = TransferImageBlockCount(TXxInformation::HeaderSize + series.size());
    // The header has three digits for the count, so 999 is the most it can hold.
    if (blockCount > 999)
        throw EXxDataError(QStringLiteral("the series need %1 blocks; the header holds at most 999").arg(blockCount));
    if (information.DeviceNumber > 9999)
        throw EXxDataError(QStringLiteral("DeviceNumber %1 does not fit in four digits").arg(information.DeviceNumber));

    QByteArray header(TXxInformation::HeaderSize, kFiller);
    ImageWriter h(header, QStringLiteral("header"));
    // Zero-padded to three digits, e.g. 7 becomes "007".
    h.Put(XxImage::BlockCountOffset, QByteArray::number(blockCount).rightJustified(3, '0'));
    const QByteArray* lines[] = {&information.Line1, &information.Line2, &information.Line3, &information.Line4};
    const char* names[] = {"Line1", "Line2", "Line3", "Line4"};
    for (int i = 0; i < 4; ++i)
        h.Field(XxImage::LineOffsets[i], names[i], *lines[i], TXxInformation::LineWidth);
    // Zero-padded to four digits, e.g. 42 becomes "0042".
    h.Put(XxImage::DeviceNumberOffset, QByteArray::number(information.DeviceNumber).rightJustified(4, '0'));
    // A DeviceTime of 0 leaves the clock field blank; any other value goes through
    // DeviceTimeField, whose EAppError BuildTransferImage turns into EXxDataError.
    h.Put(XxImage::DeviceTimeOffset, information.DeviceTime != 0 ? XxImage::DeviceTimeField(information.DeviceTime)
                                                                 : QByteArray(XxImage::DeviceTimeWidth, ' '));
    h.Put(XxImage::HeaderPaddingOffset, QByteArray(TXxInformation::HeaderSize - XxImage::HeaderPaddingOffset, ' '));

    // E.g. 2 blocks with 300 series bytes get 512 - 300 = 212 spaces below; the count cannot be
    // negative because the blocks round up.
    QByteArray image = header + series;
    // Spaces up to the whole block: the first of them ends the list of series.
    image.append(static_cast<qsizetype>(blockCount) * kBlockSize - series.size(), ' ');
    return image;
}
} // namespace

QByteArray BuildTransferImage(const TXxInformation& information) {
    try {
        return BuildImage(information);
    } catch (const EXxDataError&) {
        throw;
    } catch (const EAppError& e) {
        // A device clock that is no date, a child that is no series.
        throw EXxDataError(e.message());
    }
}
