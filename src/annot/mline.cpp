// MLINE geometry: element paths with mitred vertices, gap pieces, joints, caps and fill.
#include "annot/mline.hpp"

#include "geom/vec.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zed::annot {

namespace {

constexpr double kTol = 1e-9;

Point2 leftNormal(Point2 v) { return Point2{-v.y, v.x}; }

core::Entity generated(core::Color color, const rt::Str& linetype) {
    core::Entity e;
    e.layer = "0"_s;
    e.color = color;
    e.linetype = linetype;
    e.lineweight = -2;
    e.linetypeScale = 1.0;
    e.transparency = -1;
    e.visible = true;
    return e;
}


void pushLine(rt::List<core::Entity>& out, Point2 a, Point2 b, core::Color color, const rt::Str& linetype) {
    if (!(std::hypot(b.x - a.x, b.y - a.y) >= kTol)) return;
    core::Entity e = generated(color, linetype);
    core::setPayload(e, core::LineData{a.x, a.y, b.x, b.y});
    out.push(std::move(e));
}

} // namespace

MlineArgs mlineArgsOf(const core::Drawing& d, const core::MLineData& m, bool fill) {
    MlineArgs a;
    a.vertices = m.vertices;
    a.styleName = m.style;
    a.justification = m.justification;
    a.scale = m.scale;
    a.closed = m.closed;
    a.suppressStartCaps = m.suppressStartCaps;
    a.suppressEndCaps = m.suppressEndCaps;
    a.fill = fill;
    int64_t elements = mlineStyleOrDefault(d, m.style).elements.size();
    if (elements > 0 && !m.elementParams.empty()) {
        for (int64_t k = 0; k < m.vertices.size(); ++k) {
            rt::List<rt::List<double>> perElement;
            for (int64_t j = 0; j < elements; ++j) {
                int64_t i = k * elements + j;
                perElement.push(i < m.elementParams.size() ? m.elementParams[i] : rt::List<double>{});
            }
            a.gaps.push(perElement);
        }
    }
    return a;
}

core::MLineStyle mlineStyleOrDefault(const core::Drawing& d, const rt::Str& name) {
    rt::Str lower = name.lowercased();
    for (const core::MLineStyle& s : d.mlineStyles)
        if (s.name.lowercased() == lower) return s;
    for (const core::MLineStyle& s : d.mlineStyles)
        if (s.name.lowercased() == "standard"_s) return s;
    core::MLineStyle s;
    s.name = "STANDARD"_s;
    s.elements = {core::MLineElement{0.5, core::Color::byLayer(), "BYLAYER"_s},
                  core::MLineElement{-0.5, core::Color::byLayer(), "BYLAYER"_s}};
    s.startAngle = s.endAngle = std::numbers::pi / 2;
    return s;
}

rt::List<double> mlineOffsets(const core::Drawing& d, const rt::Str& styleName, int64_t justification, double scale) {
    core::MLineStyle s = mlineStyleOrDefault(d, styleName);
    rt::List<double> out;
    if (s.elements.empty()) return out;
    double ref = 0.0;
    if (justification != 1) {
        ref = s.elements[0].offset;
        for (const core::MLineElement& e : s.elements)
            ref = justification == 2 ? std::min(ref, e.offset) : std::max(ref, e.offset);
    }
    for (const core::MLineElement& e : s.elements) out.push((e.offset - ref) * scale);
    return out;
}

Point2 mlineSegmentDir(const rt::List<Point2>& v, bool closed, int64_t i) {
    int64_t n = v.size();
    int64_t m = closed ? n : n - 1;
    if (m < 1) return Point2{1, 0};
    auto dirOf = [&](int64_t k) -> std::optional<Point2> {
        Point2 a = v[k], b = v[(k + 1) % n];
        double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        if (!(len > kTol)) return std::nullopt;
        return Point2{dx / len, dy / len};
    };
    int64_t start = ((i % m) + m) % m;
    for (int64_t j = 0; j < m; ++j)
        if (auto d = dirOf((start + j) % m)) return *d;
    for (int64_t j = 1; j <= m; ++j)
        if (auto d = dirOf((((i - j) % m) + m) % m)) return *d;
    return Point2{1, 0};
}

namespace {

rt::List<rt::List<Point2>> elementPaths(const core::MLineStyle& style, const rt::List<double>& offsets,
                                        const rt::List<Point2>& v, bool closedIn) {
    rt::List<rt::List<Point2>> out;
    int64_t n = v.size();
    if (n < 2) return out;
    bool closed = closedIn && n > 2;
    auto cotLimited = [](double a) {
        // A right angle moves nothing, exactly (cos of the nearest double to pi/2 is 6e-17).
        if (std::fabs(std::cos(a)) < 1e-15) return 0.0;
        double s = std::sin(a);
        if (std::fabs(s) < 0.05) s = s < 0 ? -0.05 : 0.05;
        return std::cos(a) / s;
    };
    for (double d : offsets) {
        rt::List<Point2> pts = rt::List<Point2>::withCapacity(n);
        for (int64_t i = 0; i < n; ++i) {
            Point2 L = mlineSegmentDir(v, closed, closed ? i : std::min(i, n - 2));
            Point2 P = mlineSegmentDir(v, closed, closed ? (i + n - 1) % n : std::max<int64_t>(i - 1, 0));
            Point2 q;
            if (!closed && i == 0) {
                Point2 nl = leftNormal(L);
                q = Point2{v[0].x + d * nl.x, v[0].y + d * nl.y};
            } else if (!closed && i == n - 1) {
                Point2 nl = leftNormal(P);
                q = Point2{v[i].x + d * nl.x, v[i].y + d * nl.y};
            } else {
                Point2 S{P.x + L.x, P.y + L.y};
                double sl = std::hypot(S.x, S.y);
                Point2 W = sl < kTol ? leftNormal(P) : leftNormal(Point2{S.x / sl, S.y / sl});
                Point2 np = leftNormal(P);
                double c = std::max(W.x * np.x + W.y * np.y, 0.05);
                q = Point2{v[i].x + d / c * W.x, v[i].y + d / c * W.y};
            }
            pts.push(q);
        }
        if (!closed) {
            Point2 f = mlineSegmentDir(v, false, 0), l = mlineSegmentDir(v, false, n - 2);
            double ks = d * cotLimited(style.startAngle), ke = d * cotLimited(style.endAngle);
            pts.update(0, [&](Point2& p) { p.x += ks * f.x, p.y += ks * f.y; });
            pts.update(n - 1, [&](Point2& p) { p.x += ke * l.x, p.y += ke * l.y; });
        }
        out.push(pts);
    }
    return out;
}

} // namespace

rt::List<rt::List<Point2>> mlineElementPaths(const core::Drawing& d, const rt::List<Point2>& vertices,
                                             const rt::Str& styleName, int64_t justification, double scale,
                                             bool closed) {
    return elementPaths(mlineStyleOrDefault(d, styleName), mlineOffsets(d, styleName, justification, scale), vertices,
                        closed);
}

std::optional<core::Entity> mlineCapArc(Point2 p1, Point2 p2, Point2 dir) {
    Point2 c{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
    double r = std::hypot(p2.x - p1.x, p2.y - p1.y) / 2;
    if (!(r >= kTol)) return std::nullopt;
    double a1 = std::atan2(p1.y - c.y, p1.x - c.x), a2 = std::atan2(p2.y - c.y, p2.x - c.x);
    double sweep = geom::reduceAngle(a2 - a1);
    double test = sweep < 1e-12 ? a1 + std::numbers::pi : a1 + sweep / 2;
    bool ccw = dir.x * std::cos(test) + dir.y * std::sin(test) >= 0;
    core::ArcData arc{c.x, c.y, r, geom::reduceAngle(ccw ? a1 : a2), geom::reduceAngle(ccw ? a2 : a1)};
    core::Entity e = generated(core::Color::byBlock(), "ByBlock"_s);
    core::setPayload(e, arc);
    return e;
}

rt::List<core::Entity> mlineGeometry(const core::Drawing& d, const MlineArgs& a) {
    rt::List<core::Entity> out;
    core::MLineStyle style = mlineStyleOrDefault(d, a.styleName);
    int64_t n = a.vertices.size();
    if (n < 2 || style.elements.empty()) return out;
    bool closed = a.closed && n > 2;
    rt::List<double> offsets = mlineOffsets(d, a.styleName, a.justification, a.scale);
    rt::List<rt::List<Point2>> paths = elementPaths(style, offsets, a.vertices, a.closed);
    int64_t E = offsets.size();
    std::vector<int64_t> order(size_t(E), 0);
    for (int64_t i = 0; i < E; ++i) order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int64_t x, int64_t y) { return offsets[x] > offsets[y]; });
    int64_t mx = order.front(), mn = order.back();
    if (a.fill && style.fillColor) {
        rt::List<core::HatchLoop> loops;
        if (closed) {
            loops.push(core::HatchLoop{paths[mx], {}, true, {}});
            if (mx != mn) loops.push(core::HatchLoop{paths[mn], {}, true, {}});
        } else if (mx != mn) {
            loops.push(core::HatchLoop{paths[mx] + paths[mn].reversed(), {}, true, {}});
        }
        if (!loops.empty()) {
            core::HatchData h;
            h.patternName = "SOLID"_s;
            h.solidFill = true;
            h.hatchStyle = 0;
            h.loops = loops;
            core::Entity e = generated(*style.fillColor, "ByBlock"_s);
            core::setPayload(e, h);
            out.push(std::move(e));
        }
    }
    int64_t segs = closed ? n : n - 1;
    for (int64_t j = 0; j < E; ++j) {
        const core::MLineElement& el = style.elements[j];
        core::Color color = el.color.tag == core::ColorTag::ByLayer ? core::Color::byBlock() : el.color;
        rt::Str lower = el.linetype.lowercased();
        rt::Str lt = (lower.empty() || lower == "bylayer"_s || lower == "byblock"_s) ? "ByBlock"_s : el.linetype;
        const rt::List<Point2>& path = paths[j];
        for (int64_t k = 0; k < segs; ++k) {
            Point2 p = path[k], q = path[(k + 1) % n];
            double R = std::hypot(q.x - p.x, q.y - p.y);
            if (!(R >= kTol)) continue;
            Point2 u{(q.x - p.x) / R, (q.y - p.y) / R};
            std::vector<std::pair<double, double>> iv{{0.0, R}};
            rt::List<double> gaps;
            if (k < a.gaps.size() && j < a.gaps[k].size()) gaps = a.gaps[k][j];
            for (int64_t g = 0; g + 1 < gaps.size(); g += 2) {
                double lo = std::max(0.0, std::min(gaps[g], gaps[g + 1]));
                double hi = std::min(R, std::max(gaps[g], gaps[g + 1]));
                if (!(hi > lo)) continue;
                std::vector<std::pair<double, double>> next;
                for (auto [s, e] : iv) {
                    if (hi <= s || lo >= e) {
                        next.push_back({s, e});
                        continue;
                    }
                    if (lo > s) next.push_back({s, lo});
                    if (hi < e) next.push_back({hi, e});
                }
                iv.swap(next);
            }
            for (auto [s, e] : iv)
                if (e - s > kTol)
                    pushLine(out, Point2{p.x + s * u.x, p.y + s * u.y}, Point2{p.x + e * u.x, p.y + e * u.y}, color, lt);
        }
    }
    if (style.showJoints && mx != mn)
        for (int64_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i)
            pushLine(out, paths[mx][i], paths[mn][i], core::Color::byBlock(), "ByBlock"_s);
    if (!closed) {
        for (int end = 0; end < 2; ++end) {
            if (end == 0 ? a.suppressStartCaps : a.suppressEndCaps) continue;
            int64_t vi = end == 0 ? 0 : n - 1;
            Point2 f = mlineSegmentDir(a.vertices, false, end == 0 ? 0 : n - 2);
            Point2 outward = end == 0 ? Point2{-f.x, -f.y} : f;
            bool line = end == 0 ? style.startLine : style.endLine;
            bool outer = end == 0 ? style.startOuterArc : style.endOuterArc;
            bool inner = end == 0 ? style.startInnerArcs : style.endInnerArcs;
            if (line && mx != mn) pushLine(out, paths[mx][vi], paths[mn][vi], core::Color::byBlock(), "ByBlock"_s);
            if (outer && mx != mn)
                if (auto arc = mlineCapArc(paths[mx][vi], paths[mn][vi], outward)) out.push(*arc);
            if (inner)
                for (int64_t i = 1, k = E - 2; i < k; ++i, --k)
                    if (auto arc = mlineCapArc(paths[order[size_t(i)]][vi], paths[order[size_t(k)]][vi], outward))
                        out.push(*arc);
        }
    }
    return out;
}

} // namespace zed::annot
