// Arithmetic in typed answers: wherever a number is expected the user may type 25/2, (10+15)/2 or
// 2'6+3, and the calculator (QuickCalc, CAL) also takes vectors such as [1,2]+[@3<45].
//
//     cmd::ParseCursor c = cmd::makeParseCursor("(10+15)/2"_s, 2);
//     double v = cmd::parseSum(c);                   // 12.5, c.ok stays true
//     cmd::CalcOutcome r = cmd::evaluateExpression("[1,2]*[3,4]"_s, {});   // r.value.x == 11
//
// The scalar grammar gives no messages: a text that does not parse leaves `ok` false and the prompt
// says what it expected. Parentheses and signs nest at most kMaxNesting deep, so a long run of "("
// is an ordinary failure instead of exhausting the stack.
#pragma once

#include "rt/rt.hpp"

#include <cstdint>

namespace zed::cmd {

// Deeper nesting than any hand-typed expression needs, far below what the stack can take.
inline constexpr int64_t kMaxNesting = 200;

// The state of one scalar parse.
struct ParseCursor {
    rt::List<rt::Str> chars; // one character each
    int64_t pos = 0;
    int64_t unitsMode = 2; // LUNITS, or 2 for plain decimals; 4 and 5 allow dash fractions
    bool ok = true;
    int64_t depth = 0; // open parentheses and signs being parsed
    bool operator==(const ParseCursor&) const = default;
};

ParseCursor makeParseCursor(const rt::Str& text, int64_t unitsMode);

double parseSum(ParseCursor& c);
double parseTerm(ParseCursor& c);
double parseFactor(ParseCursor& c);
void skipSpaces(ParseCursor& c);
// The character at pos (+ offset), or the empty text past the end.
rt::Str currentChar(const ParseCursor& c);
rt::Str peekChar(const ParseCursor& c, int64_t offset);
// True when the text is exactly one character from "0" to "9".
bool isDigitChar(const rt::Str& text);

// A number or a vector: a number has vector false and its value in x.
struct CalcValue {
    bool vector = false;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool operator==(const CalcValue&) const = default;
};

// The state of one calculator evaluation.
struct CalcCursor {
    rt::List<rt::Str> chars;
    int64_t pos = 0;
    int64_t unitsMode = 2;
    bool ok = true;
    rt::Str error;
    bool lastPointSet = false;
    double lastPointX = 0.0;
    double lastPointY = 0.0;
    rt::List<CalcValue> picks;
    int64_t pickCounter = 0;
    rt::Str need;
    int64_t depth = 0;
    bool operator==(const CalcCursor&) const = default;
};

// What the calculator's caller needs from the editor: the drawing's LUNITS and the last point.
struct CalcContext {
    int64_t unitsMode = 2;
    bool lastPointSet = false;
    double lastPointX = 0.0;
    double lastPointY = 0.0;
};

// Success with a value, or a message; `pendingPick` names the pick the expression still needs.
struct CalcOutcome {
    bool ok = false;
    CalcValue value;
    rt::Str message;
    rt::Str pendingPick;
    bool operator==(const CalcOutcome&) const = default;
};

CalcOutcome evaluateExpression(const rt::Str& text, const rt::List<CalcValue>& picks,
                               const CalcContext& context = {});

// The calculator grammar over a cursor: sums, products ("*", "/", "&"), signs, "^", parentheses,
// vector literals and "@". Records the first error in the cursor.
CalcValue parseCalSum(CalcCursor& c);

} // namespace zed::cmd
