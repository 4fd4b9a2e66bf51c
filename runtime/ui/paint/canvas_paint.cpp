// Canvas paths, shapes and paints: the colour rule and table, rectangles, circles, arcs and
// polylines, fills, strokes, gradients and clips.
#include "ui/paint/canvas.hpp"

#include "ui/host/services.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

namespace {

// The colour table as ARGB, light row then dark row; 0..17 are the theme colours.
constexpr uint32_t kColorTable[kColorTableSize][2] = {
    {0xFF1D1D1F, 0xFFF5F5F7}, {0xFF6E6E73, 0xFF98989D}, {0xFF8E8E93, 0xFF8E8E93}, {0xFFFF3B30, 0xFFFF453A},
    {0xFFFF9500, 0xFFFF9F0A}, {0xFFFFCC00, 0xFFFFD60A}, {0xFF34C759, 0xFF30D158}, {0xFF007AFF, 0xFF0A84FF},
    {0xFFAF52DE, 0xFFBF5AF2}, {0xFFFF2D55, 0xFFFF375F}, {0xFFFFFFFF, 0xFFFFFFFF}, {0xFF000000, 0xFF000000},
    {0x00000000, 0x00000000}, {0xFFE5E5EA, 0xFF3A3A3C}, {0xFFF3F3F6, 0xFF252527}, {0xFFD6E4FC, 0xFF223E68},
    {0xFFD8D8DE, 0xFF3E3E42}, {0xFFFFFFFF, 0xFF1C1C1E}, {0xFF007AFF, 0xFF0A84FF}, {0xFFE8E8ED, 0xFF3A3A3C},
    {0xFFDDDDE3, 0xFF48484A}, {0xFFCDCDD4, 0xFF5C5C60}, {0xFFFFFFFF, 0xFF28282A}, {0xFFC7C7CC, 0xFF4C4C50},
    {0xFFA0A0A6, 0xFF6E6E73}, {0xFF34C759, 0xFF30D158}, {0xFFFFFFFF, 0xFF636366}, {0xFFB3D7FF, 0xFF335C8F},
    {0xFFF5F5F7, 0xFF222224}, {0xFFA0A0A6, 0xFF6E6E73}, {0xFFFFEBEB, 0xFF4A2222}, {0xFFFF3B30, 0xFFFF453A},
    {0xFFFFF4B3, 0xFF544814}, {0xFFFFFFFF, 0xFF2C2C2E}, {0x4C000000, 0x5AFFFFFF}, {0xFF9B2393, 0xFFFC5FA3},
    {0xFFC41A16, 0xFFFC6A5D}, {0xFF1C00CF, 0xFFD0BF69}, {0xFF5D6C79, 0xFF7F8C98}, {0xFF0B4F79, 0xFF5DD8FF},
    {0xFF326D74, 0xFF67B7A4}, {0xFF3900A0, 0xFFB281EB},
};

constexpr std::string_view kThemeNames[18] = {
    "primary", "secondary", "gray",  "red",   "orange",    "yellow",  "green",     "blue",      "purple",
    "pink",    "white",     "black", "clear", "lightGray", "sidebar", "highlight", "separator", "background",
};

uint8_t clampChannel(int64_t v) {
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

// The largest angle one cubic segment may span on a circle of this radius while staying within 0.1
// of the true arc (the error of a cubic quarter circle is about 2.7e-4 of the radius and grows with
// the sixth power of the angle).
double maxSegmentAngle(double radius) {
    constexpr double quarter = std::numbers::pi / 2;
    if (radius <= 0.1 / 2.7e-4) return quarter;
    return quarter * std::pow(0.1 / (radius * 2.7e-4), 1.0 / 6.0);
}

// The open-subpath test of the path operations.
bool pathOpen(const CanvasPath& path) {
    return !path.empty() && path.back().kind != PathKind::Close;
}

CanvasPoint lastPoint(const CanvasPath& path) {
    const PathElement& e = path.back();
    switch (e.kind) {
    case PathKind::Quad:
        return {e.x1, e.y1};
    case PathKind::Cubic:
        return {e.x2, e.y2};
    default:
        return {e.x0, e.y0};
    }
}

// The rectangle normalised and the radius limited to half the smaller side.
struct NormalRect {
    double left, top, right, bottom, radius;
};
NormalRect normalise(double x, double y, double width, double height, double radius) {
    NormalRect r{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width),
                 std::max(y, y + height), 0};
    r.radius = std::min(radius, std::min(r.right - r.left, r.bottom - r.top) / 2);
    if (!(r.radius > 0)) r.radius = 0;
    return r;
}

void appendPlainRect(CanvasPath& out, const Affine2D& m, double x0, double y0, double x1, double y1) {
    CanvasPoint a = affineApply(m, x0, y0), b = affineApply(m, x1, y0), c = affineApply(m, x1, y1),
                d = affineApply(m, x0, y1);
    out.push(PathElement::move(a.x, a.y));
    out.push(PathElement::line(b.x, b.y));
    out.push(PathElement::line(c.x, c.y));
    out.push(PathElement::line(d.x, d.y));
    out.push(PathElement::close());
}

CanvasState* canvas() {
    return ui_canvas_current();
}

StrokeStyle roundStyle(double width) {
    StrokeStyle s;
    s.width = width;
    s.join = kJoinRound;
    s.miterLimit = 4;
    s.startCap = kCapRound;
    s.endCap = kCapRound;
    return s;
}

// ---- polylines ----

struct ClipBox {
    double left, top, right, bottom;
};

// Sutherland-Hodgman against one edge; `inside` and `cross` describe the edge.
template <class Inside, class Cross>
void clipEdge(const std::vector<CanvasPoint>& in, std::vector<CanvasPoint>& out, Inside inside, Cross cross) {
    out.clear();
    size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const CanvasPoint& cur = in[i];
        const CanvasPoint& prev = in[(i + n - 1) % n];
        bool curIn = inside(cur), prevIn = inside(prev);
        if (curIn) {
            if (!prevIn) out.push_back(cross(prev, cur));
            out.push_back(cur);
        } else if (prevIn) {
            out.push_back(cross(prev, cur));
        }
    }
}

void clipPolygon(std::vector<CanvasPoint>& points, std::vector<CanvasPoint>& scratch, const ClipBox& box) {
    auto atX = [](const CanvasPoint& a, const CanvasPoint& b, double x) {
        double t = (x - a.x) / (b.x - a.x);
        return CanvasPoint{x, a.y + t * (b.y - a.y)};
    };
    auto atY = [](const CanvasPoint& a, const CanvasPoint& b, double y) {
        double t = (y - a.y) / (b.y - a.y);
        return CanvasPoint{a.x + t * (b.x - a.x), y};
    };
    clipEdge(
        points, scratch, [&](const CanvasPoint& p) { return p.x >= box.left; },
        [&](const CanvasPoint& a, const CanvasPoint& b) { return atX(a, b, box.left); });
    clipEdge(
        scratch, points, [&](const CanvasPoint& p) { return p.x <= box.right; },
        [&](const CanvasPoint& a, const CanvasPoint& b) { return atX(a, b, box.right); });
    clipEdge(
        points, scratch, [&](const CanvasPoint& p) { return p.y >= box.top; },
        [&](const CanvasPoint& a, const CanvasPoint& b) { return atY(a, b, box.top); });
    clipEdge(
        scratch, points, [&](const CanvasPoint& p) { return p.y <= box.bottom; },
        [&](const CanvasPoint& a, const CanvasPoint& b) { return atY(a, b, box.bottom); });
}

// Liang-Barsky: the visible part of the segment a-b, or false.
bool clipSegment(CanvasPoint a, CanvasPoint b, const ClipBox& box, CanvasPoint& outA, CanvasPoint& outB) {
    double t0 = 0, t1 = 1;
    double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.left, box.right - a.x, a.y - box.top, box.bottom - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double r = q[i] / p[i];
        if (p[i] < 0) {
            if (r > t1) return false;
            if (r > t0) t0 = r;
        } else {
            if (r < t0) return false;
            if (r < t1) t1 = r;
        }
    }
    outA = t0 > 0 ? CanvasPoint{a.x + t0 * dx, a.y + t0 * dy} : a;
    outB = t1 < 1 ? CanvasPoint{a.x + t1 * dx, a.y + t1 * dy} : b;
    return true;
}

// Appends one run of points as a subpath, dropping points within 0.25 of the last one kept
// (except the run's last point).
void appendRun(CanvasPath& path, const CanvasPoint* points, size_t count, bool closed) {
    if (count == 0) return;
    path.push(PathElement::move(points[0].x, points[0].y));
    CanvasPoint last = points[0];
    for (size_t i = 1; i < count; ++i) {
        const CanvasPoint& p = points[i];
        bool isLast = i + 1 == count;
        if (!isLast && std::fabs(p.x - last.x) < 0.25 && std::fabs(p.y - last.y) < 0.25) continue;
        path.push(PathElement::line(p.x, p.y));
        last = p;
    }
    if (closed) path.push(PathElement::close());
}

// Gradient stops from resolved colours and the caller's positions.
rt::List<GradientStop> gradientStops(const rt::List<Rgba8>& colors, const rt::List<double>& positions) {
    rt::List<GradientStop> stops;
    int64_t n = colors.size();
    if (n == 1) {
        stops.push({0.0f, colors[0]});
        stops.push({1.0f, colors[0]});
        return stops;
    }
    bool usePositions = positions.size() == n;
    if (usePositions)
        for (double p : positions)
            if (!std::isfinite(p)) usePositions = false;
    double previous = 0;
    for (int64_t i = 0; i < n; ++i) {
        double pos;
        if (usePositions) {
            pos = std::clamp(positions[i], previous, 1.0);
            previous = pos;
        } else {
            pos = static_cast<double>(i) / static_cast<double>(n - 1);
        }
        stops.push({static_cast<float>(pos), colors[i]});
    }
    return stops;
}

void fillGradient(GradientBrush brush, const Affine2D& origin, const rt::List<CanvasColor>& colors,
                  const rt::List<double>& positions, bool evenOdd) {
    CanvasState* s = canvas();
    if (!s || s->path.empty()) return;
    rt::List<Rgba8> resolved = ui_color_list(colors);
    if (resolved.empty()) return;
    brush.stops = gradientStops(resolved, positions);
    ui_canvas_append(CanvasCommand{CanvasCommand::FillGradient{
        s->path, std::move(brush), affineThen(origin, s->transform), Affine2D(), uint8_t(evenOdd ? 1 : 0)}});
}

} // namespace

// ---- colours ----

Rgba8 ui_color_table(int index, bool dark) {
    index = std::clamp(index, 0, kColorTableSize - 1);
    uint32_t argb = kColorTable[index][dark ? 1 : 0];
    return {uint8_t((argb >> 16) & 0xFF), uint8_t((argb >> 8) & 0xFF), uint8_t(argb & 0xFF),
            uint8_t(argb >> 24)};
}

std::string_view ui_theme_color_name(int index) {
    if (index < 0 || index >= 18) return {};
    return kThemeNames[index];
}

Rgba8 ui_color_resolve(const CanvasColor& color) {
    if (color.tag == 18 || color.tag == 19) {
        if (!color.hasRecord) return {};
        Rgba8 out{clampChannel(color.red), clampChannel(color.green), clampChannel(color.blue), 255};
        if (color.tag == 19) {
            double o = color.opacity;
            if (std::isnan(o)) {
                out.a = 0;
            } else {
                double a = std::round(std::clamp(o, 0.0, 1.0) * 255.0);
                out.a = static_cast<uint8_t>(std::clamp(a, 0.0, 255.0));
            }
        }
        return out;
    }
    return ui_color_table(std::clamp(color.tag, 0, 17), svc::ui_is_dark());
}

rt::List<Rgba8> ui_color_list(const rt::List<CanvasColor>& colors) {
    rt::List<Rgba8> out = rt::List<Rgba8>::withCapacity(colors.size());
    for (const CanvasColor& c : colors)
        out.push(ui_color_resolve(c));
    return out;
}

// ---- curves ----

void appendArc(CanvasPath& out, const Affine2D& m, double cx, double cy, double radius, double start,
               double sweep, ArcStart how) {
    if (how != ArcStart::Continue) {
        CanvasPoint p0 = affineApply(m, cx + radius * std::cos(start), cy + radius * std::sin(start));
        bool line = how == ArcStart::Join && pathOpen(out);
        out.push(line ? PathElement::line(p0.x, p0.y) : PathElement::move(p0.x, p0.y));
    }
    // A sweep of many turns retraces the same circle; beyond a few turns the extra ones add
    // nothing but segments, so very large sweeps keep only their last turns.
    constexpr double kMaxSweep = 8 * std::numbers::pi;
    if (std::fabs(sweep) > kMaxSweep) {
        double rest = std::fmod(std::fabs(sweep), 2 * std::numbers::pi);
        double kept = kMaxSweep - 2 * std::numbers::pi + rest;
        start = start + sweep - std::copysign(kept, sweep);
        sweep = std::copysign(kept, sweep);
    }
    if (sweep == 0) return;
    // The tolerance asks for ever more segments as the radius grows; past a few thousand a segment
    // is far below a device pixel of any sane view, so the count is capped before it becomes an
    // integer (a huge or infinite radius would otherwise exhaust memory or overflow the conversion).
    constexpr double kMaxSegments = 4096;
    double wanted = std::ceil(std::fabs(sweep) / maxSegmentAngle(radius) - 1e-9);
    int segments = std::isnan(wanted) ? 1 : static_cast<int>(std::clamp(wanted, 1.0, kMaxSegments));
    double step = sweep / segments;
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double a0 = start;
    for (int i = 0; i < segments; ++i) {
        double a1 = (i + 1 == segments) ? start + sweep : a0 + step;
        double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        double x0 = cx + radius * c0, y0 = cy + radius * s0;
        double x3 = cx + radius * c1, y3 = cy + radius * s1;
        CanvasPoint q1 = affineApply(m, x0 - k * radius * s0, y0 + k * radius * c0);
        CanvasPoint q2 = affineApply(m, x3 + k * radius * s1, y3 - k * radius * c1);
        CanvasPoint q3 = affineApply(m, x3, y3);
        out.push(PathElement::cubic(q1.x, q1.y, q2.x, q2.y, q3.x, q3.y));
        a0 = a1;
    }
}

void appendRoundedRect(CanvasPath& out, const Affine2D& m, double left, double top, double right,
                       double bottom, double radius) {
    if (!(radius > 0)) {
        appendPlainRect(out, m, left, top, right, bottom);
        return;
    }
    constexpr double pi = std::numbers::pi;
    auto lineTo = [&](double x, double y) {
        CanvasPoint p = affineApply(m, x, y);
        CanvasPoint last = lastPoint(out);
        if (p.x != last.x || p.y != last.y) out.push(PathElement::line(p.x, p.y));
    };
    CanvasPoint start = affineApply(m, left + radius, top);
    out.push(PathElement::move(start.x, start.y));
    lineTo(right - radius, top);
    appendArc(out, m, right - radius, top + radius, radius, -pi / 2, pi / 2, ArcStart::Continue);
    lineTo(right, bottom - radius);
    appendArc(out, m, right - radius, bottom - radius, radius, 0, pi / 2, ArcStart::Continue);
    lineTo(left + radius, bottom);
    appendArc(out, m, left + radius, bottom - radius, radius, pi / 2, pi / 2, ArcStart::Continue);
    lineTo(left, top + radius);
    appendArc(out, m, left + radius, top + radius, radius, pi, pi / 2, ArcStart::Continue);
    out.push(PathElement::close());
}

// ---- path building ----

void ui_canvas_add_rect(double x, double y, double width, double height, double radius) {
    CanvasState* s = canvas();
    if (!s) return;
    if (radius > 0) {
        NormalRect r = normalise(x, y, width, height, radius);
        appendRoundedRect(s->path, s->transform, r.left, r.top, r.right, r.bottom, r.radius);
    } else {
        appendPlainRect(s->path, s->transform, x, y, x + width, y + height);
    }
}

void ui_canvas_add_circle(double cx, double cy, double radius) {
    CanvasState* s = canvas();
    if (!s) return;
    if (!(radius > 0)) radius = 0;
    if (!std::isfinite(radius)) return;
    appendArc(s->path, s->transform, cx, cy, radius, 0, 2 * std::numbers::pi, ArcStart::Move);
    s->path.push(PathElement::close());
}

void ui_canvas_add_arc(double cx, double cy, double radius, double startAngle, double endAngle) {
    CanvasState* s = canvas();
    if (!s) return;
    if (!(radius > 0)) radius = 0;
    double sweep = endAngle - startAngle;
    if (!std::isfinite(radius) || !std::isfinite(startAngle) || !std::isfinite(sweep)) return;
    appendArc(s->path, s->transform, cx, cy, radius, startAngle, sweep, ArcStart::Join);
}

void ui_canvas_add_polyline(const rt::List<double>& coordinates, bool closed) {
    CanvasState* s = canvas();
    if (!s || coordinates.size() < 2) return;
    std::vector<CanvasPoint>& pts = s->scratchPoints;
    pts.clear();
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    int64_t pairs = coordinates.size() / 2;
    const double* c = coordinates.begin();
    for (int64_t i = 0; i < pairs; ++i) {
        CanvasPoint p = affineApply(s->transform, c[2 * i], c[2 * i + 1]);
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        pts.push_back(p);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    double w = s->pageWidth, h = s->pageHeight;
    if (pts.empty() || maxX < -256 || maxY < -256 || minX > w + 256 || minY > h + 256) return;

    bool huge = minX < -100000 || minY < -100000 || maxX > w + 100000 || maxY > h + 100000;
    if (!huge) {
        appendRun(s->path, pts.data(), pts.size(), closed);
        return;
    }
    ClipBox box{-1024, -1024, w + 1024, h + 1024};
    std::vector<CanvasPoint>& clipped = s->scratchClipped;
    if (closed) {
        clipPolygon(pts, clipped, box);
        if (!pts.empty()) appendRun(s->path, pts.data(), pts.size(), true);
        return;
    }
    clipped.clear();
    auto flush = [&] {
        if (clipped.size() >= 2) appendRun(s->path, clipped.data(), clipped.size(), false);
        clipped.clear();
    };
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        CanvasPoint a, b;
        if (!clipSegment(pts[i], pts[i + 1], box, a, b)) {
            flush();
            continue;
        }
        if (clipped.empty() || !(clipped.back() == a)) {
            flush();
            clipped.push_back(a);
        }
        clipped.push_back(b);
    }
    flush();
}

// ---- painting ----

void ui_canvas_fill_path(const CanvasColor& color, bool evenOdd) {
    CanvasState* s = canvas();
    if (!s || s->path.empty()) return;
    ui_canvas_append(CanvasCommand{
        CanvasCommand::Fill{s->path, Affine2D(), ui_color_resolve(color), uint8_t(evenOdd ? 1 : 0)}});
}

void ui_canvas_fill_rect(double x, double y, double width, double height, const CanvasColor& color,
                         double radius) {
    CanvasState* s = canvas();
    if (!s) return;
    NormalRect r = normalise(x, y, width, height, std::max(radius, 0.0));
    CanvasPath path;
    appendRoundedRect(path, s->transform, r.left, r.top, r.right, r.bottom, r.radius);
    ui_canvas_append(
        CanvasCommand{CanvasCommand::Fill{std::move(path), Affine2D(), ui_color_resolve(color), 0}});
}

void ui_canvas_stroke_path(const CanvasColor& color, double width, const rt::List<double>& dashes) {
    CanvasState* s = canvas();
    if (!s || !(width > 0) || s->path.empty()) return;
    rt::List<double> kept;
    for (double d : dashes) {
        double v = d * s->lineScale;
        if (std::isfinite(v) && v > 0) kept.push(v);
    }
    StrokeStyle style = roundStyle(std::max(width * s->lineScale, 0.0));
    if (!kept.empty()) {
        style.dashes = std::move(kept);
        style.startCap = kCapButt;
        style.endCap = kCapButt;
    }
    ui_canvas_append(
        CanvasCommand{CanvasCommand::Stroke{std::move(style), s->path, Affine2D(), ui_color_resolve(color)}});
}

void ui_canvas_stroke_rect(double x, double y, double width, double height, const CanvasColor& color,
                           double lineWidth, double radius) {
    CanvasState* s = canvas();
    if (!s || !(lineWidth > 0)) return;
    NormalRect r = normalise(x, y, width, height, std::max(radius, 0.0));
    CanvasPath path;
    appendRoundedRect(path, s->transform, r.left, r.top, r.right, r.bottom, r.radius);
    StrokeStyle style = roundStyle(lineWidth * s->lineScale);
    style.join = kJoinMiter;
    ui_canvas_append(CanvasCommand{
        CanvasCommand::Stroke{std::move(style), std::move(path), Affine2D(), ui_color_resolve(color)}});
}

void ui_canvas_line(double x1, double y1, double x2, double y2, const CanvasColor& color, double width) {
    CanvasState* s = canvas();
    if (!s || !(width > 0)) return;
    CanvasPoint a = affineApply(s->transform, x1, y1), b = affineApply(s->transform, x2, y2);
    CanvasPath path = CanvasPath::withCapacity(2);
    path.push(PathElement::move(a.x, a.y));
    path.push(PathElement::line(b.x, b.y));
    ui_canvas_append(CanvasCommand{CanvasCommand::Stroke{roundStyle(width * s->lineScale), std::move(path),
                                                         Affine2D(), ui_color_resolve(color)}});
}

void ui_canvas_fill_linear_gradient(double x0, double y0, double x1, double y1,
                                    const rt::List<CanvasColor>& colors, const rt::List<double>& positions,
                                    bool evenOdd) {
    GradientBrush brush;
    brush.kind = GradientKind::Linear;
    brush.x1 = x1 - x0;
    brush.y1 = y1 - y0;
    fillGradient(std::move(brush), Affine2D::translation(x0, y0), colors, positions, evenOdd);
}

void ui_canvas_fill_radial_gradient(double cx, double cy, double radius, const rt::List<CanvasColor>& colors,
                                    const rt::List<double>& positions, bool evenOdd) {
    GradientBrush brush;
    brush.kind = GradientKind::Radial;
    brush.radius = std::max(radius, 0.0);
    fillGradient(std::move(brush), Affine2D::translation(cx, cy), colors, positions, evenOdd);
}

void ui_canvas_clip_rect(double x, double y, double width, double height) {
    CanvasState* s = canvas();
    if (!s) return;
    CanvasPath mask;
    appendPlainRect(mask, s->transform, x, y, x + width, y + height);
    ui_canvas_append(
        CanvasCommand{CanvasCommand::PushLayer{std::move(mask), Affine2D(), 1.0f, 0, kBlendNormal}});
    ++s->openLayers;
}

void ui_canvas_clip_path(bool evenOdd) {
    CanvasState* s = canvas();
    if (!s) return;
    ui_canvas_append(CanvasCommand{
        CanvasCommand::PushLayer{s->path, Affine2D(), 1.0f, uint8_t(evenOdd ? 1 : 0), kBlendNormal}});
    ++s->openLayers;
}

} // namespace ui
