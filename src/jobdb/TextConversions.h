#pragma once
// Numbers of a received transfer, converted from the instrument's texts. The rules do not depend
// on the user's locale: the decimal separator is always the point.
#include "common/AppError.h"

#include <QByteArray>

// A text is not a number of the expected kind.
class EConvertError : public EAppError {
public:
    using EAppError::EAppError;
};

namespace TextConversions {
// A decimal integer: optional leading blanks, an optional sign, digits. An empty text, anything
// after the digits (a trailing blank too) or a value outside 32 bits throws EConvertError.
int IntegerOf(const QByteArray& text);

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
