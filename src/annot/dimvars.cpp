#include "annot/dimvars.hpp"

#include "core/style_defaults.hpp"
#include "core/tables.hpp"
#include "rt/module_const.hpp"

#include <cmath>
#include <limits>

namespace zed::annot {

using namespace rt::literals;

namespace {
core::DimVars makeMetricDimVars() {
    return core::defaultDimVars(true);
}
core::DimVars makeImperialDimVars() {
    return core::defaultDimVars(false);
}
// Every dimension reads its defaults; the two tables are made once and shared.
constinit rt::ModuleConst<core::DimVars> cMetricDimVars{"annot.defaultDimVarsMetric", &makeMetricDimVars};
constinit rt::ModuleConst<core::DimVars> cImperialDimVars{"annot.defaultDimVarsImperial",
                                                          &makeImperialDimVars};

const core::DimVars& sharedDefaults(bool metric) {
    return metric ? cMetricDimVars() : cImperialDimVars();
}
} // namespace

core::DimVars defaultDimVars(bool metric) {
    return core::defaultDimVars(metric);
}

rt::Str effectiveDimStyle(const core::Drawing& drawing, const rt::Str& name) {
    const rt::Str current = drawing.header.dimStyle;
    const bool currentExists = core::findDimStyleIndex(drawing, current).has_value();
    if (core::findDimStyleIndex(drawing, name)) {
        if (name.lowercased() == "standard"_s && currentExists && current.lowercased() != "standard"_s)
            return current;
        return name;
    }
    return currentExists ? current : name;
}

DimVarSource dimVarSourceOf(const core::Drawing& drawing, const rt::Str& styleName,
                            const core::DimVars& overrides) {
    DimVarSource c;
    c.drawing = &drawing;
    c.styleName = effectiveDimStyle(drawing, styleName);
    c.numeric = overrides;
    if (std::optional<core::DimStyle> style = core::getDimStyle(drawing, c.styleName)) {
        c.styleVars = style->vars;
        c.styleText = style->textVars;
    }
    c.defaults = sharedDefaults(drawing.header.measurement == 1);
    return c;
}

DimVarSource dimVarSource(const core::Drawing& drawing, const core::DimensionData& dim) {
    DimVarSource c = dimVarSourceOf(drawing, dim.dimStyle, dim.overrides);
    c.text = dim.textOverrides;
    return c;
}

double dimVar(const DimVarSource& vars, const rt::Str& name) {
    if (std::optional<double> v = vars.numeric.get(name)) return *v;
    if (std::optional<double> v = vars.styleVars.get(name)) return *v;
    return vars.defaults.getOr(name, 0.0);
}

double dimVar(const core::Drawing& drawing, const rt::Str& styleName, const core::DimVars& overrides,
              const rt::Str& name) {
    if (std::optional<double> v = overrides.get(name)) return *v;
    if (std::optional<core::DimStyle> style = core::getDimStyle(drawing, styleName))
        if (std::optional<double> v = style->vars.get(name)) return *v;
    return sharedDefaults(drawing.header.measurement == 1).getOr(name, 0.0);
}

rt::Str dimVarText(const DimVarSource& vars, const rt::Str& name) {
    if (std::optional<rt::Str> v = vars.text.get(name)) return *v;
    if (std::optional<rt::Str> v = vars.styleText.get(name)) return *v;
    return rt::Str();
}

rt::Str dimVarText(const core::Drawing& drawing, const rt::Str& styleName,
                   const rt::Map<rt::Str, rt::Str>& overrides, const rt::Str& varName) {
    if (auto v = overrides.get(varName)) return *v;
    if (auto style = core::getDimStyle(drawing, styleName))
        if (auto v = style->textVars.get(varName)) return *v;
    return rt::Str();
}

int64_t roundVar(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::round(v); // halves away from zero
    if (r >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

core::Color colorFromVar(double v) {
    const int64_t n = roundVar(v);
    if (n == 0) return core::Color::byBlock();
    if (n == 256 || n < 0) return core::Color::byLayer();
    return core::Color::index(std::clamp<int64_t>(n, 1, 255));
}

rt::Str decimalSeparator(const DimVarSource& vars) {
    const int64_t code = roundVar(dimVar(vars, "DIMDSEP"_s));
    if (code <= 0) return "."_s;
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return rt::Str();
    std::string s;
    rt::appendUtf8(s, static_cast<char32_t>(code));
    return rt::Str(s);
}

} // namespace zed::annot
