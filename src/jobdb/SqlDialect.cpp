#include "jobdb/SqlDialect.h"

#include <QCollator>
#include <QDate>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

enum class Kind { Space, Word, Number, String, QuotedIdent, Param, Punct, Comment };

struct Token {
    Kind kind;
    QString text;
};

bool IsWordStart(QChar c) { return c.isLetter() || c == '_'; }
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$'; }

// Splits a statement into tokens. Returns nothing for text it cannot read (an unclosed string,
// quoted name or comment).
std::optional<std::vector<Token>> Tokenize(const QString& sql) {
    std::vector<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto closing = [&](qsizetype from, QChar close, bool doubled) -> qsizetype {
        for (qsizetype j = from; j < n; ++j) {
            if (sql[j] != close)
                continue;
            if (doubled && j + 1 < n && sql[j + 1] == close) {
                ++j;
                continue;
            }
            return j;
        }
        return -1;
    };
    while (i < n) {
        const QChar c = sql[i];
        qsizetype end = i + 1;
        Kind kind = Kind::Punct;
        if (c.isSpace()) {
            while (end < n && sql[end].isSpace())
                ++end;
            kind = Kind::Space;
        } else if (IsWordStart(c)) {
            while (end < n && IsWordChar(sql[end]))
                ++end;
            kind = Kind::Word;
        } else if (c.isDigit() || (c == '.' && i + 1 < n && sql[i + 1].isDigit())) {
            while (end < n && (sql[end].isLetterOrNumber() || sql[end] == '.' ||
                               ((sql[end] == '+' || sql[end] == '-') && (sql[end - 1] == 'e' || sql[end - 1] == 'E'))))
                ++end;
            kind = Kind::Number;
        } else if (c == '\'') {
            const qsizetype j = closing(i + 1, '\'', true);
            if (j < 0)
                return std::nullopt;
            end = j + 1;
            kind = Kind::String;
        } else if (c == '"' || c == '`' || c == '[') {
            const QChar close = c == '[' ? QChar(']') : c;
            const qsizetype j = closing(i + 1, close, c != '[');
            if (j < 0)
                return std::nullopt;
            end = j + 1;
            kind = Kind::QuotedIdent;
        } else if ((c == ':' || c == '@' || c == '$' || c == '?') && i + 1 < n &&
                   (IsWordChar(sql[i + 1]) || sql[i + 1] == '@')) {
            while (end < n && (IsWordChar(sql[end]) || sql[end] == '@'))
                ++end;
            kind = Kind::Param;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (end < n && sql[end] != '\n')
                ++end;
            kind = Kind::Comment;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (j < 0)
                return std::nullopt;
            end = j + 2;
            kind = Kind::Comment;
        } else if (i + 1 < n) {
            static const QStringList twoChar = {"||", "<=", ">=", "<>", "!=", "==", "<<", ">>"};
            if (twoChar.contains(sql.mid(i, 2)))
                end = i + 2;
        }
        out.push_back({kind, sql.mid(i, end - i)});
        i = end;
    }
    return out;
}

// Words that end an operand of "+": clause words and operators of lower precedence.
bool IsBoundaryWord(const QString& word) {
    static const QSet<QString> words = {
        "select",     "from",    "where",   "and",     "or",     "not",    "as",         "on",        "is",
        "in",         "like",    "between", "case",    "when",   "then",   "else",       "end",       "by",
        "order",      "group",   "having",  "set",     "values", "into",   "update",     "delete",    "insert",
        "distinct",   "all",     "union",   "join",    "left",   "right",  "inner",      "outer",     "cross",
        "escape",     "collate", "asc",     "desc",    "limit",  "offset", "exists",     "glob",      "regexp",
        "match",      "isnull",  "notnull", "default", "top",    "with",   "except",     "intersect", "natural",
        "using",      "table",   "create",  "alter",   "add",    "column", "constraint", "primary",   "foreign",
        "references", "key",     "if",      "drop",    "index",  "unique", "check",      "returning"};
    return words.contains(word.toLower());
}

// Items of one parenthesis level: a token, or a parenthesised group (its tokens, parentheses
// included, already rewritten).
struct Item {
    Kind kind;
    QString text;
    bool group = false;
};

bool IsSignificant(const Item& it) { return it.kind != Kind::Space && it.kind != Kind::Comment; }

// Whether the item can end an operand (so a following "+" or "-" is binary).
bool EndsOperand(const Item& it) {
    if (it.group)
        return true;
    switch (it.kind) {
    case Kind::Word: return !IsBoundaryWord(it.text);
    case Kind::Number:
    case Kind::String:
    case Kind::QuotedIdent:
    case Kind::Param: return true;
    default: return false;
    }
}

// Whether the item may stand inside an additive run: operands and the operators that bind
// tighter than "+" (or as tight, for "-").
bool InRun(const Item& it) {
    if (it.group || it.kind == Kind::Space || it.kind == Kind::Comment)
        return true;
    if (it.kind == Kind::Punct) {
        static const QSet<QString> ops = {"+", "-", "*", "/", "%", "||", ".", "~"};
        return ops.contains(it.text);
    }
    return EndsOperand(it);
}

QString Joined(const std::vector<Item>& items, size_t from, size_t to) {
    QString s;
    for (size_t k = from; k < to; ++k)
        s += items[k].text;
    return s.trimmed();
}

// Rewrites one run of items that holds at least one binary "+": splits it at its binary "+"
// and "-" into operands and folds them from the left.
QString RewriteRun(const std::vector<Item>& items, size_t from, size_t to) {
    struct Piece {
        QString op; // "", "+" or "-"
        QString operand;
    };
    std::vector<Piece> pieces;
    QString op;
    size_t start = from;
    const Item* prev = nullptr;
    for (size_t k = from; k < to; ++k) {
        const Item& it = items[k];
        if (!IsSignificant(it))
            continue;
        const bool additive = !it.group && it.kind == Kind::Punct && (it.text == "+" || it.text == "-");
        if (additive && prev && EndsOperand(*prev)) {
            pieces.push_back({op, Joined(items, start, k)});
            op = it.text;
            start = k + 1;
        }
        prev = &it;
    }
    pieces.push_back({op, Joined(items, start, to)});
    QString acc = pieces.front().operand;
    for (size_t p = 1; p < pieces.size(); ++p) {
        if (pieces[p].op == "+")
            acc = QStringLiteral("tv_plus(%1, %2)").arg(acc, pieces[p].operand);
        else
            acc = QStringLiteral("(%1 - %2)").arg(acc, pieces[p].operand);
    }
    return acc;
}

// Rewrites the "+" chains of one level; returns the level's text.
QString RewriteLevel(const std::vector<Item>& items) {
    QString out;
    size_t k = 0;
    while (k < items.size()) {
        if (!InRun(items[k]) || !IsSignificant(items[k])) {
            out += items[k].text;
            ++k;
            continue;
        }
        // A run starts at a significant item and goes on while items belong to it.
        size_t end = k;
        bool hasBinaryPlus = false;
        const Item* prev = nullptr;
        while (end < items.size() && InRun(items[end])) {
            const Item& it = items[end];
            if (IsSignificant(it)) {
                if (!it.group && it.kind == Kind::Punct && it.text == "+" && prev && EndsOperand(*prev))
                    hasBinaryPlus = true;
                prev = &it;
            }
            ++end;
        }
        // Trailing blanks stay outside the run.
        size_t last = end;
        while (last > k && !IsSignificant(items[last - 1]))
            --last;
        if (hasBinaryPlus)
            out += RewriteRun(items, k, last);
        else
            for (size_t j = k; j < last; ++j)
                out += items[j].text;
        for (size_t j = last; j < end; ++j)
            out += items[j].text;
        k = end;
    }
    return out;
}

// Builds the levels from the token list, recursively; `pos` moves past the consumed tokens.
QString RewritePlus(const std::vector<Token>& tokens, size_t& pos, bool inGroup) {
    std::vector<Item> items;
    while (pos < tokens.size()) {
        const Token& t = tokens[pos];
        if (t.kind == Kind::Punct && t.text == "(") {
            ++pos;
            const QString inner = RewritePlus(tokens, pos, true);
            items.push_back({Kind::Punct, "(" + inner + ")", true});
            continue;
        }
        if (t.kind == Kind::Punct && t.text == ")" && inGroup) {
            ++pos;
            return RewriteLevel(items);
        }
        items.push_back({t.kind, t.text});
        ++pos;
    }
    return RewriteLevel(items);
}

struct TypeMapping {
    const char* word;
    const char* type;
};
constexpr TypeMapping kTypes[] = {
    {"guid", "TEXT COLLATE NOCASE"},
    {"varchar", "TEXT COLLATE NOCASE"},
    {"char", "TEXT COLLATE NOCASE"},
    {"text", "TEXT COLLATE NOCASE"},
    {"memo", "TEXT COLLATE NOCASE"},
    {"long", "INTEGER"},
    {"short", "INTEGER"},
    {"byte", "INTEGER"},
    {"integer", "INTEGER"},
    {"int", "INTEGER"},
    {"single", "REAL"},
    {"double", "REAL"},
    {"float", "REAL"},
    {"real", "REAL"},
    {"datetime", "REAL"},
    {"time", "REAL"},
    {"date", "REAL"},
};

const char* MappedType(const QString& word) {
    const QString w = word.toLower();
    for (const TypeMapping& m : kTypes)
        if (w == QLatin1String(m.word))
            return m.type;
    return nullptr;
}

// Index of the next significant token after `i`, or tokens.size().
size_t NextSignificant(const std::vector<Token>& t, size_t i) {
    for (++i; i < t.size(); ++i)
        if (t[i].kind != Kind::Space && t[i].kind != Kind::Comment)
            return i;
    return t.size();
}

// Skips a parenthesised group that starts at `i` ("(" token); returns the index after it.
size_t SkipGroup(const std::vector<Token>& t, size_t i) {
    int depth = 0;
    for (; i < t.size(); ++i) {
        if (t[i].kind != Kind::Punct)
            continue;
        if (t[i].text == "(")
            ++depth;
        else if (t[i].text == ")" && --depth == 0)
            return i + 1;
    }
    return t.size();
}

bool IsPunct(const std::vector<Token>& t, size_t i, const char* text) {
    return i < t.size() && t[i].kind == Kind::Punct && t[i].text == QLatin1String(text);
}
bool IsWord(const std::vector<Token>& t, size_t i, const char* word) {
    return i < t.size() && t[i].kind == Kind::Word && t[i].text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Makes the counter column `column` of a create table statement the table's key with
// AUTOINCREMENT: the type token at `typeAt` becomes "INTEGER [CONSTRAINT name] PRIMARY KEY
// AUTOINCREMENT", and the table constraint "[, constraint name] primary key (column)" goes, so
// that the key keeps its constraint name. SQLite's AUTOINCREMENT exists only on a column key.
void MoveKeyToCounter(std::vector<Token>& out, size_t typeAt, const QString& column) {
    QString name;
    for (size_t i = 0; i < out.size(); ++i) {
        if (!IsPunct(out, i, ","))
            continue;
        size_t k = NextSignificant(out, i);
        QString constraintName;
        if (IsWord(out, k, "constraint")) {
            const size_t n = NextSignificant(out, k);
            if (n >= out.size() || (out[n].kind != Kind::Word && out[n].kind != Kind::QuotedIdent))
                continue;
            constraintName = out[n].text;
            k = NextSignificant(out, n);
        }
        if (!IsWord(out, k, "primary"))
            continue;
        k = NextSignificant(out, k);
        if (!IsWord(out, k, "key"))
            continue;
        const size_t open = NextSignificant(out, k);
        const size_t col = NextSignificant(out, open);
        const size_t close = NextSignificant(out, col);
        if (!IsPunct(out, open, "(") || col >= out.size() || !IsPunct(out, close, ")") ||
            out[col].text.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        name = constraintName.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" CONSTRAINT %1 ").arg(constraintName);
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + static_cast<std::ptrdiff_t>(close + 1));
        break;
    }
    if (name.isEmpty())
        name = QStringLiteral(" ");
    out[typeAt].text = QStringLiteral("INTEGER") + name + QStringLiteral("PRIMARY KEY AUTOINCREMENT");
}

// Maps the column type words of a create or alter statement.
std::vector<Token> MapTypes(const std::vector<Token>& t) {
    const bool create = IsWord(t, NextSignificant(t, static_cast<size_t>(-1)), "create");
    std::optional<std::pair<size_t, QString>> counter; // the identity column: its type token, its name
    std::vector<Token> out;
    int prevSig = -1, prevPrevSig = -1;
    size_t i = 0;
    while (i < t.size()) {
        const Token& tok = t[i];
        const char* mapped = tok.kind == Kind::Word ? MappedType(tok.text) : nullptr;
        const bool afterName = prevSig >= 0 &&
                               (t[prevSig].kind == Kind::QuotedIdent ||
                                (t[prevSig].kind == Kind::Word && !IsBoundaryWord(t[prevSig].text))) &&
                               prevPrevSig >= 0 &&
                               (IsPunct(t, prevPrevSig, "(") || IsPunct(t, prevPrevSig, ",") ||
                                IsWord(t, prevPrevSig, "add") || IsWord(t, prevPrevSig, "column"));
        if (mapped && afterName) {
            QString type = QLatin1String(mapped);
            size_t next = NextSignificant(t, i);
            if (IsPunct(t, next, "("))
                next = SkipGroup(t, next); // char(16), varchar(50): the length is not kept
            else
                next = i + 1;
            const size_t after = NextSignificant(t, next - 1);
            if (IsWord(t, after, "identity")) {
                type = QStringLiteral("INTEGER");
                const size_t group = NextSignificant(t, after);
                next = IsPunct(t, group, "(") ? SkipGroup(t, group) : after + 1;
                if (create && !counter)
                    counter.emplace(out.size(), t[static_cast<size_t>(prevSig)].text);
            }
            out.push_back({Kind::Word, type});
            prevPrevSig = prevSig;
            prevSig = static_cast<int>(i);
            i = next;
            continue;
        }
        out.push_back(tok);
        if (tok.kind != Kind::Space && tok.kind != Kind::Comment) {
            prevPrevSig = prevSig;
            prevSig = static_cast<int>(i);
        }
        ++i;
    }
    if (counter)
        MoveKeyToCounter(out, counter->first, counter->second);
    return out;
}

// tv_plus(a, b): the old engine's "+": NULL when either side is NULL, the concatenation of two
// texts, the sum of numbers otherwise (a text that spells a number counts as that number).
void PlusFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* a = argv[0];
    sqlite3_value* b = argv[1];
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (ta == SQLITE_TEXT && tb == SQLITE_TEXT) {
        const auto* sa = reinterpret_cast<const char*>(sqlite3_value_text(a));
        const int na = sqlite3_value_bytes(a);
        const auto* sb = reinterpret_cast<const char*>(sqlite3_value_text(b));
        const int nb = sqlite3_value_bytes(b);
        std::string s;
        s.reserve(static_cast<size_t>(na) + static_cast<size_t>(nb));
        s.append(sa, static_cast<size_t>(na)).append(sb, static_cast<size_t>(nb));
        sqlite3_result_text64(ctx, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    const int na = sqlite3_value_numeric_type(a), nb = sqlite3_value_numeric_type(b);
    if ((na != SQLITE_INTEGER && na != SQLITE_FLOAT) || (nb != SQLITE_INTEGER && nb != SQLITE_FLOAT)) {
        sqlite3_result_error(ctx, "type mismatch in expression", -1);
        return;
    }
    if (na == SQLITE_INTEGER && nb == SQLITE_INTEGER) {
        sqlite3_int64 sum = 0;
        if (!__builtin_add_overflow(sqlite3_value_int64(a), sqlite3_value_int64(b), &sum)) {
            sqlite3_result_int64(ctx, sum);
            return;
        }
    }
    sqlite3_result_double(ctx, sqlite3_value_double(a) + sqlite3_value_double(b));
}

// The Hungarian collation of one connection (used under the connection's mutex only).
class HungarianOrder {
public:
    HungarianOrder() : collator_(QLocale(QLocale::Hungarian, QLocale::Hungary)) {
        collator_.setCaseSensitivity(Qt::CaseInsensitive);
    }

    int Compare(const char* a, int na, const char* b, int nb) const {
        const int noCase = NoCaseCompare(a, na, b, nb);
        if (noCase == 0)
            return 0;
        if (const int quick = AsciiCompare(a, na, b, nb))
            return quick;
        Utf16 wa(a, na), wb(b, nb);
        const int c = collator_.compare(wa.View(), wb.View());
        // Texts the collator finds equal (they differ only in the case of letters beyond
        // ASCII) still come in a fixed order.
        return c != 0 ? c : noCase;
    }

private:
    // The fast path: after a common beginning (the same bytes, ASCII case ignored; accented
    // letters included, as in "Ügyfél 17" and "Ügyfél 18"), two ASCII letters or digits decide as
    // the collator would (digits before letters, letters in the alphabet's order), unless the
    // letter before them may begin one of the Hungarian double letters (cs, dz, dzs, gy, ly, ny,
    // sz, ty, zs, and their long forms). A letter with marks after it, or a double letter from
    // the first differing one on, still sorts between that letter and the next one of the
    // alphabet. 0: the collator must decide.
    static int AsciiCompare(const char* a, int na, const char* b, int nb) {
        const int n = std::min(na, nb);
        int previous = 0;
        for (int i = 0; i < n; ++i) {
            const int ca = Folded(a[i]), cb = Folded(b[i]);
            if (ca == cb) {
                previous = ca;
                continue;
            }
            if (ca >= 0x80 || cb >= 0x80)
                return 0;
            const int wa = AlnumWeight(ca), wb = AlnumWeight(cb);
            if (wa < 0 || wb < 0 || (previous != 0 && previous < 0x80 && std::strchr("cdglnstz", previous) != nullptr))
                return 0;
            return wa - wb;
        }
        return 0;
    }
    static int Folded(char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'A' && u <= 'Z') ? u + 32 : u;
    }
    static int AlnumWeight(int c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'z')
            return 10 + c - 'a';
        return -1;
    }

    // SQLite's NOCASE: the bytes compared with the ASCII letters folded to lower case.
    static int NoCaseCompare(const char* a, int na, const char* b, int nb) {
        const int n = std::min(na, nb);
        for (int i = 0; i < n; ++i) {
            const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
            if (ca == cb)
                continue;
            const int la = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
            const int lb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
            if (la != lb)
                return la - lb;
        }
        return na - nb;
    }

    // A UTF-8 text as UTF-16 for the collator, in a buffer on the stack for the usual short
    // texts. ASCII letters are lowered: texts that NOCASE finds equal must be equal for the
    // collator too, and the collator tells "ny" from "nY" (only the first is the letter ny). A
    // malformed sequence becomes U+FFFD.
    class Utf16 {
    public:
        Utf16(const char* text, int size) {
            buffer_.reserve(size);
            const auto* p = reinterpret_cast<const unsigned char*>(text);
            const auto* end = p + size;
            while (p < end) {
                const unsigned char c = *p;
                if (c < 0x80) {
                    buffer_.append(char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c));
                    ++p;
                    continue;
                }
                const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
                char32_t code = length == 4 ? (c & 0x07) : length == 3 ? (c & 0x0F) : (c & 0x1F);
                bool valid = length > 0 && end - p >= length;
                for (int k = 1; valid && k < length; ++k) {
                    valid = (p[k] & 0xC0) == 0x80;
                    code = (code << 6) | (p[k] & 0x3F);
                }
                if (!valid || code > 0x10FFFF) {
                    buffer_.append(char16_t(0xFFFD));
                    ++p;
                    continue;
                }
                p += length;
                if (code >= 0x10000) {
                    code -= 0x10000;
                    buffer_.append(char16_t(0xD800 + (code >> 10)));
                    buffer_.append(char16_t(0xDC00 + (code & 0x3FF)));
                } else {
                    buffer_.append(char16_t(code));
                }
            }
        }
        QStringView View() const { return QStringView(buffer_.constData(), buffer_.size()); }

    private:
        QVarLengthArray<char16_t, 128> buffer_;
    };

    QCollator collator_;
};

int HungarianCompare(void* order, int na, const void* a, int nb, const void* b) {
    return static_cast<const HungarianOrder*>(order)->Compare(static_cast<const char*>(a), na,
                                                              static_cast<const char*>(b), nb);
}

void DeleteHungarianOrder(void* order) { delete static_cast<HungarianOrder*>(order); }

// datevalue(x): the day of a date-time value (days since 1899-12-30, the time of day dropped).
// A text is read as a number, or as a date "yyyy-mm-dd" or "dd.mm.yyyy".
void DateValueFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: sqlite3_result_double(ctx, std::floor(sqlite3_value_double(v))); return;
    default: break;
    }
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)).trimmed();
    for (const char* format : {"yyyy-MM-dd", "dd.MM.yyyy", "yyyy.MM.dd"}) {
        const QDate d = QDate::fromString(text.left(10), QLatin1String(format));
        if (d.isValid()) {
            sqlite3_result_double(ctx, static_cast<double>(QDate(1899, 12, 30).daysTo(d)));
            return;
        }
    }
    sqlite3_result_error(ctx, "datevalue: invalid date", -1);
}

// Adds "COLLATE hungarian" to every term of every ORDER BY list that names no collation of its
// own (before ASC, DESC and NULLS FIRST/LAST). Returns whether a term got it.
bool CollateOrderTerms(std::vector<Token>& t) {
    std::vector<size_t> after; // the collation goes after these tokens
    for (size_t i = 0; i < t.size(); ++i) {
        if (!IsWord(t, i, "order"))
            continue;
        const size_t by = NextSignificant(t, i);
        if (!IsWord(t, by, "by"))
            continue;
        std::vector<size_t> term; // significant tokens of the current term
        bool collated = false;
        int depth = 0;
        auto finishTerm = [&] {
            size_t n = term.size();
            if (n >= 2 && (IsWord(t, term[n - 1], "first") || IsWord(t, term[n - 1], "last")) &&
                IsWord(t, term[n - 2], "nulls"))
                n -= 2;
            if (n >= 1 && (IsWord(t, term[n - 1], "asc") || IsWord(t, term[n - 1], "desc")))
                --n;
            if (n > 0 && !collated)
                after.push_back(term[n - 1]);
            term.clear();
            collated = false;
        };
        size_t k = by + 1;
        for (; k < t.size(); ++k) {
            const Token& tok = t[k];
            if (tok.kind == Kind::Space || tok.kind == Kind::Comment)
                continue;
            if (tok.kind == Kind::Punct && tok.text == "(") {
                ++depth;
            } else if (tok.kind == Kind::Punct && tok.text == ")") {
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0) {
                if (tok.kind == Kind::Punct && tok.text == ",") {
                    finishTerm();
                    continue;
                }
                if ((tok.kind == Kind::Punct && tok.text == ";") || IsWord(t, k, "limit") || IsWord(t, k, "offset") ||
                    IsWord(t, k, "rows") || IsWord(t, k, "range") || IsWord(t, k, "groups"))
                    break;
                if (IsWord(t, k, "collate"))
                    collated = true;
            }
            term.push_back(k);
        }
        finishTerm();
        i = k - 1;
    }
    if (after.empty())
        return false;
    std::vector<Token> out;
    out.reserve(t.size() + after.size() * 4);
    size_t next = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        out.push_back(t[i]);
        if (next < after.size() && after[next] == i) {
            out.push_back({Kind::Space, QStringLiteral(" ")});
            out.push_back({Kind::Word, QStringLiteral("COLLATE")});
            out.push_back({Kind::Space, QStringLiteral(" ")});
            out.push_back({Kind::Word, QLatin1String(SqlDialect::HungarianCollation)});
            ++next;
        }
    }
    t = std::move(out);
    return true;
}

} // namespace

namespace SqlDialect {

QString Translate(const QString& sql) {
    auto tokens = Tokenize(sql);
    if (!tokens)
        return sql;
    bool changed = false;
    size_t first = NextSignificant(*tokens, static_cast<size_t>(-1));
    if (IsWord(*tokens, first, "create") || IsWord(*tokens, first, "alter")) {
        *tokens = MapTypes(*tokens);
        changed = true;
    }
    if (CollateOrderTerms(*tokens))
        changed = true;
    bool hasPlus = false;
    for (Token& t : *tokens) {
        if (t.kind == Kind::Param && t.text.compare(QLatin1String("@@identity"), Qt::CaseInsensitive) == 0) {
            t = {Kind::Word, QStringLiteral("last_insert_rowid()")};
            changed = true;
        } else if (t.kind == Kind::Punct && t.text == "+") {
            hasPlus = true;
        }
    }
    int depth = 0;
    for (const Token& t : *tokens) {
        if (t.kind == Kind::Punct && (t.text == "(" || t.text == ")"))
            depth += t.text == "(" ? 1 : -1;
        if (depth < 0)
            break;
    }
    // The "+" rewriting needs balanced parentheses; otherwise the engine reports the statement.
    if (hasPlus && depth == 0) {
        size_t pos = 0;
        return RewritePlus(*tokens, pos, false);
    }
    if (!changed)
        return sql;
    QString out;
    for (const Token& t : *tokens)
        out += t.text;
    return out;
}

void RegisterFunctions(sqlite3* db) {
    sqlite3_create_function_v2(db, "tv_plus", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, PlusFunction, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "datevalue", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, DateValueFunction,
                               nullptr, nullptr, nullptr);
    sqlite3_create_collation_v2(db, HungarianCollation, SQLITE_UTF8, new HungarianOrder, HungarianCompare,
                                DeleteHungarianOrder);
}

} // namespace SqlDialect
