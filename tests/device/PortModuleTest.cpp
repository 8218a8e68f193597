// The port module: status texts, enumeration over several transports, opening by serial
// number, and the serial device transport on a pseudo-terminal.
#include "LinkTestSupport.h"

#include "device/PortSerial.h"
#include "device/XxThreads.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace FTStatus;

namespace {

// A transport with fixed entries that remembers what it was asked to open.
class TFixedBackend : public TPortBackend {
public:
    explicit TFixedBackend(std::vector<TPortEntry> entries) : entries_(std::move(entries)) {}
    void List(std::vector<TPortEntry>& entries) override {
        entries.insert(entries.end(), entries_.begin(), entries_.end());
    }
    int Open(const QByteArray& serial, std::unique_ptr<TPortDevice>&) override {
        OpenedWith << serial;
        return FT_DEVICE_NOT_FOUND;
    }
    QList<QByteArray> OpenedWith;

private:
    std::vector<TPortEntry> entries_;
};

// Both ends of a pseudo-terminal in raw mode; the test plays the instrument on the master.
struct TPty {
    int Master = -1;
    QString Path;
    TPty() {
        Master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        grantpt(Master);
        unlockpt(Master);
        Path = QString::fromLatin1(ptsname(Master));
        termios tio{};
        tcgetattr(Master, &tio);
        cfmakeraw(&tio);
        tcsetattr(Master, TCSANOW, &tio);
    }
    ~TPty() {
        if (Master >= 0)
            close(Master);
    }
    // What arrives until `expected` bytes are there or nothing more comes for ms.
    QByteArray ReadAll(int ms, int expected) {
        QByteArray all;
        while (all.size() < expected) {
            pollfd p{Master, POLLIN, 0};
            if (poll(&p, 1, ms) <= 0)
                return all;
            char buffer[512];
            const ssize_t n = read(Master, buffer, sizeof buffer);
            if (n <= 0)
                return all;
            all.append(buffer, int(n));
        }
        return all;
    }
};

} // namespace

TEST(PortModule, StatusTextsAreTheTable) {
    const std::vector<std::pair<int, QString>> table = {
        {0, "..."},
        {1, "Handle Érvénytelen..."},
        {2, "Készülék nem található..."},
        {3, "Csatlakozó nincs nyitva..."},
        {4, "Általános I/O hiba..."},
        {5, "Kevés erőforrás..."},
        {6, "Érvénytelen paraméter..."},
        {7, "Érvénytelen baudrate..."},
        {8, "Készülék nincs kész a törlésre..."},
        {9, "Készülék nincs kész az írásra..."},
        {10, "Hiba az írás során..."},
        {11, "USB- EEPROM olvasási hiba..."},
        {12, "USB- EEPROM íráshiba..."},
        {13, "USB- EEPROM törlési hiba..."},
        {14, "USB- EEPROM nem található..."},
        {15, "USB- EEPROM nincs programozva..."},
        {16, "Érvénytelen argument..."},
        {17, "Egyéb hiba (17)"},
        {18, ""},
        {-1, ""},
    };
    for (const auto& [code, text] : table)
        EXPECT_EQ(FTStatusText(code), text) << code;
}

TEST(PortModule, NoConverterIsCountZeroAndOperationsWithoutDeviceFail) {
    TD2XXUnit unit({std::make_shared<TFixedBackend>(std::vector<TPortEntry>{})});
    EXPECT_EQ(unit.GetFTDeviceCount(), FT_OK);
    EXPECT_EQ(unit.DeviceCount(), 0u);
    EXPECT_EQ(unit.GetFTDeviceSerialNo(0), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(unit.Open_USB_Device_By_Serial_Number("ZI0001"), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(unit.SetFTBaudRate(), FT_INVALID_HANDLE);
    EXPECT_EQ(unit.GetFTQueueStatus(), FT_INVALID_HANDLE);
    EXPECT_EQ(unit.ReadFTDevice(1), 0u);
    EXPECT_EQ(unit.LastTransferStatus(), FT_INVALID_HANDLE);
    EXPECT_EQ(unit.CloseFTDevice(), FT_INVALID_HANDLE);
}

TEST(PortModule, EnumeratesAllTransportsOnceEachWithTheirFailures) {
    auto serial = std::make_shared<TFixedBackend>(
        std::vector<TPortEntry>{{FT_OK, "ZI0007", "RO-ZARUZOR IRE"}, {FT_OK, "FT12345", "USB Serial Converter"}});
    // The USB transport sees the first converter again and one it may not open.
    auto usb = std::make_shared<TFixedBackend>(std::vector<TPortEntry>{
        {FT_OK, "ZI0007", "RO-ZARUZOR IRE"}, {FT_DEVICE_NOT_OPENED, "", ""}, {FT_OK, "ZI0003", "ro-zaruzor ire"}});
    TD2XXUnit unit({serial, usb});
    ASSERT_EQ(unit.GetFTDeviceCount(), FT_OK);
    ASSERT_EQ(unit.DeviceCount(), 4u);
    const std::vector<std::pair<int, QByteArray>> serials = {
        {FT_OK, "ZI0007"}, {FT_OK, "FT12345"}, {FT_DEVICE_NOT_OPENED, ""}, {FT_OK, "ZI0003"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(unit.GetFTDeviceSerialNo(i), serials[size_t(i)].first) << i;
        if (serials[size_t(i)].first == FT_OK) {
            EXPECT_EQ(unit.ListedText(), serials[size_t(i)].second);
        }
    }
    ASSERT_EQ(unit.GetFTDeviceDescription(3), FT_OK);
    EXPECT_EQ(unit.ListedText(), "ro-zaruzor ire");
    EXPECT_EQ(unit.GetFTDeviceDescription(4), FT_DEVICE_NOT_FOUND);
}

TEST(PortModule, OpensByTheFirst49CharactersOfTheSerialNumber) {
    auto backend = std::make_shared<TFixedBackend>(std::vector<TPortEntry>{});
    TD2XXUnit unit({backend});
    const QByteArray serial = QByteArray("ZI") + QByteArray(58, '7');
    ASSERT_EQ(serial.size(), 60);
    EXPECT_EQ(unit.Open_USB_Device_By_Serial_Number(serial), FT_DEVICE_NOT_FOUND);
    ASSERT_EQ(backend->OpenedWith.size(), 1);
    EXPECT_EQ(backend->OpenedWith[0], serial.left(49));
    EXPECT_EQ(unit.SerialNumberBuffer(), serial.left(49));
}

TEST(PortModule, ReadWithNothingReceivedReturnsZeroAfterTheReadTimeout) {
    TSimulatedLink link(BuildTransferImage(TXxInformation()));
    ASSERT_EQ(link.Unit.Open_USB_Device_By_Serial_Number("ZI0001"), FT_OK);
    ASSERT_EQ(link.Unit.SetFTTimeouts(2000, 8000), FT_OK);
    const double start = link.Clock.Seconds();
    EXPECT_EQ(link.Unit.ReadFTDevice(1), 0u);
    EXPECT_EQ(link.Unit.LastTransferStatus(), FT_OK);
    EXPECT_NEAR(link.Clock.Seconds() - start, 2.0, 0.01);
}

TEST(SerialPorts, ParsesThePortsVariable) {
    const auto ports =
        TSerialPortBackend::ParsePortsVariable("/dev/pts/3:ZI0001:RO-ZARUZOR IRE; "
                                               "/dev/ttyS1:FT1:Desc:with:colons;broken;:ZI2:x;/dev/x::y;");
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].Path, "/dev/pts/3");
    EXPECT_EQ(ports[0].Serial, "ZI0001");
    EXPECT_EQ(ports[0].Description, "RO-ZARUZOR IRE");
    EXPECT_EQ(ports[1].Path, "/dev/ttyS1");
    EXPECT_EQ(ports[1].Description, "Desc:with:colons");
}

// A sysfs tree as the kernel lays it out (the tty's device link points at the tty node under
// the USB interface, whose parent is the USB device with its serial and product attributes), and
// a folder standing in for /dev.
struct TFakeSystem {
    QTemporaryDir Root;
    QDir Dir{Root.path()};
    QString SysfsTty() const { return Dir.filePath("class/tty"); }
    QString Dev() const { return Dir.filePath("dev"); }
    TFakeSystem() { Dir.mkpath("dev"); }

    void AddTty(const QString& name, const QString& usb, const QString& driver, const QByteArray& serial,
                const QByteArray& product) {
        const QString iface = QStringLiteral("devices/%1/%1:1.0").arg(usb);
        Dir.mkpath(iface + "/" + name);
        Dir.mkpath("drivers/" + driver);
        QFile::link(Dir.filePath("drivers/" + driver), Dir.filePath(iface + "/" + name + "/driver"));
        for (const auto& [file, value] :
             {std::pair{QStringLiteral("serial"), serial}, {QStringLiteral("product"), product}}) {
            QFile f(Dir.filePath(QStringLiteral("devices/%1/%2").arg(usb, file)));
            f.open(QIODevice::WriteOnly);
            f.write(value + "\n");
        }
        Dir.mkpath("class/tty/" + name);
        QFile::link(Dir.filePath(iface + "/" + name), Dir.filePath("class/tty/" + name + "/device"));
        QFile device(Dev() + "/" + name);
        device.open(QIODevice::WriteOnly);
    }
    // A link as the udev rule makes it: dev/tamvik-SERIAL -> target (relative to dev, as udev writes it).
    void AddLink(const QString& serial, const QString& target) { QFile::link(target, Dev() + "/tamvik-" + serial); }
};

TEST(SerialPorts, FindsFtdiSioPortsThroughSysfs) {
    TFakeSystem system;
    ASSERT_TRUE(system.Root.isValid());
    system.AddTty("ttyUSB1", "1-2", "ftdi_sio", "ZI0042", "RO-ZARUZOR IRE");
    system.AddTty("ttyUSB0", "1-1", "ftdi_sio", "FT99", "FT232R USB UART");
    system.AddTty("ttyACM0", "1-3", "cdc_acm", "ZI0005", "RO-ZARUZOR IRE");
    system.Dir.mkpath("class/tty/tty0");

    TSerialPortBackend backend(system.SysfsTty(), "/dev/pts/9:ZI0100:RO-ZARUZOR IRE", system.Dev());
    std::vector<TPortEntry> entries;
    backend.List(entries);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Serial, "FT99");
    EXPECT_EQ(entries[0].Description, "FT232R USB UART");
    EXPECT_EQ(entries[1].Serial, "ZI0042");
    EXPECT_EQ(entries[1].Description, "RO-ZARUZOR IRE");
    EXPECT_EQ(entries[2].Serial, "ZI0100");
    EXPECT_EQ(backend.Ports()[1].Path, system.Dev() + "/ttyUSB1");
}

// The udev rule's links find the instrument where sysfs does not show it; a device that sysfs
// lists already, a link whose device has gone and other names are not listed again.
TEST(SerialPorts, FindsTheUdevLinksAndListsEachDeviceOnce) {
    TFakeSystem system;
    ASSERT_TRUE(system.Root.isValid());
    TPty pty;
    system.AddTty("ttyUSB0", "1-1", "ftdi_sio", "ZI0042", "RO-ZARUZOR IRE");
    system.AddLink("ZI0042", "ttyUSB0");                    // the same converter as sysfs shows
    system.AddLink("ZI0077", pty.Path);                     // a converter that sysfs does not show
    system.AddLink("ZI0099", "ttyUSB7");                    // the device has gone
    system.AddLink("", "ttyUSB0");                          // no serial number in the name
    QFile::link(pty.Path, system.Dev() + "/serial-ZI0123"); // not the rule's name

    TSerialPortBackend backend(system.SysfsTty(), (pty.Path + ":ZI0500:x").toLatin1(), system.Dev());
    const std::vector<TSerialPortEntry> ports = backend.Ports();
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].Path, system.Dev() + "/ttyUSB0");
    EXPECT_EQ(ports[0].Serial, "ZI0042");
    EXPECT_EQ(ports[1].Path, system.Dev() + "/tamvik-ZI0077");
    EXPECT_EQ(ports[1].Serial, "ZI0077");
    EXPECT_EQ(ports[1].Description, "RO-ZARUZOR IRE");
    // A port named in the variable is the user's own choice and stays listed.
    EXPECT_EQ(ports[2].Serial, "ZI0500");

    // The instrument is opened through its link.
    TD2XXUnit unit({std::make_shared<TSerialPortBackend>(system.SysfsTty(), QByteArray(), system.Dev())});
    ASSERT_EQ(unit.Open_USB_Device_By_Serial_Number("ZI0077"), FT_OK);
    ASSERT_EQ(unit.SetFTTimeouts(2000, 1000), FT_OK);
    ASSERT_EQ(write(pty.Master, "\x55", 1), 1);
    EXPECT_EQ(unit.ReadFTDevice(1), 1u);
    EXPECT_EQ(unit.ReadBuffer()[0], 0x55);
    EXPECT_EQ(unit.CloseFTDevice(), FT_OK);
}

// The acknowledgement written just before the next block's transmit purge must reach the
// instrument. A pseudo-terminal drops the peer's unread bytes when the output is flushed, so
// a purge that flushes loses some of these bytes.
TEST(SerialPorts, PurgingTheTransmitSideKeepsBytesAlreadyWritten) {
    TPty pty;
    TD2XXUnit unit(
        {std::make_shared<TSerialPortBackend>("/nonexistent", (pty.Path + ":ZI0001:RO-ZARUZOR IRE").toLatin1())});
    ASSERT_EQ(unit.Open_USB_Device_By_Serial_Number("ZI0001"), FT_OK);
    ASSERT_EQ(unit.SetFTBaudRate(), FT_OK);
    ASSERT_EQ(unit.SetFTTimeouts(2000, 8000), FT_OK);
    const int count = 500;
    for (int i = 0; i < count; ++i) {
        unit.WriteBuffer()[0] = LinkProtocol::ACK;
        ASSERT_EQ(unit.WriteFTDevice(1), 1u);
        ASSERT_EQ(unit.PurgeFTTransmit(), FT_OK);
    }
    EXPECT_EQ(pty.ReadAll(2000, count), QByteArray(count, char(LinkProtocol::ACK)));
}

// A byte announced by the queue, then the cable is pulled: the read either still gets the byte or
// fails as a broken line, never "nothing and all is well" after waiting out its time-out.
TEST(SerialPorts, AHangUpAfterTheQueueQueryIsAnIoErrorOfTheRead) {
    auto pty = std::make_unique<TPty>();
    TD2XXUnit unit({std::make_shared<TSerialPortBackend>("/nonexistent", (pty->Path + ":ZI0001:x").toLatin1())});
    ASSERT_EQ(unit.Open_USB_Device_By_Serial_Number("ZI0001"), FT_OK);
    ASSERT_EQ(unit.SetFTTimeouts(2000, 1000), FT_OK);
    ASSERT_EQ(write(pty->Master, "\x55", 1), 1);
    unit.WaitFTReceive(1000);
    ASSERT_EQ(unit.GetFTQueueStatus(), FT_OK);
    ASSERT_EQ(unit.QueueCount(), 1u);
    pty.reset();
    const uint32_t received = unit.ReadFTDevice(1);
    EXPECT_TRUE(received == 1 || unit.LastTransferStatus() == FT_IO_ERROR)
        << received << " bytes, status " << unit.LastTransferStatus();
    EXPECT_EQ(unit.CloseFTDevice(), FT_OK);
}

TEST(SerialPorts, MovesBytesAndReportsAHangUpAsAnIoError) {
    auto pty = std::make_unique<TPty>();
    TD2XXUnit unit({std::make_shared<TSerialPortBackend>("/nonexistent", (pty->Path + ":ZI0001:x").toLatin1())});
    ASSERT_EQ(unit.Open_USB_Device_By_Serial_Number("ZI0001"), FT_OK);
    ASSERT_EQ(unit.SetFTTimeouts(50, 1000), FT_OK);
    ASSERT_EQ(write(pty->Master, "\x55\x02", 2), 2);
    unit.WaitFTReceive(1000);
    ASSERT_EQ(unit.GetFTQueueStatus(), FT_OK);
    EXPECT_EQ(unit.QueueCount(), 2u);
    EXPECT_EQ(unit.ReadFTDevice(2), 2u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(unit.ReadBuffer()), 2), QByteArray("\x55\x02"));
    // Nothing more: the read gives up after its time-out.
    EXPECT_EQ(unit.ReadFTDevice(1), 0u);
    EXPECT_EQ(unit.LastTransferStatus(), FT_OK);
    unit.WriteBuffer()[0] = 0xAA;
    EXPECT_EQ(unit.WriteFTDevice(1), 1u);
    EXPECT_EQ(pty->ReadAll(2000, 1), QByteArray("\xAA"));
    // The cable is pulled: the queue query fails at once.
    pty.reset();
    EXPECT_EQ(unit.GetFTQueueStatus(), FT_IO_ERROR);
    EXPECT_EQ(unit.CloseFTDevice(), FT_OK);
}
