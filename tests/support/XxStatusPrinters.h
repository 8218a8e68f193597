/*
 * Each printer casts the value to int and writes its name, then the number in parentheses; a value
 * beyond the known names prints the type name with a question mark, so its number still shows.
 */
#pragma once
// Readable failure output of GoogleTest for a transfer's state, line icon and result: the
// enumerator's name.
#include "device/XxStatus.h"

#include <ostream>

inline void PrintTo(TXxState state, std::ostream* os) {
    static const char* const names[] = {"xsWaiting", "xsReceiving", "xsSending", "xsConverting", "xsDone", "xsError"};
    const int i = int(state);
    *os << (i >= 0 && i < 6 ? names[i] : "TXxState?") << '(' << i << ')';
}

inline void PrintTo(TXxLineIcon icon, std::ostream* os) {
    static const char* const names[] = {"liRunning", "liDone", "liStepFailed", "liWarning", "liError"};
    const int i = int(icon);
    *os << (i >= 0 && i < 5 ? names[i] : "TXxLineIcon?") << '(' << i << ')';
}

// The result values do not run from zero, so a chain of comparisons takes the place of a name
// table.
inline void PrintTo(TXxResult result, std::ostream* os) {
    const int i = int(result);
    *os << (i == -1 ? "xrCancelled" : i == 0 ? "xrFailure" : i == 1 ? "xrSuccess" : "TXxResult?") << '(' << i << ')';
}
