#include "jobdb/TextConversions.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void FailDecimal(const QByteArray& text) {
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(QString::fromLatin1(text)));
}

// The parts of a decimal text, located by a strict scan (positions into the text, so that the
// scan allocates nothing: it runs for every sample of a transfer).
struct DecimalParts {
    bool negative = false;
    qsizetype numberStart = 0; // first byte after the sign
    qsizetype intBegin = 0, intEnd = 0;
    qsizetype fracBegin = 0, fracEnd = 0;
    qint64 exponent = 0;
};

std::optional<DecimalParts> ScanDecimal(const QByteArray& text) {
    DecimalParts parts;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        parts.negative = text[i++] == '-';
    parts.numberStart = i;
    parts.intBegin = i;
    while (i < n && IsDigit(text[i]))
        ++i;
    parts.intEnd = i;
    parts.fracBegin = parts.fracEnd = i;
    if (i < n && text[i] == '.') {
        parts.fracBegin = ++i;
        while (i < n && IsDigit(text[i]))
            ++i;
        parts.fracEnd = i;
    }
    if (parts.intBegin == parts.intEnd && parts.fracBegin == parts.fracEnd)
        return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        if (i >= n || !IsDigit(text[i]))
            return std::nullopt;
        qint64 exponent = 0;
        while (i < n && IsDigit(text[i])) {
            // Anything beyond this is far outside every double anyway.
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        parts.exponent = negativeExponent ? -exponent : exponent;
    }
    if (i != n)
        return std::nullopt;
    return parts;
}
} // namespace

namespace TextConversions {
double DecimalOf(const QByteArray& text) {
    const std::optional<DecimalParts> parts = ScanDecimal(text);
    if (!parts)
        FailDecimal(text);
    // from_chars reads the C format without regard to the locale; it takes no "+" sign.
    const char* first = text.constData() + parts->numberStart;
    const char* last = text.constData() + text.size();
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    qsizetype intStart = parts->intBegin;
    while (intStart < parts->intEnd && text[intStart] == '0')
        ++intStart;
    const bool tiny = (parts->intEnd - intStart) + parts->exponent < 0;
    if (error == std::errc::result_out_of_range && end == last && tiny)
        value = 0; // smaller than the smallest double: the nearest value is 0, as for the rounding
    else if (error != std::errc() || end != last || !std::isfinite(value))
        FailDecimal(text);
    return parts->negative ? -value : value;
}

qint64 RoundedDecimalTimes(const QByteArray& text, int factor) {
    const std::optional<DecimalParts> parts = ScanDecimal(text);
    if (!parts)
        FailDecimal(text);
    // The number is digits x 10^scale with all digits as one integer.
    QByteArray digits = text.mid(parts->intBegin, parts->intEnd - parts->intBegin) +
                        text.mid(parts->fracBegin, parts->fracEnd - parts->fracBegin);
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits[zeros] == '0')
        ++zeros;
    digits.remove(0, zeros);
    if (digits.isEmpty())
        return 0;
    qint64 scale = parts->exponent - (parts->fracEnd - parts->fracBegin);
    if (digits.size() > 30) {
        // Beyond what any instrument sends: the binary value is as good as the digits.
        const double value = std::nearbyint(DecimalOf(text) * factor);
        if (!(std::fabs(value) < 9.2e18))
            FailDecimal(text);
        return static_cast<qint64>(value);
    }
    __int128 mantissa = 0; // below 10^30 x factor
    for (const char c : digits)
        mantissa = mantissa * 10 + (c - '0');
    mantissa *= factor < 0 ? -factor : factor;
    const __int128 limit = std::numeric_limits<qint64>::max();
    for (; scale > 0; --scale) {
        mantissa *= 10;
        if (mantissa > limit)
            FailDecimal(text);
    }
    if (scale < -36) // the value is far below one half
        return 0;
    if (scale < 0) {
        __int128 divisor = 1;
        for (; scale < 0; ++scale)
            divisor *= 10;
        const __int128 quotient = mantissa / divisor;
        const __int128 remainder = mantissa % divisor;
        mantissa = quotient;
        if (remainder * 2 > divisor || (remainder * 2 == divisor && quotient % 2 != 0))
            ++mantissa;
    }
    if (mantissa > std::numeric_limits<qint64>::max())
        FailDecimal(text);
    const qint64 value = static_cast<qint64>(mantissa);
    return parts->negative != (factor < 0) ? -value : value;
}
} // namespace TextConversions
