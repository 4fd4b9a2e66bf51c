#include "annot/annotation_geometry.hpp"

#include "core/tables.hpp"

#include <cmath>

namespace zed::annot {

using core::EntityKind;
using namespace rt::literals;
using geom::Point2;

namespace {

// A variable of the dimension: its own override, else its style's value, else the fallback.
double dimVar(const core::Drawing& drawing, const core::DimensionData& dim, const rt::Str& name,
              double fallback) {
    if (std::optional<double> v = dim.overrides.get(name)) return *v;
    if (std::optional<core::DimStyle> style = core::getDimStyle(drawing, dim.dimStyle))
        if (std::optional<double> v = style->vars.get(name)) return *v;
    return fallback;
}

core::Entity lineEntity(Point2 a, Point2 b, const rt::Str& layer) {
    core::Entity e;
    e.layer = layer;
    core::setPayload(e, core::LineData{a.x, a.y, b.x, b.y});
    return e;
}

core::Entity pathEntity(const rt::List<Point2>& points, const rt::Str& layer) {
    core::PolylineData path;
    path.vertices = points;
    core::Entity e;
    e.layer = layer;
    core::setPayload(e, std::move(path));
    return e;
}

} // namespace

rt::List<geom::Primitive> keepCurveShapes(const rt::List<core::Entity>& entities) {
    rt::List<geom::Primitive> out;
    for (const core::Entity& e : entities)
        if (e.kind() == EntityKind::LINE || e.kind() == EntityKind::LWPOLYLINE || e.kind() == EntityKind::ARC ||
            e.kind() == EntityKind::SPLINE)
            out.push(geom::Primitive{e.kind(), e.payload});
    return out;
}

rt::List<core::Entity> dimensionGeometry(const core::Drawing& drawing, const core::DimensionData& dim, bool,
                                         int64_t) {
    if (dim.dimType != 0 && dim.dimType != 1) return {};
    const Point2 p1{dim.p1X, dim.p1Y}, p2{dim.p2X, dim.p2Y}, on{dim.defX, dim.defY};
    // The direction of the dimension line: along the measured points for an aligned dimension, at
    // the dimension's angle for a linear one.
    Point2 u = dim.dimType == 1 ? Point2{p2.x - p1.x, p2.y - p1.y}
                                : Point2{std::cos(dim.angle), std::sin(dim.angle)};
    const double len = std::hypot(u.x, u.y);
    if (!(len > 0) || !std::isfinite(len)) return {};
    u = {u.x / len, u.y / len};
    auto foot = [&](Point2 p) {
        const double t = (p.x - on.x) * u.x + (p.y - on.y) * u.y;
        return Point2{on.x + t * u.x, on.y + t * u.y};
    };
    double scale = dimVar(drawing, dim, "DIMSCALE"_s, 1.0);
    if (!(scale > 0)) scale = 1.0;
    const double offset = dimVar(drawing, dim, "DIMEXO"_s, 0.0) * scale;
    const double beyond = dimVar(drawing, dim, "DIMEXE"_s, 0.0) * scale;
    const Point2 f1 = foot(p1), f2 = foot(p2);
    rt::List<core::Entity> out;
    out.push(lineEntity(f1, f2, "0"_s));
    for (auto [from, to] : {std::pair{p1, f1}, std::pair{p2, f2}}) {
        const double d = std::hypot(to.x - from.x, to.y - from.y);
        if (!(d > 0)) continue;
        const Point2 n{(to.x - from.x) / d, (to.y - from.y) / d};
        out.push(lineEntity({from.x + n.x * offset, from.y + n.y * offset},
                            {to.x + n.x * beyond, to.y + n.y * beyond}, "0"_s));
    }
    return out;
}

rt::List<core::Entity> leaderGeometry(const core::Drawing&, const core::Entity& leader) {
    const core::LeaderData* d = core::payloadIf<core::LeaderData>(leader);
    if (!d || leader.kind() != EntityKind::LEADER || d->vertices.size() < 2) return {};
    return {pathEntity(d->vertices, leader.layer)};
}

rt::List<core::Entity> mleaderGeometry(const core::Drawing&, const core::Entity& mleader) {
    const core::MLeaderData* d = core::payloadIf<core::MLeaderData>(mleader);
    if (!d || mleader.kind() != EntityKind::MULTILEADER) return {};
    rt::List<core::Entity> out;
    for (const rt::List<Point2>& line : d->leaders)
        if (line.size() >= 2) out.push(pathEntity(line, mleader.layer));
    return out;
}

} // namespace zed::annot
