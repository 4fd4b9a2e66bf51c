// The hatch generator sweeps a family's lines in order and holds one line's crossings at a time.
// These tests hold it to the plain method (every crossing of every line collected, then sorted) on
// random input, and check that a boundary with many crossings per line does not cost memory in
// proportion to all of them.
#include "geom/hatch.hpp"

#include "support/peak_memory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using namespace rt::literals;
using zed::geom::HatchFamily;
using zed::geom::HatchPattern;
using zed::geom::Point2;
namespace geom = zed::geom;

namespace {

// The plain method, for style 0 (every loop kept, nested areas alternate): all crossings, sorted by
// line then along.
std::vector<double> plainHatchLines(const rt::List<rt::List<Point2>>& loops, const HatchPattern& pattern,
                                    double scale, double angle, double originX, double originY) {
    const double s = std::fabs(scale);
    std::vector<std::pair<Point2, Point2>> edges;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const rt::List<Point2>& loop : loops) {
        if (loop.size() < 3) continue;
        for (int64_t i = 0; i < loop.size(); ++i) {
            edges.emplace_back(loop[i], loop[(i + 1) % loop.size()]);
            minX = std::min(minX, loop[i].x), maxX = std::max(maxX, loop[i].x);
            minY = std::min(minY, loop[i].y), maxY = std::max(maxY, loop[i].y);
        }
    }
    std::vector<double> out;
    const double ca = std::cos(angle), sa = std::sin(angle);
    for (const HatchFamily& family : pattern.families) {
        const double phi = family.angle * std::numbers::pi / 180.0 + angle;
        const Point2 u{std::cos(phi), std::sin(phi)}, n{-u.y, u.x};
        const double fx = family.originX * s, fy = family.originY * s;
        const Point2 base{originX + ca * fx - sa * fy, originY + sa * fx + ca * fy};
        const double g = std::fabs(family.deltaY * s), dx = family.deltaX * s;
        if (!(g >= 1e-300)) continue;
        std::vector<double> dashes;
        double period = 0;
        for (double d : family.dashes)
            dashes.push_back(d * s), period += std::fabs(d * s);
        auto across = [&](Point2 p) { return (p.x - base.x) * n.x + (p.y - base.y) * n.y; };
        auto along = [&](Point2 p) { return (p.x - base.x) * u.x + (p.y - base.y) * u.y; };
        const double c[4] = {across({minX, minY}), across({maxX, minY}), across({minX, maxY}),
                             across({maxX, maxY})};
        const double kLo = std::ceil(*std::min_element(c, c + 4) / g);
        const double kHi = std::floor(*std::max_element(c, c + 4) / g);
        std::vector<std::pair<int64_t, double>> crossings;
        for (const auto& [a, b] : edges) {
            const double wa = across(a), wb = across(b), ta = along(a), tb = along(b);
            if (wa == wb) continue;
            const auto first =
                static_cast<int64_t>(std::clamp(std::ceil(std::min(wa, wb) / g), kLo, kHi + 1));
            const auto last =
                static_cast<int64_t>(std::clamp(std::ceil(std::max(wa, wb) / g) - 1, kLo - 1, kHi));
            for (int64_t k = first; k <= last; ++k) {
                const double w = static_cast<double>(k) * g;
                if ((wa > w) != (wb > w)) crossings.push_back({k, ta + (w - wa) * (tb - ta) / (wb - wa)});
            }
        }
        std::sort(crossings.begin(), crossings.end());
        auto emit = [&](int64_t k, double a, double b) {
            const double kg = static_cast<double>(k) * g;
            out.insert(out.end(), {base.x + kg * n.x + a * u.x, base.y + kg * n.y + a * u.y,
                                   base.x + kg * n.x + b * u.x, base.y + kg * n.y + b * u.y});
        };
        for (size_t i = 0; i < crossings.size();) {
            size_t j = i;
            while (j < crossings.size() && crossings[j].first == crossings[i].first)
                ++j;
            const int64_t k = crossings[i].first;
            for (size_t m = i; m + 1 < j; m += 2) {
                const double t0 = crossings[m].second, t1 = crossings[m + 1].second;
                if (!(t0 < t1)) continue;
                if (dashes.empty() || !(period > 0)) {
                    emit(k, t0, t1);
                    continue;
                }
                const double shift = (family.deltaY * s > 0 ? 1.0 : -1.0) * static_cast<double>(k) * dx;
                double p = std::floor((t0 - shift) / period) * period + shift;
                for (size_t d = 0; p <= t1; d = (d + 1) % dashes.size()) {
                    const double len = dashes[d];
                    if (len > 0 && std::max(t0, p) < std::min(t1, p + len))
                        emit(k, std::max(t0, p), std::min(t1, p + len));
                    else if (len == 0 && p >= t0)
                        emit(k, p, p);
                    p += std::fabs(len);
                }
            }
            i = j;
        }
    }
    return out;
}

// A comb: a bar along the bottom with `teeth` teeth of the given height standing on it, one unit
// wide and one unit apart. Every horizontal line through the teeth crosses 2 x teeth edges.
rt::List<rt::List<Point2>> comb(int teeth, double height) {
    rt::List<Point2> pts{{0, 0}, {2.0 * teeth - 1, 0}};
    for (int i = teeth - 1; i >= 0; --i) {
        const double x0 = 2.0 * i, x1 = x0 + 1;
        pts.push({x1, height});
        pts.push({x0, height});
        if (i > 0) {
            pts.push({x0, 1});
            pts.push({x0 - 1, 1});
        }
    }
    return {pts};
}

} // namespace

TEST(HatchSweep, GivesWhatCollectingEveryCrossingGives) {
    std::mt19937 rng(20261218);
    std::uniform_real_distribution<double> coord(-20, 20);
    const rt::List<HatchPattern>& table = geom::hatchPatternsInch();
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        // One to three loops of random points: convex, concave and self-crossing alike.
        rt::List<rt::List<Point2>> loops;
        const int nLoops = 1 + round % 3;
        for (int l = 0; l < nLoops; ++l) {
            rt::List<Point2> loop;
            const int n = 3 + static_cast<int>(rng() % 12);
            for (int i = 0; i < n; ++i)
                loop.push({coord(rng), coord(rng)});
            loops.push(loop);
        }
        const HatchPattern& pattern = table[1 + static_cast<int64_t>(rng() % (table.size() - 1))];
        const double scale = std::uniform_real_distribution<double>(0.5, 4)(rng);
        const double angle = std::uniform_real_distribution<double>(-3, 3)(rng);
        const double ox = coord(rng), oy = coord(rng);
        const rt::List<double> swept = geom::hatchLines(loops, pattern, scale, angle, ox, oy, 0);
        const std::vector<double> plain = plainHatchLines(loops, pattern, scale, angle, ox, oy);
        ASSERT_EQ(swept.size(), static_cast<int64_t>(plain.size()))
            << pattern.name.str() << " round " << round;
        for (size_t i = 0; i < plain.size(); ++i)
            ASSERT_EQ(swept[static_cast<int64_t>(i)], plain[i]) << pattern.name.str() << " round " << round;
        compared += !plain.empty();
    }
    EXPECT_GT(compared, 200);
}

TEST(HatchSweep, ManyCrossingsPerLineCostOnlyTheOutput) {
    if (!zed::test::PeakMemory::available()) GTEST_SKIP() << "needs the sanitizer's allocator counts";
    // 100 teeth, 50,000 lines: ten million crossings. A dash 0.001 long with a huge gap draws one dot
    // per line, at the comb's left edge, so the output is small while the crossings are not.
    HatchPattern dots;
    dots.name = "DOTS"_s;
    dots.families.push(HatchFamily{0, 0, 0, 0, 1, {0.001, -1e9}});
    const rt::List<rt::List<Point2>> loops = comb(100, 50'000);
    zed::test::PeakMemory peak;
    const rt::List<double> xy = geom::hatchLines(loops, dots, 1, 0, 0, 0, 0);
    EXPECT_LT(peak.bytes(), size_t{16} << 20) << "held " << (peak.bytes() >> 20) << " MiB";
    ASSERT_EQ(xy.size(), 4 * 50'000);
    for (int64_t i = 0; i < xy.size(); i += 4) {
        ASSERT_EQ(xy[i], 0.0);
        ASSERT_EQ(xy[i + 2], 0.001);
    }
}
