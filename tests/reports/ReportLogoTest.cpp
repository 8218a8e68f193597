// The company's logo on the reports: printed in the logo's box with its aspect kept, present in the
// PDF, stored as a copy in the data folder, and the program's logo with a note when it cannot be.
#include "ReportTestSupport.h"

#include "reports/ReportEngine/ReportVariables.h"
#include "reports/ReportLogo.h"
#include "reports/SeriesReport.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {
class ReportLogoTest : public ::testing::Test {
protected:
    ReportLogoTest() {
        // 400 × 50: a red frame, transparent inside (an archive PDF cannot carry that: white).
        QImage wide(400, 50, QImage::Format_ARGB32);
        wide.fill(Qt::transparent);
        QPainter painter(&wide);
        painter.fillRect(0, 0, 400, 50, Qt::red);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(6, 6, 388, 38, Qt::transparent);
        painter.end();
        wide.save(widePng);
        // 60 × 240: tall, a photo format.
        QImage tall(60, 240, QImage::Format_RGB32);
        tall.fill(QColor(0, 128, 0));
        tall.save(tallJpeg, "JPEG");
        // 100 × 50 drawn half transparent.
        Write(halfSvg, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\" viewBox=\"0 0 100 50\">"
                       "<rect width=\"100\" height=\"50\" fill=\"blue\" fill-opacity=\"0.5\"/></svg>");
        Write(notAPicture, "nem kép");
        id = data.AddSeries({});
        data.AddSamples(id, 500); // a chart page and table pages, each with the logo
    }

    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    TPreparedReport Build(const QString& logo) {
        TSeriesReport report(*data.db, id);
        TReportOptions options{"1", "2", "Sampelo", logo};
        return report.Build(options, store);
    }

    // The logo pictures of every page.
    static std::vector<const TPreparedItem*> Logos(const TPreparedReport& report) {
        std::vector<const TPreparedItem*> logos;
        for (const auto& page : report.pages)
            for (const auto& item : page.items)
                if (item.kind == TPreparedItem::Picture && item.image)
                    logos.push_back(&item);
        return logos;
    }

    // The bounds of what is not white in the logo's box of the first page, drawn at 4 pixels per
    // unit, in units relative to the box.
    static QRectF DrawnInBox(const TPreparedReport& report, QColor* centre = nullptr) {
        constexpr double kScale = 4;
        const TPreparedPage& page = report.pages.front();
        QImage sheet(QSizeF(page.width * kScale, page.height * kScale).toSize(), QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        DrawPreparedPage(painter, page, kScale);
        painter.end();
        const QRectF box = Logos(report).front()->rect;
        const QRect pixels(QPointF(box.topLeft() * kScale).toPoint(), QPointF(box.bottomRight() * kScale).toPoint());
        int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
        for (int y = pixels.top() - 4; y <= pixels.bottom() + 4; ++y)
            for (int x = pixels.left() - 4; x <= pixels.right() + 4; ++x)
                if (sheet.pixelColor(x, y) != Qt::white) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right < 0)
            return {};
        if (centre)
            *centre = sheet.pixelColor((left + right) / 2, (top + bottom) / 2);
        return QRectF(left / kScale - box.left(), top / kScale - box.top(), (right + 1 - left) / kScale,
                      (bottom + 1 - top) / kScale);
    }

    QTemporaryDir pictures;
    QString widePng = pictures.filePath("wide.png");
    QString tallJpeg = pictures.filePath("tall.jpg");
    QString halfSvg = pictures.filePath("half.svg");
    QString notAPicture = pictures.filePath("logo.png");
    ReportDatabase data;
    TReportVariables store;
    qint64 id = 0;
};

// The logo fills its 144 × 18 box as far as its aspect lets it: at the box's left edge, centred in
// its height, on every page.
TEST_F(ReportLogoTest, TheLogoFillsItsBoxWithItsAspectKeptOnEveryPage) {
    const struct {
        QString file;
        QRectF drawn; // within the box
        QColor centre;
    } cases[] = {
        {widePng, QRectF(0, 0, 144, 18), Qt::white}, // transparent inside: white, not black
        {tallJpeg, QRectF(0, 0, 4.5, 18), QColor(0, 128, 0)},
        {halfSvg, QRectF(0, 0, 36, 18), QColor(127, 127, 255)}, // half-transparent blue on white
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const TPreparedReport report = Build(c.file);
        ASSERT_GE(report.pages.size(), 2u);
        const auto logos = Logos(report);
        EXPECT_EQ(logos.size(), report.pages.size());
        for (const TPreparedItem* logo : logos) {
            EXPECT_EQ(logo->text, c.file);
            EXPECT_EQ(logo->rect.size(), QSizeF(144, 18));
        }
        EXPECT_TRUE(report.notice.isEmpty());
        QColor centre;
        const QRectF drawn = DrawnInBox(report, &centre);
        EXPECT_NEAR(drawn.left(), c.drawn.left(), 0.5);
        EXPECT_NEAR(drawn.width(), c.drawn.width(), 0.75);
        EXPECT_NEAR(drawn.top(), c.drawn.top(), 0.5);
        EXPECT_NEAR(drawn.height(), c.drawn.height(), 0.75);
        EXPECT_NEAR(centre.red(), c.centre.red(), 12);
        EXPECT_NEAR(centre.green(), c.centre.green(), 12);
        EXPECT_NEAR(centre.blue(), c.centre.blue(), 12);
    }
}

// The picture is in the PDF once, however many pages carry it; the program's logo is not.
TEST_F(ReportLogoTest, TheLogoIsInThePdfOnce) {
    const TPreparedReport report = Build(widePng);
    const QString path = data.dir.path() + "/report.pdf";
    WritePreparedReportPdf(report, path);
    const QStringList images = PdfImages(FileBytes(path));
    EXPECT_EQ(images.count("400x50"), 1) << images.join(' ').toStdString();
    EXPECT_GE(PdfPages(path), 2);
}

TEST_F(ReportLogoTest, AMissingOrUnreadableLogoPrintsTheProgramsLogoAndSaysWhy) {
    const struct {
        QString file;
        QString reason;
    } cases[] = {
        {pictures.filePath("missing.png"), "No such file or directory"},
        {notAPicture, "nem PNG, JPEG vagy SVG kép"},
        {pictures.path(), "file to open is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const TPreparedReport report = Build(c.file);
        for (const TPreparedItem* logo : Logos(report))
            EXPECT_EQ(logo->text, ReportLogo::ProgramLogo());
        EXPECT_EQ(report.notice, QString("A kép nem olvasható: %1 (%2). A jegyzőkönyv a program saját logójával "
                                         "készül.")
                                     .arg(c.file, c.reason));
        EXPECT_FALSE(DrawnInBox(report).isEmpty());
        // Said once in a run, not at every report.
        EXPECT_TRUE(ReportLogo::FirstTimeInRun(report.notice));
        EXPECT_FALSE(ReportLogo::FirstTimeInRun(Build(c.file).notice));
    }
    EXPECT_FALSE(ReportLogo::FirstTimeInRun(QString()));
}

// The options store a copy named after the content's format; the report then prints it from the
// data folder, whatever happens to the file that was chosen.
TEST_F(ReportLogoTest, TheCopyInTheDataFolderIsWhatPrints) {
    QTemporaryDir home;
    const struct {
        QString source;
        QString name;
    } cases[] = {{widePng, "logo.png"}, {tallJpeg, "logo.jpg"}, {halfSvg, "logo.svg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const QString name = ReportLogo::Install(c.source, home.path());
        EXPECT_EQ(name, c.name);
        ReportLogo::RemoveOtherCopies(home.path(), name);
        EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{c.name});
        EXPECT_EQ(FileBytes(home.filePath(name)), FileBytes(c.source));
        const ReportLogo::TChoice choice = ReportLogo::Choose(name, home.path());
        EXPECT_EQ(choice.file, home.filePath(name));
        EXPECT_TRUE(choice.notice.isEmpty());
    }
    // A JPEG named ".png" is stored as what it is; the stored copy chosen again stays whole.
    ASSERT_TRUE(QFile::copy(tallJpeg, pictures.filePath("photo.png")));
    EXPECT_EQ(ReportLogo::Install(pictures.filePath("photo.png"), home.path()), "logo.jpg");
    EXPECT_EQ(ReportLogo::Install(home.filePath("logo.jpg"), home.path()), "logo.jpg");
    EXPECT_EQ(FileBytes(home.filePath("logo.jpg")), FileBytes(tallJpeg));
    // What cannot be printed is not stored.
    EXPECT_THROW(ReportLogo::Install(notAPicture, home.path()), EAppError);
    ReportLogo::RemoveOtherCopies(home.path(), QString());
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::Files).isEmpty());
}
} // namespace
