#pragma once
#include "reports/ReportEngine/ReportValue.h"

#include <QString>
#include <memory>
#include <vector>

// What an expression asks of the report while it is evaluated.
class TExpressionContext {
public:
    virtual ~TExpressionContext() = default;
    // A name without a data source: a built-in ([DATE], TIME, [Page#], [TOTALPAGES], [line#]) or
    // a report variable. Throws EReportError for an unknown name.
    virtual TReportValue Variable(const QString& name) = 0;
    // A field of a data source: `source` as written ("HeadersADOQuery",
    // "ChildForm.HeadersADOQuery"), `field` without its quotes.
    virtual TReportValue Field(const QString& source, const QString& field) = 0;
};

struct TExprNode;

// One parsed expression, as the layouts write them: variables ([pruffer] or pruffer), fields
// (HeadersADOQuery."name"), numbers, 'texts', + - * / mod div, comparisons, and/or/not,
// brackets [..] and parentheses (..), and the functions FormatFloat, FormatDateTime, abs and
// IIF(condition, then, else). Names of functions and operators ignore case.
class TReportExpression {
public:
    // Throws EReportError for a text that is no expression.
    static TReportExpression Parse(const QString& text);

    TReportExpression();
    ~TReportExpression();
    TReportExpression(TReportExpression&&) noexcept;
    TReportExpression& operator=(TReportExpression&&) noexcept;

    TReportValue Evaluate(TExpressionContext& context) const;
    const QString& Source() const { return source_; }
    // True when the expression names the variable or built-in `name` (case ignored).
    bool Mentions(const QString& name) const;

private:
    QString source_;
    std::unique_ptr<TExprNode> root_;
};

// A text object's text: fixed words with expressions in square brackets, as in
// "Vizsgálat: [HeadersADOQuery."prufung"], [HeadersADOQuery."leitung"]".
class TTextTemplate {
public:
    // Throws EReportError for an unclosed bracket or a bad expression inside one.
    static TTextTemplate Parse(const QString& text);

    // `numberFormat`, when not empty, is the FormatFloat pattern for expressions giving numbers.
    QString Evaluate(TExpressionContext& context, const QString& numberFormat = QString()) const;
    bool IsConstant() const;
    // True when an expression names the built-in `name` (compared without regard to case).
    bool Mentions(const QString& name) const;

private:
    struct Part {
        QString literal;
        std::shared_ptr<TReportExpression> expression;
    };
    std::vector<Part> parts_;
};
