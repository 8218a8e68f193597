/*
 * Decodes the byte image the instrument sends into a tree of transfer objects, and encodes the
 * header block the program sends to it. TXxInformation reads the 256-byte header and then creates
 * one TXxTable per series; each table reads its record, creates a TXxValue per sample and reads
 * its trailer. All of them share one stream, so each step starts where the previous one stopped.
 * Every load and save runs through Translated, which turns foreign failures into EXxDataError.
 */
#include "device/XxDatas.h"

#include "common/DateTimeValue.h"
#include "common/IntegerText.h"

#include <cmath>

// ---- image helpers ----------------------------------------------------------------------------

namespace XxImage {

quint32 Integer(const QByteArray& field) {
    const int value = TextConversions::IntegerOf(field);
    // IntegerOf rejects malformed text; this extra check turns a well-formed negative count such
    // as '-1' into an error before the unsigned cast would make it a huge value.
    if (value < 0)
        throw EAppError(QStringLiteral("'%1' is not a valid count").arg(QString::fromLatin1(field)));
    return static_cast<quint32>(value);
}

// A text longer than width is cut: 30 bytes in a width of 24 keep the first 24. A shorter text
// keeps its bytes and is filled up with spaces, and an empty text gives width spaces.
QByteArray PutField(const QByteArray& text, qsizetype width) {
    QByteArray field(width, ' ');
    const qsizetype n = std::min(text.size(), width);
    std::copy(text.constData(), text.constData() + n, field.data());
    return field;
}

QByteArray ReceivedLine(const QByteArray& field) {
    QByteArray line = field;
    // 0xFF is replaced first because, compared as unsigned, it lies above the space and would
    // survive the trim below.
    line.replace('\xFF', ' ');
    qsizetype begin = 0, end = line.size();
    while (begin < end && static_cast<unsigned char>(line[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(line[end - 1]) <= ' ')
        --end;
    return line.mid(begin, end - begin);
}

QByteArray DeviceTimeField(double deviceTime) {
    if (!std::isfinite(deviceTime) || std::fabs(deviceTime) > 2958466.0) // beyond 9999-12-31
        throw EAppError(QStringLiteral("Invalid date-time value (%1)").arg(deviceTime));
    const QDateTime dt = DateTimeValue::ToDateTime(deviceTime);
    const QDate date = dt.date();
    const QTime time = dt.time();
    // Minute comes before hour. For example, minute 7, hour 14, weekday 3, day 5, month 3 and a
    // year ending in 25 give '07:14_3_05.03.25'.
    const QString text = QStringLiteral("%1:%2_%3_%4.%5.%6")
                             .arg(time.minute(), 2, 10, QLatin1Char('0'))
                             .arg(time.hour(), 2, 10, QLatin1Char('0'))
                             .arg(date.dayOfWeek())
                             .arg(date.day(), 2, 10, QLatin1Char('0'))
                             .arg(date.month(), 2, 10, QLatin1Char('0'))
                             .arg(((date.year() % 100) + 100) % 100, 2, 10, QLatin1Char('0'));
    return text.toLatin1();
}

QByteArray SentDeviceNumberField(quint32 deviceNumber) {
    if (deviceNumber > 9999)
        throw EAppError(QStringLiteral("DeviceNumber %1 does not fit in four digits").arg(deviceNumber));
    QByteArray field(4, 'P');
    // Fills from the last byte backwards, one decimal digit per byte; bytes left over once the
    // number runs out keep 'P', the zero digit. For example, 42 gives 'PPTR'.
    for (int i = 3; i >= 0; --i, deviceNumber /= 10)
        field[i] = static_cast<char>('P' + deviceNumber % 10);
    return field;
}

} // namespace XxImage

namespace {
// Take field: exactly width bytes of the record, unchanged.
QByteArray Take(const QByteArray& record, qsizetype offset, qsizetype width) { return record.mid(offset, width); }

// Copies without a bounds check, so the caller keeps offset plus field size within the buffer; the
// header fields written below end exactly at byte 256.
void Put(QByteArray& buffer, qsizetype offset, const QByteArray& field) {
    std::copy(field.constData(), field.constData() + field.size(), buffer.data() + offset);
}

QString CauseOf(const std::exception& e) {
    if (const auto* app = dynamic_cast<const EAppError*>(&e))
        return app->message();
    return QString::fromLocal8Bit(e.what());
}
} // namespace

// ---- TXxDataObject ----------------------------------------------------------------------------

namespace {
// Runs one read or write of an object and turns any foreign failure into EXxDataError naming the
// object and the stream position at the time of the failure.
template <class Operation> void Translated(const TXxDataObject& object, TStream& stream, Operation operation) {
    try {
        operation();
    } catch (const EXxDataError&) {
        // An EXxDataError already names the innermost failing object, so it passes on unchanged
        // rather than being wrapped again by each enclosing table or information.
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        qint64 position = -1;
        // The position is read inside its own try, so a stream that fails here too still yields
        // the message, with -1 as the position.
        try {
            position = stream.Position();
        } catch (const std::exception&) {
        }
        throw EXxDataError(QStringLiteral("Adatátviteli hiba - keresse a szervízt (%1@%2: %3)")
                               .arg(QLatin1String(object.ClassName()))
                               .arg(position)
                               .arg(CauseOf(e)));
    }
}
} // namespace

void TXxDataObject::LoadFromStream(TStream& stream) {
    Translated(*this, stream, [&] { ReadFromStream(stream); });
}

void TXxDataObject::SaveToStream(TStream& stream) {
    Translated(*this, stream, [&] { WriteToStream(stream); });
}

// ---- TXxValue ---------------------------------------------------------------------------------

std::unique_ptr<TXxValue> TXxValue::CreateFromStream(TStream& stream) {
    auto value = std::make_unique<TXxValue>();
    value->LoadFromStream(stream);
    return value;
}

void TXxValue::ReadFromStream(TStream& stream) {
    const QByteArray sample = stream.ReadBytes(ImageSize);
    Press = Take(sample, 0, 5);
    Temp = Take(sample, 5, 5);
}

// ---- TXxTable ---------------------------------------------------------------------------------

TXxValue& TXxTable::AddValue() {
    Items.push_back(std::make_unique<TXxValue>());
    return static_cast<TXxValue&>(*Items.back());
}

bool TXxTable::ModeHasGasType(char masTP) { return !QByteArrayView("0345679ABEZ").contains(masTP); }

std::unique_ptr<TXxTable> TXxTable::CreateFromStream(TStream& stream) {
    auto table = std::make_unique<TXxTable>();
    table->LoadFromStream(stream);
    return table;
}

void TXxTable::ReadFromStream(TStream& stream) {
    const QByteArray record = stream.ReadBytes(RecordSize);
    MasTP = record[2];
    Day = Take(record, 4, 2);
    Month = Take(record, 7, 2);
    Year = Take(record, 10, 2);
    Hour = Take(record, 12, 2);
    Minute = Take(record, 15, 2);
    Interval = Take(record, 18, 4);
    GasTP = ModeHasGasType(MasTP) ? record[23] : '0';
    TimeSollHours = Take(record, 25, 2);
    TimeSollMinutes = Take(record, 28, 2);
    TimeSollSeconds = Take(record, 31, 2);
    PressSoll = Take(record, 34, 5);
    LostQuant = Take(record, 40, 3);
    PressUnit = record[44];
    TempUnit = record[46];
    ProjectNumber = Take(record, 48, 12);
    RDM = Take(record, 61, 4);
    RLaenge = Take(record, 66, 5);
    WRefill = Take(record, 72, 4);
    PKritIST = Take(record, 77, 4);
    PKritSOLL = Take(record, 82, 4);
    HeadDate = TimeSoll = TimeIst = 0;

    // Samples up to the terminator, which is consumed.
    for (;;) {
        char next = 0;
        // One byte of look-ahead. The terminator ends the samples and stays consumed. A short read
        // ends them too, and the trailer read below then fails. A sample whose first byte is the
        // terminator would also end the list here.
        if (stream.Read(&next, 1) != 1 || next == Terminator)
            break;
        // Steps back over the look-ahead byte so the sample is read from its first byte.
        stream.Seek(-1, soCurrent);
        Items.push_back(TXxValue::CreateFromStream(stream));
    }

    const QByteArray trailer = stream.ReadBytes(TrailerSize);
    TimeIstHours = Take(trailer, 0, 2);
    TimeIstMinutes = Take(trailer, 3, 2);
    TimeIstSeconds = Take(trailer, 6, 2);
}

// ---- TXxInformation ---------------------------------------------------------------------------

TXxTable& TXxInformation::AddTable() {
    Items.push_back(std::make_unique<TXxTable>());
    return static_cast<TXxTable&>(*Items.back());
}

std::unique_ptr<TXxInformation> TXxInformation::CreateFromStream(TStream& stream) {
    auto information = std::make_unique<TXxInformation>();
    information->LoadFromStream(stream);
    return information;
}

void TXxInformation::ReadFromStream(TStream& stream) {
    const QByteArray header = stream.ReadBytes(HeaderSize);
    BlockCount = XxImage::Integer(Take(header, XxImage::BlockCountOffset, 3));
    QByteArray* lines[] = {&Line1, &Line2, &Line3, &Line4};
    for (int i = 0; i < 4; ++i)
        *lines[i] = XxImage::ReceivedLine(Take(header, XxImage::LineOffsets[i], LineWidth));
    DeviceNumber = XxImage::Integer(Take(header, XxImage::DeviceNumberOffset, 4));
    DeviceTime = 0;

    // Series up to a space where the next one would start, or the end of the image.
    for (;;) {
        char next = 0;
        // A space where the next series would start is the padding after the last series, and it
        // stays consumed; a short read also ends the list.
        if (stream.Read(&next, 1) != 1 || next == ' ')
            break;
        stream.Seek(-1, soCurrent);
        Items.push_back(TXxTable::CreateFromStream(stream));
    }
}

void TXxInformation::WriteToStream(TStream& stream) {
    // Checked before DeviceTimeSource is called and before anything is written, so a count that is
    // too large leaves the stream untouched.
    if (BlockCount > 999)
        throw EAppError(QStringLiteral("BlockCount %1 does not fit in three digits").arg(BlockCount));
    if (DeviceTimeSource)
        DeviceTime = DeviceTimeSource();
    // Starting from '_' leaves each separator byte between the fields as '_', for example byte 3
    // after the block count and byte 28 after the first line.
    QByteArray header(HeaderSize, '_');
    Put(header, XxImage::BlockCountOffset, QByteArray::number(BlockCount).rightJustified(3, '0'));
    const QByteArray* lines[] = {&Line1, &Line2, &Line3, &Line4};
    for (int i = 0; i < 4; ++i)
        Put(header, XxImage::LineOffsets[i], XxImage::PutField(*lines[i], LineWidth));
    Put(header, XxImage::DeviceNumberOffset, XxImage::SentDeviceNumberField(DeviceNumber));
    Put(header, XxImage::DeviceTimeOffset, XxImage::DeviceTimeField(DeviceTime));
    Put(header, XxImage::HeaderPaddingOffset, QByteArray(HeaderSize - XxImage::HeaderPaddingOffset, ' '));
    stream.WriteBytes(header);
}
