// Every PDF is an archive PDF (PDF/A-1b): its identification and metadata, read back from the file.
#include "ReportTestSupport.h"

#include "reports/ReportEngine/ArchivePdf.h"
#include "reports/ReportEngine/ReportVariables.h"
#include "reports/SeriesReport.h"
#include "support/QtPrinters.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {
// Values below 1 of the constant opacities (/CA, /ca) and soft masks other than /None: what a
// PDF/A-1 file may not carry.
QStringList Transparency(const QByteArray& pdf) {
    static const QRegularExpression alpha(QStringLiteral("/(CA|ca) (0\\.[0-9]+|0)\\b|/SMask (?!/None)"));
    QStringList found;
    for (auto it = alpha.globalMatch(QString::fromLatin1(pdf)); it.hasNext();)
        found << it.next().captured(0);
    return found;
}

// Every font descriptor of the PDF names an embedded font file.
bool FontsEmbedded(const QByteArray& pdf) {
    qsizetype at = 0;
    int fonts = 0;
    while ((at = pdf.indexOf("/Type /FontDescriptor", at)) >= 0) {
        const qsizetype end = pdf.indexOf(">>", at);
        const QByteArray descriptor = pdf.mid(at, end - at);
        if (!descriptor.contains("/FontFile"))
            return false;
        ++fonts;
        at = end;
    }
    return fonts > 0;
}

TEST(ArchivePdf, AReportIsPdfA1bWithTitleTesterTestAndCustomerInItsMetadata) {
    ReportDatabase data;
    const qint64 id = data.AddSeries({});
    data.AddSamples(id, 300);
    // A logo drawn half transparent: the PDF may not carry that.
    const QString logo = data.dir.path() + "/logo.svg";
    QFile svg(logo);
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 80 10\"><rect width=\"80\" height=\"10\" "
              "fill=\"red\" opacity=\"0.4\"/></svg>");
    svg.close();
    TReportVariables store;
    TSeriesReport report(*data.db, id);
    const TPreparedReport built = report.Build({"Zusatztext 1", "Zusatztext 2", "Kovács Péter", logo}, store);
    ASSERT_TRUE(built.notice.isEmpty()) << built.notice.toStdString();
    const QString path = data.dir.path() + "/report.pdf";
    WritePreparedReportPdf(built, path);
    const QByteArray pdf = FileBytes(path);

    ASSERT_TRUE(pdf.startsWith("%PDF-1.4\n"));
    const QMap<QString, QString> xmp = XmpValues(PdfXmp(pdf));
    EXPECT_FALSE(xmp.contains("error")) << xmp.value("error").toStdString();
    EXPECT_EQ(xmp.value("pdfaid:part"), "1");
    EXPECT_EQ(xmp.value("pdfaid:conformance"), "B");
    EXPECT_EQ(xmp.value("dc:title"), "Tamvik Report");
    EXPECT_EQ(xmp.value("dc:creator"), "Kovács Péter");
    EXPECT_EQ(xmp.value("dc:description"),
              "Vizsgálat: Fovizsgálat földgáz, Gázvezeték; Megrendelő: Kovács és Társa Kft.");
    // The information dictionary says the same as the XMP metadata, as the archive format asks.
    EXPECT_EQ(PdfInfo(pdf, "Title"), xmp.value("dc:title"));
    EXPECT_EQ(PdfInfo(pdf, "Creator"), xmp.value("xmp:CreatorTool"));
    EXPECT_EQ(PdfInfo(pdf, "Producer"), xmp.value("pdf:Producer"));
    EXPECT_TRUE(pdf.contains("/S/GTS_PDFA1")); // the output intent with its colour profile
    EXPECT_TRUE(FontsEmbedded(pdf));
    EXPECT_EQ(Transparency(pdf), QStringList()); // the chart and the logo included
}

// The writer stamps its information dictionary with its own clock; the XMP date is made before.
// Both must carry the one creation date, even when a second (or, here, years) lies between, and
// whatever zone the date was given in.
TEST(ArchivePdf, InformationDictionaryAndXmpCarryTheSameCreationDate) {
    const QDateTime cases[] = {
        QDateTime(QDate(2012, 3, 5), QTime(14, 7, 9, 640), QTimeZone(3600)),
        QDateTime(QDate(2012, 3, 5), QTime(14, 7, 9), QTimeZone(-5 * 3600 - 1800)),
        QDateTime(QDate(2012, 3, 5), QTime(14, 7, 9), QTimeZone::utc()),
    };
    for (const QDateTime& created : cases) {
        SCOPED_TRACE(created.toString(Qt::ISODateWithMs).toStdString());
        const QByteArray pdf = WriteArchivePdf(
            {"Cím", "Szerző", "Tárgy"},
            [](QPagedPaintDevice& device) {
                QPainter painter(&device);
                painter.drawText(100, 100, QStringLiteral("Nyomáspróba"));
            },
            72, created);
        // "D:20120305140709+01'00'" and "2012-03-05T14:07:09+01:00": the same text in two forms.
        const QString info = PdfInfo(pdf, "CreationDate");
        const QString xmp = XmpValues(PdfXmp(pdf)).value("xmp:CreateDate");
        static const QRegularExpression form(
            QStringLiteral("^D:(\\d{4})(\\d\\d)(\\d\\d)(\\d\\d)(\\d\\d)(\\d\\d)(Z|([-+]\\d\\d)'(\\d\\d)')$"));
        const QRegularExpressionMatch m = form.match(info);
        ASSERT_TRUE(m.hasMatch()) << info.toStdString();
        QString asXmp =
            QString("%1-%2-%3T%4:%5:%6")
                .arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5), m.captured(6));
        asXmp += m.captured(7) == "Z" ? QString("Z") : m.captured(8) + ":" + m.captured(9);
        EXPECT_EQ(asXmp, xmp);
        EXPECT_EQ(QDateTime::fromString(xmp, Qt::ISODate), created.addMSecs(-created.time().msec()));
        EXPECT_EQ(PdfInfo(pdf, "Title"), "Cím");
        EXPECT_EQ(XmpValues(PdfXmp(pdf)).value("dc:title"), "Cím");
    }
}

// Names come from the instrument and the address book: markup and control characters must not
// break the XMP packet (a reader that cannot parse it finds no PDF/A identification).
TEST(ArchivePdf, MarkupAndControlCharactersInTheMetadataKeepTheXmpValid) {
    const QByteArray xmp = ArchiveXmpMetadata({"A <b> & \"c\"", QStringLiteral("Kiss\x01 &amp; Fia"), "x]]>y<!--"},
                                              "Tamvik", "Qt", QDateTime::currentDateTime());
    const QMap<QString, QString> values = XmpValues(xmp);
    EXPECT_FALSE(values.contains("error")) << values.value("error").toStdString();
    EXPECT_EQ(values.value("dc:title"), "A <b> & \"c\"");
    EXPECT_EQ(values.value("dc:creator"), "Kiss &amp; Fia");
    EXPECT_EQ(values.value("dc:description"), "x]]>y<!--");
    EXPECT_EQ(values.value("pdfaid:part"), "1");
    // An empty author or subject is left out rather than written empty.
    const QMap<QString, QString> bare = XmpValues(ArchiveXmpMetadata({"T", "", ""}, "Tamvik", "Qt", {}));
    EXPECT_FALSE(bare.contains("dc:creator"));
    EXPECT_FALSE(bare.contains("dc:description"));
}
} // namespace
