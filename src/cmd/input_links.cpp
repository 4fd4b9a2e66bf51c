#include "cmd/input_links.hpp"

#include "cmd/alias.hpp"
#include "cmd/catalog.hpp"
#include "cmd/format.hpp"
#include "cmd/names.hpp"
#include "cmd/parse.hpp"

namespace zed::cmd {

std::optional<double> linkParseReal(const rt::Str& text, const core::Drawing& drawing) {
    return parseReal(text, drawing.header.linearUnits);
}

std::optional<int64_t> linkParseInteger(const rt::Str& text, const core::Drawing&) {
    return parseInteger(text);
}

std::optional<double> linkParseAngleInput(const rt::Str& text, const core::Drawing& drawing) {
    return parseAngleInput(text, drawing);
}

std::optional<double> linkParseBearing(const rt::Str& text, const core::Drawing& drawing) {
    return parseBearing(text, drawing);
}

std::optional<rt::Str> linkLookupAlias(const rt::Str& upperName) {
    return getCAliasMap().get(upperName);
}

std::optional<rt::Str> linkCatalogTitle(const rt::Str& name) {
    return catalogTitle(name);
}

bool linkIsVariableName(const rt::Str& name) {
    return isVariableName(name);
}

bool linkIsTransparentName(const rt::Str& name) {
    return getCTransparentNames().contains(name);
}

bool linkDropsSelection(const rt::Str& name) {
    return getCDropsSelection().contains(name);
}

rt::Str linkSelectionHelp() {
    return getCSelHelp();
}

rt::Str linkFormatAngle(const core::Drawing& drawing, double radians) {
    return formatBearing(drawing, radians);
}

rt::Str linkFormatDistance(const core::Drawing& drawing, double value) {
    return formatLength(drawing, value);
}

} // namespace zed::cmd
