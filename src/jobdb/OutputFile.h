#pragma once
// A file that Tamvik writes at a path the user named (a PDF, a transfer image, an export): the
// path is checked before any work starts, and the file is written beside its place and renamed
// into it, so the path holds either its old content or the complete new one.
#include "common/AppError.h"
#include "jobdb/FileOps.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// An output path that is refused to protect what is there: the input file itself, a file that a
// Tamvik window or command holds, a job database, something that is not a plain file. Whoever
// asked for the write may let the user insist (the cli's --force).
class EOutputRefused : public EAppError {
public:
    using EAppError::EAppError;
};

class TOutputFile {
public:
    // Checks `path` as an output: its folder must exist and be writable (EAppError naming the
    // system's reason otherwise), and an existing file there must be none of the protected ones
    // (EOutputRefused) unless `force`. `inputs` are the files the command reads. A symbolic link
    // is followed: its target gets the new content and the link stays. An existing file is held
    // from now on, as a job database window holds its file, so no Tamvik opens it meanwhile.
    TOutputFile(const QString& path, const QStringList& inputs = {}, bool force = false);

    // The path that is written: the named one, or the target of the link it names.
    const QString& Path() const { return path_; }

    // Called after the content is written and before it replaces the file; throwing there (for
    // example when the user interrupted the command) leaves the file as it was.
    void SetAbortCheck(std::function<void()> check) { abortCheck_ = std::move(check); }

    // Writes the file: `write` fills the new content through the descriptor of a temporary file
    // beside the path, which is then renamed into place. The checks run again first when a file
    // has appeared at the path or been replaced since the construction. On any failure the file
    // keeps its old content and the temporary file is gone.
    void Write(const std::function<void(int fd)>& write);
    void Write(const QByteArray& content);

    // Whether `path` is a job database, recognised by its content (the database header and the
    // job database's SysInfo table). A database file whose tables cannot be read counts as one.
    static bool IsJobDatabase(const QString& path);

private:
    void Check();

    QString path_;
    QStringList inputs_;
    bool force_;
    std::function<void()> abortCheck_;
    FileOps::FileHold hold_;
    // The file that was checked: device and inode, (0, 0) when there was none.
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
};
