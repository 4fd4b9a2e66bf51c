// The GD&T symbols of the built-in GD&T fonts, drawn in a unit box (x, y from -0.5 to 0.5, y up)
// that maps onto the capital height of the Hershey letters.
#include "shx/hershey.hpp"

#include <cmath>
#include <limits>
#include <numbers>

namespace zed::shx {

namespace {

constexpr double kPi = std::numbers::pi;

struct Builder {
    const HersheyTable& table;
    rt::List<rt::List<double>> current;
    HersheyTable out;

    static void mapped(rt::List<double>& s, double x, double y) {
        s.push(21 * x);
        s.push(-21 * y - 1.5);
    }
    void polyline(std::initializer_list<double> pts) {
        rt::List<double> s;
        const double* p = pts.begin();
        for (size_t k = 0; k + 1 < pts.size(); k += 2)
            mapped(s, p[k], p[k + 1]);
        current.push(std::move(s));
    }
    void arc(double cx, double cy, double r, double start, double end) {
        const double sweep = end - start;
        double q = std::fabs(sweep) / 0.19634954084936207;
        int64_t n = std::isnan(q) ? 0
                    : q >= 9.2e18 ? std::numeric_limits<int64_t>::max()
                                  : static_cast<int64_t>(q);
        if (n < 7) n = 6;
        n = std::min<int64_t>(n, 4096); // the table's arcs never need more
        rt::List<double> s;
        for (int64_t i = 0; i <= n; ++i) {
            const double a = start + static_cast<double>(i) * sweep / static_cast<double>(n);
            mapped(s, cx + r * std::cos(a), cy + r * std::sin(a));
        }
        current.push(std::move(s));
    }
    void circle(double r) { arc(0, 0, r, 0, 2 * kPi); }
    void arrow(double x1, double y1, double x2, double y2) {
        polyline({x1, y1, x2, y2});
        const double L = std::hypot(x2 - x1, y2 - y1);
        const double ux = L > 0 ? (x2 - x1) / L : 0, uy = L > 0 ? (y2 - y1) / L : 0;
        polyline({x2 - 0.3 * ux - 0.12 * uy, y2 - 0.3 * uy + 0.12 * ux, x2, y2, x2 - 0.3 * ux + 0.12 * uy,
                  y2 - 0.3 * uy - 0.12 * ux});
    }
    void circled(int64_t letter) {
        circle(0.5);
        const HersheyGlyph* g = table.find(letter);
        if (!g) return;
        const StrokeExtents e = strokeExtents(g->strokes);
        for (const rt::List<double>& s :
             transformStrokes(g->strokes, 0.6, 0.6, -0.6 * (e.minX + e.maxX) / 2, -0.6))
            current.push(s);
    }
    void file(std::initializer_list<int64_t> codes) {
        for (int64_t c : codes)
            out.set(c, HersheyGlyph{-13.0, 13.0, current});
        current = {};
    }
};

} // namespace

HersheyTable gdtGlyphs(const HersheyTable& table) {
    Builder b{table, {}, {}};
    b.polyline({-0.5, -0.5, 0.5, -0.5});
    b.polyline({-0.5, -0.5, 0.45, 0.35});
    b.file({'a', 0x2220});
    b.polyline({-0.5, -0.5, 0.5, -0.5});
    b.polyline({0, -0.5, 0, 0.5});
    b.file({'b', 0x22A5});
    b.polyline({-0.5, -0.25, 0.25, -0.25, 0.5, 0.25, -0.25, 0.25, -0.5, -0.25});
    b.file({'c', 0x23E5});
    b.arc(0, -0.25, 0.5, 0, kPi);
    b.polyline({-0.5, -0.25, 0.5, -0.25});
    b.file({'d', 0x2313});
    b.circle(0.42);
    b.file({'e', 0x25CB});
    b.polyline({-0.45, -0.5, -0.05, 0.5});
    b.polyline({0.05, -0.5, 0.45, 0.5});
    b.file({'f', 0x2225});
    b.circle(0.3);
    b.polyline({-0.5498076211353315, -0.35229473419497437, 0.030192378864668468, 0.6522947341949744});
    b.polyline({-0.030192378864668468, -0.6522947341949744, 0.5498076211353315, 0.35229473419497437});
    b.file({'g', 0x232D});
    b.arrow(-0.3, -0.5, 0.3, 0.5);
    b.file({'h', 0x2197});
    b.polyline({-0.5, 0, 0.5, 0});
    b.polyline({-0.3, 0.25, 0.3, 0.25});
    b.polyline({-0.3, -0.25, 0.3, -0.25});
    b.file({'i', 0x232F});
    b.circle(0.35);
    b.polyline({-0.5, 0, 0.5, 0});
    b.polyline({0, -0.5, 0, 0.5});
    b.file({'j', 0x2316});
    b.arc(0, -0.25, 0.5, 0, kPi);
    b.file({'k', 0x2312});
    b.circled('L');
    b.file({'l', 0x24C1});
    b.circled('M');
    b.file({'m', 0x24C2});
    b.circled('S');
    b.file({'s', 0x24C8});
    b.circled('P');
    b.file({'p', 0x24C5});
    b.circled('F');
    b.file({0x24BB});
    b.circled('T');
    b.file({0x24C9});
    b.circle(0.35);
    b.polyline({-0.45, -0.45, 0.45, 0.45});
    b.file({'n'});
    b.polyline({-0.4, -0.4, 0.4, -0.4, 0.4, 0.4, -0.4, 0.4, -0.4, -0.4});
    b.file({'o', 0x25A1});
    b.circle(0.2);
    b.circle(0.45);
    b.file({'r', 0x25CE});
    b.polyline({-0.5, -0.5, 0.5, -0.5});
    b.arrow(-0.45, -0.5, 0, 0.5);
    b.arrow(0.05, -0.5, 0.5, 0.5);
    b.file({'t', 0x2330});
    b.polyline({-0.5, 0, 0.5, 0});
    b.file({'u', 0x23E4});
    b.polyline({-0.45, 0.45, -0.45, -0.35, 0.45, -0.35, 0.45, 0.45});
    b.polyline({-0.2, 0.45, -0.2, 0.05, 0.2, 0.05, 0.2, 0.45});
    b.file({'v', 0x2334});
    b.polyline({-0.45, 0.4, 0, -0.4, 0.45, 0.4});
    b.file({'w', 0x2335});
    b.polyline({-0.3, 0.5, 0.3, 0.5});
    b.arrow(0, 0.5, 0, -0.45);
    b.file({'x', 0x21A7});
    b.polyline({-0.5, 0.25, 0.5, 0, -0.5, -0.25});
    b.polyline({-0.5, -0.35, 0.5, -0.35});
    b.file({'y', 0x2332});
    b.polyline({-0.5, -0.3, 0.5, -0.3, -0.5, 0.3, -0.5, -0.3});
    b.file({'z', 0x2333});
    return b.out;
}

} // namespace zed::shx
