// QuickCalc, the calculator panel: evaluating the input line against the current drawing, the
// answer's text, the history of at most 50 lines, the key buttons, and a length converter between
// eight units.
//
//     binding().draftingForms.qcExpr = "2^0.5"_s;
//     shell::quickCalcEvaluate(binding);        // quickCalcResult == "1.41421", history "2^0.5 = 1.41421"
//     shell::quickCalcKey(binding, "\u221a"_s, "sqrt("_s);   // a key that inserts other text
#pragma once

#include "cmd/expr.hpp"
#include "shell/app_state.hpp"

namespace zed::shell {

inline constexpr int64_t kQuickCalcHistoryMax = 50;

void quickCalcEvaluate(AppStateBinding binding);
rt::Str formatCalcValue(const cmd::CalcValue& value);
rt::Str quickCalcConvert(const AppState& app);
double quickCalcUnitFactor(const rt::Str& unit);
const rt::List<rt::Str>& getQcUnits();
// What a key does to the state: "C" clears, "<" removes the last character, "=" evaluates, any
// other text is appended to the input.
void quickCalcApplyKey(AppStateBinding binding, const rt::Str& key);
void quickCalcKey(AppStateBinding binding, const rt::Str& label, const rt::Str& insert);

// The calculator's number text: six significant digits, or a mantissa with "E" outside 1e-4..1e6.
rt::Str calcFormatNumber(double x);
// A vector component: tiny values count as 0, and ".0" marks a whole number.
rt::Str calcFormatVectorPart(double x);
// An integer when within 1e-9 of one (below 1e15), else six decimals without trailing zeros.
rt::Str formatNumberShort(double x);

} // namespace zed::shell
