#include "ReadOnlyCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ReadOnlyCopy::ReadOnlyCopy(const QString& file) {
    if (!QFileInfo::exists(file))
        throw EAppError(QStringLiteral("%1: no such file").arg(file));
    if (!hold_.Acquire(file))
        throw EAppError(QStringLiteral("Adatok blokkolva (HASZNÁLATBAN)!"));
    work_ = FileOps::ReserveUniqueFile(QDir::tempPath(), QStringLiteral("TV"), QStringLiteral(".tmp"));
    try {
        FileOps::CopyFileContents(file, work_);
        connection_ = std::make_unique<DbConnection>(work_);
    } catch (...) {
        QFile::remove(work_);
        throw;
    }
}

ReadOnlyCopy::~ReadOnlyCopy() {
    connection_.reset();
    QFile::remove(work_);
    QFile::remove(work_ + QStringLiteral("-journal"));
}
