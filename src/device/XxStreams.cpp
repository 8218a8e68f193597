/*
 * Provides the streams that carry transfer images. TStream adds exact-count reads and writes and a
 * size query on top of the virtual Read, Write and Seek. TXxStream keeps the image in memory, with
 * a position that never lies beyond the data. It fires optional hooks before and after each read
 * and write, and reports progress when bytes move, the position changes or the size changes.
 */
#include "device/XxStreams.h"

#include <algorithm>
#include <cstring>
#include <limits>

// ---- TStream ----------------------------------------------------------------------------------

qint64 TStream::Size() {
    const qint64 position = Seek(0, soCurrent);
    const qint64 size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, qint64 count) {
    // A zero count never calls Read; a short read of any other count throws EReadError.
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError();
}

QByteArray TStream::ReadBytes(qint64 count) {
    QByteArray bytes(count, Qt::Uninitialized);
    ReadBuffer(bytes.data(), count);
    return bytes;
}

void TStream::WriteBuffer(const void* buffer, qint64 count) {
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError();
}

// ---- TXxStream --------------------------------------------------------------------------------

namespace {
// position + offset without overflow, for offsets that come from anywhere.
qint64 AddClamped(qint64 position, qint64 offset) {
    // Saturates instead of overflowing: a huge positive offset gives the largest position, which
    // Seek then clamps to the data size.
    if (offset > 0 && position > std::numeric_limits<qint64>::max() - offset)
        return std::numeric_limits<qint64>::max();
    if (offset < 0 && position < std::numeric_limits<qint64>::min() - offset)
        return std::numeric_limits<qint64>::min();
    return position + offset;
}
} // namespace

void TXxStream::Fire(const TNotifyEvent& event) {
    if (event)
        event(*this);
}

void TXxStream::Progress() {
    if (OnProgress)
        OnProgress(*this, Data_.size(), Position_);
}

qint64 TXxStream::Read(void* buffer, qint64 count) {
    Fire(OnBeforeRead);
    // Reads at most what lies after the position; a zero or negative count copies nothing but
    // still fires both hooks.
    const qint64 n = count > 0 ? std::min(count, Data_.size() - Position_) : 0;
    if (n > 0) {
        std::memcpy(buffer, Data_.constData() + Position_, static_cast<size_t>(n));
        Position_ += n;
    }
    Fire(OnAfterRead);
    if (n != 0)
        Progress();
    return n;
}

qint64 TXxStream::Write(const void* buffer, qint64 count) {
    Fire(OnBeforeWrite);
    if (count < 0)
        count = 0;
    if (count > std::numeric_limits<qsizetype>::max() - Position_)
        throw EWriteError();
    if (Data_.size() < Position_ + count)
        Data_.resize(Position_ + count, '\0');
    if (count > 0) {
        std::memcpy(Data_.data() + Position_, buffer, static_cast<size_t>(count));
        Position_ += count;
    }
    Fire(OnAfterWrite);
    if (count != 0)
        Progress();
    return count;
}

qint64 TXxStream::Seek(qint64 offset, int origin) {
    const qint64 old = Position_;
    qint64 position = old;
    switch (origin) {
    case soBeginning: position = offset; break;
    case soCurrent: position = AddClamped(Position_, offset); break;
    case soEnd:
        // The offset is subtracted from the size, so Seek(10, soEnd) on 100 bytes gives 90. The
        // minimum value cannot be negated, so it is taken as a position beyond the end, which the
        // clamp turns into the size.
        position = offset == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max()
                                                                : AddClamped(Data_.size(), -offset);
        break;
    default: break;
    }
    // Positions outside 0..size stop at the nearer end, so Seek(-1, soCurrent) at 0 stays at 0; an
    // unknown origin keeps the current position.
    Position_ = std::clamp<qint64>(position, 0, Data_.size());
    if (Position_ != old)
        Progress();
    return Position_;
}

void TXxStream::SetSize(qint64 newSize) {
    newSize = std::max<qint64>(newSize, 0);
    if (newSize == Data_.size())
        return;
    // New bytes are zero rather than left undefined, so a reader never sees stale memory.
    Data_.resize(newSize, '\0');
    if (Position_ > newSize)
        Position_ = newSize;
    Progress();
}
