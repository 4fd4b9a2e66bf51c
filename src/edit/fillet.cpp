#include "edit/fillet.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zed::edit {

using namespace rt::literals;

namespace {

constexpr double kPi = std::numbers::pi;

Point2 sub(Point2 a, Point2 b) {
    return {a.x - b.x, a.y - b.y};
}
Point2 add(Point2 a, Point2 b) {
    return {a.x + b.x, a.y + b.y};
}
Point2 mul(Point2 a, double s) {
    return {a.x * s, a.y * s};
}
double dot(Point2 a, Point2 b) {
    return a.x * b.x + a.y * b.y;
}
double cross(Point2 a, Point2 b) {
    return a.x * b.y - a.y * b.x;
}
double norm(Point2 a) {
    return std::hypot(a.x, a.y);
}
Point2 unit(Point2 a) {
    double l = norm(a);
    return l < 1e-9 || !std::isfinite(l) ? Point2{0, 0} : Point2{a.x / l, a.y / l};
}
bool linear(const FilletCurve& c) {
    return c.kind == FilletKind::Line || c.kind == FilletKind::Ray || c.kind == FilletKind::XLine;
}
Point2 direction(const FilletCurve& c) {
    return unit(sub(c.second, c.first));
}

double curveScale(const FilletCurve& c) {
    switch (c.kind) {
    case FilletKind::Line:
        return std::max({std::fabs(c.first.x), std::fabs(c.first.y), std::fabs(c.second.x), std::fabs(c.second.y)});
    case FilletKind::Arc:
    case FilletKind::Circle: return std::max(std::fabs(c.centre.x), std::fabs(c.centre.y)) + c.radius;
    default: return 1000.0;
    }
}

double scaleTolerance(double s) {
    return 10 * std::max(1e-6, 1e-9 * s);
}

FilletResult fail(const char* message) {
    FilletResult r;
    r.message = rt::Str(message);
    return r;
}

FilletArc corner(Point2 p) {
    FilletArc a;
    a.start = a.end = p;
    return a;
}

Point2 directionFromCorner(const FilletCurve& c, Point2 i, Point2 pick) {
    Point2 u = direction(c);
    Point2 foot = add(c.first, mul(u, dot(sub(pick, c.first), u)));
    double j = dot(sub(foot, i), u);
    if (std::fabs(j) > std::max(1e-6, 1e-9 * curveScale(c))) return j > 0 ? u : mul(u, -1);
    if (c.kind == FilletKind::Line) return dot(sub(c.second, i), u) >= -dot(sub(c.first, i), u) ? u : mul(u, -1);
    return u;
}

std::optional<Point2> farEndFrom(const FilletCurve& c, Point2, Point2 d) {
    if (c.kind == FilletKind::Line) return dot(c.first, d) > dot(c.second, d) ? c.first : c.second;
    if (c.kind == FilletKind::Ray) {
        if (dot(direction(c), d) < 0) return c.first;
        return std::nullopt;
    }
    return std::nullopt;
}

Point2 tangentPoint(const FilletCurve& c, Point2 centre, double radius) {
    if (linear(c)) {
        Point2 u = direction(c);
        return add(c.first, mul(u, dot(sub(centre, c.first), u)));
    }
    Point2 w = unit(sub(centre, c.centre));
    Point2 p1 = add(c.centre, mul(w, c.radius)), p2 = sub(c.centre, mul(w, c.radius));
    double d1 = std::fabs(norm(sub(centre, p1)) - radius), d2 = std::fabs(norm(sub(centre, p2)) - radius);
    return d2 < d1 ? p2 : p1;
}

} // namespace

FilletCurve lineCurve(double x1, double y1, double x2, double y2) {
    FilletCurve c;
    c.first = {x1, y1};
    c.second = {x2, y2};
    return c;
}

std::optional<FilletCurve> filletCurveOf(const Entity& e) {
    FilletCurve c;
    switch (e.kind()) {
    case EntityKind::LINE: {
        const auto& l = core::payloadOf<core::LineData>(e);
        if (!(std::hypot(l.endX - l.startX, l.endY - l.startY) >= 1e-12)) return std::nullopt;
        return lineCurve(l.startX, l.startY, l.endX, l.endY);
    }
    case EntityKind::RAY:
    case EntityKind::XLINE: {
        const auto& r = core::payloadOf<core::RayData>(e);
        c.kind = e.kind() == EntityKind::RAY ? FilletKind::Ray : FilletKind::XLine;
        c.first = {r.baseX, r.baseY};
        c.second = {r.baseX + r.dirX, r.baseY + r.dirY};
        return c;
    }
    case EntityKind::CIRCLE: {
        const auto& ci = core::payloadOf<core::CircleData>(e);
        c.kind = FilletKind::Circle;
        c.centre = {ci.centerX, ci.centerY};
        c.radius = ci.radius;
        return c;
    }
    case EntityKind::ARC: {
        const auto& a = core::payloadOf<core::ArcData>(e);
        c.kind = FilletKind::Arc;
        c.centre = {a.centerX, a.centerY};
        c.radius = a.radius;
        c.startAngle = a.startAngle;
        c.endAngle = a.endAngle;
        return c;
    }
    default: return std::nullopt;
    }
}

core::EntityPayload payloadOfCurve(const FilletCurve& c) {
    switch (c.kind) {
    case FilletKind::Line: return core::makePayload(core::LineData{c.first.x, c.first.y, c.second.x, c.second.y});
    case FilletKind::Arc:
        return core::makePayload(core::ArcData{c.centre.x, c.centre.y, c.radius, c.startAngle, c.endAngle});
    case FilletKind::Circle: return core::makePayload(core::CircleData{c.centre.x, c.centre.y, c.radius});
    case FilletKind::Ray: {
        Point2 u = direction(c);
        return core::makePayload(core::RayData{c.first.x, c.first.y, u.x, u.y});
    }
    case FilletKind::XLine: {
        Point2 u = direction(c);
        return core::makePayload(core::XLineData{{c.first.x, c.first.y, u.x, u.y}});
    }
    }
    return core::makePayload(core::LineData{});
}

rt::List<FilletCurve> offsetFilletCurve(const FilletCurve& c, double distance) {
    rt::List<FilletCurve> out;
    if (linear(c)) {
        Point2 u = direction(c), n{-u.y, u.x};
        for (double s : {distance, -distance}) {
            FilletCurve o;
            o.kind = FilletKind::XLine;
            o.first = add(c.first, mul(n, s));
            o.second = add(c.second, mul(n, s));
            out.push(o);
        }
        return out;
    }
    FilletCurve o;
    o.kind = FilletKind::Circle;
    o.centre = c.centre;
    o.radius = c.radius + distance;
    out.push(o);
    double inner = std::fabs(c.radius - distance);
    if (inner > std::max(1e-6, std::fabs(c.radius) * 1e-9)) {
        o.radius = inner;
        out.push(o);
    }
    return out;
}

FilletCurve cutLinearCurve(const FilletCurve& c, Point2 x, Point2 d) {
    FilletCurve r = c;
    Point2 u = direction(c);
    bool forward = dot(d, u) > 0;
    switch (c.kind) {
    case FilletKind::Line:
        if (forward) r.first = x;
        else r.second = x;
        break;
    case FilletKind::Ray:
        if (forward) {
            r.first = x;
            r.second = add(x, u);
        } else {
            r.kind = FilletKind::Line;
            r.second = x;
        }
        break;
    default:
        r.kind = FilletKind::Ray;
        r.first = x;
        r.second = add(x, unit(d));
        break;
    }
    return r;
}

ArcAngles filletArcAngles(Point2 centre, Point2 p1, Point2 p2, Point2 t1, Point2 t2) {
    double a1 = std::atan2(p1.y - centre.y, p1.x - centre.x), a2 = std::atan2(p2.y - centre.y, p2.x - centre.x);
    Point2 r1 = unit(sub(p1, centre)), r2 = unit(sub(p2, centre));
    bool startsAtFirst;
    if (norm(t1) > 0.5) startsAtFirst = cross(r1, t1) < 0;
    else if (norm(t2) > 0.5) startsAtFirst = cross(r2, t2) > 0;
    else startsAtFirst = normAngle(a2 - a1) <= kPi;
    ArcAngles out;
    out.startsAtFirst = startsAtFirst;
    out.startAngle = normAngle(startsAtFirst ? a1 : a2);
    out.endAngle = normAngle(startsAtFirst ? a2 : a1);
    return out;
}

rt::List<Point2> curveIntersections(const FilletCurve& a, const FilletCurve& b) {
    rt::List<Point2> out;
    if (linear(a) && linear(b)) {
        Point2 u = sub(a.second, a.first), v = sub(b.second, b.first);
        double cr = cross(u, v);
        if (!(std::fabs(cr) >= std::max(1.0, norm(u) * norm(v)) * 1e-12)) return out;
        double t = cross(sub(b.first, a.first), v) / cr;
        out.push(add(a.first, mul(u, t)));
        return out;
    }
    if (linear(a) != linear(b)) {
        const FilletCurve& l = linear(a) ? a : b;
        const FilletCurve& c = linear(a) ? b : a;
        Point2 u = direction(l);
        if (norm(u) == 0) return out;
        Point2 foot = add(l.first, mul(u, dot(sub(c.centre, l.first), u)));
        double d = norm(sub(foot, c.centre));
        double tol = std::max(1e-6, 1e-9 * c.radius);
        if (!(d <= c.radius + tol)) return out;
        if (std::fabs(d - c.radius) <= tol) {
            out.push(foot);
            return out;
        }
        double h = std::sqrt(c.radius * c.radius - d * d);
        out.push(sub(foot, mul(u, h)));
        out.push(add(foot, mul(u, h)));
        return out;
    }
    Point2 dc = sub(b.centre, a.centre);
    double d = norm(dc);
    double tol = std::max(1e-6, 1e-9 * std::max(a.radius, b.radius));
    if (!(d >= tol)) return out;
    if (d > a.radius + b.radius + tol || d < std::fabs(a.radius - b.radius) - tol) return out;
    Point2 u = mul(dc, 1 / d), n{-u.y, u.x};
    double along = (d * d + a.radius * a.radius - b.radius * b.radius) / (2 * d);
    Point2 m = add(a.centre, mul(u, along));
    if (std::fabs(d - (a.radius + b.radius)) <= tol || std::fabs(d - std::fabs(a.radius - b.radius)) <= tol) {
        out.push(m);
        return out;
    }
    double h = std::sqrt(std::max(0.0, a.radius * a.radius - along * along));
    out.push(add(m, mul(n, h)));
    out.push(sub(m, mul(n, h)));
    return out;
}

std::pair<FilletCurve, Point2> cutCurveAt(const FilletCurve& c, Point2 x, Point2 pick) {
    if (linear(c)) {
        Point2 u = direction(c);
        Point2 foot = add(c.first, mul(u, dot(sub(pick, c.first), u)));
        Point2 d = unit(sub(foot, x));
        if (norm(d) == 0) d = u;
        return {cutLinearCurve(c, x, d), d};
    }
    if (c.kind == FilletKind::Circle) return {c, Point2{0, 0}};
    double ax = std::atan2(x.y - c.centre.y, x.x - c.centre.x);
    double ap = std::atan2(pick.y - c.centre.y, pick.x - c.centre.x);
    // Moving the start keeps X → end; moving the end keeps start → X. The one holding the pick
    // wins, the shorter one when both do, the one whose far end is nearer the pick when neither.
    double sweepStartMoved = sweepOf(ax, c.endAngle), sweepEndMoved = sweepOf(c.startAngle, ax);
    bool inStartMoved = normAngle(ap - ax) <= sweepStartMoved;
    bool inEndMoved = normAngle(ap - c.startAngle) <= sweepEndMoved;
    bool moveStart;
    if (inStartMoved != inEndMoved) moveStart = inStartMoved;
    else if (inStartMoved) moveStart = sweepStartMoved <= sweepEndMoved;
    else moveStart = std::fabs(std::remainder(ap - c.endAngle, 2 * kPi)) <= std::fabs(std::remainder(ap - c.startAngle, 2 * kPi));
    FilletCurve r = c;
    if (moveStart) {
        r.startAngle = normAngle(ax);
        return {r, Point2{-std::sin(ax), std::cos(ax)}};
    }
    r.endAngle = normAngle(ax);
    return {r, Point2{std::sin(ax), -std::cos(ax)}};
}

FilletResult filletCurves(const FilletCurve& a, Point2 pickA, const FilletCurve& b, Point2 pickB, double radius) {
    const double tol = scaleTolerance(std::max(curveScale(a), curveScale(b)));
    if (linear(a) && linear(b)) {
        Point2 uA = direction(a), uB = direction(b);
        if (std::fabs(cross(uA, uB)) < std::max(1.0, norm(uA) * norm(uB)) * 1e-12) {
            double d = cross(uA, sub(b.first, a.first));
            if (!(std::fabs(d) >= scaleTolerance(curveScale(a)))) return fail("Lines are collinear.");
            Point2 Q, P;
            if (a.kind == FilletKind::Line) {
                double len = norm(sub(a.second, a.first));
                if (dot(sub(pickA, a.first), uA) > len / 2) Q = a.second, P = mul(uA, -1);
                else Q = a.first, P = uA;
            } else if (a.kind == FilletKind::Ray) {
                Q = a.first, P = uA;
            } else {
                return fail("First object must be a line or ray.");
            }
            Point2 n{-uA.y, uA.x};
            Point2 F = add(Q, mul(n, d));
            FilletResult r;
            r.ok = true;
            r.first = a;
            if (b.kind == FilletKind::Line) {
                r.second = b;
                double s1 = -dot(P, sub(b.first, F)), s2 = -dot(P, sub(b.second, F));
                if (s1 >= s2) r.second.first = F;
                else r.second.second = F;
            } else {
                r.second = cutLinearCurve(b, F, P);
            }
            r.arc.start = Q;
            r.arc.end = F;
            r.arc.present = true;
            r.arc.centre = add(Q, mul(n, d / 2));
            r.arc.radius = std::fabs(d) / 2;
            ArcAngles ang = filletArcAngles(r.arc.centre, Q, F, P, P);
            r.arc.startAngle = ang.startAngle, r.arc.endAngle = ang.endAngle, r.arc.startsAtFirst = ang.startsAtFirst;
            return r;
        }
        rt::List<Point2> hits = curveIntersections(a, b);
        if (hits.empty()) return fail("Lines are collinear.");
        Point2 I = hits[0];
        Point2 dA = directionFromCorner(a, I, pickA), dB = directionFromCorner(b, I, pickB);
        double theta = std::acos(std::clamp(dot(dA, dB), -1.0, 1.0));
        if (!(theta >= 1e-9)) return fail("Lines are collinear.");
        FilletResult r;
        if (!(radius > 0) || theta > kPi - 1e-9) {
            r.ok = true;
            r.first = cutLinearCurve(a, I, dA);
            r.second = cutLinearCurve(b, I, dB);
            r.arc = corner(I);
            return r;
        }
        double s = radius / std::tan(theta / 2);
        for (auto [c, dir] : {std::pair{a, dA}, std::pair{b, dB}})
            if (auto e = farEndFrom(c, I, dir); e && dot(sub(*e, I), dir) < s - tol) return fail("Radius is too large.");
        Point2 TA = add(I, mul(dA, s)), TB = add(I, mul(dB, s));
        Point2 bis = unit(add(dA, dB));
        r.ok = true;
        r.first = cutLinearCurve(a, TA, dA);
        r.second = cutLinearCurve(b, TB, dB);
        r.arc.start = TA;
        r.arc.end = TB;
        r.arc.present = true;
        r.arc.centre = add(I, mul(bis, radius / std::sin(theta / 2)));
        r.arc.radius = radius;
        ArcAngles ang = filletArcAngles(r.arc.centre, TA, TB, dA, dB);
        r.arc.startAngle = ang.startAngle, r.arc.endAngle = ang.endAngle, r.arc.startsAtFirst = ang.startsAtFirst;
        return r;
    }
    if (!(radius > 0)) {
        double best = 1e300;
        std::optional<Point2> S;
        for (const Point2& p : curveIntersections(a, b)) {
            double score = norm(sub(p, pickA)) + norm(sub(p, pickB));
            if (score < best) best = score, S = p;
        }
        if (!S) return fail("Objects do not meet.");
        FilletResult r;
        r.ok = true;
        r.first = cutCurveAt(a, *S, pickA).first;
        r.second = cutCurveAt(b, *S, pickB).first;
        r.arc = corner(*S);
        return r;
    }
    double best = 1e300;
    std::optional<Point2> C;
    Point2 bestA, bestB;
    for (const FilletCurve& oa : offsetFilletCurve(a, radius))
        for (const FilletCurve& ob : offsetFilletCurve(b, radius))
            for (const Point2& c : curveIntersections(oa, ob)) {
                Point2 TA = tangentPoint(a, c, radius), TB = tangentPoint(b, c, radius);
                if (norm(sub(TA, TB)) < 1e-12) continue;
                double score = norm(sub(TA, pickA)) + norm(sub(TB, pickB));
                if (score < best) best = score, C = c, bestA = TA, bestB = TB;
            }
    if (!C) return fail("Radius is too large.");
    auto [ca, ta] = cutCurveAt(a, bestA, pickA);
    auto [cb, tb] = cutCurveAt(b, bestB, pickB);
    FilletResult r;
    r.ok = true;
    r.first = ca;
    r.second = cb;
    r.arc.start = bestA;
    r.arc.end = bestB;
    r.arc.present = true;
    r.arc.centre = *C;
    r.arc.radius = radius;
    ArcAngles ang = filletArcAngles(*C, bestA, bestB, ta, tb);
    r.arc.startAngle = ang.startAngle, r.arc.endAngle = ang.endAngle, r.arc.startsAtFirst = ang.startsAtFirst;
    return r;
}

} // namespace zed::edit
