// The number texts of a received transfer, as storing converts them. A text that is not a number
// must fail with EConvertError and nothing else; the three conversions must agree with each
// other; the series' date and durations either convert to sane values or fail the same way.
#include "jobdb/StoreTransfer.h"
#include "jobdb/TextConversions.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace TextConversions;

namespace {
void CheckNumber(const QByteArray& text) {
    std::optional<double> decimal;
    try {
        decimal = DecimalOf(text);
        if (!std::isfinite(*decimal))
            std::abort();
    } catch (const EConvertError&) {
    }
    try {
        const int integer = IntegerOf(text);
        // Every integer text is a decimal text of the same value.
        if (!decimal || *decimal != integer)
            std::abort();
    } catch (const EConvertError&) {
    }
    try {
        const qint64 seconds = RoundedDecimalTimes(text, 60);
        if (!decimal)
            std::abort();
        // Exact rounding stays within half a unit of the binary product, give or take the
        // binary fraction's own error.
        const double product = *decimal * 60;
        if (std::fabs(product) < 1e12 && std::fabs(double(seconds) - product) > 0.5 + 1e-6 * std::fabs(product) + 1e-9)
            std::abort();
    } catch (const EConvertError&) {
        // Only texts that are not decimals or whose product does not fit may fail.
        if (decimal && std::fabs(*decimal * 60) < 1e15)
            std::abort();
    }
}

void CheckSeries(const QByteArray& data) {
    const QList<QByteArray> f = data.split('|');
    if (f.size() < 8)
        return;
    TXxTable t;
    t.Year = f[0];
    t.Month = f[1];
    t.Day = f[2];
    t.Hour = f[3];
    t.Minute = f[4];
    try {
        const double date = StoreValues::HeadDate(t);
        // 2000-01-01 to the last day the two-digit years and a signed integer year can reach.
        if (!std::isfinite(date) || date < -1e9 || date > 1e9)
            std::abort();
    } catch (const EConvertError&) {
    }
    try {
        const double duration = StoreValues::Duration(f[5], f[6], f[7]);
        if (!std::isfinite(duration) || duration < 0)
            std::abort();
    } catch (const EConvertError&) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckNumber(bytes);
    CheckSeries(bytes);
    return 0;
}
