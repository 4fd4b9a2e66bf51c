#include "edit/path.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zed::edit {

double bulgeAt(const rt::List<double>& bulges, int64_t i) {
    return i >= 0 && i < bulges.size() ? bulges[i] : 0.0;
}

rt::List<double> padWidths(const rt::List<double>& widths, double width, int64_t n) {
    rt::List<double> out;
    if (n <= 0) return out;
    out.reserve(2 * n);
    for (int64_t k = 0; k < 2 * n; ++k) out.push(k < widths.size() ? widths[k] : width);
    return out;
}

namespace {
double arcBulge(double start, double end) {
    double w = normAngle(end - start);
    return w < 1e-12 ? std::tan(std::numbers::pi / 2) : std::tan(w / 4);
}
} // namespace

std::optional<VertexChain> entityChain(const Entity& e) {
    VertexChain c;
    if (const auto* l = core::payloadIf<core::LineData>(e)) {
        c.vertices = {{l->startX, l->startY}, {l->endX, l->endY}};
        c.bulges = {0.0, 0.0};
        return c;
    }
    if (const auto* a = core::payloadIf<core::ArcData>(e)) {
        c.vertices = {{a->centerX + a->radius * std::cos(a->startAngle), a->centerY + a->radius * std::sin(a->startAngle)},
                      {a->centerX + a->radius * std::cos(a->endAngle), a->centerY + a->radius * std::sin(a->endAngle)}};
        c.bulges = {arcBulge(a->startAngle, a->endAngle), 0.0};
        return c;
    }
    if (const auto* p = core::payloadIf<core::PolylineData>(e)) {
        if (p->closed || p->vertices.size() < 2) return std::nullopt;
        c.vertices = p->vertices;
        c.bulges = padBulges(p->bulges, p->vertices.size());
        return c;
    }
    return std::nullopt;
}

VertexChain appendChain(const VertexChain& a, const VertexChain& b) {
    VertexChain out{a.vertices, padBulges(a.bulges, a.vertices.size())};
    double m = 1.0;
    for (const Point2& v : a.vertices) m = std::max({m, std::fabs(v.x), std::fabs(v.y)});
    double tol = m * 1e-6;
    if (b.vertices.empty()) return out;
    if (!out.vertices.empty()) {
        const Point2& last = out.vertices.back();
        const Point2& first = b.vertices.front();
        if (std::hypot(last.x - first.x, last.y - first.y) < tol) {
            out.bulges.set(out.bulges.size() - 1, bulgeAt(b.bulges, 0));
            for (int64_t i = 1; i < b.vertices.size(); ++i) {
                out.vertices.push(b.vertices[i]);
                out.bulges.push(bulgeAt(b.bulges, i));
            }
            return out;
        }
    }
    for (int64_t i = 0; i < b.vertices.size(); ++i) {
        out.vertices.push(b.vertices[i]);
        out.bulges.push(bulgeAt(b.bulges, i));
    }
    return out;
}

std::optional<core::EntityPayload> reverseEntity(const Entity& e) {
    if (const auto* l = core::payloadIf<core::LineData>(e))
        return core::makePayload(core::LineData{l->endX, l->endY, l->startX, l->startY});
    if (const auto* p = core::payloadIf<core::PolylineData>(e)) {
        int64_t n = p->vertices.size();
        if (n <= 1) return e.payload;
        core::PolylineData r = *p;
        rt::List<Point2> vs = rt::List<Point2>::withCapacity(n);
        for (int64_t i = n - 1; i >= 0; --i) vs.push(p->vertices[i]);
        r.vertices = vs;
        // New segment k is old segment j walked backwards; a closed polyline keeps its closing segment.
        auto oldSegment = [&](int64_t k) { return p->closed ? ((2 * n - 2 - k) % n) : (n - 2 - k); };
        if (!p->bulges.empty()) {
            rt::List<double> bs = rt::List<double>::withCapacity(n);
            for (int64_t k = 0; k < n; ++k) {
                if (!p->closed && k == n - 1) bs.push(0.0);
                else bs.push(-bulgeAt(p->bulges, oldSegment(k)));
            }
            r.bulges = bs;
        }
        if (!p->widths.empty()) {
            rt::List<double> w = padWidths(p->widths, p->constantWidth, n);
            rt::List<double> ws = rt::List<double>::withCapacity(2 * n);
            for (int64_t k = 0; k < n; ++k) {
                if (!p->closed && k == n - 1) {
                    ws.push(p->constantWidth);
                    ws.push(p->constantWidth);
                } else {
                    int64_t j = oldSegment(k);
                    ws.push(w[2 * j + 1]);
                    ws.push(w[2 * j]);
                }
            }
            r.widths = ws;
        }
        return core::makePayload(std::move(r));
    }
    if (const auto* s = core::payloadIf<core::SplineData>(e)) {
        core::SplineData r = *s;
        auto rev = [](const rt::List<Point2>& l) {
            rt::List<Point2> o = rt::List<Point2>::withCapacity(l.size());
            for (int64_t i = l.size() - 1; i >= 0; --i) o.push(l[i]);
            return o;
        };
        r.controlPoints = rev(s->controlPoints);
        r.fitPoints = rev(s->fitPoints);
        rt::List<double> w = rt::List<double>::withCapacity(s->weights.size());
        for (int64_t i = s->weights.size() - 1; i >= 0; --i) w.push(s->weights[i]);
        r.weights = w;
        int64_t nk = s->knots.size();
        rt::List<double> k = rt::List<double>::withCapacity(nk);
        for (int64_t i = 0; i < nk; ++i) k.push(s->knots[0] + s->knots[nk - 1] - s->knots[nk - 1 - i]);
        r.knots = k;
        r.startTangentX = -s->endTangentX;
        r.startTangentY = -s->endTangentY;
        r.endTangentX = -s->startTangentX;
        r.endTangentY = -s->startTangentY;
        return core::makePayload(std::move(r));
    }
    return std::nullopt;
}

} // namespace zed::edit
