#include "jobdb/FileOps.h"

#include "common/AppError.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOps {
namespace {
[[noreturn]] void Fail(const QString& what) { throw EAppError(SystemReason(what, errno)); }

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

QString KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO (named pipe)");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("no regular file");
}

QString NotRegularText(const QString& path, mode_t mode) {
    return QStringLiteral("%1: not a job database file but %2").arg(path, KindOf(mode));
}

[[noreturn]] void FailNotRegular(const QString& path, mode_t mode) { throw EAppError(NotRegularText(path, mode)); }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the descriptor's file is the one the path names now.
bool NamesFile(const QString& path, int fd) {
    struct stat byPath {
    }, byFd{};
    return ::fstat(fd, &byFd) == 0 && ::stat(Native(path).constData(), &byPath) == 0 && SameFile(byPath, byFd);
}

void SyncOrFail(int fd, const QString& what) {
    if (::fsync(fd) != 0)
        Fail(what);
}

// A new file `to` with the content and permissions of the regular file `from`, flushed to disk.
// The copy is made under a temporary name and takes the name `to` only when it is complete, so
// that a program killed while copying never leaves a partial file under that name.
void CopyToNewFile(const QString& from, const QString& to) {
    Fd in = OpenRegularFile(from);
    struct stat st {};
    ::fstat(in.Get(), &st);
    const QFileInfo info(to);
    QByteArray temp = Native(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    Fd out(::mkostemp(temp.data(), O_CLOEXEC));
    if (!out.Valid())
        Fail(to);
    struct RemoveUnlessDone {
        QByteArray path;
        bool done = false;
        ~RemoveUnlessDone() {
            if (!done)
                ::unlink(path.constData());
        }
    } remove{temp};
    ::fchmod(out.Get(), st.st_mode & 07777);
    CopyDescriptor(in.Get(), out.Get());
    SyncOrFail(out.Get(), to);
    if (::rename(temp.constData(), Native(to).constData()) != 0)
        Fail(to);
    remove.done = true;
}

// Removes a file when the scope ends, whichever way it ends.
struct RemoveOnExit {
    QByteArray path;
    ~RemoveOnExit() {
        if (!path.isEmpty())
            ::unlink(path.constData());
    }
};
} // namespace

QString InUseMessage() { return QStringLiteral("Adatok blokkolva (HASZNÁLATBAN)!"); }

QString SystemReason(const QString& path, int error) {
    if (error == ENOENT && path.contains(QChar::ReplacementCharacter))
        return QStringLiteral("%1: the file name is not valid UTF-8 and cannot be used; rename the file").arg(path);
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

namespace {
// OpenRegularFile without throwing: 0 and the descriptor in `fd`, or the system error, or -1 with
// the file's mode in `mode` when it is no regular file.
int TryOpenRegular(const QString& path, int flags, Fd& fd, mode_t& mode) {
    fd = Fd(::open(Native(path).constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid())
        return errno;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode)) {
        mode = st.st_mode;
        fd.Reset();
        return -1;
    }
    // Reads and writes of a regular file wait as usual.
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return 0;
}
} // namespace

Fd OpenRegularFile(const QString& path, int flags) {
    Fd fd;
    mode_t mode = 0;
    const int error = TryOpenRegular(path, flags, fd, mode);
    if (error < 0)
        FailNotRegular(path, mode);
    if (error > 0)
        throw EAppError(SystemReason(path, error));
    return fd;
}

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

namespace {
ssize_t KernelCopy(int in, int out, size_t length) { return ::copy_file_range(in, nullptr, out, nullptr, length, 0); }
std::atomic<KernelCopyFunction> kernelCopyFunction{&KernelCopy};
} // namespace

void SetKernelCopyFunction(KernelCopyFunction copy) { kernelCopyFunction.store(copy ? copy : &KernelCopy); }

void CopyDescriptor(int in, int out) {
    // A file that is empty already (a new working copy or temporary file) is not cut: on some
    // file systems (ext4) cutting a file to nothing makes its close write all of its new content
    // to the disk at once, which a copy that needs no flush (or flushes it itself) does not want.
    struct stat st {};
    if (::fstat(out, &st) != 0 || (st.st_size != 0 && ::ftruncate(out, 0) != 0) || ::lseek(out, 0, SEEK_SET) < 0 ||
        ::lseek(in, 0, SEEK_SET) < 0)
        Fail(QStringLiteral("copy"));
    bool kernelCopy = true;
    const KernelCopyFunction copy = kernelCopyFunction.load();
    static thread_local char buffer[1 << 16];
    for (;;) {
        ssize_t n = -1;
        if (kernelCopy) {
            n = copy(in, out, 1 << 30);
            // A refusal, and also the end: the end is confirmed by a read, since some kernels
            // report nothing copied for files they cannot copy between.
            if (n == 0 || (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))) {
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

QString ReserveUniqueFile(const QString& dir, const QString& prefix, const QString& suffix, FileHold* hold) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString hex =
            QString::number(QRandomGenerator::global()->generate(), 16).toUpper().rightJustified(8, QLatin1Char('0'));
        const QString name = dir + QLatin1Char('/') + prefix + hex + suffix;
        Fd fd(::open(Native(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!fd.Valid()) {
            if (errno != EEXIST)
                Fail(name);
            continue;
        }
        if (!hold)
            return name;
        // A cleanup in another process may have taken the unheld new file away before the hold
        // was taken: then the next name is tried.
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 && NamesFile(name, fd.Get())) {
            hold->Adopt(std::move(fd));
            return name;
        }
    }
    errno = EEXIST;
    Fail(dir);
}

void CopyFileContents(const QString& from, const QString& to) {
    Fd in = OpenRegularFile(from);
    Fd out(::open(Native(to).constData(), O_WRONLY | O_CLOEXEC));
    if (!out.Valid())
        Fail(to);
    CopyDescriptor(in.Get(), out.Get());
}

void WriteFileAtomically(const QString& target, const std::function<void(int fd)>& write, FileHold* newHold) {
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
    // The new file is held before anyone can reach it under the target's name.
    if (newHold && ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        Fail(target);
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
    SyncOrFail(fd.Get(), target);
    if (!newHold && ::close(fd.Release()) != 0)
        Fail(target);
    if (::rename(pattern.constData(), Native(target).constData()) != 0)
        Fail(target);
    remove.armed = false;
    if (newHold)
        newHold->Adopt(std::move(fd));
    SyncDirectory(dir);
}

QString ResolveLinks(const QString& path) {
    QByteArray current = Native(QFileInfo(path).absoluteFilePath());
    // As many steps as the system follows itself before it gives up with ELOOP.
    for (int step = 0; step < 40; ++step) {
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(current.constData(), buffer, sizeof buffer);
        if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer))
            break;
        QByteArray next(buffer, n);
        if (!next.startsWith('/'))
            next = current.left(current.lastIndexOf('/') + 1) + next;
        current = next;
    }
    return QFile::decodeName(current);
}

bool HasForeignLog(const QString& path) {
    struct stat st {};
    return ::lstat(Native(path + QStringLiteral("-wal")).constData(), &st) == 0 ||
           ::lstat(Native(path + QStringLiteral("-shm")).constData(), &st) == 0;
}

void CheckWritable(const QString& path) {
    struct stat st {};
    if (::stat(Native(path).constData(), &st) != 0) {
        if (errno == ENOENT)
            return;
        Fail(path);
    }
    if (!S_ISREG(st.st_mode))
        FailNotRegular(path, st.st_mode);
    // The permission bits count for every user: the system would let root replace the file.
    if ((st.st_mode & 0222) == 0)
        throw EAppError(QStringLiteral("%1: the file is read-only (mode %2); it is left unchanged")
                            .arg(path, QString::number(st.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0'))));
    if (::access(Native(path).constData(), W_OK) != 0)
        Fail(path);
}

void SaveHeldFile(const QString& target, FileHold& hold, const std::function<void(int fd)>& write) {
    // A name that reached the program with replacement characters would create another file.
    if (target.contains(QChar::ReplacementCharacter))
        throw EAppError(SystemReason(target, ENOENT));
    if (HasForeignLog(target))
        throw EAppError(InUseMessage());
    CheckWritable(target);
    const QString backup = ChangeFileExt(target, QStringLiteral(".~bak"));
    // A backup left by an earlier save that did not end may be the only complete content.
    RecoverInterruptedSave(target);
    struct stat st {};
    if (::stat(Native(target).constData(), &st) != 0) {
        if (errno != ENOENT)
            Fail(target);
        WriteFileAtomically(target, write, &hold);
        return;
    }
    // The file at the path now is the one written: it must be the held one.
    struct stat held {};
    if (!hold.Held() || ::fstat(hold.Descriptor(), &held) != 0 || !SameFile(held, st)) {
        FileHold fresh;
        if (!fresh.Acquire(target))
            throw EAppError(fresh.Refusal());
        hold = std::move(fresh);
    }
    if (st.st_nlink <= 1) {
        // The backup is a second name of the old file (a copy where the file system has no
        // links); the file itself keeps its old content until the new one replaces it whole.
        if (::link(Native(target).constData(), Native(backup).constData()) != 0)
            CopyToNewFile(target, backup);
        RemoveOnExit removeBackup{Native(backup)};
        WriteFileAtomically(target, write, &hold);
        return;
    }
    // Several names: the same file is written, after a full copy of its old content.
    CopyToNewFile(target, backup);
    Fd out = OpenRegularFile(target, O_WRONLY);
    if (!NamesFile(target, hold.Descriptor()) || !NamesFile(target, out.Get()))
        throw EAppError(InUseMessage());
    try {
        write(out.Get());
        SyncOrFail(out.Get(), target);
    } catch (const EAppError& e) {
        try {
            Fd in = OpenRegularFile(backup);
            CopyDescriptor(in.Get(), out.Get());
            SyncOrFail(out.Get(), target);
        } catch (const EAppError&) {
            throw EAppError(e.message() + QStringLiteral("; the old content is kept in ") + backup);
        }
        ::unlink(Native(backup).constData());
        throw;
    }
    ::unlink(Native(backup).constData());
}

bool RecoverInterruptedSave(const QString& target) {
    const QString backup = ChangeFileExt(target, QStringLiteral(".~bak"));
    struct stat kept {};
    if (::lstat(Native(backup).constData(), &kept) != 0 || !S_ISREG(kept.st_mode))
        return false;
    struct stat now {};
    if (::stat(Native(target).constData(), &now) != 0) {
        // Without the file the backup is no part of a save: it is left alone.
        return false;
    }
    // The backup is another name of the file itself (a replacing save cut before the new file
    // took its place), or the file has one name and was replaced whole: the file is complete.
    if (SameFile(kept, now) || now.st_nlink <= 1) {
        ::unlink(Native(backup).constData());
        return false;
    }
    // The file has several names and was being written in place when the save was cut: its
    // content may be partly new. The backup is complete (it takes its name only when it is), so
    // the content before that save is put back, and the file stays the same file.
    Fd in = OpenRegularFile(backup);
    Fd out = OpenRegularFile(target, O_WRONLY);
    CopyDescriptor(in.Get(), out.Get());
    SyncOrFail(out.Get(), target);
    ::unlink(Native(backup).constData());
    return true;
}

void RemoveStaleTempFiles(const QString& target) {
    const QFileInfo info(target);
    QDir dir(info.absolutePath());
    // The new content's temporary file, and the backup's while it was being copied.
    const QString backupName = QFileInfo(ChangeFileExt(target, QStringLiteral(".~bak"))).fileName();
    const QStringList patterns{QStringLiteral(".") + info.fileName() + QStringLiteral(".??????"),
                               QStringLiteral(".") + backupName + QStringLiteral(".??????")};
    for (const QString& name : dir.entryList(patterns, QDir::Files | QDir::Hidden | QDir::System))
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
    refusal_.clear();
    refusedInUse_ = false;
    refusalError_ = 0;
    if (Held())
        return true;
    for (int attempt = 0; attempt < 16; ++attempt) {
        Fd fd;
        mode_t mode = 0;
        if (const int error = TryOpenRegular(path, 0, fd, mode); error != 0) {
            refusalError_ = error > 0 ? error : 0;
            refusal_ = error > 0 ? SystemReason(path, error) : NotRegularText(path, mode);
            return false;
        }
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            refusedInUse_ = error == EWOULDBLOCK;
            refusalError_ = refusedInUse_ ? 0 : error;
            refusal_ = refusedInUse_ ? InUseMessage() : SystemReason(path, error);
            return false;
        }
        // A holder that saves renames its new, held file over the old one: a hold taken on the
        // old file after that belongs to no name. Then the file now at the path is tried.
        if (NamesFile(path, fd.Get())) {
            fd_ = std::move(fd);
            return true;
        }
    }
    refusedInUse_ = true;
    refusal_ = InUseMessage();
    return false;
}

} // namespace FileOps
