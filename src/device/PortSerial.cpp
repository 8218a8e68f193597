#include "PortSerial.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

using namespace FTStatus;

namespace {

double MonotonicMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

QByteArray ReadAttribute(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

class TSerialDevice : public TPortDevice {
public:
    explicit TSerialDevice(int fd) : fd_(fd) {}
    ~TSerialDevice() override { Close(); }

    int SetBaudRate(unsigned baud) override {
        if (fd_ < 0)
            return FT_INVALID_HANDLE;
        if (baud != 9600)
            return FT_INVALID_BAUD_RATE;
        termios tio{};
        if (tcgetattr(fd_, &tio) != 0)
            return FT_IO_ERROR;
        cfsetispeed(&tio, B9600);
        cfsetospeed(&tio, B9600);
        return tcsetattr(fd_, TCSANOW, &tio) == 0 ? FT_OK : FT_IO_ERROR;
    }

    int SetTimeouts(unsigned readMs, unsigned writeMs) override {
        if (fd_ < 0)
            return FT_INVALID_HANDLE;
        readTimeoutMs_ = readMs;
        writeTimeoutMs_ = writeMs;
        return FT_OK;
    }

    int PurgeReceive() override {
        if (fd_ < 0)
            return FT_INVALID_HANDLE;
        return tcflush(fd_, TCIFLUSH) == 0 ? FT_OK : FT_IO_ERROR;
    }

    // Waits until everything written has left the port. The kernel's output flush is not used:
    // after the drain it has nothing of ours left to discard, but it can still catch bytes on
    // their way to the peer (a pseudo-terminal drops the peer's unread bytes), and the
    // acknowledgement written just before a purge must reach the instrument.
    int PurgeTransmit() override {
        if (fd_ < 0)
            return FT_INVALID_HANDLE;
        while (tcdrain(fd_) != 0) {
            if (errno != EINTR)
                return FT_IO_ERROR;
        }
        return FT_OK;
    }

    int QueueStatus(uint32_t& count) override {
        if (fd_ < 0)
            return FT_INVALID_HANDLE;
        int waiting = 0;
        if (ioctl(fd_, FIONREAD, &waiting) != 0)
            return FT_IO_ERROR;
        if (waiting == 0 && HungUp())
            return FT_IO_ERROR;
        count = uint32_t(waiting);
        return FT_OK;
    }

    int Read(uint8_t* buffer, uint32_t count, uint32_t& received) override {
        return Transfer(POLLIN, readTimeoutMs_, count, received,
                        [&](uint32_t done) { return ::read(fd_, buffer + done, count - done); });
    }

    int Write(const uint8_t* buffer, uint32_t count, uint32_t& written) override {
        return Transfer(POLLOUT, writeTimeoutMs_, count, written,
                        [&](uint32_t done) { return ::write(fd_, buffer + done, count - done); });
    }

    void WaitReadable(double ms) override {
        if (fd_ < 0)
            return;
        pollfd p{fd_, POLLIN, 0};
        timespec ts{time_t(ms / 1000), long(std::fmod(ms, 1000.0) * 1e6)};
        ::ppoll(&p, 1, &ts, nullptr);
    }

    int Close() override {
        if (fd_ < 0)
            return FT_INVALID_HANDLE;
        // The exclusive mode outlives this descriptor when another one stays open (the
        // simulator keeps its side of a pseudo-terminal open); give the port free again.
        ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
        return FT_OK;
    }

private:
    // Moves count bytes with step (a read or a write of the rest) until done or the time-out has
    // passed; a short count after the time-out is not an error, a broken line is.
    template <typename Step> int Transfer(short events, unsigned timeoutMs, uint32_t count, uint32_t& done, Step step) {
        done = 0;
        if (fd_ < 0)
            return FT_INVALID_HANDLE;
        const double deadline = MonotonicMs() + timeoutMs;
        while (done < count) {
            const ssize_t n = step(done);
            if (n > 0) {
                done += uint32_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN)
                return FT_IO_ERROR;
            // A read of nothing from a line that has hung up (the converter or the other side is
            // gone) would repeat until the time-out and then look like a quiet line.
            if (n == 0 && (events & POLLIN) && HungUp())
                return FT_IO_ERROR;
            const double left = deadline - MonotonicMs();
            if (left <= 0)
                break;
            pollfd p{fd_, events, 0};
            if (::poll(&p, 1, int(left) + 1) < 0 && errno != EINTR)
                return FT_IO_ERROR;
            if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & events))
                return FT_IO_ERROR;
        }
        return FT_OK;
    }

    bool HungUp() const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
    }

    int fd_ = -1;
    unsigned readTimeoutMs_ = 2000;
    unsigned writeTimeoutMs_ = 8000;
};

} // namespace

int OpenSerialDevice(const QString& path, std::unique_ptr<TPortDevice>& device) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENODEV || errno == ENXIO ? FT_DEVICE_NOT_FOUND : FT_DEVICE_NOT_OPENED;
    // Keep other programs off the port while a transfer runs.
    ioctl(fd, TIOCEXCL);
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return FT_DEVICE_NOT_OPENED;
    }
    // Raw bytes, 8 data bits, no parity, one stop bit: the converter's own defaults.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::close(fd);
        return FT_DEVICE_NOT_OPENED;
    }
    device = std::make_unique<TSerialDevice>(fd);
    return FT_OK;
}

TSerialPortBackend::TSerialPortBackend(QString sysfsTtyRoot, QByteArray portsVariable, QString deviceRoot)
    : sysfsTtyRoot_(std::move(sysfsTtyRoot)), portsVariable_(std::move(portsVariable)),
      deviceRoot_(std::move(deviceRoot)) {}

std::shared_ptr<TSerialPortBackend> TSerialPortBackend::FromSystem() {
    return std::make_shared<TSerialPortBackend>(QStringLiteral("/sys/class/tty"), qgetenv("TAMVIK_SERIAL_PORTS"));
}

std::vector<TSerialPortEntry> TSerialPortBackend::ParsePortsVariable(const QByteArray& value) {
    std::vector<TSerialPortEntry> ports;
    for (const QByteArray& item : value.split(';')) {
        const int first = item.indexOf(':');
        const int second = first < 0 ? -1 : item.indexOf(':', first + 1);
        if (second < 0)
            continue;
        TSerialPortEntry port{QFile::decodeName(item.left(first).trimmed()), item.mid(first + 1, second - first - 1),
                              item.mid(second + 1)};
        if (port.Path.isEmpty() || port.Serial.isEmpty())
            continue;
        ports.push_back(std::move(port));
    }
    return ports;
}

// Ports of the ftdi_sio driver in name order, then the udev rule's links to devices not listed
// yet in name order, then the variable's entries in their order.
std::vector<TSerialPortEntry> TSerialPortBackend::Ports() const {
    std::vector<TSerialPortEntry> ports;
    // The device files listed so far, links resolved: a converter that sysfs shows and that also
    // has the rule's link is one instrument, listed once.
    QSet<QString> devices;
    const auto deviceOf = [](const QString& path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return canonical.isEmpty() ? path : canonical;
    };
    QDir root(sysfsTtyRoot_);
    const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString deviceLink = root.filePath(name + "/device");
        const QFileInfo driver(deviceLink + "/driver");
        if (QFileInfo(driver.symLinkTarget()).fileName() != QLatin1String("ftdi_sio"))
            continue;
        // device -> the tty node under the USB interface; its parent's parent is the USB device.
        QDir usbDevice(QFileInfo(deviceLink).canonicalFilePath());
        usbDevice.cdUp();
        usbDevice.cdUp();
        TSerialPortEntry port{deviceRoot_ + '/' + name, ReadAttribute(usbDevice.filePath("serial")),
                              ReadAttribute(usbDevice.filePath("product"))};
        if (port.Serial.isEmpty())
            continue;
        devices.insert(deviceOf(port.Path));
        ports.push_back(std::move(port));
    }
    // The links carry the serial number in their name; the rule makes them only for converters
    // with the instrument's description. A link whose device has gone is left out.
    const QString prefix = QString::fromLatin1(LinkPrefix);
    const QFileInfoList links =
        QDir(deviceRoot_).entryInfoList({prefix + '*'}, QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& link : links) {
        const QString device = link.canonicalFilePath();
        const QByteArray serial = QFile::encodeName(link.fileName().mid(prefix.size()));
        if (device.isEmpty() || serial.isEmpty() || devices.contains(device))
            continue;
        devices.insert(device);
        ports.push_back(TSerialPortEntry{link.filePath(), serial, QByteArray(LinkDescription)});
    }
    for (TSerialPortEntry& port : ParsePortsVariable(portsVariable_))
        ports.push_back(std::move(port));
    return ports;
}

void TSerialPortBackend::List(std::vector<TPortEntry>& entries) {
    for (const TSerialPortEntry& port : Ports())
        entries.push_back(TPortEntry{FT_OK, port.Serial, port.Description});
}

int TSerialPortBackend::Open(const QByteArray& serial, std::unique_ptr<TPortDevice>& device) {
    for (const TSerialPortEntry& port : Ports()) {
        if (port.Serial == serial)
            return OpenSerialDevice(port.Path, device);
    }
    return FT_DEVICE_NOT_FOUND;
}
