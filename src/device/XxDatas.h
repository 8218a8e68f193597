#pragma once
// The transfer data model: one transfer (TXxInformation) with its measurement series (TXxTable)
// and their samples (TXxValue), decoded from the byte image the instrument sends, and the
// header image the program sends to the instrument.
//
// Received image: a 256-byte header block, then per series an 88-byte record, 10 bytes per
// sample, the terminator "_" and a 12-byte trailer; the list of series ends with a space where
// the next series would start, or with the end of the image. Texts are kept as the raw 8-bit
// bytes of the image (Windows-1250).
#include "common/AppError.h"
#include "device/XxStreams.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A transfer image could not be decoded or encoded. The message names the innermost object
// being read or written, the stream position and the cause.
class EXxDataError : public EAppError {
public:
    using EAppError::EAppError;
};

// Base of all transfer objects: owns an ordered list of child objects (freeing an object frees
// its whole subtree).
class TXxDataObject {
public:
    TXxDataObject() = default;
    virtual ~TXxDataObject() = default;
    TXxDataObject(const TXxDataObject&) = delete;
    TXxDataObject& operator=(const TXxDataObject&) = delete;

    // Reads the object's bytes from the stream's position, or writes them. Failures other than
    // EXxDataError and EAbort come out as EXxDataError
    // "Adatátviteli hiba - keresse a szervízt (<class>@<position>: <cause>)".
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream);

    // Name of the object's class as the failure message shows it.
    virtual const char* ClassName() const = 0;

    std::vector<std::unique_ptr<TXxDataObject>> Items;

protected:
    virtual void ReadFromStream(TStream& stream) = 0;
    virtual void WriteToStream(TStream& stream) = 0;

    // The child at index, as the expected class; a wrong index or class is an error.
    template <class T> T& ItemAs(qsizetype index) const;
};

// One sample: the pressure and temperature readings, 5 bytes each.
class TXxValue : public TXxDataObject {
public:
    static constexpr qsizetype ImageSize = 10;

    QByteArray Press;
    QByteArray Temp;

    static std::unique_ptr<TXxValue> CreateFromStream(TStream& stream);
    const char* ClassName() const override { return "TXxValue"; }

protected:
    void ReadFromStream(TStream& stream) override;
    void WriteToStream(TStream&) override {}
};

// One measurement series: the 88-byte record, the samples and the 12-byte trailer.
class TXxTable : public TXxDataObject {
public:
    static constexpr qsizetype RecordSize = 88;
    static constexpr qsizetype TrailerSize = 12;
    static constexpr char Terminator = '_';

    char MasTP = ' ';
    QByteArray Day, Month, Year; // Year counts from 2000
    QByteArray Hour, Minute;
    QByteArray Interval;
    char GasTP = '0';
    QByteArray TimeSollHours, TimeSollMinutes, TimeSollSeconds;
    QByteArray PressSoll;
    QByteArray LostQuant;
    char PressUnit = ' ';
    char TempUnit = ' ';
    QByteArray ProjectNumber;
    QByteArray RDM;
    QByteArray RLaenge;
    QByteArray WRefill;
    QByteArray PKritIST;
    QByteArray PKritSOLL;
    QByteArray TimeIstHours, TimeIstMinutes, TimeIstSeconds;
    // Not in the image; the storing step fills them.
    double HeadDate = 0;
    double TimeSoll = 0;
    double TimeIst = 0;

    qsizetype ValueCount() const { return static_cast<qsizetype>(Items.size()); }
    TXxValue& Values(qsizetype index) const { return ItemAs<TXxValue>(index); }
    TXxValue& AddValue();

    // Modes without a gas test type: their GasTP reads as '0' whatever the record holds.
    static bool ModeHasGasType(char masTP);

    static std::unique_ptr<TXxTable> CreateFromStream(TStream& stream);
    const char* ClassName() const override { return "TXxTable"; }

protected:
    void ReadFromStream(TStream& stream) override;
    void WriteToStream(TStream&) override {}
};

// One transfer: the header block and its series.
class TXxInformation : public TXxDataObject {
public:
    static constexpr qsizetype HeaderSize = 256;
    static constexpr qsizetype LineWidth = 24;

    quint32 BlockCount = 0; // 256-byte blocks after the header block
    QByteArray Line1, Line2, Line3, Line4;
    quint32 DeviceNumber = 0; // 0-9999
    double DeviceTime = 0;    // sent only: the clock value handed to the instrument
    // Sent only: when set, DeviceTime is taken from it at the moment the header is built for
    // sending, so that the dialogs and the device list before a send do not make the clock late.
    std::function<double()> DeviceTimeSource;
    QString SerialNumber; // not in the image: the instrument to contact

    qsizetype TableCount() const { return static_cast<qsizetype>(Items.size()); }
    TXxTable& Tables(qsizetype index) const { return ItemAs<TXxTable>(index); }
    TXxTable& AddTable();

    static std::unique_ptr<TXxInformation> CreateFromStream(TStream& stream);
    const char* ClassName() const override { return "TXxInformation"; }

protected:
    // Decodes a received image: header, then the series up to the end of the list.
    void ReadFromStream(TStream& stream) override;
    // Encodes the 256-byte header to send: block count, ident lines, device number, clock (taken
    // from DeviceTimeSource now, when set).
    void WriteToStream(TStream& stream) override;
};

// Helpers of the image layout, shared with the link protocol and the simulator.
namespace XxImage {
// Byte offsets of the header fields.
constexpr qsizetype BlockCountOffset = 0;
constexpr qsizetype LineOffsets[4] = {4, 29, 54, 79};
constexpr qsizetype DeviceNumberOffset = 104;
constexpr qsizetype DeviceTimeOffset = 109;
constexpr qsizetype DeviceTimeWidth = 16;
constexpr qsizetype HeaderPaddingOffset = 125;

// A count of the image (block count, device number), read by the integer rule of the received
// numbers: leading blanks, an optional sign, digits, nothing after them. A text that breaks the
// rule throws EAppError "'<text>' is not a valid integer value"; a negative value, which the
// unsigned members cannot hold and the header could not be written back with, throws too.
quint32 Integer(const QByteArray& field);
// Put field: width bytes, the text left-aligned and cut at width, the rest spaces.
QByteArray PutField(const QByteArray& text, qsizetype width);
// Ident line as received: 0xFF bytes become spaces, then blanks and control characters are
// trimmed from both ends.
QByteArray ReceivedLine(const QByteArray& field);
// The 16-byte clock field "nn:hh_d_dd.mm.yy" (minute, hour, ISO weekday, day, month, year).
QByteArray DeviceTimeField(double deviceTime);
// The 4-byte device number field of a sent header: 'P' plus each decimal digit.
QByteArray SentDeviceNumberField(quint32 deviceNumber);
} // namespace XxImage

template <class T> T& TXxDataObject::ItemAs(qsizetype index) const {
    if (index < 0 || index >= static_cast<qsizetype>(Items.size()))
        throw EAppError(QStringLiteral("List index out of bounds (%1)").arg(index));
    T* item = dynamic_cast<T*>(Items[static_cast<size_t>(index)].get());
    if (!item)
        throw EAppError(QStringLiteral("Invalid class typecast"));
    return *item;
}
