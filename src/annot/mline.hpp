// MLINE geometry: a multiline's elements, joints, caps and fill as plain entities (LINEs, ARCs and
// one solid HATCH), from the multiline style the drawing names or the built-in two-line style.
//
//     annot::MlineArgs a;
//     a.vertices = {{0, 0}, {10, 0}};
//     a.justification = 1;                                     // "Zero": elements at +0.5 and -0.5
//     rt::List<core::Entity> parts = annot::mlineGeometry(drawing, a);   // two LINEs
#pragma once

#include "core/drawing_types.hpp"

#include <optional>

namespace zed::annot {

using namespace rt::literals;
using geom::Point2;

// The MLINE fields the geometry reads. gaps: per vertex, per element, pairs of distances along the
// element's segment that starts at that vertex which are not drawn.
struct MlineArgs {
    rt::List<Point2> vertices;
    rt::Str styleName;
    int64_t justification = 0; // 0 top, 1 zero, 2 bottom
    double scale = 1.0;
    bool closed = false;
    bool suppressStartCaps = false;
    bool suppressEndCaps = false;
    rt::List<rt::List<rt::List<double>>> gaps;
    bool fill = false;
};

// The arguments for an MLINE entity's payload. The payload keeps its gaps flat: the entry for
// vertex k and element j is elementParams[k x element count + j].
MlineArgs mlineArgsOf(const core::Drawing& drawing, const core::MLineData& payload, bool fill);

core::MLineStyle mlineStyleOrDefault(const core::Drawing& drawing, const rt::Str& name);
rt::List<double> mlineOffsets(const core::Drawing& drawing, const rt::Str& styleName, int64_t justification,
                              double scale);
Point2 mlineSegmentDir(const rt::List<Point2>& vertices, bool closed, int64_t i);
rt::List<rt::List<Point2>> mlineElementPaths(const core::Drawing& drawing, const rt::List<Point2>& vertices,
                                             const rt::Str& styleName, int64_t justification, double scale,
                                             bool closed);
std::optional<core::Entity> mlineCapArc(Point2 p1, Point2 p2, Point2 direction);
rt::List<core::Entity> mlineGeometry(const core::Drawing& drawing, const MlineArgs& args);

} // namespace zed::annot
