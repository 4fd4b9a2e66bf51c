// Shared pieces of the editing operations: the result record every edit returns, the affine matrix
// they pass geometry through, the arc of a polyline bulge, angle normalising, the rounding that
// builds comparison keys, property keys and the small tolerance helpers.
//
//     edit::EditResult r = edit::overkill(drawing, selected, 1e-6, false, true, false);
//     if (r.ok) commit(r);                       // the caller commits once, as one undo step
//     edit::BulgeArc a = edit::bulgeArc({0, 0}, {2, 0}, 1.0);   // half circle: centre (1, 0), r 1
#pragma once

#include "core/entity_types.hpp"
#include "rt/rt.hpp"

#include <cstdint>

namespace zed::edit {

using core::Entity;
using core::EntityKind;
using core::Handle;
using geom::Point2;

// The outcome of one drafting edit. Changed entities keep their handle and replace the drawing's
// entity of that handle; added entities carry handle 0; deleted lists handles.
struct EditResult {
    bool ok = false;
    rt::List<Entity> changed;
    rt::List<Entity> added;
    rt::List<Handle> deleted;
    rt::Str message;
    int64_t count = 0;
    bool operator==(const EditResult&) const = default;
};

// A refusal: nothing to change, one message.
EditResult failedEdit(const rt::Str& message);

// x' = a·x + c·y + e, y' = b·x + d·y + f; vectors through (a, b, c, d) alone.
struct Matrix {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;
    bool operator==(const Matrix&) const = default;
};

Point2 applyPoint(const Matrix& m, Point2 p);
Point2 applyVector(const Matrix& m, Point2 v);
// m1 after m2: first m2, then m1.
Matrix compose(const Matrix& m1, const Matrix& m2);
// Translation, then rotation and scales about the origin, as a block reference places its block.
Matrix placement(double x, double y, double sx, double sy, double rotation);
double determinant(const Matrix& m);
// The reflection about the line through the two points (the first stays fixed).
Matrix reflectionMatrix(double x1, double y1, double x2, double y2);

// Angle brought into [0, 2π); NaN gives 0.
double normAngle(double theta);
// A counter-clockwise sweep from start to end in [0, 2π), a sweep below 1e-12 counting as 2π.
double sweepOf(double start, double end);

// The parameter of the point's direction from an ellipse's centre, in [0, 2π).
double ellipseParamAt(const core::EllipseData& ellipse, double x, double y);

struct BulgeArc {
    double cx = 0.0, cy = 0.0, radius = 0.0, startAngle = 0.0, endAngle = 0.0;
};
// The arc of a segment from p1 to p2 with a non-zero bulge, running counter-clockwise from start to end.
BulgeArc bulgeArc(Point2 p1, Point2 p2, double bulge);

// v/s rounded half away from zero; NaN gives 0 and values past the 64-bit range saturate.
int64_t roundKey(double v, double s);
// "x,y" of the rounded coordinates.
rt::Str gridKey(double x, double y, double step);

// How a colour reads in keys and lists: "ByLayer", "ByBlock", the standard names 1 to 7,
// "Color n" for other indexes and "r,g,b" for true colours.
rt::Str describeColor(const core::Color& color);
// Lower-cased layer, colour, lower-cased linetype, lineweight, linetype scale and transparency,
// joined by "|": two entities with equal keys look alike.
rt::Str propertyKey(const rt::Str& layer, const core::Color& color, const rt::Str& linetype,
                    int64_t lineweight, double linetypeScale, int64_t transparency);
rt::Str propertyKeyOf(const Entity& e);

// The size the tolerances of an entity scale with.
double coordinateScale(const Entity& e);
// Exactly n bulges: the given ones, then zeros.
rt::List<double> padBulges(const rt::List<double>& bulges, int64_t n);
bool isClosedCurve(const Entity& e);
// The display name of a kind ("Line", "Block Reference", ...).
rt::Str kindName(EntityKind kind);

// An entity with the common properties of `like`, handle 0 and this payload.
template <class T> Entity pieceLike(const Entity& like, T data) {
    Entity e = like;
    e.handle = 0;
    core::setPayload(e, std::move(data));
    return e;
}

} // namespace zed::edit
