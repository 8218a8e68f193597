/*
 * Parses a byte text as a 32-bit signed decimal integer. Each byte is checked in turn, and the
 * value is built up in 64 bits so that it can be range-checked before it is cut down to int.
 */
#include "common/IntegerText.h"

#include <QString>

#include <limits>

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void FailInteger(const QByteArray& text) {
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(text)));
}
} // namespace

namespace TextConversions {
int IntegerOf(const QByteArray& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= n)
        FailInteger(text);
    qint64 value = 0;
    for (; i < n; ++i) {
        if (!IsDigit(text[i]))
            FailInteger(text);
        value = value * 10 + (text[i] - '0');
        // Letting the magnitude reach one past INT_MAX keeps "-2147483648" valid, and it also
        // stops long digit strings from overflowing the 64-bit sum.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            FailInteger(text);
    }
    if (negative)
        value = -value;
    // "2147483648" gets through the loop at max+1 but is rejected here once its sign is known to
    // be positive.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        FailInteger(text);
    return static_cast<int>(value);
}
} // namespace TextConversions
