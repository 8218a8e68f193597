#pragma once
#include "common/AppError.h"

#include <QByteArray>

#include <functional>

// Failures of the exact-count stream operations: fewer bytes were there to read, or fewer were
// taken by a write, than asked for.
class EStreamError : public EAppError {
public:
    using EAppError::EAppError;
};
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError(QStringLiteral("Stream read error")) {}
};
class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError(QStringLiteral("Stream write error")) {}
};

// Origins of Seek.
enum TSeekOrigin : int { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// A seekable byte stream. Derived streams supply the four primitives; the exact-count reads and
// writes, the position and the size are built on them.
class TStream {
public:
    virtual ~TStream() = default;
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Copies up to count bytes from the current position; returns how many were copied.
    virtual qint64 Read(void* buffer, qint64 count) = 0;
    // Writes count bytes at the current position; returns how many were written.
    virtual qint64 Write(const void* buffer, qint64 count) = 0;
    // Moves the position and returns it.
    virtual qint64 Seek(qint64 offset, int origin) = 0;
    virtual void SetSize(qint64 newSize) = 0;
    virtual qint64 Size();

    // Reads exactly count bytes or throws EReadError.
    void ReadBuffer(void* buffer, qint64 count);
    QByteArray ReadBytes(qint64 count);
    // Writes exactly count bytes or throws EWriteError.
    void WriteBuffer(const void* buffer, qint64 count);
    void WriteBytes(const QByteArray& bytes) { WriteBuffer(bytes.constData(), bytes.size()); }

    qint64 Position() { return Seek(0, soCurrent); }
    void SetPosition(qint64 position) { Seek(position, soBeginning); }
};

// The in-memory stream that holds one transfer image while it travels to or from the instrument.
// Every read and write fires the before and after events (the transfer thread checks for a
// cancel there), and every change of size or position is reported through OnProgress.
// An event that is not assigned is skipped. A stream belongs to one thread.
class TXxStream : public TStream {
public:
    using TProgressEvent = std::function<void(TXxStream& sender, qint64 size, qint64 position)>;
    using TNotifyEvent = std::function<void(TXxStream& sender)>;

    TProgressEvent OnProgress;
    TNotifyEvent OnBeforeRead;
    TNotifyEvent OnAfterRead;
    TNotifyEvent OnBeforeWrite;
    TNotifyEvent OnAfterWrite;

    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    // Origin soEnd counts the offset backwards from the end: Seek(5, soEnd) gives size - 5.
    // The result is kept within 0..size; an unknown origin leaves the position as it is.
    qint64 Seek(qint64 offset, int origin) override;
    void SetSize(qint64 newSize) override;
    qint64 Size() override { return Data_.size(); }

    // The bytes held; their length is the stream size.
    const QByteArray& Data() const { return Data_; }

private:
    void Fire(const TNotifyEvent& event);
    void Progress();

    QByteArray Data_;
    qint64 Position_ = 0;
};
