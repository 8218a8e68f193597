#pragma once
#include "device/XxDatas.h"

#include <QByteArray>

// The instrument's side of the transfer image: builds the complete image the instrument sends on
// a receive from a filled TXxInformation (ident lines, device number, series with their samples).
//
// The image is the 256-byte header block (block count, the four ident lines, the device number as
// four decimal digits, the device clock when DeviceTime is not 0), then every series as its
// 88-byte record, its 10-byte samples, the terminator "_" and the 12-byte trailer, then spaces up
// to the next whole 256-byte block. The block count in the header is computed from that length;
// the BlockCount member is not used. SerialNumber, HeadDate, TimeSoll and TimeIst are not part of
// the image.
//
// Text fields shorter than their width are padded with spaces; a longer one, a sample whose
// pressure starts with the terminator "_", a device number above 9999 or an image of more than
// 999 blocks after the header throw EXxDataError, because the image could not be decoded back
// into the same transfer.
QByteArray BuildTransferImage(const TXxInformation& information);

// Number of 256-byte blocks after the header block of an image of the given length.
quint32 TransferImageBlockCount(qsizetype imageSize);
