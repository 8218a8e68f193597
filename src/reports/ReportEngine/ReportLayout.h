#pragma once
#include "reports/ReportEngine/ReportExpression.h"
#include "reports/ReportEngine/ReportImage.h"

#include <QColor>
#include <QPicture>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// A banded page layout, loaded from a layout file of the program's resources. Positions and
// sizes are in units of 1/96 inch; a band's objects are placed relative to the band.

// Sides of a frame.
enum TFrameSide : unsigned { fsNone = 0, fsLeft = 1, fsTop = 2, fsRight = 4, fsBottom = 8, fsAll = 15 };

struct TReportObject {
    enum Kind { Text, Line, Box, Picture };
    Kind kind = Text;
    QString name;
    QRectF rect;

    // Visibility: a constant, or an expression evaluated when the band prints. The program may
    // set it (SetVisible), which replaces the expression.
    bool visible = true;
    std::shared_ptr<TReportExpression> visibleExpression;

    unsigned frame = fsNone;
    double frameWidth = 1.0;
    QColor fill;                                  // invalid: no background
    std::shared_ptr<TReportExpression> highlight; // background `highlightColor` where true
    QColor highlightColor;

    // Text
    QString textSource;
    std::shared_ptr<TTextTemplate> text;
    double fontSize = 10; // points
    bool bold = false;
    int align = 0; // Qt::Alignment flags
    bool wordWrap = false;
    QString numberFormat; // FormatFloat pattern for number results

    // Line: from the top left corner of rect to its bottom right (a horizontal or vertical rule)
    double lineWidth = 1.0;

    // Picture: a picture file (`image`, loaded with the layout), or the image the program
    // supplies (`picture`, a chart).
    QString pictureFile;
    std::shared_ptr<const TReportImage> image;
    std::shared_ptr<const QPicture> picture;

    void SetVisible(bool v) {
        visible = v;
        visibleExpression.reset();
    }
};

enum class TBandKind { PageHeader, PageFooter, ReportTitle, Overlay, MasterHeader, MasterData, MasterFooter };

struct TReportBand {
    TBandKind kind = TBandKind::MasterData;
    QString name;
    double top = 0; // overlay bands: position below the page's top margin
    double height = 0;
    QString dataSource; // master data
    // Column breaking of a multi-column master data band: when less than `breakFreeSpace`
    // units are left on the page below a row, the object `breakShows` of that row is shown
    // (the rule that closes the column) and the next row opens the next column.
    std::optional<double> breakFreeSpace;
    QString breakShows;
    std::vector<TReportObject> objects;
};

struct TReportPage {
    bool landscape = false;
    double marginLeft = 18, marginTop = 18, marginRight = 18, marginBottom = 18;
    int columns = 1;
    double columnWidth = 0; // distance from one column to the next
    std::vector<TReportBand> bands;

    const TReportBand* Band(TBandKind kind) const;
    double PaperWidth() const; // A4, in units
    double PaperHeight() const;
};

struct TLayoutVariable {
    QString name;
    std::optional<TReportValue> constant;
    std::shared_ptr<TReportExpression> expression;
};

class TReportLayout {
public:
    // Loads a layout file (a resource path such as ":/reports/standard.json"). Throws
    // EReportError naming the layout, band and object of a fault.
    static TReportLayout Load(const QString& path);
    static TReportLayout FromJson(const QByteArray& json, const QString& layoutName);

    QString name;  // the layout's name ("frReport")
    QString title; // print job and preview title ("Tamvik Report")
    bool doublePass = false;
    std::vector<TLayoutVariable> variables;
    std::vector<TReportPage> pages;

    // Object lookup by name over every band of every page; nullptr when there is none.
    TReportObject* FindObject(const QString& objectName);
    const TLayoutVariable* FindVariable(const QString& variableName) const;
};
