#include "cmd/expr.hpp"

#include "cmd/parse.hpp"

#include <cmath>
#include <numbers>
#include <string_view>

namespace zed::cmd {

using namespace rt::literals;

namespace {

// Both cursors read one-character texts by index; these helpers compare without building texts.
template <class Cursor> bool charIs(const Cursor& c, int64_t at, char ch) {
    if (at < 0 || at >= c.chars.size()) return false;
    std::string_view v = c.chars[at].view();
    return v.size() == 1 && v[0] == ch;
}

template <class Cursor> bool atEnd(const Cursor& c) { return c.pos >= c.chars.size(); }

template <class Cursor> void skipBlanks(Cursor& c) {
    while (charIs(c, c.pos, ' ') || charIs(c, c.pos, '\t'))
        ++c.pos;
}

} // namespace

ParseCursor makeParseCursor(const rt::Str& text, int64_t unitsMode) {
    ParseCursor c;
    c.chars = text.chars();
    c.unitsMode = unitsMode;
    return c;
}

void skipSpaces(ParseCursor& c) { skipBlanks(c); }

rt::Str currentChar(const ParseCursor& c) { return peekChar(c, 0); }

rt::Str peekChar(const ParseCursor& c, int64_t offset) {
    int64_t at = c.pos + offset;
    if (at < 0 || at >= c.chars.size()) return rt::Str();
    return c.chars[at];
}

bool isDigitChar(const rt::Str& text) {
    std::string_view v = text.view();
    return v.size() == 1 && v[0] >= '0' && v[0] <= '9';
}

// ---- The scalar grammar ------------------------------------------------------------------------

double parseSum(ParseCursor& c) {
    double value = parseTerm(c);
    while (c.ok) {
        skipBlanks(c);
        if (charIs(c, c.pos, '+')) {
            ++c.pos;
            value += parseTerm(c);
        } else if (charIs(c, c.pos, '-')) {
            ++c.pos;
            value -= parseTerm(c);
        } else {
            break;
        }
    }
    return value;
}

double parseTerm(ParseCursor& c) {
    double value = parseFactor(c);
    while (c.ok) {
        skipBlanks(c);
        if (charIs(c, c.pos, '*')) {
            ++c.pos;
            value *= parseFactor(c);
        } else if (charIs(c, c.pos, '/')) {
            ++c.pos;
            double f = parseFactor(c);
            if (f == 0.0) {
                c.ok = false;
                value = 0.0;
            } else {
                value /= f;
            }
        } else if (charIs(c, c.pos, '^')) {
            ++c.pos;
            value = std::pow(value, parseFactor(c));
        } else {
            break;
        }
    }
    return value;
}

double parseFactor(ParseCursor& c) {
    skipBlanks(c);
    bool minus = charIs(c, c.pos, '-'), plus = charIs(c, c.pos, '+'), open = charIs(c, c.pos, '(');
    if (minus || plus || open) {
        // Every sign and parenthesis is one level of recursion; past the limit the text is no number.
        if (c.depth >= kMaxNesting) {
            c.ok = false;
            return 0.0;
        }
        ++c.pos;
        ++c.depth;
        double value;
        if (minus) {
            value = -parseFactor(c);
        } else if (plus) {
            value = parseFactor(c);
        } else {
            value = parseSum(c);
            skipBlanks(c);
            if (charIs(c, c.pos, ')')) ++c.pos;
            else c.ok = false;
        }
        --c.depth;
        return value;
    }
    if (std::optional<double> n = scanNumber(c)) return *n;
    c.ok = false;
    return 0.0;
}

// ---- The calculator grammar ----------------------------------------------------------------------

namespace {

const rt::Str kTooDeep = "Expression nested too deeply"_s;

void failCal(CalcCursor& c, const rt::Str& message) {
    if (c.error.empty()) c.error = message;
    c.ok = false;
}

CalcValue number(double v) { return CalcValue{false, v, 0.0, 0.0}; }
CalcValue vec(double x, double y, double z) { return CalcValue{true, x, y, z}; }

// Entering one nested rule; false (with the message) past the limit.
bool enter(CalcCursor& c) {
    if (c.depth >= kMaxNesting) {
        failCal(c, kTooDeep);
        return false;
    }
    ++c.depth;
    return true;
}

CalcValue calUnary(CalcCursor& c);

CalcValue calProduct(CalcCursor& c) {
    CalcValue v = calUnary(c);
    while (c.ok) {
        skipBlanks(c);
        char op = charIs(c, c.pos, '*') ? '*' : charIs(c, c.pos, '/') ? '/' : charIs(c, c.pos, '&') ? '&' : 0;
        if (!op) break;
        ++c.pos;
        CalcValue r = calUnary(c);
        if (!c.ok) break;
        if (op == '*') {
            if (v.vector && r.vector) v = number(v.x * r.x + v.y * r.y + v.z * r.z);
            else if (v.vector) v = vec(v.x * r.x, v.y * r.x, v.z * r.x);
            else if (r.vector) v = vec(r.x * v.x, r.y * v.x, r.z * v.x);
            else v = number(v.x * r.x);
        } else if (op == '/') {
            if (r.vector) {
                failCal(c, "Can't divide by a vector"_s);
                return number(0.0);
            }
            if (r.x == 0.0) {
                failCal(c, "Division by zero"_s);
                return number(0.0);
            }
            if (v.vector) v = vec(v.x * (1.0 / r.x), v.y * (1.0 / r.x), v.z * (1.0 / r.x));
            else v = number(v.x / r.x);
        } else {
            if (!v.vector || !r.vector) {
                failCal(c, "& needs two vectors"_s);
                return number(0.0);
            }
            v = vec(v.y * r.z - v.z * r.y, v.z * r.x - v.x * r.z, v.x * r.y - v.y * r.x);
        }
    }
    return c.ok ? v : number(0.0);
}

CalcValue calSumRule(CalcCursor& c) {
    CalcValue v = calProduct(c);
    while (c.ok) {
        skipBlanks(c);
        bool add = charIs(c, c.pos, '+');
        if (!add && !charIs(c, c.pos, '-')) break;
        ++c.pos;
        CalcValue r = calProduct(c);
        if (!c.ok) break;
        if (r.vector != v.vector) {
            failCal(c, "Can't add a number and a vector"_s);
            return number(0.0);
        }
        double s = add ? 1.0 : -1.0;
        v.x += s * r.x;
        v.y += s * r.y;
        v.z += s * r.z;
    }
    return c.ok ? v : number(0.0);
}

bool isNameStart(const CalcCursor& c, int64_t at) {
    if (at >= c.chars.size()) return false;
    std::string_view v = c.chars[at].view();
    return v.size() == 1 && ((v[0] >= 'a' && v[0] <= 'z') || (v[0] >= 'A' && v[0] <= 'Z') || v[0] == '_');
}

// Stand-in for the calculator's names and functions, which belong to the CAL command: only the
// constant pi is known here; any other name gets the calculator's own "unknown" message.
CalcValue calName(CalcCursor& c, const rt::Str& name) {
    if (name == "pi"_s) return number(std::numbers::pi);
    skipBlanks(c);
    if (charIs(c, c.pos, '(')) failCal(c, rt::interp("Unknown function \"", name, "\""));
    else failCal(c, rt::interp("Unknown variable \"", name, "\""));
    return number(0.0);
}

CalcValue calVector(CalcCursor& c) {
    skipBlanks(c);
    bool relative = false, polar = false;
    if (charIs(c, c.pos, '@')) {
        relative = true;
        ++c.pos;
    }
    double parts[3] = {0.0, 0.0, 0.0};
    int64_t count = 0;
    while (c.ok) {
        skipBlanks(c);
        double part = 0.0;
        if (!charIs(c, c.pos, ',') && !charIs(c, c.pos, ']') && !charIs(c, c.pos, '<')) {
            CalcValue p = calSumRule(c);
            if (!c.ok) break;
            if (p.vector) {
                failCal(c, "A vector's parts must be numbers"_s);
                break;
            }
            part = p.x;
        }
        if (count < 3) parts[count] = part;
        ++count;
        skipBlanks(c);
        if (charIs(c, c.pos, ',')) {
            ++c.pos;
        } else if (charIs(c, c.pos, '<')) {
            ++c.pos;
            polar = true;
        } else if (charIs(c, c.pos, ']')) {
            ++c.pos;
            break;
        } else {
            failCal(c, "Missing ]"_s);
        }
    }
    if (!c.ok) return number(0.0);
    CalcValue v;
    if (polar) {
        if (count < 2) {
            failCal(c, "Syntax error"_s);
            return number(0.0);
        }
        double a = parts[1] * std::numbers::pi / 180.0;
        v = vec(parts[0] * std::cos(a), parts[0] * std::sin(a), 0.0);
    } else {
        if (count > 3) {
            failCal(c, "Too many parts in a vector"_s);
            return number(0.0);
        }
        v = vec(parts[0], parts[1], parts[2]);
    }
    if (relative && c.lastPointSet) {
        v.x += c.lastPointX;
        v.y += c.lastPointY;
    }
    return v;
}

CalcValue calPrimary(CalcCursor& c) {
    skipBlanks(c);
    if (charIs(c, c.pos, '(')) {
        if (!enter(c)) return number(0.0);
        ++c.pos;
        CalcValue v = calSumRule(c);
        --c.depth;
        if (!c.ok) return number(0.0);
        skipBlanks(c);
        if (!charIs(c, c.pos, ')')) {
            failCal(c, "Missing )"_s);
            return number(0.0);
        }
        ++c.pos;
        return v;
    }
    if (charIs(c, c.pos, '[')) {
        if (!enter(c)) return number(0.0);
        ++c.pos;
        CalcValue v = calVector(c);
        --c.depth;
        return v;
    }
    if (charIs(c, c.pos, '@')) {
        ++c.pos;
        return c.lastPointSet ? vec(c.lastPointX, c.lastPointY, 0.0) : vec(0.0, 0.0, 0.0);
    }
    if (isNameStart(c, c.pos)) {
        std::string name;
        while (c.pos < c.chars.size()) {
            std::string_view ch = c.chars[c.pos].view();
            bool digit = ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9';
            if (!digit && !isNameStart(c, c.pos)) break;
            name += ch;
            ++c.pos;
        }
        return calName(c, rt::Str(name).lowercased());
    }
    // The number reader is the scalar grammar's token, on a cursor that shares the characters.
    ParseCursor p;
    p.chars = c.chars;
    p.pos = c.pos;
    p.unitsMode = c.unitsMode;
    if (std::optional<double> n = scanNumber(p)) {
        c.pos = p.pos;
        return number(*n);
    }
    failCal(c, atEnd(c) ? "Unexpected end of expression"_s : "Syntax error"_s);
    return number(0.0);
}

CalcValue calUnary(CalcCursor& c) {
    skipBlanks(c);
    bool minus = charIs(c, c.pos, '-');
    if (minus || charIs(c, c.pos, '+')) {
        if (!enter(c)) return number(0.0);
        ++c.pos;
        CalcValue v = calUnary(c);
        --c.depth;
        if (!c.ok) return number(0.0);
        if (minus) v = v.vector ? vec(-v.x, -v.y, -v.z) : number(-v.x);
        return v;
    }
    CalcValue v = calPrimary(c);
    if (!c.ok) return number(0.0);
    skipBlanks(c);
    if (!charIs(c, c.pos, '^')) return v;
    if (!enter(c)) return number(0.0);
    ++c.pos;
    CalcValue e = calUnary(c);
    --c.depth;
    if (!c.ok) return number(0.0);
    if (v.vector || e.vector) {
        failCal(c, "^ needs numbers"_s);
        return number(0.0);
    }
    double r = std::pow(v.x, e.x);
    if (!std::isfinite(r)) {
        failCal(c, "Math error"_s);
        return number(0.0);
    }
    return number(r);
}

} // namespace

CalcValue parseCalSum(CalcCursor& c) { return calSumRule(c); }

CalcOutcome evaluateExpression(const rt::Str& text, const rt::List<CalcValue>& picks, const CalcContext& context) {
    CalcOutcome out;
    rt::Str t = text.trimmed();
    if (t.empty()) {
        out.message = "Empty expression"_s;
        return out;
    }
    CalcCursor c;
    c.chars = t.chars();
    c.unitsMode = context.unitsMode;
    c.lastPointSet = context.lastPointSet;
    c.lastPointX = context.lastPointX;
    c.lastPointY = context.lastPointY;
    c.picks = picks;
    CalcValue v = parseCalSum(c);
    if (!c.need.empty()) {
        out.message = c.error;
        out.pendingPick = c.need;
        return out;
    }
    skipBlanks(c);
    if (c.ok && !atEnd(c)) c.error = charIs(c, c.pos, ')') ? "Unbalanced )"_s : "Syntax error"_s;
    if (c.ok && c.error.empty()) {
        if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) {
            out.ok = true;
            out.value = v;
        } else {
            out.message = "Math error"_s;
        }
        return out;
    }
    out.message = c.error.empty() ? "Syntax error"_s : c.error;
    return out;
}

} // namespace zed::cmd
