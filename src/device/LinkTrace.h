#pragma once
// The trace of the instrument link: greetings, frames with their bytes, answers, retries,
// time-outs and port failures, for a bug report about a misbehaving instrument. It is off by
// default; QT_LOGGING_RULES="tamvik.link.debug=true" turns it on (written to standard error).
#include <QByteArray>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLink)

namespace LinkTrace {
// Bytes as the trace shows them: two hex digits each, separated by spaces.
QByteArray Hex(QByteArrayView bytes);
QByteArray Hex(uint8_t byte);
} // namespace LinkTrace
