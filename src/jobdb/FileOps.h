#pragma once
#include <QString>

#include <functional>

#include <sys/types.h>

// File operations of the job database lifecycle, on POSIX descriptors. Failures throw EAppError
// with the system's reason.
namespace FileOps {

// An open descriptor, closed when the object goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& other) noexcept : fd_(other.Release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = other.Release();
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset();

private:
    int fd_ = -1;
};

class FileHold;

// The message of a file that another window or program holds.
QString InUseMessage();

// The reason a call on `path` failed with the system error `error`: the path and the system's
// error text. A name that the system does not know because it was not valid UTF-8 (it reached
// the program with replacement characters) says so instead of "No such file".
QString SystemReason(const QString& path, int error);

// Opens an existing file for reading (`flags` may add O_WRONLY/O_RDWR in place of O_RDONLY)
// without blocking: a FIFO or a device never stalls the open. Accepts regular files only and
// throws EAppError naming the cause otherwise.
Fd OpenRegularFile(const QString& path, int flags = 0);

// Copies everything of `in` to `out` (both from their start; `out` is cut to the copied size).
// The kernel copies (copy_file_range: no round trip through the program, shared blocks where the
// file system offers them); where the kernel or the file system refuses (EXDEV, ENOSYS,
// EOPNOTSUPP, EINVAL) the rest is read and written. Short copies go on until the end.
void CopyDescriptor(int in, int out);

// The kernel's copy of up to `length` bytes between the descriptors' positions, as
// copy_file_range: the bytes copied, 0 at the end, -1 with errno. Tests put a refusing one in
// place; null restores the kernel's.
using KernelCopyFunction = ssize_t (*)(int in, int out, size_t length);
void SetKernelCopyFunction(KernelCopyFunction copy);

// Creates a new empty file "<dir>/<prefix><unique hex digits><suffix>" (mode 0600), atomically
// reserved: no other caller gets the same name. Returns its full path. With `hold`, the new file
// is held from its creation on (a cleanup in another process then knows it is in use).
QString ReserveUniqueFile(const QString& dir, const QString& prefix, const QString& suffix, FileHold* hold = nullptr);

// Flushes a folder's entries (new names, renames) to the disk; best effort, because some file
// systems refuse to sync a folder.
void SyncDirectory(const QString& dir);

// Copies the regular file `from` over the existing file `to`.
void CopyFileContents(const QString& from, const QString& to);

// Writes a file so that `target` is, at every moment, either its old content (or absent when it
// did not exist) or the complete new one: `write` fills a temporary file in the target's folder,
// which is flushed to disk and then renamed over the target. The folder is flushed too.
// With `newHold`, the temporary file is held before it is renamed into place, and the hold moves
// to `newHold` once it is (releasing what `newHold` held before): the target is never free.
void WriteFileAtomically(const QString& target, const std::function<void(int fd)>& write, FileHold* newHold = nullptr);

// The file that `path` names once symbolic links are followed (absolute). Writing goes there, so
// that a link stays a link and its target gets the content.
QString ResolveLinks(const QString& path);

// True when another database program has the file open in write-ahead-log mode (or left its log
// behind): a "-wal" or "-shm" file lies beside it. Replacing the file then would leave that log
// beside the new file, which would be read as part of it.
bool HasForeignLog(const QString& path);

// Throws EAppError with the reason when an existing `path` may not be replaced: the file is
// read-only (no write permission bits, checked also for root) or the user may not write it.
void CheckWritable(const QString& path);

// Writes new content into the job database file `target` that `hold` holds (or that does not
// exist yet; `hold` then holds the new file). The hold never lapses. The old content is kept as
// "<target without extension>.~bak" until the new content is complete. A file with a single
// name is replaced whole through WriteFileAtomically; a file with several hard links is written
// in place after a full backup copy, so that it stays the same file under all its names, and is
// put back from that copy when writing fails. Throws EAppError with the reason; `target` then
// keeps its old content. A name that was not valid UTF-8 (it holds replacement characters) is
// refused, because writing it would create a file of another name.
void SaveHeldFile(const QString& target, FileHold& hold, const std::function<void(int fd)>& write);

// Finishes a save of `target` that the program did not end (killed, power lost): a backup left
// beside a file with several names means the file was being written in place and may hold part
// of the new content; its content before that save is put back from the backup. Any other
// leftover backup is removed. Returns whether the content was put back. Call it only under the
// target's hold.
bool RecoverInterruptedSave(const QString& target);

// Removes the temporary files that WriteFileAtomically leaves next to `target` when the program
// dies while writing. Call it only while nobody else can be writing the target (under its hold).
void RemoveStaleTempFiles(const QString& target);

// The path with its extension (after the last dot of the file name) replaced by `extension`
// (with its dot), or with `extension` appended when the name has none.
QString ChangeFileExt(const QString& path, const QString& extension);

// An exclusive, advisory hold (flock LOCK_EX | LOCK_NB) on an open descriptor of a file. Another
// holder of the same file, in this process or another, is refused. Released when the object goes.
// The hold belongs to the file (its inode), not to its name: a file renamed over the held one is
// a new, unheld file, which is why a holder that replaces its file holds the new one first.
class FileHold {
public:
    FileHold() = default;
    // Takes the hold; false when the file cannot be opened, is no regular file or someone else
    // holds it (Refusal() then says why). Holds the file that the path names when the hold is
    // taken, also when the file was replaced in the meantime.
    bool Acquire(const QString& path);
    // Takes over a descriptor whose file this process has just locked.
    void Adopt(Fd fd) { fd_ = std::move(fd); }
    void Release() { fd_.Reset(); }
    bool Held() const { return fd_.Valid(); }
    int Descriptor() const { return fd_.Get(); }
    // Why the last Acquire failed: InUseMessage() when another holder has the file, else the
    // system's reason.
    const QString& Refusal() const { return refusal_; }
    bool RefusedInUse() const { return refusedInUse_; }
    // The system error of the last refusal (ENOENT for a missing file); 0 for a file that is in
    // use or no regular file.
    int RefusalError() const { return refusalError_; }

private:
    Fd fd_;
    QString refusal_;
    bool refusedInUse_ = false;
    int refusalError_ = 0;
};

} // namespace FileOps
