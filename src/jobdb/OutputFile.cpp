#include "jobdb/OutputFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kBlocked = QStringLiteral("Adatok blokkolva (HASZNÁLATBAN)!");

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString NotWritable(const QString& path, int error) {
    return QStringLiteral("A fájl nem írható: %1 (%2)").arg(path, SystemText(error));
}

// The path itself, or the file a symbolic link at the path ends in.
QString Resolved(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    return info.exists() ? info.canonicalFilePath() : QFileInfo(info.symLinkTarget()).absoluteFilePath();
}

void WriteAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EAppError(QStringLiteral("write: ") + SystemText(errno));
        data += n;
        size -= n;
    }
}
} // namespace

TOutputFile::TOutputFile(const QString& path, const QStringList& inputs, bool force)
    : path_(Resolved(path)), inputs_(inputs), force_(force) {
    Check();
}

void TOutputFile::Check() {
    hold_.Release();
    device_ = inode_ = 0;
    const QString dir = QFileInfo(path_).absolutePath();
    struct stat st {};
    if (::stat(Native(dir).constData(), &st) != 0)
        throw EAppError(NotWritable(path_, errno));
    if (!S_ISDIR(st.st_mode))
        throw EAppError(NotWritable(path_, ENOTDIR));
    if (::access(Native(dir).constData(), W_OK | X_OK) != 0)
        throw EAppError(NotWritable(path_, errno));

    const QByteArray target = Native(path_);
    if (::stat(target.constData(), &st) != 0) {
        if (errno != ENOENT)
            throw EAppError(NotWritable(path_, errno));
        return; // a new file
    }
    if (S_ISDIR(st.st_mode))
        throw EAppError(NotWritable(path_, EISDIR));
    device_ = st.st_dev;
    inode_ = st.st_ino;
    auto refuse = [this](const QString& message) {
        if (!force_)
            throw EOutputRefused(message);
    };
    if (!S_ISREG(st.st_mode)) {
        // Not opened at all: opening a FIFO would wait for a writer.
        refuse(QStringLiteral("A kimeneti fájl nem közönséges fájl: %1").arg(path_));
        return;
    }
    for (const QString& input : inputs_) {
        struct stat in {};
        if (::stat(Native(input).constData(), &in) == 0 && in.st_dev == st.st_dev && in.st_ino == st.st_ino) {
            // Not held here: the command holds it as its input.
            refuse(QStringLiteral("A kimeneti fájl azonos a bemeneti fájllal: %1").arg(path_));
            return;
        }
    }
    if (::access(target.constData(), R_OK) != 0) {
        // What it holds cannot be seen, so it cannot be told apart from a job database.
        refuse(NotWritable(path_, errno));
        return;
    }
    if (!hold_.Acquire(path_))
        refuse(QStringLiteral("%1 (%2)").arg(kBlocked, path_));
    if (IsJobDatabase(path_))
        refuse(QStringLiteral("A kimeneti fájl egy adatbank: %1").arg(path_));
    if (::access(target.constData(), W_OK) != 0)
        refuse(NotWritable(path_, errno));
}

void TOutputFile::Write(const std::function<void(int fd)>& write) {
    struct stat st {};
    const bool exists = ::stat(Native(path_).constData(), &st) == 0;
    const bool same = exists ? (st.st_dev == device_ && st.st_ino == inode_) : (device_ == 0 && inode_ == 0);
    if (!same)
        Check();
    FileOps::WriteFileAtomically(path_, [&](int fd) {
        write(fd);
        if (abortCheck_)
            abortCheck_();
    });
}

void TOutputFile::Write(const QByteArray& content) {
    Write([&](int fd) { WriteAll(fd, content.constData(), content.size()); });
}

bool TOutputFile::IsJobDatabase(const QString& path) {
    static const char kHeader[] = "SQLite format 3"; // with its terminating zero: 16 bytes
    {
        FileOps::Fd fd(::open(Native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        char header[sizeof kHeader] = {};
        if (!fd.Valid() || ::read(fd.Get(), header, sizeof header) != ssize_t(sizeof header) ||
            std::memcmp(header, kHeader, sizeof header) != 0)
            return false;
    }
    // The file may belong to another program and be in use: it is read as an unchanging file,
    // without locks, journals or logs, so nothing of it is touched. (The engine layer's
    // connection opens for writing and would recover another program's journal.)
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(path, "/") + "?immutable=1";
    sqlite3* db = nullptr;
    struct Close {
        sqlite3*& db;
        ~Close() { sqlite3_close_v2(db); }
    } close{db};
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        return true;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "select count(*) from sqlite_master where type = 'table' and lower(name) = 'sysinfo'",
                           -1, &statement, nullptr) != SQLITE_OK)
        return true;
    const bool found = sqlite3_step(statement) != SQLITE_ROW || sqlite3_column_int(statement, 0) > 0;
    sqlite3_finalize(statement);
    return found;
}
