/*
 * Reads a transfer image into memory after checking the file's kind through the opened descriptor
 * itself, so the file checked is the file read. The descriptor is opened non-blocking so that
 * opening a FIFO does not wait for a writer. QFile reads through it with DontCloseHandle, so QFile
 * never closes the descriptor.
 */
#include "ImageFile.h"

#include "common/AppError.h"
#include "jobdb/FileOps.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

QByteArray ReadImageFile(const QString& path) {
    auto fail = [&](const QString& reason) {
        return EAppError(QStringLiteral("A fájl nem nyitható meg: %1 (%2)").arg(path, reason));
    };
    FileOps::Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    // errno is read straight after the failed open or fstat, before any other call can change it.
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0)
        throw fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISDIR(st.st_mode))
        throw fail(QString::fromLocal8Bit(std::strerror(EISDIR)));
    if (!S_ISREG(st.st_mode))
        throw fail(QStringLiteral("nem közönséges fájl"));
    QFile file;
    if (!file.open(fd.Get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw fail(file.errorString());
    const QByteArray content = file.readAll();
    // readAll does not report a read error, so the device error is checked afterwards and a
    // partial read is never returned as the content.
    if (file.error() != QFileDevice::NoError)
        throw fail(file.errorString());
    return content;
}
