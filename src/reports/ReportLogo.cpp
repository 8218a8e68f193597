/*
 * Copies a chosen logo picture into the data folder, picks the logo a report prints and puts it
 * into the layout's logo objects. Install loads the picture through TReportImage::Load before
 * reading its bytes, and that load decides the copy's suffix. Choose falls back to the program's
 * logo with a notice. FirstTimeInRun keeps the notices it has seen in a static set guarded by a
 * mutex.
 */
#include "reports/ReportLogo.h"

#include "jobdb/OutputFile.h"
#include "reports/ReportEngine/ReportError.h"
#include "reports/ReportEngine/ReportLayout.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <mutex>

namespace {
// The names the copies take, by the format of their content.
const QString kCopyName = QStringLiteral("logo");
// Each pair maps a format name from TReportImage::Format to the suffix of the copy; "jpeg" becomes
// "jpg".
const char* const kCopySuffixes[][2] = {{"png", "png"}, {"jpeg", "jpg"}, {"svg", "svg"}, {"svgz", "svgz"}};
} // namespace

namespace ReportLogo {
QString ProgramLogo() { return QStringLiteral(":/pictures/reportlogo.svg"); }
QString FileFilter() { return QStringLiteral("Képek (*.png *.jpg *.jpeg *.svg)|*.png;*.jpg;*.jpeg;*.svg"); }

QString Install(const QString& source, const QString& dataDir) {
    // If Load throws, the exception leaves Install before any file is read or written.
    const std::shared_ptr<const TReportImage> image = TReportImage::Load(source);
    QString suffix = QStringLiteral("png"); // Load takes no other formats than those listed
    for (const auto& s : kCopySuffixes)
        if (image->Format() == s[0])
            suffix = QLatin1String(s[1]);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw EReportError(QStringLiteral("A kép nem olvasható: %1 (%2)").arg(source, in.errorString()));
    const QByteArray content = in.readAll();
    // readAll reports no failure itself, so error() is checked so that a partly read picture is
    // never written.
    if (in.error() != QFileDevice::NoError)
        throw EReportError(QStringLiteral("A kép nem olvasható: %1 (%2)").arg(source, in.errorString()));
    const QString name = kCopyName + QLatin1Char('.') + suffix;
    // Read whole before the copy replaces anything: the source may be the stored copy itself.
    TOutputFile(QDir(dataDir).filePath(name)).Write(content);
    return name;
}

void RemoveOtherCopies(const QString& dataDir, const QString& kept) {
    for (const auto& s : kCopySuffixes) {
        const QString name = kCopyName + QLatin1Char('.') + QLatin1String(s[1]);
        // For example, with kept "logo.svg" the files logo.png, logo.jpg and logo.svgz are
        // removed. A file that does not exist is no error, since the result of remove is ignored.
        if (name != kept)
            QFile::remove(QDir(dataDir).filePath(name));
    }
}

TChoice Choose(const QString& stored, const QString& dataDir) {
    if (!stored.isEmpty()) {
        // QDir::filePath returns an absolute `stored` path unchanged, so both a name within
        // dataDir and an absolute path work.
        const QString file = QDir(dataDir).filePath(stored);
        try {
            return {file, TReportImage::Load(file), QString()};
        } catch (const EAppError& e) {
            // The stored picture's error text goes into the notice, so the caller can show it once
            // through FirstTimeInRun.
            return {ProgramLogo(), TReportImage::Load(ProgramLogo()),
                    e.message() + QStringLiteral(". A jegyzőkönyv a program saját logójával készül.")};
        }
    }
    return {ProgramLogo(), TReportImage::Load(ProgramLogo()), QString()};
}

void Use(TReportLayout& layout, const TChoice& choice) {
    // Walks every page, band and object. All matching objects share the same image pointer.
    for (TReportPage& page : layout.pages)
        for (TReportBand& band : page.bands)
            for (TReportObject& object : band.objects)
                if (object.kind == TReportObject::Picture && object.name == QLatin1String("Logo")) {
                    object.pictureFile = choice.file;
                    object.image = choice.image;
                }
}

bool FirstTimeInRun(const QString& notice) {
    static std::mutex mutex;
    static QSet<QString> told;
    std::lock_guard lock(mutex);
    // An empty notice, which is what Choose gives when nothing failed, never counts as a first
    // time.
    if (notice.isEmpty() || told.contains(notice))
        return false;
    told.insert(notice);
    return true;
}
} // namespace ReportLogo
