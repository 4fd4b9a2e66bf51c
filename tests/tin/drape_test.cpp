#include "fixtures.hpp"
#include "tin/contour.hpp"
#include "tin/hydro.hpp"
#include "tin/query.hpp"
#include "tin/volume.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zed;
using namespace zed::tin;
using zed::tin::testing::gridSurface;
using zed::tin::testing::surfaceOf;

namespace {

double planeZ(double x, double y) {
    return 0.3 * x - 0.2 * y + 4;
}

TinMesh planeMesh(int n) {
    rt::List<Point3> pts;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            pts.push({double(i), double(j), planeZ(i, j)});
    TinMesh m = newMesh(pts);
    addVertices(m, pts);
    triangulateAll(m);
    return m;
}

} // namespace

TEST(TinDrape, ClosedSquareKeepsThePlane) {
    TinMesh m = planeMesh(10);
    Surface before = surfaceFromMesh(m, {});
    insertDrapedPolyline(m, {{2.3, 2.1}, {7.6, 2.4}, {7.2, 8.3}, {2.5, 7.7}}, true);
    EXPECT_FALSE(m.frozen);
    EXPECT_EQ(m.dupCount, 0);
    EXPECT_EQ(m.unforcedCount, 0);
    EXPECT_EQ(checkMesh(m, false), "");
    Surface after = surfaceFromMesh(m, {});
    EXPECT_GT(after.pts.size(), before.pts.size() + 4);
    for (const Point3& p : after.pts)
        EXPECT_NEAR(p.z, planeZ(p.x, p.y), 1e-9);
    // Every corner of the square is a vertex joined to the next by constrained edges.
    for (Point2 c : {Point2{2.3, 2.1}, Point2{7.6, 2.4}, Point2{7.2, 8.3}, Point2{2.5, 7.7}})
        EXPECT_GE(nearestVertex(m, c.x, c.y, 1e-9), 0);
    int64_t fixedSlots = 0;
    for (const MeshTriangle& t : m.tri)
        for (uint8_t f : t.fixed)
            fixedSlots += f;
    EXPECT_GT(fixedSlots, 8);
    GradingVolume v = computeVolumes(
        surfaceOf({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}, {0, 1, 2, 2, 1, 3}), after, {}, 1, 1);
    GradingVolume w = computeVolumes(
        surfaceOf({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}, {0, 1, 2, 2, 1, 3}), before, {}, 1, 1);
    EXPECT_NEAR(v.fill, w.fill, 1e-9);
}

TEST(TinDrape, LargerThanTheSurfaceIsClippedToTheHull) {
    TinMesh m = planeMesh(4);
    insertDrapedPolyline(m, {{-2, 1.5}, {6, 1.5}}, false);
    EXPECT_EQ(checkMesh(m, false), "");
    int64_t left = nearestVertex(m, 0, 1.5, 1e-9), right = nearestVertex(m, 4, 1.5, 1e-9);
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    EXPECT_NEAR(m.z[left], planeZ(0, 1.5), 1e-12);
    EXPECT_NEAR(m.z[right], planeZ(4, 1.5), 1e-12);
}

TEST(TinDrape, ThroughExistingVerticesAndDegenerateLists) {
    TinMesh m = planeMesh(4);
    int64_t verts = m.vertexCount(), live = 0;
    for (uint8_t in : m.vertIn)
        live += in;
    insertDrapedPolyline(m, {{0, 0}, {4, 4}}, false);
    int64_t liveAfter = 0;
    for (uint8_t in : m.vertIn)
        liveAfter += in;
    EXPECT_EQ(liveAfter, live); // the diagonal's vertices are reused
    EXPECT_EQ(m.dupCount, 0);
    EXPECT_GT(m.vertexCount(), verts);
    TinMesh k = planeMesh(4);
    insertDrapedPolyline(k, {{1.5, 1.5}}, false);
    insertDrapedPolyline(k, {{1.5, 1.5}, {1.5, 1.5}}, true);
    int64_t liveK = 0;
    for (uint8_t in : k.vertIn)
        liveK += in;
    EXPECT_EQ(liveK, live);
}

TEST(TinDrainage, PlanesValleysPitsAndFlats) {
    // Off the surface: nothing.
    Surface tilted = surfaceOf({{0, 0, 1}, {10, 0, 0}, {0, 10, 1}}, {0, 1, 2});
    TriangleIndex ti = indexTriangles(tilted);
    EXPECT_TRUE(traceFlowPath(tilted, ti, 20, 20).empty());
    // One tilted triangle (z = 1 - x / 10): the start, and the exit on the outer edge x + y = 10.
    rt::List<Point3> p = traceFlowPath(tilted, ti, 2, 2);
    ASSERT_EQ(p.size(), 2);
    EXPECT_NEAR(p[1].x, 8, 1e-12);
    EXPECT_NEAR(p[1].y, 2, 1e-12);
    EXPECT_NEAR(p[1].z, 0.2, 1e-12);
    // A flat triangle: the start only.
    Surface flat = surfaceOf({{0, 0, 1}, {10, 0, 1}, {0, 10, 1}}, {0, 1, 2});
    EXPECT_EQ(traceFlowPath(flat, indexTriangles(flat), 2, 2).size(), 1);
    // A V-shaped valley along y = 5 falling towards x = 0: the path reaches the valley, then runs
    // down it from vertex to vertex to its lowest end.
    Surface valley = gridSurface(10, 1, 0, 0, [](double x, double y) { return std::fabs(y - 5) + 0.1 * x; },
                                 {{{0, 5}, {10, 5}}});
    rt::List<Point3> v = traceFlowPath(valley, indexTriangles(valley), 7.3, 8.2);
    ASSERT_GE(v.size(), 3);
    EXPECT_NEAR(v[v.size() - 1].x, 0, 1e-12);
    EXPECT_NEAR(v[v.size() - 1].y, 5, 1e-12);
    for (int64_t i = 1; i < v.size(); ++i)
        EXPECT_LE(v[i].z, v[i - 1].z + 1e-9);
    // A pit in the middle of a cone: the path ends at the pit.
    Surface cone = gridSurface(10, 1, -5, -5, [](double x, double y) { return std::hypot(x, y); });
    rt::List<Point3> c = traceFlowPath(cone, indexTriangles(cone), 3.3, 2.1);
    ASSERT_GE(c.size(), 2);
    EXPECT_NEAR(c[c.size() - 1].x, 0, 1e-9);
    EXPECT_NEAR(c[c.size() - 1].y, 0, 1e-9);
}
