/*
 * Serves a TInstrumentSimulator on a pseudo-terminal, and Open must run before Run. Run reads
 * bytes from the controller side, stamps each with the time it reaches the instrument and feeds it
 * to the simulator when due. It stamps and writes the simulator's output the same way, so that,
 * when paced, each byte follows the one before by one line time.
 */
#include "PtyRunner.h"

#include "common/AppError.h"
#include "device/sim/SimPort.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Raw mode turns off echo and line editing, so every byte value, the greetings included, passes
// unchanged.
void MakeRaw(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
    }
}

} // namespace

TPtySimulator::TPtySimulator(std::shared_ptr<TInstrumentSimulator> simulator, bool paced)
    : ByteMs(TSimPortBackend::ByteMs), simulator_(std::move(simulator)), paced_(paced) {}

TPtySimulator::~TPtySimulator() {
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

void TPtySimulator::Open() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw EAppError(QStringLiteral("pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    devicePath_ = QFile::decodeName(ptsname(master_));
    slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0)
        throw EAppError(QStringLiteral("pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    MakeRaw(slave_);
    MakeRaw(master_);
}

// For example /dev/pts/7:ZI0001:RO-ZARUZOR IRE.
QString TPtySimulator::PortsEntry(const QByteArray& serial, const QByteArray& description) const {
    return devicePath_ + ':' + QString::fromLatin1(serial) + ':' + QString::fromLatin1(description);
}

void TPtySimulator::Run(const std::atomic<bool>& stop, bool once) {
    const double byteMs = paced_ ? ByteMs : 0.0;
    struct Timed {
        uint8_t byte;
        double due;
    };
    std::deque<Timed> incoming; // bytes from the program, reaching the instrument at `due`
    std::deque<Timed> outgoing; // bytes of the instrument, put on the line at `due`
    double inLine = 0, outLine = 0;

    while (!stop.load()) {
        const double now = NowMs();
        // Bytes from the program arrive one line time after each other.
        while (!incoming.empty() && incoming.front().due <= now) {
            simulator_->Receive(incoming.front().byte);
            incoming.pop_front();
        }
        uint8_t byte = 0;
        while (simulator_->TakeOutput(byte)) {
            // Each byte is due one line time after the later of now and the previous byte's due
            // time: at about 1.04 ms a byte, three bytes taken at 100 ms on an idle line fall due
            // near 101.04, 102.08 and 103.13 ms.
            outLine = std::max(outLine, now) + byteMs;
            outgoing.push_back({byte, outLine});
        }
        while (!outgoing.empty() && outgoing.front().due <= now) {
            // The controller side is non-blocking, so a write that fails leaves the byte at the
            // front for the next pass.
            const ssize_t n = ::write(master_, &outgoing.front().byte, 1);
            if (n == 1)
                outgoing.pop_front();
            else
                break;
        }
        // The terminal closes only once queued output has gone out, and master_ is reset so the
        // destructor does not close it again.
        if (simulator_->CablePulled() && outgoing.empty()) {
            ::close(master_);
            master_ = -1;
            return;
        }
        if (once && simulator_->Finished() && outgoing.empty() && incoming.empty()) {
            // Let the program read the last reply before the line goes away.
            // The kernel passes the bytes on a moment later; then wait until they have been read.
            ::usleep(50000);
            const double until = NowMs() + 2000;
            int waiting = 1;
            while (NowMs() < until && ioctl(slave_, FIONREAD, &waiting) == 0 && waiting > 0)
                ::usleep(1000);
            return;
        }
        // The wait is at most 50 ms, less when a queued byte is due sooner, and never negative;
        // 1.5 ms becomes 0 s and 1,500,000 ns.
        double wait = 50;
        if (!outgoing.empty())
            wait = std::min(wait, outgoing.front().due - NowMs());
        if (!incoming.empty())
            wait = std::min(wait, incoming.front().due - NowMs());
        wait = std::max(0.0, wait);
        pollfd p{master_, POLLIN, 0};
        timespec ts{time_t(wait / 1000), long(std::fmod(wait, 1000.0) * 1e6)};
        if (::ppoll(&p, 1, &ts, nullptr) > 0 && (p.revents & POLLIN)) {
            uint8_t buffer[256];
            // A failed read returns a negative count and adds nothing.
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            const double at = NowMs();
            for (ssize_t i = 0; i < n; ++i) {
                inLine = std::max(inLine, at) + byteMs;
                incoming.push_back({buffer[i], inLine});
            }
        }
    }
}
