#include "XxThreads.h"

#include "common/DateTimeValue.h"
#include "device/XxConsts.h"

using namespace FTStatus;

namespace {

// Runs one step of the transfer. Its failures leave it as EXxThreadError: a thread error
// unchanged, a cancel with its own message, anything else in the words `other` finds for it
// (called inside the handler, so it may rethrow to look at the failure).
template <typename Body> decltype(auto) Step(Body body, const std::function<QString()>& other) {
    try {
        return body();
    } catch (const EXxThreadError&) {
        throw;
    } catch (const EAbort& e) {
        throw EXxThreadError(e.message());
    } catch (...) {
        throw EXxThreadError(other());
    }
}

} // namespace

TXxThread::TXxThread(TXxInformation& information, TXxObserver* observer, TD2XXUnit& unit)
    : Information(information), Unit(unit), observer_(observer) {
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
    returnValue_.store(-1);
    terminated_.store(true);
}

// Status operations: each keeps its value and reports it when somebody is listening.
void TXxThread::SetState(int state) {
    state_ = state;
    if (observer_)
        observer_->SetState(state);
}

void TXxThread::AddLogLine(const QString& text) {
    lastLine_ = text;
    if (observer_)
        observer_->AddLogLine(lastLine_);
}

void TXxThread::SetLineIcon(int icon) {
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
    if (terminated_.load())
        throw EAbort(XxTexts::Cancelled());
    if (pause)
        Unit.WaitFTReceive(1);
}

void TXxThread::ProgressHandler(TXxStream&, qint64 size, qint64 position) {
    const int percent = size == 0 ? 0 : int(position * 100 / size);
    if (percent != lastPercent_) {
        lastPercent_ = percent;
        SetProgress(percent);
    }
}

uint8_t TXxThread::ReadByte() {
    return Step(
        [&] {
            TLinkClock& clock = Unit.Clock();
            const double start = clock.Seconds();
            bool waiting = false;
            for (;;) {
                const double now = clock.Seconds();
                CheckAbort();
                if (Unit.GetFTQueueStatus() != FT_OK)
                    break;
                waiting = Unit.QueueCount() > 0;
                if (waiting || now - start > ReadTimeout)
                    break;
            }
            if (!waiting)
                throw EXxThreadError(XxTexts::CommunicationError().arg(XxTexts::ReadTimeout()));
            if (Unit.ReadFTDevice(1) != 1)
                throw EXxThreadError(XxTexts::UsbError().arg(FTStatusText(Unit.LastTransferStatus())));
            return Unit.ReadBuffer()[0];
        },
        [] { return XxTexts::CommunicationError().arg(XxTexts::ReadFailed()); });
}

void TXxThread::WriteByte(uint8_t byte) {
    Step(
        [&] {
            Unit.WriteBuffer()[0] = byte;
            if (Unit.WriteFTDevice(1) != 1)
                throw EXxThreadError(XxTexts::UsbError().arg(FTStatusText(Unit.LastTransferStatus())));
        },
        [] { return XxTexts::CommunicationError().arg(XxTexts::WriteFailed()); });
}

void TXxThread::Connect() {
    const QString device = XxTexts::DeviceName();
    try {
        AddLogLine(XxTexts::Connecting().arg(device, Information.SerialNumber));
        if (Unit.Open_USB_Device_By_Serial_Number(Information.SerialNumber.toLatin1()) != FT_OK)
            throw EXxThreadError(XxTexts::Disconnected().arg(device));
        const bool configured = Unit.SetFTBaudRate() == FT_OK && Unit.SetFTTimeouts(2000, 8000) == FT_OK &&
                                Unit.PurgeFTTransmit() == FT_OK && Unit.PurgeFTReceive() == FT_OK;
        if (!configured)
            throw EXxThreadError(XxTexts::NotConfigurable().arg(device));
    } catch (const EAbort& e) {
        throw EXxThreadError(e.message());
    }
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
    if (reply != HandshakeIn)
        throw EXxThreadError(XxTexts::WrongAnswer().arg(device));
    SetLineIcon(liDone);
}

void TXxThread::ReportError(const QString& text) {
    SetLineIcon(liStepFailed);
    AddLogLine(text);
    SetLineIcon(liError);
}

void TXxThread::Finish(bool success) {
    if (success)
        AddLogLine(XxTexts::Finishing());
    // Statuses ignored: the port may never have been opened.
    Unit.PurgeFTTransmit();
    Unit.PurgeFTReceive();
    Unit.CloseFTDevice();
    if (success)
        SetLineIcon(liDone);
}

int TXxThread::Execute() {
    TXxStoreState& store = StoreState ? *StoreState : noStoring_;
    SetState(xsWaiting);
    ReadTimeout = ConnectTimeout;
    try {
        Connect();
        ReadTimeout = TransferTimeout;
        store.ClearStoreIncomplete();
        DoTransfer();
        if (OnTransferred) {
            try {
                OnTransferred(*this);
            } catch (const EXxThreadError&) {
                throw;
            } catch (const EAppError& e) {
                throw EXxThreadError(e.message());
            } catch (const std::exception& e) {
                throw EXxThreadError(QString::fromLocal8Bit(e.what()));
            }
        }
        returnValue_.store(store.StoreIncomplete() ? 0 : 1);
    } catch (const EXxThreadError& e) {
        ReportError(e.message());
    } catch (...) {
        ReportError(XxTexts::GeneralError());
    }
    const int result = returnValue_.load();
    Finish(result == 1);
    if (observer_)
        observer_->Notify(result == 1);
    SetState(result == 1 ? xsDone : xsError);
    if (observer_)
        observer_->TransferEnded(result);
    return result;
}

// The instrument's answer to a sent frame: ACK accepts it. NAK moves the stream back over the
// frame, to send it again, with a warning unless it was the third attempt. Anything else is a
// protocol fault.
bool TXxThread::Acknowledged(int attempt, bool resetBlockProgress) {
    const uint8_t reply = ReadByte();
    if (reply == ACK)
        return true;
    if (reply != NAK)
        throw EXxThreadError(XxTexts::SendError().arg(XxTexts::ProtocolFault()));
    if (resetBlockProgress)
        SetBlockProgress(0);
    Stream().Seek(-128, soCurrent);
    if (attempt < 3) {
        SetLineIcon(liStepFailed);
        AddLogLine(XxTexts::SendWarning().arg(XxTexts::ChecksumFault()));
        SetLineIcon(liWarning);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

TRxThread::TRxThread(TXxInformation& information, TXxObserver* observer, TD2XXUnit& unit)
    : TXxThread(information, observer, unit) {
    HandshakeOut = 0xAA;
    HandshakeIn = 0x55;
}

void TRxThread::DoTransfer() {
    SetState(xsReceiving);
    ReceiveBlocks();
    SetState(xsConverting);
    DecodeImage();
    SetState(xsSending);
    SendClock();
}

void TRxThread::ReceiveBlocks() {
    const auto fail = [](const QString& cause) { return EXxThreadError(XxTexts::ReceiveError().arg(cause)); };
    Step(
        [&] {
            int block = 0;
            for (;;) {
                ++block;
                bool accepted = false;
                int attempt = 0;
                uint8_t end = 0;
                while (!accepted && attempt < 3) {
                    ++attempt;
                    AddLogLine(XxTexts::ReceivingBlock().arg(block));
                    Unit.PurgeFTTransmit();
                    if (ReadByte() != STX)
                        throw fail(XxTexts::ProtocolFault());
                    ReadByte(); // block type
                    uint16_t sum = 0;
                    int received = 0;
                    QByteArray head;
                    for (int row = 0; row < 16; ++row) {
                        char bytes[16];
                        for (int col = 0; col < 16; ++col) {
                            const uint8_t byte = ReadByte();
                            sum = uint16_t(sum + byte);
                            bytes[col] = char(byte);
                            ++received;
                            if (block == 1 && received <= 3)
                                head.append(char(byte));
                            if (block == 1 && received == 3) {
                                // The header's block count announces the size of the image.
                                quint32 count = 0;
                                try {
                                    count = XxImage::Integer(head);
                                } catch (const EAppError&) {
                                    throw fail(XxTexts::ProtocolFault());
                                }
                                Stream().SetSize((qint64(count) + 1) * 256);
                            }
                            SetBlockProgress(received);
                        }
                        try {
                            Stream().WriteBuffer(bytes, 16);
                        } catch (const EStreamError&) {
                            throw fail(XxTexts::StorageFault());
                        }
                    }
                    const uint8_t high = ReadByte();
                    const uint8_t low = ReadByte();
                    accepted = high == (sum >> 8) && low == (sum & 0xFF);
                    end = ReadByte();
                    if (end != MORE && end != LAST)
                        throw fail(XxTexts::ProtocolFault());
                    if (accepted) {
                        WriteByte(ACK);
                    } else {
                        WriteByte(NAK);
                        Stream().Seek(-256, soCurrent);
                        if (attempt < 3) {
                            SetLineIcon(liStepFailed);
                            AddLogLine(XxTexts::ReceiveWarning().arg(XxTexts::ChecksumFault()));
                            SetLineIcon(liWarning);
                        }
                    }
                    SetBlockProgress(0);
                }
                if (!accepted)
                    throw fail(XxTexts::ChecksumFault());
                SetLineIcon(liDone);
                if (end == LAST) {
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
            Stream().SetPosition(0);
            Information.LoadFromStream(Stream());
            Stream().Seek(0, soEnd);
            SetLineIcon(liDone);
        },
        [] {
            try {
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
            if (Stream().Size() == 0)
                return;
            const QDateTime now = CurrentTime();
            AddLogLine(XxTexts::ClockAdjust() + QStringLiteral("  ") +
                       now.toString(QStringLiteral("dd.MM.yy - hh:mm")));
            WriteByte(0x55);
            if (ReadByte() != 0xAA)
                throw fail(XxTexts::ProtocolFault());
            SetLineIcon(liDone);

            // The clock block repeats the instrument's own ident lines, so a receive leaves them as
            // they are.
            QByteArray block = Stream().Data().left(104);
            block.append(QByteArray(104 - block.size(), ' '));
            block += "PPPP_";
            block += XxImage::DeviceTimeField(DateTimeValue::FromDateTime(now));
            block += "   ";
            Stream().SetPosition(0);

            bool accepted = false;
            int attempt = 0;
            while (!accepted && attempt < 3) {
                ++attempt;
                WriteByte(STX);
                WriteByte(BlockType);
                uint16_t sum = 0;
                for (int row = 0; row < 16; ++row) {
                    Stream().Seek(8, soCurrent);
                    for (int col = 0; col < 8; ++col) {
                        const int index = row * 8 + col;
                        const uint8_t byte = uint8_t(block[index]);
                        WriteByte(byte);
                        sum = uint16_t(sum + byte);
                        SetBlockProgress(2 * (index + 1));
                    }
                    SetProgress(16 * (row + 1));
                }
                WriteByte(uint8_t(sum >> 8));
                WriteByte(uint8_t(sum & 0xFF));
                SetBlockProgress(0);
                WriteByte(MORE);
                AddLogLine(XxTexts::WaitingForAck());
                accepted = Acknowledged(attempt, false);
            }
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
    HandshakeOut = 0x55;
    HandshakeIn = 0xAA;
}

void TTxThread::DoTransfer() {
    SetState(xsConverting);
    EncodeImage();
    Stream().SetSize(128);
    SetState(xsSending);
    SendBlocks();
}

void TTxThread::EncodeImage() {
    Step(
        [&] {
            AddLogLine(XxTexts::Encoding());
            Information.SaveToStream(Stream());
            const qint64 size = Stream().Size();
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
            Stream().SetPosition(0);
            if (total == 0)
                return;
            AddLogLine(XxTexts::Sending());
            SetLineIcon(liDone);
            int block = 0;
            while (Stream().Position() < total) {
                ++block;
                bool accepted = false;
                int attempt = 0;
                while (!accepted && attempt < 3) {
                    ++attempt;
                    AddLogLine(XxTexts::SendingHeader().arg(block).arg(Information.BlockCount));
                    WriteByte(STX);
                    WriteByte(BlockType);
                    uint16_t sum = 0;
                    for (int row = 0; row < 16; ++row) {
                        const QByteArray bytes = Stream().ReadBytes(8);
                        for (char c : bytes) {
                            WriteByte(uint8_t(c));
                            sum = uint16_t(sum + uint8_t(c));
                        }
                        SetBlockProgress(16 * (row + 1));
                    }
                    WriteByte(uint8_t(sum >> 8));
                    WriteByte(uint8_t(sum & 0xFF));
                    WriteByte(MORE);
                    accepted = Acknowledged(attempt, true);
                }
                if (!accepted)
                    throw fail(XxTexts::ChecksumFault());
                SetLineIcon(liDone);
            }
        },
        [] { return XxTexts::SendError().arg(XxTexts::GeneralError()); });
}
