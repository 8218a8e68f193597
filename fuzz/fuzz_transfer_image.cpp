// Decodes arbitrary bytes as a received transfer image. A decoding failure must come out as
// EXxDataError and nothing else; a decoded transfer, laid out again by the image builder, must
// decode to the same transfer.
#include "device/TransferImage.h"
#include "device/XxDatas.h"
#include "device/XxStreams.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<TXxInformation> Decode(const QByteArray& image) {
    TXxStream stream;
    stream.WriteBytes(image);
    stream.SetPosition(0);
    return TXxInformation::CreateFromStream(stream);
}

bool SameSeries(const TXxTable& a, const TXxTable& b) {
    if (a.MasTP != b.MasTP || a.GasTP != b.GasTP || a.PressUnit != b.PressUnit || a.TempUnit != b.TempUnit ||
        a.ValueCount() != b.ValueCount())
        return false;
    const QByteArray TXxTable::*texts[] = {&TXxTable::Day,
                                           &TXxTable::Month,
                                           &TXxTable::Year,
                                           &TXxTable::Hour,
                                           &TXxTable::Minute,
                                           &TXxTable::Interval,
                                           &TXxTable::TimeSollHours,
                                           &TXxTable::TimeSollMinutes,
                                           &TXxTable::TimeSollSeconds,
                                           &TXxTable::PressSoll,
                                           &TXxTable::LostQuant,
                                           &TXxTable::ProjectNumber,
                                           &TXxTable::RDM,
                                           &TXxTable::RLaenge,
                                           &TXxTable::WRefill,
                                           &TXxTable::PKritIST,
                                           &TXxTable::PKritSOLL,
                                           &TXxTable::TimeIstHours,
                                           &TXxTable::TimeIstMinutes,
                                           &TXxTable::TimeIstSeconds};
    for (auto member : texts) {
        if (a.*member != b.*member)
            return false;
    }
    for (qsizetype i = 0; i < a.ValueCount(); ++i) {
        if (a.Values(i).Press != b.Values(i).Press || a.Values(i).Temp != b.Values(i).Temp)
            return false;
    }
    return true;
}

bool SameTransfer(const TXxInformation& a, const TXxInformation& b) {
    if (a.Line1 != b.Line1 || a.Line2 != b.Line2 || a.Line3 != b.Line3 || a.Line4 != b.Line4 ||
        a.DeviceNumber != b.DeviceNumber || a.TableCount() != b.TableCount())
        return false;
    for (qsizetype i = 0; i < a.TableCount(); ++i) {
        if (!SameSeries(a.Tables(i), b.Tables(i)))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray image(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::unique_ptr<TXxInformation> decoded;
    try {
        decoded = Decode(image);
    } catch (const EXxDataError&) {
        return 0;
    }
    // Every decoded field fits its width and no sample starts with the terminator, so the
    // builder accepts the transfer unless it needs more blocks than the header can count.
    QByteArray rebuilt;
    try {
        rebuilt = BuildTransferImage(*decoded);
    } catch (const EXxDataError&) {
        if (size < 256 * 1000)
            std::abort();
        return 0;
    }
    if (rebuilt.size() % 256 != 0 || !SameTransfer(*Decode(rebuilt), *decoded))
        std::abort();
    return 0;
}
