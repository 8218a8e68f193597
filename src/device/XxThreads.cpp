/*
 * Runs one transfer with the instrument on a thread of its own. Execute connects and exchanges the
 * greeting bytes, lets the derived class's DoTransfer move the data, hands a received transfer to
 * OnTransferred, then closes the port and reports the result to the observer. Every byte goes
 * through ReadByte or WriteByte, which poll the port, check for a cancel and turn each failure
 * into an EXxThreadError whose message becomes the log's error line. Exchange repeats a block up
 * to LinkProtocol::Attempts times, and Acknowledged rewinds the stream on a NAK so the frame goes
 * out again. Cancel may come from another thread; it only sets two atomics, which CheckAbort reads
 * at each stream access and each poll of the port.
 */
#include "XxThreads.h"

#include "common/DateTimeValue.h"
#include "device/LinkTrace.h"
#include "device/XxConsts.h"

using namespace FTStatus;
using LinkProtocol::TFrameCheck;
using enum TXxLineIcon;
using enum TXxState;

namespace {

// A received frame's data go to the stream in rows of this many bytes.
constexpr int ReceivedRowSize = 16;
// A sent frame's data go out in rows of this many bytes; the progress bars move with them.
constexpr int SentRowSize = 8;
// The block bar counts the bytes of a received block; a sent byte moves it this many steps.
constexpr int SentByteSteps = LinkProtocol::ReceivedBlockSize / LinkProtocol::SentBlockSize;

// Runs one step of the transfer. Its failures leave it as EXxThreadError: a thread error
// unchanged, a cancel with its own message, anything else in the words `other` finds for it
// (called inside the handler, so it may rethrow to look at the failure).
template <typename Body> decltype(auto) Step(Body body, const std::function<QString()>& other) {
    // decltype(auto) passes the body's result through unchanged, so ReadByte gets its byte back
    // and void bodies stay void.
    try {
        return body();
    } catch (const EXxThreadError&) {
        // Rethrown untouched so an inner step's specific message is not replaced by the outer
        // step's general one.
        throw;
    } catch (const EAbort& e) {
        throw EXxThreadError(e.message());
    } catch (...) {
        // other() runs inside this handler, so its bare throw rethrows the current failure for it
        // to inspect.
        throw EXxThreadError(other());
    }
}

// Gives the frame check a readable name for the link trace; a value outside the four cases gives
// "?".
const char* CheckName(TFrameCheck check) {
    switch (check) {
    case TFrameCheck::Incomplete: return "incomplete";
    case TFrameCheck::Accepted: return "accepted";
    case TFrameCheck::SumWrong: return "sum wrong";
    case TFrameCheck::ProtocolFault: return "protocol fault";
    }
    return "?";
}

} // namespace

TXxThread::TXxThread(TXxInformation& information, TXxObserver* observer, TD2XXUnit& unit)
    : Information(information), Unit(unit), observer_(observer) {
    // The stream reports size and position on each change; the handler turns them into the overall
    // percentage.
    stream_.OnProgress = [this](TXxStream& s, qint64 size, qint64 position) { ProgressHandler(s, size, position); };
    // Every stream access is a chance to cancel. It does not pause: decoding a long image reads
    // the stream thousands of times, and a pause on each would keep the user waiting for
    // seconds without any benefit; the polling of the port pauses in ReadByte.
    const auto check = [this](TXxStream&) { CheckAbort(false); };
    stream_.OnBeforeRead = check;
    stream_.OnAfterRead = check;
    stream_.OnBeforeWrite = check;
    stream_.OnAfterWrite = check;
}

// Joins a running body first, so the body never outlives the members it uses.
TXxThread::~TXxThread() { Wait(); }

void TXxThread::Start() {
    // A thread runs once; a new transfer makes a new thread.
    if (!thread_.joinable())
        thread_ = std::thread([this] { Execute(); });
}

void TXxThread::Wait() {
    if (thread_.joinable())
        thread_.join();
}

void TXxThread::Cancel() {
    // The result is stored before the flag, so once CheckAbort sees the flag, ReturnValue already
    // reads xrCancelled; Execute only overwrites it on the success path.
    returnValue_.store(TXxResult::xrCancelled);
    terminated_.store(true);
}

// Status operations: each keeps its value and reports it when somebody is listening.
void TXxThread::SetState(TXxState state) {
    state_ = state;
    if (observer_)
        observer_->SetState(state);
}

void TXxThread::AddLogLine(const QString& text) {
    // Kept for LastLine, so the last reported line can be read back after the transfer.
    lastLine_ = text;
    if (observer_)
        observer_->AddLogLine(lastLine_);
}

void TXxThread::SetLineIcon(TXxLineIcon icon) {
    if (observer_)
        observer_->SetLineIcon(icon);
}

void TXxThread::SetProgress(int percent) {
    if (observer_)
        observer_->SetProgress(percent);
}

void TXxThread::SetBlockProgress(int bytes) {
    if (observer_)
        observer_->SetBlockProgress(bytes);
}

void TXxThread::CheckAbort(bool pause) {
    // EAbort becomes an EXxThreadError carrying the cancel text wherever Step or Connect catches
    // it.
    if (terminated_.load())
        throw EAbort(XxTexts::Cancelled());
    if (pause)
        Unit.WaitFTReceive(1);
}

void TXxThread::ProgressHandler(TXxStream&, qint64 size, qint64 position) {
    // An empty stream counts as 0 percent instead of dividing by zero; for example, size 4096 and
    // position 1024 give 25.
    const int percent = size == 0 ? 0 : int(position * 100 / size);
    // Only a change is passed on, so the many small stream moves within one percent cost no
    // observer calls; since lastPercent_ starts at 0, a first 0 is not reported.
    if (percent != lastPercent_) {
        lastPercent_ = percent;
        SetProgress(percent);
    }
}

uint8_t TXxThread::ReadByte() {
    return Step(
        [&] {
            TLinkClock& clock = Unit.Clock();
            // The start time is taken once, so the timeout covers the whole wait for this byte
            // rather than one poll.
            const double start = clock.Seconds();
            bool waiting = false;
            for (;;) {
                const double now = clock.Seconds();
                // With the default pause this waits up to 1 ms, which keeps the loop from spinning
                // and ends early when a byte arrives.
                CheckAbort();
                if (const int status = Unit.GetFTQueueStatus(); status != FT_OK) {
                    qCDebug(lcLink).noquote() << "queue query failed:" << FTStatusText(status);
                    // A failed queue query leaves waiting false, so it ends in the same
                    // read-timeout error as a silent instrument.
                    break;
                }
                waiting = Unit.QueueCount() > 0;
                // now is read before the pause, so a timeout can be detected up to one pause late.
                if (waiting || now - start > ReadTimeout)
                    break;
            }
            if (!waiting) {
                qCDebug(lcLink).noquote() << "no byte within" << ReadTimeout << "s";
                throw EXxThreadError(XxTexts::CommunicationError().arg(XxTexts::ReadTimeout()));
            }
            // The byte is read into the unit's read buffer; anything but exactly one byte is
            // reported with the unit's last transfer status.
            if (Unit.ReadFTDevice(1) != 1) {
                qCDebug(lcLink).noquote() << "read failed:" << FTStatusText(Unit.LastTransferStatus());
                throw EXxThreadError(XxTexts::UsbError().arg(FTStatusText(Unit.LastTransferStatus())));
            }
            return Unit.ReadBuffer()[0];
        },
        [] { return XxTexts::CommunicationError().arg(XxTexts::ReadFailed()); });
}

void TXxThread::WriteByte(uint8_t byte) {
    Step(
        [&] {
            // The unit sends from its own buffer, so the byte is placed there before the one-byte
            // write.
            Unit.WriteBuffer()[0] = byte;
            if (Unit.WriteFTDevice(1) != 1) {
                qCDebug(lcLink).noquote()
                    << "write of" << LinkTrace::Hex(byte) << "failed:" << FTStatusText(Unit.LastTransferStatus());
                throw EXxThreadError(XxTexts::UsbError().arg(FTStatusText(Unit.LastTransferStatus())));
            }
        },
        [] { return XxTexts::CommunicationError().arg(XxTexts::WriteFailed()); });
}

void TXxThread::Connect() {
    const QString device = XxTexts::DeviceName();
    try {
        AddLogLine(XxTexts::Connecting().arg(device, Information.SerialNumber));
        // The serial number is passed as Latin-1 bytes to the open call.
        if (Unit.Open_USB_Device_By_Serial_Number(Information.SerialNumber.toLatin1()) != FT_OK) {
            qCDebug(lcLink).noquote() << "cannot open" << Information.SerialNumber;
            throw EXxThreadError(XxTexts::Disconnected().arg(device));
        }
        // The && chain stops at the first failing call, so later settings are not tried once one
        // fails.
        const bool configured = Unit.SetFTBaudRate() == FT_OK && Unit.SetFTTimeouts(2000, 8000) == FT_OK &&
                                Unit.PurgeFTTransmit() == FT_OK && Unit.PurgeFTReceive() == FT_OK;
        if (!configured) {
            qCDebug(lcLink).noquote() << "cannot configure" << Information.SerialNumber;
            throw EXxThreadError(XxTexts::NotConfigurable().arg(device));
        }
    } catch (const EAbort& e) {
        throw EXxThreadError(e.message());
    }
    qCDebug(lcLink).noquote() << "opened" << Information.SerialNumber << "- greeting" << LinkTrace::Hex(HandshakeOut);
    try {
        WriteByte(HandshakeOut);
    } catch (...) {
        throw EXxThreadError(XxTexts::UsbWriteError());
    }
    uint8_t reply = 0;
    try {
        reply = ReadByte();
    } catch (...) {
        throw EXxThreadError(XxTexts::NoAnswer().arg(device));
    }
    qCDebug(lcLink).noquote() << "greeting answer" << LinkTrace::Hex(reply) << "(expected"
                              << LinkTrace::Hex(HandshakeIn) + ')';
    // A wrong greeting answer ends the transfer before any data move.
    if (reply != HandshakeIn)
        throw EXxThreadError(XxTexts::WrongAnswer().arg(device));
    SetLineIcon(liDone);
}

void TXxThread::ReportError(const QString& text) {
    // The step that was running gets the failed icon first; the error text then becomes a line of
    // its own with the error icon.
    SetLineIcon(liStepFailed);
    AddLogLine(text);
    SetLineIcon(liError);
}

void TXxThread::Finish(bool success) {
    // The closing line is only added on success; on failure the error line stays the last one
    // shown.
    if (success)
        AddLogLine(XxTexts::Finishing());
    // Statuses ignored: the port may never have been opened.
    Unit.PurgeFTTransmit();
    Unit.PurgeFTReceive();
    Unit.CloseFTDevice();
    // The done icon marks the finishing line added above.
    if (success)
        SetLineIcon(liDone);
}

TXxResult TXxThread::Execute() {
    // Without a storing state, the thread's own never-set flag stands in, so the result below
    // depends only on DoTransfer and the hand-over.
    TXxStoreState& store = StoreState ? *StoreState : noStoring_;
    SetState(xsWaiting);
    // The greeting gets the shorter patience; the longer one applies from the first data byte on.
    ReadTimeout = ConnectTimeout;
    try {
        Connect();
        ReadTimeout = TransferTimeout;
        // Cleared before the transfer so that a flag left from an earlier transfer cannot turn
        // this one into a failure.
        store.ClearStoreIncomplete();
        DoTransfer();
        if (OnTransferred) {
            try {
                OnTransferred(*this);
            } catch (const EXxThreadError&) {
                throw;
            } catch (const EAppError& e) {
                // Failures of the hand-over are turned into thread errors so that they become the
                // log's error line; anything outside these three kinds reaches the general catch
                // below.
                throw EXxThreadError(e.message());
            } catch (const std::exception& e) {
                throw EXxThreadError(QString::fromLocal8Bit(e.what()));
            }
        }
        // Success is stored only when everything above ran; after a failure the result stays
        // xrFailure, after a cancel xrCancelled.
        returnValue_.store(store.StoreIncomplete() ? TXxResult::xrFailure : TXxResult::xrSuccess);
    } catch (const EXxThreadError& e) {
        qCDebug(lcLink).noquote() << "transfer failed:" << e.message();
        ReportError(e.message());
    } catch (...) {
        qCDebug(lcLink).noquote() << "transfer failed unexpectedly";
        ReportError(XxTexts::GeneralError());
    }
    const TXxResult result = returnValue_.load();
    const bool success = result == TXxResult::xrSuccess;
    // The port is closed before the observer learns the outcome, so the observer never sees a
    // result while the port is still open.
    Finish(success);
    qCDebug(lcLink).noquote() << "port closed, result" << int(result);
    if (observer_)
        observer_->Notify(success);
    SetState(success ? xsDone : xsError);
    if (observer_)
        observer_->TransferEnded(result);
    return result;
}

bool TXxThread::Exchange(const std::function<bool()>& transmission, const QString& warning,
                         const std::function<void()>& ended) {
    // With N attempts, refusals 1 to N-1 each leave a warning line; the Nth refusal leaves none,
    // because the caller reports it as the error.
    for (int attempt = 1; attempt <= LinkProtocol::Attempts; ++attempt) {
        const bool accepted = transmission();
        if (!accepted) {
            qCDebug(lcLink).noquote() << "refused: transmission" << attempt << "of" << LinkProtocol::Attempts;
            if (attempt < LinkProtocol::Attempts) {
                SetLineIcon(liStepFailed);
                AddLogLine(warning);
                SetLineIcon(liWarning);
            }
        }
        // ended also runs after an accepted transmission, so each attempt, good or bad, leaves the
        // same follow-up state, such as an empty block bar.
        if (ended)
            ended();
        if (accepted)
            return true;
    }
    return false;
}

void TXxThread::WriteFrame(const std::function<QByteArray()>& row, const std::function<void(int sent)>& sent) {
    for (const char byte : LinkProtocol::FrameHead())
        WriteByte(uint8_t(byte));
    QByteArray data;
    // Each row() call is expected to give SentRowSize bytes, so the frame carries SentBlockSize /
    // SentRowSize rows.
    for (int r = 0; r < LinkProtocol::SentBlockSize / SentRowSize; ++r) {
        for (const char byte : row()) {
            WriteByte(uint8_t(byte));
            data.append(byte);
            // sent gets the running count of data bytes written, starting at 1, not the index of
            // the byte.
            sent(int(data.size()));
        }
    }
    // The tail is computed from the bytes that actually went out, so it matches the frame even if
    // row() gave fewer bytes.
    const QByteArray tail = LinkProtocol::FrameTail(data);
    for (const char byte : tail)
        WriteByte(uint8_t(byte));
    qCDebug(lcLink).noquote() << "sent frame:" << LinkTrace::Hex(LinkProtocol::FrameHead() + data + tail);
}

bool TXxThread::Acknowledged(bool resetBlockProgress) {
    const uint8_t reply = ReadByte();
    qCDebug(lcLink).noquote() << "answer" << LinkTrace::Hex(reply);
    if (reply == LinkProtocol::ACK)
        return true;
    // Only ACK and NAK are valid answers; any other byte ends the transfer at once instead of
    // being retried.
    if (reply != LinkProtocol::NAK)
        throw EXxThreadError(XxTexts::SendError().arg(XxTexts::ProtocolFault()));
    if (resetBlockProgress)
        SetBlockProgress(0);
    // Moves back over the frame just sent, so the next WriteFrame takes the same rows again; this
    // relies on the frame having advanced the stream by exactly SentBlockSize.
    Stream().Seek(-LinkProtocol::SentBlockSize, soCurrent);
    return false;
}

// ---------------------------------------------------------------------------------------------

TRxThread::TRxThread(TXxInformation& information, TXxObserver* observer, TD2XXUnit& unit)
    : TXxThread(information, observer, unit) {
    // The receive direction uses its own greeting pair, which Connect sends and expects.
    HandshakeOut = LinkProtocol::ReceiveGreeting.Out;
    HandshakeIn = LinkProtocol::ReceiveGreeting.In;
}

void TRxThread::DoTransfer() {
    // The clock block is built from the decoded image, so the three steps must run in this order.
    SetState(xsReceiving);
    ReceiveBlocks();
    SetState(xsConverting);
    DecodeImage();
    SetState(xsSending);
    SendClock();
}

LinkProtocol::TReceivedFrame TRxThread::ReadFrame(int block) {
    const auto protocolFault = [] { return EXxThreadError(XxTexts::ReceiveError().arg(XxTexts::ProtocolFault())); };
    QByteArray bytes;
    bytes.reserve(LinkProtocol::ReceivedFrameSize);
    try {
        bytes.append(char(ReadByte()));
        // The first byte is checked on its own, so a wrong start byte fails at once instead of
        // after a whole frame's wait.
        if (LinkProtocol::CheckReceivedFrame(bytes).Check == TFrameCheck::ProtocolFault)
            throw protocolFault();
        bytes.append(char(ReadByte())); // block type
        // Data are read in rows of ReceivedRowSize, so the received byte count grows by whole rows
        // per outer pass.
        for (int received = 0; received < LinkProtocol::ReceivedBlockSize;) {
            for (int col = 0; col < ReceivedRowSize; ++col) {
                bytes.append(char(ReadByte()));
                ++received;
                // The count is read as soon as its last digit has arrived, and only in block 1, so
                // the stream has the announced size before the first row is written.
                if (block == 1 && received == LinkProtocol::BlockCountDigits) {
                    // The header's block count announces the size of the image.
                    const std::optional<qint64> size =
                        LinkProtocol::AnnouncedImageSize(QByteArrayView(bytes).sliced(LinkProtocol::FrameHeadSize));
                    if (!size)
                        throw protocolFault();
                    Stream().SetSize(*size);
                }
                // The block bar counts the data bytes of the current block, reported after every
                // byte.
                SetBlockProgress(received);
            }
            try {
                // Writes the row just read, that is the last ReceivedRowSize bytes collected, at
                // the stream's current position.
                Stream().WriteBuffer(bytes.constData() + bytes.size() - ReceivedRowSize, ReceivedRowSize);
            } catch (const EStreamError&) {
                throw EXxThreadError(XxTexts::ReceiveError().arg(XxTexts::StorageFault()));
            }
        }
        for (int i = 0; i < LinkProtocol::FrameTailSize; ++i)
            bytes.append(char(ReadByte()));
    } catch (...) {
        // Logs the partial frame for the trace and rethrows the original failure unchanged.
        qCDebug(lcLink).noquote() << "block" << block << "broken off after" << bytes.size()
                                  << "bytes:" << LinkTrace::Hex(bytes);
        throw;
    }
    // The full frame, head and tail included, is checked once all of it has arrived.
    LinkProtocol::TReceivedFrame frame = LinkProtocol::CheckReceivedFrame(bytes);
    qCDebug(lcLink).noquote() << "block" << block << "frame,"
                              << CheckName(frame.Check) + QString(frame.Last ? ", last:" : ":")
                              << LinkTrace::Hex(bytes);
    return frame;
}

void TRxThread::ReceiveBlocks() {
    const auto fail = [](const QString& cause) { return EXxThreadError(XxTexts::ReceiveError().arg(cause)); };
    Step(
        [&] {
            for (int block = 1;; ++block) {
                bool last = false;
                const auto transmission = [&] {
                    AddLogLine(XxTexts::ReceivingBlock().arg(block));
                    // Clears any unsent output before listening, so a stale byte does not reach
                    // the instrument in the middle of the frame.
                    Unit.PurgeFTTransmit();
                    const LinkProtocol::TReceivedFrame frame = ReadFrame(block);
                    // Incomplete and protocol-fault frames are not retried; only a wrong sum is
                    // answered with NAK and read again.
                    if (frame.Check != TFrameCheck::Accepted && frame.Check != TFrameCheck::SumWrong)
                        throw fail(XxTexts::ProtocolFault());
                    last = frame.Last;
                    const bool accepted = frame.Check == TFrameCheck::Accepted;
                    if (accepted) {
                        WriteByte(LinkProtocol::ACK);
                    } else {
                        WriteByte(LinkProtocol::NAK);
                        // Moves back over the block just written, so the resent block overwrites
                        // the rejected data rather than following them.
                        Stream().Seek(-LinkProtocol::ReceivedBlockSize, soCurrent);
                    }
                    return accepted;
                };
                if (!Exchange(transmission, XxTexts::ReceiveWarning().arg(XxTexts::ChecksumFault()),
                              [this] { SetBlockProgress(0); }))
                    throw fail(XxTexts::ChecksumFault());
                SetLineIcon(liDone);
                if (last) {
                    // Trims the stream to the bytes actually received, dropping any room left over
                    // from the announced size.
                    Stream().SetSize(Stream().Position());
                    return;
                }
            }
        },
        [] { return XxTexts::ReceiveError().arg(XxTexts::GeneralError()); });
}

void TRxThread::DecodeImage() {
    Step(
        [&] {
            AddLogLine(XxTexts::Decoding());
            // Decoding reads from the start; the receive loop left the position at the end.
            Stream().SetPosition(0);
            Information.LoadFromStream(Stream());
            // Leaves the position at the end of the image, so the overall progress shows it fully
            // read.
            Stream().Seek(0, soEnd);
            SetLineIcon(liDone);
        },
        [] {
            try {
                // Rethrows the caught failure to pick its message: a data error keeps its own
                // text, anything else gets the general one.
                throw;
            } catch (const EXxDataError& e) {
                return XxTexts::DecodeError().arg(e.message());
            } catch (...) {
                return XxTexts::DecodeError().arg(XxTexts::GeneralError());
            }
        });
}

void TRxThread::SendClock() {
    const auto fail = [](const QString& cause) { return EXxThreadError(XxTexts::SendError().arg(cause)); };
    Step(
        [&] {
            // With nothing received there is no image to build a clock block from, so the step is
            // skipped without an error.
            if (Stream().Size() == 0)
                return;
            const QDateTime now = CurrentTime();
            AddLogLine(XxTexts::ClockAdjust() + QStringLiteral("  ") +
                       now.toString(QStringLiteral("dd.MM.yy - hh:mm")));
            WriteByte(LinkProtocol::ClockGreeting.Out);
            const uint8_t reply = ReadByte();
            qCDebug(lcLink).noquote() << "clock greeting answer" << LinkTrace::Hex(reply) << "(expected"
                                      << LinkTrace::Hex(LinkProtocol::ClockGreeting.In) + ')';
            if (reply != LinkProtocol::ClockGreeting.In)
                throw fail(XxTexts::ProtocolFault());
            SetLineIcon(liDone);

            // The clock block is built from the received bytes and the time shown in the log line
            // above.
            const QByteArray block = LinkProtocol::ClockBlock(Stream().Data(), DateTimeValue::FromDateTime(now));
            // From here the position counts sent bytes: each row moves it by SentRowSize, and a
            // NAK moves it back by SentBlockSize.
            Stream().SetPosition(0);
            // The stream's position only counts the bytes sent; the data come from the block.
            const auto transmission = [&] {
                // next is reset on every attempt, so a retried frame again starts at the first
                // byte of the block.
                qsizetype next = 0;
                WriteFrame(
                    [&] {
                        Stream().Seek(SentRowSize, soCurrent);
                        next += SentRowSize;
                        return block.mid(next - SentRowSize, SentRowSize);
                    },
                    [&](int sent) {
                        // SentByteSteps scales sent bytes to the block bar, which is sized for a
                        // received block: when the sizes divide evenly, SentBlockSize sent bytes
                        // times SentByteSteps gives ReceivedBlockSize.
                        SetBlockProgress(SentByteSteps * sent);
                        // 16 points a row: from the seventh row on the value passes 100 and the bar shows full.
                        if (sent % SentRowSize == 0)
                            SetProgress(16 * (sent / SentRowSize));
                    });
                SetBlockProgress(0);
                AddLogLine(XxTexts::WaitingForAck());
                // No block-progress reset is asked for, since the bar was emptied just above.
                return Acknowledged(false);
            };
            const bool accepted = Exchange(transmission, XxTexts::SendWarning().arg(XxTexts::ChecksumFault()));
            // The overall bar is emptied whether or not the block got through.
            SetProgress(0);
            if (!accepted)
                throw fail(XxTexts::ChecksumFault());
            SetLineIcon(liDone);
        },
        [] { return XxTexts::SendError().arg(XxTexts::GeneralError()); });
}

// ---------------------------------------------------------------------------------------------

TTxThread::TTxThread(TXxInformation& information, TXxObserver* observer, TD2XXUnit& unit)
    : TXxThread(information, observer, unit) {
    // The send direction uses its own greeting pair, which Connect sends and expects.
    HandshakeOut = LinkProtocol::SendGreeting.Out;
    HandshakeIn = LinkProtocol::SendGreeting.In;
}

void TTxThread::DoTransfer() {
    SetState(xsConverting);
    EncodeImage();
    // Cuts or extends the encoded image to exactly one block, so one frame is all SendBlocks
    // sends.
    Stream().SetSize(LinkProtocol::SentBlockSize);
    SetState(xsSending);
    SendBlocks();
}

void TTxThread::EncodeImage() {
    Step(
        [&] {
            AddLogLine(XxTexts::Encoding());
            Information.SaveToStream(Stream());
            const qint64 size = Stream().Size();
            // Pads with spaces up to the next multiple of 256: a 1000-byte image has 1000 % 256 =
            // 232, so 24 spaces make it 1024.
            if (size % 256 != 0) {
                Stream().Seek(0, soEnd);
                Stream().WriteBytes(QByteArray(int(256 - size % 256), ' '));
            }
            SetLineIcon(liDone);
        },
        [] {
            try {
                throw;
            } catch (const EXxDataError& e) {
                return XxTexts::EncodeError().arg(e.message());
            } catch (const EStreamError&) {
                return XxTexts::EncodeError().arg(XxTexts::StorageFault());
            } catch (...) {
                return XxTexts::EncodeError().arg(XxTexts::GeneralError());
            }
        });
}

void TTxThread::SendBlocks() {
    const auto fail = [](const QString& cause) { return EXxThreadError(XxTexts::SendError().arg(cause)); };
    Step(
        [&] {
            const qint64 total = Stream().Size();
            // The loop counts progress by the stream position, so it must start at 0 after
            // encoding left it at the end.
            Stream().SetPosition(0);
            if (total == 0)
                return;
            AddLogLine(XxTexts::Sending());
            SetLineIcon(liDone);
            // block is only increased once a frame is accepted, so a retried frame keeps its
            // number in the log line.
            for (int block = 1; Stream().Position() < total; ++block) {
                const auto transmission = [&] {
                    AddLogLine(XxTexts::SendingHeader().arg(block).arg(Information.BlockCount));
                    // ReadBytes throws EReadError if a row runs short; that ends up under the
                    // general send error.
                    WriteFrame([&] { return Stream().ReadBytes(SentRowSize); },
                               [&](int sent) {
                                   // Unlike the clock block, the block bar here moves only at the
                                   // end of each row.
                                   if (sent % SentRowSize == 0)
                                       SetBlockProgress(SentByteSteps * sent);
                               });
                    // On a NAK the stream is moved back one block and the block bar emptied before
                    // the next attempt.
                    return Acknowledged(true);
                };
                if (!Exchange(transmission, XxTexts::SendWarning().arg(XxTexts::ChecksumFault())))
                    throw fail(XxTexts::ChecksumFault());
                SetLineIcon(liDone);
            }
        },
        [] { return XxTexts::SendError().arg(XxTexts::GeneralError()); });
}
