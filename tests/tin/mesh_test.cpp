#include "tin/mesh.hpp"
#include "tin/predicates.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

using namespace zed;
using namespace zed::tin;

namespace {

TinMesh meshOf(const std::vector<Point3>& pts) {
    rt::List<Point3> list;
    for (const Point3& p : pts)
        list.push(p);
    TinMesh m = newMesh(list);
    for (const Point3& p : pts)
        addVertex(m, p.x, p.y, p.z);
    return m;
}

int64_t liveTriangles(const TinMesh& m) {
    int64_t n = 0;
    for (int64_t t = 0; t < m.triangleCount(); ++t)
        if (!isGhostTriangle(m, t) && !m.tri[t].dead) ++n;
    return n;
}

int64_t liveVertices(const TinMesh& m) {
    int64_t n = 0;
    for (int64_t v = 0; v < m.vertexCount(); ++v)
        n += m.vertIn[v];
    return n;
}

} // namespace

TEST(TinPredicates, ExactSigns) {
    // A clearly counter-clockwise triple returns the determinant itself.
    EXPECT_EQ(orient2(0, 0, 1, 0, 0, 1), 1.0);
    EXPECT_LT(orient2(0, 0, 0, 1, 1, 0), 0.0);
    // Collinear points far from the origin, where the plain determinant rounds to non-zero.
    double big = 0x1p46;
    EXPECT_EQ(orient2(big, big + 1, big + 2, big + 3, big + 4, big + 5), 0.0);
    EXPECT_EQ(orient2(3, 3, 3, 3, 7, 1), 0.0);
    EXPECT_EQ(inCircle(0, 0, 2, 0, 2, 2, 0, 2), 0.0);
    EXPECT_EQ(inCircle(5, 5, 5, 5, 1, 2, 5, 5), 0.0);
    EXPECT_GT(inCircle(0, 0, 2, 0, 2, 2, 1, 1), 0.0);
    EXPECT_LT(inCircle(0, 0, 2, 0, 2, 2, 3, 3), 0.0);
    // Swapping two corners negates both predicates.
    EXPECT_EQ(orient2(1, 7, -3, 2, 5, 5), -orient2(-3, 2, 1, 7, 5, 5));
    EXPECT_EQ(inCircle(0, 0, 4, 1, 1, 3, 1, 1), -inCircle(4, 1, 0, 0, 1, 3, 1, 1));
}

TEST(TinPredicates, CocircularLargeIntegers) {
    // Points on the circle x^2 + y^2 = 5^2 * 2^80, scaled so products exceed 2^53 by far.
    double s = 0x1p40;
    double pts[4][2] = {{3 * s, 4 * s}, {-4 * s, 3 * s}, {-3 * s, -4 * s}, {5 * s, 0}};
    EXPECT_EQ(
        inCircle(pts[0][0], pts[0][1], pts[1][0], pts[1][1], pts[2][0], pts[2][1], pts[3][0], pts[3][1]),
        0.0);
    EXPECT_GT(inCircle(pts[0][0], pts[0][1], pts[1][0], pts[1][1], pts[2][0], pts[2][1], 5 * s - 1, 0), 0.0);
    EXPECT_LT(inCircle(pts[0][0], pts[0][1], pts[1][0], pts[1][1], pts[2][0], pts[2][1], 5 * s + 1, 0), 0.0);
}

TEST(TinPredicates, NearlyDegenerateAgreesWithExactIntegerArithmetic) {
    // Random near-collinear and near-cocircular integer configurations, checked against 128-bit
    // integer arithmetic.
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int64_t> small(-3, 3);
    for (int i = 0; i < 20000; ++i) {
        int64_t base = int64_t(1) << 30;
        int64_t ax = base + small(rng), ay = base + small(rng);
        int64_t dx = 1 + (rng() % 1000), dy = 1 + (rng() % 1000);
        int64_t bx = ax + dx * 1000, by = ay + dy * 1000;
        int64_t cx = ax + dx * 2000 + small(rng), cy = ay + dy * 2000 + small(rng);
        __int128 det = (__int128)(ax - cx) * (by - cy) - (__int128)(ay - cy) * (bx - cx);
        double o = orient2(double(ax), double(ay), double(bx), double(by), double(cx), double(cy));
        int expect = det > 0 ? 1 : (det < 0 ? -1 : 0);
        ASSERT_EQ((o > 0) - (o < 0), expect) << i;
    }
    for (int i = 0; i < 20000; ++i) {
        // The square's corners, with the fourth point nudged by at most one unit.
        int64_t s = int64_t(1) << 20, ox = rng() % 1000, oy = rng() % 1000;
        int64_t ax = ox, ay = oy, bx = ox + s, by = oy, cx = ox + s, cy = oy + s;
        int64_t px = ox + small(rng) % 2, py = oy + s + small(rng) % 2;
        __int128 adx = ax - px, ady = ay - py, bdx = bx - px, bdy = by - py, cdx = cx - px, cdy = cy - py;
        __int128 det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                       (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                       (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
        double r = inCircle(double(ax), double(ay), double(bx), double(by), double(cx), double(cy),
                            double(px), double(py));
        int expect = det > 0 ? 1 : (det < 0 ? -1 : 0);
        ASSERT_EQ((r > 0) - (r < 0), expect) << i;
    }
}

TEST(TinPredicates, Expansions) {
    EXPECT_EQ(growExpansion({}, 0.0), Expansion{0.0});
    EXPECT_EQ(expansionSign({0.0}), 0.0);
    EXPECT_EQ(expansionSign({}), 0.0);
    Expansion e = growExpansion({1.0}, 0x1p-60);
    EXPECT_EQ(e.size(), 2u);
    EXPECT_EQ(expansionSign(expansionSum(e, {-1.0})), 1.0);
    Expansion c =
        crossDifference(0x1p30 + 1, 0x1p30, 0x1p30 + 1, 0x1p30 + 2); // (2^30+1)(2^30+2) - 2^30(2^30+1)
    double total = 0;
    for (double v : c)
        total += v;
    EXPECT_EQ(total, 2.0 * (0x1p30 + 1));
    Expansion p = expansionProduct({3.0}, scaleExpansion({0x1p40 + 1}, 0x1p40 - 1));
    EXPECT_EQ(expansionSign(p), 1.0);
}

TEST(TinMesh, ThreePointsEitherOrder) {
    for (bool ccw : {true, false}) {
        TinMesh m =
            ccw ? meshOf({{0, 0, 1}, {10, 0, 2}, {0, 10, 3}}) : meshOf({{0, 0, 1}, {0, 10, 3}, {10, 0, 2}});
        ASSERT_TRUE(triangulateAll(m));
        EXPECT_EQ(liveTriangles(m), 1);
        EXPECT_EQ(m.triangleCount(), 4);
        EXPECT_EQ(checkMesh(m, true), "");
    }
}

TEST(TinMesh, CollinearThenOneOff) {
    std::vector<Point3> line;
    for (int i = 0; i < 10; ++i)
        line.push_back({double(i), double(2 * i), 0});
    TinMesh m = meshOf(line);
    EXPECT_FALSE(triangulateAll(m));
    addVertex(m, 3, 0, 0);
    ASSERT_TRUE(triangulateAll(m));
    EXPECT_EQ(liveTriangles(m), 9);
    EXPECT_EQ(liveVertices(m), 11);
    EXPECT_EQ(checkMesh(m, true), "");
}

TEST(TinMesh, DuplicatesKeepTheFirstElevation) {
    TinMesh m = meshOf(
        {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {5, 5, 10.0}, {5, 5, 10.000000001}, {3, 3, 10.0}, {3, 3, 11.0}});
    ASSERT_TRUE(triangulateAll(m));
    EXPECT_EQ(m.dupCount, 1);
    EXPECT_EQ(nearestVertex(m, 3, 3, 0.001), 5);
    EXPECT_EQ(m.z[5], 10.0);
    // insertVertex at an existing vertex changes its elevation without counting.
    int64_t v = addVertex(m, 3, 3, 42.0);
    EXPECT_EQ(insertVertex(m, v), 5);
    EXPECT_EQ(m.z[5], 42.0);
    EXPECT_EQ(m.dupCount, 1);
}

TEST(TinMesh, NonFinitePointsAreDroppedAndCounted) {
    double nan = std::nan("");
    TinMesh m = meshOf({{0, 0, 0}, {nan, 1, 1}, {10, 0, 0}, {1, INFINITY, 0}, {0, 10, 0}, {2, 2, nan}});
    ASSERT_TRUE(triangulateAll(m));
    EXPECT_EQ(m.droppedCount, 3);
    EXPECT_EQ(liveVertices(m), 3);
    EXPECT_EQ(checkMesh(m, true), "");
}

// Degenerate inputs that must all give a valid Delaunay triangulation.
TEST(TinMesh, DegenerateConfigurations) {
    struct Case {
        const char* name;
        std::vector<Point3> pts;
        int64_t live;
    };
    std::vector<Case> cases;
    {
        Case c{"grid 30x30 (cocircular everywhere)", {}, 900};
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 30; ++j)
                c.pts.push_back({double(i), double(j), double(i + j)});
        cases.push_back(c);
    }
    {
        Case c{"circle of 64 points and its centre", {}, 65};
        for (int i = 0; i < 64; ++i) {
            double a = i * 2 * M_PI / 64;
            c.pts.push_back({std::round(1000 * std::cos(a)), std::round(1000 * std::sin(a)), 0});
        }
        c.pts.push_back({0, 0, 1});
        // Rounded circle points are not all distinct angles, but they are distinct positions.
        cases.push_back(c);
    }
    {
        Case c{"every point given three times", {}, 100};
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> u(0, 100);
        std::vector<Point3> base;
        for (int i = 0; i < 100; ++i)
            base.push_back({u(rng), u(rng), 1});
        for (int k = 0; k < 3; ++k)
            for (const Point3& p : base)
                c.pts.push_back(p);
        cases.push_back(c);
    }
    {
        Case c{"nearly coincident points (below one grid unit apart)", {}, 4};
        c.pts = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {50, 50, 0}, {50 + 1e-9, 50, 0}, {50, 50 - 1e-9, 0}};
        cases.push_back(c);
    }
    {
        Case c{"collinear rows on the hull", {}, 0};
        for (int i = 0; i <= 20; ++i)
            c.pts.push_back({double(i), 0, 0});
        for (int i = 0; i <= 20; ++i)
            c.pts.push_back({double(i), 20, 0});
        for (int i = 1; i < 20; ++i)
            c.pts.push_back({0, double(i), 0});
        c.live = 61;
        cases.push_back(c);
    }
    {
        Case c{"clustered at far coordinates", {}, 0};
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> u(0, 50);
        std::set<std::pair<int, int>> seen;
        for (int i = 0; i < 500; ++i) {
            int a = u(rng), b = u(rng);
            seen.insert({a, b});
            c.pts.push_back({500000.0 + a * 0.001, 1500000.0 + b * 0.001, 0});
        }
        c.live = static_cast<int64_t>(seen.size());
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        TinMesh m = meshOf(c.pts);
        ASSERT_TRUE(triangulateAll(m)) << c.name;
        EXPECT_EQ(checkMesh(m, true), "") << c.name;
        EXPECT_EQ(liveVertices(m), c.live) << c.name;
    }
}

TEST(TinMesh, RandomPointsKeepEveryInvariant) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(0, 1000);
    const int n = 100000;
    TinMesh m = newMeshForBox(0, 0, 1000, 1000);
    for (int i = 0; i < n; ++i)
        addVertex(m, u(rng), u(rng), u(rng));
    ASSERT_TRUE(triangulateAll(m));
    EXPECT_EQ(checkMesh(m, true), "");
    EXPECT_EQ(liveVertices(m), n);
    // Euler: a triangulation of n points with h on the hull has 2n - 2 - h triangles.
    int64_t hull = m.triangleCount() - liveTriangles(m);
    EXPECT_EQ(liveTriangles(m), 2 * liveVertices(m) - 2 - hull);
}

TEST(TinMesh, HilbertOrderIsAPermutationBeyondTwoToThe24) {
    const int64_t n = (int64_t(1) << 24) + 1000;
    std::vector<double> qx(static_cast<size_t>(n)), qy(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        qx[i] = double(i % 4096);
        qy[i] = double((i / 4096) % 2048); // many points share a curve index
    }
    std::vector<int64_t> order = hilbertOrder(qx.data(), qy.data(), n);
    ASSERT_EQ(int64_t(order.size()), n);
    std::vector<uint8_t> seen(static_cast<size_t>(n), 0);
    for (int64_t i : order) {
        ASSERT_TRUE(i >= 0 && i < n);
        ASSERT_FALSE(seen[i]) << "position " << i << " repeated";
        seen[i] = 1;
    }
    // Equal curve indices keep the input order.
    for (size_t k = 1; k < order.size(); ++k) {
        if (qx[order[k]] == qx[order[k - 1]] && qy[order[k]] == qy[order[k - 1]]) {
            ASSERT_LT(order[k - 1], order[k]);
        }
    }
}

// 100,000 points on a small lattice (so most are duplicates, and every four neighbours are
// cocircular and many are collinear), a few at sub-grid offsets, and crossing breaklines: the
// triangulation stays valid and Delaunay except across constrained edges.
TEST(TinMesh, DegenerateRandomInputsAtScale) {
    std::mt19937_64 rng(99);
    std::uniform_int_distribution<int> cell(0, 199);
    std::uniform_real_distribution<double> tiny(-1e-8, 1e-8);
    TinMesh m = newMeshForBox(0, 0, 199, 199);
    for (int i = 0; i < 100000; ++i) {
        double x = cell(rng), y = cell(rng);
        if (i % 97 == 0) x += tiny(rng);
        addVertex(m, x, y, double(i % 5));
    }
    ASSERT_TRUE(triangulateAll(m));
    EXPECT_EQ(checkMesh(m, true), "");
    EXPECT_GT(m.dupCount, 0);
    std::uniform_int_distribution<int> pick(0, 99999);
    for (int k = 0; k < 100; ++k)
        forceEdge(m, pick(rng), pick(rng));
    EXPECT_EQ(checkMesh(m, true), "");
    EXPECT_EQ(m.limitCount, 0);
}

// The insertion order against the textbook curve index (rotating whole coordinates at every level),
// sorted stably: the same permutation.
TEST(TinMesh, HilbertOrderMatchesTheTextbookCurve) {
    std::mt19937_64 rng(8);
    std::uniform_int_distribution<int> u(-3000, 3000);
    const int n = 20000;
    std::vector<double> qx(n), qy(n);
    for (int i = 0; i < n; ++i) {
        qx[i] = u(rng);
        qy[i] = i % 7 == 0 ? qy[i / 2] : u(rng) * 0.5; // some ties and a narrower height
    }
    double minX = *std::min_element(qx.begin(), qx.end()), maxX = *std::max_element(qx.begin(), qx.end());
    double minY = *std::min_element(qy.begin(), qy.end()), maxY = *std::max_element(qy.begin(), qy.end());
    double k = 65535.0 / std::max(maxX - minX, maxY - minY);
    std::vector<std::pair<uint64_t, int>> ref;
    for (int i = 0; i < n; ++i) {
        int64_t x = static_cast<int64_t>((qx[i] - minX) * k), y = static_cast<int64_t>((qy[i] - minY) * k);
        uint64_t d = 0;
        for (int64_t s = 32768; s > 0; s /= 2) {
            int64_t rx = (x & s) != 0, ry = (y & s) != 0;
            d += uint64_t(s) * uint64_t(s) * uint64_t((3 * rx) ^ ry);
            if (ry == 0) {
                if (rx == 1) {
                    x = 65535 - x;
                    y = 65535 - y;
                }
                std::swap(x, y);
            }
        }
        ref.push_back({d, i});
    }
    std::stable_sort(ref.begin(), ref.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<int64_t> order = hilbertOrder(qx.data(), qy.data(), n);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(order[i], ref[i].second) << i;
}

TEST(TinMesh, TheVertexGivenFirstKeepsItsElevationWhicheverIsInsertedFirst) {
    TinMesh m = meshOf({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    ASSERT_TRUE(triangulateAll(m));
    int64_t first = addVertex(m, 2, 2, 10.0), second = addVertex(m, 2, 2, 11.0);
    EXPECT_EQ(insertOrMerge(m, second), second);
    EXPECT_EQ(insertOrMerge(m, first), second); // merged into the vertex that is there...
    EXPECT_EQ(m.z[second], 10.0);               // ...which takes the elevation given first
    EXPECT_EQ(m.dupCount, 1);
    EXPECT_EQ(m.vertAlias[first], second);
}

// Points on circles of radius up to about 2^43 (from Pythagorean triples, so exactly on them),
// shifted far from the origin: the exact stage with expansions decides on the circle, one grid
// unit outside it and one inside it.
TEST(TinPredicates, LargeCocircularPointsTakeTheExpansionStage) {
    std::mt19937_64 rng(17);
    std::uniform_int_distribution<int64_t> mn(1000, 300000), shift(-(int64_t(1) << 45), int64_t(1) << 45);
    for (int i = 0; i < 2000; ++i) {
        int64_t m = mn(rng), n = mn(rng) % m + 1;
        int64_t a = m * m - n * n, b = 2 * m * n; // a^2 + b^2 = (m^2 + n^2)^2
        if (a == 0) continue;
        double ox = double(shift(rng)), oy = double(shift(rng));
        // Three corners counter-clockwise: (a, b), (-b, a), (-a, -b); the fourth point (b, -a).
        double ax = ox + a, ay = oy + b, bx = ox - b, by = oy + a, cx = ox - a, cy = oy - b;
        double dx = b, dy = -a;
        ASSERT_GT(orient2(ax, ay, bx, by, cx, cy), 0);
        ASSERT_EQ(inCircle(ax, ay, bx, by, cx, cy, ox + dx, oy + dy), 0.0) << i;
        double out = dx > 0 ? 1 : -1;
        ASSERT_LT(inCircle(ax, ay, bx, by, cx, cy, ox + dx + out, oy + dy), 0.0) << i;
        ASSERT_GT(inCircle(ax, ay, bx, by, cx, cy, ox + dx - out, oy + dy), 0.0) << i;
        // The same three on one line through the centre: the exact orientation is zero.
        ASSERT_EQ(orient2(ax, ay, ox, oy, cx, cy), 0.0) << i;
    }
}
