#pragma once
// The transfer threads: TXxThread opens the instrument, greets it, runs one direction of the
// link protocol, hands a received transfer over, closes the port and reports the outcome;
// TRxThread receives the recordings and sends the PC clock back, TTxThread sends the ident
// block. The bytes of the protocol (frames, sums, greetings) are LinkProtocol's; the threads
// move them, wait for them, retry a block and report. Everything the user sees goes to a
// TXxObserver; the link trace (LinkTrace.h) records the bytes.
#include "common/AppError.h"
#include "device/D2XXUnit.h"
#include "device/LinkProtocol.h"
#include "device/XxDatas.h"
#include "device/XxObserver.h"
#include "device/XxStatus.h"
#include "device/XxStreams.h"

#include <QDateTime>

#include <atomic>
#include <functional>
#include <thread>

// A failure of the transfer; the message is the error line of the transfer log.
class EXxThreadError : public EAppError {
public:
    using EAppError::EAppError;
};

// The "some series could not be stored" flag that the storing step shares with the thread:
// cleared before the transfer, read after the hand-over.
class TXxStoreState {
public:
    virtual ~TXxStoreState() = default;
    virtual void ClearStoreIncomplete() = 0;
    virtual bool StoreIncomplete() const = 0;
};

// The flag of a transfer without a storing step: it stays clear.
class TXxNoStoring : public TXxStoreState {
public:
    void ClearStoreIncomplete() override {}
    bool StoreIncomplete() const override { return false; }
};

class TXxThread {
public:
    // information is not owned and must outlive the thread; observer may be null (no reports);
    // unit is the port module the instrument is reached through (the program's is
    // TD2XXUnit::Global()).
    TXxThread(TXxInformation& information, TXxObserver* observer, TD2XXUnit& unit);
    virtual ~TXxThread();
    TXxThread(const TXxThread&) = delete;
    TXxThread& operator=(const TXxThread&) = delete;

    // Set before the start.
    uint8_t HandshakeOut = 0;
    uint8_t HandshakeIn = 0;
    // Hand-over of a received transfer (storing), called on the transfer thread with the port
    // still open.
    std::function<void(TXxThread&)> OnTransferred;
    TXxStoreState* StoreState = nullptr; // null: no storing, the flag stays clear
    // Patience of ReadByte in seconds while connecting and afterwards.
    double ConnectTimeout = 5;
    double TransferTimeout = 40;
    // The PC clock sent to the instrument after a receive.
    std::function<QDateTime()> CurrentTime = [] { return QDateTime::currentDateTime(); };

    // Runs the thread body on a thread of its own; Wait joins it (the destructor too).
    void Start();
    void Wait();
    // Runs the thread body on the calling thread and returns the return value.
    TXxResult Execute();
    // The user cancels: the return value becomes xrCancelled and the next CheckAbort ends the
    // transfer. Safe to call from any thread and from a signal handler.
    void Cancel();
    TXxResult ReturnValue() const { return returnValue_.load(); }

    TXxInformation& Information;
    TXxStream& Stream() { return stream_; }

    // Status operations; usable from the thread and from the hand-over handler.
    void SetState(TXxState state);
    void AddLogLine(const QString& text);
    void SetLineIcon(TXxLineIcon icon);
    void SetProgress(int percent);
    void SetBlockProgress(int bytes);
    // Raises the abort exception when the user has cancelled; otherwise, with pause, waits at
    // most 1 ms (the wait ends early when a byte arrives). Also used by the hand-over handler.
    void CheckAbort(bool pause = true);

    TXxState State() const { return state_; }
    const QString& LastLine() const { return lastLine_; }

protected:
    virtual void DoTransfer() = 0;

    void ProgressHandler(TXxStream& stream, qint64 size, qint64 position);
    uint8_t ReadByte();
    void WriteByte(uint8_t byte);
    void Connect();
    void ReportError(const QString& text);
    void Finish(bool success);
    // Transmits one block until it goes through, at most LinkProtocol::Attempts times:
    // `transmission` sends or receives it once and says whether it went through. A refused
    // transmission before the last one leaves a warning line `warning` (its step gets the
    // failed icon first); `ended`, when given, runs after each transmission and its warning.
    // False when the last transmission was refused too.
    bool Exchange(const std::function<bool()>& transmission, const QString& warning,
                  const std::function<void()>& ended = {});
    // Writes one frame of LinkProtocol::SentBlockSize data bytes. The data come row by row from
    // `row` just before the row goes out (reading them from the stream is a chance to cancel
    // and moves the overall progress); `sent` is told the number of data bytes written after
    // each one.
    void WriteFrame(const std::function<QByteArray()>& row, const std::function<void(int sent)>& sent);
    // The instrument's answer to a sent frame: true for ACK. NAK moves the stream back over the
    // frame to send it again (resetting the block progress first when asked); anything else is
    // a protocol fault.
    bool Acknowledged(bool resetBlockProgress);

    TD2XXUnit& Unit;
    double ReadTimeout = 5;

private:
    TXxObserver* observer_;
    TXxNoStoring noStoring_;
    TXxStream stream_;
    std::thread thread_;
    std::atomic<TXxResult> returnValue_{TXxResult::xrFailure};
    std::atomic<bool> terminated_{false};
    int lastPercent_ = 0;
    TXxState state_ = TXxState::xsWaiting;
    QString lastLine_;
};

// Receives the instrument's recordings, decodes them and sends the PC clock back.
class TRxThread : public TXxThread {
public:
    TRxThread(TXxInformation& information, TXxObserver* observer, TD2XXUnit& unit);

protected:
    void DoTransfer() override;
    void ReceiveBlocks();
    // Reads one frame of block `block`, its data going to the stream row by row as they arrive;
    // the first block's count sizes the stream. A wrong start byte or block count fails at once.
    LinkProtocol::TReceivedFrame ReadFrame(int block);
    void DecodeImage();
    void SendClock();
};

// Sends the header block with the ident lines and the clock value to the instrument.
class TTxThread : public TXxThread {
public:
    TTxThread(TXxInformation& information, TXxObserver* observer, TD2XXUnit& unit);

protected:
    void DoTransfer() override;
    void EncodeImage();
    void SendBlocks();
};
