#include "fixtures.hpp"
#include "tin/api.hpp"
#include "tin/build.hpp"
#include "tin/contour.hpp"
#include "tin/query.hpp"
#include "tin/volume.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace zed;
using namespace zed::tin;
using zed::tin::testing::gridSurface;

namespace {

Surface tinWith(std::vector<Point3> pts, int64_t id = 1) {
    Surface s = defaultSurface();
    s.id = id;
    s.stamp = 5;
    for (const Point3& p : pts)
        s.definition.pts.push(p);
    return s;
}

Surface build(const Surface& s, SurfaceSite site = {}) {
    site.surfaces.push(s);
    return buildSurface(site, site.surfaces.size() - 1);
}

std::vector<Point3> gridPoints(int n, double h, double (*f)(double, double)) {
    std::vector<Point3> pts;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            pts.push_back({i * h, j * h, f(i * h, j * h)});
    return pts;
}

double planeZ(double x, double y) {
    return 0.1 * x + 0.2 * y + 3;
}

bool hasNote(const Surface& s, std::string_view text) {
    for (const rt::Str& n : s.notes)
        if (n.view() == text) return true;
    return false;
}

} // namespace

TEST(TinBuild, EmptyCollinearAndFourPoints) {
    Surface empty = build(tinWith({}));
    EXPECT_TRUE(empty.tris.empty());
    EXPECT_EQ(empty.notes, (rt::List<rt::Str>{"fewer than three points off one line: no triangles"}));
    EXPECT_EQ(empty.builtFrom.ids, (rt::List<int64_t>{0, 1}));
    EXPECT_EQ(empty.builtFrom.stamps, (rt::List<int64_t>{0, 5}));
    Surface line = build(tinWith({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}));
    EXPECT_EQ(line.notes, empty.notes);
    Surface four = build(tinWith({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {2, 0, 0}}));
    EXPECT_EQ(four.tris.size(), 6);
    EXPECT_TRUE(four.notes.empty());
}

TEST(TinBuild, PointGroupsLimitsAndNonFinitePoints) {
    SurfaceSite site;
    site.pointsStamp = 9;
    for (int i = 0; i < 6; ++i)
        site.points.push({100 + i, i + 1, double(i % 3) * 10, double(i / 3) * 10, double(i)});
    site.points.push({200, 7, 5, 5, std::nullopt});
    site.pointGroups.push({50, 3, {1, 2, 3, 4, 5, 6, 7}, false});
    Surface s = tinWith({{1, 1, 1000}, {std::nan(""), 2, 2}, {3, 3, INFINITY}});
    s.definition.pointGroups = {50, 50, 77};
    s.definition.minElevation = 0;
    s.definition.maxElevation = 100;
    Surface out = build(s, site);
    EXPECT_TRUE(hasNote(out, "point group 77 is missing"));
    EXPECT_TRUE(hasNote(out, "2 points without elevation skipped")); // the group is listed twice
    EXPECT_TRUE(hasNote(out, "2 points with a coordinate that is not a finite number skipped"));
    EXPECT_TRUE(hasNote(out, "1 points outside the elevation limits skipped"));
    EXPECT_EQ(out.notes.size(), 4); // the twice-listed group's points merge silently: same elevations
    EXPECT_EQ(out.builtFrom.ids, (rt::List<int64_t>{0, 1, 50, 50}));
    EXPECT_EQ(out.builtFrom.stamps, (rt::List<int64_t>{9, 5, 3, 3}));
    EXPECT_EQ(out.pts.size(), 6);
    for (const Point3& p : out.pts)
        EXPECT_TRUE(std::isfinite(p.z));
}

TEST(TinBuild, MinimumOnlyLimitKeepsEverythingAbove) {
    Surface s = tinWith({{0, 0, 5}, {10, 0, 10}, {0, 10, 12}, {10, 10, 20}});
    s.definition.minElevation = 10;
    Surface out = build(s);
    EXPECT_EQ(out.pts.size(), 3);
    EXPECT_TRUE(hasNote(out, "1 points outside the elevation limits skipped"));
}

TEST(TinBuild, BoundariesOuterHideShow) {
    std::vector<Point3> pts = gridPoints(10, 1, planeZ);
    Surface s = tinWith(pts);
    SurfaceBoundary outer{"o", BoundaryKind::outer, {{0, 0}, {6, 0}, {6, 10}, {0, 10}}, false};
    SurfaceBoundary hide{"h", BoundaryKind::hide, {{1, 1}, {5, 1}, {5, 9}, {1, 9}}, false};
    SurfaceBoundary show{"s", BoundaryKind::show, {{2, 2}, {4, 2}, {4, 8}, {2, 8}}, false};
    s.definition.boundaries = {outer};
    EXPECT_NEAR(computeStatistics(build(s)).area2d, 60, 1e-9);
    s.definition.boundaries = {outer, hide};
    EXPECT_NEAR(computeStatistics(build(s)).area2d, 60 - 32, 1e-9);
    s.definition.boundaries = {outer, hide, show};
    EXPECT_NEAR(computeStatistics(build(s)).area2d, 60 - 32 + 12, 1e-9);
    s.definition.boundaries = {outer, show, hide};
    EXPECT_NEAR(computeStatistics(build(s)).area2d, 60 - 32, 1e-9);
}

TEST(TinBuild, NonDestructiveBoundaryCutsExactlyAndKeepsTheShape) {
    std::vector<Point3> pts = gridPoints(10, 1, planeZ);
    Surface s = tinWith(pts);
    // An oblique outer boundary across the triangles: inserted first, so the cut follows it.
    SurfaceBoundary outer{"o", BoundaryKind::outer, {{0.5, 0.3}, {9.7, 1.1}, {8.2, 9.4}, {1.3, 8.8}}, true};
    s.definition.boundaries = {outer};
    Surface out = build(s);
    double area = 0;
    rt::List<Point2> poly = outer.pts;
    for (int64_t i = 0, n = poly.size(); i < n; ++i)
        area += poly[i].x * poly[(i + 1) % n].y - poly[(i + 1) % n].x * poly[i].y;
    EXPECT_NEAR(computeStatistics(out).area2d, area / 2, 1e-6);
    for (const Point3& p : out.pts)
        EXPECT_NEAR(p.z, planeZ(p.x, p.y), 1e-9);
    EXPECT_TRUE(out.notes.empty()) << out.notes[0].str();
}

TEST(TinBuild, DataBoundaryDropsPointsAndTrims) {
    Surface s = tinWith(gridPoints(10, 1, planeZ));
    s.definition.boundaries = {
        {"d", BoundaryKind::data, {{-0.5, -0.5}, {5.5, -0.5}, {5.5, 5.5}, {-0.5, 5.5}}, true}};
    Surface out = build(s);
    EXPECT_TRUE(hasNote(out, "85 points outside the data boundary skipped"));
    EXPECT_NEAR(computeStatistics(out).area2d, 25, 1e-9);
}

TEST(TinBuild, BreaklinesWallsContoursAndWeeding) {
    Surface s = tinWith({{-5, -5, 0}, {15, -5, 0}, {15, 5, 0}, {-5, 5, 0}});
    s.definition.breaklines = {{"w", BreaklineKind::wall, {{0, 0, 10}, {10, 0, 10}}, 0.1, 2.0}};
    Surface out = build(s);
    bool raised = false;
    for (const Point3& p : out.pts)
        if (std::fabs(p.y + 0.001) < 1e-12 && p.z == 12 && (p.x == 0 || p.x == 10)) raised = true;
    EXPECT_TRUE(raised);
    Surface c = tinWith({{-5, -5, 0}, {15, -5, 0}, {15, 5, 0}, {-5, 5, 0}});
    c.definition.contourWeed = 1.0;
    c.definition.contours = {{"c",
                              BreaklineKind::proximity,
                              {{0, 0, 1}, {0.999, 0, 1}, {2, 0, 1}, {3, 0, 1}, {3.5, 0, 1}, {4, 0, 1}}}};
    Surface cw = build(c);
    EXPECT_TRUE(hasNote(cw, "2 contour vertices weeded"));
    EXPECT_EQ(cw.pts.size(), 8);
}

TEST(TinBuild, LongOuterEdgesArePeeledFromTheOutside) {
    // A square with a far point: the long thin triangles to it go, the square stays.
    Surface s = tinWith({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0}, {40, 0.5, 0}});
    s.definition.maxEdgeLength = 5;
    Surface out = build(s);
    EXPECT_NEAR(computeStatistics(out).area2d, 1, 1e-12);
}

TEST(TinBuild, PastedSurfacesAndTheirIds) {
    SurfaceSite site;
    Surface other = tinWith({{2, 2, 50}, {4, 2, 50}, {4, 4, 50}, {2, 4, 50}}, 2);
    other = build(other);
    other.stamp = 8;
    site.surfaces.push(other);
    Surface s = tinWith(gridPoints(6, 1, planeZ));
    s.definition.pasteSurfaces = {2, 1, 99};
    Surface out = build(s, site);
    EXPECT_TRUE(hasNote(out, "pasted surface 99 is missing"));
    EXPECT_EQ(out.builtFrom.ids, (rt::List<int64_t>{0, 1, 2}));
    TriangleIndex index = indexTriangles(out);
    EXPECT_NEAR(elevationAt(out, index, 3, 3).second, 50, 1e-9);
    EXPECT_NEAR(elevationAt(out, index, 5, 5).second, planeZ(5, 5), 1e-9);
}

TEST(TinBuild, EditsReplayInOrderWithTheirMessages) {
    Surface s = tinWith(gridPoints(10, 1, planeZ));
    auto edit = [](SurfaceEditPayload p) { return SurfaceEdit{static_cast<SurfaceEditTag>(p.index()), p}; };
    s.definition.edits = {
        edit(AddPointEdit{{10.5, 10.5, 5}}),
        edit(DeletePointEdit{{10.5005, 10.5}}),
        edit(DeletePointEdit{{10.502, 10.5}}),
        edit(ModifyPointEdit{{3, 3}, 99}),
        edit(MovePointEdit{{7, 7}, {7.5, 7.25}}),
        edit(MovePointEdit{{70, 7}, {1, 1}}),
        edit(RaiseLowerEdit{1.0}),
        edit(RaiseLowerEdit{-1.0}),
        edit(SimplifyEdit{0}),
        edit(SwapEdgeEdit{{0, 0}, {1, 0}}),
        edit(AddLineEdit{{0, 0}, {55, 5}}),
        edit(DeleteLineEdit{{0, 0}, {9, 9}}),
        edit(PasteEdit{42}),
    };
    Surface out = build(s);
    rt::List<rt::Str> expect{
        "delete point: no point at (10.502, 10.500)",
        "move point: no point at (70.000, 7.000)",
        "swap edge: the edge at (0.000, 0.000) can't be swapped (not inside a convex pair of triangles)",
        "add line: no points at its ends",
        "delete line: no line there",
        "paste: surface 42 is missing"};
    EXPECT_EQ(out.notes, expect);
    TriangleIndex index = indexTriangles(out);
    EXPECT_NEAR(elevationAt(out, index, 3, 3).second, 99, 1e-9);
    bool moved = false;
    for (const Point3& p : out.pts)
        moved |= (p.x == 7.5 && p.y == 7.25 && std::fabs(p.z - planeZ(7, 7)) < 1e-12);
    EXPECT_TRUE(moved);
    EXPECT_FALSE(elevationAt(out, index, 10.4, 10.4).first); // the added point went again
}

TEST(TinBuild, SwapEdgeBreaklineAndSimplifyMessages) {
    // Two triangles sharing the diagonal (0,0)-(1,1) of a unit square; the diagonal is a breakline.
    Surface s = tinWith({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    s.definition.breaklines = {{"b", BreaklineKind::standard, {{0, 0, 0}, {1, 1, 0}}}};
    auto edit = [](SurfaceEditPayload p) { return SurfaceEdit{static_cast<SurfaceEditTag>(p.index()), p}; };
    s.definition.edits = {edit(SwapEdgeEdit{{0, 0}, {1, 1}}), edit(SimplifyEdit{0.01})};
    Surface out = build(s);
    EXPECT_EQ(out.notes, (rt::List<rt::Str>{"swap edge: the edge at (0.000, 0.000) is a breakline",
                                            "simplify: 0 points removed"}));
}

TEST(TinBuild, SimplifyAndSmoothOnAPlane) {
    Surface s = tinWith(gridPoints(10, 1, planeZ));
    auto edit = [](SurfaceEditPayload p) { return SurfaceEdit{static_cast<SurfaceEditTag>(p.index()), p}; };
    s.definition.edits = {edit(SimplifyEdit{0.1})};
    Surface simple = build(s);
    ASSERT_EQ(simple.notes.size(), 1);
    EXPECT_EQ(simple.notes[0].view(), "simplify: 81 points removed"); // every inner vertex of a plane
    EXPECT_NEAR(computeStatistics(simple).area2d, 100, 1e-9);
    s.definition.edits = {edit(SmoothEdit{0.5, {}})};
    Surface smooth = build(s);
    EXPECT_GT(smooth.pts.size(), 121);
    for (const Point3& p : smooth.pts)
        EXPECT_NEAR(p.z, planeZ(p.x, p.y), 1e-9);
    s.definition.edits = {edit(SmoothEdit{0.001, {}})};
    Surface fine = build(s);
    EXPECT_EQ(fine.notes, (rt::List<rt::Str>{"smooth: the grid is too fine (10001 × 10001)"}));
}

TEST(TinBuild, GridSurfaces) {
    Surface g = defaultSurface();
    g.id = 3;
    g.kind = SurfaceKind::grid;
    g.definition.gridCols = 2;
    g.definition.gridRows = 2;
    g.definition.gridZ = {1, 2, 3, 4};
    Surface out = build(g);
    EXPECT_EQ(out.tris, (rt::List<int64_t>{0, 1, 3, 0, 3, 2}));
    EXPECT_EQ(out.neighbors, (rt::List<int64_t>{-1, -1, 1, 0, -1, -1}));
    g.definition.gridZ = {1, 2, 3, -9999};
    out = build(g);
    EXPECT_EQ(out.tris, (rt::List<int64_t>{0, 1, 2}));
    g.definition.gridCols = 3;
    g.definition.gridZ = {1, 2, 3, 4, 5};
    out = build(g);
    EXPECT_TRUE(out.tris.empty());
    EXPECT_EQ(out.notes,
              (rt::List<rt::Str>{"the grid has no data (columns × rows must match the elevations)"}));
    // A hole of no data stays open when a boundary sends the grid through the mesh.
    g.definition.gridCols = 5;
    g.definition.gridRows = 5;
    g.definition.gridZ = {};
    for (int i = 0; i < 25; ++i)
        g.definition.gridZ.push(i == 12 ? std::nan("") : double(i));
    Surface plain = build(g);
    g.definition.boundaries = {{"h", BoundaryKind::hide, {{10, 10}, {11, 10}, {11, 11}}, false}};
    Surface masked = build(g);
    EXPECT_NEAR(computeStatistics(masked).area2d, computeStatistics(plain).area2d, 1e-9);
}

TEST(TinBuild, VolumeSurfaces) {
    SurfaceSite site;
    Surface base = build(tinWith(gridPoints(4, 1, planeZ), 1));
    Surface up = tinWith({}, 2);
    for (Point3 p : gridPoints(4, 1, planeZ))
        up.definition.pts.push({p.x + 1, p.y + 1, p.z + 2.0 + 0.1 + 0.2});
    up = build(up);
    site.surfaces = {base, up};
    Surface v = defaultSurface();
    v.id = 3;
    v.kind = SurfaceKind::volume;
    v.definition.base = 1;
    v.definition.compare = 2;
    Surface out = build(v, site);
    EXPECT_NEAR(computeStatistics(out).area2d, 9, 1e-9);
    for (const Point3& p : out.pts)
        EXPECT_NEAR(p.z, 2.0, 1e-9);
    EXPECT_EQ(out.builtFrom.ids, (rt::List<int64_t>{0, 3, 1, 2}));
    v.definition.base = 8;
    v.definition.compare = 9;
    EXPECT_EQ(build(v, site).notes, (rt::List<rt::Str>{"the base surface (8) is missing"}));
    site.surfaces.push(tinWith({}, 8));
    v.definition.compare = 2;
    Surface none = build(v, site);
    EXPECT_EQ(none.notes, (rt::List<rt::Str>{"a surface has no triangles: no difference"}));
    EXPECT_EQ(none.builtFrom.ids, (rt::List<int64_t>{0, 3, 8, 2}));
}

TEST(TinBuild, RebuildReplacesTheSurfaceInTheSite) {
    SurfaceSite site;
    site.surfaces.push(tinWith(gridPoints(2, 1, planeZ), 4));
    SurfaceSite next = rebuildSurface(site, 4);
    EXPECT_EQ(next.surfaces[0].tris.size(), 24);
    EXPECT_TRUE(site.surfaces[0].tris.empty()); // the old value is untouched
    EXPECT_EQ(rebuildSurface(site, 99), site);
}

TEST(TinSimplify, GridModesAndTolerance) {
    rt::List<Point3> cell{{0, 0, 1}, {0.2, 0.4, 3}};
    EXPECT_EQ(simplifySurface(cell, 1, "mean"), (rt::List<Point3>{{0.1, 0.2, 2}}));
    EXPECT_EQ(simplifySurface(cell, 1, "MAX"), (rt::List<Point3>{{0.2, 0.4, 3}}));
    EXPECT_EQ(simplifySurface(cell, 1, "min"), (rt::List<Point3>{{0, 0, 1}}));
    rt::List<Point3> edges{{0, 0, 0}, {0.999, 0, 0}, {1.0, 0, 0}};
    EXPECT_EQ(simplifySurface(edges, 1, "min").size(), 2);
    EXPECT_EQ(simplifySurface(edges, 0, "min"), edges);
    // Cells far smaller than the extent stay apart.
    rt::List<Point3> far{{0, 0, 0}, {1e6, 0, 0}, {0, 1e6, 0}};
    EXPECT_EQ(simplifySurface(far, 1e-6, "min").size(), 3);
    rt::List<Point3> plane;
    for (Point3 p : gridPoints(6, 1, planeZ))
        plane.push(p);
    EXPECT_EQ(simplifySurface(plane, 0.1, "tolerance").size(), 24); // only the outside stays
    rt::List<Point3> line{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}};
    EXPECT_EQ(simplifySurface(line, 0.1, "tolerance"), line);
}

TEST(TinCloud, SelectionAndNotes) {
    rt::List<Point3> pts{{0, 0, 1}, {10, 0, 1}, {0, 10, 1}, {10, 10, 1}, {0, 0, 5}, {5, 5, 9}};
    rt::List<int64_t> cls{2, 2, 2, 2, 2, 7};
    Surface s = triangulateCloud(pts, cls, {2});
    EXPECT_EQ(s.pts.size(), 4);
    EXPECT_EQ(s.notes, (rt::List<rt::Str>{"1 points at the same place as another with a different elevation: "
                                          "the elevation of the one given first kept"}));
    Surface none = triangulateCloud(pts, cls, {3});
    EXPECT_EQ(none.notes,
              (rt::List<rt::Str>{"the points are all on one line (or fewer than three): no triangles"}));
}

// Random surfaces with random edits of every kind: the arrays always satisfy what every reader
// relies on (valid corners, symmetric neighbours, -1 only on the outside).
TEST(TinBuild, RandomEditListsKeepTheArraysConsistent) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(0, 20);
    std::uniform_int_distribution<int> node(0, 20);
    auto edit = [](SurfaceEditPayload p) { return SurfaceEdit{static_cast<SurfaceEditTag>(p.index()), p}; };
    SurfaceSite site;
    Surface other = tinWith({{5, 5, 3}, {9, 5, 4}, {9, 9, 5}, {5, 9, 6}}, 2);
    site.surfaces.push(build(other));
    for (int round = 0; round < 40; ++round) {
        Surface s = tinWith({}, 1);
        for (int i = 0; i < 60; ++i)
            s.definition.pts.push({double(node(rng)), double(node(rng)), u(rng)});
        auto at = [&] { return Point2{double(node(rng)), double(node(rng))}; };
        for (int k = 0; k < 12; ++k) {
            switch (rng() % 13) {
            case 0:
                s.definition.edits.push(edit(AddPointEdit{{u(rng), u(rng), u(rng)}}));
                break;
            case 1:
                s.definition.edits.push(edit(DeletePointEdit{at()}));
                break;
            case 2:
                s.definition.edits.push(edit(MovePointEdit{at(), {u(rng), u(rng)}}));
                break;
            case 3:
                s.definition.edits.push(edit(ModifyPointEdit{at(), u(rng)}));
                break;
            case 4:
                s.definition.edits.push(edit(AddLineEdit{at(), at()}));
                break;
            case 5:
                s.definition.edits.push(edit(DeleteLineEdit{at(), at()}));
                break;
            case 6:
                s.definition.edits.push(edit(SwapEdgeEdit{at(), at()}));
                break;
            case 7:
                s.definition.edits.push(edit(RaiseLowerEdit{u(rng)}));
                break;
            case 8:
                s.definition.edits.push(edit(MaxEdgeLengthEdit{u(rng)}));
                break;
            case 9:
                s.definition.edits.push(edit(DeleteLongEdgesEdit{u(rng) + 5}));
                break;
            case 10:
                s.definition.edits.push(edit(SmoothEdit{2.0, {}}));
                break;
            case 11:
                s.definition.edits.push(edit(SimplifyEdit{u(rng) * 0.1}));
                break;
            default:
                s.definition.edits.push(edit(PasteEdit{2}));
                break;
            }
        }
        if (round % 2)
            s.definition.boundaries = {
                {"b", BoundaryKind::outer, {{1, 1}, {19, 2}, {18, 19}, {2, 17}}, true}};
        Surface out = build(s, site);
        int64_t T = out.tris.size() / 3;
        ASSERT_EQ(out.neighbors.size(), out.tris.size());
        for (int64_t t = 0; t < T; ++t)
            for (int k = 0; k < 3; ++k) {
                int64_t a = out.tris[3 * t + k], b = out.tris[3 * t + (k + 1) % 3],
                        n = out.neighbors[3 * t + k];
                ASSERT_TRUE(a >= 0 && a < out.pts.size());
                if (n < 0) continue;
                ASSERT_LT(n, T);
                bool back = false;
                for (int j = 0; j < 3; ++j)
                    back |= out.tris[3 * n + j] == b && out.tris[3 * n + (j + 1) % 3] == a &&
                            out.neighbors[3 * n + j] == t;
                ASSERT_TRUE(back) << "round " << round << " triangle " << t;
            }
        EXPECT_EQ(normalizeSurface(out).tris, out.tris) << round; // counter-clockwise already
    }
}

TEST(TinBuild, DecimationKeepsBreaklinesAndSmoothingStaysInItsRegion) {
    // A plane with a breakline across it: simplification removes inner vertices, never one on the line.
    Surface s = tinWith(gridPoints(8, 1, planeZ));
    s.definition.breaklines = {{"b", BreaklineKind::standard, {{0, 4, planeZ(0, 4)}, {8, 4, planeZ(8, 4)}}}};
    auto edit = [](SurfaceEditPayload p) { return SurfaceEdit{static_cast<SurfaceEditTag>(p.index()), p}; };
    s.definition.edits = {edit(SimplifyEdit{0.1})};
    Surface out = build(s);
    for (int i = 1; i < 8; ++i) {
        bool kept = false;
        for (const Point3& p : out.pts)
            kept |= p.x == i && p.y == 4;
        EXPECT_TRUE(kept) << i;
    }
    // Smoothing a bumpy surface inside a region changes nothing outside it.
    Surface bumpy = tinWith(gridPoints(8, 1, [](double x, double y) { return std::sin(x) * std::cos(y); }));
    Surface plain = build(bumpy);
    bumpy.definition.edits = {edit(SmoothEdit{0.5, {{2, 2}, {5, 2}, {5, 5}, {2, 5}, {2, 2}}})};
    Surface smooth = build(bumpy);
    EXPECT_GT(smooth.pts.size(), plain.pts.size());
    TriangleIndex pi = indexTriangles(plain), si = indexTriangles(smooth);
    for (const Point3& p : plain.pts)
        EXPECT_NEAR(elevationAt(smooth, si, p.x, p.y).second, p.z, 1e-12);
    for (const Point3& p : smooth.pts) {
        bool inside = p.x >= 2 && p.x <= 5 && p.y >= 2 && p.y <= 5;
        if (!inside) {
            EXPECT_NEAR(p.z, elevationAt(plain, pi, p.x, p.y).second, 1e-12) << p.x << " " << p.y;
        }
    }
}

TEST(TinBuild, GridWithBadSpacingOrInfiniteElevations) {
    Surface g = defaultSurface();
    g.id = 3;
    g.kind = SurfaceKind::grid;
    g.definition.gridCols = 2;
    g.definition.gridRows = 2;
    g.definition.gridZ = {1, 2, 3, INFINITY};
    Surface out = build(g);
    EXPECT_EQ(out.tris, (rt::List<int64_t>{0, 1, 2}));
    EXPECT_EQ(out.notes,
              (rt::List<rt::Str>{"1 grid elevations that are not finite numbers taken as no data"}));
    for (double spacing : {0.0, -1.0, std::nan("")}) {
        g.definition.gridSpacing = spacing;
        Surface bad = build(g);
        EXPECT_TRUE(bad.tris.empty());
        EXPECT_EQ(bad.notes,
                  (rt::List<rt::Str>{
                      "the grid has no usable origin or spacing (the spacing must be a positive number)"}));
    }
}

TEST(TinBuild, EditsWithNonFiniteValuesAreRefused) {
    Surface s = tinWith(gridPoints(4, 1, planeZ));
    auto edit = [](SurfaceEditPayload p) { return SurfaceEdit{static_cast<SurfaceEditTag>(p.index()), p}; };
    s.definition.edits = {edit(ModifyPointEdit{{2, 2}, std::nan("")}), edit(RaiseLowerEdit{INFINITY}),
                          edit(AddPointEdit{{std::nan(""), 1, 1}})};
    Surface out = build(s);
    EXPECT_EQ(out.notes, (rt::List<rt::Str>{
                             "modify point: the elevation for (2.000, 2.000) is not a finite number",
                             "raise or lower: the change is not a finite number",
                             "1 points with a coordinate that is not a finite number, or too far from the "
                             "others, skipped"}));
    for (const Point3& p : out.pts)
        EXPECT_NEAR(p.z, planeZ(p.x, p.y), 1e-12);
}
