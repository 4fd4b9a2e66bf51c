// Dimension variables: the numeric lookup (the dimension's own override, then its dimension style,
// then the defaults of the drawing's measurement system), the text-valued lookup, the style that
// governs a dimension, and the conversions every reader applies (rounding, colours, separator).
//
//     annot::DimVarSource vars = annot::dimVarSource(drawing, dim);
//     double asz = annot::dimVar(vars, "DIMASZ"_s);          // 2.5 in a new metric drawing
//     core::Color c = annot::colorFromVar(annot::dimVar(vars, "DIMCLRD"_s));   // ByBlock
#pragma once

#include "core/drawing_types.hpp"

namespace zed::annot {

// Where the variables of one dimension, leader or frame come from. It lives only for one build and
// points at the caller's drawing.
struct DimVarSource {
    const core::Drawing* drawing = nullptr;
    rt::Str styleName;
    core::DimVars numeric;
    rt::Map<rt::Str, rt::Str> text;
    // The governing style's variables and the defaults of the drawing's measurement system, looked
    // up once per context.
    core::DimVars styleVars;
    rt::Map<rt::Str, rt::Str> styleText;
    core::DimVars defaults;
};

// The 65 numeric variables with their metric or imperial defaults, DIMSCALE first.
core::DimVars defaultDimVars(bool metric);

// The name of the dimension style that governs a dimension or leader of that style name: the name
// itself when the drawing has it, except that "Standard" gives way to the current dimension style
// when that is another existing style; a missing style gives way to the current one when it exists.
rt::Str effectiveDimStyle(const core::Drawing& drawing, const rt::Str& name);

// The context of a dimension: its governing style and its own overrides.
DimVarSource dimVarSource(const core::Drawing& drawing, const core::DimensionData& dim);
// The context of any other owner of variables (leader, frame): its style and numeric overrides.
DimVarSource dimVarSourceOf(const core::Drawing& drawing, const rt::Str& styleName,
                            const core::DimVars& overrides);

// A numeric variable: override, style, default, else 0. Never fails.
double dimVar(const DimVarSource& vars, const rt::Str& name);
double dimVar(const core::Drawing& drawing, const rt::Str& styleName, const core::DimVars& overrides,
              const rt::Str& name);

// A text variable: override, else the style's value, else empty.
rt::Str dimVarText(const DimVarSource& vars, const rt::Str& name);
rt::Str dimVarText(const core::Drawing& drawing, const rt::Str& styleName,
                   const rt::Map<rt::Str, rt::Str>& overrides, const rt::Str& varName);

// The nearest integer, halves away from zero; NaN gives 0 and the 64-bit range saturates.
int64_t roundVar(double v);
// A colour variable: 0 (or NaN) ByBlock, 256 or negative ByLayer, else the index clamped to 1..255.
core::Color colorFromVar(double v);
// DIMDSEP as text: "." for 0 or less, empty for a surrogate or a code above 0x10FFFF.
rt::Str decimalSeparator(const DimVarSource& vars);

} // namespace zed::annot
