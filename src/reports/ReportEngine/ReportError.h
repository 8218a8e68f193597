#pragma once
#include "common/AppError.h"

// A layout that cannot be loaded or an expression that cannot be evaluated. The message names
// the layout, the band and the object where it has them.
class EReportError : public EAppError {
public:
    using EAppError::EAppError;
};
