/*
 * Implements the instrument's state machine: Receive advances it one byte from the program, and
 * replies go through Send into a queue that TakeOutput drains. A receive runs greeting, block 1,
 * then one block per ACK or a resend per NAK, then the clock frame after the last ACK. A send runs
 * greeting, then the ident frame. Inspect checks the layout of an accepted frame.
 */
#include "XxSimulator.h"

#include "common/Win1250.h"

namespace {

// Reads count decimal digits starting at from. It returns false at the first other byte, with
// value holding the digits read so far.
bool Digits(const QByteArray& data, int from, int count, int& value) {
    value = 0;
    for (int i = from; i < from + count; ++i) {
        const char c = data[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

} // namespace

TInstrumentSimulator::TInstrumentSimulator(QByteArray image, TSimFaults faults)
    : image_(std::move(image)), faults_(faults) {
    // Pads to whole blocks: 300 bytes get 212 spaces and make 2 blocks, and an empty image becomes
    // one block of 256 spaces.
    if (image_.isEmpty() || image_.size() % 256 != 0)
        image_.append(QByteArray(256 - image_.size() % 256, ' '));
    naksLeft_ = faults_.NakCount;
}

bool TInstrumentSimulator::TakeOutput(uint8_t& byte) {
    if (cablePulled_ || output_.empty())
        return false;
    byte = output_.front();
    output_.pop_front();
    ++bytesSent_;
    // The check follows the hand-out, so the byte that reaches the limit is still delivered; with
    // 0, one byte goes out. The callback already sees the pulled cable.
    if (faults_.CablePullAfter >= 0 && bytesSent_ >= faults_.CablePullAfter) {
        cablePulled_ = true;
        output_.clear();
    }
    if (OnByteSent)
        OnByteSent(bytesSent_);
    return true;
}

void TInstrumentSimulator::Send(uint8_t byte) {
    if (!faults_.Silent && !cablePulled_)
        output_.push_back(byte);
}

void TInstrumentSimulator::SendBlock() {
    // A frame is STX, '0', the 256 data bytes, a 16-bit sum of the data bytes high byte first, and
    // the end byte: 261 bytes in all.
    const QByteArray data = image_.mid((block_ - 1) * 256, 256);
    uint16_t sum = 0;
    for (char c : data)
        sum = uint16_t(sum + uint8_t(c));
    if (block_ == faults_.CorruptBlock && corruptionsLeft_ > 0) {
        --corruptionsLeft_;
        // Flips the lowest bit of both checksum bytes. corruptionsLeft_ is reset at each greeting,
        // so the count applies per exchange.
        sum = uint16_t(sum ^ 0x0101);
    }
    // Block numbers start at 1, so a fault number of 0 never matches. A bad end byte changes only
    // what is sent; lastSent_ still decides what the next ACK does.
    lastSent_ = block_ >= BlockTotal() || block_ == faults_.EarlyLastBlock;
    uint8_t end = lastSent_ ? LAST : MORE;
    if (block_ == faults_.BadEndBlock)
        end = uint8_t(faults_.BadEndByte);
    Send(STX);
    Send('0');
    for (char c : data)
        Send(uint8_t(c));
    Send(uint8_t(sum >> 8));
    Send(uint8_t(sum & 0xFF));
    Send(end);
    ++blocksSent_;
}

void TInstrumentSimulator::Receive(uint8_t byte) {
    if (cablePulled_)
        return;
    ++bytesReceived_;
    switch (state_) {
    case State::Idle:
    case State::Done:
        if (byte == ReceiveGreeting) {
            if (faults_.GreetingReply >= 0) {
                Send(uint8_t(faults_.GreetingReply));
                return;
            }
            Send(SendGreeting);
            block_ = 1;
            corruptionsLeft_ = faults_.CorruptTimes;
            SendBlock();
            state_ = State::WaitAck;
        } else if (byte == SendGreeting) {
            if (faults_.GreetingReply >= 0) {
                Send(uint8_t(faults_.GreetingReply));
                return;
            }
            Send(ReceiveGreeting);
            frameIsClock_ = false;
            frame_.clear();
            state_ = State::ReceiveFrame;
        }
        break;
    case State::WaitAck:
        if (byte == ACK) {
            if (lastSent_) {
                state_ = State::WaitClockGreeting;
            } else {
                ++block_;
                SendBlock();
            }
        } else if (byte == NAK) {
            ++naksReceived_;
            SendBlock();
        }
        break;
    case State::WaitClockGreeting:
        if (byte == SendGreeting) {
            if (faults_.ClockGreetingReply >= 0) {
                Send(uint8_t(faults_.ClockGreetingReply));
                state_ = State::Done;
                return;
            }
            Send(ReceiveGreeting);
            frameIsClock_ = true;
            frame_.clear();
            state_ = State::ReceiveFrame;
        }
        break;
    case State::ReceiveFrame:
        frame_.append(char(byte));
        // There is no timeout: a short frame waits for more bytes, and the 133rd byte ends it.
        if (frame_.size() == 1 + 1 + 128 + 2 + 1)
            FrameComplete();
        break;
    }
}

// A whole frame has arrived: start, type, 128 data bytes, checksum, end byte.
void TInstrumentSimulator::FrameComplete() {
    frames_ << frame_;
    const QByteArray data = frame_.mid(2, 128);
    uint16_t sum = 0;
    for (char c : data)
        sum = uint16_t(sum + uint8_t(c));
    // Bytes 130 and 131 hold the checksum of data bytes 2 to 129, high byte first, and byte 132
    // must be MORE.
    const bool framed = uint8_t(frame_[0]) == STX && frame_[1] == '1' && uint8_t(frame_[132]) == MORE;
    const bool sumOk = uint8_t(frame_[130]) == (sum >> 8) && uint8_t(frame_[131]) == (sum & 0xFF);
    frame_.clear();
    // A refused frame leaves the state at ReceiveFrame, ready for a resend; while naksLeft_ lasts,
    // even a correct frame is refused.
    if (!framed || !sumOk || naksLeft_ > 0) {
        if (naksLeft_ > 0)
            --naksLeft_;
        ++naksSent_;
        Send(NAK);
        return;
    }
    if (faults_.FrameReply >= 0) {
        Send(uint8_t(faults_.FrameReply));
        state_ = State::Done;
        return;
    }
    Send(ACK);
    if (frameIsClock_)
        clockBlock_ = Inspect(data, image_.left(104));
    else
        identBlock_ = Inspect(data, {});
    state_ = State::Done;
}

TSimReceivedBlock TInstrumentSimulator::Inspect(const QByteArray& data, const QByteArray& expectedIdent) {
    TSimReceivedBlock block;
    block.Data = data;
    if (data.size() != 128) {
        block.Problems << QStringLiteral("block size %1").arg(data.size());
        return block;
    }
    // Ident lines start at 4, 29, 54 and 79, 24 bytes each, after the separators at 3, 28, 53, 78
    // and 103.
    for (int i = 0; i < 4; ++i)
        block.Lines[i] = DecodeWin1250(data.mid(4 + 25 * i, 24)).trimmed();
    int value = 0;
    if (Digits(data, 0, 3, value))
        block.BlockCount = value;
    if (!expectedIdent.isEmpty()) {
        if (data.left(104) != expectedIdent.left(104))
            block.Problems << QStringLiteral("ident lines differ from the instrument's");
        if (data.mid(104, 4) != "PPPP")
            block.Problems << QStringLiteral("device number field is not PPPP");
    } else {
        if (block.BlockCount < 0)
            block.Problems << QStringLiteral("block count is not three digits");
        for (int pos : {3, 28, 53, 78, 103})
            if (data[pos] != '_')
                block.Problems << QStringLiteral("byte %1 is not '_'").arg(pos);
    }
    int number = 0;
    for (int i = 104; i < 108; ++i) {
        // Each device-number digit is stored as 'P' plus the digit, so PPPP is 0 and PPRT is 24.
        const int digit = uint8_t(data[i]) - 'P';
        if (digit < 0 || digit > 9) {
            block.Problems << QStringLiteral("device number byte %1 out of range").arg(i);
            number = -1;
            break;
        }
        number = number * 10 + digit;
    }
    block.DeviceNumber = number;
    if (data[108] != '_')
        block.Problems << QStringLiteral("byte 108 is not '_'");
    // Clock: minute ":" hour "_" weekday "_" day "." month "." year.
    int minute = 0, hour = 0, weekday = 0, day = 0, month = 0, year = 0;
    // For example, 05:14_6_08.03.25 reads as 14:05 on 8 March 2025. The weekday must equal Qt's
    // dayOfWeek, with Monday as 1, so this Saturday needs 6.
    const bool digits = Digits(data, 109, 2, minute) && data[111] == ':' && Digits(data, 112, 2, hour) &&
                        data[114] == '_' && Digits(data, 115, 1, weekday) && data[116] == '_' &&
                        Digits(data, 117, 2, day) && data[119] == '.' && Digits(data, 120, 2, month) &&
                        data[122] == '.' && Digits(data, 123, 2, year);
    const QDate date(2000 + year, month, day);
    if (!digits || minute > 59 || hour > 23 || !date.isValid())
        block.Problems << QStringLiteral("clock field unreadable: %1").arg(QString::fromLatin1(data.mid(109, 16)));
    else if (date.dayOfWeek() != weekday)
        block.Problems << QStringLiteral("weekday %1 does not match the date").arg(weekday);
    else
        block.Clock = QDateTime(date, QTime(hour, minute));
    if (data.mid(125, 3) != "   ")
        block.Problems << QStringLiteral("bytes 125-127 are not spaces");
    return block;
}
