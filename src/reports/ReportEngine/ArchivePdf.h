#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

class QPagedPaintDevice;

// What a PDF file tells about itself in its metadata.
struct TPdfMetadata {
    QString title;
    QString author;  // the tester; left out when empty
    QString subject; // left out when empty
};

// Writes a PDF/A-1b document (fonts embedded, the colour profile and the XMP metadata a PDF/A
// reader asks for) with the pages that `paint` draws on the writer, and returns its bytes. The
// writer is set to `resolution` dots per inch. `created` stamps the document (to the second, in
// the local zone); the information dictionary and the XMP metadata carry the same title, creator
// and date, as the archive format requires. Throws EAppError when the pages cannot be drawn.
QByteArray WriteArchivePdf(const TPdfMetadata& metadata, const std::function<void(QPagedPaintDevice&)>& paint,
                           int resolution = 600, const QDateTime& created = QDateTime::currentDateTime());

// The XMP packet of such a document: the PDF/A-1b identification, dc:title, dc:creator (the
// author), dc:description (the subject), the creating tool, the producer and the dates.
QByteArray ArchiveXmpMetadata(const TPdfMetadata& metadata, const QString& creatorTool, const QString& producer,
                              const QDateTime& created);
