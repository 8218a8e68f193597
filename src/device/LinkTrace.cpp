/*
 * Defines the link category, with debug output off by default, and the hex form of traced bytes.
 */
#include "device/LinkTrace.h"

Q_LOGGING_CATEGORY(lcLink, "tamvik.link", QtInfoMsg)

namespace LinkTrace {
QByteArray Hex(QByteArrayView bytes) { return bytes.toByteArray().toHex(' '); }
QByteArray Hex(uint8_t byte) { return QByteArray(1, char(byte)).toHex(); }
} // namespace LinkTrace
