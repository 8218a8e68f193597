#pragma once
#include <QColor>
#include <QPicture>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class TReportImage;
class QPagedPaintDevice;
class TOutputFile;

// A built report: its pages with everything to draw, in units of 1/96 inch from the paper's top
// left corner. A preview draws a page at any zoom; printing and PDF draw them all.
struct TPreparedItem {
    enum Kind : unsigned char { Text, Line, Fill, Frame, Picture };
    Kind kind = Text;
    bool bold = false;
    bool wordWrap = false;
    unsigned char sides = 0; // Frame
    int align = 0;
    float fontSize = 10;                       // Text: points
    float penWidth = 1;                        // Line, Frame
    QRectF rect;                               // Line: from top left to bottom right
    QString text;                              // Text; Picture: the picture file
    QColor color;                              // Fill
    std::shared_ptr<const TReportImage> image; // Picture: the picture file's drawing
    std::shared_ptr<const QPicture> picture;   // Picture: the image the program supplied
};

struct TPreparedPage {
    bool landscape = false;
    double width = 0;
    double height = 0;
    std::vector<TPreparedItem> items;
};

struct TPreparedReport {
    QString title;   // the print job's name, and the PDF's title
    QString author;  // the PDF's author (the tester), when known
    QString subject; // the PDF's subject (the test and the customer), when known
    // A note for the user about the build (a logo that could not be printed), empty when none.
    QString notice;
    std::vector<TPreparedPage> pages;
};

// Draws a picture (a chart) filling `rect` of the painter's coordinates, whatever the device's
// resolution.
void DrawPictureInto(QPainter& painter, const QPicture& picture, const QRectF& rect);
// Draws one page with the painter; `scale` is device pixels per unit (1.0 draws at 96 dpi).
void DrawPreparedPage(QPainter& painter, const TPreparedPage& page, double scale);
// Draws every page on a paged device (a QPdfWriter, or a QPrinter set to full-page mode: see
// reports/ui/ReportPrinter.h), each page with its own orientation.
void PrintPreparedReport(const TPreparedReport& report, QPagedPaintDevice& device);
// Writes the report as a PDF/A-1b file at the checked output path, with its title, author and
// subject in the file's metadata: the file is replaced only by the complete PDF. Throws EAppError
// with the reason when the file cannot be written.
void WritePreparedReportPdf(const TPreparedReport& report, TOutputFile& out);
// The same at `path`, checked as an output path without inputs (EOutputRefused for a protected
// file, EAppError for a folder that cannot take it).
void WritePreparedReportPdf(const TPreparedReport& report, const QString& path);
