#pragma once
#include "reports/ReportEngine/ReportImage.h"

#include <QString>

#include <memory>

class TReportLayout;

// The company's logo, printed on the reports in place of the program's own. The chosen picture
// is copied into the per-user data folder; section "Ident" of the INI file names the copy under
// "Logo" (empty: the program's logo).
namespace ReportLogo {
QString ProgramLogo(); // ":/pictures/reportlogo.svg"
// The file dialog's filter: PNG, JPEG and SVG pictures.
QString FileFilter();

// Copies the picture `source` into `dataDir` as "logo.png", "logo.jpg" or "logo.svg" (after the
// format of its content), replacing that file only with the complete copy. Returns the name to
// store under the key "Logo". Throws EAppError with the reason when `source` is no picture a report can
// print or the copy cannot be written.
QString Install(const QString& source, const QString& dataDir);
// Removes the copies in `dataDir` other than `kept` (after another format or the program's logo
// was stored).
void RemoveOtherCopies(const QString& dataDir, const QString& kept);

// The logo a report prints for the stored value: the picture it names (a name within `dataDir`,
// or an absolute path), else the program's. When the named picture cannot be printed, `notice`
// says so, and why.
struct TChoice {
    QString file;
    std::shared_ptr<const TReportImage> image;
    QString notice;
};
TChoice Choose(const QString& stored, const QString& dataDir);
// Puts the chosen logo into every logo picture of the layout (the picture objects named "Logo").
void Use(TReportLayout& layout, const TChoice& choice);

// True the first time in this run that `notice` is asked about (never for an empty one): a logo
// that cannot be printed is told once, not at every report.
bool FirstTimeInRun(const QString& notice);
} // namespace ReportLogo
