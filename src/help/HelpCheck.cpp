/*
 * Checks a Qt help project folder for consistency and returns one message per fault, an empty list
 * when there are none. ReadProject gathers the contents, index and keyword references and the
 * listed files from tamvik.qhp; ReadPage pulls anchors, links and pictures from each listed HTML
 * page with regular expressions; Split turns a reference into a folder-relative file plus anchor.
 * CheckHelpProject compares listed and present files, resolves every reference against the pages
 * it read, and walks links outward from the contents to find pages that cannot be reached.
 */
#include "help/HelpCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace {
struct TPage {
    QSet<QString> anchors;
    QStringList links;    // href targets, relative to the page
    QStringList pictures; // src targets
};

struct TProject {
    QStringList files;
    QStringList tocRefs;
    // A repeated id is reported, and insert then overwrites it, so the last ref for an id wins.
    QMap<QString, QString> keywordRefs; // identifier -> ref
    QStringList indexRefs;
};

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives empty data; for a page that means no anchors, links or
    // pictures.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

TProject ReadProject(const QString& path, QStringList& faults) {
    TProject project;
    QXmlStreamReader xml(ReadFile(path));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        // Only start elements matter; every keyword counts as an index entry, whether or not it
        // has an id.
        if (name == QLatin1String("section"))
            project.tocRefs << xml.attributes().value(QLatin1String("ref")).toString();
        else if (name == QLatin1String("keyword")) {
            const QString ref = xml.attributes().value(QLatin1String("ref")).toString();
            project.indexRefs << ref;
            const QString id = xml.attributes().value(QLatin1String("id")).toString();
            if (!id.isEmpty()) {
                if (project.keywordRefs.contains(id))
                    faults << QStringLiteral("the topic '%1' is given twice").arg(id);
                project.keywordRefs.insert(id, ref);
            }
        } else if (name == QLatin1String("file"))
            project.files << xml.readElementText();
    }
    if (xml.hasError())
        faults << QStringLiteral("%1: %2").arg(path, xml.errorString());
    return project;
}

TPage ReadPage(const QString& path) {
    // Any id or name attribute counts as an anchor, not only those on <a>; all three patterns
    // catch only double-quoted values.
    static const QRegularExpression anchor(QStringLiteral(R"re(\b(?:id|name)\s*=\s*"([^"]+)")re"));
    static const QRegularExpression link(QStringLiteral(R"re(<a\b[^>]*\bhref\s*=\s*"([^"]+)")re"));
    static const QRegularExpression picture(QStringLiteral(R"re(<img\b[^>]*\bsrc\s*=\s*"([^"]+)")re"));
    const QString text = QString::fromUtf8(ReadFile(path));
    TPage page;
    for (const auto& m : anchor.globalMatch(text))
        page.anchors << m.captured(1);
    for (const auto& m : link.globalMatch(text))
        page.links << m.captured(1);
    for (const auto& m : picture.globalMatch(text))
        page.pictures << m.captured(1);
    return page;
}

bool IsExternal(const QString& ref) {
    // External references are never resolved against the folder's files.
    return ref.contains(QLatin1String("://")) || ref.startsWith(QLatin1String("mailto:"));
}

// The file part and the anchor of a reference made relative to the project folder.
std::pair<QString, QString> Split(const QString& ref, const QString& fromPage) {
    const qsizetype hash = ref.indexOf(QLatin1Char('#'));
    QString file = hash < 0 ? ref : ref.left(hash);
    const QString anchor = hash < 0 ? QString() : ref.mid(hash + 1);
    // E.g. "#top" from "guide/x.html" gives ("guide/x.html", "top"), and "../pics/a.png" from
    // "guide/x.html" gives "pics/a.png"; with an empty fromPage the file part stays as written,
    // since project references are already folder-relative.
    if (file.isEmpty())
        file = fromPage;
    else if (!fromPage.isEmpty())
        file = QDir::cleanPath(QFileInfo(fromPage).path() + QLatin1Char('/') + file);
    return {file, anchor};
}
} // namespace

QStringList CheckHelpProject(const QString& folder, const QStringList& requiredIds) {
    QStringList faults;
    const TProject project = ReadProject(folder + QStringLiteral("/tamvik.qhp"), faults);
    const QSet<QString> listed(project.files.begin(), project.files.end());

    QMap<QString, TPage> pages;
    for (const QString& file : project.files) {
        // Only existing .html files are read as pages; other listed files such as pictures merely
        // have to exist.
        if (!QFile::exists(folder + QLatin1Char('/') + file))
            faults << QStringLiteral("the listed file '%1' does not exist").arg(file);
        else if (file.endsWith(QLatin1String(".html")))
            pages.insert(file, ReadPage(folder + QLatin1Char('/') + file));
    }
    const QDir dir(folder);
    // entryList(QDir::Files) sees only the folder's own files, not those in subfolders, and the
    // project file itself is exempt.
    for (const QString& file : dir.entryList(QDir::Files)) {
        if (file != QLatin1String("tamvik.qhp") && !listed.contains(file))
            faults << QStringLiteral("the file '%1' is not listed in tamvik.qhp").arg(file);
    }

    // A reference resolves when its page is listed and, with an anchor, the page has it.
    auto resolves = [&](const QString& ref, const QString& fromPage) {
        const auto [file, anchor] = Split(ref, fromPage);
        const auto page = pages.constFind(file);
        // A reference to a listed but missing file, or to any non-HTML file, finds no entry in
        // pages and therefore fails.
        return page != pages.cend() && (anchor.isEmpty() || page->anchors.contains(anchor));
    };

    for (const QString& ref : project.tocRefs) {
        if (!resolves(ref, {}))
            faults << QStringLiteral("the contents entry '%1' leads nowhere").arg(ref);
    }
    for (const QString& ref : project.indexRefs) {
        if (!resolves(ref, {}))
            faults << QStringLiteral("the index entry '%1' leads nowhere").arg(ref);
    }
    for (const QString& id : requiredIds) {
        // A required id must exist as a keyword id, and its ref must also resolve to a page and
        // anchor.
        const auto ref = project.keywordRefs.constFind(id);
        if (ref == project.keywordRefs.cend())
            faults << QStringLiteral("the topic '%1' has no keyword").arg(id);
        else if (!resolves(*ref, {}))
            faults << QStringLiteral("the topic '%1' leads to '%2', which does not exist").arg(id, *ref);
    }
    for (auto page = pages.cbegin(); page != pages.cend(); ++page) {
        for (const QString& link : page->links) {
            if (!IsExternal(link) && !resolves(link, page.key()))
                faults << QStringLiteral("%1: the link '%2' is broken").arg(page.key(), link);
        }
        for (const QString& picture : page->pictures) {
            const QString file = Split(picture, page.key()).first;
            // Pictures must be both listed and present on disk; their anchors are ignored.
            if (!listed.contains(file) || !QFile::exists(folder + QLatin1Char('/') + file))
                faults << QStringLiteral("%1: the picture '%2' is missing").arg(page.key(), picture);
        }
    }

    // Every page is reached from the contents, directly or through the links of reached pages.
    QSet<QString> reached;
    QStringList todo;
    for (const QString& ref : project.tocRefs)
        todo << Split(ref, {}).first;
    while (!todo.isEmpty()) {
        // takeLast makes this a depth-first walk; the reached check stops revisits through cyclic
        // links, and files that are not read pages are dropped.
        const QString file = todo.takeLast();
        if (reached.contains(file) || !pages.contains(file))
            continue;
        reached.insert(file);
        for (const QString& link : pages.value(file).links) {
            if (!IsExternal(link))
                todo << Split(link, file).first;
        }
    }
    for (auto page = pages.cbegin(); page != pages.cend(); ++page) {
        if (!reached.contains(page.key()))
            faults << QStringLiteral("the page '%1' cannot be reached from the contents").arg(page.key());
    }
    return faults;
}
