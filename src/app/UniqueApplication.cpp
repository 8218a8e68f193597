#include "app/UniqueApplication.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include <unistd.h>

namespace {
const QString kInstanceName = QStringLiteral("Tamvik 2.0");
constexpr int kConnectTimeoutMs = 1000;
} // namespace

TUniqueApplication::TUniqueApplication(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {}

TUniqueApplication::~TUniqueApplication() = default;

QString TUniqueApplication::InstanceServerName() {
    return InstanceServerName(qEnvironmentVariable("TAMVIK_HOME"));
}

QString TUniqueApplication::InstanceServerName(const QString& programHome) {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QStringLiteral("/tmp");
    QString name = kInstanceName + QLatin1Char('-') + QString::number(::getuid());
    // A separate program home (tests, portable use) is a separate desktop instance.
    const QByteArray home = programHome.toLocal8Bit();
    if (!home.isEmpty())
        name += QLatin1Char('-') +
                QString::fromLatin1(QCryptographicHash::hash(home, QCryptographicHash::Sha1).toHex().left(12));
    return dir + QLatin1Char('/') + name;
}

bool TUniqueApplication::StartupCheck() {
    // Two tries: a start racing with another one may find the name taken by a server that was
    // not yet accepting when it tried to connect.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QLocalSocket probe;
        probe.connectToServer(serverName_);
        if (probe.waitForConnected(kConnectTimeoutMs)) {
            // Another instance listens. Close without a message: the hand-over follows.
            probe.abort();
            return false;
        }
        if (Listen())
            return true;
    }
    return false;
}

bool TUniqueApplication::Listen() {
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(serverName_)) {
        if (server->serverError() != QAbstractSocket::AddressInUseError) {
            delete server;
            return false;
        }
        // A socket file without a server behind it: left by a program that was killed.
        QLocalSocket probe;
        probe.connectToServer(serverName_);
        if (probe.waitForConnected(kConnectTimeoutMs)) {
            probe.abort();
            delete server;
            return false;
        }
        QLocalServer::removeServer(serverName_);
        if (!server->listen(serverName_)) {
            delete server;
            return false;
        }
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &TUniqueApplication::AcceptConnections);
    return true;
}

void TUniqueApplication::AcceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > 4 + kMaxMessageBytes)
                socket->abort();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            socket->deleteLater();
            const std::optional<QString> path = DecodeMessage(*buffer);
            if (!path)
                return; // a message cut short is dropped
            messages_.enqueue(*path);
            emit MessageArrived();
        });
    }
}

QString TUniqueApplication::TakeMessage() {
    return messages_.isEmpty() ? QString() : messages_.dequeue();
}

bool TUniqueApplication::HandOver(const QString& fullPath, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray message = EncodeMessage(fullPath);
    if (socket.write(message) != message.size())
        return false;
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

QByteArray TUniqueApplication::EncodeMessage(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    QByteArray message(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(utf8.size()), message.data());
    return message + utf8;
}

std::optional<QString> TUniqueApplication::DecodeMessage(const QByteArray& bytes) {
    if (bytes.size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(bytes.constData());
    if (length > static_cast<quint32>(kMaxMessageBytes) ||
        static_cast<qsizetype>(length) != bytes.size() - 4)
        return std::nullopt;
    return QString::fromUtf8(bytes.constData() + 4, static_cast<qsizetype>(length));
}
