/*
 * Parses the report language's expressions into TExprNode trees and evaluates them against a
 * TExpressionContext that supplies variables and fields. Parser tokenizes on demand, with Advance
 * keeping one token of lookahead, and descends by precedence: or, and, a single comparison, + and
 * -, then * / mod div, unary, primary. TTextTemplate splits a text into literal parts and
 * bracketed expressions, each parsed once, and joins their values on Evaluate. Function names and
 * argument counts are checked while parsing, so Eval takes every Call node as well formed.
 */
#include "reports/ReportEngine/ReportExpression.h"

#include "reports/ReportEngine/ReportError.h"

#include <cmath>

// Args holds the operand of Unary, left and right of Binary and the arguments of Call; Const, Var
// and Field nodes have none.
struct TExprNode {
    enum Kind { Const, Var, Field, Unary, Binary, Call };
    Kind kind = Const;
    TReportValue value; // Const
    QString name;       // Var: the name; Field: the source; Call: the function (upper case)
    QString field;      // Field
    QString op;         // Unary, Binary (lower case)
    std::vector<std::unique_ptr<TExprNode>> args;
};

namespace {
enum class Tok { End, Number, String, Quoted, Ident, Symbol };

struct Token {
    Tok type = Tok::End;
    QString text;
    double number = 0;
};

bool IsIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
// Identifiers may contain '#', so PAGE# and LINE# read as single names.
bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#'); }

class Parser {
public:
    // The first token is read at once; tok_ always holds the next unconsumed token.
    explicit Parser(const QString& text) : s_(text) { Advance(); }

    std::unique_ptr<TExprNode> ParseAll() {
        auto node = ParseOr();
        // Input left over after a full expression is an error: "a b" fails at b.
        if (tok_.type != Tok::End)
            Fail(QStringLiteral("váratlan \"%1\"").arg(tok_.text));
        return node;
    }

private:
    [[noreturn]] void Fail(const QString& what) const {
        throw EReportError(QStringLiteral("Hibás kifejezés \"%1\": %2.").arg(s_, what));
    }

    void Advance() {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
        tok_ = Token();
        if (pos_ >= s_.size())
            return;
        const QChar c = s_[pos_];
        if (c.isDigit()) {
            qsizetype end = pos_;
            while (end < s_.size() && (s_[end].isDigit() || s_[end] == QLatin1Char('.')))
                ++end;
            tok_.type = Tok::Number;
            tok_.text = s_.mid(pos_, end - pos_);
            bool ok = false;
            tok_.number = tok_.text.toDouble(&ok);
            if (!ok)
                Fail(QStringLiteral("hibás szám \"%1\"").arg(tok_.text));
            pos_ = end;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // 'text' with '' for a quote inside; "field name".
            QString value;
            qsizetype i = pos_ + 1;
            for (;;) {
                if (i >= s_.size())
                    Fail(QStringLiteral("lezáratlan idézőjel"));
                if (s_[i] == c) {
                    // Only single quotes escape by doubling: 'it''s' gives it's, while a
                    // double-quoted name ends at its first double quote.
                    if (c == QLatin1Char('\'') && i + 1 < s_.size() && s_[i + 1] == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    break;
                }
                value += s_[i++];
            }
            // Single quotes make a text constant; double quotes make a field name, accepted only
            // after a dot.
            tok_.type = c == QLatin1Char('\'') ? Tok::String : Tok::Quoted;
            tok_.text = value;
            pos_ = i + 1;
        } else if (IsIdentStart(c)) {
            qsizetype end = pos_;
            while (end < s_.size() && IsIdentChar(s_[end]))
                ++end;
            tok_.type = Tok::Ident;
            tok_.text = s_.mid(pos_, end - pos_);
            pos_ = end;
        } else {
            // Two-character operators are tried first, so <= is one token rather than < followed
            // by =.
            static const QStringList twoChar{QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
            tok_.type = Tok::Symbol;
            const QString two = s_.mid(pos_, 2);
            if (twoChar.contains(two)) {
                tok_.text = two;
                pos_ += 2;
            } else if (QStringLiteral("+-*/()[],.=<>").contains(c)) {
                tok_.text = c;
                ++pos_;
            } else {
                Fail(QStringLiteral("ismeretlen jel \"%1\"").arg(c));
            }
        }
    }

    bool IsSymbol(const char* sym) const { return tok_.type == Tok::Symbol && tok_.text == QLatin1String(sym); }
    // Word operators (and, or, not, mod, div, true, false) are identifiers compared
    // case-insensitively.
    bool IsWord(const char* word) const {
        return tok_.type == Tok::Ident && tok_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    void Expect(const char* sym) {
        if (!IsSymbol(sym))
            Fail(QStringLiteral("\"%1\" hiányzik").arg(QLatin1String(sym)));
        Advance();
    }

    static std::unique_ptr<TExprNode> MakeBinary(const QString& op, std::unique_ptr<TExprNode> l,
                                                 std::unique_ptr<TExprNode> r) {
        auto n = std::make_unique<TExprNode>();
        n->kind = TExprNode::Binary;
        n->op = op;
        n->args.push_back(std::move(l));
        n->args.push_back(std::move(r));
        return n;
    }

    // Left-associative: a or b or c groups as (a or b) or c, and "and" binds tighter than "or".
    std::unique_ptr<TExprNode> ParseOr() {
        auto left = ParseAnd();
        while (IsWord("or")) {
            Advance();
            left = MakeBinary(QStringLiteral("or"), std::move(left), ParseAnd());
        }
        return left;
    }
    std::unique_ptr<TExprNode> ParseAnd() {
        auto left = ParseCompare();
        while (IsWord("and")) {
            Advance();
            left = MakeBinary(QStringLiteral("and"), std::move(left), ParseCompare());
        }
        return left;
    }
    // At most one comparison per level: in a = b = c the second = is left over and fails as
    // unexpected.
    std::unique_ptr<TExprNode> ParseCompare() {
        auto left = ParseAdd();
        for (const char* op : {"=", "<>", "<", ">", "<=", ">="}) {
            if (IsSymbol(op)) {
                Advance();
                return MakeBinary(QLatin1String(op), std::move(left), ParseAdd());
            }
        }
        return left;
    }
    // Left-associative: 10 - 3 - 2 parses as (10 - 3) - 2 = 5.
    std::unique_ptr<TExprNode> ParseAdd() {
        auto left = ParseMul();
        while (IsSymbol("+") || IsSymbol("-")) {
            const QString op = tok_.text;
            Advance();
            left = MakeBinary(op, std::move(left), ParseMul());
        }
        return left;
    }
    std::unique_ptr<TExprNode> ParseMul() {
        auto left = ParseUnary();
        while (IsSymbol("*") || IsSymbol("/") || IsWord("mod") || IsWord("div")) {
            // Operators are stored in lower case so Eval matches MOD or Div as mod and div.
            const QString op = tok_.text.toLower();
            Advance();
            left = MakeBinary(op, std::move(left), ParseUnary());
        }
        return left;
    }
    std::unique_ptr<TExprNode> ParseUnary() {
        // Unary signs and not nest to the right, so - - 3 is 3, and they bind tighter than every
        // binary operator.
        if (IsSymbol("-") || IsSymbol("+") || IsWord("not")) {
            auto n = std::make_unique<TExprNode>();
            n->kind = TExprNode::Unary;
            n->op = tok_.text.toLower();
            Advance();
            n->args.push_back(ParseUnary());
            return n;
        }
        return ParsePrimary();
    }
    std::unique_ptr<TExprNode> ParsePrimary() {
        auto n = std::make_unique<TExprNode>();
        switch (tok_.type) {
        case Tok::Number:
            n->value = TReportValue::FromNumber(tok_.number);
            Advance();
            return n;
        case Tok::String:
            n->value = TReportValue::FromText(tok_.text);
            Advance();
            return n;
        case Tok::Quoted: Fail(QStringLiteral("mezőnév adatforrás nélkül"));
        case Tok::End: Fail(QStringLiteral("hiányos kifejezés"));
        case Tok::Symbol:
            // Square brackets group exactly like parentheses, each closed by its own kind, so [a]
            // and (a) both give a.
            if (IsSymbol("[") || IsSymbol("(")) {
                const char* close = IsSymbol("[") ? "]" : ")";
                Advance();
                auto inner = ParseOr();
                Expect(close);
                return inner;
            }
            Fail(QStringLiteral("váratlan \"%1\"").arg(tok_.text));
        case Tok::Ident: break;
        }
        if (IsWord("true") || IsWord("false")) {
            n->value = TReportValue::FromBool(IsWord("true"));
            Advance();
            return n;
        }
        QString name = tok_.text;
        Advance();
        // A name followed by ( is a call; the name is upper-cased before the arity check, so iif
        // and IIF are the same function.
        if (IsSymbol("(")) {
            n->kind = TExprNode::Call;
            n->name = name.toUpper();
            Advance();
            if (!IsSymbol(")")) {
                n->args.push_back(ParseOr());
                while (IsSymbol(",")) {
                    Advance();
                    n->args.push_back(ParseOr());
                }
            }
            Expect(")");
            // Only these four functions exist; a known name with the wrong argument count fails,
            // stating the expected count.
            static const QList<std::pair<QString, int>> arity{{QStringLiteral("FORMATFLOAT"), 2},
                                                              {QStringLiteral("FORMATDATETIME"), 2},
                                                              {QStringLiteral("ABS"), 1},
                                                              {QStringLiteral("IIF"), 3}};
            for (const auto& [fn, count] : arity) {
                if (fn == n->name) {
                    if (static_cast<int>(n->args.size()) != count)
                        Fail(QStringLiteral("%1 %2 paramétert vár").arg(name).arg(count));
                    return n;
                }
            }
            Fail(QStringLiteral("ismeretlen függvény \"%1\"").arg(name));
        }
        // Source."field" becomes a Field node; unquoted parts after dots join into one dotted
        // variable name, as in a.b.c.
        while (IsSymbol(".")) {
            Advance();
            if (tok_.type == Tok::Quoted) {
                n->kind = TExprNode::Field;
                n->name = name;
                n->field = tok_.text;
                Advance();
                return n;
            }
            if (tok_.type != Tok::Ident)
                Fail(QStringLiteral("név hiányzik a pont után"));
            name += QLatin1Char('.') + tok_.text;
            Advance();
        }
        n->kind = TExprNode::Var;
        n->name = name;
        return n;
    }

    QString s_;
    qsizetype pos_ = 0;
    Token tok_;
};

// If either side is text both compare as text, otherwise as numbers, so booleans compare as
// numbers.
bool Equal(const TReportValue& a, const TReportValue& b) {
    if (a.kind == TReportValue::Text || b.kind == TReportValue::Text)
        return a.ToText() == b.ToText();
    return a.ToNumber() == b.ToNumber();
}

// Ordering compares texts only when both sides are text, case-sensitively by QString::compare; any
// mix compares as numbers.
int Compare(const TReportValue& a, const TReportValue& b) {
    if (a.kind == TReportValue::Text && b.kind == TReportValue::Text)
        return a.text.compare(b.text);
    const double x = a.ToNumber(), y = b.ToNumber();
    return x < y ? -1 : (x > y ? 1 : 0);
}

TReportValue Eval(const TExprNode& n, TExpressionContext& ctx) {
    switch (n.kind) {
    case TExprNode::Const: return n.value;
    case TExprNode::Var: return ctx.Variable(n.name);
    case TExprNode::Field: return ctx.Field(n.name, n.field);
    case TExprNode::Unary: {
        const TReportValue v = Eval(*n.args[0], ctx);
        if (n.op == QLatin1String("not"))
            return TReportValue::FromBool(!v.ToBool());
        return TReportValue::FromNumber(n.op == QLatin1String("-") ? -v.ToNumber() : v.ToNumber());
    }
    case TExprNode::Binary: {
        const QString& op = n.op;
        // And and or evaluate the right side only when the left side does not already decide the
        // result.
        if (op == QLatin1String("and"))
            return TReportValue::FromBool(Eval(*n.args[0], ctx).ToBool() && Eval(*n.args[1], ctx).ToBool());
        if (op == QLatin1String("or"))
            return TReportValue::FromBool(Eval(*n.args[0], ctx).ToBool() || Eval(*n.args[1], ctx).ToBool());
        const TReportValue a = Eval(*n.args[0], ctx);
        const TReportValue b = Eval(*n.args[1], ctx);
        if (op == QLatin1String("+")) {
            // Texts join, as the report language does; numbers add.
            if (a.kind == TReportValue::Text || b.kind == TReportValue::Text)
                return TReportValue::FromText(a.ToText() + b.ToText());
            return TReportValue::FromNumber(a.ToNumber() + b.ToNumber());
        }
        if (op == QLatin1String("-"))
            return TReportValue::FromNumber(a.ToNumber() - b.ToNumber());
        if (op == QLatin1String("*"))
            return TReportValue::FromNumber(a.ToNumber() * b.ToNumber());
        // Division by zero is an error rather than an infinite result.
        if (op == QLatin1String("/")) {
            if (b.ToNumber() == 0)
                throw EReportError(QStringLiteral("Nullával való osztás."));
            return TReportValue::FromNumber(a.ToNumber() / b.ToNumber());
        }
        // Both sides are truncated first: 7.9 div 2.5 is trunc(7 / 2) = 3, and -7 mod 2 is -1,
        // keeping the sign of the left side.
        if (op == QLatin1String("mod") || op == QLatin1String("div")) {
            const double y = std::trunc(b.ToNumber());
            if (y == 0)
                throw EReportError(QStringLiteral("Nullával való osztás."));
            const double x = std::trunc(a.ToNumber());
            return TReportValue::FromNumber(op == QLatin1String("mod") ? std::fmod(x, y) : std::trunc(x / y));
        }
        if (op == QLatin1String("="))
            return TReportValue::FromBool(Equal(a, b));
        if (op == QLatin1String("<>"))
            return TReportValue::FromBool(!Equal(a, b));
        // Only <, >, <= and >= remain here; the final line handles >=.
        const int c = Compare(a, b);
        if (op == QLatin1String("<"))
            return TReportValue::FromBool(c < 0);
        if (op == QLatin1String(">"))
            return TReportValue::FromBool(c > 0);
        if (op == QLatin1String("<="))
            return TReportValue::FromBool(c <= 0);
        return TReportValue::FromBool(c >= 0);
    }
    case TExprNode::Call: {
        if (n.name == QLatin1String("IIF"))
            return Eval(*n.args[Eval(*n.args[0], ctx).ToBool() ? 1 : 2], ctx);
        if (n.name == QLatin1String("ABS"))
            return TReportValue::FromNumber(std::fabs(Eval(*n.args[0], ctx).ToNumber()));
        // Both format functions take the pattern first and the value second.
        const QString pattern = Eval(*n.args[0], ctx).ToText();
        const TReportValue v = Eval(*n.args[1], ctx);
        if (n.name == QLatin1String("FORMATFLOAT"))
            return TReportValue::FromText(FormatFloat(pattern, v.ToNumber()));
        return TReportValue::FromText(FormatDateTime(pattern, v.ToNumber()));
    }
    }
    return {};
}

// Finds a variable by name anywhere in the tree, case-insensitively; field references do not
// count.
bool NodeMentions(const TExprNode& n, const QString& name) {
    if (n.kind == TExprNode::Var && n.name.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    for (const auto& a : n.args)
        if (NodeMentions(*a, name))
            return true;
    return false;
}
} // namespace

TReportExpression::TReportExpression() = default;
TReportExpression::~TReportExpression() = default;
TReportExpression::TReportExpression(TReportExpression&&) noexcept = default;
TReportExpression& TReportExpression::operator=(TReportExpression&&) noexcept = default;

// Throws EReportError for any syntax error; the whole text must form one expression.
TReportExpression TReportExpression::Parse(const QString& text) {
    TReportExpression e;
    e.source_ = text;
    e.root_ = Parser(text).ParseAll();
    return e;
}

// A default-built expression has no tree and evaluates to an empty value.
TReportValue TReportExpression::Evaluate(TExpressionContext& context) const {
    return root_ ? Eval(*root_, context) : TReportValue();
}

// Example: "Page [PAGE#] of [TOTALPAGES]" gives a literal, an expression, a literal and an
// expression, in that order.
TTextTemplate TTextTemplate::Parse(const QString& text) {
    TTextTemplate t;
    QString literal;
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        // Find the matching bracket, skipping nested brackets and quoted texts.
        int depth = 0;
        QChar quote;
        qsizetype j = i;
        // Depth counts every bracket, so "[IIF([a] > 0, 1, 2)]" ends at the outer ']'; brackets
        // inside quotes are ignored.
        for (; j < text.size(); ++j) {
            const QChar c = text[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char(']') && --depth == 0) {
                break;
            }
        }
        // An unclosed '[' is an error, while a stray ']' stays in the literal text; empty brackets
        // reach the parser and fail there as an incomplete expression.
        if (j >= text.size())
            throw EReportError(QStringLiteral("Hibás szöveg \"%1\": lezáratlan \"[\".").arg(text));
        if (!literal.isEmpty())
            t.parts_.push_back({literal, nullptr});
        literal.clear();
        // Each bracket's content is parsed here once, not on every Evaluate.
        auto e = std::make_shared<TReportExpression>(TReportExpression::Parse(text.mid(i + 1, j - i - 1)));
        t.parts_.push_back({QString(), std::move(e)});
        i = j + 1;
    }
    if (!literal.isEmpty())
        t.parts_.push_back({literal, nullptr});
    return t;
}

QString TTextTemplate::Evaluate(TExpressionContext& context, const QString& numberFormat) const {
    // A text without brackets comes back as its single literal.
    if (parts_.size() == 1 && !parts_[0].expression)
        return parts_[0].literal;
    QString out;
    for (const Part& p : parts_) {
        if (!p.expression) {
            out += p.literal;
            continue;
        }
        const TReportValue v = p.expression->Evaluate(context);
        // numberFormat applies only to numeric results; texts and booleans use their own text.
        out += (v.kind == TReportValue::Number && !numberFormat.isEmpty()) ? FormatFloat(numberFormat, v.number)
                                                                           : v.ToText();
    }
    return out;
}

// True when no brackets were found; a template with no parts counts as constant.
bool TTextTemplate::IsConstant() const {
    for (const Part& p : parts_)
        if (p.expression)
            return false;
    return true;
}

bool TTextTemplate::Mentions(const QString& name) const {
    for (const Part& p : parts_)
        if (p.expression && p.expression->Mentions(name))
            return true;
    return false;
}

// An empty expression mentions nothing.
bool TReportExpression::Mentions(const QString& name) const { return root_ && NodeMentions(*root_, name); }
