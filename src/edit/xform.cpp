#include "edit/xform.hpp"

#include "edit/blocks.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zed::edit {

using namespace rt::literals;

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double uniformFactor(const Matrix& m) {
    return std::sqrt(std::fabs(determinant(m)));
}

double angleImage(const Matrix& m, double theta) {
    Point2 v = applyVector(m, {std::cos(theta), std::sin(theta)});
    return normAngle(std::atan2(v.y, v.x));
}

core::TextData transformTextData(core::TextData t, const Matrix& m) {
    Point2 p = applyPoint(m, {t.x, t.y});
    Point2 q = applyPoint(m, {t.alignX, t.alignY});
    Point2 up = applyVector(m, {-std::sin(t.rotation), std::cos(t.rotation)});
    t.x = p.x, t.y = p.y, t.alignX = q.x, t.alignY = q.y;
    t.rotation = angleImage(m, t.rotation);
    // The height follows the image of the text's up direction; a mirror keeps the text readable.
    double h = std::hypot(up.x, up.y);
    if (std::isfinite(h) && h > 0) t.height *= h;
    return t;
}
} // namespace

bool isSimilarity(const Matrix& m) {
    double s = std::max({std::fabs(m.a), std::fabs(m.b), std::fabs(m.c), std::fabs(m.d), 1e-300});
    bool keep = std::fabs(m.a - m.d) <= 1e-9 * s && std::fabs(m.b + m.c) <= 1e-9 * s;
    bool mirror = std::fabs(m.a + m.d) <= 1e-9 * s && std::fabs(m.b - m.c) <= 1e-9 * s;
    return keep || mirror;
}

core::EntityPayload transformArc(double cx, double cy, double mx, double my, double ratio, double start,
                                 double end, const Matrix& m) {
    Point2 c = applyPoint(m, {cx, cy});
    // Conjugate semi-axes of the image: P(t) = c + U cos t + V sin t.
    Point2 U = applyVector(m, {mx, my});
    Point2 V = applyVector(m, {-my * ratio, mx * ratio});
    // Principal axes: the t where |P'(t)| is largest.
    double uu = U.x * U.x + U.y * U.y, vv = V.x * V.x + V.y * V.y, uv = U.x * V.x + U.y * V.y;
    double t0 = 0.5 * std::atan2(2 * uv, uu - vv);
    Point2 A{U.x * std::cos(t0) + V.x * std::sin(t0), U.y * std::cos(t0) + V.y * std::sin(t0)};
    Point2 B{-U.x * std::sin(t0) + V.x * std::cos(t0), -U.y * std::sin(t0) + V.y * std::cos(t0)};
    double a = std::hypot(A.x, A.y), b = std::hypot(B.x, B.y);
    if (b > a) {
        std::swap(A, B);
        std::swap(a, b);
        t0 += std::numbers::pi / 2;
    }
    if (!(a >= 1e-300)) return core::makePayload(core::PointData{c.x, c.y, 0.0});
    double newRatio = b / a;
    bool mirrored = determinant(m) < 0;
    double sweep = sweepOf(start, end);
    bool full = std::fabs(sweep - kTwoPi) <= 1e-7;
    if (full) {
        if (std::fabs(newRatio - 1) <= 1e-10) return core::makePayload(core::CircleData{c.x, c.y, a});
        return core::makePayload(core::EllipseData{c.x, c.y, A.x, A.y, newRatio, 0.0, kTwoPi});
    }
    // Parameters measured from the new major axis; a mirror runs them the other way.
    double s = start - t0, e = end - t0;
    if (mirrored) {
        double ns = -e, ne = -s;
        s = ns, e = ne;
    }
    if (std::fabs(newRatio - 1) <= 1e-10) {
        double base = std::atan2(A.y, A.x);
        return core::makePayload(core::ArcData{c.x, c.y, a, normAngle(base + s), normAngle(base + e)});
    }
    return core::makePayload(core::EllipseData{c.x, c.y, A.x, A.y, newRatio, normAngle(s), normAngle(e)});
}

rt::List<Entity> transformEntities(const core::Drawing& drawing, const Entity& entity, const Matrix& m,
                                   const rt::List<rt::Str>& blockStack) {
    Entity e = entity;
    const bool mirrored = determinant(m) < 0;
    switch (e.kind()) {
    case EntityKind::LINE: {
        auto& l = core::payloadMut<core::LineData>(e);
        Point2 p = applyPoint(m, {l.startX, l.startY}), q = applyPoint(m, {l.endX, l.endY});
        l = {p.x, p.y, q.x, q.y};
        break;
    }
    case EntityKind::RAY:
    case EntityKind::XLINE: {
        auto& r = core::payloadMut<core::RayData>(e);
        Point2 p = applyPoint(m, {r.baseX, r.baseY}), d = applyVector(m, {r.dirX, r.dirY});
        double len = std::hypot(d.x, d.y);
        r.baseX = p.x, r.baseY = p.y;
        r.dirX = len >= 1e-9 ? d.x / len : 0.0;
        r.dirY = len >= 1e-9 ? d.y / len : 0.0;
        break;
    }
    case EntityKind::POINT: {
        auto& p = core::payloadMut<core::PointData>(e);
        Point2 q = applyPoint(m, {p.x, p.y});
        p.x = q.x, p.y = q.y;
        break;
    }
    case EntityKind::CIRCLE: {
        auto c = core::payloadOf<core::CircleData>(e);
        e.payload = transformArc(c.centerX, c.centerY, c.radius, 0, 1, 0, kTwoPi, m);
        break;
    }
    case EntityKind::ARC: {
        auto c = core::payloadOf<core::ArcData>(e);
        e.payload = transformArc(c.centerX, c.centerY, c.radius, 0, 1, c.startAngle, c.endAngle, m);
        break;
    }
    case EntityKind::ELLIPSE: {
        auto c = core::payloadOf<core::EllipseData>(e);
        e.payload = transformArc(c.centerX, c.centerY, c.majorX, c.majorY, c.ratio, c.startParam, c.endParam, m);
        break;
    }
    case EntityKind::LWPOLYLINE: {
        auto& p = core::payloadMut<core::PolylineData>(e);
        rt::List<Point2> vs = rt::List<Point2>::withCapacity(p.vertices.size());
        for (const Point2& v : p.vertices) vs.push(applyPoint(m, v));
        p.vertices = vs;
        if (mirrored && !p.bulges.empty()) {
            rt::List<double> bs = rt::List<double>::withCapacity(p.bulges.size());
            for (double b : p.bulges) bs.push(-b);
            p.bulges = bs;
        }
        double w = uniformFactor(m);
        p.constantWidth *= w;
        if (!p.widths.empty()) {
            rt::List<double> ws = rt::List<double>::withCapacity(p.widths.size());
            for (double x : p.widths) ws.push(x * w);
            p.widths = ws;
        }
        break;
    }
    case EntityKind::TEXT: {
        core::setPayload(e, transformTextData(core::payloadOf<core::TextData>(e), m));
        break;
    }
    case EntityKind::MTEXT: {
        auto& t = core::payloadMut<core::MTextData>(e);
        Point2 p = applyPoint(m, {t.x, t.y});
        double f = uniformFactor(m);
        t.x = p.x, t.y = p.y;
        t.rotation = angleImage(m, t.rotation);
        t.height *= f;
        t.refWidth *= f;
        break;
    }
    case EntityKind::SOLID: {
        auto& s = core::payloadMut<core::SolidData>(e);
        rt::List<Point2> cs;
        for (const Point2& v : s.corners) cs.push(applyPoint(m, v));
        s.corners = cs;
        break;
    }
    case EntityKind::WIPEOUT: {
        auto& w = core::payloadMut<core::WipeoutData>(e);
        rt::List<Point2> cs;
        for (const Point2& v : w.boundary) cs.push(applyPoint(m, v));
        w.boundary = cs;
        break;
    }
    case EntityKind::HATCH: {
        auto& h = core::payloadMut<core::HatchData>(e);
        rt::List<core::HatchLoop> loops;
        for (core::HatchLoop loop : h.loops) {
            rt::List<Point2> vs;
            for (const Point2& v : loop.vertices) vs.push(applyPoint(m, v));
            loop.vertices = vs;
            if (mirrored) {
                rt::List<double> bs;
                for (double b : loop.bulges) bs.push(-b);
                loop.bulges = bs;
            }
            loops.push(loop);
        }
        h.loops = loops;
        Point2 o = applyPoint(m, {h.originX, h.originY});
        h.originX = o.x, h.originY = o.y;
        h.patternAngle = angleImage(m, h.patternAngle);
        h.patternScale *= uniformFactor(m);
        break;
    }
    case EntityKind::INSERT: {
        const auto& in = core::payloadOf<core::InsertData>(e);
        double cs = std::cos(in.rotation), sn = std::sin(in.rotation);
        Point2 X = applyVector(m, {in.scaleX * cs, in.scaleX * sn});
        Point2 Y = applyVector(m, {-in.scaleY * sn, in.scaleY * cs});
        double xl = std::hypot(X.x, X.y), yl = std::hypot(Y.x, Y.y);
        bool degenerate = !(xl >= 1e-300) || !std::isfinite(xl) || !std::isfinite(yl);
        bool skewed = !degenerate && std::fabs((Y.x * X.x + Y.y * X.y) / xl) > 1e-9 * std::max(yl, 1.0);
        if (degenerate || skewed) {
            // The reference cannot stay one: its block's entities take its place, unless the block
            // is already being expanded further up (a block that holds itself).
            for (const rt::Str& name : blockStack)
                if (name.lowercased() == in.blockName.lowercased()) return {};
            rt::List<Entity> parts = explodeBlockReference(drawing, e, false, blockStack);
            rt::List<Entity> out;
            for (const Entity& part : parts)
                for (Entity q : transformEntities(drawing, part, m, blockStack + rt::List<rt::Str>{in.blockName})) {
                    q.handle = 0;
                    out.push(std::move(q));
                }
            return out;
        }
        auto& w = core::payloadMut<core::InsertData>(e);
        Point2 p = applyPoint(m, {w.x, w.y});
        w.x = p.x, w.y = p.y;
        w.rotation = normAngle(std::atan2(X.y, X.x));
        w.scaleX = xl;
        // A mirror shows as a negative y scale about the image of the x axis.
        double cross = X.x * Y.y - X.y * Y.x;
        w.scaleY = cross < 0 ? -yl : yl;
        double f = uniformFactor(m);
        w.columnSpacing *= f;
        w.rowSpacing *= f;
        rt::List<core::AttributeRecord> attrs;
        for (core::AttributeRecord a : w.attributes) {
            a.text = transformTextData(a.text, m);
            attrs.push(a);
        }
        w.attributes = attrs;
        break;
    }
    default:
        // Stand-in: dimensions, leaders, tables, multilines, images and the rest keep their
        // geometry until the annotation decomposition is built; they are returned unchanged.
        break;
    }
    return {e};
}

} // namespace zed::edit
