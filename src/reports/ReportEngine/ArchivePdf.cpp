#include "reports/ReportEngine/ArchivePdf.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTimeZone>

#include <cstdlib>

namespace {
// Text for an XML element: markup characters escaped, and the control characters that XML does
// not allow (a customer's name may carry one from the instrument) left out.
QString XmlText(const QString& text) {
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
            clean += c;
    return clean.toHtmlEscaped();
}

// The zone of a time as "+01:00" (or "-05:30"; "Z" for UTC) and its two parts.
struct TZone {
    char sign;
    int hours;
    int minutes;
    bool utc;
};

TZone ZoneOf(const QDateTime& t) {
    const int offset = t.offsetFromUtc();
    const int magnitude = std::abs(offset) / 60;
    return {offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60, offset == 0};
}

// "2026-12-13T06:05:00+01:00", the form of XMP dates.
QString XmpDate(const QDateTime& t) {
    const TZone z = ZoneOf(t);
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           (z.utc ? QStringLiteral("Z") : QString::asprintf("%c%02d:%02d", z.sign, z.hours, z.minutes));
}

// "D:20261213060500+01'00'", the form of the information dictionary's dates.
QByteArray InfoDate(const QDateTime& t) {
    const TZone z = ZoneOf(t);
    return "D:" + t.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
           (z.utc ? QByteArray("Z") : QString::asprintf("%c%02d'%02d'", z.sign, z.hours, z.minutes).toLatin1());
}

// The PDF writer stamps the information dictionary with its own clock when it begins; the XMP
// metadata, made before, carries `created`. A PDF/A reader wants the two dates equal, and a
// second may have passed in between, so the dictionary's date is set to `created`: a text of the
// same length (the same zone), written in place, so that no offset of the file moves.
void StampInfoDate(QByteArray& pdf, const QDateTime& created) {
    static const QRegularExpression date(QStringLiteral("/CreationDate \\((D:[0-9]{14}[^)]*)\\)"));
    // The information dictionary is written before any page, as plain text near the start.
    const QString head = QString::fromLatin1(pdf.left(64 * 1024));
    const QRegularExpressionMatch m = date.match(head);
    const QByteArray stamp = InfoDate(created);
    if (m.hasMatch() && m.capturedLength(1) == stamp.size())
        pdf.replace(m.capturedStart(1), stamp.size(), stamp);
}
} // namespace

QByteArray ArchiveXmpMetadata(const TPdfMetadata& metadata, const QString& creatorTool, const QString& producer,
                              const QDateTime& created) {
    const QString date = XmpDate(created);
    QString xmp;
    xmp += QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                          "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n");
    xmp += QStringLiteral("<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
                          "<pdfaid:part>1</pdfaid:part>\n"
                          "<pdfaid:conformance>B</pdfaid:conformance>\n"
                          "</rdf:Description>\n");
    xmp += QStringLiteral("<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                          "<dc:format>application/pdf</dc:format>\n");
    xmp += QStringLiteral("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n")
               .arg(XmlText(metadata.title));
    if (!metadata.author.isEmpty())
        xmp += QStringLiteral("<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n")
                   .arg(XmlText(metadata.author));
    if (!metadata.subject.isEmpty())
        xmp += QStringLiteral(
                   "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:description>\n")
                   .arg(XmlText(metadata.subject));
    xmp += QStringLiteral("</rdf:Description>\n");
    xmp += QStringLiteral("<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
                          "<xmp:CreatorTool>%1</xmp:CreatorTool>\n"
                          "<xmp:CreateDate>%2</xmp:CreateDate>\n"
                          "<xmp:ModifyDate>%2</xmp:ModifyDate>\n"
                          "</rdf:Description>\n")
               .arg(XmlText(creatorTool), date);
    xmp += QStringLiteral("<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
                          "<pdf:Producer>%1</pdf:Producer>\n"
                          "</rdf:Description>\n")
               .arg(XmlText(producer));
    xmp += QStringLiteral("</rdf:RDF>\n"
                          "</x:xmpmeta>\n"
                          "<?xpacket end=\"w\"?>");
    return xmp.toUtf8();
}

QByteArray WriteArchivePdf(const TPdfMetadata& metadata, const std::function<void(QPagedPaintDevice&)>& paint,
                           int resolution, const QDateTime& created) {
    const QString creator = QStringLiteral("Tamvik");
    // The name the PDF writer puts into the information dictionary as the producer.
    const QString producer = QStringLiteral("Qt ") + QString::fromLatin1(qVersion());
    // Both dates in the zone the writer uses for its own (the local one of now), so that the two
    // texts are alike, and to whole seconds as they are written.
    QDateTime stamp = created.toTimeZone(QTimeZone(QDateTime::currentDateTime().offsetFromUtc()));
    stamp = stamp.addMSecs(-stamp.time().msec());
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer.setTitle(metadata.title);
        writer.setCreator(creator);
        writer.setResolution(resolution);
        writer.setDocumentXmpMetadata(ArchiveXmpMetadata(metadata, creator, producer, stamp));
        paint(writer);
    }
    StampInfoDate(pdf, stamp);
    return pdf;
}
