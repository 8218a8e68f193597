#pragma once
#include <QString>

#include <functional>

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

// Copies everything of `in` to `out` (both from their start; `out` is cut to the copied size).
void CopyDescriptor(int in, int out);

// Creates a new empty file "<dir>/<prefix><unique hex digits><suffix>" (mode 0600), atomically
// reserved: no other caller gets the same name. Returns its full path.
QString ReserveUniqueFile(const QString& dir, const QString& prefix, const QString& suffix);

// Flushes a folder's entries (new names, renames) to the disk; best effort, because some file
// systems refuse to sync a folder.
void SyncDirectory(const QString& dir);

// Copies the file `from` over the existing file `to`.
void CopyFileContents(const QString& from, const QString& to);

// Writes a file so that `target` is, at every moment, either its old content (or absent when it
// did not exist) or the complete new one: `write` fills a temporary file in the target's folder,
// which is flushed to disk and then renamed over the target. The folder is flushed too.
void WriteFileAtomically(const QString& target, const std::function<void(int fd)>& write);

// Removes the temporary files that WriteFileAtomically leaves next to `target` when the program
// dies while writing. Call it only while nobody else can be writing the target (under its hold).
void RemoveStaleTempFiles(const QString& target);

// The path with its extension (after the last dot of the file name) replaced by `extension`
// (with its dot), or with `extension` appended when the name has none.
QString ChangeFileExt(const QString& path, const QString& extension);

// An exclusive, advisory hold (flock LOCK_EX | LOCK_NB) on an open descriptor of a file. Another
// holder of the same file, in this process or another, is refused. Released when the object goes.
class FileHold {
public:
    FileHold() = default;
    // Takes the hold; false when the file cannot be opened or someone else holds it.
    bool Acquire(const QString& path);
    void Release() { fd_.Reset(); }
    bool Held() const { return fd_.Valid(); }

private:
    Fd fd_;
};

} // namespace FileOps
