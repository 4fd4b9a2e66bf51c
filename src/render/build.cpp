// Entity display building: properties resolved, then one geometry builder per entity kind; the
// linetyped stroke of a point path; wide polylines and solids.
#include "render/build.hpp"
#include "render/regions.hpp"

#include "core/tables.hpp"
#include "geom/dash.hpp"
#include "render/annot_items.hpp"
#include "render/dims.hpp"
#include "render/hatch.hpp"
#include "render/image.hpp"
#include "render/text.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zed::render {

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;

double patternLength(const rt::List<double>& dashes, double scale) {
    double sum = 0;
    for (double d : dashes) sum += std::fabs(d);
    return sum * scale;
}

// Whether a path of this length is drawn without dashes.
bool drawnContinuous(const RenderContext& ctx, double length, double pattern) {
    if (!(pattern > 0)) return true;
    if (length < pattern / 2) return true;
    return length / pattern > double(ctx.options.maxDashCycles);
}

void pushPoint(rt::List<double>& out, double x, double y) {
    out.push(x);
    out.push(y);
}
} // namespace

double pathLength(const rt::List<double>& p, bool closed) {
    int64_t n = p.size() / 2;
    if (n < 2) return 0;
    double len = 0;
    for (int64_t i = 1; i < n; ++i) len += std::hypot(p[2 * i] - p[2 * i - 2], p[2 * i + 1] - p[2 * i - 1]);
    if (closed) len += std::hypot(p[0] - p[2 * n - 2], p[1] - p[2 * n - 1]);
    return len;
}

void mergePieces(rt::List<DisplayItem>& out, const rt::List<rt::List<double>>& pieces, int64_t color,
                 int64_t lineweight, double opacity) {
    DisplayItem it = propsItem(Stroke, color, lineweight, opacity);
    for (const rt::List<double>& piece : pieces) {
        if (piece.size() < 4) continue;
        if (!it.points.empty()) it.breaks.push(it.points.size() / 2);
        it.points.append(piece);
    }
    if (it.points.size() >= 4) out.push(std::move(it));
}

void strokePath(const RenderContext& ctx, rt::List<DisplayItem>& out, const rt::List<double>& points, bool closed,
                const ResolvedProps& props) {
    if (points.size() < 4) return;
    DisplayItem it = propsItem(Stroke, props.color, props.lineweight, props.opacity);
    double pattern = patternLength(props.dashes, props.ltscale);
    if (props.dashes.empty() || drawnContinuous(ctx, pathLength(points, closed), pattern)) {
        it.points = points;
        it.closed = closed;
        out.push(std::move(it));
        return;
    }
    auto pieces = geom::dashPolyline(points, closed, props.dashes, props.ltscale);
    if (pieces.size() == 1 && pieces[0].size() == points.size()) {
        it.points = pieces[0];
        it.closed = closed;
        out.push(std::move(it));
        return;
    }
    mergePieces(out, pieces, props.color, props.lineweight, props.opacity);
}

DisplayItem lineItem(double x1, double y1, double x2, double y2, int64_t color, int64_t lineweight, double opacity) {
    DisplayItem it = propsItem(Stroke, color, lineweight, opacity);
    it.points = {x1, y1, x2, y2};
    return it;
}

std::pair<double, double> segmentWidths(int64_t i, double constantWidth, const rt::List<double>& widths) {
    if (widths.size() >= 2 * i + 2) return {widths[2 * i], widths[2 * i + 1]};
    return {constantWidth, constantWidth};
}

std::optional<MitredOutline> mitredOutline(const rt::List<double>& in, bool closed, double width) {
    std::vector<geom::Point2> p;
    for (int64_t i = 0; i + 1 < in.size(); i += 2) {
        geom::Point2 q{in[i], in[i + 1]};
        if (!p.empty() && std::hypot(q.x - p.back().x, q.y - p.back().y) <= 0.000000000001) continue;
        p.push_back(q);
    }
    if (closed && p.size() > 1 && std::hypot(p.back().x - p[0].x, p.back().y - p[0].y) <= 0.000000000001)
        p.pop_back();
    size_t n = p.size();
    if (n < 2 || (closed && n < 3)) return std::nullopt;
    auto normal = [&](size_t a, size_t b) {
        double dx = p[b].x - p[a].x, dy = p[b].y - p[a].y, len = std::hypot(dx, dy);
        if (len < 0.000000001) return geom::Point2{0, 0};
        return geom::Point2{-dy / len, dx / len};
    };
    std::vector<geom::Point2> left, right;
    double h = width / 2;
    for (size_t i = 0; i < n; ++i) {
        geom::Point2 nin, nout;
        if (closed) {
            nin = normal((i + n - 1) % n, i);
            nout = normal(i, (i + 1) % n);
        } else {
            nin = i == 0 ? normal(0, 1) : normal(i - 1, i);
            nout = i + 1 == n ? nin : normal(i, i + 1);
            if (i == 0) nin = nout;
        }
        double sx = nin.x + nout.x, sy = nin.y + nout.y, sl = std::hypot(sx, sy);
        geom::Point2 N = sl < 0.000000001 ? geom::Point2{0, 0} : geom::Point2{sx / sl, sy / sl};
        double c = nin.x * N.x + nin.y * N.y;
        if (!(c >= 0.2)) return std::nullopt;
        left.push_back({p[i].x + N.x * h / c, p[i].y + N.y * h / c});
        right.push_back({p[i].x - N.x * h / c, p[i].y - N.y * h / c});
    }
    MitredOutline o;
    for (const auto& q : left) pushPoint(o.points, q.x, q.y);
    if (closed) {
        for (const auto& q : right) pushPoint(o.points, q.x, q.y);
        o.breaks.push(int64_t(n));
    } else {
        for (auto it = right.rbegin(); it != right.rend(); ++it) pushPoint(o.points, it->x, it->y);
    }
    return o;
}

void widePolylineItems(const RenderContext& ctx, rt::List<DisplayItem>& out, const core::PolylineData& pl,
                       const ResolvedProps& props) {
    bool uniform = pl.constantWidth > 0;
    for (double w : pl.widths)
        if (std::fabs(w - pl.constantWidth) > 0.000000000001) uniform = false;
    bool straight = true;
    for (double b : pl.bulges)
        if (std::fabs(b) > 0.000000000001) straight = false;
    auto fillOf = [&](const MitredOutline& o) {
        DisplayItem it = propsItem(Fill, props.color, props.lineweight, props.opacity);
        it.points = o.points;
        it.breaks = o.breaks;
        it.closed = true;
        out.push(std::move(it));
    };
    int64_t n = pl.vertices.size();
    if (uniform && straight) {
        rt::List<double> pts;
        for (const geom::Point2& v : pl.vertices) pushPoint(pts, v.x, v.y);
        if (auto o = mitredOutline(pts, pl.closed, pl.constantWidth)) return fillOf(*o);
    } else if (uniform) {
        double smallest = 1e300;
        int64_t segs = pl.closed ? n : n - 1;
        for (int64_t i = 0; i < segs && i < pl.bulges.size(); ++i) {
            const geom::Point2 &a = pl.vertices[i], &b = pl.vertices[(i + 1) % n];
            if (std::fabs(pl.bulges[i]) > 0.000000000001 && std::hypot(b.x - a.x, b.y - a.y) > 0)
                smallest = std::min(smallest, bulgeArc(a.x, a.y, b.x, b.y, pl.bulges[i]).r);
        }
        if (smallest * 1.000000001 >= pl.constantWidth / 2)
            if (auto o = mitredOutline(polylinePoints(ctx, pl.vertices, pl.bulges, pl.closed), pl.closed,
                                       pl.constantWidth))
                return fillOf(*o);
    }
    int64_t segs = pl.closed ? n : n - 1;
    for (int64_t i = 0; i < segs; ++i) {
        const geom::Point2 &S = pl.vertices[i], &E = pl.vertices[(i + 1) % n];
        double bulge = i < pl.bulges.size() ? pl.bulges[i] : 0.0;
        auto [w0, w1] = segmentWidths(i, pl.constantWidth, pl.widths);
        if (!(w0 > 0) && !(w1 > 0)) {
            rt::List<double> pts;
            bulgeSegmentPoints(ctx, pts, S.x, S.y, E.x, E.y, bulge, true);
            strokePath(ctx, out, pts, false, props);
            continue;
        }
        DisplayItem it = propsItem(Fill, props.color, props.lineweight, props.opacity);
        it.closed = true;
        if (std::fabs(bulge) < 0.000000000001) {
            double dx = E.x - S.x, dy = E.y - S.y, len = std::hypot(dx, dy);
            if (len < 0.000000001) dx = dy = 0;
            else dx /= len, dy /= len;
            double nx = -dy, ny = dx;
            it.points = {S.x + nx * w0 / 2, S.y + ny * w0 / 2, E.x + nx * w1 / 2, E.y + ny * w1 / 2,
                         E.x - nx * w1 / 2, E.y - ny * w1 / 2, S.x - nx * w0 / 2, S.y - ny * w0 / 2};
        } else {
            BulgeArc a = bulgeArc(S.x, S.y, E.x, E.y, bulge);
            int64_t cnt = arcSegmentCount(a.r + std::max(w0, w1), a.sweep, chordTolerance(ctx, a.r));
            rt::List<double> inner;
            for (int64_t k = 0; k <= cnt; ++k) {
                double f = double(k) / double(cnt), ang = a.start + a.sweep * f, h = (w0 + f * (w1 - w0)) / 2;
                pushPoint(it.points, a.cx + (a.r + h) * std::cos(ang), a.cy + (a.r + h) * std::sin(ang));
                double ri = std::max(a.r - h, 0.0);
                pushPoint(inner, a.cx + ri * std::cos(ang), a.cy + ri * std::sin(ang));
            }
            for (int64_t k = inner.size() / 2 - 1; k >= 0; --k) pushPoint(it.points, inner[2 * k], inner[2 * k + 1]);
        }
        out.push(std::move(it));
    }
}

void lwpolylineItems(const RenderContext& ctx, rt::List<DisplayItem>& out, const core::PolylineData& pl,
                     const ResolvedProps& props, bool linetypeGeneration) {
    int64_t n = pl.vertices.size();
    if (n < 2) return;
    bool hasWidth = pl.constantWidth > 0;
    for (double w : pl.widths)
        if (w > 0) hasWidth = true;
    if (!hasWidth) {
        if (props.dashes.empty() || linetypeGeneration) {
            strokePath(ctx, out, polylinePoints(ctx, pl.vertices, pl.bulges, pl.closed), pl.closed, props);
            return;
        }
        // The pattern restarts at every vertex.
        double pattern = patternLength(props.dashes, props.ltscale);
        rt::List<rt::List<double>> pieces;
        int64_t segs = pl.closed ? n : n - 1;
        for (int64_t i = 0; i < segs; ++i) {
            const geom::Point2 &S = pl.vertices[i], &E = pl.vertices[(i + 1) % n];
            rt::List<double> pts;
            bulgeSegmentPoints(ctx, pts, S.x, S.y, E.x, E.y, i < pl.bulges.size() ? pl.bulges[i] : 0.0, true);
            if (drawnContinuous(ctx, pathLength(pts, false), pattern))
                pieces.push(pts);
            else
                for (const auto& piece : geom::dashPolyline(pts, false, props.dashes, props.ltscale))
                    pieces.push(piece);
        }
        mergePieces(out, pieces, props.color, props.lineweight, props.opacity);
        return;
    }
    if (ctx.fillMode) {
        if (props.dashes.empty())
            widePolylineItems(ctx, out, pl, props);
        else
            dashedWidePolylineItems(ctx, out, pl, props, linetypeGeneration);
        return;
    }
    rt::List<DisplayItem> collected;
    widePolylineItems(ctx, collected, pl, props);
    for (const DisplayItem& it : collected) {
        if (it.kind == Fill && !it.breaks.empty()) {
            int64_t from = 0;
            int64_t vertices = it.points.size() / 2;
            for (int64_t k = 0; k <= it.breaks.size(); ++k) {
                int64_t to = k < it.breaks.size() ? it.breaks[k] : vertices;
                DisplayItem ring = propsItem(Stroke, it.color, it.lineweight, it.opacity);
                ring.points = it.points.slice(2 * from, 2 * to);
                ring.closed = true;
                if (ring.points.size() >= 4) out.push(std::move(ring));
                from = to;
            }
        } else {
            DisplayItem s = it;
            s.kind = Stroke;
            out.push(std::move(s));
        }
    }
}

void solidItems(const RenderContext& ctx, rt::List<DisplayItem>& out, const rt::List<geom::Point2>& c,
                const ResolvedProps& props) {
    if (c.size() < 3) return;
    rt::List<double> poly{c[0].x, c[0].y, c[1].x, c[1].y};
    if (c.size() >= 4) {
        pushPoint(poly, c[3].x, c[3].y);
        if (std::hypot(c[2].x - c[3].x, c[2].y - c[3].y) > 0.000000000001) pushPoint(poly, c[2].x, c[2].y);
    } else {
        pushPoint(poly, c[2].x, c[2].y);
    }
    if (ctx.fillMode) {
        DisplayItem it = propsItem(Fill, props.color, props.lineweight, props.opacity);
        it.points = std::move(poly);
        it.closed = true;
        out.push(std::move(it));
    } else {
        strokePath(ctx, out, poly, true, props);
    }
}

// ---- the per-kind dispatch ----------------------------------------------------------------------

namespace {

void insertEntity(RenderContext& ctx, const core::Entity& e, const InheritedProps& inherited,
                  bool ignoreLayerState, const ResolvedProps& props, rt::List<DisplayItem>& out) {
    if (!e.visible) return;
    const core::InsertData* ins = core::payloadIf<core::InsertData>(e);
    if (!ins) return;
    bool contentVisible = true;
    if (ignoreLayerState) {
        contentVisible = true;
    } else if (!inherited.topLevel && e.layer == "0"_s) {
        contentVisible = inherited.visible;
    } else if (auto ld = layerDisplay(ctx, e.layer)) {
        if (auto layer = core::getLayer(ctx.drawing, e.layer)) {
            rt::Str lower = layer->name.lowercased();
            if (layer->frozen) return;
            if (ctx.options.plotting && (!layer->plot || lower == "defpoints"_s)) return;
            if (ctx.options.frozenLayers.contains(lower)) return;
        }
        contentVisible = ld->visible;
    }
    insertItems(ctx, out, e, *ins, props, contentVisible, ignoreLayerState);
}

} // namespace

void entityItems(RenderContext& ctx, const core::Entity& e, const InheritedProps& inherited, bool ignoreLayerState,
                 rt::List<DisplayItem>& out) {
    using K = core::EntityKind;
    ResolvedProps p = resolveProps(ctx, e, inherited, ignoreLayerState);
    if (e.kind() == K::INSERT) return insertEntity(ctx, e, inherited, ignoreLayerState, p, out);
    if (!p.visible) return;
    switch (e.kind()) {
    case K::LINE: {
        const auto& l = core::payloadOf<core::LineData>(e);
        strokePath(ctx, out, {l.startX, l.startY, l.endX, l.endY}, false, p);
        break;
    }
    case K::RAY:
    case K::XLINE: {
        const core::RayData* r = core::payloadIf<core::RayData>(e);
        if (!r) break;
        double len = std::hypot(r->dirX, r->dirY);
        double ux = 0, uy = 0;
        if (len >= 1e-9 && std::isfinite(len)) ux = r->dirX / len, uy = r->dirY / len;
        double L = ctx.rayLength;
        if (e.kind() == K::RAY)
            out.push(lineItem(r->baseX, r->baseY, r->baseX + L * ux, r->baseY + L * uy, p.color, p.lineweight,
                              p.opacity));
        else
            out.push(lineItem(r->baseX - L * ux, r->baseY - L * uy, r->baseX + L * ux, r->baseY + L * uy, p.color,
                              p.lineweight, p.opacity));
        break;
    }
    case K::LWPOLYLINE:
        if (auto* pl = core::payloadIf<core::PolylineData>(e)) lwpolylineItems(ctx, out, *pl, p, e.linetypeGeneration);
        break;
    case K::CIRCLE: {
        const auto& c = core::payloadOf<core::CircleData>(e);
        if (!(c.radius > 0)) break;
        int64_t n = std::max<int64_t>(arcSegmentCount(c.radius, kTwoPi, chordTolerance(ctx, c.radius)), 8);
        strokePath(ctx, out, circlePoints(c.centerX, c.centerY, c.radius, n), true, p);
        break;
    }
    case K::ARC: {
        const core::ArcData* a = core::payloadIf<core::ArcData>(e);
        if (!a || !(a->radius > 0)) break;
        double d = a->endAngle - a->startAngle;
        double s = d - std::floor(d / kTwoPi) * kTwoPi;
        if (s >= kTwoPi) s -= kTwoPi;
        if (!(s >= 0)) s = 0;
        if (s < 0.000000000001) s = kTwoPi;
        int64_t n = arcSegmentCount(a->radius, s, chordTolerance(ctx, a->radius));
        rt::List<double> pts;
        arcPoints(pts, a->centerX, a->centerY, a->radius, a->startAngle, s, n);
        strokePath(ctx, out, pts, false, p);
        break;
    }
    case K::ELLIPSE:
        if (auto* el = core::payloadIf<core::EllipseData>(e)) {
            bool full = false;
            rt::List<double> pts = ellipsePoints(ctx, e, *el, full);
            strokePath(ctx, out, pts, full, p);
        }
        break;
    case K::POINT: {
        int64_t pdmode = ctx.drawing.header.pointMode;
        if ((pdmode & 7) == 1 && !(pdmode & 32) && !(pdmode & 64)) break;
        const auto& pt = core::payloadOf<core::PointData>(e);
        DisplayItem it = propsItem(Point, p.color, p.lineweight, p.opacity);
        it.points = {pt.x, pt.y};
        it.x = pt.x;
        it.y = pt.y;
        out.push(std::move(it));
        break;
    }
    case K::SPLINE:
        if (auto* s = core::payloadIf<core::SplineData>(e)) strokePath(ctx, out, splinePoints(ctx, e, *s), s->closed, p);
        break;
    case K::SOLID:
        if (auto* s = core::payloadIf<core::SolidData>(e)) solidItems(ctx, out, s->corners, p);
        break;
    case K::WIPEOUT:
        if (auto* w = core::payloadIf<core::WipeoutData>(e)) {
            if (w->boundary.size() <= 2) break;
            DisplayItem it = propsItem(BackgroundFill, p.color, p.lineweight, p.opacity);
            for (const geom::Point2& v : w->boundary) pushPoint(it.points, v.x, v.y);
            it.closed = true;
            out.push(it);
            if (ctx.options.showWipeoutFrame) {
                DisplayItem frame = propsItem(Stroke, p.color, p.lineweight, p.opacity);
                frame.points = it.points;
                frame.closed = true;
                out.push(std::move(frame));
            }
        }
        break;
    case K::VIEWPORT:
        if (auto* v = core::payloadIf<core::ViewportData>(e)) {
            if (v->id == 1 || v->clipBoundary != 0 || !(v->width > 0) || !(v->height > 0)) break;
            double cx = v->centerX, cy = v->centerY, w = v->width / 2, h = v->height / 2;
            strokePath(ctx, out, {cx - w, cy - h, cx + w, cy - h, cx + w, cy + h, cx - w, cy + h}, true, p);
        }
        break;
    case K::TEXT:
    case K::ATTDEF:
        singleLineTextItems(ctx, out, e, p, inherited);
        break;
    case K::MTEXT:
        if (auto* m = core::payloadIf<core::MTextData>(e)) mtextItems(ctx, out, e, *m, p, inherited);
        break;
    case K::DIMENSION:
    case K::LEADER:
    case K::MULTILEADER:
    case K::TOLERANCE:
        annotationItems(ctx, e, p, ignoreLayerState, out);
        break;
    case K::HATCH:
        if (auto* h = core::payloadIf<core::HatchData>(e)) hatchItems(ctx, out, *h, p);
        break;
    case K::IMAGE:
        if (auto* im = core::payloadIf<core::ImageData>(e)) imageItems(ctx, out, *im, p);
        break;
    case K::TABLE:
    case K::MLINE:
        generatedItems(ctx, e, p, ignoreLayerState, out);
        break;
    case K::REGION:
        regionItems(ctx, e, inherited, ignoreLayerState, out);
        break;
    default:
        break;
    }
}

} // namespace zed::render
