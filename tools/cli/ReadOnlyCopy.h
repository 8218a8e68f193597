#pragma once
#include "jobdb/DbConnection.h"
#include "jobdb/FileOps.h"

#include <QString>
#include <memory>

// A job database read through a working copy: the file is held while it is copied and is only
// read; the copy is connected and removed again when the object goes. Throws EAppError with the
// program's message when the file is missing, in use, no regular file or no job database.
class ReadOnlyCopy {
public:
    explicit ReadOnlyCopy(const QString& file);
    ~ReadOnlyCopy();
    ReadOnlyCopy(const ReadOnlyCopy&) = delete;
    ReadOnlyCopy& operator=(const ReadOnlyCopy&) = delete;

    DbConnection& Connection() { return *connection_; }

private:
    FileOps::FileHold hold_;
    FileOps::FileHold workHold_; // tells a cleanup at another start that the copy is in use
    QString work_;
    std::unique_ptr<DbConnection> connection_;
};
