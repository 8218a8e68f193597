#pragma once
#include "jobdb/DbConnection.h"
#include "jobdb/SchemaScripts.h"
#include "reports/ReportEngine/PreparedReport.h"
#include "support/ScriptedPrompts.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <memory>

// A job database for report tests: the created schema plus the test kinds 51 to 53 and the
// adaptation columns that only other databases carry, a customer, and helpers for series.
class ReportDatabase {
public:
    ReportDatabase() {
        path = dir.path() + "/job.tvd";
        DbConnection::CreateDatabase(path);
        db = std::make_unique<DbConnection>(path);
        DbCommand command(*db);
        SchemaScripts::CreateSchema(command, prompts);
        const char* kinds[][3] = {{"51", "Dichtheitsprüfung G600", "Gázvezeték"},
                                  {"52", "Gebrauchsfähigkeit", "Gázvezeték"},
                                  {"53", "Gebrauchsfähigkeit", "Gázvezeték"}};
        for (const auto& k : kinds)
            db->Execute(QStringLiteral("insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) "
                                       "values (:id, 'G', '0', :p, :l)"),
                        {{"id", QString(k[0]).toInt()}, {"p", QString(k[1])}, {"l", QString(k[2])}});
        db->Execute(QStringLiteral("alter table headers add AnpasszeitSOLL short default 0;"));
        db->Execute(QStringLiteral("alter table headers add AnpasszeitIST Time;"));
        db->Execute(QStringLiteral("insert into users (user_id, name, street, PLZ, ort, telephon, fax) values "
                                   "('{11111111-2222-3333-4444-555555555555}', 'Kovács és Társa Kft.', "
                                   "'Fő utca 12.', '1051', 'Budapest', '+36 1 234 5678', '+36 1 234 5679')"));
    }

    struct Series {
        int param_id = 2;
        double head_date = 40973.588194444; // 05.03.2012 - 14:07
        double press_soll = 110;
        QVariant lost_quant = 0.0;
        int punit_id = 2;
        QString comment = QStringLiteral("Fővezeték a pincétől a tetőtérig, két elzáró szeleppel.");
        QString project_number = QStringLiteral("2012-031");
        int result_id = 1;
        double RDM = 0;
        double Rlaenge = 0;
        double WRefill = 0;
        double PKritSOLL = 0;
        double PKritIST = 0;
        int AnpasszeitSOLL = 0;
        QVariant AnpasszeitIST = 0.0125; // 00:18:00
    };

    qint64 AddSeries(const Series& s) {
        db->Execute(
            QStringLiteral(
                "insert into headers (head_date, user_id, result_id, param_id, time_soll, time_ist, press_soll, "
                "lost_quant, tunit_id, punit_id, comment, project_number, line1, line2, line3, line4, RDM, "
                "Rlaenge, WRefill, PKritIST, PKritSOLL, AnpasszeitSOLL, AnpasszeitIST) values (:d, "
                "'{11111111-2222-3333-4444-555555555555}', :r, :p, :ts, :ti, :ps, :lq, 1, :pu, :c, :pn, "
                "'Szerelő Bt.', 'Gáz- és vízszerelés', 'Debrecen, Kút u. 4.', 'Tel: +36 52 123 456', :rdm, "
                ":rl, :wr, :ki, :ks, :as, :ai)"),
            {{"d", s.head_date},
             {"r", s.result_id},
             {"p", s.param_id},
             {"ts", 10.0 / 1440},
             {"ti", 10.0 / 1440 + 5.0 / 86400},
             {"ps", s.press_soll},
             {"lq", s.lost_quant},
             {"pu", s.punit_id},
             {"c", s.comment},
             {"pn", s.project_number},
             {"rdm", s.RDM},
             {"rl", s.Rlaenge},
             {"wr", s.WRefill},
             {"ki", s.PKritIST},
             {"ks", s.PKritSOLL},
             {"as", s.AnpasszeitSOLL},
             {"ai", s.AnpasszeitIST}});
        return db->LastInsertId();
    }

    // `count` samples one every 10 seconds: pressure falling from `p0`, temperature rising.
    void AddSamples(qint64 header, int count, double p0 = 110.0) {
        DbTransaction t(*db);
        for (int i = 0; i < count; ++i)
            db->Execute(QStringLiteral("insert into data (header_id, time_value, press_value, temp_value) "
                                       "values (:h, :t, :p, :tv)"),
                        {{"h", header}, {"t", i * 10.0 / 86400}, {"p", p0 - i * 0.01}, {"tv", 20.0 + i * 0.002}});
        t.Commit();
    }

    QTemporaryDir dir;
    QString path;
    ScriptedPrompts prompts;
    std::unique_ptr<DbConnection> db;
};

// Texts of a page, in drawing order.
inline QStringList PageTexts(const TPreparedPage& page) {
    QStringList out;
    for (const auto& item : page.items)
        if (item.kind == TPreparedItem::Text)
            out << item.text;
    return out;
}

inline QStringList AllTexts(const TPreparedReport& report) {
    QStringList out;
    for (const auto& p : report.pages)
        out << PageTexts(p);
    return out;
}

// Pages of a PDF file; -1 when it cannot be read.
inline int PdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    return static_cast<int>(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "));
}

inline QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The XMP metadata stream of a PDF (written uncompressed, as an archive PDF must).
inline QByteArray PdfXmp(const QByteArray& pdf) {
    const qsizetype dict = pdf.indexOf("/Type /Metadata /Subtype /XML");
    const qsizetype begin = dict < 0 ? -1 : pdf.indexOf("stream\n", dict);
    const qsizetype end = begin < 0 ? -1 : pdf.indexOf("\nendstream", begin);
    return end < 0 ? QByteArray() : pdf.mid(begin + 7, end - begin - 7);
}

// The texts of an XMP packet by property name ("pdfaid:part", "dc:title"), written as elements or
// as attributes; an element whose value is a list (rdf:Alt, rdf:Seq) gives its first item.
// "error" holds a parse error.
inline QMap<QString, QString> XmpValues(const QByteArray& xmp) {
    QMap<QString, QString> values;
    QXmlStreamReader xml(xmp);
    QString property;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.qualifiedName().toString();
            // A property may also be written as an attribute of its description.
            for (const QXmlStreamAttribute& a : xml.attributes())
                if (a.qualifiedName().contains(u':') && !a.qualifiedName().startsWith(QLatin1String("rdf:")) &&
                    !a.qualifiedName().startsWith(QLatin1String("xml:")))
                    values.insert(a.qualifiedName().toString(), a.value().toString());
            if (name.startsWith(QLatin1String("rdf:")) || name.startsWith(QLatin1String("x:")))
                continue;
            property = name;
        } else if (xml.isCharacters() && !xml.isWhitespace() && !property.isEmpty() && !values.contains(property)) {
            values.insert(property, xml.text().toString());
        } else if (xml.isEndElement() && xml.qualifiedName() == property) {
            property.clear();
        }
    }
    if (xml.hasError())
        values.insert(QStringLiteral("error"), xml.errorString());
    return values;
}

// A text string of the PDF's information dictionary ("Title", "CreationDate"): literal text,
// UTF-16 when it starts with the byte-order mark.
inline QString PdfInfo(const QByteArray& pdf, const char* key) {
    const QByteArray start = "/" + QByteArray(key) + " (";
    const qsizetype at = pdf.indexOf(start);
    if (at < 0)
        return QString();
    const qsizetype from = at + start.size();
    QByteArray raw;
    for (qsizetype i = from; i < pdf.size() && pdf[i] != ')'; ++i)
        raw += pdf[i] == '\\' && i + 1 < pdf.size() ? pdf[++i] : pdf[i];
    if (raw.startsWith("\xfe\xff"))
        return QStringDecoder(QStringConverter::Utf16BE).decode(raw.mid(2));
    return QString::fromLatin1(raw);
}

// The image objects of a PDF as "WIDTHxHEIGHT", one entry per object (an image drawn on several
// pages is one object).
inline QStringList PdfImages(const QByteArray& pdf) {
    static const QRegularExpression image(QStringLiteral("/Subtype /Image\\s*/Width (\\d+)\\s*/Height (\\d+)"));
    QStringList sizes;
    for (auto it = image.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        sizes << m.captured(1) + QLatin1Char('x') + m.captured(2);
    }
    return sizes;
}
