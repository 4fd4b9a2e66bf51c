#include "edit/util.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace zed::edit {

using namespace rt::literals;

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
} // namespace

EditResult failedEdit(const rt::Str& message) {
    EditResult r;
    r.ok = false;
    r.message = message;
    return r;
}

Point2 applyPoint(const Matrix& m, Point2 p) {
    return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
}

Point2 applyVector(const Matrix& m, Point2 v) {
    return {m.a * v.x + m.c * v.y, m.b * v.x + m.d * v.y};
}

Matrix compose(const Matrix& m1, const Matrix& m2) {
    Matrix r;
    r.a = m1.a * m2.a + m1.c * m2.b;
    r.b = m1.b * m2.a + m1.d * m2.b;
    r.c = m1.a * m2.c + m1.c * m2.d;
    r.d = m1.b * m2.c + m1.d * m2.d;
    r.e = m1.a * m2.e + m1.c * m2.f + m1.e;
    r.f = m1.b * m2.e + m1.d * m2.f + m1.f;
    return r;
}

Matrix placement(double x, double y, double sx, double sy, double rotation) {
    double cs = std::cos(rotation), sn = std::sin(rotation);
    return Matrix{cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
}

double determinant(const Matrix& m) {
    return m.a * m.d - m.b * m.c;
}

Matrix reflectionMatrix(double x1, double y1, double x2, double y2) {
    double dx = x2 - x1, dy = y2 - y1;
    double len2 = dx * dx + dy * dy;
    if (!(len2 > 1e-18)) return Matrix{};
    double cos2 = (dx * dx - dy * dy) / len2, sin2 = 2 * dx * dy / len2;
    Matrix m{cos2, sin2, sin2, -cos2, 0, 0};
    Point2 p = applyVector(m, {x1, y1});
    m.e = x1 - p.x;
    m.f = y1 - p.y;
    return m;
}

double normAngle(double theta) {
    if (!std::isfinite(theta)) return 0.0;
    double r = theta - kTwoPi * std::floor(theta / kTwoPi);
    if (r >= kTwoPi) r -= kTwoPi;
    if (r < 0) r = 0.0;
    return r;
}

double sweepOf(double start, double end) {
    double w = normAngle(end - start);
    return w < 1e-12 ? kTwoPi : w;
}

double ellipseParamAt(const core::EllipseData& el, double x, double y) {
    double phi = std::atan2(el.majorY, el.majorX);
    double a = std::hypot(el.majorX, el.majorY), b = a * el.ratio;
    double dx = x - el.centerX, dy = y - el.centerY;
    return normAngle(std::atan2((dy * std::cos(phi) - dx * std::sin(phi)) / b, (dx * std::cos(phi) + dy * std::sin(phi)) / a));
}

BulgeArc bulgeArc(Point2 p1, Point2 p2, double b) {
    double dx = p2.x - p1.x, dy = p2.y - p1.y;
    double c = std::hypot(dx, dy);
    double nx = 0, ny = 0;
    if (c >= 1e-9) nx = -dy / c, ny = dx / c;
    double mx = (p1.x + p2.x) / 2, my = (p1.y + p2.y) / 2;
    double k = (1 - b * b) / (2 * b) * c / 2;
    BulgeArc a;
    a.cx = mx + nx * k;
    a.cy = my + ny * k;
    a.radius = (b * b + 1) * (c / 2) / (2 * std::fabs(b));
    double t1 = std::atan2(p1.y - a.cy, p1.x - a.cx), t2 = std::atan2(p2.y - a.cy, p2.x - a.cx);
    if (b > 0)
        a.startAngle = t1, a.endAngle = t2;
    else
        a.startAngle = t2, a.endAngle = t1;
    return a;
}

int64_t roundKey(double v, double s) {
    double q = v / s;
    if (std::isnan(q)) return 0;
    q = std::round(q); // halves away from zero
    if (q >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (q <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(q);
}

rt::Str gridKey(double x, double y, double step) {
    return rt::Str::of(roundKey(x, step)) + ","_s + rt::Str::of(roundKey(y, step));
}

rt::Str describeColor(const core::Color& color) {
    switch (color.tag) {
    case core::ColorTag::ByLayer: return "ByLayer"_s;
    case core::ColorTag::ByBlock: return "ByBlock"_s;
    case core::ColorTag::Index: {
        static constexpr const char* names[] = {"Red", "Yellow", "Green", "Cyan", "Blue", "Magenta", "White"};
        if (color.value >= 1 && color.value <= 7) return rt::Str(names[color.value - 1]);
        return "Color "_s + rt::Str::of(color.value);
    }
    case core::ColorTag::True:
        return rt::Str::of((color.value >> 16) & 255) + ","_s + rt::Str::of((color.value >> 8) & 255) + ","_s +
               rt::Str::of(color.value & 255);
    }
    return "ByLayer"_s;
}

rt::Str propertyKey(const rt::Str& layer, const core::Color& color, const rt::Str& linetype,
                    int64_t lineweight, double linetypeScale, int64_t transparency) {
    rt::Str bar = "|"_s;
    return layer.lowercased() + bar + describeColor(color) + bar + linetype.lowercased() + bar +
           rt::Str::of(lineweight) + bar + rt::Str::of(linetypeScale) + bar + rt::Str::of(transparency);
}

rt::Str propertyKeyOf(const Entity& e) {
    return propertyKey(e.layer, e.color, e.linetype, e.lineweight, e.linetypeScale, e.transparency);
}

double coordinateScale(const Entity& e) {
    if (const auto* l = core::payloadIf<core::LineData>(e))
        return std::max({std::fabs(l->startX), std::fabs(l->startY), std::fabs(l->endX), std::fabs(l->endY)});
    if (const auto* p = core::payloadIf<core::PolylineData>(e)) {
        double m = 0;
        for (const Point2& v : p->vertices) m = std::max({m, std::fabs(v.x), std::fabs(v.y)});
        return m;
    }
    if (const auto* c = core::payloadIf<core::CircleData>(e))
        return std::max(std::fabs(c->centerX), std::fabs(c->centerY)) + c->radius;
    if (const auto* a = core::payloadIf<core::ArcData>(e))
        return std::max(std::fabs(a->centerX), std::fabs(a->centerY)) + a->radius;
    return 1000.0;
}

rt::List<double> padBulges(const rt::List<double>& bulges, int64_t n) {
    rt::List<double> out = rt::List<double>::withCapacity(std::max<int64_t>(n, 0));
    for (int64_t i = 0; i < n; ++i) out.push(i < bulges.size() ? bulges[i] : 0.0);
    return out;
}

bool isClosedCurve(const Entity& e) {
    switch (e.kind()) {
    case EntityKind::LWPOLYLINE: return core::payloadOf<core::PolylineData>(e).closed;
    case EntityKind::CIRCLE: return true;
    case EntityKind::ELLIPSE: {
        const auto& el = core::payloadOf<core::EllipseData>(e);
        return std::fabs(sweepOf(el.startParam, el.endParam) - kTwoPi) <= 1e-7;
    }
    case EntityKind::SPLINE: {
        const auto& s = core::payloadOf<core::SplineData>(e);
        return s.closed || s.periodic;
    }
    default: return false;
    }
}

rt::Str kindName(EntityKind kind) {
    static constexpr const char* names[] = {
        "Line",      "Ray",      "Construction Line", "Polyline",  "Circle",   "Arc",
        "Ellipse",   "Point",    "Text",              "MText",     "Block Reference",
        "Attribute Definition",  "Spline",            "Solid",     "Hatch",    "Wipeout",
        "Dimension", "Leader",   "Multileader",       "Viewport",  "Table",    "MLine",
        "Tolerance", "Raster Image",                  "Region"};
    int32_t i = static_cast<int32_t>(kind);
    if (i < 0 || i >= core::kEntityKindCount) return "Object"_s;
    return rt::Str(names[i]);
}

} // namespace zed::edit
