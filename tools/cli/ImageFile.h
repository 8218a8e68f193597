#pragma once
#include <QByteArray>
#include <QString>

// Reads a transfer image file whole. Only a plain file is read: a FIFO would wait for a writer
// and a device might never end. Throws EAppError "A fájl nem nyitható meg: PATH (reason)".
QByteArray ReadImageFile(const QString& path);
