#include "annot/dimvars.hpp"

#include "core/tables.hpp"

namespace zed::annot {

rt::Str dimVarText(const core::Drawing& drawing, const rt::Str& styleName,
                   const rt::Map<rt::Str, rt::Str>& overrides, const rt::Str& varName) {
    if (auto v = overrides.get(varName)) return *v;
    if (auto style = core::getDimStyle(drawing, styleName))
        if (auto v = style->textVars.get(varName)) return *v;
    return rt::Str();
}

} // namespace zed::annot
