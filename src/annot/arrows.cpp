#include "annot/arrows.hpp"

#include "core/tables.hpp"
#include "rt/module_const.hpp"

#include <cmath>
#include <numbers>

namespace zed::annot {

using namespace rt::literals;
using core::Entity;
using geom::Point2;

core::Entity lineEntity(double x1, double y1, double x2, double y2, const CurrentProperties& p) {
    return makeEntity(core::LineData{x1, y1, x2, y2}, p);
}

core::Entity dotEntity(double x, double y, double width, const CurrentProperties& p) {
    core::PolylineData d;
    d.vertices = {Point2{x - width / 2, y}, Point2{x + width / 2, y}};
    d.bulges = {1.0, 1.0};
    d.closed = true;
    d.constantWidth = width;
    return makeEntity(std::move(d), p);
}

core::Entity defPointEntity(double x, double y) {
    CurrentProperties p;
    p.layer = "Defpoints"_s;
    return makeEntity(core::PointData{x, y, 0.0}, p);
}

double normalizeAngle(double a) {
    if (!std::isfinite(a)) return 0.0;
    constexpr double tau = 2 * std::numbers::pi;
    double n = a - tau * std::floor(a / tau);
    if (n >= tau) n -= tau;
    if (n < 0) n = 0;
    return n;
}

namespace {
rt::List<rt::Str> makeArrowNames() {
    return {""_s,           "_CLOSED"_s,   "_CLOSEDBLANK"_s, "_OPEN"_s,       "_OPEN30"_s,   "_OPEN90"_s,
            "_OBLIQUE"_s,   "_ARCHTICK"_s, "_DOT"_s,         "_DOTBLANK"_s,   "_DOTSMALL"_s, "_SMALL"_s,
            "_BOXFILLED"_s, "_BOXBLANK"_s, "_DATUMFILLED"_s, "_DATUMBLANK"_s, "_ORIGIN"_s,   "_ORIGIN2"_s,
            "_INTEGRAL"_s,  "_NONE"_s};
}
constinit rt::ModuleConst<rt::List<rt::Str>> cArrowNames{"annot.arrowNames", &makeArrowNames};
} // namespace

const rt::List<rt::Str>& arrowNames() {
    return cArrowNames();
}

rt::Str normalizeArrowName(const rt::Str& name) {
    const rt::Str trimmed = name.trimmed();
    const rt::Str t = trimmed.uppercased();
    if (t.empty() || t == "."_s || t == "_CLOSEDFILLED"_s || t == "CLOSEDFILLED"_s) return rt::Str();
    const rt::Str n = t.hasPrefix("_"_s) ? t : "_"_s + t;
    for (const rt::Str& a : arrowNames())
        if (a == n) return n;
    return trimmed;
}

bool isTickArrow(const rt::Str& n) {
    return n == "_OBLIQUE"_s || n == "_ARCHTICK"_s || n == "_INTEGRAL"_s || n == "_NONE"_s;
}

double arrowLineTrim(const rt::Str& name, double s) {
    const rt::Str n = normalizeArrowName(name);
    if (n.empty() || n == "_CLOSEDBLANK"_s || n == "_DATUMFILLED"_s || n == "_DATUMBLANK"_s) return s;
    if (n == "_DOTBLANK"_s || n == "_ORIGIN"_s || n == "_ORIGIN2"_s || n == "_BOXBLANK"_s) return s * 0.5;
    if (n == "_SMALL"_s) return s * 0.25;
    return 0.0;
}

rt::List<Entity> arrowheadEntities(const core::Drawing& drawing, const rt::Str& name, double tx, double ty,
                                   double dx, double dy, double s, const CurrentProperties& props) {
    if (!(s > 0)) return {};
    const rt::Str n = normalizeArrowName(name);
    double len = std::hypot(dx, dy);
    double ux = 1, uy = 0;
    if (len >= kEps && std::isfinite(len)) ux = dx / len, uy = dy / len;
    const double px = -uy, py = ux;
    const double theta = std::atan2(uy, ux);
    auto at = [&](double a, double b) {
        return Point2{tx + a * s * ux + b * s * px, ty + a * s * uy + b * s * py};
    };
    rt::List<Entity> out;
    auto line = [&](Point2 a, Point2 b) { out.push(lineEntity(a.x, a.y, b.x, b.y, props)); };
    auto lineL = [&](double a1, double b1, double a2, double b2) { line(at(a1, b1), at(a2, b2)); };
    auto solid = [&](Point2 a, Point2 b, Point2 c, Point2 d) {
        out.push(makeEntity(core::SolidData{{a, b, c, d}}, props));
    };
    auto circle = [&](double r) { out.push(makeEntity(core::CircleData{tx, ty, r}, props)); };
    auto closedFilled = [&] { solid(at(0, 0), at(-1, -1.0 / 6), at(-1, 1.0 / 6), at(-1, 1.0 / 6)); };
    if (n.empty()) {
        closedFilled();
    } else if (n == "_CLOSEDBLANK"_s || n == "_CLOSED"_s) {
        lineL(0, 0, -1, -1.0 / 6);
        lineL(-1, -1.0 / 6, -1, 1.0 / 6);
        lineL(-1, 1.0 / 6, 0, 0);
        if (n == "_CLOSED"_s) lineL(-1, 0, 0, 0);
    } else if (n == "_DATUMFILLED"_s) {
        solid(at(0, 0.5), at(0, -0.5), at(-1, 0), at(-1, 0));
    } else if (n == "_DATUMBLANK"_s) {
        lineL(0, 0.5, 0, -0.5);
        lineL(0, -0.5, -1, 0);
        lineL(-1, 0, 0, 0.5);
    } else if (n == "_OPEN"_s) {
        lineL(-1, 1.0 / 6, 0, 0);
        lineL(0, 0, -1, -1.0 / 6);
    } else if (n == "_OPEN30"_s) {
        const double h = 0.2679491924311227;
        lineL(-1, h, 0, 0);
        lineL(0, 0, -1, -h);
    } else if (n == "_OPEN90"_s) {
        lineL(-0.5, 0.5, 0, 0);
        lineL(0, 0, -0.5, -0.5);
    } else if (n == "_OBLIQUE"_s) {
        lineL(-0.5, -0.5, 0.5, 0.5);
    } else if (n == "_ARCHTICK"_s) {
        const Point2 a = at(-0.5, -0.5), b = at(0.5, 0.5);
        double ex = b.x - a.x, ey = b.y - a.y, el = std::hypot(ex, ey);
        if (el >= kEps)
            ex /= el, ey /= el;
        else
            ex = ey = 0;
        const double ox = 0.075 * s * -ey, oy = 0.075 * s * ex;
        solid({a.x - ox, a.y - oy}, {b.x - ox, b.y - oy}, {a.x + ox, a.y + oy}, {b.x + ox, b.y + oy});
    } else if (n == "_DOT"_s) {
        out.push(dotEntity(tx, ty, s * 0.5, props));
    } else if (n == "_DOTSMALL"_s) {
        out.push(dotEntity(tx, ty, s * 0.125, props));
    } else if (n == "_DOTBLANK"_s) {
        circle(s / 2);
    } else if (n == "_SMALL"_s) {
        circle(s / 4);
    } else if (n == "_BOXFILLED"_s) {
        solid(at(-0.5, -0.5), at(0.5, -0.5), at(-0.5, 0.5), at(0.5, 0.5));
    } else if (n == "_BOXBLANK"_s) {
        const Point2 c[4] = {at(-0.5, -0.5), at(0.5, -0.5), at(0.5, 0.5), at(-0.5, 0.5)};
        for (int i = 0; i < 4; ++i)
            line(c[i], c[(i + 1) % 4]);
    } else if (n == "_ORIGIN"_s) {
        circle(s / 2);
        lineL(-0.5, 0, 0, 0);
    } else if (n == "_ORIGIN2"_s) {
        circle(s / 2);
        circle(s / 4);
    } else if (n == "_INTEGRAL"_s) {
        const double pi = std::numbers::pi;
        const Point2 c1 = at(0, 0.5), c2 = at(0, -0.5);
        out.push(makeEntity(
            core::ArcData{c1.x, c1.y, s / 2, normalizeAngle(theta + pi), normalizeAngle(theta + 1.5 * pi)},
            props));
        out.push(makeEntity(
            core::ArcData{c2.x, c2.y, s / 2, normalizeAngle(theta), normalizeAngle(theta + pi / 2)}, props));
    } else if (n == "_NONE"_s) {
        // nothing
    } else if (core::findBlockIndex(drawing, n)) {
        core::InsertData ins;
        ins.blockName = n;
        ins.x = tx, ins.y = ty;
        ins.scaleX = s, ins.scaleY = s, ins.scaleZ = 1.0;
        ins.rotation = theta;
        out.push(makeEntity(std::move(ins), props));
    } else {
        closedFilled();
    }
    return out;
}

} // namespace zed::annot
