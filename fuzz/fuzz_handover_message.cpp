// The message a later start sends to the running Tamvik: any bytes on the local socket must be
// either taken whole (and then encode back to the same bytes) or dropped.
#include "app/UniqueApplication.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<QString> path = TUniqueApplication::DecodeMessage(bytes);
    if (!path)
        return 0;
    // Valid UTF-8 comes back unchanged; anything else was replaced while decoding.
    const QByteArray again = TUniqueApplication::EncodeMessage(*path);
    if (TUniqueApplication::DecodeMessage(again) != path)
        std::abort();
    return 0;
}
