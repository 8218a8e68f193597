/*
 * Turns a JSON layout into a TReportLayout. FromJson parses the bytes, checks the root's keys,
 * reads the variables, then each page's settings and bands; ReadBand reads a band and hands each
 * of its objects to ReadObject, and small readers turn rects, frame sides, colours and expressions
 * into typed values. Readers take a Place by value and add their band or object name to it, so
 * every Fail message names where the fault lies, and the first fault ends loading with
 * EReportError. Load reads a file and passes its bytes to FromJson; FindObject and FindVariable
 * search the finished layout.
 */
#include "reports/ReportEngine/ReportLayout.h"

#include "reports/ReportEngine/ReportError.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// A4 in units of 1/96 inch.
constexpr double kA4Short = 210.0 / 25.4 * 96.0;
// 297 mm / 25.4 * 96 gives about 1122.5 units; the short side, 210 mm, gives about 793.7.
constexpr double kA4Long = 297.0 / 25.4 * 96.0;

// Where a fault lies while a layout loads, for the message.
struct Place {
    // The layout is always named; band and object stay empty until ReadBand and ReadObject fill
    // them in their own copies, and Fail leaves empty ones out of the message.
    QString layout;
    QString band;
    QString object;

    // Builds the location from outside in, e.g. "frReport" jelentés, "Header" sáv, "Title"
    // objektum, and never returns.
    [[noreturn]] void Fail(const QString& what) const {
        QString where = QStringLiteral("\"%1\" jelentés").arg(layout);
        if (!band.isEmpty())
            where += QStringLiteral(", \"%1\" sáv").arg(band);
        if (!object.isEmpty())
            where += QStringLiteral(", \"%1\" objektum").arg(object);
        throw EReportError(QStringLiteral("Hibás jelentés elrendezés (%1): %2").arg(where, what));
    }
};

// Rethrows a parse error through Fail so that its message also names the layout, band and object.
std::shared_ptr<TReportExpression> ParseExpression(const QString& text, const Place& place) {
    try {
        return std::make_shared<TReportExpression>(TReportExpression::Parse(text));
    } catch (const EReportError& e) {
        place.Fail(e.message());
    }
}

// A missing "rect" reads as an empty array and fails the size check too; [10, 0, 200, 18] gives x
// 10, y 0, width 200, height 18.
QRectF ReadRect(const QJsonValue& v, const Place& place) {
    const QJsonArray a = v.toArray();
    if (a.size() != 4)
        place.Fail(QStringLiteral("a \"rect\" négy számból áll (x, y, szélesség, magasság)."));
    for (const auto& n : a)
        if (!n.isDouble())
            place.Fail(QStringLiteral("a \"rect\" négy számból áll (x, y, szélesség, magasság)."));
    return QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
}

// Letters may come in any order and case, and repeats are harmless: "LTRB" or "tblr" gives 15, the
// value of fsAll, and an empty or missing "frame" gives fsNone.
unsigned ReadFrame(const QString& sides, const Place& place) {
    unsigned f = fsNone;
    for (QChar c : sides) {
        switch (c.toUpper().unicode()) {
        case 'L': f |= fsLeft; break;
        case 'T': f |= fsTop; break;
        case 'R': f |= fsRight; break;
        case 'B': f |= fsBottom; break;
        default: place.Fail(QStringLiteral("ismeretlen keretoldal \"%1\" (L, T, R, B).").arg(c));
        }
    }
    return f;
}

// Accepts what QColor::fromString accepts, such as "white" or "#ff0000"; an empty text is invalid,
// so a highlight without "color" fails here.
QColor ReadColor(const QString& text, const Place& place) {
    const QColor c = QColor::fromString(text);
    if (!c.isValid())
        place.Fail(QStringLiteral("ismeretlen szín \"%1\".").arg(text));
    return c;
}

// Refuses any property name outside `known`, so a misspelt key stops loading instead of being
// ignored.
void CheckKeys(const QJsonObject& o, const QStringList& known, const Place& place) {
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!known.contains(it.key()))
            place.Fail(QStringLiteral("ismeretlen tulajdonság \"%1\".").arg(it.key()));
}

// Every object accepts the full key list, whatever its kind; keys that the kind's case below does
// not read (a text object's "width") are allowed and left unused.
TReportObject ReadObject(const QJsonObject& o, Place place) {
    TReportObject obj;
    obj.name = o.value(QLatin1String("name")).toString();
    // An unnamed object is named in messages by its text source.
    place.object = obj.name.isEmpty() ? o.value(QLatin1String("text")).toString() : obj.name;
    CheckKeys(o,
              {"type", "name", "rect", "visible", "frame", "frameWidth", "fill", "highlight", "text", "size", "bold",
               "align", "valign", "wrap", "format", "width", "file"},
              place);
    const QString type = o.value(QLatin1String("type")).toString();
    if (type == QLatin1String("text"))
        obj.kind = TReportObject::Text;
    else if (type == QLatin1String("line"))
        obj.kind = TReportObject::Line;
    else if (type == QLatin1String("box"))
        obj.kind = TReportObject::Box;
    else if (type == QLatin1String("picture"))
        obj.kind = TReportObject::Picture;
    else
        place.Fail(QStringLiteral("ismeretlen objektumfajta \"%1\".").arg(type));
    obj.rect = ReadRect(o.value(QLatin1String("rect")), place);

    // A bool sets the constant, a string becomes the expression, and an absent key keeps the
    // default true; any other JSON type fails.
    const QJsonValue visible = o.value(QLatin1String("visible"));
    if (visible.isBool())
        obj.visible = visible.toBool();
    else if (visible.isString())
        obj.visibleExpression = ParseExpression(visible.toString(), place);
    else if (!visible.isUndefined())
        place.Fail(QStringLiteral("a \"visible\" igaz/hamis vagy kifejezés."));

    obj.frame = ReadFrame(o.value(QLatin1String("frame")).toString(), place);
    obj.frameWidth = o.value(QLatin1String("frameWidth")).toDouble(1.0);
    if (o.contains(QLatin1String("fill")))
        obj.fill = ReadColor(o.value(QLatin1String("fill")).toString(), place);
    // Only "condition" and "color" are read from the highlight object; other keys inside it are
    // not checked.
    if (o.contains(QLatin1String("highlight"))) {
        const QJsonObject h = o.value(QLatin1String("highlight")).toObject();
        obj.highlight = ParseExpression(h.value(QLatin1String("condition")).toString(), place);
        obj.highlightColor = ReadColor(h.value(QLatin1String("color")).toString(), place);
    }

    switch (obj.kind) {
    case TReportObject::Text: {
        obj.textSource = o.value(QLatin1String("text")).toString();
        try {
            obj.text = std::make_shared<TTextTemplate>(TTextTemplate::Parse(obj.textSource));
        } catch (const EReportError& e) {
            place.Fail(e.message());
        }
        // Defaults: 10 points, not bold, left aligned and centred vertically.
        obj.fontSize = o.value(QLatin1String("size")).toDouble(10);
        obj.bold = o.value(QLatin1String("bold")).toBool(false);
        const QString h = o.value(QLatin1String("align")).toString(QStringLiteral("left"));
        const QString v = o.value(QLatin1String("valign")).toString(QStringLiteral("center"));
        // The horizontal and vertical choices are OR-ed into one value, e.g. "right" with "bottom"
        // gives Qt::AlignRight | Qt::AlignBottom.
        if (h == QLatin1String("left"))
            obj.align = Qt::AlignLeft;
        else if (h == QLatin1String("center"))
            obj.align = Qt::AlignHCenter;
        else if (h == QLatin1String("right"))
            obj.align = Qt::AlignRight;
        else
            place.Fail(QStringLiteral("ismeretlen igazítás \"%1\".").arg(h));
        if (v == QLatin1String("top"))
            obj.align |= Qt::AlignTop;
        else if (v == QLatin1String("center"))
            obj.align |= Qt::AlignVCenter;
        else if (v == QLatin1String("bottom"))
            obj.align |= Qt::AlignBottom;
        else
            place.Fail(QStringLiteral("ismeretlen igazítás \"%1\".").arg(v));
        obj.wordWrap = o.value(QLatin1String("wrap")).toBool(false);
        obj.numberFormat = o.value(QLatin1String("format")).toString();
        break;
    }
    case TReportObject::Line:
        obj.lineWidth = o.value(QLatin1String("width")).toDouble(1.0);
        // One side must be zero: [0, 5, 300, 0] is a horizontal rule; a rect with both sides zero
        // also passes.
        if (obj.rect.width() != 0 && obj.rect.height() != 0)
            place.Fail(QStringLiteral("a vonal vízszintes vagy függőleges (szélessége vagy magassága 0)."));
        break;
    case TReportObject::Box: break;
    case TReportObject::Picture:
        obj.pictureFile = o.value(QLatin1String("file")).toString();
        // A missing file gets its own message before Load is tried; an empty "file" is allowed and
        // loads no image.
        if (!obj.pictureFile.isEmpty() && !QFile::exists(obj.pictureFile))
            place.Fail(QStringLiteral("a kép nem található: \"%1\".").arg(obj.pictureFile));
        if (!obj.pictureFile.isEmpty()) {
            try {
                obj.image = TReportImage::Load(obj.pictureFile);
            } catch (const EReportError& e) {
                place.Fail(e.message());
            }
        }
        break;
    }
    return obj;
}

// Band kinds are matched with exact case against the table below.
TReportBand ReadBand(const QJsonObject& b, Place place) {
    TReportBand band;
    band.name = b.value(QLatin1String("name")).toString();
    place.band = band.name;
    CheckKeys(b, {"kind", "name", "top", "height", "dataSource", "columnBreak", "objects"}, place);
    static const QList<std::pair<QString, TBandKind>> kinds{{QStringLiteral("pageHeader"), TBandKind::PageHeader},
                                                            {QStringLiteral("pageFooter"), TBandKind::PageFooter},
                                                            {QStringLiteral("reportTitle"), TBandKind::ReportTitle},
                                                            {QStringLiteral("overlay"), TBandKind::Overlay},
                                                            {QStringLiteral("masterHeader"), TBandKind::MasterHeader},
                                                            {QStringLiteral("masterData"), TBandKind::MasterData},
                                                            {QStringLiteral("masterFooter"), TBandKind::MasterFooter}};
    const QString kind = b.value(QLatin1String("kind")).toString();
    bool found = false;
    for (const auto& [text, k] : kinds) {
        if (text == kind) {
            band.kind = k;
            found = true;
        }
    }
    if (!found)
        place.Fail(QStringLiteral("ismeretlen sávfajta \"%1\".").arg(kind));
    band.top = b.value(QLatin1String("top")).toDouble(0);
    // -1 marks a missing height, so an absent "height" fails while an explicit 0 is accepted.
    band.height = b.value(QLatin1String("height")).toDouble(-1);
    if (band.height < 0)
        place.Fail(QStringLiteral("a sáv magassága hiányzik."));
    band.dataSource = b.value(QLatin1String("dataSource")).toString();
    if (band.kind == TBandKind::MasterData && band.dataSource.isEmpty())
        place.Fail(QStringLiteral("az adatsáv adatforrása hiányzik."));
    // With a "columnBreak" object, freeSpace defaults to 60 units; "show" may be left out, and
    // then no object name is checked.
    if (b.contains(QLatin1String("columnBreak"))) {
        const QJsonObject cb = b.value(QLatin1String("columnBreak")).toObject();
        band.breakFreeSpace = cb.value(QLatin1String("freeSpace")).toDouble(60);
        band.breakShows = cb.value(QLatin1String("show")).toString();
    }
    for (const auto& o : b.value(QLatin1String("objects")).toArray())
        band.objects.push_back(ReadObject(o.toObject(), place));
    // Checked after every object is read, since the named object may come anywhere in the band.
    if (!band.breakShows.isEmpty()) {
        bool has = false;
        for (const auto& o : band.objects)
            has = has || o.name == band.breakShows;
        if (!has)
            place.Fail(QStringLiteral("a hasábtörés objektuma \"%1\" nincs a sávban.").arg(band.breakShows));
    }
    for (const auto& o : band.objects) {
        // Objects must lie within 1200 units to the right (12.5 inches) and within the band's
        // height, with 0.01 units of slack: in a band 20 high, an object at y 5 that is 15.005
        // high passes.
        if (o.rect.right() > 1200 || o.rect.bottom() > band.height + 0.01 || o.rect.left() < 0 || o.rect.top() < 0) {
            // The band-level place has no object, so a copy is named for the message.
            Place p = place;
            p.object = o.name.isEmpty() ? o.textSource : o.name;
            p.Fail(QStringLiteral("az objektum kilóg a sávból."));
        }
    }
    return band;
}
} // namespace

// Returns the first band of that kind; the pointer stays good only while `bands` is not changed.
const TReportBand* TReportPage::Band(TBandKind kind) const {
    for (const auto& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

// Landscape swaps the two A4 sides.
double TReportPage::PaperWidth() const { return landscape ? kA4Long : kA4Short; }
double TReportPage::PaperHeight() const { return landscape ? kA4Short : kA4Long; }

// An unreadable file is reported by its path, since the layout's name is not known yet.
TReportLayout TReportLayout::Load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EReportError(QStringLiteral("A jelentés elrendezése nem olvasható: %1").arg(path));
    return FromJson(f.readAll(), path);
}

// `layoutName` names the layout in messages until the root's "name" is read; a JSON syntax error
// reports the character offset.
TReportLayout TReportLayout::FromJson(const QByteArray& json, const QString& layoutName) {
    Place place{layoutName, {}, {}};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (doc.isNull())
        place.Fail(QStringLiteral("%1 (%2. karakter).").arg(error.errorString()).arg(error.offset));
    // A root that is not an object reads as empty, has no pages and so fails at the end.
    const QJsonObject root = doc.object();
    TReportLayout layout;
    layout.name = root.value(QLatin1String("name")).toString();
    place.layout = layout.name.isEmpty() ? layoutName : layout.name;
    // Keys are checked after the name is read, so a bad key is reported under the layout's own
    // name.
    CheckKeys(root, {"name", "title", "doublePass", "variables", "pages"}, place);
    layout.title = root.value(QLatin1String("title")).toString();
    layout.doublePass = root.value(QLatin1String("doublePass")).toBool(false);

    // An object value gives an expression from its "expression" key; a bool or number gives a
    // constant of that type; any other value (a string, null, an array) becomes a text constant
    // through toString.
    const QJsonObject vars = root.value(QLatin1String("variables")).toObject();
    for (auto it = vars.begin(); it != vars.end(); ++it) {
        TLayoutVariable v;
        v.name = it.key();
        const QJsonValue value = it.value();
        if (value.isObject()) {
            Place p = place;
            p.object = v.name;
            v.expression = ParseExpression(value.toObject().value(QLatin1String("expression")).toString(), p);
        } else if (value.isBool()) {
            v.constant = TReportValue::FromBool(value.toBool());
        } else if (value.isDouble()) {
            v.constant = TReportValue::FromNumber(value.toDouble());
        } else {
            v.constant = TReportValue::FromText(value.toString());
        }
        layout.variables.push_back(std::move(v));
    }

    // A missing "pages" reads as an empty array and ends in the "no page" fault below.
    for (const auto& p : root.value(QLatin1String("pages")).toArray()) {
        const QJsonObject po = p.toObject();
        CheckKeys(po, {"orientation", "columns", "columnWidth", "margins", "bands"}, place);
        TReportPage page;
        page.landscape = po.value(QLatin1String("orientation")).toString() == QLatin1String("landscape");
        page.columns = po.value(QLatin1String("columns")).toInt(1);
        page.columnWidth = po.value(QLatin1String("columnWidth")).toDouble(0);
        // The column count defaults to 1; two or more columns need a positive columnWidth, so
        // "columns": 2 without it fails.
        if (page.columns < 1 || (page.columns > 1 && page.columnWidth <= 0))
            place.Fail(QStringLiteral("a hasábok száma és szélessége hibás."));
        // One number sets all four margins; an array sets left, top, right and bottom; any other
        // value keeps the default 18 on each side.
        const QJsonValue m = po.value(QLatin1String("margins"));
        if (m.isDouble()) {
            page.marginLeft = page.marginTop = page.marginRight = page.marginBottom = m.toDouble();
        } else if (m.isArray()) {
            const QJsonArray a = m.toArray();
            if (a.size() != 4)
                place.Fail(QStringLiteral("a margók négy számból állnak (bal, felső, jobb, alsó)."));
            page.marginLeft = a[0].toDouble();
            page.marginTop = a[1].toDouble();
            page.marginRight = a[2].toDouble();
            page.marginBottom = a[3].toDouble();
        }
        for (const auto& b : po.value(QLatin1String("bands")).toArray())
            page.bands.push_back(ReadBand(b.toObject(), place));
        // Each comparison counts as 0 or 1, so a second master data band on one page fails.
        int dataBands = 0;
        for (const auto& b : page.bands)
            dataBands += b.kind == TBandKind::MasterData;
        if (dataBands > 1)
            place.Fail(QStringLiteral("egy oldalon legfeljebb egy adatsáv lehet."));
        layout.pages.push_back(std::move(page));
    }
    if (layout.pages.empty())
        place.Fail(QStringLiteral("a jelentésnek nincs oldala."));
    return layout;
}

// Returns a non-const pointer so the program can change an object after loading, e.g. with
// SetVisible or by supplying a picture; names are compared exactly, in page, band and object
// order.
TReportObject* TReportLayout::FindObject(const QString& objectName) {
    for (auto& p : pages)
        for (auto& b : p.bands)
            for (auto& o : b.objects)
                if (o.name == objectName)
                    return &o;
    return nullptr;
}

// Unlike FindObject, names here are compared without regard to case, so "Pruffer" finds "pruffer".
const TLayoutVariable* TReportLayout::FindVariable(const QString& variableName) const {
    for (const auto& v : variables)
        if (v.name.compare(variableName, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}
