#include "edit/pedit.hpp"

#include "edit/path.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zed::edit {

using namespace rt::literals;

int64_t nearestSegment(const rt::List<Point2>& vs, const rt::List<double>& bulges, bool closed, Point2 p) {
    int64_t n = vs.size();
    if (n < 2) return 0;
    int64_t count = closed ? n : n - 1;
    int64_t best = 0;
    double bestDistance = 1e300;
    for (int64_t i = 0; i < count; ++i) {
        Point2 a = vs[i], b = vs[(i + 1) % n];
        double bulge = bulgeAt(bulges, i), d;
        double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        if (std::fabs(bulge) < 1e-12) {
            if (l2 < 1e-300) {
                d = std::hypot(p.x - a.x, p.y - a.y);
            } else {
                double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0);
                d = std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
            }
        } else {
            BulgeArc arc = bulgeArc(a, b, bulge);
            double range = sweepOf(arc.startAngle, arc.endAngle);
            double off = normAngle(std::atan2(p.y - arc.cy, p.x - arc.cx) - arc.startAngle);
            if (off <= range + 1e-9 || off >= 2 * std::numbers::pi - 1e-9)
                d = std::fabs(std::hypot(p.x - arc.cx, p.y - arc.cy) - arc.radius);
            else
                d = std::min(std::hypot(p.x - a.x, p.y - a.y), std::hypot(p.x - b.x, p.y - b.y));
        }
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

std::optional<FilletCurve> segmentCurve(const rt::List<Point2>& vs, const rt::List<double>& bulges, int64_t i) {
    int64_t n = vs.size();
    if (n < 2 || i < 0) return std::nullopt;
    Point2 a = vs[i % n], b = vs[(i + 1) % n];
    double bulge = bulgeAt(bulges, i);
    double len = std::hypot(b.x - a.x, b.y - a.y);
    if (std::fabs(bulge) < 1e-12 || len < 1e-12) {
        if (!(len >= 1e-12)) return std::nullopt;
        return lineCurve(a.x, a.y, b.x, b.y);
    }
    BulgeArc arc = bulgeArc(a, b, bulge);
    FilletCurve c;
    c.kind = FilletKind::Arc;
    c.centre = {arc.cx, arc.cy};
    c.radius = arc.radius;
    c.startAngle = arc.startAngle;
    c.endAngle = arc.endAngle;
    return c;
}

double cutArcBulge(const FilletCurve& c, double oldBulge) {
    if (c.kind != FilletKind::Arc && c.kind != FilletKind::Circle) return 0.0;
    if (std::fabs(oldBulge) < 1e-12) return 0.0;
    double sweep = normAngle(c.endAngle - c.startAngle);
    double mag = sweep < 1e-12 ? std::tan(std::numbers::pi / 2) : std::tan(sweep / 4);
    return oldBulge > 0 ? mag : -mag;
}

double filletArcBulge(const FilletArc& arc) {
    if (!arc.present) return 0.0;
    double sweep = normAngle(arc.endAngle - arc.startAngle);
    double mag = sweep < 1e-12 ? std::tan(std::numbers::pi / 2) : std::tan(sweep / 4);
    return arc.startsAtFirst ? mag : -mag;
}

FilletResult chamferLines(const FilletCurve& a, Point2 pickA, const FilletCurve& b, Point2 pickB, double d1,
                          double d2, double length, double angle, bool angleMethod) {
    // Stand-in for the modify commands' chamfer: the corner is found as for a sharp fillet, then
    // each line is cut back from it by its distance.
    FilletResult corner = filletCurves(a, pickA, b, pickB, 0);
    if (!corner.ok) return corner;
    if (corner.first.kind != FilletKind::Line || corner.second.kind != FilletKind::Line) {
        FilletResult f;
        f.message = "Cannot chamfer this object."_s;
        return f;
    }
    Point2 I = corner.arc.start;
    auto away = [&](const FilletCurve& c) {
        Point2 far = std::hypot(c.first.x - I.x, c.first.y - I.y) > std::hypot(c.second.x - I.x, c.second.y - I.y) ? c.first : c.second;
        double l = std::hypot(far.x - I.x, far.y - I.y);
        return l > 0 ? Point2{(far.x - I.x) / l, (far.y - I.y) / l} : Point2{0, 0};
    };
    Point2 uA = away(corner.first), uB = away(corner.second);
    double first = angleMethod ? length : d1, second = d2;
    if (angleMethod) {
        // The chamfer line leaves the first line at `angle`; the law of sines gives its reach on the second.
        double corner_ = std::acos(std::clamp(uA.x * uB.x + uA.y * uB.y, -1.0, 1.0));
        double third = std::numbers::pi - corner_ - angle;
        second = std::sin(third) > 1e-12 ? length * std::sin(angle) / std::sin(third) : -1;
    }
    FilletResult r;
    if (!(first >= 0) || !(second >= 0)) {
        r.message = "Chamfer distances are invalid."_s;
        return r;
    }
    Point2 pA{I.x + uA.x * first, I.y + uA.y * first}, pB{I.x + uB.x * second, I.y + uB.y * second};
    r.ok = true;
    r.first = corner.first;
    r.second = corner.second;
    (std::hypot(r.first.first.x - I.x, r.first.first.y - I.y) < std::hypot(r.first.second.x - I.x, r.first.second.y - I.y)
         ? r.first.first
         : r.first.second) = pA;
    (std::hypot(r.second.first.x - I.x, r.second.first.y - I.y) < std::hypot(r.second.second.x - I.x, r.second.second.y - I.y)
         ? r.second.first
         : r.second.second) = pB;
    r.arc.start = pA;
    r.arc.end = pB;
    return r;
}

EditResult filletPolylineSegments(const Entity& polyline, const rt::List<Point2>& vertices,
                                  const rt::List<double>& bulges, bool closed, Point2 pick1, Point2 pick2,
                                  double radius, bool trim, bool chamfer, double distance1, double distance2,
                                  double length, double angle, bool angleMethod) {
    int64_t n = vertices.size();
    int64_t s1 = nearestSegment(vertices, bulges, closed, pick1), s2 = nearestSegment(vertices, bulges, closed, pick2);
    if (s1 == s2) return failedEdit("Pick two different segments."_s);
    int64_t v = s2 - s1, w = s1 - s2;
    if (closed && n > 0) v = ((v % n) + n) % n, w = ((w % n) + n) % n;
    int64_t first, second;
    Point2 pickFirst, pickSecond;
    if (v == 1 || v == 2) first = s1, second = s2, pickFirst = pick1, pickSecond = pick2;
    else if (w == 1 || w == 2) first = s2, second = s1, pickFirst = pick2, pickSecond = pick1;
    else return failedEdit("Cannot fillet segments that are not adjacent."_s);
    std::optional<FilletCurve> A = segmentCurve(vertices, bulges, first), B = segmentCurve(vertices, bulges, second);
    if (!A || !B) return failedEdit("Cannot fillet this object."_s);
    FilletResult f = chamfer ? chamferLines(*A, pickFirst, *B, pickSecond, distance1, distance2, length, angle, angleMethod)
                             : filletCurves(*A, pickFirst, *B, pickSecond, radius);
    if (!f.ok) return failedEdit(f.message);
    EditResult r;
    r.ok = true;
    r.count = 1;
    if (!trim) {
        if (chamfer) r.added.push(pieceLike(polyline, core::LineData{f.arc.start.x, f.arc.start.y, f.arc.end.x, f.arc.end.y}));
        else if (f.arc.present)
            r.added.push(pieceLike(polyline, core::ArcData{f.arc.centre.x, f.arc.centre.y, f.arc.radius, f.arc.startAngle,
                                                           f.arc.endAngle}));
        return r;
    }
    std::vector<char> dropped(n, 0);
    for (int64_t k = first + 1;; ++k) {
        dropped[k % n] = 1;
        if (k % n == second % n) break;
    }
    double firstBulge = cutArcBulge(f.first, bulgeAt(bulges, first));
    double secondBulge = cutArcBulge(f.second, bulgeAt(bulges, second));
    double connecting = chamfer ? 0.0 : filletArcBulge(f.arc);
    rt::List<double> padded = padBulges(bulges, n);
    core::PolylineData out;
    out.closed = closed;
    rt::List<double> nb;
    for (int64_t i = 0; i < n; ++i) {
        if (dropped[i]) continue;
        out.vertices.push(vertices[i]);
        nb.push(i == first ? firstBulge : padded[i]);
        if (i == first) {
            if (std::hypot(f.arc.end.x - f.arc.start.x, f.arc.end.y - f.arc.start.y) >= 1e-12) {
                out.vertices.push(f.arc.start);
                nb.push(connecting);
                out.vertices.push(f.arc.end);
                nb.push(secondBulge);
            } else {
                out.vertices.push(f.arc.start);
                nb.push(secondBulge);
            }
        }
    }
    out.bulges = nb;
    if (const auto* p = core::payloadIf<core::PolylineData>(polyline)) out.constantWidth = p->constantWidth;
    Entity e = polyline;
    core::setPayload(e, std::move(out));
    r.changed.push(std::move(e));
    return r;
}

} // namespace zed::edit
