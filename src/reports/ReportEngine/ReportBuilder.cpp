/*
 * Turns a layout into prepared pages by walking each layout page's bands from top to bottom. Build
 * makes one or two Runs: with doublePass the first Run only places bands to count the pages, and
 * the second gets that count as TOTALPAGES and emits the items. Each Run keeps the cursor position
 * (y_, column_, columnTop_), the page and line counters and the active master header and page
 * footer. PrintLayoutPage drives StartPage, PrintBand, NextColumn and EndPage, and expressions
 * call back into the Run through Variable and Field. The data sources belong to the program; the
 * Run only moves them through their rows.
 */
#include "reports/ReportEngine/ReportBuilder.h"

#include "common/DateTimeValue.h"
#include "reports/ReportEngine/ReportDataSource.h"
#include "reports/ReportEngine/ReportError.h"
#include "reports/ReportEngine/ReportVariables.h"

#include <cmath>

// One pass over the layout. With `output` false it only places the bands (to count the pages).
class TReportBuilder::Run : public TExpressionContext {
public:
    // The clock is read once per run, so DATE and TIME are the same on every page of a run; each
    // of the two runs reads it on its own.
    Run(TReportBuilder& owner, bool output, int totalPages)
        : owner_(owner), output_(output), totalPages_(totalPages),
          now_(owner.clock_ ? owner.clock_() : QDateTime::currentDateTime()) {}

    TPreparedReport Execute() {
        TPreparedReport report;
        report.title = owner_.layout_.title;
        // Every source is rewound before any page, so a field read in a title band sees the first
        // row even after the counting run moved the cursor.
        for (auto* s : owner_.sources_)
            s->First();
        for (const TReportPage& page : owner_.layout_.pages)
            PrintLayoutPage(page, report);
        return report;
    }

    int PagesCompleted() const { return pagesCompleted_; }

    // --- expression context ---
    TReportValue Variable(const QString& name) override {
        // Built-in names match case-insensitively and win over program and layout variables of the
        // same name; program variables in turn win over layout variables.
        const QString key = name.toLower();
        // Counts pages across all layout pages of the run, since pageNumber_ is never reset within
        // a run.
        if (key == QLatin1String("page#"))
            return TReportValue::FromNumber(pageNumber_);
        // Zero in a single-pass build, because Build only passes a count after a counting run.
        if (key == QLatin1String("totalpages"))
            return TReportValue::FromNumber(totalPages_);
        // The 1-based row number within the current master data loop, reset for each layout page.
        if (key == QLatin1String("line#"))
            return TReportValue::FromNumber(line_);
        if (key == QLatin1String("date"))
            return TReportValue::FromText(now_.date().toString(QStringLiteral("dd.MM.yyyy")));
        // A number, not text, so FORMATDATETIME can format it.
        if (key == QLatin1String("time"))
            return TReportValue::FromNumber(DateTimeValue::FromDateTime(now_));
        // True after a row whose band asked for a column break, until the next column starts.
        if (key == QLatin1String("ncol"))
            return TReportValue::FromBool(newColumn_);
        TReportValue v;
        if (owner_.variables_.Find(name, v))
            return v;
        if (const TLayoutVariable* def = owner_.layout_.FindVariable(name)) {
            if (def->constant)
                return *def->constant;
            // More than 32 nested layout-variable evaluations are taken as a variable that refers
            // to itself, directly or through other variables.
            if (++depth_ > 32)
                throw EReportError(QStringLiteral("A(z) \"%1\" változó önmagára hivatkozik.").arg(name));
            // The guard lowers the depth again on every exit from the evaluation below, including
            // when it throws.
            struct Leave {
                int& d;
                ~Leave() { --d; }
            } leave{depth_};
            return def->expression->Evaluate(*this);
        }
        throw EReportError(QStringLiteral("Ismeretlen változó: \"%1\".").arg(name));
    }

    TReportValue Field(const QString& source, const QString& field) override {
        // A name that was never set gives null from the hash and is reported as an unknown source.
        TReportDataSource* s = owner_.sources_.value(source);
        if (!s)
            throw EReportError(QStringLiteral("Ismeretlen adatforrás: \"%1\".").arg(source));
        return s->Field(field);
    }

private:
    struct Column {
        double x = 0;
    };

    // Wraps a message with the layout name, the band name and, when given, the object's name or,
    // for an unnamed object, its text source; it never returns.
    [[noreturn]] void Fail(const TReportBand& band, const TReportObject* object, const QString& what) const {
        QString where = QStringLiteral("\"%1\" jelentés, \"%2\" sáv").arg(owner_.layout_.name, band.name);
        if (object)
            where +=
                QStringLiteral(", \"%1\" objektum").arg(object->name.isEmpty() ? object->textSource : object->name);
        throw EReportError(QStringLiteral("Hiba a jelentésben (%1): %2").arg(where, what));
    }

    // Order on each layout page: page start (overlays, page header), the report title once, the
    // master header, one data band per row with column breaks, the master footer, and finally the
    // page footer.
    void PrintLayoutPage(const TReportPage& page, TPreparedReport& report) {
        page_ = &page;
        footer_ = page.Band(TBandKind::PageFooter);
        StartPage(report);
        if (const TReportBand* title = page.Band(TBandKind::ReportTitle))
            PrintBand(*title, report, true);
        // Columns start under the title on the first page; NextColumn sets columnTop_ again under
        // the page header on later pages.
        columnTop_ = y_;
        column_ = 0;

        if (const TReportBand* data = page.Band(TBandKind::MasterData)) {
            TReportDataSource* source = owner_.sources_.value(data->dataSource);
            if (!source)
                Fail(*data, nullptr, QStringLiteral("ismeretlen adatforrás: \"%1\".").arg(data->dataSource));
            const TReportBand* header = page.Band(TBandKind::MasterHeader);
            const TReportBand* footer = page.Band(TBandKind::MasterFooter);
            header_ = header;
            if (header)
                PrintMasterHeader(*header, report);
            line_ = 0;
            newColumn_ = false;
            // Before a row prints, the band's fit and any break requested by the previous row are
            // checked; NextColumn moves on first, and the row is then printed at the new position.
            for (source->First(); !source->Eof(); source->Next()) {
                ++line_;
                if (newColumn_ || !Fits(data->height))
                    NextColumn(report);
                PrintBand(*data, report, false);
            }
            // The master footer follows the last row and moves to the next column itself when it
            // has no room.
            if (footer) {
                if (!Fits(footer->height))
                    NextColumn(report);
                PrintBand(*footer, report, false);
            }
            header_ = nullptr;
        }
        EndPage(report);
    }

    // The lowest y a band may reach: the paper height less the bottom margin and the page footer's
    // height, the space EndPage fills.
    double Bottom() const { return page_->PaperHeight() - page_->marginBottom - (footer_ ? footer_->height : 0); }
    // The 0.01 allowance keeps rounding from pushing on a band that exactly fills the space: with
    // Bottom 1045, y_ 1000 and height 45 the band still fits.
    bool Fits(double height) const { return y_ + height <= Bottom() + 0.01; }

    // A pending break is dropped before the header prints; the header band may request a new one
    // through its own break rule.
    void PrintMasterHeader(const TReportBand& header, TPreparedReport& report) {
        newColumn_ = false;
        PrintBand(header, report, false);
    }

    // With 2 columns, leaving column 0 goes to column 1 on the same page, while leaving column 1
    // ends the page and starts a new one at column 0; either way y returns to the column top and
    // the master header repeats.
    void NextColumn(TPreparedReport& report) {
        newColumn_ = false;
        if (++column_ >= page_->columns) {
            EndPage(report);
            StartPage(report);
            columnTop_ = y_;
            column_ = 0;
        }
        y_ = columnTop_;
        if (header_)
            PrintMasterHeader(*header_, report);
    }

    // The page number rises in both runs so the counting run sees the same breaks; a prepared page
    // is appended only when output_ is set, and PrintBand then writes into that last page.
    void StartPage(TPreparedReport& report) {
        ++pageNumber_;
        if (output_) {
            TPreparedPage p;
            p.landscape = page_->landscape;
            p.width = page_->PaperWidth();
            p.height = page_->PaperHeight();
            report.pages.push_back(std::move(p));
        }
        y_ = page_->marginTop;
        column_ = 0;
        // Overlay bands print at their own top below the top margin and y_ is restored afterwards,
        // so they take no space in the flow.
        for (const TReportBand& b : page_->bands) {
            if (b.kind == TBandKind::Overlay) {
                const double saved = y_;
                y_ = page_->marginTop + b.top;
                PrintBand(b, report, true);
                y_ = saved;
            }
        }
        if (const TReportBand* header = page_->Band(TBandKind::PageHeader))
            PrintBand(*header, report, true);
    }

    void EndPage(TPreparedReport& report) {
        if (footer_) {
            // The page footer is pinned to the bottom of the paper whatever y_ is, in the space
            // Bottom keeps free.
            y_ = page_->PaperHeight() - page_->marginBottom - footer_->height;
            PrintBand(*footer_, report, true);
        }
        ++pagesCompleted_;
        // Progress is reported only by the output run, so the counting run never calls back.
        if (output_ && owner_.OnPageCompleted)
            owner_.OnPageCompleted(pagesCompleted_);
    }

    // The fixed visible flag applies when no expression is set; an expression error is rethrown
    // with the band and object named.
    bool IsVisible(const TReportBand& band, const TReportObject& o) {
        if (!o.visibleExpression)
            return o.visible;
        try {
            return o.visibleExpression->Evaluate(*this).ToBool();
        } catch (const EReportError& e) {
            Fail(band, &o, e.message());
        }
    }

    // Prints a band at the current position (full width bands at the margin, column bands in
    // their column) and moves down by its height.
    void PrintBand(const TReportBand& band, TPreparedReport& report, bool fullWidth) {
        // The callback runs before the band's objects are read, so pictures the program sets on
        // objects here print with this band; the counting run skips it.
        if (output_ && owner_.OnBandStart)
            owner_.OnBandStart(band.name);
        // Example: left margin 38, column width 350 and column 1 give x0 = 388; full-width bands
        // ignore the column.
        const double x0 = page_->marginLeft + (fullWidth ? 0 : column_ * page_->columnWidth);
        const double y0 = y_;
        // y advances before the output check so the counting run places bands exactly as the
        // output run does.
        y_ += band.height;

        // Column break: the rule under the row shows where the page runs out.
        bool closeColumn = false;
        // When less free space than breakFreeSpace is left under the band, this row closes the
        // column: the next row starts a new column.
        if (band.breakFreeSpace) {
            closeColumn = Bottom() - y_ < *band.breakFreeSpace;
            newColumn_ = closeColumn;
        }
        if (!output_)
            return;
        auto& items = report.pages.back().items;
        for (const TReportObject& o : band.objects) {
            // The object named by breakShows ignores its own visibility rule and shows only on the
            // row that closes a column.
            const bool visible =
                (!band.breakShows.isEmpty() && o.name == band.breakShows) ? closeColumn : IsVisible(band, o);
            if (!visible)
                continue;
            // Object rectangles are relative to the band's top left corner.
            const QRectF r = o.rect.translated(x0, y0);
            try {
                AddItems(o, r, items);
            } catch (const EReportError& e) {
                Fail(band, &o, e.message());
            }
        }
    }

    void AddItems(const TReportObject& o, const QRectF& r, std::vector<TPreparedItem>& items) {
        // Items are appended in a fixed order per object: the background fill, then the object's
        // own item, then its frame.
        QColor background = o.fill;
        // A true highlight expression replaces the fill colour; an invalid colour means no fill
        // item at all.
        if (o.highlight && o.highlight->Evaluate(*this).ToBool())
            background = o.highlightColor;
        if (background.isValid()) {
            TPreparedItem fill;
            fill.kind = TPreparedItem::Fill;
            fill.rect = r;
            fill.color = background;
            items.push_back(std::move(fill));
        }
        switch (o.kind) {
        case TReportObject::Text: {
            TPreparedItem t;
            t.kind = TPreparedItem::Text;
            t.rect = r;
            t.text = o.text->Evaluate(*this, o.numberFormat);
            t.fontSize = static_cast<float>(o.fontSize);
            t.bold = o.bold;
            t.align = o.align;
            t.wordWrap = o.wordWrap;
            // Empty evaluated text adds no item, though its fill and frame still do.
            if (!t.text.isEmpty())
                items.push_back(std::move(t));
            break;
        }
        case TReportObject::Line: {
            TPreparedItem l;
            l.kind = TPreparedItem::Line;
            l.rect = r;
            l.penWidth = static_cast<float>(o.lineWidth);
            items.push_back(std::move(l));
            break;
        }
        case TReportObject::Picture: {
            TPreparedItem p;
            p.kind = TPreparedItem::Picture;
            p.rect = r;
            p.text = o.pictureFile;
            p.image = o.image;
            p.picture = o.picture;
            // A picture is added only when the program or the picture file supplied a drawing.
            if (p.picture || p.image)
                items.push_back(std::move(p));
            break;
        }
        // A box adds only its fill and frame.
        case TReportObject::Box: break;
        }
        if (o.frame != fsNone) {
            TPreparedItem f;
            f.kind = TPreparedItem::Frame;
            f.rect = r;
            f.sides = static_cast<unsigned char>(o.frame);
            f.penWidth = static_cast<float>(o.frameWidth);
            items.push_back(std::move(f));
        }
    }

    TReportBuilder& owner_;
    bool output_;
    int totalPages_;
    QDateTime now_;
    const TReportPage* page_ = nullptr;
    const TReportBand* footer_ = nullptr;
    const TReportBand* header_ = nullptr;
    double y_ = 0;
    double columnTop_ = 0;
    int column_ = 0;
    int pageNumber_ = 0;
    int pagesCompleted_ = 0;
    int line_ = 0;
    int depth_ = 0;
    bool newColumn_ = false;
};

TReportBuilder::TReportBuilder(TReportLayout& layout, const TReportVariables& variables)
    : layout_(layout), variables_(variables) {}

void TReportBuilder::SetDataSource(const QString& name, TReportDataSource* source) { sources_.insert(name, source); }

// Without doublePass only one run is made and TOTALPAGES reads 0.
TPreparedReport TReportBuilder::Build() {
    int total = 0;
    if (layout_.doublePass) {
        Run counter(*this, false, 0);
        counter.Execute();
        total = counter.PagesCompleted();
    }
    return Run(*this, true, total).Execute();
}
