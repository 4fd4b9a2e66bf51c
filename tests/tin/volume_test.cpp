#include "fixtures.hpp"
#include "tin/volume.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace zed;
using namespace zed::tin;
using zed::tin::testing::gridSurface;

namespace {

Surface flat(double z, int n = 10, double side = 10) {
    return gridSurface(n, side / n, 0, 0, [z](double, double) { return z; });
}

} // namespace

TEST(TinVolumes, PositivePart) {
    auto [v, a] = positivePart(1, 1, -1, -1);
    EXPECT_NEAR(v, 1.0 / 12, 1e-15);
    EXPECT_NEAR(a, 0.25, 1e-15);
    EXPECT_EQ(positivePart(2, -1, 0, -3), (std::pair<double, double>{0, 0}));
    EXPECT_EQ(positivePart(3, 1, 2, 3), (std::pair<double, double>{6, 3}));
    // Two positive corners: the whole minus the negative corner's part.
    auto [v2, a2] = positivePart(1, -1, 1, 1);
    EXPECT_NEAR(v2, 1.0 / 3 + 1.0 / 12, 1e-15);
    EXPECT_NEAR(a2, 0.75, 1e-15);
}

TEST(TinVolumes, IdenticalAndOffsetPlanes) {
    Surface base = flat(5);
    GradingVolume same = computeVolumes(base, base, {}, 1, 1);
    EXPECT_EQ(same.cut, 0);
    EXPECT_EQ(same.fill, 0);
    EXPECT_NEAR(same.area, 100, 1e-9);
    EXPECT_EQ(same.cutArea, 0);
    EXPECT_EQ(same.fillArea, 0);
    GradingVolume up = computeVolumes(base, flat(6, 7), {}, 1, 1.2);
    EXPECT_NEAR(up.fill, 120, 1e-9);
    EXPECT_NEAR(up.fillArea, 100, 1e-9);
    EXPECT_EQ(up.cut, 0);
    EXPECT_NEAR(up.net, 120, 1e-9);
    EXPECT_EQ(up.fillFactor, 1.2);
}

TEST(TinVolumes, AnalyticSurfacesAgainstExactValues) {
    // Reference values: plane 2x + 3y + 1 over [0,10]^2 integrates to 2600; the pyramid of height 8
    // over [-10,10]^2 to 400 * 8 / 3; the paraboloid x^2 + y^2 over [0,10]^2, sampled on a grid of
    // spacing h and interpolated linearly, to 2 * 10^4 / 3 + 100 h^2 / 3 (the interpolant's error
    // over a triangle T is |T| h^2 / 3 for either diagonal).
    struct Case {
        const char* name;
        Surface surface;
        Surface base;
        double fill;
        double tol;
    };
    const double h = 0.5;
    int c = 10;
    Surface pyramid =
        gridSurface(20, 1, -10, -10,
                    [](double x, double y) { return 8 * (1 - std::max(std::fabs(x), std::fabs(y)) / 10); },
                    {{{0, 0}, {c, c}}, {{20, 0}, {c, c}}, {{20, 20}, {c, c}}, {{0, 20}, {c, c}}});
    Case cases[] = {
        {"plane", gridSurface(10, 1, 0, 0, [](double x, double y) { return 2 * x + 3 * y + 1; }), flat(0),
         2600, 1e-8},
        {"pyramid", pyramid, gridSurface(4, 5, -10, -10, [](double, double) { return 0.0; }), 400.0 * 8 / 3,
         1e-8},
        {"paraboloid", gridSurface(20, h, 0, 0, [](double x, double y) { return x * x + y * y; }), flat(0, 3),
         2e4 / 3 + 100 * h * h / 3, 1e-7},
    };
    for (const Case& k : cases) {
        VolumeReport r = computeVolumeReport(k.base, k.surface, {}, 1, 1);
        EXPECT_NEAR(r.volume.fill, k.fill, k.tol) << k.name;
        EXPECT_EQ(r.volume.cut, 0) << k.name;
        EXPECT_TRUE(r.notes.empty()) << k.name << ": " << (r.notes.empty() ? "" : r.notes[0].str());
        // Cut and fill swap when the surfaces do.
        GradingVolume back = computeVolumes(k.surface, k.base, {}, 1, 1);
        EXPECT_NEAR(back.cut, k.fill, k.tol) << k.name;
    }
}

TEST(TinVolumes, CrossingPlanesGiveExactWedges) {
    // z = x - 5 against z = 0 over [0,10]^2: 125 of fill and 125 of cut, areas 50 and 50.
    Surface tilted = gridSurface(7, 10.0 / 7, 0, 0, [](double x, double) { return x - 5; });
    GradingVolume v = computeVolumes(flat(0, 3, 10), tilted, {}, 1, 1);
    EXPECT_NEAR(v.fill, 125, 1e-9);
    EXPECT_NEAR(v.cut, 125, 1e-9);
    EXPECT_NEAR(v.fillArea, 50, 1e-9);
    EXPECT_NEAR(v.cutArea, 50, 1e-9);
    EXPECT_NEAR(v.cutArea + v.fillArea, v.area, 1e-9);
}

TEST(TinVolumes, BoundaryAndPartialOverlap) {
    Surface base = flat(0), up = flat(1);
    rt::List<Point2> open{{2, 2}, {6, 2}, {6, 5}, {2, 5}};
    rt::List<Point2> closed = open;
    closed.push({2, 2});
    GradingVolume a = computeVolumes(base, up, open, 1, 1), b = computeVolumes(base, up, closed, 1, 1);
    EXPECT_NEAR(a.fill, 12, 1e-9);
    EXPECT_EQ(a, b);
    EXPECT_NEAR(computeVolumes(base, up, {{0, 0}, {5, 5}}, 1, 1).fill, 100, 1e-9); // two points: ignored
    Surface shifted = gridSurface(10, 1, 5, 5, [](double, double) { return 1.0; });
    GradingVolume part = computeVolumes(base, shifted, {}, 1, 1);
    EXPECT_NEAR(part.area, 25, 1e-9);
    EXPECT_NEAR(part.fill, 25, 1e-9);
    GradingVolume none = computeVolumes(Surface{}, up, {}, 2, 3);
    EXPECT_EQ(none, (GradingVolume{0, 0, 0, 0, 0, 0, 2, 3}));
}

TEST(TinVolumes, AnOverlayThatIsNotExactSaysSo) {
    VolumeMesh vm;
    EXPECT_TRUE(volumeMeshNotes(vm).empty());
    vm.mesh.unforcedCount = 2;
    vm.straddling = 3;
    EXPECT_EQ(
        volumeMeshNotes(vm),
        (rt::List<rt::Str>{
            "2 surface edges could not be made edges of the overlay: the volumes near them are approximate",
            "3 overlay triangles straddle an edge of a surface: the volumes there are approximate"}));
    // A comparison surface with a point that is not a number: skipped, and said.
    Surface up = flat(1);
    up.pts.set(5, Point3{std::nan(""), 0, 1});
    VolumeReport r = computeVolumeReport(flat(0), up, {}, 1, 1);
    ASSERT_FALSE(r.notes.empty());
    EXPECT_EQ(r.notes[r.notes.size() - 1].view(),
              "1 points with a coordinate that is not a finite number skipped");
}

// Two random surfaces over the same square: the overlay's net volume equals the difference of the
// two surfaces' own prism sums, which needs no overlay at all.
TEST(TinVolumes, RandomSurfacesNetEqualsTheDifferenceOfTheirIntegrals) {
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> u(0, 10), z(-5, 5);
    auto randomSurface = [&](int n) {
        rt::List<Point3> pts{{0, 0, z(rng)}, {10, 0, z(rng)}, {10, 10, z(rng)}, {0, 10, z(rng)}};
        for (int i = 0; i < n; ++i)
            pts.push({u(rng), u(rng), z(rng)});
        TinMesh m = newMesh(pts);
        addVertices(m, pts);
        triangulateAll(m);
        return surfaceFromMesh(m, {});
    };
    auto integral = [](const Surface& s) {
        double sum = 0;
        for (int64_t t = 0; t < s.tris.size() / 3; ++t) {
            const Point3 &a = s.pts[s.tris[3 * t]], &b = s.pts[s.tris[3 * t + 1]],
                         &c = s.pts[s.tris[3 * t + 2]];
            sum +=
                std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2 * (a.z + b.z + c.z) / 3;
        }
        return sum;
    };
    for (int round = 0; round < 5; ++round) {
        Surface base = randomSurface(200), compare = randomSurface(300);
        VolumeReport r = computeVolumeReport(base, compare, {}, 1, 1);
        EXPECT_NEAR(r.volume.area, 100, 1e-8) << round;
        EXPECT_NEAR(r.volume.net, integral(compare) - integral(base), 1e-7) << round;
        EXPECT_NEAR(r.volume.cutArea + r.volume.fillArea, 100, 1e-6) << round;
        EXPECT_TRUE(r.notes.empty()) << round << ": " << (r.notes.empty() ? "" : r.notes[0].str());
    }
}
