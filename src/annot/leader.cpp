#include "annot/leader.hpp"

#include "annot/dimvars.hpp"
#include "cmd/annotation_services.hpp"

#include <cmath>
#include <numbers>

namespace zed::annot {

using namespace rt::literals;
using core::Entity;
using core::EntityKind;
using geom::Point2;

std::optional<Entity> leaderLineEntity(const rt::List<Point2>& points, double trim, bool spline,
                                       const CurrentProperties& props) {
    if (points.size() < 2) return std::nullopt;
    rt::List<Point2> p = points;
    const Point2 p0 = p[0], p1 = p[1];
    const double d = std::hypot(p1.x - p0.x, p1.y - p0.y);
    if (trim > 0 && trim < d) {
        const double ux = d < kEps ? 0 : (p1.x - p0.x) / d, uy = d < kEps ? 0 : (p1.y - p0.y) / d;
        p.set(0, Point2{p0.x + trim * ux, p0.y + trim * uy});
    }
    if (spline && p.size() > 2) {
        core::SplineData s;
        s.degree = 3;
        s.fitPoints = p;
        return makeEntity(std::move(s), props);
    }
    if (p.size() == 2) return makeEntity(core::LineData{p[0].x, p[0].y, p[1].x, p[1].y}, props);
    core::PolylineData pl;
    pl.vertices = p;
    return makeEntity(std::move(pl), props);
}

rt::List<Entity> leaderGeometry(const core::Drawing& drawing, const Entity& leader) {
    const core::LeaderData* ld = core::payloadIf<core::LeaderData>(leader);
    if (!ld || leader.kind() != EntityKind::LEADER || ld->vertices.size() < 2) return {};
    const DimVarSource vars = dimVarSourceOf(drawing, ld->dimStyle, ld->overrides);
    double k = leader.annotative ? cmd::getAnnoScaleFactor(drawing, leader) : dimVar(vars, "DIMSCALE"_s);
    if (!(k > 0)) k = 1.0;
    const double s = std::fabs(dimVar(vars, "DIMASZ"_s)) * k;
    const rt::Str block = normalizeArrowName(dimVarText(vars, "DIMLDRBLK"_s));
    CurrentProperties props;
    props.color = colorFromVar(dimVar(vars, "DIMCLRD"_s));
    const rt::Str lt = dimVarText(vars, "DIMLTYPE"_s);
    props.linetype = lt.empty() ? "ByBlock"_s : lt;
    props.lineweight = roundVar(dimVar(vars, "DIMLWD"_s));
    rt::List<Point2> pts = ld->vertices;
    // The annotation it points from: its x decides on which side a hook line turns.
    std::optional<double> annotationX;
    if (const Entity* e = ld->annotation != 0 ? drawing.entities.findHandle(ld->annotation) : nullptr) {
        if (const core::TextData* t = core::payloadIf<core::TextData>(*e); t && e->kind() == EntityKind::TEXT)
            annotationX = t->x; // its first alignment point
        else if (const core::MTextData* m = core::payloadIf<core::MTextData>(*e))
            annotationX = m->x;
        else if (const core::InsertData* i = core::payloadIf<core::InsertData>(*e))
            annotationX = i->x;
    }
    if (annotationX) {
        const Point2 L = pts[pts.size() - 1], P = pts[pts.size() - 2];
        const double a = std::fabs(std::atan2(L.y - P.y, L.x - P.x));
        constexpr double lim = std::numbers::pi / 12;
        if (a > lim && std::fabs(a - std::numbers::pi) > lim)
            pts.push(Point2{L.x + (L.x > *annotationX ? -s : s), L.y});
    }
    const double first = std::hypot(pts[1].x - pts[0].x, pts[1].y - pts[0].y);
    const bool arrow = ld->arrowhead && first > s;
    const double t = arrow ? arrowLineTrim(block, s) : 0.0;
    rt::List<Entity> out;
    if (std::optional<Entity> line = leaderLineEntity(pts, t, ld->splinePath, props)) out.push(*line);
    if (arrow)
        for (const Entity& e : arrowheadEntities(drawing, block, pts[0].x, pts[0].y, pts[0].x - pts[1].x,
                                                 pts[0].y - pts[1].y, s, props))
            out.push(e);
    return out;
}

} // namespace zed::annot
