#pragma once
#include <QByteArray>
#include <QObject>
#include <QQueue>
#include <QString>
#include <optional>

class QLocalServer;
class QLocalSocket;

// One Tamvik per user desktop. The first instance listens on a local socket named after the
// program ("Tamvik 2.0", made unique per user); a later start connects to it, hands over its
// command-line file and ends. One connection carries one message: the full path of one file,
// or nothing (the first instance then only comes to the foreground).
class TUniqueApplication : public QObject {
    Q_OBJECT
public:
    // Largest message the first instance accepts; anything longer is dropped.
    static constexpr qsizetype kMaxMessageBytes = 64 * 1024;

    explicit TUniqueApplication(QString serverName = InstanceServerName(), QObject* parent = nullptr);
    ~TUniqueApplication() override;

    // The socket name of this user (and of this program home, when TAMVIK_HOME is set).
    static QString InstanceServerName();
    // The same for the program home `programHome` (empty: the user's own).
    static QString InstanceServerName(const QString& programHome);

    enum class TStartupResult {
        FirstInstance, // this is the first instance and now listens for hand-overs
        OtherInstance, // another instance answers on the socket
        NoSocket,      // nobody answers, and the socket cannot be made (ErrorText says why)
    };
    // Start-up check. Only a server that answers means another instance; any other failure to
    // listen (a runtime folder whose path is too long for a socket, one that belongs to another
    // user) is NoSocket: the program then runs without hand-overs.
    TStartupResult StartupCheck();
    // Why the last start-up check found no socket to listen on: the socket name and the cause.
    QString ErrorText() const { return errorText_; }

    // Second instance: hands `fullPath` (may be empty) to the running instance. False when the
    // running instance could not be reached.
    bool HandOver(const QString& fullPath, int timeoutMs = 5000) const;

    // Messages received and not yet taken, oldest first.
    bool HasMessage() const { return !messages_.isEmpty(); }
    QString TakeMessage();

    // The wire form of one message: the length as four bytes (big-endian), then the path in
    // UTF-8. Decoding gives nothing for a message that is shorter or longer than announced.
    static QByteArray EncodeMessage(const QString& path);
    static std::optional<QString> DecodeMessage(const QByteArray& bytes);

signals:
    // A message has arrived (a file name or an empty one): come to the foreground.
    void MessageArrived();

private:
    void AcceptConnections();
    // True when a server answers on the socket name.
    bool Answers() const;
    TStartupResult Listen();

    QString serverName_;
    QLocalServer* server_ = nullptr;
    QQueue<QString> messages_;
    QString errorText_;
};
