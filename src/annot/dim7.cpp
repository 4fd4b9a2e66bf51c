#include "annot/dim7.hpp"

#include "annot/dimbreak.hpp"
#include "geom/intersect.hpp"
#include "geom/path.hpp"

#include "annot/vec2.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zed::annot {

using namespace rt::literals;
using core::Entity;
using core::EntityKind;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTau = 2 * std::numbers::pi;

using Intervals = rt::List<Interval>;

void appendAll(rt::List<Entity>& out, const rt::List<Entity>& more) {
    for (const Entity& e : more)
        out.push(e);
}

// ---- angular and arc length ---------------------------------------------------------------------

DimGeometry angularDimension(const DimContext& ctx, const core::DimensionData& d, bool userText) {
    const AngularArc arc = angularDimArc(d);
    if (!arc.present) return {};
    const V2 V{arc.vertexX, arc.vertexY}, e1{d.p1X, d.p1Y}, e2{d.p2X, d.p2Y}, p15{d.p3X, d.p3Y},
        def{d.defX, d.defY}, ap{d.p4X, d.p4Y};
    double r = len((d.dimType == 2 ? ap : def) - V);
    if (!(r >= kEps)) {
        const double a = len(e1 - V), b = len(e2 - V);
        r = std::isnan(a) ? b : std::max(a, b);
    }
    DimGeometry g = angularDimGeometry(ctx, d, V.x, V.y, r, arc.start, arc.sweep, userText, -1);
    const double angles[2] = {arc.start, arc.start + arc.sweep};
    const CurrentProperties* props[2] = {&ctx.ext1Props, &ctx.ext2Props};
    rt::List<Entity> lines[2];
    for (int i = 0; i < 2; ++i) {
        const V2 u = dirOf(angles[i]);
        double near, far;
        if (d.dimType == 2) {
            const V2 d1 = unitOr(e2 - e1, {0, 0});
            const bool first = std::fabs(cross(u, d1)) < 1e-6;
            const V2 A = first ? e1 : p15, B = first ? e2 : def;
            const double a = dot(u, A - V), b = dot(u, B - V);
            near = std::max(0.0, std::min(a, b));
            far = std::max(0.0, std::max(a, b));
        } else {
            const V2 e = unitOr(e1 - V, {0, 0});
            const bool first = std::fabs(cross(u, e)) < 1e-6 && dot(u, e1 - V) > 0;
            near = far = dot(u, (first ? e1 : e2) - V);
        }
        if (std::isfinite(r))
            lines[i] = radialExtensionLine(ctx, V.x, V.y, u.x, u.y, near, far, r, *props[i]);
    }
    if (dimVar(ctx.vars, "DIMSE1"_s) == 0) appendAll(g.entities, lines[0]);
    if (dimVar(ctx.vars, "DIMSE2"_s) == 0) appendAll(g.entities, lines[1]);
    for (V2 p : {e1, e2, p15, def})
        g.entities.push(defPointEntity(p.x, p.y));
    if (d.dimType == 2) g.entities.push(defPointEntity(ap.x, ap.y));
    return g;
}

DimGeometry arcLengthDimension(const DimContext& ctx, const core::DimensionData& d, bool userText) {
    const ArcDimensionArc a = arcDimensionArc(d);
    const V2 C{a.centerX, a.centerY};
    const double R = a.radius;
    double Rd = len(V2{d.defX, d.defY} - C);
    if (!(Rd >= kEps)) Rd = len(V2{d.p4X, d.p4Y} - C);
    if (!(Rd >= kEps)) Rd = R;
    double start = a.start, sweep = a.sweep;
    const V2 S[2] = {C + R * dirOf(a.start), C + R * dirOf(a.start + a.sweep)};
    const CurrentProperties* props[2] = {&ctx.ext1Props, &ctx.ext2Props};
    Entity lines[2];
    if (a.sweep < kPi / 2) {
        const V2 u = dirOf(a.start + a.sweep / 2);
        V2 Hs[2];
        for (int i = 0; i < 2; ++i) {
            const double c = dot(u, S[i] - C);
            const double q = Rd * Rd + c * c - dot(S[i] - C, S[i] - C);
            double t = 0;
            if (q >= 0) {
                const double r1 = -c - std::sqrt(q), r2 = std::sqrt(q) - c;
                t = std::fabs(r1) < std::fabs(r2) ? r1 : r2;
            }
            if (!std::isfinite(t)) t = 0;
            Hs[i] = S[i] + t * u;
            if (std::fabs(t) > kEps) {
                const double k = t < 0 ? -1.0 : 1.0;
                const V2 p = S[i] + (k * std::min(std::fabs(t), ctx.extOffset)) * u,
                         q2 = Hs[i] + (k * ctx.extBeyond) * u;
                lines[i] = lineEntity(p.x, p.y, q2.x, q2.y, *props[i]);
            } else {
                lines[i] = lineEntity(S[i].x, S[i].y, S[i].x, S[i].y, *props[i]);
            }
        }
        start = std::atan2(Hs[0].y - C.y, Hs[0].x - C.x);
        sweep = sweepBetween(start, std::atan2(Hs[1].y - C.y, Hs[1].x - C.x));
        if (sweep > 1.5 * kPi) sweep = a.sweep;
    } else {
        const double k = R <= Rd ? 1.0 : -1.0;
        const double w =
            std::isnan(ctx.extOffset) ? std::fabs(Rd - R) : std::min(std::fabs(Rd - R), ctx.extOffset);
        for (int i = 0; i < 2; ++i) {
            const V2 n = unitOr(S[i] - C, {0, 0});
            const V2 p = S[i] + (k * w) * n, q = C + Rd * n + (k * ctx.extBeyond) * n;
            lines[i] = lineEntity(p.x, p.y, q.x, q.y, *props[i]);
        }
    }
    int64_t symbol = roundVar(dimVar(ctx.vars, "DIMARCSYM"_s));
    if (symbol == 2) symbol = -1;
    DimGeometry g = angularDimGeometry(ctx, d, C.x, C.y, Rd, start, sweep, userText, symbol);
    if (dimVar(ctx.vars, "DIMSE1"_s) == 0) g.entities.push(lines[0]);
    if (dimVar(ctx.vars, "DIMSE2"_s) == 0) g.entities.push(lines[1]);
    for (V2 p : {V2{d.defX, d.defY}, V2{d.p1X, d.p1Y}, V2{d.p2X, d.p2Y}, V2{d.p3X, d.p3Y}})
        g.entities.push(defPointEntity(p.x, p.y));
    return g;
}

// ---- ordinate -----------------------------------------------------------------------------------

DimGeometry ordinateDimension(const DimContext& ctx, const core::DimensionData& d, bool userText) {
    const V2 F{d.p1X, d.p1Y}, E{d.p2X, d.p2Y}, Dv = E - F;
    V2 u;
    double L, P;
    if (!d.ordinateX) {
        u = Dv.x < 0 ? V2{-1, 0} : V2{1, 0};
        L = std::fabs(Dv.x), P = std::fabs(Dv.y);
    } else {
        u = Dv.y < 0 ? V2{0, -1} : V2{0, 1};
        L = std::fabs(Dv.y), P = std::fabs(Dv.x);
    }
    rt::List<V2> pts;
    pts.push(F + (std::isnan(ctx.extOffset) ? 0.45 * L : std::min(ctx.extOffset, 0.45 * L)) * u);
    if (P > kEps && L > kEps) {
        pts.push(F + (L / 3) * u);
        pts.push(E - (L / 3) * u);
    }
    pts.push(E);
    const double au = std::atan2(u.y, u.x);
    const double theta = std::fabs(d.textRotation) > 1e-7 ? d.textRotation
                         : ctx.DIMTOH                     ? 0.0
                                                          : readableAngle(au);
    const double phi = theta - au;
    const double W = ctx.textWidth, Hb = ctx.textHeightBox, g = ctx.textGap;
    const double e = std::fabs(std::sin(phi)) * Hb + std::fabs(std::cos(phi)) * W;
    V2 T = E + (g + e / 2) * u;
    if (std::fabs(std::sin(normalizeAngle(phi))) < 1e-6 && ctx.DIMTAD != 0) {
        T = T +
            (g + (std::fabs(std::cos(phi)) * Hb + std::fabs(std::sin(phi)) * W) / 2) * dirOf(theta + kPi / 2);
        pts.push(E + (e + 2 * g) * u);
    }
    if (userText) T = {d.textX, d.textY};
    DimGeometry out;
    for (int64_t i = 1; i < pts.size(); ++i)
        if (len(pts[i] - pts[i - 1]) > kEps)
            out.entities.push(lineEntity(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, ctx.ext1Props));
    appendAll(out.entities, dimTextEntities(ctx, T.x, T.y, theta));
    for (V2 p : {V2{d.defX, d.defY}, F, E})
        out.entities.push(defPointEntity(p.x, p.y));
    out.textX = T.x, out.textY = T.y;
    return out;
}

// ---- jogged radius ------------------------------------------------------------------------------

DimGeometry joggedRadiusDimension(const DimContext& ctx, const core::DimensionData& d, bool geometryOnly) {
    const V2 C{d.defX, d.defY}, Q{d.p3X, d.p3Y}, O{d.p1X, d.p1Y}, J{d.p2X, d.p2Y};
    V2 u = unitOr(Q - C, {0, 0});
    if (len(u) < 0.5) u = unitOr(Q - O, {0, 0});
    if (len(u) < 0.5) u = {1, 0};
    const V2 n{-u.y, u.x};
    const double dd = u.x * (Q - O).y - u.y * (Q - O).x;
    const double jog = dimVar(ctx.vars, "DIMJOGANG"_s);
    double alpha;
    if (std::isnan(jog))
        alpha = kPi / 2;
    else if (jog <= 0)
        alpha = kPi / 4;
    else
        alpha = std::clamp(jog, 0.08726646259971647, kPi / 2);
    V2 A, B;
    if (!(std::fabs(dd) >= 1e-8)) {
        A = B = O + dot(u, J - O) * u;
    } else {
        const double a = dot(u, Q - O), half = a / 2, leg = (std::fabs(dd) / 2) / std::tan(alpha);
        const double t = dot(u, J - O);
        auto fmaxN = [](double x, double y) {
            return std::isnan(x) ? y : std::isnan(y) ? x : std::max(x, y);
        };
        auto fminN = [](double x, double y) {
            return std::isnan(x) ? y : std::isnan(y) ? x : std::min(x, y);
        };
        const double c = fmaxN(fminN(leg, half), fminN(t, fmaxN(half, a - leg)));
        A = O + (c - leg) * u;
        B = O + (c + leg) * u + dd * n;
    }
    DimContext c2 = ctx;
    c2.vars.numeric.set("DIMCEN"_s, 0.0);
    c2.DIMTOFL = true;
    core::DimensionData d2 = d;
    d2.dimType = 5;
    d2.defX = B.x, d2.defY = B.y;
    const DimGeometry part = radialDimGeometry(c2, d2, geometryOnly);
    DimGeometry out;
    for (const Entity& e : part.entities) {
        if (const core::PointData* p = core::payloadIf<core::PointData>(e);
            p && e.kind() == EntityKind::POINT) {
            const bool atB = std::fabs(p->x - B.x) < kEps && std::fabs(p->y - B.y) < kEps;
            const bool atQ = std::fabs(p->x - Q.x) < kEps && std::fabs(p->y - Q.y) < kEps;
            if (atB && !atQ) continue;
        }
        out.entities.push(e);
    }
    if (len(A - O) > kEps) out.entities.push(lineEntity(O.x, O.y, A.x, A.y, ctx.dimLineProps));
    if (std::fabs(dd) >= 1e-8) out.entities.push(lineEntity(A.x, A.y, B.x, B.y, ctx.dimLineProps));
    out.entities.push(defPointEntity(O.x, O.y));
    out.entities.push(defPointEntity(J.x, J.y));
    out.textX = part.textX, out.textY = part.textY;
    return out;
}

// The length of a breakable piece and where a distance along it lies.
double pieceLength(const Entity& e) {
    if (const core::LineData* l = core::payloadIf<core::LineData>(e); l && e.kind() == EntityKind::LINE)
        return std::hypot(l->endX - l->startX, l->endY - l->startY);
    if (const core::ArcData* a = core::payloadIf<core::ArcData>(e))
        return sweepBetween(a->startAngle, a->endAngle) * a->radius;
    return 0.0;
}

} // namespace

// ---- finishing stages ---------------------------------------------------------------------------

rt::List<Entity> applyLinearJog(const rt::List<Entity>& entities, const DimContext& ctx,
                                const core::DimensionData& d) {
    if (!d.hasJog || (d.dimType != 0 && d.dimType != 1)) return entities;
    const V2 p10{d.defX, d.defY}, e1{d.p1X, d.p1Y}, e2{d.p2X, d.p2Y};
    V2 v = d.dimType == 1 ? unitOr(e2 - e1, {0, 0}) : dirOf(d.angle);
    if (!(len(v) >= 0.5)) v = {1, 0};
    const V2 F1 = p10 + dot(e1 - p10, v) * v, F2 = p10 + dot(e2 - p10, v) * v;
    const V2 w = len(F2 - F1) > kEps ? unitOr(F2 - F1, v) : v;
    const double p = dot(w, V2{d.jogX, d.jogY} - F1);
    double jh = dimVar(ctx.vars, "DIMJOGHEIGHT"_s);
    if (!(jh > 0)) jh = 1.5;
    const double h = ctx.textHeight * jh;
    rt::List<Entity> out;
    for (const Entity& e : entities) {
        const core::LineData* l = core::payloadIf<core::LineData>(e);
        if (!l || e.kind() != EntityKind::LINE || e.layer == "Defpoints"_s) {
            out.push(e);
            continue;
        }
        const V2 a{l->startX, l->startY}, b{l->endX, l->endY};
        if (!(std::fabs(cross(w, a - F1)) < 1e-7 && std::fabs(cross(w, b - F1)) < 1e-7)) {
            out.push(e);
            continue;
        }
        const double s1 = dot(w, a - F1), s2 = dot(w, b - F1);
        for (const auto& [lo, hi] :
             cutIntervals({{std::min(s1, s2), std::max(s1, s2)}}, p - h / 2, p + h / 2))
            if (hi - lo > kEps) {
                Entity piece = e;
                const V2 pa = F1 + lo * w, pb = F1 + hi * w;
                core::setPayload(piece, core::LineData{pa.x, pa.y, pb.x, pb.y});
                out.push(piece);
            }
    }
    const V2 n{-w.y, w.x};
    const V2 P1 = F1 + (p - h / 2) * w, P2 = P1 + (h / 2) * n, P4 = F1 + (p + h / 2) * w,
             P3 = P4 - (h / 2) * n;
    out.push(lineEntity(P1.x, P1.y, P2.x, P2.y, ctx.dimLineProps));
    out.push(lineEntity(P2.x, P2.y, P3.x, P3.y, ctx.dimLineProps));
    out.push(lineEntity(P3.x, P3.y, P4.x, P4.y, ctx.dimLineProps));
    return out;
}

rt::List<Entity> applyInspectionFrame(const rt::List<Entity>& entities, const DimContext& ctx,
                                      const core::DimensionData& d) {
    if (d.inspect == 0 || ctx.text.empty()) return entities;
    int64_t at = -1;
    for (int64_t i = 0; i < entities.size() && at < 0; ++i)
        if (const core::MTextData* m = core::payloadIf<core::MTextData>(entities[i]);
            m && m->contents == ctx.text)
            at = i;
    if (at < 0) return entities;
    const core::MTextData text = core::payloadOf<core::MTextData>(entities[at]);
    const InspectionFrameSize w = inspectionFrameSize(ctx, d);
    const V2 P{text.x, text.y}, a = dirOf(text.rotation), b{-a.y, a.x};
    auto pt = [&](double x, double y) { return P + x * a + y * b; };
    const double e = w.height / 2 - w.total / 2, f = w.total / 2 - w.height / 2, k = w.height / 2;
    rt::List<Entity> out = entities;
    Entity moved = entities[at];
    {
        core::MTextData m = text;
        const V2 c = pt(e + w.label + w.text / 2, 0);
        m.x = c.x, m.y = c.y;
        core::setPayload(moved, std::move(m));
    }
    out.set(at, moved);
    auto line = [&](V2 p, V2 q) { out.push(lineEntity(p.x, p.y, q.x, q.y, ctx.dimLineProps)); };
    auto label = [&](const rt::Str& s, double x) {
        core::MTextData m = text;
        const V2 c = pt(x, 0);
        m.x = c.x, m.y = c.y;
        m.contents = s;
        out.push(makeEntity(std::move(m), ctx.textProps));
    };
    if (!d.inspectLabel.empty()) {
        label(d.inspectLabel, e + w.label / 2);
        line(pt(e + w.label, -k), pt(e + w.label, k));
    }
    if (!d.inspectRate.empty()) {
        label(d.inspectRate, f - w.rate / 2);
        line(pt(f - w.rate, -k), pt(f - w.rate, k));
    }
    line(pt(e, k), pt(f, k));
    line(pt(e, -k), pt(f, -k));
    if (d.inspect == 2) {
        line(pt(e, k), pt(e - k, 0));
        line(pt(e - k, 0), pt(e, -k));
        line(pt(f, k), pt(f + k, 0));
        line(pt(f + k, 0), pt(f, -k));
    } else {
        const V2 ce = pt(e, 0), cf = pt(f, 0);
        const double th = text.rotation;
        out.push(makeEntity(
            core::ArcData{ce.x, ce.y, k, normalizeAngle(th + kPi / 2), normalizeAngle(th + 1.5 * kPi)},
            ctx.dimLineProps));
        out.push(makeEntity(
            core::ArcData{cf.x, cf.y, k, normalizeAngle(th - kPi / 2), normalizeAngle(th + kPi / 2)},
            ctx.dimLineProps));
    }
    return out;
}

rt::List<Entity> applyDimBreaks(const rt::List<Entity>& entities, const core::Drawing& drawing,
                                int64_t ownHandle, const DimContext& ctx, const core::DimensionData& d) {
    if (d.breakObjects.empty() && d.manualBreaks.size() < 2) return entities;
    double B = dimVar(ctx.vars, "DIMBREAK"_s);
    if (!(B > 0)) B = drawing.header.measurement == 1 ? 3.75 : 0.125;
    const double sc = dimVar(ctx.vars, "DIMSCALE"_s);
    const double hb = B * (sc > 0 ? sc : 1.0) / 2;
    const double m = std::max(1.6 * ctx.arrowSize, kEps);
    rt::List<Intervals> gaps;
    rt::List<bool> breakable;
    for (const Entity& e : entities) {
        const bool kindOk = e.kind() == EntityKind::LINE || e.kind() == EntityKind::ARC;
        breakable.push(kindOk && e.layer.lowercased() != "defpoints"_s && pieceLength(e) > m);
        gaps.push({});
    }
    // Cutting objects: the curves of the named entities, other than the dimension itself.
    rt::List<geom::Primitive> cutters;
    if (!d.breakObjects.empty()) {
        // In drawing order, each named entity once; found through the handle index, not a scan.
        rt::Set<int64_t> seen;
        std::vector<int64_t> order;
        for (core::Handle h : d.breakObjects) {
            if (h == ownHandle || seen.contains(h)) continue;
            seen.insert(h);
            if (std::optional<int64_t> i = drawing.entities.indexOfHandle(h)) order.push_back(*i);
        }
        std::sort(order.begin(), order.end());
        // A file can name any number of breaking objects: the curves taken from them are capped as
        // one object's are.
        for (int64_t i : order) {
            if (cutters.size() >= kMaxBreakPrimitives) break;
            cutters.append(breakGeometry(drawing, drawing.entities[i], 1));
        }
    }
    for (int64_t i = 0; i < entities.size(); ++i) {
        if (!breakable[i]) continue;
        Intervals g = gaps[i];
        for (const geom::Primitive& c : cutters)
            for (const geom::EntityHit& hit :
                 geom::intersectEntities(entities[i].kind(), entities[i].payload, c.kind, c.payload, false))
                g.push({hit.distance1 - hb, hit.distance1 + hb});
        gaps.set(i, g);
    }
    const double reach = std::max(ctx.arrowSize, ctx.textHeight);
    for (int64_t k = 0; k + 1 < d.manualBreaks.size(); k += 2) {
        const geom::Point2 A = d.manualBreaks[k], Bp = d.manualBreaks[k + 1];
        int64_t best = -1;
        double bestSum = 0, lo = 0, hi = 0;
        for (int64_t i = 0; i < entities.size(); ++i) {
            if (!breakable[i]) continue;
            const geom::Path path = geom::entityPath(entities[i]);
            const geom::PathNearest na = geom::nearestOnPath(path, A.x, A.y);
            const geom::PathNearest nb = geom::nearestOnPath(path, Bp.x, Bp.y);
            if (!(na.distance <= reach && nb.distance <= reach)) continue;
            const double sum = na.distance + nb.distance;
            if (best >= 0 && !(sum < bestSum)) continue;
            const double pa = geom::distanceAtParam(path, na.index, na.u),
                         pb = geom::distanceAtParam(path, nb.index, nb.u);
            best = i, bestSum = sum, lo = std::min(pa, pb), hi = std::max(pa, pb);
        }
        if (best >= 0 && hi - lo > kEps) {
            Intervals g = gaps[best];
            g.push({lo, hi});
            gaps.set(best, g);
        }
    }
    rt::List<Entity> out;
    for (int64_t i = 0; i < entities.size(); ++i) {
        const Entity& e = entities[i];
        if (gaps[i].empty()) {
            out.push(e);
            continue;
        }
        Intervals kept{{0.0, pieceLength(e)}};
        for (const auto& [a, b] : gaps[i])
            kept = cutIntervals(kept, a, b);
        for (const auto& [a, b] : kept) {
            if (!(b - a > kEps)) continue;
            Entity piece = e;
            if (const core::LineData* l = core::payloadIf<core::LineData>(e);
                l && e.kind() == EntityKind::LINE) {
                const V2 p1{l->startX, l->startY};
                const V2 dd = unitOr(V2{l->endX, l->endY} - p1, {0, 0});
                const V2 pa = p1 + a * dd, pb = p1 + b * dd;
                core::setPayload(piece, core::LineData{pa.x, pa.y, pb.x, pb.y});
            } else {
                core::ArcData arc = core::payloadOf<core::ArcData>(e);
                const double s = arc.startAngle;
                arc.startAngle = normalizeAngle(s + a / arc.radius);
                arc.endAngle = normalizeAngle(s + b / arc.radius);
                core::setPayload(piece, arc);
            }
            out.push(piece);
        }
    }
    return out;
}

DimGeometry dimensionGeometry(const core::Drawing& drawing, const core::DimensionData& dim, bool geometryOnly,
                              int64_t ownHandle) {
    const DimContext ctx = dimContext(drawing, dim);
    const bool userText = !geometryOnly && dim.textUserPosition;
    DimGeometry g;
    switch (dim.dimType) {
    case 2:
    case 3:
        g = angularDimension(ctx, dim, userText);
        break;
    case 4:
    case 5:
        g = radialDimGeometry(ctx, dim, geometryOnly);
        break;
    case 6:
        g = ordinateDimension(ctx, dim, userText);
        break;
    case 7:
        g = arcLengthDimension(ctx, dim, userText);
        break;
    case 8:
        g = joggedRadiusDimension(ctx, dim, geometryOnly);
        break;
    default:
        g = linearDimensionGeometry(ctx, dim, userText);
        break;
    }
    if (geometryOnly) return g;
    g.entities = applyLinearJog(g.entities, ctx, dim);
    if (dim.inspect != 0 && !ctx.text.empty()) {
        // The frame takes the text's own width, not the widened one the placement reserved.
        DimContext plain = ctx;
        plain.textWidth = mtextSize(drawing, ctx.text, ctx.textHeight, ctx.textStyle).first;
        g.entities = applyInspectionFrame(g.entities, plain, dim);
    }
    g.entities = applyDimBreaks(g.entities, drawing, ownHandle, ctx, dim);
    return g;
}

} // namespace zed::annot
