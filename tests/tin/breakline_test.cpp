#include "tin/mesh.hpp"

#include <gtest/gtest.h>

#include <random>

using namespace zed;
using namespace zed::tin;

namespace {

TinMesh square(int n) {
    rt::List<Point3> pts;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            pts.push({double(i), double(j), 0.0});
    TinMesh m = newMesh(pts);
    addVertices(m, pts);
    triangulateAll(m);
    return m;
}

bool isFixed(TinMesh& m, int64_t a, int64_t b) {
    auto [t, s] = findEdge(m, a, b);
    return t >= 0 && m.tri[t].fixed[s];
}

} // namespace

TEST(TinBreaklines, ExistingEdgeIsOnlyMarked) {
    TinMesh m = square(3);
    int64_t tris = m.triangleCount();
    forceEdge(m, 0, 1);
    EXPECT_TRUE(isFixed(m, 0, 1));
    EXPECT_TRUE(isFixed(m, 1, 0));
    EXPECT_EQ(m.triangleCount(), tris);
    EXPECT_EQ(checkMesh(m, true), "");
}

TEST(TinBreaklines, ThroughVerticesAndWithinTwoGridUnits) {
    TinMesh m = square(4);
    // The diagonal from (0,0) to (4,4) passes through (1,1), (2,2), (3,3).
    forceEdge(m, 0, 24);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(isFixed(m, 6 * i, 6 * (i + 1))) << i;
    EXPECT_EQ(m.unforcedCount, 0);
    EXPECT_EQ(checkMesh(m, true), "");

    // A vertex 1.5 grid units beside a segment is taken as on it; one 3 units beside is not.
    for (double off : {1.5, 3.0}) {
        rt::List<Point3> pts{{0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {5, 5, 0}, {5, -5, 0}};
        TinMesh k = newMesh(pts);
        addVertices(k, pts);
        k.x[2] = 5; // the middle vertex sits `off` grid units above the line y = 0
        k.q[2].y = off;
        ASSERT_TRUE(triangulateAll(k));
        forceEdge(k, 0, 1);
        if (off == 1.5) {
            EXPECT_TRUE(isFixed(k, 0, 2));
            EXPECT_TRUE(isFixed(k, 2, 1));
        } else {
            EXPECT_TRUE(isFixed(k, 0, 1));
        }
    }
}

TEST(TinBreaklines, CrossingBreaklinesMeetAtAMeanElevationVertex) {
    rt::List<Point3> pts{{0, 0, 0},  {10, 10, 10}, {0, 10, 4}, {10, 0, 8},
                         {5, -3, 0}, {5, 13, 0},   {-3, 5, 0}, {13, 5, 0}};
    TinMesh m = newMesh(pts);
    addVertices(m, pts);
    ASSERT_TRUE(triangulateAll(m));
    forceEdge(m, 0, 1);
    forceEdge(m, 2, 3);
    EXPECT_EQ(m.crossCount, 1);
    EXPECT_EQ(m.unforcedCount, 0);
    int64_t h = nearestVertex(m, 5, 5, 1e-6);
    ASSERT_GE(h, 8);
    EXPECT_DOUBLE_EQ(m.z[h], (5.0 + 6.0) / 2); // the first line is at 5 there, the second at 6
    for (int64_t end : {0, 1, 2, 3})
        EXPECT_TRUE(isFixed(m, end, h)) << end;
    EXPECT_EQ(checkMesh(m, false), "");
}

TEST(TinBreaklines, MergedEndIsForcedToItsVertex) {
    rt::List<Point3> pts{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 10, 0}};
    TinMesh m = newMesh(pts);
    addVertices(m, pts);
    ASSERT_TRUE(triangulateAll(m));
    EXPECT_EQ(m.vertAlias[4], 2);
    forceEdge(m, 0, 4);
    EXPECT_TRUE(isFixed(m, 0, 2));
}

// Random points with many random (crossing) breaklines: the mesh stays valid, every edge that is
// not constrained is locally Delaunay, and every failure is counted.
TEST(TinBreaklines, RandomCrossingBreaklinesKeepTheInvariants) {
    std::mt19937_64 rng(21);
    std::uniform_real_distribution<double> u(0, 100);
    const int n = 20000;
    TinMesh m = newMeshForBox(0, 0, 100, 100);
    for (int i = 0; i < n; ++i)
        addVertex(m, u(rng), u(rng), u(rng));
    ASSERT_TRUE(triangulateAll(m));
    std::uniform_int_distribution<int> pick(0, n - 1);
    for (int k = 0; k < 200; ++k)
        forceEdge(m, pick(rng), pick(rng));
    EXPECT_EQ(checkMesh(m, true), "");
    EXPECT_GT(m.crossCount, 0);
    // Every segment that was forced is a chain of constrained edges: count constrained slots.
    int64_t fixedSlots = 0;
    for (const MeshTriangle& t : m.tri)
        for (uint8_t f : t.fixed)
            fixedSlots += f;
    EXPECT_GT(fixedSlots, 200);
    // Points inserted afterwards split breaklines but never cross them.
    for (int i = 0; i < 2000; ++i)
        insertOrMerge(m, addVertex(m, u(rng), u(rng), 1.0));
    EXPECT_EQ(checkMesh(m, true), "");
}

TEST(TinRemoval, DegreeThreeCocircularHullAndTwice) {
    // Degree 3: the centre of a triangle.
    rt::List<Point3> pts{{0, 0, 0}, {10, 0, 0}, {5, 10, 0}, {5, 3, 1}};
    TinMesh m = newMesh(pts);
    addVertices(m, pts);
    ASSERT_TRUE(triangulateAll(m));
    std::vector<int64_t> around = trianglesAround(m, 3);
    ASSERT_EQ(around.size(), 3u);
    EXPECT_TRUE(removeVertex(m, 3));
    EXPECT_EQ(m.tri[around[1]].v[0], -2);
    EXPECT_EQ(m.tri[around[2]].v[0], -2);
    EXPECT_FALSE(m.tri[around[0]].dead);
    EXPECT_EQ(checkMesh(m, true), "");
    EXPECT_FALSE(removeVertex(m, 3));
    // A hull vertex takes its triangles with it.
    EXPECT_TRUE(vertexLoop(m, 0).empty());
    EXPECT_TRUE(removeVertex(m, 0));
    EXPECT_FALSE(m.vertIn[0]);
}

TEST(TinRemoval, CocircularLoopAndBreaklineThroughTheVertex) {
    rt::List<Point3> pts{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 5}, {-3, 0, 0}, {3, 0, 0}};
    TinMesh m = newMesh(pts);
    addVertices(m, pts);
    ASSERT_TRUE(triangulateAll(m));
    forceEdge(m, 5, 6); // through the centre (0, 0)
    ASSERT_TRUE(findEdge(m, 5, 4).first >= 0);
    EXPECT_TRUE(removeVertex(m, 4));
    auto [t, s] = findEdge(m, 5, 6);
    // The breakline joins again across the hole, where it can: else the failure is counted.
    if (t >= 0)
        EXPECT_TRUE(m.tri[t].fixed[s]);
    else
        EXPECT_GT(m.unforcedCount, 0);
    EXPECT_EQ(checkMesh(m, false), "");
}

TEST(TinRemoval, HoleTriangulationNeverCutsAReflexCorner) {
    TinMesh m = newMeshForBox(0, 0, 10, 10);
    // An arrow-shaped loop: (4,2) is a reflex corner.
    std::vector<Point3> loop{{0, 0, 0}, {4, 2, 0}, {8, 0, 0}, {4, 8, 0}};
    std::vector<int64_t> ids;
    for (const Point3& p : loop)
        ids.push_back(addVertex(m, p.x, p.y, p.z));
    std::vector<int64_t> tri = triangulateHole(m, ids);
    ASSERT_EQ(tri.size(), 6u);
    for (size_t i = 0; i < tri.size(); i += 3) {
        // the reflex corner (position 1) is never the middle of an ear
        EXPECT_NE(tri[i + 1], 1);
    }
}

TEST(TinRemoval, RemovingManyInteriorVerticesKeepsAValidMesh) {
    std::mt19937_64 rng(4);
    std::uniform_real_distribution<double> u(0, 100);
    TinMesh m = newMeshForBox(0, 0, 100, 100);
    for (int i = 0; i < 5000; ++i)
        addVertex(m, u(rng), u(rng), 0);
    ASSERT_TRUE(triangulateAll(m));
    int removed = 0;
    for (int64_t v = 0; v < 5000; v += 3) {
        if (vertexLoop(m, v).size() >= 3) {
            EXPECT_TRUE(removeVertex(m, v));
            ++removed;
        }
    }
    EXPECT_GT(removed, 1000);
    EXPECT_EQ(m.holeCount, 0);
    EXPECT_EQ(checkMesh(m, true), "");
}

// Random mixes of insertions, breaklines, removals and draped lines on a coarse lattice, where
// collinear, cocircular and repeated points are the rule: the mesh stays a valid triangulation
// after every step, and Delaunay except across constrained edges until a removal or a draped line
// (which keeps the surface's shape rather than flipping).
TEST(TinMeshOperations, RandomMixesStayValid) {
    std::mt19937_64 rng(1234);
    for (int round = 0; round < 150; ++round) {
        std::uniform_int_distribution<int> coord(0, 12);
        TinMesh m = newMeshForBox(0, 0, 12, 12);
        for (int i = 0; i < 40; ++i)
            addVertex(m, coord(rng), coord(rng), coord(rng));
        if (!triangulateAll(m)) continue;
        bool removed = false;
        for (int step = 0; step < 40; ++step) {
            int op = static_cast<int>(rng() % 4);
            int64_t n = m.vertexCount();
            if (op == 0) {
                insertOrMerge(m, addVertex(m, coord(rng) + 0.5 * (rng() % 2), coord(rng), 1.0));
            } else if (op == 1) {
                forceEdge(m, static_cast<int64_t>(rng() % n), static_cast<int64_t>(rng() % n));
            } else if (op == 2) {
                removed |= removeVertex(m, static_cast<int64_t>(rng() % n));
            } else {
                rt::List<Point2> line{{double(coord(rng)), double(coord(rng))},
                                      {double(coord(rng)), double(coord(rng))},
                                      {coord(rng) + 0.25, double(coord(rng))}};
                insertDrapedPolyline(m, line, rng() % 2 == 0);
                removed = true;
            }
            ASSERT_EQ(checkMesh(m, !removed), "") << "round " << round << " step " << step << " op " << op;
        }
        EXPECT_EQ(m.limitCount, 0) << round;
    }
}
