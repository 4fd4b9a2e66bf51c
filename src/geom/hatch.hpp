// Hatch patterns: the catalogue of built-in patterns (parsed from pattern-file text, one table for
// inch drawings and one for metric drawings), the values a new hatch takes, and the generator that
// turns a pattern and a flattened boundary into line segments.
//
//     std::optional<geom::HatchPattern> p = geom::findHatchPattern("ansi31"_s, /*metric*/ false);
//     rt::List<double> xy = geom::hatchLines(loops, *p, 1.0, 0.0, 0.0, 0.0, 0);
//     // xy holds x0, y0, x1, y1 per segment; a dot is a segment with equal ends.
#pragma once

#include "core/entity_types.hpp"
#include "geom/types.hpp"
#include "rt/module_const.hpp"

#include <optional>

namespace zed::geom {

// One family of parallel lines of a pattern. Lengths are in the units of the table holding it.
struct HatchFamily {
    double angle = 0.0; // degrees, never scaled
    double originX = 0.0;
    double originY = 0.0;
    double deltaX = 0.0; // along the lines: the dash shift from one line to the next
    double deltaY = 0.0; // across the lines: the spacing, signed
    // A positive value is a dash, a negative one a gap, 0 a dot; empty means continuous lines.
    rt::List<double> dashes;
    bool operator==(const HatchFamily&) const = default;
};

struct HatchPattern {
    rt::Str name; // upper case
    rt::Str description;
    rt::List<HatchFamily> families; // empty for SOLID
    bool operator==(const HatchPattern&) const = default;
};

// Parses pattern-file text. Lengths are multiplied by factor; malformed family lines are dropped.
rt::List<HatchPattern> parsePatterns(const rt::List<rt::Str>& lines, double factor);

rt::List<HatchPattern> buildPatternsInch();
rt::List<HatchPattern> buildPatternsMM();

// The table for drawings in inches and the one for metric drawings: SOLID first, then the inch,
// millimetre and extra patterns, 88 entries each with the same names in the same order.
inline constinit rt::ModuleConst<rt::List<HatchPattern>> gPatternsInch{"geom.gPatternsInch",
                                                                       &buildPatternsInch};
inline constinit rt::ModuleConst<rt::List<HatchPattern>> gPatternsMM{"geom.gPatternsMM", &buildPatternsMM};

inline const rt::List<HatchPattern>& hatchPatternsInch() {
    return gPatternsInch();
}
inline const rt::List<HatchPattern>& hatchPatternsMM() {
    return gPatternsMM();
}

// The entry of that name (trimmed, any letter case) in the metric or the inch table.
std::optional<HatchPattern> findHatchPattern(const rt::Str& name, bool metric);

// The payload of a new HATCH before anything is set: a solid fill with the default values.
core::HatchData solidHatchPattern();

// The segments of a pattern inside closed polygons, four numbers per segment (x0, y0, x1, y1), in
// family order, then line order, then along each line. style: 0 normal (nested areas alternate),
// 1 outer (only the outermost area and its direct islands), 2 ignore (islands are hatched over).
// Too much output for the limits gives an empty list.
rt::List<double> hatchLines(const rt::List<rt::List<Point2>>& loops, const HatchPattern& pattern,
                            double scale, double angle, double originX, double originY, int64_t style);

} // namespace zed::geom
