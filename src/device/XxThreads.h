#pragma once
// The transfer threads: TXxThread opens the instrument, greets it, runs one direction of the
// link protocol, hands a received transfer over, closes the port and reports the outcome;
// TRxThread receives the recordings and sends the PC clock back, TTxThread sends the ident
// block. Everything the user sees goes to a TXxObserver.
#include "common/AppError.h"
#include "device/D2XXUnit.h"
#include "device/XxDatas.h"
#include "device/XxObserver.h"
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

enum TXxState : int { xsWaiting = 0, xsReceiving = 1, xsSending = 2, xsConverting = 3, xsDone = 4, xsError = 5 };
enum TXxLineIcon : int { liRunning = 0, liDone = 1, liStepFailed = 2, liWarning = 3, liError = 4 };

class TXxThread {
public:
    static constexpr uint8_t STX = 0x02, BlockType = 0x31, MORE = 0x04, LAST = 0x05, ACK = 0x06, NAK = 0x15;

    // information is not owned and must outlive the thread; observer may be null (no reports).
    TXxThread(TXxInformation& information, TXxObserver* observer, TD2XXUnit& unit = TD2XXUnit::Global());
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
    int Execute();
    // The user cancels: the return value becomes -1 and the next CheckAbort ends the transfer.
    // Safe to call from any thread and from a signal handler.
    void Cancel();
    int ReturnValue() const { return returnValue_.load(); }

    TXxInformation& Information;
    TXxStream& Stream() { return stream_; }

    // Status operations; usable from the thread and from the hand-over handler.
    void SetState(int state);
    void AddLogLine(const QString& text);
    void SetLineIcon(int icon);
    void SetProgress(int percent);
    void SetBlockProgress(int bytes);
    // Raises the abort exception when the user has cancelled; otherwise, with pause, waits at
    // most 1 ms (the wait ends early when a byte arrives). Also used by the hand-over handler.
    void CheckAbort(bool pause = true);

    int State() const { return state_; }
    const QString& LastLine() const { return lastLine_; }

protected:
    virtual void DoTransfer() = 0;

    void ProgressHandler(TXxStream& stream, qint64 size, qint64 position);
    uint8_t ReadByte();
    void WriteByte(uint8_t byte);
    void Connect();
    void ReportError(const QString& text);
    void Finish(bool success);
    bool Acknowledged(int attempt, bool resetBlockProgress);

    TD2XXUnit& Unit;
    double ReadTimeout = 5;

private:
    TXxObserver* observer_;
    TXxNoStoring noStoring_;
    TXxStream stream_;
    std::thread thread_;
    std::atomic<int> returnValue_{0};
    std::atomic<bool> terminated_{false};
    int lastPercent_ = 0;
    int state_ = 0;
    QString lastLine_;
};

// Receives the instrument's recordings, decodes them and sends the PC clock back.
class TRxThread : public TXxThread {
public:
    TRxThread(TXxInformation& information, TXxObserver* observer, TD2XXUnit& unit = TD2XXUnit::Global());

protected:
    void DoTransfer() override;
    void ReceiveBlocks();
    void DecodeImage();
    void SendClock();
};

// Sends the header block with the ident lines and the clock value to the instrument.
class TTxThread : public TXxThread {
public:
    TTxThread(TXxInformation& information, TXxObserver* observer, TD2XXUnit& unit = TD2XXUnit::Global());

protected:
    void DoTransfer() override;
    void EncodeImage();
    void SendBlocks();
};
