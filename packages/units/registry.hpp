// The unit registry: the unit tables parsed once into look-up structures, and the look-up of a unit
// word with its plural and prefix readings.
#pragma once

#include "units/types.hpp"

#include <optional>

namespace units {

UnitRegistry buildRegistry();

// Built at start-up (or on first use) and never changed afterwards.
inline constinit rt::ModuleConst<UnitRegistry> reg{"units.reg", &buildRegistry};

// An exact, case-sensitive look-up of one spelling.
std::optional<UnitDef> findAlias(const rt::Str& text);

// The unit a word denotes: an exact spelling first, then prefix readings of the whole word, then the
// same for the word without a plural "s". Never raises; a word that is no unit gives ok false and
// the message.
UnitLookup lookupUnit(const rt::Str& text);

// True for a one-character text that is an ASCII letter, an ASCII digit or "_".
bool isIdentChar(const rt::Str& ch);

} // namespace units
