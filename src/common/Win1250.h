#pragma once
#include <QByteArray>
#include <QString>

// The instrument's texts are single bytes in the Windows-1250 code page (the Hungarian
// edition's). Bytes the code page leaves undefined decode to U+FFFD; characters it cannot hold
// encode to '?'.
QString DecodeWin1250(const QByteArray& bytes);
QByteArray EncodeWin1250(const QString& text);
