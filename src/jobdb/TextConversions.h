#pragma once
// Numbers of a received transfer, converted from the instrument's texts (the integer rule, which
// the transfer decoding shares, is in common/IntegerText.h). The rules do not depend on the
// user's locale: the decimal separator is always the point.
#include "common/IntegerText.h"

#include <QByteArray>

namespace TextConversions {
// A decimal number: optional leading blanks, an optional sign, digits with an optional "." and
// fraction digits (at least one digit in all), an optional exponent ("e" or "E", optional sign,
// digits). Anything else, trailing blanks and the empty text included, throws EConvertError.
double DecimalOf(const QByteArray& text);

// The decimal text times `factor`, rounded to the nearest integer with halves going to the even
// one. The product is computed exactly from the decimal digits, so that "1.025" minutes gives
// 61.5 and thus 62 seconds, which the binary fraction of 1.025 would not. Throws EConvertError
// as DecimalOf does, and also when the result does not fit 64 bits.
qint64 RoundedDecimalTimes(const QByteArray& text, int factor);
} // namespace TextConversions
