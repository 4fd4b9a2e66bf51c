#include "geom/basics.hpp"

#include "geom/nurbs.hpp"
#include "geom/vec.hpp"

#include <algorithm>
#include <cmath>

namespace zed::geom {

namespace {

// Widens a box by one point; a coordinate that is not a number is passed over.
void include(Box& box, double x, double y) {
    if (!std::isnan(x)) {
        box.minX = std::min(box.minX, x);
        box.maxX = std::max(box.maxX, x);
    }
    if (!std::isnan(y)) {
        box.minY = std::min(box.minY, y);
        box.maxY = std::max(box.maxY, y);
    }
}

void include(Box& box, Point2 p) {
    include(box, p.x, p.y);
}

PointDerivative splineAt(const PathSegment& s, double u) {
    return splinePointDerivative(s.spline, s.paramStart + u * s.paramSpan);
}

// A piece count that stays a usable loop bound whatever the input: NaN gives the fallback, and the
// count never exceeds the cap.
int64_t boundedCount(double count, int64_t fallback, int64_t cap) {
    if (std::isnan(count)) return fallback;
    if (count > static_cast<double>(cap)) return cap;
    return static_cast<int64_t>(count);
}

} // namespace

Point2 segmentPointAt(const PathSegment& s, double t) {
    switch (s.kind) {
    case SegmentKind::Line:
        return {s.start.x + t * (s.end.x - s.start.x), s.start.y + t * (s.end.y - s.start.y)};
    case SegmentKind::Arc: {
        const double a = s.paramStart + t * s.paramSpan;
        return {s.center.x + s.radius * std::cos(a), s.center.y + s.radius * std::sin(a)};
    }
    case SegmentKind::Ellipse: {
        const double a = s.paramStart + t * s.paramSpan;
        const double ca = std::cos(a), sa = std::sin(a);
        const Point2 M = s.majorAxis;
        const double k = s.ratio;
        return {s.center.x + ca * M.x - sa * k * M.y, s.center.y + ca * M.y + sa * k * M.x};
    }
    case SegmentKind::Spline: {
        PointDerivative pd = splineAt(s, t);
        return {pd.x, pd.y};
    }
    }
    return s.start;
}

Point2 segmentDerivative(const PathSegment& s, double u) {
    switch (s.kind) {
    case SegmentKind::Line:
        return {s.end.x - s.start.x, s.end.y - s.start.y};
    case SegmentKind::Arc: {
        const double a = s.paramStart + u * s.paramSpan;
        return {s.paramSpan * s.radius * -std::sin(a), s.paramSpan * s.radius * std::cos(a)};
    }
    case SegmentKind::Ellipse: {
        const double a = s.paramStart + u * s.paramSpan;
        const double ca = std::cos(a), sa = std::sin(a);
        const double ax = s.majorAxis.x, ay = s.majorAxis.y, k = s.ratio;
        return {s.paramSpan * (-ax * sa - k * ay * ca), s.paramSpan * (-ay * sa + k * ax * ca)};
    }
    case SegmentKind::Spline: {
        PointDerivative pd = splineAt(s, u);
        return {pd.dx * s.paramSpan, pd.dy * s.paramSpan};
    }
    }
    return {};
}

double arcParamOfAngle(double paramStart, double paramSpan, double angle, bool extendStart, bool extendEnd) {
    const double s = std::fabs(paramSpan);
    if (s < 1e-300) return 0.0;
    double d = paramSpan > 0 ? angle - paramStart : paramStart - angle;
    d = reduceAngle(d);
    if (d >= kTwoPi) d = 0.0;
    if (d <= s) return d / s;
    const double pastEnd = (d - s) / s + 1.0;
    const double beforeStart = -(kTwoPi - d) / s;
    if (extendEnd && !extendStart) return pastEnd;
    if (extendStart && !extendEnd) return beforeStart;
    return (kTwoPi - d) >= (d - s) ? pastEnd : beforeStart;
}

double pathScale(const Path& path) {
    Box box;
    for (const PathSegment& s : path.segments) {
        include(box, s.start);
        include(box, s.end);
        if (s.kind == SegmentKind::Arc) {
            include(box, s.center.x - s.radius, s.center.y - s.radius);
            include(box, s.center.x + s.radius, s.center.y + s.radius);
        } else if (s.kind == SegmentKind::Ellipse) {
            const double r = std::hypot(s.majorAxis.x, s.majorAxis.y);
            include(box, s.center.x - r, s.center.y - r);
            include(box, s.center.x + r, s.center.y + r);
        }
    }
    if (boxIsEmpty(box)) return 1.0;
    const double extent = std::max(box.maxX - box.minX, box.maxY - box.minY);
    const double reach =
        std::max({std::fabs(box.minX), std::fabs(box.maxX), std::fabs(box.minY), std::fabs(box.maxY)});
    return extent + reach;
}

double segmentLengthBetween(const PathSegment& s, double a, double b) {
    switch (s.kind) {
    case SegmentKind::Line:
        return (b - a) * std::hypot(s.end.x - s.start.x, s.end.y - s.start.y);
    case SegmentKind::Arc:
        return (b - a) * std::fabs(s.paramSpan) * s.radius;
    case SegmentKind::Ellipse:
    case SegmentKind::Spline: {
        const double h = (b - a) / 2.0;
        const double m = (a + b) / 2.0;
        double sum = 0.0;
        for (int i = 0; i < 5; ++i) {
            Point2 d = segmentDerivative(s, m + gGaussX[i] * h);
            sum += gGaussW[i] * std::hypot(d.x, d.y);
        }
        return h * sum;
    }
    }
    return 0.0;
}

rt::List<double> segmentBreakpoints(const PathSegment& s) {
    if (s.kind != SegmentKind::Spline) return {0.0, 1.0};
    const double lo = std::min(s.paramStart, s.paramStart + s.paramSpan);
    const double hi = std::max(s.paramStart, s.paramStart + s.paramSpan);
    rt::List<double> mapped;
    bool haveLast = false;
    double last = 0.0;
    for (double k : s.spline.knots) {
        if (lo < k && k < hi) {
            if (haveLast && k == last) continue;
            mapped.push((k - s.paramStart) / s.paramSpan);
            last = k;
            haveLast = true;
        }
    }
    if (s.paramSpan < 0) mapped = mapped.reversed();
    rt::List<double> out = rt::List<double>::withCapacity(mapped.size() + 2);
    out.push(0.0);
    for (double u : mapped)
        out.push(u);
    out.push(1.0);
    return out;
}

PathSegment measureSegment(PathSegment s) {
    if (s.kind == SegmentKind::Line) {
        s.length = std::hypot(s.end.x - s.start.x, s.end.y - s.start.y);
        return s;
    }
    if (s.kind == SegmentKind::Arc) {
        s.length = std::fabs(s.paramSpan) * s.radius;
        return s;
    }
    rt::List<double> B = segmentBreakpoints(s);
    int64_t n;
    if (s.kind == SegmentKind::Spline) {
        n = B.size() < 4 ? 16 : 8;
    } else {
        // A full ellipse gets 64 pieces; the count is capped so that a wild sweep cannot run away.
        n = boundedCount(std::ceil(std::fabs(s.paramSpan) / kTwoPi * 64.0), 4, 100000);
        if (n < 5) n = 4;
    }
    rt::List<double> params = {0.0};
    rt::List<double> table = {0.0};
    double L = 0.0;
    for (int64_t k = 0; k + 1 < B.size(); ++k) {
        const double b0 = B[k], b1 = B[k + 1];
        if (!(b0 < b1)) continue;
        for (int64_t j = 0; j < n; ++j) {
            const double u0 = b0 + static_cast<double>(j) * (b1 - b0) / static_cast<double>(n);
            const double u1 = b0 + static_cast<double>(j + 1) * (b1 - b0) / static_cast<double>(n);
            L += segmentLengthBetween(s, u0, u1);
            params.push(u1);
            table.push(L);
        }
    }
    s.length = L;
    s.lengthParams = params;
    s.lengthTable = table;
    return s;
}

double segmentParamAtDistance(const PathSegment& s, double d) {
    const double S = s.length;
    if (!(S > 0)) return 0.0;
    if (s.kind == SegmentKind::Line || s.kind == SegmentKind::Arc) return d / S;
    if (d <= 0) return 0.0;
    if (d >= S) return 1.0;
    const rt::List<double>& T = s.lengthTable;
    const rt::List<double>& U = s.lengthParams;
    if (T.size() < 2 || U.size() != T.size()) {
        // A segment whose table was never made: read the distance proportionally.
        return std::clamp(d / S, 0.0, 1.0);
    }
    int64_t lo = 0, hi = T.size() - 1;
    while (hi - lo >= 2) {
        const int64_t mid = (lo + hi) / 2;
        if (d >= T[mid])
            lo = mid;
        else
            hi = mid;
    }
    const double f = U[lo], g = U[hi], l = T[lo], m = T[hi];
    double u = m <= l ? f : f + (d - l) * (g - f) / (m - l);
    double next = u;
    for (int step = 0; step < 8; ++step) {
        const double sLen = segmentLengthBetween(s, f, u);
        Point2 der = segmentDerivative(s, u);
        const double v = std::hypot(der.x, der.y);
        if (v < 1e-300) return u;
        next = std::clamp(u - (sLen + l - d) / v, f, g);
        if (std::fabs(next - u) < 1e-13) return next;
        u = next;
    }
    return next;
}

Box segmentBounds(const PathSegment& s) {
    Box box;
    switch (s.kind) {
    case SegmentKind::Line: {
        const bool openMin = s.lineParamMin < -1e299;
        const bool openMax = s.lineParamMax > 1e299;
        if (!openMin && !openMax) {
            include(box, s.start);
            include(box, s.end);
        } else {
            include(box, segmentPointAt(s, openMin ? -1e15 : s.lineParamMin));
            include(box, segmentPointAt(s, openMax ? 1e15 : s.lineParamMax));
        }
        break;
    }
    case SegmentKind::Arc: {
        if (s.extendStart || s.extendEnd) {
            include(box, s.center.x - s.radius, s.center.y - s.radius);
            include(box, s.center.x + s.radius, s.center.y + s.radius);
            break;
        }
        include(box, s.start);
        include(box, s.end);
        for (int q = 0; q < 4; ++q) {
            const double theta = q * (kPi / 2.0);
            const double u = arcParamOfAngle(s.paramStart, s.paramSpan, theta, false, false);
            if (u >= 0.0 && u <= 1.0)
                include(box, s.center.x + s.radius * std::cos(theta),
                        s.center.y + s.radius * std::sin(theta));
        }
        break;
    }
    case SegmentKind::Ellipse: {
        const double ax = s.majorAxis.x, ay = s.majorAxis.y;
        const Point2 m{-s.ratio * ay, s.ratio * ax};
        if (s.extendStart || s.extendEnd) {
            const double hx = std::sqrt(ax * ax + m.x * m.x), hy = std::sqrt(ay * ay + m.y * m.y);
            include(box, s.center.x - hx, s.center.y - hy);
            include(box, s.center.x + hx, s.center.y + hy);
            break;
        }
        include(box, s.start);
        include(box, s.end);
        const double tx = std::atan2(m.x, ax), ty = std::atan2(m.y, ay);
        const double angles[4] = {tx, tx + kPi, ty, ty + kPi};
        for (double theta : angles) {
            const double u = arcParamOfAngle(s.paramStart, s.paramSpan, theta, false, false);
            if (u >= 0.0 && u <= 1.0) {
                const double c = std::cos(theta), sn = std::sin(theta);
                include(box, s.center.x + ax * c + m.x * sn, s.center.y + ay * c + m.y * sn);
            }
        }
        break;
    }
    case SegmentKind::Spline: {
        include(box, s.start);
        include(box, s.end);
        const int64_t p = s.spline.degree;
        const int64_t count = s.spline.controlPoints.size();
        const rt::List<double>& K = s.spline.knots;
        const double lo = std::min(s.paramStart, s.paramStart + s.paramSpan);
        const double hi = std::max(s.paramStart, s.paramStart + s.paramSpan);
        // Only a well-formed spline can be searched for its span; otherwise every control point bounds it.
        const bool wellFormed = p >= 1 && count >= 2 && p <= count - 1 && K.size() >= count + p + 1;
        if (wellFormed) {
            const int64_t sp = findKnotSpan(p, s.spline.controlPoints, K, (lo + hi) / 2.0);
            if (K[sp] <= lo && hi <= K[sp + 1]) {
                for (int64_t i = sp - p; i <= sp; ++i)
                    include(box, s.spline.controlPoints[i]);
            } else {
                for (int64_t i = 0; i < count; ++i)
                    if (K[i + p + 1] > lo && hi > K[i]) include(box, s.spline.controlPoints[i]);
            }
        } else {
            for (const Point2& c : s.spline.controlPoints)
                include(box, c);
        }
        break;
    }
    }
    return box;
}

Path finishPath(Path path) {
    rt::List<double> starts = rt::List<double>::withCapacity(path.segments.size());
    double sum = 0.0;
    Box box;
    for (const PathSegment& s : path.segments) {
        starts.push(sum);
        sum += s.length;
        Box b = segmentBounds(s);
        if (boxIsEmpty(b)) continue;
        if (boxIsEmpty(box)) {
            box = b;
        } else {
            box.minX = std::min(box.minX, b.minX);
            box.minY = std::min(box.minY, b.minY);
            box.maxX = std::max(box.maxX, b.maxX);
            box.maxY = std::max(box.maxY, b.maxY);
        }
    }
    path.segmentStarts = starts;
    path.length = sum;
    path.minX = box.minX;
    path.minY = box.minY;
    path.maxX = box.maxX;
    path.maxY = box.maxY;
    return path;
}

} // namespace zed::geom
