#include "jobdb/FileOps.h"

#include "common/AppError.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOps {
namespace {
[[noreturn]] void Fail(const QString& what) {
    throw EAppError(what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
}

QByteArray Native(const QString& path) { return QFile::encodeName(path); }
} // namespace

void SyncDirectory(const QString& dir) {
    Fd fd(::open(Native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid())
        ::fsync(fd.Get()); // best effort: some file systems refuse to sync a folder
}

void Fd::Reset() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void CopyDescriptor(int in, int out) {
    if (::ftruncate(out, 0) != 0 || ::lseek(out, 0, SEEK_SET) < 0 || ::lseek(in, 0, SEEK_SET) < 0)
        Fail(QStringLiteral("copy"));
    bool kernelCopy = true;
    static thread_local char buffer[1 << 16];
    for (;;) {
        ssize_t n = -1;
        if (kernelCopy) {
            n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
        } else {
            n = ::read(in, buffer, sizeof buffer);
            for (ssize_t done = 0; n > 0 && done < n;) {
                const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
                if (w < 0 && errno != EINTR)
                    Fail(QStringLiteral("copy"));
                if (w > 0)
                    done += w;
            }
        }
        if (n == 0)
            return;
        if (n < 0 && errno != EINTR)
            Fail(QStringLiteral("copy"));
    }
}

QString ReserveUniqueFile(const QString& dir, const QString& prefix, const QString& suffix) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString hex =
            QString::number(QRandomGenerator::global()->generate(), 16).toUpper().rightJustified(8, QLatin1Char('0'));
        const QString name = dir + QLatin1Char('/') + prefix + hex + suffix;
        Fd fd(::open(Native(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd.Valid())
            return name;
        if (errno != EEXIST)
            Fail(name);
    }
    errno = EEXIST;
    Fail(dir);
}

void CopyFileContents(const QString& from, const QString& to) {
    Fd in(::open(Native(from).constData(), O_RDONLY | O_CLOEXEC));
    if (!in.Valid())
        Fail(from);
    Fd out(::open(Native(to).constData(), O_WRONLY | O_CLOEXEC));
    if (!out.Valid())
        Fail(to);
    CopyDescriptor(in.Get(), out.Get());
}

void WriteFileAtomically(const QString& target, const std::function<void(int fd)>& write) {
    const QFileInfo info(target);
    const QString dir = info.absolutePath();
    // The name pattern is the one RemoveStaleTempFiles looks for.
    QByteArray pattern = Native(dir + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    Fd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd.Valid())
        Fail(target);
    struct RemoveTemp {
        QByteArray path;
        bool armed = true;
        ~RemoveTemp() {
            if (armed)
                ::unlink(path.constData());
        }
    } remove{pattern};
    // The new file gets the old one's permissions, or the usual ones of a new file.
    struct stat st {};
    mode_t mode = 0666;
    if (::stat(Native(target).constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    ::fchmod(fd.Get(), mode);
    write(fd.Get());
    if (::fsync(fd.Get()) != 0)
        Fail(target);
    if (::close(fd.Release()) != 0)
        Fail(target);
    if (::rename(pattern.constData(), Native(target).constData()) != 0)
        Fail(target);
    remove.armed = false;
    SyncDirectory(dir);
}

void RemoveStaleTempFiles(const QString& target) {
    const QFileInfo info(target);
    QDir dir(info.absolutePath());
    const QString prefix = QStringLiteral(".") + info.fileName() + QStringLiteral(".");
    for (const QString& name : dir.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

QString ChangeFileExt(const QString& path, const QString& extension) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return path.left(dot) + extension;
    return path + extension;
}

bool FileHold::Acquire(const QString& path) {
    if (Held())
        return true;
    Fd fd(::open(Native(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid())
        return false;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    fd_ = std::move(fd);
    return true;
}

} // namespace FileOps
