#pragma once
#include "CliCommand.h"

#include <QByteArray>
#include <QString>

// Reads a transfer image file whole. Only a plain file is read: a FIFO would wait for a writer
// and a device might never end. Throws EAppError "A fájl nem nyitható meg: PATH (reason)".
QByteArray ReadImageFile(const QString& path);

// The argument of the commands that read such a file.
inline constexpr CliArgument kImageArgument{"IMAGE", "the transfer image (written by receive-image)", "*"};
