// Grip points per entity kind: where an entity's grips are and what dragging each one does. A grip
// is addressed everywhere by its index in this list, so the order per kind is a contract shared with
// the grip display, the command engine's hot-grip memory and the grip edits.
//
//     rt::List<query::GripPoint> grips = query::gripPoints(entity, 1.0);
//     // a LINE: start, end (both "Stretch"), then its midpoint ("Move")
#pragma once

#include "core/entity_types.hpp"
#include "query/types.hpp"
#include "rt/module_const.hpp"

namespace zed::query {

// The role of a grip; the drawing view picks the marker from it.
enum class GripKind : int32_t {
    GripEnd = 0,
    GripMid = 1,
    GripCenter = 2,
    GripQuadrant = 3,
    GripBase = 4,
    GripWidth = 5,
    GripDirection = 6,
    GripText = 7,
};

struct GripPoint {
    double x = 0.0;
    double y = 0.0;
    int32_t kind = 0;
    rt::Str label;
    bool operator==(const GripPoint&) const = default;
};

struct MTextWidthFrame {
    Point2 leftMid;
    Point2 rightMid;
    double insetX = 0.0;
    double width = 0.0;
    double cosA = 1.0;
    double sinA = 0.0;
    bool operator==(const MTextWidthFrame&) const = default;
};

inline double buildQEpsilon() {
    return 1e-9;
}
// The length below which a direction counts as zero.
inline constinit rt::ModuleConst<double> qEpsilon{"query.qEpsilon", &buildQEpsilon};

// The grips of an entity; d places the direction grips of rays and construction lines.
rt::List<GripPoint> gripPoints(const core::Entity& entity, double d);

// The point a TEXT, ATTDEF or attribute is dragged by.
Point2 textAnchor(Point2 insertion, int32_t hAlign, int32_t vAlign, Point2 alignment);
rt::List<GripPoint> textGrips(Point2 insertion, int32_t hAlign, int32_t vAlign, Point2 alignment);
MTextWidthFrame mtextWidthFrame(const core::MTextData& mtext);
// The definition points of a dimension in grip order, the text position last.
rt::List<Point2> dimGripPoints(const core::DimensionData& dim);
// Lower left, lower right, upper right, upper left.
rt::List<Point2> viewportCorners(const core::ViewportData& viewport);
// Whether an image is gripped by its clip boundary rather than by its frame corners.
bool imageClipGrips(const core::ImageData& image);

// ---- stretching one grip ----------------------------------------------------------------------

struct CircleFit {
    bool ok = false;
    Point2 center;
    double radius = 0.0;
    bool operator==(const CircleFit&) const = default;
};

struct ArcFit {
    bool ok = false;
    Point2 center;
    double radius = 0.0;
    double start = 0.0;
    double sweep = 0.0;
    bool operator==(const ArcFit&) const = default;
};

CircleFit circleThrough3(Point2 a, Point2 b, Point2 c);
// The counter-clockwise arc from a or c through b.
ArcFit arcThrough3(Point2 a, Point2 b, Point2 c);
// The bulge of the arc from a through p to b; 0 when the three points are collinear.
double bulgeThrough(Point2 a, Point2 p, Point2 b);

// The entity after grip i is dragged to p in the stretch mode; unchanged for an index the kind does
// not use and for degenerate drags. Only the payload changes.
core::Entity stretchGrip(const core::Entity& entity, int64_t i, Point2 p);
// The annotation, reference and frame kinds of stretchGrip; false (entity untouched) for the others.
bool stretchAnnotationGrip(core::Entity& entity, int64_t i, Point2 p);
// The text fields of a TEXT, ATTDEF or attribute after grip i is dragged to p.
core::TextData stretchTextGrip(core::TextData text, int64_t i, Point2 p);
// An image scaled uniformly about the corner opposite corner k (0 to 3, the frame corners' order).
core::ImageData stretchImageCorner(core::ImageData image, int64_t k, Point2 p);
// An image with clip grip k moved to p, held inside the picture.
core::ImageData stretchImageClip(core::ImageData image, int64_t k, Point2 p);

} // namespace zed::query
