// Table formulas: tokenizer, recursive-descent parser and evaluator in one pass, cell values with
// cycle detection, and the number formats of cell data.
#include "annot/table_formula.hpp"

#include "annot/mtext.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace zed::annot {

namespace {


// Nesting beyond these depths is not a table anyone writes; it would only exhaust the stack.
constexpr int64_t kMaxParseDepth = 200;
constexpr int64_t kMaxCellDepth = 200;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

enum TokKind { End = 0, Number = 1, Name = 2, Punct = 3 };
struct Token {
    int kind = End;
    std::string text;
    double value = 0.0;
};

bool readDecimal(const std::string& s, double& out) {
    if (s.empty()) return false;
    // digits, at most one ".", an optional exponent with digits
    size_t i = 0, digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t e = 0;
        while (i < s.size() && isDigit(s[i])) ++i, ++e;
        if (e == 0) return false;
    }
    if (i != s.size()) return false;
    out = std::strtod(s.c_str(), nullptr);
    return true;
}

bool tokenize(const std::string& s, std::vector<Token>& out) {
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        if (isDigit(c) || c == '.') {
            std::string t;
            while (i < s.size()) {
                char d = s[i];
                if (isDigit(d) || d == '.') {
                    t += d;
                    ++i;
                } else if ((d == 'e' || d == 'E') && i + 1 < s.size() &&
                           (isDigit(s[i + 1]) || s[i + 1] == '-' || s[i + 1] == '+')) {
                    t += d;
                    t += s[i + 1];
                    i += 2;
                } else {
                    break;
                }
            }
            Token tok{Number, t, 0.0};
            if (!readDecimal(t, tok.value)) return false;
            out.push_back(tok);
            continue;
        }
        if (isUpper(upper(c)) || c == '_') {
            std::string t;
            while (i < s.size() && (isUpper(upper(s[i])) || isDigit(s[i]) || s[i] == '_')) t += upper(s[i++]);
            out.push_back(Token{Name, t, 0.0});
            continue;
        }
        if (std::string_view("+-*/^(),:").find(c) != std::string_view::npos) {
            out.push_back(Token{Punct, std::string(1, c), 0.0});
            ++i;
            continue;
        }
        return false;
    }
    out.push_back(Token{End, "", 0.0});
    return true;
}

struct Budget {
    int64_t work = kFormulaWorkBudget;
};

struct Parser {
    const TableData* table = nullptr;
    int64_t rows = 0, columns = 0;
    std::vector<Token> tokens;
    size_t pos = 0;
    rt::List<int64_t> evaluating;
    rt::Str error;
    int64_t depth = 0;
    Budget* budget = nullptr;

    void setError(const rt::Str& e) {
        if (error.empty() || e == "#Ref"_s) error = e;
    }
    const Token& peek(size_t k = 0) const { return tokens[std::min(pos + k, tokens.size() - 1)]; }
    Token next() {
        Token t = peek();
        if (pos + 1 < tokens.size()) ++pos;
        else pos = tokens.size() - 1;
        return t;
    }
    bool isPunct(const char* p) const { return peek().kind == Punct && peek().text == p; }

    double expr();
    double term();
    double factor();
    double primary();
    double call(const std::string& name);
};

FormulaResult evalImpl(const TableData& table, const rt::Str& formula, const rt::List<int64_t>& evaluating,
                       Budget& budget);

CellValue cellValueImpl(const TableData& t, int64_t r, int64_t c, const rt::List<int64_t>& evaluating,
                        Budget& budget) {
    int64_t rows = tableRows(t), cols = tableColumns(t);
    if (r < 0 || c < 0 || r >= rows || c >= cols) return {"#Ref"_s, 0.0, false};
    int64_t idx = r * cols + c;
    if (idx >= t.cells.size()) return {"#Ref"_s, 0.0, false};
    const TableCell& cell = t.cells[idx];
    if (cell.formula.hasPrefix("="_s)) {
        if (evaluating.contains(idx)) return {"#####"_s, 0.0, false};
        if (evaluating.size() >= kMaxCellDepth || --budget.work < 0) return {"#####"_s, 0.0, false};
        rt::List<int64_t> next = evaluating;
        next.push(idx);
        FormulaResult res = evalImpl(t, cell.formula, next, budget);
        return {res.error, res.value, false};
    }
    if (!cell.blockName.empty()) return {rt::Str(), 0.0, true};
    if (plainCellText(cell.text).trimmed().empty()) return {rt::Str(), 0.0, true};
    auto [found, v] = cellNumber(cell.text);
    if (!found) return {"#####"_s, 0.0, false};
    return {rt::Str(), v, false};
}

double Parser::expr() {
    double v = term();
    while (isPunct("+") || isPunct("-")) {
        bool plus = next().text == "+";
        double w = term();
        v = plus ? v + w : v - w;
    }
    return v;
}

double Parser::term() {
    double v = factor();
    while (isPunct("*") || isPunct("/")) {
        bool times = next().text == "*";
        double w = factor();
        if (times) {
            v = v * w;
        } else if (!(std::fabs(w) >= 1e-300)) {
            setError("#####"_s);
            v = 0.0;
        } else {
            v = v / w;
        }
    }
    return v;
}

double Parser::factor() {
    if (++depth > kMaxParseDepth || --budget->work < 0) {
        setError("#####"_s);
        --depth;
        pos = tokens.size() - 1;
        return 0.0;
    }
    double base = primary();
    if (isPunct("^")) {
        next();
        double e = factor();
        base = std::pow(base, e);
    }
    --depth;
    return base;
}

double Parser::primary() {
    Token t = next();
    if (t.kind == Punct) {
        if (t.text == "(") {
            double v = expr();
            if (isPunct(")")) next();
            else setError("#####"_s);
            return v;
        }
        if (t.text == "-" || t.text == "+") {
            double v = factor();
            return t.text == "-" ? -v : v;
        }
        setError("#####"_s);
        return 0.0;
    }
    if (t.kind == End) {
        setError("#####"_s);
        return 0.0;
    }
    if (t.kind == Number) return t.value;
    if (isPunct("(")) {
        next();
        return call(t.text);
    }
    CellRef ref = parseCellRef(rt::Str(t.text));
    if (ref.ok) {
        CellValue cv = cellValueImpl(*table, ref.row, ref.column, evaluating, *budget);
        if (!cv.error.empty()) {
            setError(cv.error);
            return 0.0;
        }
        return cv.value;
    }
    if (t.text == "PI") return 3.141592653589793;
    if (t.text == "REF") setError("#Ref"_s);
    else setError("#####"_s);
    return 0.0;
}

double Parser::call(const std::string& name) {
    std::vector<double> args;
    if (isPunct(")")) {
        next();
    } else {
        while (true) {
            if (peek().kind == Name && peek(1).kind == Punct && peek(1).text == ":" && peek(2).kind == Name) {
                CellRef a = parseCellRef(rt::Str(next().text));
                next();
                CellRef b = parseCellRef(rt::Str(next().text));
                if (!a.ok || !b.ok) {
                    setError("#####"_s);
                } else if (std::max(a.row, b.row) >= rows || std::max(a.column, b.column) >= columns) {
                    setError("#Ref"_s);
                } else {
                    for (int64_t r = std::min(a.row, b.row); r <= std::max(a.row, b.row); ++r)
                        for (int64_t c = std::min(a.column, b.column); c <= std::max(a.column, b.column); ++c) {
                            if (--budget->work < 0) {
                                setError("#####"_s);
                                r = rows; // leave both loops
                                break;
                            }
                            CellValue cv = cellValueImpl(*table, r, c, evaluating, *budget);
                            if (cv.error == "#Ref"_s) {
                                setError("#Ref"_s);
                            } else if (cv.error == "#####"_s) {
                                int64_t idx = r * columns + c;
                                if (idx < table->cells.size() && table->cells[idx].formula.hasPrefix("="_s))
                                    setError("#####"_s);
                            } else if (!cv.noValue) {
                                args.push_back(cv.value);
                            }
                        }
                }
            } else {
                args.push_back(expr());
            }
            if (isPunct(",")) {
                next();
                continue;
            }
            if (isPunct(")")) {
                next();
                break;
            }
            setError("#####"_s);
            break;
        }
    }
    size_t n = args.size();
    double s = 0.0;
    for (double a : args) s += a;
    if (name == "SUM") return s;
    if (name == "COUNT") return double(n);
    if (name == "AVERAGE" || name == "AVG") {
        if (n == 0) {
            setError("#####"_s);
            return 0.0;
        }
        return s / double(n);
    }
    if (name == "MIN" || name == "MAX") {
        if (n == 0) return 0.0;
        double v = args[0];
        for (size_t i = 1; i < n; ++i) {
            if (std::isnan(v)) v = args[i];
            else if (name == "MIN" ? args[i] < v : args[i] > v) v = args[i];
        }
        return v;
    }
    if (name == "ABS" && n == 1) return std::fabs(args[0]);
    if (name == "SQRT" && n == 1 && args[0] >= 0) return std::sqrt(args[0]);
    if (name == "ROUND" && n >= 1) {
        double d = n >= 2 ? args[1] : 0.0;
        d = std::isnan(d) ? 0.0 : std::trunc(d);
        double f = std::pow(10.0, d);
        return std::round(args[0] * f) / f;
    }
    setError("#####"_s);
    return 0.0;
}

FormulaResult evalImpl(const TableData& table, const rt::Str& formula, const rt::List<int64_t>& evaluating,
                       Budget& budget) {
    rt::Str f = formula.trimmed();
    if (f.hasPrefix("="_s)) f = f.slice(1, f.count());
    Parser p;
    if (!tokenize(f.str(), p.tokens)) return {"#####"_s, 0.0};
    p.table = &table;
    p.rows = tableRows(table);
    p.columns = tableColumns(table);
    p.evaluating = evaluating;
    p.budget = &budget;
    double v = p.expr();
    if (p.peek().kind != End) p.setError("#####"_s);
    if (!p.error.empty()) return {p.error, v};
    if (std::isnan(v) || std::fabs(v) > 1e300) return {"#####"_s, v};
    return {rt::Str(), v};
}

// Stand-in for the number writers of the dimension subsystem (decimal with a precision, zero
// suppression and a decimal separator); engineering, architectural and fractional styles are
// written as decimals until those writers land.
rt::Str decimalText(double x, int64_t precision, int64_t zeroSuppress, int64_t separator) {
    precision = std::clamp<int64_t>(precision, 0, 16);
    std::string s = fixedText(x, precision).str();
    if ((zeroSuppress & 8) && s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (zeroSuppress & 4) {
        bool neg = !s.empty() && s[0] == '-';
        std::string body = neg ? s.substr(1) : s;
        if (body.size() > 1 && body[0] == '0' && body[1] == '.') body = body.substr(1);
        s = (neg ? "-" : "") + body;
    }
    if (separator != 46 && separator > 0 && separator < 128) std::replace(s.begin(), s.end(), '.', char(separator));
    return rt::Str(s);
}

} // namespace

// ---- public entry points -------------------------------------------------------------------------

rt::Str plainCellText(const rt::Str& contents) { return mtextPlainText(contents); }

rt::Str fixedText(double x, int64_t decimals) {
    decimals = std::clamp<int64_t>(decimals, 0, 20);
    if (!std::isfinite(x)) return rt::Str::of(x);
    double nudge = std::fabs(x) * 1e-12 + 1e-13;
    double v = x < 0 ? x - nudge : x + nudge;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", int(decimals), v);
    return rt::Str(std::string_view(buf));
}

rt::Str formulaNumberText(double x) {
    double k = std::isnan(x) ? 0.0 : std::round(x);
    if (std::fabs(x - k) < 5e-7 && std::fabs(x) < 1e15) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(k));
        return rt::Str(std::string_view(buf));
    }
    std::string s = fixedText(x, 6).str();
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return rt::Str(s);
}

std::pair<bool, int64_t> formatIntArg(const rt::Str& format, const rt::Str& key) {
    std::string_view f = format.view(), k = key.view();
    size_t at = f.find(k);
    if (at == std::string_view::npos) return {false, 0};
    size_t i = at + k.size();
    int64_t v = 0;
    size_t digits = 0;
    while (i < f.size() && isDigit(f[i]) && digits < 18) v = v * 10 + (f[i++] - '0'), ++digits;
    if (digits == 0) return {false, 0};
    return {true, v};
}

std::pair<bool, rt::Str> formatBracketArg(const rt::Str& format, const rt::Str& key) {
    std::string_view f = format.view(), k = key.view();
    size_t at = f.find(k);
    if (at == std::string_view::npos) return {false, rt::Str()};
    size_t i = at + k.size();
    if (i >= f.size() || f[i] != '[') return {false, rt::Str()};
    size_t e = f.find(']', i + 1);
    if (e == std::string_view::npos) return {false, rt::Str()};
    return {true, rt::Str::fromUtf8Lossy(f.substr(i + 1, e - i - 1))};
}

rt::Str formatCellValue(double x, const rt::Str& format) {
    rt::Str f = format.trimmed();
    if (f.empty()) return formulaNumberText(x);
    if (auto [found, k] = formatBracketArg(f, "%ct8"_s); found)
        if (auto m = k.trimmed().toFloat()) x *= *m;
    auto [hasP, pv] = formatIntArg(f, "%pr"_s);
    int64_t p = hasP ? pv : -1;
    int64_t z = formatIntArg(f, "%zs"_s).second;
    auto [hasDs, ds] = formatIntArg(f, "%ds"_s);
    int64_t sep = hasDs ? ds : 46;
    auto [hasAu, au] = formatIntArg(f, "%au"_s);
    auto [hasLu, lu] = formatIntArg(f, "%lu"_s);
    (void)au;
    (void)lu;
    rt::Str text;
    // The angle and linear unit styles other than decimal are written as decimals for now (the
    // unit writers belong to the dimension subsystem).
    if (hasAu) text = decimalText(x, p >= 1 ? p : 0, z, sep);
    else if (hasLu) text = decimalText(x, p >= 0 ? p : 4, z, sep);
    else if (p < 0) {
        text = formulaNumberText(x);
        if (sep != 46 && sep > 0 && sep < 0x110000) {
            std::string cp;
            rt::appendUtf8(cp, uint32_t(sep));
            text = text.replacing("."_s, rt::Str(cp));
        }
    } else
        text = decimalText(x, p, z, sep);
    if (auto [hasTh, th] = formatIntArg(f, "%th"_s); hasTh && th > 0 && th < 0x110000) {
        std::string s = text.str();
        std::string sign;
        if (!s.empty() && s[0] == '-') sign = "-", s = s.substr(1);
        std::string sepText;
        rt::appendUtf8(sepText, uint32_t(sep > 0 && sep < 0x110000 ? sep : 46));
        size_t cut = s.find(sepText);
        std::string head = cut == std::string::npos ? s : s.substr(0, cut);
        std::string tail = cut == std::string::npos ? "" : s.substr(cut);
        bool digitsOnly = !head.empty() && std::all_of(head.begin(), head.end(), isDigit);
        if (digitsOnly) {
            std::string thText, grouped;
            rt::appendUtf8(thText, uint32_t(th));
            for (size_t i = 0; i < head.size(); ++i) {
                if (i > 0 && (head.size() - i) % 3 == 0) grouped += thText;
                grouped += head[i];
            }
            s = grouped + tail;
        }
        text = rt::Str(sign + s);
    }
    if (auto [hasPs, ps] = formatBracketArg(f, "%ps"_s); hasPs) {
        std::string b = ps.str();
        size_t comma = b.find(',');
        std::string pre = comma == std::string::npos ? b : b.substr(0, comma);
        std::string post = comma == std::string::npos ? "" : b.substr(comma + 1);
        text = rt::Str(pre + text.str() + post);
    }
    return text;
}

CellRef parseCellRef(const rt::Str& name) {
    std::string s = name.trimmed().uppercased().str();
    size_t i = 0;
    int64_t col = 0;
    while (i < s.size() && isUpper(s[i]) && i <= 4) col = col * 26 + (s[i++] - 'A' + 1);
    if (i == 0 || i > 4 || i == s.size()) return {};
    int64_t row = 0;
    size_t digits = 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i])) return {};
        if (row > (int64_t(1) << 53)) return {};
        row = row * 10 + (s[i] - '0');
        ++digits;
    }
    if (digits == 0 || row <= 0) return {};
    return {true, row - 1, col - 1};
}

FormulaResult evalFormula(const TableData& table, const rt::Str& formula, const rt::List<int64_t>& evaluating) {
    Budget budget;
    return evalImpl(table, formula, evaluating, budget);
}

CellValue cellValue(const TableData& table, int64_t row, int64_t column, const rt::List<int64_t>& evaluating) {
    Budget budget;
    return cellValueImpl(table, row, column, evaluating, budget);
}

TableData recomputeFormulas(const core::Drawing& drawing, const TableData& table) {
    bool any = false;
    for (const TableCell& c : table.cells)
        if (c.formula.hasPrefix("="_s)) {
            any = true;
            break;
        }
    if (!any) return table;
    TableData out = table;
    core::TableStyle style = tableStyleOf(drawing, table);
    int64_t rows = tableRows(table), cols = tableColumns(table);
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 0; c < cols; ++c) {
            int64_t i = r * cols + c;
            if (i >= table.cells.size()) break;
            const TableCell& cell = table.cells[i];
            if (!cell.formula.hasPrefix("="_s)) continue;
            FormulaResult res = evalFormula(table, cell.formula, {i});
            rt::Str text = res.error.empty() ? formatCellValue(res.value, cellStyleIn(style, table, r, c).format)
                                             : res.error;
            out.cells.update(i, [&](TableCell& m) { m.text = text; });
        }
    return out;
}

TableData recomputeFormulas(const TableData& table) {
    // Without a drawing the cell formats come from the built-in table style.
    core::Drawing none;
    return recomputeFormulas(none, table);
}

TableData setCellContent(const TableData& table, int64_t row, int64_t column, const rt::Str& text) {
    int64_t rows = tableRows(table), cols = tableColumns(table);
    if (row < 0 || column < 0 || row >= rows || column >= cols) return table;
    int64_t i = row * cols + column;
    if (i >= table.cells.size()) return table;
    if (int64_t m = table.cells[i].mergedInto; m >= 0 && m < table.cells.size()) i = m;
    TableData out = table;
    rt::Str trimmed = text.trimmed();
    out.cells.update(i, [&](TableCell& c) {
        if (trimmed.hasPrefix("="_s)) {
            c.formula = trimmed;
            c.text = rt::Str();
        } else {
            c.formula = rt::Str();
            c.text = text;
        }
    });
    return recomputeFormulas(out);
}

rt::Str cellDisplayText(const core::Drawing& drawing, const TableData& table, int64_t row, int64_t column) {
    return cellDisplayTextIn(tableStyleOf(drawing, table), table, row, column);
}

rt::Str cellDisplayTextIn(const core::TableStyle& style, const TableData& table, int64_t row, int64_t column) {
    int64_t i = row * tableColumns(table) + column;
    if (row < 0 || column < 0 || i < 0 || i >= table.cells.size()) return rt::Str();
    const TableCell& cell = table.cells[i];
    if (!cell.blockName.empty()) return rt::Str();
    if (!cell.formula.empty()) return cell.text;
    rt::Str format = cellStyleIn(style, table, row, column).format;
    if (format.empty()) return cell.text;
    auto [found, v] = cellNumber(cell.text);
    return found ? formatCellValue(v, format) : cell.text;
}

} // namespace zed::annot
