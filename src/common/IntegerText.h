#pragma once
// The integer rule for the instrument's number texts, shared by decoding a transfer image and by
// storing its series. The rule does not depend on the user's locale.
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
} // namespace TextConversions
