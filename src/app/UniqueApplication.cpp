/*
 * Keeps one running instance per user and program home by means of a named local socket.
 * StartupCheck probes the name with Answers; when nobody answers, Listen creates the server,
 * removing a left-behind socket file once if needed. From then on, AcceptConnections gathers each
 * incoming connection's bytes until the peer disconnects, decodes them, queues the path and emits
 * MessageArrived. A later start calls HandOver, which writes one length-prefixed message and
 * disconnects; because the receiver decodes only at disconnection, one connection carries exactly
 * one message. TakeMessage then drains the queue in arrival order.
 */
#include "app/UniqueApplication.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include <memory>

#include <unistd.h>

namespace {
const QString kInstanceName = QStringLiteral("Tamvik 2.0");
// Only the probe in Answers uses this; HandOver takes its timeout from its caller.
constexpr int kConnectTimeoutMs = 1000;
} // namespace

TUniqueApplication::TUniqueApplication(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {}

TUniqueApplication::~TUniqueApplication() = default;

QString TUniqueApplication::InstanceServerName() { return InstanceServerName(qEnvironmentVariable("TAMVIK_HOME")); }

QString TUniqueApplication::InstanceServerName(const QString& programHome) {
    // The socket lives in the runtime folder when it is set and exists, otherwise in /tmp. The
    // file name carries the numeric user id, so two users on one machine get different sockets.
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QStringLiteral("/tmp");
    QString name = kInstanceName + QLatin1Char('-') + QString::number(::getuid());
    // A separate program home (tests, portable use) is a separate desktop instance.
    const QByteArray home = programHome.toLocal8Bit();
    // A non-empty home adds a dash and the first 12 hex digits of the SHA-1 of its local 8-bit
    // bytes, giving a name ending in the user id, a dash and 12 hex digits. An empty home adds
    // nothing.
    if (!home.isEmpty())
        name += QLatin1Char('-') +
                QString::fromLatin1(QCryptographicHash::hash(home, QCryptographicHash::Sha1).toHex().left(12));
    return dir + QLatin1Char('/') + name;
}

TUniqueApplication::TStartupResult TUniqueApplication::StartupCheck() {
    // Cleared first, so after a successful check ErrorText is empty.
    errorText_.clear();
    // Two tries: a start racing with another one may find the name taken by a server that was
    // not yet accepting when it tried to connect.
    TStartupResult result = TStartupResult::NoSocket;
    // A server that answers ends the loop with OtherInstance, and a successful listen ends it with
    // FirstInstance. Only NoSocket leads to the second try.
    for (int attempt = 0; attempt < 2 && result == TStartupResult::NoSocket; ++attempt)
        result = Answers() ? TStartupResult::OtherInstance : Listen();
    return result;
}

bool TUniqueApplication::Answers() const {
    // The probe is closed without a message: it is no hand-over.
    QLocalSocket probe;
    probe.connectToServer(serverName_);
    // A timeout, a missing socket file and a file with no server behind it all count as no answer.
    if (!probe.waitForConnected(kConnectTimeoutMs))
        return false;
    probe.abort();
    return true;
}

TUniqueApplication::TStartupResult TUniqueApplication::Listen() {
    // The unique_ptr deletes the server on every failure return; only a successful listen hands it
    // over to its QObject parent.
    auto server = std::make_unique<QLocalServer>(this);
    // Restricts access to the socket to the same user as this process.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(serverName_)) {
        const bool taken = server->serverError() == QAbstractSocket::AddressInUseError;
        if (taken) {
            // A socket file: either a server that has just begun to listen, or one left by a
            // program that was killed.
            if (Answers())
                return TStartupResult::OtherInstance;
            // Nobody answered, so the file is taken as left over and removed before one more
            // listen.
            QLocalServer::removeServer(serverName_);
        }
        // Any error other than AddressInUse fails without a second listen. With AddressInUse, the
        // error of the second listen is the one reported.
        if (!taken || !server->listen(serverName_)) {
            errorText_ = serverName_ + QStringLiteral(": ") + server->errorString();
            return TStartupResult::NoSocket;
        }
    }
    // server_ is set only here, so AcceptConnections is connected only after a successful listen.
    server_ = server.release();
    connect(server_, &QLocalServer::newConnection, this, &TUniqueApplication::AcceptConnections);
    return TStartupResult::FirstInstance;
}

void TUniqueApplication::AcceptConnections() {
    // Drains every pending connection, since one newConnection signal may stand for several.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // The buffer is shared by both lambdas and lives as long as either connection does.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            buffer->append(socket->readAll());
            // A buffer longer than the 4-byte header plus kMaxMessageBytes can never decode, so
            // reading stops and the connection is cut.
            if (buffer->size() > 4 + kMaxMessageBytes)
                socket->abort();
        });
        // The message counts as complete only when the sender disconnects. The final readAll picks
        // up bytes that readyRead has not yet delivered.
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

// An empty queue gives an empty QString, just like a handed-over empty path; only HasMessage tells
// the two apart.
QString TUniqueApplication::TakeMessage() { return messages_.isEmpty() ? QString() : messages_.dequeue(); }

bool TUniqueApplication::HandOver(const QString& fullPath, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray message = EncodeMessage(fullPath);
    // A partial write counts as failure, because the receiver would drop a message shorter than
    // its header announces.
    if (socket.write(message) != message.size())
        return false;
    // Waits until the whole message has left the local buffer; disconnecting earlier could cut it
    // short.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    }
    // The disconnection marks the end of the message for the receiver.
    socket.disconnectFromServer();
    // By now the message is fully written, so the outcome of this wait does not change the result.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

// For example, "a/b" is 3 UTF-8 bytes and encodes to 00 00 00 03 followed by the bytes of a, / and
// b, 7 bytes in all. An empty path gives just the four zero bytes.
QByteArray TUniqueApplication::EncodeMessage(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    QByteArray message(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(utf8.size()), message.data());
    return message + utf8;
}

std::optional<QString> TUniqueApplication::DecodeMessage(const QByteArray& bytes) {
    if (bytes.size() < 4)
        return std::nullopt;
    // With the 7 bytes above, length is 3 and bytes.size() - 4 is 3, so "a/b" is returned.
    // Trailing or missing bytes, or an announced length above 64 KiB, give nullopt.
    const quint32 length = qFromBigEndian<quint32>(bytes.constData());
    if (length > static_cast<quint32>(kMaxMessageBytes) || static_cast<qsizetype>(length) != bytes.size() - 4)
        return std::nullopt;
    return QString::fromUtf8(bytes.constData() + 4, static_cast<qsizetype>(length));
}
