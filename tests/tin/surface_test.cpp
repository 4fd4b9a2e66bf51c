#include "fixtures.hpp"
#include "tin/api.hpp"
#include "tin/contour.hpp"
#include "tin/query.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace zed;
using namespace zed::tin;
using zed::tin::testing::gridSurface;
using zed::tin::testing::surfaceOf;

TEST(TinOutput, TriangleNeighborsOfTwoTriangles) {
    rt::List<int64_t> n = triangleNeighbors(4, {0, 1, 2, 2, 1, 3});
    EXPECT_EQ(n, (rt::List<int64_t>{-1, 1, -1, 0, -1, -1}));
}

TEST(TinOutput, NormalizeSwapsAClockwiseTriangle) {
    Surface s =
        surfaceOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 1, 2, 3}); // second is clockwise
    Surface n = normalizeSurface(s);
    EXPECT_EQ(n.tris, (rt::List<int64_t>{0, 1, 2, 1, 3, 2}));
    EXPECT_EQ(n.neighbors, (rt::List<int64_t>{-1, 1, -1, -1, -1, 0}));
    Surface again = normalizeSurface(n);
    EXPECT_EQ(again, n);
}

TEST(TinOutput, MaskedAndMergedVerticesLeaveTheArrays) {
    rt::List<Point3> pts{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 10, 5}};
    TinMesh m = newMesh(pts);
    addVertices(m, pts);
    ASSERT_TRUE(triangulateAll(m));
    Surface all = surfaceFromMesh(m, {});
    EXPECT_EQ(all.pts.size(), 4); // the repeated corner merged
    EXPECT_EQ(all.tris.size(), 6);
    TriangleMask mask(static_cast<size_t>(m.triangleCount()), 0);
    for (int64_t t = 0; t < m.triangleCount(); ++t)
        if (!isGhostTriangle(m, t)) {
            mask[t] = 1;
            break;
        }
    Surface one = surfaceFromMesh(m, mask);
    EXPECT_EQ(one.tris.size(), 3);
    EXPECT_EQ(one.pts.size(), 3);
    EXPECT_EQ(one.neighbors, (rt::List<int64_t>{-1, -1, -1}));
}

TEST(TinQuery, IndexFindsEveryPointOfAPlaneAndNothingOutside) {
    auto plane = [](double x, double y) { return 2 * x - 3 * y + 7; };
    Surface s = gridSurface(20, 0.5, 100, 200, plane);
    TriangleIndex index = indexTriangles(s);
    EXPECT_LE(index.cols * index.rows, 4 * (s.tris.size() / 3) + 16);
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(0, 10);
    for (int i = 0; i < 2000; ++i) {
        double x = 100 + u(rng), y = 200 + u(rng);
        auto [found, z] = elevationAt(s, index, x, y);
        ASSERT_TRUE(found);
        ASSERT_NEAR(z, plane(x, y), 1e-9);
    }
    EXPECT_FALSE(elevationAt(s, index, 99.9, 205).first);
    EXPECT_FALSE(elevationAt(s, index, 105, 210.1).first);
    // An index made before the surface changed answers nothing.
    Surface grown = s;
    grown.tris.push(0);
    grown.tris.push(1);
    grown.tris.push(2);
    EXPECT_EQ(findTriangle(grown, index, 105, 205), -1);
    EXPECT_EQ(findTriangle(Surface{}, indexTriangles(Surface{}), 0, 0), -1);
}

TEST(TinQuery, SharedEdgeGoesToTheLowerTriangleAndPlanesExtend) {
    Surface s = surfaceOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {1, 1, 1}}, {0, 1, 2, 2, 1, 3});
    TriangleIndex index = indexTriangles(s);
    EXPECT_EQ(findTriangle(s, index, 0.5, 0.5), 0);
    EXPECT_EQ(findTriangle(s, index, 0.75, 0.75), 1);
    EXPECT_EQ(findTriangle(s, index, 1.0 + 1e-12, 0.5), 1);
    EXPECT_DOUBLE_EQ(triangleElevation(s, 0, 3, 3), 3.0); // the extended plane z = y
    auto [gx, gy] = triangleGradient(s, 0);
    EXPECT_EQ(gx, 0.0);
    EXPECT_EQ(gy, 1.0);
    Surface flat = surfaceOf({{0, 0, 1}, {1, 1, 2}, {2, 2, 6}}, {0, 1, 2});
    EXPECT_EQ(findTriangle(flat, indexTriangles(flat), 1, 1), -1);
    EXPECT_EQ(triangleElevation(flat, 0, 5, 5), 3.0);
}

TEST(TinQuery, SampleAlongCrossesTrianglesAndReportsGaps) {
    // Three triangles in a row between x = 0 and x = 2; the line runs from x = -1 to x = 4 at y = 0.25.
    Surface s =
        surfaceOf({{0, 0, 0}, {1, 0, 1}, {0, 1, 0}, {1, 1, 1}, {2, 0, 2}}, {0, 1, 2, 2, 1, 3, 1, 4, 3});
    TriangleIndex index = indexTriangles(s);
    SampleProfile p = sampleAlong(s, index, {{-1, 0.25}, {4, 0.25}});
    ASSERT_EQ(p.samples.size(), 8);
    double d[4] = {1.0, 1.75, 2.0, 2.75};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p.samples[2 * i], d[i], 1e-12) << i;
        EXPECT_NEAR(p.samples[2 * i + 1], d[i] - 1.0, 1e-12) << i; // z = x on every triangle
    }
    EXPECT_EQ(p.gaps.size(), 4);
    EXPECT_NEAR(p.gaps[0], 0.0, 0);
    EXPECT_NEAR(p.gaps[1], 1.0, 1e-12);
    EXPECT_NEAR(p.gaps[2], 2.75, 1e-12);
    EXPECT_NEAR(p.gaps[3], 5.0, 1e-12);
    // A single point off the surface; a stale index.
    SampleProfile off = sampleAlong(s, index, {{9, 9}});
    EXPECT_EQ(off.gaps, (rt::List<double>{0, 0}));
    Surface grown = s;
    grown.tris.push(0);
    grown.tris.push(1);
    grown.tris.push(2);
    SampleProfile stale = sampleAlong(grown, index, {{0, 0.5}, {1, 0.5}});
    EXPECT_TRUE(stale.samples.empty());
    EXPECT_EQ(stale.gaps, (rt::List<double>{0, 1}));
}

TEST(TinApi, PolygonsAndPositionText) {
    rt::List<Point2> closed{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {1e-10, 0}};
    EXPECT_EQ(openPolygon(closed).size(), 4);
    EXPECT_TRUE(pointInPolygon(closed, 0.5, 0.5));
    EXPECT_FALSE(pointInPolygon(closed, 1.5, 0.5));
    EXPECT_FALSE(pointInPolygon({{0, 0}, {1, 1}}, 0.5, 0.5));
    EXPECT_EQ(formatXy(100.0, 200.5).view(), "(100.000, 200.500)");
    EXPECT_EQ(formatXy(-0.0001, 10.002).view(), "(0.000, 10.002)");
}

TEST(TinStatistics, OneTriangleAndAnEmptySurface) {
    Surface s = surfaceOf({{0, 0, 0}, {10, 0, 0}, {0, 10, 10}, {50, 50, 99}}, {0, 1, 2});
    SurfaceStatistics st = computeStatistics(s);
    EXPECT_EQ(st.points, 3);
    EXPECT_EQ(st.triangles, 1);
    EXPECT_EQ(st.minElevation, 0);
    EXPECT_EQ(st.maxElevation, 10);
    EXPECT_NEAR(st.meanElevation, 10.0 / 3, 1e-12);
    EXPECT_NEAR(st.area2d, 50, 1e-12);
    EXPECT_NEAR(st.area3d, 50 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(st.minSlope, 1, 1e-12);
    EXPECT_NEAR(st.maxSlope, 1, 1e-12);
    EXPECT_NEAR(st.meanSlope, 1, 1e-12);
    EXPECT_EQ(st.minXy, (Point2{0, 0}));
    EXPECT_EQ(st.maxXy, (Point2{10, 10}));
    SurfaceStatistics empty = computeStatistics(Surface{});
    EXPECT_EQ(empty, SurfaceStatistics{});
}

TEST(TinStatistics, PlaneOverAGrid) {
    // z = 0.05 x + 0.12 y: every slope is 0.13, the 3D area is the plan area times sqrt(1 + 0.13^2).
    Surface s = gridSurface(10, 1.0, 0, 0, [](double x, double y) { return 0.05 * x + 0.12 * y; });
    SurfaceStatistics st = computeStatistics(s);
    EXPECT_EQ(st.points, 121);
    EXPECT_EQ(st.triangles, 200);
    EXPECT_NEAR(st.area2d, 100, 1e-9);
    EXPECT_NEAR(st.area3d, 100 * std::sqrt(1 + 0.13 * 0.13), 1e-9);
    EXPECT_NEAR(st.minSlope, 0.13, 1e-12);
    EXPECT_NEAR(st.maxSlope, 0.13, 1e-12);
    EXPECT_NEAR(st.meanElevation, 0.05 * 5 + 0.12 * 5, 1e-12);
}

TEST(TinQuery, GridEdgesAndThinSurfaces) {
    // A long, thin surface of 10 triangles: the grid stays within 4n + 16 cells.
    std::vector<Point3> pts;
    std::vector<int64_t> tris;
    for (int i = 0; i <= 5; ++i) {
        pts.push_back({i * 200.0, 0, 0});
        pts.push_back({i * 200.0, 0.001, 0});
    }
    for (int i = 0; i < 5; ++i) {
        int64_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        tris.insert(tris.end(), {a, c, d, a, d, b});
    }
    Surface thin = surfaceOf(pts, tris);
    TriangleIndex ti = indexTriangles(thin);
    EXPECT_LE(ti.cols * ti.rows, 56);
    EXPECT_GE(findTriangle(thin, ti, 500, 0.0005), 0);
    // On the grid's left edge, and outside it by one part in 10^12 of the triangle: found.
    Surface sq = surfaceOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3});
    TriangleIndex si = indexTriangles(sq);
    EXPECT_EQ(findTriangle(sq, si, 0, 0.5), 0);
    EXPECT_EQ(findTriangle(sq, si, -1e-12, 0.5), 0);
    EXPECT_EQ(findTriangle(sq, si, -2e-6 * si.cellSize, 0.5), -1);
}

TEST(TinApi, Defaults) {
    Surface s = defaultSurface();
    EXPECT_EQ(s.kind, SurfaceKind::tin);
    EXPECT_EQ(s.layer.view(), "C-TOPO");
    EXPECT_TRUE(s.display.showContours);
    EXPECT_EQ(s.display.minorInterval, 0.5);
    EXPECT_EQ(s.display.majorInterval, 2.5);
    EXPECT_EQ(s.definition.gridNoData, -9999.0);
    EXPECT_EQ(s.definition.gridSpacing, 1.0);
    Surface changed = s;
    changed.id = 4;
    changed.name = "EG";
    changed.layer = "X";
    changed.locked = true;
    changed.definition.gridCols = 3;
    Surface filled = surfaceDefaults(changed);
    EXPECT_EQ(filled.id, 4);
    EXPECT_EQ(filled.name.view(), "EG");
    EXPECT_EQ(filled.layer.view(), "C-TOPO");
    EXPECT_FALSE(filled.locked);
    EXPECT_EQ(filled.definition.gridCols, 3);
    SurfaceDefinition d;
    d.pts.push({1, 2, 3});
    d.contourWeed = 4;
    SurfaceDefinition dd = surfaceDefinitionDefaults(d);
    EXPECT_EQ(dd.pts.size(), 1);
    EXPECT_EQ(dd.contourWeed, 0);
    Breakline b;
    EXPECT_EQ(b.midOrdinate, 0.1);
    SurfaceBoundary sb;
    EXPECT_TRUE(sb.nonDestructive);
}

TEST(TinOutput, DamagedNeighbourListIsMadeAgain) {
    Surface s = surfaceOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3});
    s.neighbors.set(1, 77);
    EXPECT_EQ(normalizeSurface(s).neighbors, (rt::List<int64_t>{-1, 1, -1, 0, -1, -1}));
}

TEST(TinStatisticsDeathTest, CornerOutsideThePointsIsAProgramFault) {
    Surface s = surfaceOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    s.tris.set(2, 9);
    EXPECT_EXIT(computeStatistics(s), ::testing::ExitedWithCode(101), "names point 9");
}

TEST(TinQuery, SampleAlongEdgesAndReentry) {
    // Two triangles of the unit square, z = x + y.
    Surface s = surfaceOf({{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 2}}, {0, 1, 2, 2, 1, 3});
    TriangleIndex index = indexTriangles(s);
    // Starting on the outer edge: a sample at 0 and no gap.
    SampleProfile a = sampleAlong(s, index, {{0, 0.5}, {1, 0.5}});
    ASSERT_GE(a.samples.size(), 4);
    EXPECT_EQ(a.samples[0], 0.0);
    EXPECT_NEAR(a.samples[1], 0.5, 1e-12);
    EXPECT_TRUE(a.gaps.empty());
    // Along the shared diagonal: the samples are not repeated.
    SampleProfile d = sampleAlong(s, index, {{1, 0}, {0, 1}});
    EXPECT_EQ(d.samples.size(), 4);
    EXPECT_TRUE(d.gaps.empty());
    // A repeated point adds nothing.
    EXPECT_EQ(sampleAlong(s, index, {{0, 0.5}, {0, 0.5}, {1, 0.5}}), a);
    // A U-shaped surface: the straight line leaves it and comes back within one segment.
    Surface u = surfaceOf({{0, 0, 0},
                           {3, 0, 0},
                           {3, 1, 0},
                           {0, 1, 0},
                           {0, 3, 0},
                           {1, 3, 0},
                           {1, 1, 0},
                           {2, 1, 0},
                           {2, 3, 0},
                           {3, 3, 0}},
                          {0, 1, 2, 0, 2, 3, 3, 6, 5, 3, 5, 4, 7, 2, 9, 7, 9, 8});
    SampleProfile g = sampleAlong(u, indexTriangles(u), {{0.5, 2}, {2.5, 2}});
    EXPECT_EQ(g.gaps, (rt::List<double>{0.5, 1.5}));
}
