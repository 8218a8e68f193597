/*
 * Gives read-only access to a job database through a temporary copy made while the original is
 * held. If copying, connecting or checking fails, the constructor removes the copy and rethrows.
 * The destructor closes the connection before it removes the copy and its journal.
 */
#include "ReadOnlyCopy.h"

#include "jobdb/JobDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ReadOnlyCopy::ReadOnlyCopy(const QString& file) {
    HoldJobDatabaseFile(hold_, file);
    work_ = FileOps::ReserveUniqueFile(QDir::tempPath(), QStringLiteral("TV"), QStringLiteral(".tmp"), &workHold_);
    try {
        FileOps::CopyFileContents(file, work_);
        connection_ = std::make_unique<DbConnection>(work_);
        CheckJobDatabase(*connection_);
    } catch (...) {
        connection_.reset();
        QFile::remove(work_);
        throw;
    }
}

ReadOnlyCopy::~ReadOnlyCopy() {
    connection_.reset();
    QFile::remove(work_);
    QFile::remove(work_ + QStringLiteral("-journal"));
}
