// The engine's calls into the number parsers, the command catalog, the alias map, the name tables
// and the number formats, each in the form the engine asks them (a drawing for its units, an
// upper-case name), in one place.
//
//     std::optional<double> v = cmd::linkParseReal("2*3+1"_s, drawing);   // 7
//     std::optional<rt::Str> name = cmd::linkLookupAlias("L"_s);           // "LINE"
#pragma once

#include "core/drawing_types.hpp"

#include <optional>

namespace zed::cmd {

// A number in the drawing's linear units (arithmetic allowed); none when the text is no number.
std::optional<double> linkParseReal(const rt::Str& text, const core::Drawing& drawing);
// A whole number (within 1e-9 of one and below 1e15 in size); none otherwise.
std::optional<int64_t> linkParseInteger(const rt::Str& text, const core::Drawing& drawing);
// An angle typed in the drawing's angular units, in radians as typed (no base or direction).
std::optional<double> linkParseAngleInput(const rt::Str& text, const core::Drawing& drawing);
// A direction: a bearing such as N45dE, or an angle measured from ANGBASE in the ANGDIR sense.
std::optional<double> linkParseBearing(const rt::Str& text, const core::Drawing& drawing);
// The command a name or alias (upper case) stands for.
std::optional<rt::Str> linkLookupAlias(const rt::Str& upperName);
// The catalog title of a command, or none when the catalog has no row of that name.
std::optional<rt::Str> linkCatalogTitle(const rt::Str& name);
// Whether the name is a system variable.
bool linkIsVariableName(const rt::Str& name);
// Whether the command may run inside another one.
bool linkIsTransparentName(const rt::Str& name);
// Whether starting the command drops the pick-first selection.
bool linkDropsSelection(const rt::Str& name);
// The help text of the object selection prompt.
rt::Str linkSelectionHelp();
// The text of an angle in the drawing's angular units.
rt::Str linkFormatAngle(const core::Drawing& drawing, double radians);
// The text of a length in the drawing's linear units and precision.
rt::Str linkFormatDistance(const core::Drawing& drawing, double value);

} // namespace zed::cmd
