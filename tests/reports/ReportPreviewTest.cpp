// The report preview: its page and zoom state without widgets, and the widget with its keys,
// wheel, printing of the chosen pages and the PDF file it writes.
#include "reports/ui/ReportPreview.h"
#include "ReportTestSupport.h"
#include "reports/ReportPreviewState.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompts.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {
// An A4 page in layout units; kLandscape swaps the sides, so a page's orientation shows in whether
// its width exceeds its height.
const QSizeF kPortrait(793.7, 1122.5); // A4 in layout units
const QSizeF kLandscape(1122.5, 793.7);

// Before any report there is no current page (-1) and nothing to move to; each move returns
// whether the current page changed, so Prior on the first page and Next on the last return false.
TEST(ReportPreviewState, PagesAreHeldWithinTheReport) {
    TReportPreviewState s;
    EXPECT_EQ(s.CurrentPage(), -1);
    EXPECT_EQ(s.PageText(), "Oldal 0 / 0");
    EXPECT_FALSE(s.Next());

    s.SetPageCount(3);
    EXPECT_EQ(s.PageText(), "Oldal 1 / 3");
    EXPECT_FALSE(s.Prior()); // already on the first page
    EXPECT_TRUE(s.Next());
    EXPECT_TRUE(s.Last());
    EXPECT_EQ(s.PageText(), "Oldal 3 / 3");
    EXPECT_FALSE(s.Next());
    // SetPage holds its argument within the report: -5 gives the first page (0) and 99 gives the
    // last (2 of 3).
    EXPECT_TRUE(s.SetPage(-5));
    EXPECT_EQ(s.CurrentPage(), 0);
    EXPECT_TRUE(s.SetPage(99));
    EXPECT_EQ(s.CurrentPage(), 2);

    // A new report starts on its first page.
    s.SetPageCount(2);
    EXPECT_EQ(s.PageText(), "Oldal 1 / 2");
}

// Fitted to the width, the scale is the view width less a margin on each side, divided by the page
// width; the third argument, a scroll bar's width, is taken off only when the scaled page would be
// taller than the view.
TEST(ReportPreviewState, ScaleFollowsTheModeAndTheView) {
    TReportPreviewState s;
    const double m = TReportPreviewState::Margin;
    // Fitted to the width; a page taller than the view leaves room for the scroll bar.
    EXPECT_DOUBLE_EQ(s.Scale(kPortrait, QSizeF(600, 400)), (600 - 2 * m) / kPortrait.width());
    EXPECT_DOUBLE_EQ(s.Scale(kPortrait, QSizeF(600, 400), 16), (600 - 2 * m - 16) / kPortrait.width());
    // A landscape page in a tall view needs no scroll bar.
    EXPECT_DOUBLE_EQ(s.Scale(kLandscape, QSizeF(600, 900), 16), (600 - 2 * m) / kLandscape.width());

    s.WholePage();
    // The whole-page mode takes the tighter of the two sides: the portrait page in a 600 x 400
    // view is held by its height, and the landscape page in a 600 x 900 view by its width.
    EXPECT_DOUBLE_EQ(s.Scale(kPortrait, QSizeF(600, 400), 16), (400 - 2 * m) / kPortrait.height());
    EXPECT_DOUBLE_EQ(s.Scale(kLandscape, QSizeF(600, 900), 16), (600 - 2 * m) / kLandscape.width());

    s.SetFactor(1.5);
    EXPECT_DOUBLE_EQ(s.Scale(kPortrait, QSizeF(600, 400)), 1.5);
    s.SetFactor(40); // held within the steps
    EXPECT_DOUBLE_EQ(s.Scale(kPortrait, QSizeF(600, 400)), 4.0);
}

TEST(ReportPreviewState, ZoomStepsFromTheScaleInEffect) {
    TReportPreviewState s;
    s.WholePage();
    // At 600 x 400 the whole-page scale is (400 - 2 * Margin) / 1122.5, which the assertion holds
    // near 0.338, between the steps 0.33 and 0.5.
    const QSizeF view(600, 400); // whole page: about 0.338
    ASSERT_NEAR(s.Scale(kPortrait, view), 0.338, 1e-3);
    // Zooming leaves the fitted modes for a fixed factor: from 0.338 ZoomIn goes to the next step
    // up (0.5), and ZoomOut from 0.5 goes to 0.33.
    EXPECT_TRUE(s.ZoomIn(kPortrait, view));
    EXPECT_EQ(s.Mode(), TPreviewZoomMode::Factor);
    EXPECT_DOUBLE_EQ(s.Scale(kPortrait, view), 0.5);
    EXPECT_TRUE(s.ZoomOut(kPortrait, view));
    EXPECT_DOUBLE_EQ(s.Scale(kPortrait, view), 0.33);
    // A scale on a step goes to the next one, not to itself.
    s.SetFactor(1.0);
    EXPECT_TRUE(s.ZoomIn(kPortrait, view));
    EXPECT_DOUBLE_EQ(s.Scale(kPortrait, view), 1.25);
    s.SetFactor(4.0);
    // 4.0 is the highest step and 0.25 the lowest, so zooming past them returns false and leaves
    // the scale as it was.
    EXPECT_FALSE(s.ZoomIn(kPortrait, view));
    s.SetFactor(0.25);
    EXPECT_FALSE(s.ZoomOut(kPortrait, view));
    EXPECT_DOUBLE_EQ(s.Scale(kPortrait, view), 0.25);
}

// A report of `count` pages, each with its number as a text.
TPreparedReport Pages(int count) {
    TPreparedReport r;
    r.title = "Tamvik jelentés";
    for (int i = 0; i < count; ++i) {
        // The second page is landscape, so a printed file shows which pages it holds.
        TPreparedPage p;
        p.landscape = i == 1;
        p.width = p.landscape ? kLandscape.width() : kPortrait.width();
        p.height = p.landscape ? kLandscape.height() : kPortrait.height();
        TPreparedItem text;
        text.kind = TPreparedItem::Text;
        text.rect = QRectF(100, 100, 300, 40);
        text.text = QStringLiteral("Lap %1").arg(i + 1);
        text.fontSize = 20;
        p.items.push_back(text);
        r.pages.push_back(p);
    }
    return r;
}

// SetUp shows the preview at 600 x 500 with three pages and processes events, so the page view has
// its size and the fitted scale is known before a test reads it.
class ReportPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        preview.resize(600, 500);
        preview.show();
        preview.SetReport(Pages(3));
        QCoreApplication::processEvents();
    }
    QString Label() const { return preview.findChild<QLabel*>("PageLabel")->text(); }
    QComboBox* ZoomBox() const { return preview.findChild<QComboBox*>("ZoomBox"); }
    // Keys go to the page view, where the preview takes its page and zoom keys.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(preview.PageView(), Qt::Key(key), modifiers);
    }
    // The wheel event is sent to the viewport of the page view's scroll area, at the middle of the
    // view; a positive delta turns the wheel up, and 120 is one notch.
    void Wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* view = preview.PageView();
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(static_cast<QScrollArea*>(view)->viewport(), &event);
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    TReportPreview preview{prompts};
};

TEST_F(ReportPreviewTest, KeysTurnThePagesAndZoom) {
    EXPECT_EQ(Label(), "Oldal 1 / 3");
    const double fitted = preview.Scale();
    // A portrait page fitted into a 500-high view is taller than the view, so its width is the
    // view width less both margins and the style's scroll bar width, within 3 pixels.
    EXPECT_NEAR(fitted * kPortrait.width(),
                preview.PageView()->width() - 2 * TReportPreviewState::Margin -
                    preview.PageView()->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                3.0);

    Key(Qt::Key_PageDown);
    EXPECT_EQ(Label(), "Oldal 2 / 3");
    Key(Qt::Key_End);
    EXPECT_EQ(Label(), "Oldal 3 / 3");
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Label(), "Oldal 3 / 3");
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Label(), "Oldal 2 / 3");
    Key(Qt::Key_Home);
    EXPECT_EQ(Label(), "Oldal 1 / 3");

    Key(Qt::Key_Plus, Qt::ControlModifier);
    const double larger = preview.Scale();
    EXPECT_GT(larger, fitted);
    // The zoom box shows the scale as a rounded percentage, so a scale of 1.25 reads "125 %".
    EXPECT_EQ(ZoomBox()->currentText(), QStringLiteral("%1 %").arg(qRound(larger * 100)));
    Key(Qt::Key_Minus, Qt::ControlModifier);
    Key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(preview.Scale(), fitted);
    // A plain minus is no zoom.
    const double now = preview.Scale();
    Key(Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(preview.Scale(), now);

    // The zoom box sets the way the page fits.
    ZoomBox()->activated(1);
    EXPECT_EQ(preview.State().Mode(), TPreviewZoomMode::WholePage);
    EXPECT_EQ(ZoomBox()->currentText(), "Teljes oldal");
    const QWidget* page = static_cast<QScrollArea*>(preview.PageView())->widget();
    EXPECT_LE(page->height(), preview.PageView()->height());
    EXPECT_EQ(static_cast<QScrollArea*>(preview.PageView())->verticalScrollBar()->maximum(), 0);
}

TEST_F(ReportPreviewTest, WheelZoomsWithControlAndTurnsThePageAtItsEnd) {
    const double fitted = preview.Scale();
    Wheel(120, Qt::ControlModifier);
    EXPECT_GT(preview.Scale(), fitted);
    Wheel(-240, Qt::ControlModifier);
    EXPECT_LT(preview.Scale(), fitted);

    // Fitted to the width, the page is taller than the view, so the scroll bar has room to move
    // before the wheel turns the page.
    preview.FitToWidth();
    QScrollBar* bar = static_cast<QScrollArea*>(preview.PageView())->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    Wheel(-120); // scrolls within the page
    EXPECT_EQ(Label(), "Oldal 1 / 3");
    EXPECT_GT(bar->value(), 0);
    bar->setValue(bar->maximum());
    // Only with the scroll bar at its end does a notch down open the next page, and it starts at
    // the top; a notch up at the top opens the page before at its end.
    Wheel(-120); // at the page's end: the next page, from its top
    EXPECT_EQ(Label(), "Oldal 2 / 3");
    EXPECT_EQ(bar->value(), 0);
    Wheel(120); // at the top: the page before, at its end
    EXPECT_EQ(Label(), "Oldal 1 / 3");
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(ReportPreviewTest, ToolButtonsFollowThePage) {
    auto enabled = [&](const char* name) { return preview.findChild<QAction*>(name)->isEnabled(); };
    EXPECT_FALSE(enabled("FirstPageAction"));
    EXPECT_TRUE(enabled("NextPageAction"));
    preview.findChild<QAction*>("LastPageAction")->trigger();
    EXPECT_EQ(Label(), "Oldal 3 / 3");
    EXPECT_TRUE(enabled("PriorPageAction"));
    EXPECT_FALSE(enabled("NextPageAction"));

    // With no report, the label shows 0 of 0 pages and printing or saving a PDF is not offered.
    preview.Clear();
    EXPECT_EQ(Label(), "Oldal 0 / 0");
    EXPECT_FALSE(enabled("PrintAction"));
    EXPECT_FALSE(enabled("SavePdfAction"));
}

// Pages of a PDF file and how many of them are landscape.
std::pair<int, int> PagesAndLandscape(const QString& path) {
    // -1, -1 means the file could not be opened; otherwise the pages are counted with PdfPages and
    // a page is landscape when its MediaBox is wider than it is high.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {-1, -1};
    const QString pdf = QString::fromLatin1(f.readAll());
    int landscape = 0;
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)"));
    for (auto it = box.globalMatch(pdf); it.hasNext();) {
        const auto m = it.next();
        landscape += m.captured(1).toDouble() > m.captured(2).toDouble() ? 1 : 0;
    }
    return {PdfPages(path), landscape};
}

TEST_F(ReportPreviewTest, PrintsThePagesChosenInThePrintDialog) {
    struct Case {
        QPrinter::PrintRange range;
        int from, to;
        std::pair<int, int> pagesAndLandscape;
    };
    // from and to are page numbers starting at 1, and only page 2 is landscape: pages 2 to 3 give
    // two pages with one landscape, 3 to 9 gives page 3 alone, and the current page is page 2,
    // because SetPage takes an index starting at 0.
    const Case cases[] = {
        {QPrinter::AllPages, 0, 0, {3, 1}},  {QPrinter::PageRange, 2, 3, {2, 1}},   {QPrinter::PageRange, 3, 9, {1, 0}},
        {QPrinter::PageRange, 1, 1, {1, 0}}, {QPrinter::CurrentPage, 0, 0, {1, 1}}, // the second page shows
    };
    preview.SetPage(1);
    int n = 0;
    for (const Case& c : cases) {
        const QString out = dir.filePath(QStringLiteral("print%1.pdf").arg(n++));
        SCOPED_TRACE(out.toStdString());
        // ChoosePrinter takes the place of the print dialog; it sends the output to a PDF file so
        // its pages can be counted, and returning true accepts the settings.
        preview.ChoosePrinter = [&](QPrinter& printer) {
            EXPECT_EQ(printer.docName(), "Tamvik jelentés");
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            printer.setPrintRange(c.range);
            printer.setFromTo(c.from, c.to);
            return true;
        };
        preview.Print();
        EXPECT_EQ(PagesAndLandscape(out), c.pagesAndLandscape);
    }
    // A cancelled print dialog prints nothing.
    const QString cancelled = dir.filePath("cancelled.pdf");
    // Returning false stands for a cancelled dialog: no file is written and no message is shown.
    preview.ChoosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(cancelled);
        return false;
    };
    preview.Print();
    EXPECT_FALSE(QFile::exists(cancelled));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(ReportPreviewTest, SavesEveryPageAsPdfButNeverOverAJobDatabase) {
    const QString pdf = dir.filePath("jegyzokonyv.pdf");
    // Each SavePdf call takes the next queued answer from the prompts, and an empty answer is a
    // cancelled file dialog.
    prompts.fileNames.push_back(std::nullopt); // the user cancels
    preview.SavePdf();
    prompts.fileNames.push_back(pdf);
    preview.SavePdf();
    EXPECT_EQ(PagesAndLandscape(pdf), std::make_pair(3, 1));
    EXPECT_TRUE(prompts.messages.isEmpty());

    // The job database's bytes are read first, so the test can show that choosing its path gives
    // one message and leaves the file as it was.
    ReportDatabase job; // a job database, whatever its name
    QFile file(job.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    prompts.fileNames.push_back(job.path);
    preview.SavePdf();
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);

    // A folder that is not there is named in the message.
    prompts.fileNames.push_back(dir.filePath("nincs/x.pdf"));
    preview.SavePdf();
    ASSERT_EQ(prompts.messages.size(), 2);
    EXPECT_TRUE(prompts.messages[1].contains("nincs/x.pdf")) << prompts.messages[1].toStdString();
}
} // namespace
