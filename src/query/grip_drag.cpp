#include "query/grip_drag.hpp"
#include "geom/xform.hpp"
#include "query/grips.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zed::query {

using namespace core;
using geom::AffineTransform;

namespace {

constexpr double kPi = std::numbers::pi;

Point2 mapPoint(const AffineTransform& t, Point2 p) {
    return Point2{t.a * p.x + t.c * p.y + t.e, t.b * p.x + t.d * p.y + t.f};
}

void mapPoints(const AffineTransform& t, rt::List<Point2>& pts) {
    for (int64_t i = 0; i < pts.size(); ++i)
        pts.set(i, mapPoint(t, pts[i]));
}

void mapXY(const AffineTransform& t, double& x, double& y) {
    Point2 q = mapPoint(t, Point2{x, y});
    x = q.x, y = q.y;
}

// What the grip modes make of a map: a rotation, a uniform scale and perhaps a reflection.
struct Similarity {
    double rotation = 0; // of the X axis
    double scale = 1;
    bool mirrored = false;
};

Similarity similarityOf(const AffineTransform& t) {
    double det = t.a * t.d - t.b * t.c;
    return Similarity{std::atan2(t.b, t.a), std::sqrt(std::fabs(det)), det < 0};
}

// A text's direction under the map; when text is not to be mirrored it keeps reading left to right.
double mapTextAngle(const Similarity& s, double angle, bool mirrorText) {
    if (!s.mirrored) return angle + s.rotation;
    double mirrored = s.rotation - angle;
    return mirrorText ? mirrored : mirrored + kPi;
}

void mapText(const AffineTransform& t, const Similarity& s, TextData& text, bool mirrorText) {
    mapXY(t, text.x, text.y);
    mapXY(t, text.alignX, text.alignY);
    text.height *= s.scale;
    text.rotation = mapTextAngle(s, text.rotation, mirrorText);
    if (s.mirrored && mirrorText) text.backward = !text.backward;
}

Entity transformOne(const Entity& entity, const AffineTransform& t, const Similarity& s, bool mirrorText) {
    Entity e = entity;
    switch (e.kind()) {
    case EntityKind::LINE:
    case EntityKind::RAY:
    case EntityKind::XLINE:
    case EntityKind::LWPOLYLINE:
    case EntityKind::CIRCLE:
    case EntityKind::ARC:
    case EntityKind::ELLIPSE:
    case EntityKind::POINT:
    case EntityKind::SPLINE: {
        e.payload = geom::transformPrimitive(e.kind(), e.payload, t).payload;
        break;
    }
    case EntityKind::TEXT: {
        TextData d = payloadOf<TextData>(e);
        mapText(t, s, d, mirrorText);
        setPayload(e, d);
        break;
    }
    case EntityKind::ATTDEF: {
        AttDefData d = payloadOf<AttDefData>(e);
        mapText(t, s, d.text, mirrorText);
        setPayload(e, d);
        break;
    }
    case EntityKind::MTEXT: {
        MTextData d = payloadOf<MTextData>(e);
        mapXY(t, d.x, d.y);
        d.height *= s.scale;
        d.refWidth *= s.scale;
        d.rotation = mapTextAngle(s, d.rotation, false);
        setPayload(e, d);
        break;
    }
    case EntityKind::INSERT: {
        InsertData d = payloadOf<InsertData>(e);
        mapXY(t, d.x, d.y);
        d.scaleX *= s.scale, d.scaleY *= s.scale, d.scaleZ *= s.scale;
        if (s.mirrored) {
            d.scaleX = -d.scaleX;
            d.rotation = s.rotation - d.rotation + kPi;
        } else {
            d.rotation += s.rotation;
        }
        for (int64_t i = 0; i < d.attributes.size(); ++i)
            d.attributes.update(i, [&](AttributeRecord& a) { mapText(t, s, a.text, false); });
        setPayload(e, d);
        break;
    }
    case EntityKind::SOLID: {
        SolidData d = payloadOf<SolidData>(e);
        mapPoints(t, d.corners);
        setPayload(e, d);
        break;
    }
    case EntityKind::WIPEOUT: {
        WipeoutData d = payloadOf<WipeoutData>(e);
        mapPoints(t, d.boundary);
        setPayload(e, d);
        break;
    }
    case EntityKind::LEADER: {
        LeaderData d = payloadOf<LeaderData>(e);
        mapPoints(t, d.vertices);
        setPayload(e, d);
        break;
    }
    case EntityKind::MLINE: {
        MLineData d = payloadOf<MLineData>(e);
        mapPoints(t, d.vertices);
        setPayload(e, d);
        break;
    }
    case EntityKind::HATCH: {
        HatchData d = payloadOf<HatchData>(e);
        for (int64_t i = 0; i < d.loops.size(); ++i)
            d.loops.update(i, [&](HatchLoop& loop) {
                mapPoints(t, loop.vertices);
                if (s.mirrored)
                    for (int64_t k = 0; k < loop.bulges.size(); ++k)
                        loop.bulges.set(k, -loop.bulges[k]);
            });
        mapXY(t, d.originX, d.originY);
        setPayload(e, d);
        break;
    }
    case EntityKind::DIMENSION: {
        DimensionData d = payloadOf<DimensionData>(e);
        mapXY(t, d.defX, d.defY), mapXY(t, d.textX, d.textY), mapXY(t, d.p1X, d.p1Y);
        mapXY(t, d.p2X, d.p2Y), mapXY(t, d.p3X, d.p3Y), mapXY(t, d.p4X, d.p4Y);
        setPayload(e, d);
        break;
    }
    case EntityKind::MULTILEADER: {
        MLeaderData d = payloadOf<MLeaderData>(e);
        for (int64_t i = 0; i < d.leaders.size(); ++i)
            d.leaders.update(i, [&](rt::List<Point2>& line) { mapPoints(t, line); });
        mapXY(t, d.textX, d.textY), mapXY(t, d.blockX, d.blockY);
        setPayload(e, d);
        break;
    }
    case EntityKind::TOLERANCE: {
        ToleranceData d = payloadOf<ToleranceData>(e);
        mapXY(t, d.x, d.y);
        setPayload(e, d);
        break;
    }
    case EntityKind::IMAGE: {
        // The pixel vectors are directions: they take the map without its offset.
        ImageData d = payloadOf<ImageData>(e);
        mapXY(t, d.x, d.y);
        AffineTransform linear{t.a, t.b, t.c, t.d, 0, 0};
        mapXY(linear, d.uX, d.uY), mapXY(linear, d.vX, d.vY);
        setPayload(e, d);
        break;
    }
    case EntityKind::VIEWPORT: {
        // A viewport frame stays upright on the sheet: its centre moves and its size scales.
        ViewportData d = payloadOf<ViewportData>(e);
        mapXY(t, d.centerX, d.centerY);
        d.width *= s.scale, d.height *= s.scale;
        setPayload(e, d);
        break;
    }
    case EntityKind::REGION: {
        RegionData d = payloadOf<RegionData>(e);
        for (int64_t i = 0; i < d.outline.size(); ++i)
            d.outline.update(i, [&](PolylineData& loop) {
                mapPoints(t, loop.vertices);
                if (s.mirrored)
                    for (int64_t k = 0; k < loop.bulges.size(); ++k)
                        loop.bulges.set(k, -loop.bulges[k]);
            });
        setPayload(e, d);
        break;
    }
    default:
        // Stand-in: the modify commands' transform of tables, whose record gets its field roles from
        // the table module, comes with that module; until then a table stays where it is.
        break;
    }
    return e;
}

AffineTransform about(Point2 b, double a, double bb, double c, double d) {
    // x' = M (x - b) + b
    return AffineTransform{a, bb, c, d, b.x - (a * b.x + c * b.y), b.y - (bb * b.x + d * b.y)};
}

} // namespace

rt::List<int64_t> hotGrips(const GripEditState& state, Handle handle) {
    rt::List<int64_t> out;
    std::optional<rt::Str> value = state.values.get(rt::interp("hot:", static_cast<int64_t>(handle)));
    if (!value || value->empty()) return out;
    for (const rt::Str& piece : value->split(","_s))
        if (std::optional<int64_t> n = piece.trimmed().toInt()) out.push(*n);
    return out;
}

AffineTransform gripModeTransform(const GripEditState& state, Point2 p) {
    if (state.basePoints.empty()) return {};
    Point2 b = state.basePoints[0];
    double dx = p.x - b.x, dy = p.y - b.y, len = std::hypot(dx, dy);
    rt::Str mode = state.values.get("mode"_s).value_or("MO"_s);
    std::optional<double> ref = state.numbers.get("ref"_s);
    if (mode == "MO"_s) return AffineTransform{1, 0, 0, 1, dx, dy};
    if (mode == "RO"_s) {
        double a = std::atan2(dy, dx) - ref.value_or(0.0);
        double c = std::cos(a), s = std::sin(a);
        return about(b, c, s, -s, c);
    }
    if (mode == "SC"_s) {
        double f = ref ? len / std::max(*ref, 1e-12) : len;
        f = std::max(f, 1e-12);
        return about(b, f, 0, 0, f);
    }
    if (!(len >= 1e-12)) return {};
    // A reflection in the line from the base point through p.
    double ux = dx / len, uy = dy / len;
    double c2 = ux * ux - uy * uy, s2 = 2 * ux * uy;
    return about(b, c2, s2, s2, -c2);
}

bool mirrorsText(const Drawing& drawing) {
    return drawing.header.mirrText;
}

rt::List<Entity> transformEntities(const Drawing&, const rt::List<Entity>& entities, const AffineTransform& t,
                                   bool mirrorText) {
    Similarity s = similarityOf(t);
    rt::List<Entity> out;
    for (const Entity& e : entities)
        out.push(transformOne(e, t, s, mirrorText));
    return out;
}

rt::List<Entity> applyGripDrag(const Drawing& drawing, const GripEditState& state, Point2 p) {
    rt::List<Entity> out;
    if (state.basePoints.empty() || !std::isfinite(p.x) || !std::isfinite(p.y)) return out;
    Point2 b = state.basePoints[0];
    double tx = p.x - b.x, ty = p.y - b.y;
    rt::Str mode = state.values.get("mode"_s).value_or("ST"_s);
    if (mode != "ST"_s) {
        rt::List<Entity> selected;
        for (Handle h : state.selection)
            if (std::optional<int64_t> at = drawing.entities.indexOfHandle(h))
                selected.push(drawing.entities[*at]);
        return transformEntities(drawing, selected, gripModeTransform(state, p), mirrorsText(drawing));
    }
    for (Handle h : state.gripped) {
        std::optional<int64_t> at = drawing.entities.indexOfHandle(h);
        if (!at) continue;
        const Entity& entity = drawing.entities[*at];
        rt::List<int64_t> hot = hotGrips(state, h);
        if (hot.empty()) continue;
        if (hot.size() == 1) {
            // Direction grips of rays and construction lines sit a twentieth of the view away.
            rt::List<GripPoint> g = gripPoints(entity, std::max(0.05 * state.viewHeight, 1e-6));
            int64_t k = hot[0];
            if (k >= 0 && k < g.size()) out.push(stretchGrip(entity, k, Point2{g[k].x + tx, g[k].y + ty}));
            continue;
        }
        rt::List<GripPoint> g = gripPoints(entity, 1.0);
        auto usable = [&](int64_t k) { return k >= 0 && k < g.size(); };
        std::optional<int64_t> move;
        for (int64_t k : hot)
            if (usable(k) && g[k].label == "Move"_s) {
                move = k;
                break;
            }
        if (move) {
            // A hot "Move" grip carries the whole entity; the other hot grips would move it twice.
            out.push(stretchGrip(entity, *move, Point2{g[*move].x + tx, g[*move].y + ty}));
            continue;
        }
        Entity e = entity;
        for (int64_t k : hot)
            if (usable(k)) e = stretchGrip(e, k, Point2{g[k].x + tx, g[k].y + ty});
        out.push(e);
    }
    return out;
}

} // namespace zed::query
