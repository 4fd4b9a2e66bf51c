// Quantity expressions: the tokenizer, the parser that evaluates as it reads (values in base units with
// their dimension vectors), units inside expressions, and the three entry points through which the
// application reads typed quantities and unit texts.
//
//     rt::Result<double> mm = units::parseInUnit("2.5 cm + 3 mm"_s, "mm"_s);   // 28
//     rt::Result<units::ParsedUnit> u = units::parseUnitText("kN·m"_s);          // 1000, energy
//
// Reading user input never raises: every failure is the first message met, in plain words.
#pragma once

#include "units/types.hpp"

#include <optional>

namespace units {

namespace detail {
rt::Set<rt::Str> makeFunctionNames();
} // namespace detail

// "sqrt", "abs", "sin", "cos", "tan", "asin", "acos", "atan", "ln", "log", "exp", "round".
inline constinit rt::ModuleConst<rt::Set<rt::Str>> functionNames{"units.functionNames",
                                                                 &detail::makeFunctionNames};

// How deeply brackets, signs and powers may nest before the parser gives up with a message.
inline constexpr int64_t maxNesting = 200;

// --- Tokenizer ---

struct Tokenized {
    rt::List<QuantityToken> tokens; // ends with the end token
    rt::Str message;                // "" on success
    bool operator==(const Tokenized&) const = default;
};

Tokenized tokenize(const rt::Str& text);

// --- Parser (each rule advances the state and yields its value in base units) ---

ParsedQuantity parseSum(QuantityParser& p);
ParsedQuantity parseTerm(QuantityParser& p);
ParsedQuantity parseUnary(QuantityParser& p);
ParsedQuantity parsePrimary(QuantityParser& p, bool negate);

struct NumberBeforeUnit {
    double value = 0;
    int64_t count = 0; // tokens before the unit word
};
// A number pattern right before a unit word ("5 m", "3/4 in", "1 1/2 in"), without advancing.
std::optional<NumberBeforeUnit> matchNumberBeforeUnit(const QuantityParser& p);

// Records message when no failure is recorded yet; yields a plain zero.
ParsedQuantity failValue(QuantityParser& p, const rt::Str& message);
// Records message when no failure is recorded yet; yields the plain unit 1.
ParsedUnit failUnit(QuantityParser& p, const rt::Str& message);

const QuantityToken& peekToken(const QuantityParser& p);
const QuantityToken& peekTokenAt(const QuantityParser& p, int64_t k);
bool isOperatorToken(const QuantityToken& token, std::string_view text);
bool isUnitWordToken(const QuantityToken& token);
bool isWholeNumberToken(const QuantityToken& token);
bool isFunctionCallToken(const QuantityParser& p, const QuantityToken& token);
bool isFunctionCallAt(const QuantityParser& p, int64_t k);

// --- Units inside expressions ---

// One unit word at pos and its power.
ParsedUnit parseUnitFactor(QuantityParser& p);
// Unit factors joined by "*", "/" or nothing.
ParsedUnit parseUnitProduct(QuantityParser& p);
// The value in base units of the number n written in the unit u.
ParsedQuantity applyUnit(QuantityParser& p, double n, const ParsedUnit& u);

// --- Entry points ---

// The unit text of a field ("mm", "kN·m", "m/s²", "°C", "dB", "" for none).
rt::Result<ParsedUnit> parseUnitText(const rt::Str& unitText);
// What the user typed into a field of the given unit, in base units.
rt::Result<ParsedQuantity> parseQuantity(const rt::Str& text, const ParsedUnit& fieldUnit);
// What the user typed, converted into the field's unit.
rt::Result<double> parseInUnit(const rt::Str& text, const rt::Str& unitText);

} // namespace units
