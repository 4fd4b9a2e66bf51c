// Quantity expressions: tokens, the evaluating parser, units inside expressions and the entry points.
//
// The parser keeps no syntax tree: every rule returns the value of what it read, in base units, with
// its dimension vector. It never stops at a user error: the first message is kept in the state, the
// failing rule yields a plain zero and reading goes on; the entry points then report that message.
#include "units/parse.hpp"

#include "units/dimensions.hpp"
#include "units/registry.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace units {

using namespace rt::literals;

namespace detail {

rt::Set<rt::Str> makeFunctionNames() {
    return {"sqrt"_s, "abs"_s,  "sin"_s, "cos"_s, "tan"_s, "asin"_s,
            "acos"_s, "atan"_s, "ln"_s,  "log"_s, "exp"_s, "round"_s};
}

} // namespace detail

namespace {

// ---------------------------------------------------------------- tokenizer

// The characters of a valid UTF-8 text, each as its bytes.
std::vector<std::string_view> splitChars(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = i + 1;
        while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80)
            ++j;
        out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

bool isAsciiDigit(std::string_view c) {
    return c.size() == 1 && c[0] >= '0' && c[0] <= '9';
}

// The value 0..9 of a superscript digit, or -1.
int superscriptValue(std::string_view c) {
    static constexpr std::string_view kDigits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    for (int d = 0; d < 10; ++d)
        if (c == kDigits[d]) return d;
    return -1;
}

bool isWordChar(std::string_view c, const rt::Set<rt::Str>& nameChars) {
    if (c == "'" || c == "\"") return false;
    if (c.size() == 1) {
        char ch = c[0];
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_')
            return true;
    }
    return nameChars.contains(rt::Str(c));
}

// The operator a character stands for after normalisation, or "" when it is none.
std::string_view operatorOf(std::string_view c) {
    if (c == "−") return "-";
    if (c == "×" || c == "·" || c == "⋅" || c == "∙") return "*";
    if (c == "÷") return "/";
    if (c == "+" || c == "-" || c == "*" || c == "/" || c == "^" || c == "(" || c == ")") return c;
    return "";
}

QuantityToken makeToken(QuantityTokenKind kind, rt::Str text, double number, bool spaced) {
    return QuantityToken{kind, std::move(text), number, spaced};
}

// A run of superscript digits from i as a signed 64-bit value; false when it does not fit.
bool readSuperscripts(const std::vector<std::string_view>& chars, size_t& i, int64_t& value) {
    value = 0;
    bool fits = true;
    int d;
    while (i < chars.size() && (d = superscriptValue(chars[i])) >= 0) {
        if (__builtin_mul_overflow(value, int64_t{10}, &value) ||
            __builtin_add_overflow(value, int64_t{d}, &value))
            fits = false;
        ++i;
    }
    return fits;
}

} // namespace

Tokenized tokenize(const rt::Str& text) {
    const rt::Set<rt::Str>& nameChars = reg().nameChars;
    std::vector<std::string_view> chars = splitChars(text.view());
    auto at = [&](size_t k) -> std::string_view { return k < chars.size() ? chars[k] : std::string_view(); };

    Tokenized out;
    bool spaced = false;
    auto emit = [&](QuantityTokenKind kind, rt::Str tokenText, double number) {
        out.tokens.push(makeToken(kind, std::move(tokenText), number, spaced));
        spaced = false;
    };
    auto failWith = [&](rt::Str message) {
        out.tokens = rt::List<QuantityToken>();
        out.message = std::move(message);
        return out;
    };

    size_t i = 0;
    while (i < chars.size()) {
        std::string_view c = chars[i];

        if (c == " " || c == "\t") {
            spaced = true;
            ++i;
            continue;
        }

        if (isAsciiDigit(c) || (c == "." && isAsciiDigit(at(i + 1)))) {
            std::string literal;
            while (i < chars.size() && (isAsciiDigit(chars[i]) || chars[i] == "."))
                literal += chars[i++];
            if (at(i) == "e" || at(i) == "E") {
                size_t j = i + 1;
                std::string_view sign = at(j);
                if (sign == "-" || sign == "+") ++j;
                if (isAsciiDigit(at(j))) {
                    literal += 'e';
                    if (sign == "-") literal += '-';
                    while (j < chars.size() && isAsciiDigit(chars[j]))
                        literal += chars[j++];
                    i = j;
                }
                // Otherwise the number ends before the "e", which then starts a word ("2e").
            }
            rt::Str literalText(literal);
            std::optional<double> value = literalText.toFloat();
            if (!value) return failWith(rt::interp("\"", literalText, "\" isn't a number"));
            emit(QuantityTokenKind::number, literalText, *value);
            continue;
        }

        if (c == "'" || c == "\"") {
            emit(QuantityTokenKind::word, rt::Str(c), 0);
            ++i;
            continue;
        }

        if (isWordChar(c, nameChars)) {
            std::string word;
            while (i < chars.size() && isWordChar(chars[i], nameChars))
                word += chars[i++];
            rt::Str w(word);
            bool isUnit = lookupUnit(w).ok;
            size_t stemLength = word.size();
            while (stemLength > 0 && word[stemLength - 1] >= '0' && word[stemLength - 1] <= '9')
                --stemLength;
            // "m2", "cm3": a unit followed by a power; "H2O" is one word of its own.
            if (!isUnit && stemLength < word.size() && stemLength > 0) {
                rt::Str stem(std::string_view(word).substr(0, stemLength));
                if (lookupUnit(stem).ok) {
                    rt::Str digits(std::string_view(word).substr(stemLength));
                    emit(QuantityTokenKind::word, stem, 0);
                    out.tokens.push(
                        makeToken(QuantityTokenKind::power, digits, digits.toFloat().value_or(0), false));
                    continue;
                }
            }
            emit(QuantityTokenKind::word, w, 0);
            continue;
        }

        if (superscriptValue(c) >= 0 || (c == "⁻" && superscriptValue(at(i + 1)) >= 0)) {
            bool negative = c == "⁻";
            size_t start = i;
            if (negative) ++i;
            int64_t value = 0;
            if (!readSuperscripts(chars, i, value)) {
                std::string run;
                for (size_t k = start; k < i; ++k)
                    run += chars[k];
                return failWith(rt::interp("\"", rt::Str(run), "\" isn't a number"));
            }
            emit(QuantityTokenKind::power, rt::Str(), static_cast<double>(negative ? -value : value));
            continue;
        }

        if (c == "*" && at(i + 1) == "*") {
            emit(QuantityTokenKind::op, "^"_s, 0);
            i += 2;
            continue;
        }

        std::string_view op = operatorOf(c);
        if (op.empty()) return failWith(rt::interp("\"", rt::Str(c), "\" can't be used here"));
        emit(QuantityTokenKind::op, rt::Str(op), 0);
        ++i;
    }
    out.tokens.push(makeToken(QuantityTokenKind::end, rt::Str(), 0, false));
    return out;
}

// ---------------------------------------------------------------- parser helpers

namespace {

double dimAt(const DimensionVector& v, int64_t i) {
    std::optional<double> e = v.get(i);
    return e ? *e : 0.0;
}

DimensionVector combineDims(const DimensionVector& a, const DimensionVector& b, double sign) {
    DimensionVector out = DimensionVector::withCapacity(dimensionCount);
    for (int64_t i = 0; i < dimensionCount; ++i)
        out.push(dimAt(a, i) + sign * dimAt(b, i));
    return out;
}

DimensionVector scaleDims(const DimensionVector& a, double k) {
    DimensionVector out = DimensionVector::withCapacity(dimensionCount);
    for (int64_t i = 0; i < dimensionCount; ++i)
        out.push(dimAt(a, i) * k);
    return out;
}

bool sameDims(const DimensionVector& a, const DimensionVector& b) {
    return a == b;
}

ParsedQuantity quantity(double value, DimensionVector dims, bool plain, bool offsetOrLog) {
    return ParsedQuantity{value, std::move(dims), plain, offsetOrLog};
}

ParsedUnit plainUnit(rt::Str text) {
    return ParsedUnit{1, zeroDimensions(), 0, 0, 0, std::move(text)};
}

void record(QuantityParser& p, const rt::Str& message) {
    if (p.error.empty()) p.error = message;
}

rt::Str offsetAddedMessage() {
    return "a temperature in °C or °F, or a level in dB, can't be added to; type it on its own"_s;
}
rt::Str offsetMultipliedMessage() {
    return "a temperature in °C or °F, or a level in dB, can't be multiplied; type it on its own"_s;
}
rt::Str offsetPoweredMessage() {
    return "a temperature in °C or °F, or a level in dB, can't be raised to a power"_s;
}
rt::Str logCombinedMessage() {
    return "a log unit like dB can't be combined with others"_s;
}
rt::Str tooDeepMessage() {
    return "the expression is nested too deeply"_s;
}

// Counts one level of nesting for as long as it lives.
struct NestingLevel {
    QuantityParser& p;
    explicit NestingLevel(QuantityParser& parser) : p(parser) { ++p.depth; }
    ~NestingLevel() { --p.depth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    bool tooDeep() const { return p.depth > maxNesting; }
};

ParsedQuantity applyFunction(QuantityParser& p, const rt::Str& name, const ParsedQuantity& a) {
    if (a.offsetOrLog)
        return failValue(p, name + " can't take a temperature in °C or °F, or a level in dB"_s);
    std::string_view n = name.view();
    bool zero = isZeroDimensions(a.dims);
    if (n == "sqrt") {
        if (a.value < 0) return failValue(p, "the square root of a negative number"_s);
        return quantity(std::sqrt(a.value), scaleDims(a.dims, 0.5), a.plain, false);
    }
    if (n == "abs") return quantity(std::fabs(a.value), a.dims, a.plain, false);
    if (n == "round") return quantity(std::round(a.value), a.dims, a.plain, false);
    if (n == "sin" || n == "cos" || n == "tan") {
        double x;
        if (zero)
            x = a.value * std::numbers::pi / 180.0;
        else if (sameDims(a.dims, angleDimensions()))
            x = a.value;
        else
            return failValue(p, name + " needs an angle"_s);
        double r = n == "sin" ? std::sin(x) : (n == "cos" ? std::cos(x) : std::tan(x));
        return quantity(r, zeroDimensions(), true, false);
    }
    if (!zero) return failValue(p, name + " needs a plain number"_s);
    if (n == "asin" || n == "acos") {
        if (std::fabs(a.value) > 1) return failValue(p, name + " needs a number from -1 to 1"_s);
        double r = n == "asin" ? std::asin(a.value) : std::acos(a.value);
        return quantity(r, angleDimensions(), false, false);
    }
    if (n == "atan") return quantity(std::atan(a.value), angleDimensions(), false, false);
    if (n == "ln" || n == "log") {
        if (a.value <= 0) return failValue(p, name + " needs a number above 0"_s);
        return quantity(n == "ln" ? std::log(a.value) : std::log10(a.value), zeroDimensions(), true, false);
    }
    // exp: the only name left in the function set.
    return quantity(std::exp(a.value), zeroDimensions(), true, false);
}

} // namespace

ParsedQuantity failValue(QuantityParser& p, const rt::Str& message) {
    record(p, message);
    return quantity(0, zeroDimensions(), true, false);
}

ParsedUnit failUnit(QuantityParser& p, const rt::Str& message) {
    record(p, message);
    return plainUnit(rt::Str());
}

const QuantityToken& peekToken(const QuantityParser& p) {
    return p.tokens[p.pos];
}

const QuantityToken& peekTokenAt(const QuantityParser& p, int64_t k) {
    int64_t i = p.pos + k;
    if (i >= p.tokens.size()) i = p.tokens.size() - 1;
    return p.tokens[i];
}

bool isOperatorToken(const QuantityToken& token, std::string_view text) {
    return token.kind == QuantityTokenKind::op && token.text.view() == text;
}

bool isUnitWordToken(const QuantityToken& token) {
    return token.kind == QuantityTokenKind::word && lookupUnit(token.text).ok;
}

bool isWholeNumberToken(const QuantityToken& token) {
    return token.kind == QuantityTokenKind::number && !token.text.contains("."_s) &&
           !token.text.contains("e"_s);
}

bool isFunctionCallToken(const QuantityParser& p, const QuantityToken& token) {
    return token.kind == QuantityTokenKind::word && functionNames().contains(token.text) &&
           isOperatorToken(peekTokenAt(p, 1), "(");
}

bool isFunctionCallAt(const QuantityParser& p, int64_t k) {
    const QuantityToken& token = peekTokenAt(p, k);
    return token.kind == QuantityTokenKind::word && functionNames().contains(token.text) &&
           isOperatorToken(peekTokenAt(p, k + 1), "(");
}

// ---------------------------------------------------------------- parser rules

ParsedQuantity parseSum(QuantityParser& p) {
    ParsedQuantity left = parseTerm(p);
    while (isOperatorToken(peekToken(p), "+") || isOperatorToken(peekToken(p), "-")) {
        bool minus = isOperatorToken(peekToken(p), "-");
        ++p.pos;
        ParsedQuantity right = parseTerm(p);
        if (minus) right.value = -right.value;
        if (left.offsetOrLog || right.offsetOrLog) {
            left = failValue(p, offsetAddedMessage());
        } else if (sameDims(left.dims, right.dims)) {
            left.value = left.value + right.value;
            left.plain = left.plain && right.plain;
        } else if (left.plain && sameDims(right.dims, p.fieldUnit.dims)) {
            // A bare number beside a quantity is meant in the field's unit: "2 m + 300" in a mm field.
            left.value = left.value * p.fieldUnit.factor + right.value;
            left.dims = p.fieldUnit.dims;
            left.plain = false;
        } else if (right.plain && sameDims(left.dims, p.fieldUnit.dims)) {
            left.value = left.value + right.value * p.fieldUnit.factor;
            left.plain = false;
        } else {
            left = failValue(p, rt::interp("can't add ", describeDimension(left.dims), " and ",
                                           describeDimension(right.dims)));
        }
        left.offsetOrLog = false;
    }
    return left;
}

ParsedQuantity parseTerm(QuantityParser& p) {
    ParsedQuantity left = parseUnary(p);
    for (;;) {
        const QuantityToken& t = peekToken(p);
        bool divide;
        if (isOperatorToken(t, "*") || isOperatorToken(t, "/")) {
            divide = isOperatorToken(t, "/");
            ++p.pos;
        } else if (p.unitOnly && isUnitWordToken(t)) {
            divide = false; // unit words side by side multiply: "kN m"
        } else {
            return left;
        }
        ParsedQuantity right = parseUnary(p);
        if (left.offsetOrLog || right.offsetOrLog) return failValue(p, offsetMultipliedMessage());
        DimensionVector dims = combineDims(left.dims, right.dims, divide ? -1.0 : 1.0);
        // A value that is not a number is no zero here.
        if (divide && right.value == 0) return failValue(p, "division by zero"_s);
        double value = divide ? left.value / right.value : left.value * right.value;
        left = quantity(value, std::move(dims), left.plain && right.plain, false);
    }
}

ParsedQuantity parseUnary(QuantityParser& p) {
    NestingLevel level(p);
    if (level.tooDeep()) {
        // Stop reading altogether: every rule then meets the end token and unwinds at once.
        p.pos = p.tokens.size() - 1;
        return failValue(p, tooDeepMessage());
    }
    while (isOperatorToken(peekToken(p), "+"))
        ++p.pos;
    if (isOperatorToken(peekToken(p), "-")) {
        ++p.pos;
        // "-40 °C" is minus forty degrees, not the negative of 313.15 K: the sign goes with the number.
        if (matchNumberBeforeUnit(p)) return parsePrimary(p, true);
        ParsedQuantity q = parseUnary(p);
        q.value = -q.value;
        return q;
    }
    return parsePrimary(p, false);
}

std::optional<NumberBeforeUnit> matchNumberBeforeUnit(const QuantityParser& p) {
    const QuantityToken& t0 = peekTokenAt(p, 0);
    if (t0.kind != QuantityTokenKind::number) return std::nullopt;
    const QuantityToken& t1 = peekTokenAt(p, 1);
    if (isUnitWordToken(t1) && !isFunctionCallAt(p, 1)) return NumberBeforeUnit{t0.number, 1};
    const QuantityToken& t2 = peekTokenAt(p, 2);
    const QuantityToken& t3 = peekTokenAt(p, 3);
    if (isOperatorToken(t1, "/") && t2.kind == QuantityTokenKind::number && isUnitWordToken(t3) &&
        !isFunctionCallAt(p, 3) && t2.number != 0)
        return NumberBeforeUnit{t0.number / t2.number, 3};
    const QuantityToken& t4 = peekTokenAt(p, 4);
    if (isWholeNumberToken(t0) && isWholeNumberToken(t1) && isOperatorToken(t2, "/") &&
        isWholeNumberToken(t3) && isUnitWordToken(t4) && !isFunctionCallAt(p, 4) && t3.number != 0)
        return NumberBeforeUnit{t0.number + t1.number / t3.number, 4};
    return std::nullopt;
}

ParsedQuantity parsePrimary(QuantityParser& p, bool negate) {
    double sign = negate ? -1.0 : 1.0;
    const QuantityToken t = peekToken(p);
    ParsedQuantity q;

    if (t.kind == QuantityTokenKind::number) {
        if (std::optional<NumberBeforeUnit> m = matchNumberBeforeUnit(p)) {
            p.pos += m->count;
            q = applyUnit(p, sign * m->value, parseUnitProduct(p));
            // A compound quantity: "3 ft 4 in", "1 m 20 cm".
            while (std::optional<NumberBeforeUnit> next = matchNumberBeforeUnit(p)) {
                p.pos += next->count;
                ParsedQuantity more = applyUnit(p, sign * next->value, parseUnitProduct(p));
                if (q.offsetOrLog || more.offsetOrLog || !sameDims(more.dims, q.dims)) {
                    q = failValue(p, rt::interp("\"", t.text, "\" and \"", next->value,
                                                "\" need an operator between them"));
                    break;
                }
                q.value = q.value + more.value;
            }
        } else {
            ++p.pos;
            const QuantityToken& after = peekToken(p);
            if (after.kind == QuantityTokenKind::word && !isFunctionCallToken(p, after))
                q = failValue(p, lookupUnit(after.text).error);
            else
                q = quantity(t.number, zeroDimensions(), true, false); // a bare number; "-" is the unary's
        }
    } else if (isOperatorToken(t, "(")) {
        ++p.pos;
        q = parseSum(p);
        if (!isOperatorToken(peekToken(p), ")")) {
            q = failValue(p, "a ( isn't closed"_s);
        } else {
            ++p.pos;
            if (!p.unitOnly && isUnitWordToken(peekToken(p))) {
                ParsedUnit u = parseUnitProduct(p);
                if (u.offset == 0 && u.logBase == 0)
                    q = quantity(q.value * u.factor, combineDims(q.dims, u.dims, 1.0), false, false);
                else
                    q = applyUnit(p, q.value, u); // "(15 + 5) °C": the bracket is a plain number
            }
        }
    } else if (t.kind == QuantityTokenKind::word) {
        if (isFunctionCallToken(p, t)) {
            p.pos += 2;
            ParsedQuantity a = parseSum(p);
            if (!isOperatorToken(peekToken(p), ")")) {
                q = failValue(p, "a ( isn't closed"_s);
            } else {
                ++p.pos;
                q = applyFunction(p, t.text, a);
            }
        } else if (isUnitWordToken(t)) {
            if (p.unitOnly) {
                ParsedUnit u = parseUnitFactor(p);
                if (u.logBase != 0)
                    q = failValue(p, logCombinedMessage());
                else
                    q = quantity(u.factor, u.dims, false, false); // an offset unit counts with its factor
            } else {
                q = applyUnit(p, 1, parseUnitProduct(p));
            }
        } else {
            q = failValue(p, lookupUnit(t.text).error);
        }
    } else if (t.kind == QuantityTokenKind::end) {
        q = failValue(p, "a number is missing at the end"_s);
    } else {
        q = failValue(p, rt::interp("\"", t.text, "\" can't be here"));
    }

    // The postfix power, however q was read.
    const QuantityToken& next = peekToken(p);
    double power;
    if (next.kind == QuantityTokenKind::power) {
        power = next.number;
        ++p.pos;
    } else if (isOperatorToken(next, "^")) {
        ++p.pos;
        ParsedQuantity r = parseUnary(p);
        if (!isZeroDimensions(r.dims)) return failValue(p, "a power can't have a unit"_s);
        power = r.value;
    } else {
        return q;
    }
    if (q.offsetOrLog) return failValue(p, offsetPoweredMessage());
    return quantity(std::pow(q.value, power), scaleDims(q.dims, power), q.plain, false);
}

// ---------------------------------------------------------------- units inside expressions

ParsedUnit parseUnitFactor(QuantityParser& p) {
    const QuantityToken w = peekToken(p);
    ++p.pos;
    UnitLookup found = lookupUnit(w.text);
    ParsedUnit u;
    if (found.ok) {
        u = ParsedUnit{found.factor, found.dims, found.offset, found.logBase, found.logFactor, w.text};
    } else {
        record(p, found.error);
        u = plainUnit(rt::Str());
    }

    double power = 1;
    const QuantityToken& t = peekToken(p);
    if (t.kind == QuantityTokenKind::power) {
        power = t.number;
        ++p.pos;
    } else if (isOperatorToken(t, "^")) {
        ++p.pos;
        double sign = isOperatorToken(peekToken(p), "-") ? -1.0 : 1.0;
        if (isOperatorToken(peekToken(p), "-") || isOperatorToken(peekToken(p), "+")) ++p.pos;
        const QuantityToken& n = peekToken(p);
        if (n.kind == QuantityTokenKind::number) {
            ++p.pos;
            power = sign * n.number;
        } else if (isOperatorToken(n, "(")) {
            int64_t bracket = p.pos;
            ParsedQuantity r = parsePrimary(p, false);
            if (!isZeroDimensions(r.dims)) {
                p.pos = bracket;
                return failUnit(p, "a unit's power must be a number"_s);
            }
            power = sign * r.value;
        } else {
            return failUnit(p, "a unit's power must be a number"_s);
        }
    }

    if (power == 1) return u;
    if (u.logBase != 0) return failUnit(p, rt::interp("\"", w.text, "\" can't have a power"));
    // An offset unit with a power loses its offset: °C² is K².
    return ParsedUnit{std::pow(u.factor, power), scaleDims(u.dims, power), 0, 0, 0, w.text};
}

ParsedUnit parseUnitProduct(QuantityParser& p) {
    ParsedUnit u = parseUnitFactor(p);
    double factor = u.factor;
    DimensionVector dims = u.dims;
    int64_t count = 1;
    bool anyLog = u.logBase != 0;
    for (;;) {
        const QuantityToken& t = peekToken(p);
        bool divide;
        if ((isOperatorToken(t, "*") || isOperatorToken(t, "/")) && isUnitWordToken(peekTokenAt(p, 1))) {
            divide = isOperatorToken(t, "/");
            ++p.pos;
        } else if (isUnitWordToken(t)) {
            divide = false;
        } else {
            break;
        }
        ParsedUnit v = parseUnitFactor(p);
        factor = divide ? factor / v.factor : factor * v.factor;
        dims = combineDims(dims, v.dims, divide ? -1.0 : 1.0);
        ++count;
        anyLog = anyLog || v.logBase != 0;
    }
    if (count == 1) return u;
    if (anyLog) return failUnit(p, logCombinedMessage());
    // A compound unit has no offset: °C/m reads as K/m.
    return ParsedUnit{factor, dims, 0, 0, 0, rt::Str()};
}

ParsedQuantity applyUnit(QuantityParser& p, double n, const ParsedUnit& u) {
    if (u.logBase != 0) {
        if (p.unitOnly) return failValue(p, logCombinedMessage());
        return quantity(u.factor * std::pow(u.logBase, n / u.logFactor), u.dims, false, true);
    }
    if (u.offset != 0 && !p.unitOnly) return quantity(n * u.factor + u.offset, u.dims, false, true);
    return quantity(n * u.factor, u.dims, false, false);
}

// ---------------------------------------------------------------- entry points

namespace {

QuantityParser makeParser(rt::List<QuantityToken> tokens, ParsedUnit fieldUnit, bool unitOnly) {
    return QuantityParser{std::move(tokens), std::move(fieldUnit), unitOnly, 0, rt::Str(), 0};
}

} // namespace

rt::Result<ParsedUnit> parseUnitText(const rt::Str& unitText) {
    rt::Str t = unitText.trimmed();
    if (t.empty() || t == "1"_s || t == "dimensionless"_s) return plainUnit(t);

    // One word: also the way a logarithmic or offset unit ("dB", "°C") becomes a field's unit.
    UnitLookup whole = lookupUnit(t);
    if (whole.ok)
        return ParsedUnit{whole.factor, whole.dims, whole.offset, whole.logBase, whole.logFactor, t};

    Tokenized tokens = tokenize(t);
    if (!tokens.message.empty()) return rt::Result<ParsedUnit>::fail(tokens.message);
    const rt::List<QuantityToken>& list = tokens.tokens;
    QuantityParser p = makeParser(list, plainUnit(rt::Str()), true);

    if (list.size() == 3 && list[0].kind == QuantityTokenKind::word &&
        list[1].kind == QuantityTokenKind::power && list[2].kind == QuantityTokenKind::end) {
        ParsedUnit u = parseUnitFactor(p);
        if (!p.error.empty()) return rt::Result<ParsedUnit>::fail(p.error);
        u.text = t;
        return u;
    }

    ParsedQuantity q = parseSum(p);
    if (p.error.empty() && peekToken(p).kind != QuantityTokenKind::end)
        p.error = rt::interp("\"", peekToken(p).text, "\" can't be here");
    if (!p.error.empty()) return rt::Result<ParsedUnit>::fail(p.error);
    return ParsedUnit{q.value, q.dims, 0, 0, 0, t};
}

rt::Result<ParsedQuantity> parseQuantity(const rt::Str& text, const ParsedUnit& fieldUnit) {
    if (text.trimmed().empty()) return rt::Result<ParsedQuantity>::fail("type a number"_s);
    // Only the emptiness test trims: the tokenizer skips spaces and tabs and nothing else.
    Tokenized tokens = tokenize(text);
    if (!tokens.message.empty()) return rt::Result<ParsedQuantity>::fail(tokens.message);
    QuantityParser p = makeParser(tokens.tokens, fieldUnit, false);
    ParsedQuantity q = parseSum(p);
    if (p.error.empty() && peekToken(p).kind != QuantityTokenKind::end) {
        const QuantityToken& left = peekToken(p);
        if (left.kind == QuantityTokenKind::number)
            p.error = rt::interp("an operator is missing before \"", left.text, "\"");
        else
            p.error = rt::interp("\"", left.text, "\" can't be here");
    }
    if (!p.error.empty()) return rt::Result<ParsedQuantity>::fail(p.error);
    return q;
}

rt::Result<double> parseInUnit(const rt::Str& text, const rt::Str& unitText) {
    rt::Result<ParsedUnit> unit = parseUnitText(unitText);
    if (!unit) return rt::Result<double>::fail(unit.error());
    const ParsedUnit& u = *unit;
    rt::Result<ParsedQuantity> typed = parseQuantity(text, u);
    if (!typed) return rt::Result<double>::fail(typed.error());
    const ParsedQuantity& q = *typed;

    // A number typed without a unit is already in the field's unit: "20" in a °C field is 20 °C.
    if (q.plain) return q.value;
    if (sameDims(q.dims, u.dims)) {
        if (u.logBase != 0) return u.logFactor * std::log(q.value / u.factor) / std::log(u.logBase);
        return (q.value - u.offset) / u.factor;
    }
    rt::Str trimmedUnit = unitText.trimmed();
    bool unitless = isZeroDimensions(u.dims);
    if (unitless && trimmedUnit.empty() && sameDims(q.dims, angleDimensions())) return q.value; // radians
    if (unitless && trimmedUnit.empty())
        return rt::Result<double>::fail("type a plain number, not "_s + describeDimension(q.dims));
    return rt::Result<double>::fail(
        rt::interp(trimmedUnit, " is ", describeDimension(u.dims), ", not ", describeDimension(q.dims)));
}

} // namespace units
