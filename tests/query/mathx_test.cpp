#include "query/intersect.hpp"
#include "query/mathx.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace zed;
using namespace zed::query;

namespace {

constexpr double kPi = std::numbers::pi;

EntityPiece seg(double x0, double y0, double x1, double y1) {
    EntityPiece p;
    p.x = x0, p.y = y0, p.x2 = x1, p.y2 = y1;
    return p;
}

EntityPiece arcP(double cx, double cy, double r, double start, double sweep) {
    EntityPiece p;
    p.kind = PieceKind::Arc;
    p.x = cx, p.y = cy, p.radius = r, p.start = start, p.sweep = sweep;
    return p;
}

EntityPiece ellipseP(double cx, double cy, double mx, double my, double nx, double ny, double start,
                     double sweep) {
    EntityPiece p;
    p.kind = PieceKind::EllipticalArc;
    p.x = cx, p.y = cy, p.x2 = mx, p.y2 = my, p.x3 = nx, p.y3 = ny, p.start = start, p.sweep = sweep;
    return p;
}

EntityPiece lineLike(PieceKind k, double x, double y, double dx, double dy) {
    EntityPiece p;
    p.kind = k;
    p.x = x, p.y = y, p.x2 = dx, p.y2 = dy;
    return p;
}

} // namespace

TEST(PieceGeometry, NearestPointTable) {
    struct Case {
        const char* what;
        EntityPiece piece;
        Point2 q, want;
    } cases[] = {
        {"zero-length segment", seg(1, 1, 1, 1), {5, 7}, {1, 1}},
        {"segment clamps to its end", seg(0, 0, 10, 0), {12, 3}, {10, 0}},
        {"segment interior", seg(0, 0, 10, 0), {4, -3}, {4, 0}},
        {"ray behind its origin", lineLike(PieceKind::Ray, 0, 0, 1, 0), {-5, 2}, {0, 0}},
        {"construction line both ways", lineLike(PieceKind::ConstructionLine, 0, 0, 1, 0), {-5, 2}, {-5, 0}},
        {"arc centre gives the start", arcP(0, 0, 2, kPi / 2, kPi), {0, 0}, {0, 2}},
        {"arc radial", arcP(0, 0, 2, 0, kPi), {0, 5}, {0, 2}},
        {"arc gap bisector gives the start", arcP(0, 0, 1, 0, 3 * kPi / 2), {1, -1}, {1, 0}},
        {"arc gap nearer the end", arcP(0, 0, 1, 0, 3 * kPi / 2), {0.2, -1}, {0, -1}},
        {"ellipse arc beyond its end", ellipseP(0, 0, 2, 0, 0, 1, 0, kPi / 2), {-1, 3}, {0, 1}},
        {"full ellipse on its axis", ellipseP(0, 0, 2, 0, 0, 1, 0, 2 * kPi), {5, 0}, {2, 0}},
        {"point",
         [] {
             EntityPiece p;
             p.kind = PieceKind::Point;
             p.x = 3, p.y = 4;
             return p;
         }(),
         {0, 0},
         {3, 4}},
    };
    for (const Case& c : cases) {
        Point2 n = nearestOnPiece(c.piece, c.q);
        EXPECT_NEAR(n.x, c.want.x, 1e-9) << c.what;
        EXPECT_NEAR(n.y, c.want.y, 1e-9) << c.what;
    }
}

TEST(PieceGeometry, EllipseSamplingAndPoints) {
    EXPECT_EQ(ellipseParams(0, 2 * kPi - 0.5e-12, 4).size(), 4);
    EXPECT_EQ(ellipseParams(0, kPi, 4).size(), 5);
    EXPECT_EQ(ellipseToLines(ellipseP(0, 0, 2, 0, 0, 1, 0, 2 * kPi - 0.5e-12)).size(), 96);
    EXPECT_EQ(ellipseToLines(ellipseP(0, 0, 2, 0, 0, 1, 0, kPi)).size(), 96);
    EXPECT_EQ(pieceToPoints(arcP(0, 0, 1, 0, 0.1)).size(), 3);
    EXPECT_EQ(pieceToPoints(arcP(0, 0, 1, 0, kPi / 2)).size(), 9);
    EXPECT_EQ(pieceToPoints(ellipseP(0, 0, 2, 0, 0, 1, 0, kPi)).size(), 33);
}

TEST(PolygonHelpers, Table) {
    rt::List<Point2> sq{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    rt::List<Point2> cw{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_EQ(polylineLength(sq, true), 4);
    EXPECT_EQ(polylineLength(sq, false), 3);
    EXPECT_EQ(polygonArea(sq), 1);
    EXPECT_EQ(polygonArea(cw), -1);
    EXPECT_EQ(polygonCentroid(sq), (Point2{0.5, 0.5}));
    rt::List<Point2> flat{{0, 0}, {1, 1}, {2, 2}};
    EXPECT_EQ(polygonArea(flat), 0);
    EXPECT_EQ(polygonCentroid(flat), (Point2{1, 1}));
    EXPECT_FALSE(pointInPolygon(0.5, 0, {Point2{0, 0}, Point2{1, 0}}));
    rt::List<rt::List<Point2>> holed{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}};
    EXPECT_FALSE(pointInLoops(5, 5, holed));
    EXPECT_TRUE(pointInLoops(2, 5, holed));
    EXPECT_FALSE(pointInLoops(12, 5, holed));
    // One edge of bulge 1 (a half circle) in steps of 1 radian: 3 inner points (k = 4).
    EXPECT_EQ(flattenBulgeLoop(sq, {1, 0, 0, 0}, 1.0).size(), 4 + 3);
    EXPECT_EQ(flattenBulgeLoop(sq, {1e-13}, 1.0).size(), 4);
    rt::List<Point2> half = flattenBulgeLoop({{0, 0}, {2, 0}}, {1}, 1.0);
    EXPECT_NEAR(half[2].x, 1, 1e-12); // the middle of the half circle below the chord (counter-clockwise)
    EXPECT_NEAR(half[2].y, -1, 1e-12);
    // A zero step does not run for ever.
    EXPECT_GT(flattenBulgeLoop(sq, {1}, 0).size(), 4);
}

TEST(PieceIntersections, Table) {
    struct Case {
        const char* what;
        EntityPiece a, b;
        bool extended;
        rt::List<Point2> want;
    } cases[] = {
        {"shared end", seg(0, 0, 1, 0), seg(1, 0, 1, 1), false, {{1, 0}}},
        {"crossing", seg(0, 0, 2, 2), seg(0, 2, 2, 0), false, {{1, 1}}},
        {"collinear overlap", seg(0, 0, 2, 0), seg(1, 0, 3, 0), false, {}},
        {"parallel", seg(0, 0, 2, 0), seg(0, 1, 2, 1), false, {}},
        {"tangent line", seg(-2, 1, 2, 1), arcP(0, 0, 1, 0, 2 * kPi), false, {{0, 1}}},
        {"short of a circle", seg(-3, 0, -1 - 1e-6, 0), arcP(0, 0, 1, 0, 2 * kPi), false, {}},
        {"short of a circle, extended",
         seg(-3, 0, -1 - 1e-6, 0),
         arcP(0, 0, 1, 0, 2 * kPi),
         true,
         {{-1, 0}, {1, 0}}},
        {"touching circles", arcP(0, 0, 1, 0, 2 * kPi), arcP(2, 0, 1, 0, 2 * kPi), false, {{1, 0}}},
        {"concentric circles", arcP(0, 0, 1, 0, 2 * kPi), arcP(0, 0, 2, 0, 2 * kPi), false, {}},
        {"arcs missing", arcP(0, 0, 1, 0, kPi / 4), arcP(1, 0, 1, kPi, kPi / 4), false, {}},
        {"arcs missing, extended",
         arcP(0, 0, 1, 0, kPi / 4),
         arcP(1, 0, 1, kPi, kPi / 4),
         true,
         {{0.5, std::sqrt(0.75)}, {0.5, -std::sqrt(0.75)}}},
        {"ray through circle",
         lineLike(PieceKind::Ray, 0, 0, 1, 0),
         arcP(0, 0, 1, 0, 2 * kPi),
         false,
         {{1, 0}}},
        {"ellipse and line",
         ellipseP(0, 0, 2, 0, 0, 1, 0, 2 * kPi),
         seg(-3, 0, 3, 0),
         false,
         {{-2, 0}, {2, 0}}},
        {"point never", lineLike(PieceKind::Point, 0, 0, 0, 0), seg(-1, 0, 1, 0), false, {}},
    };
    for (const Case& c : cases) {
        rt::List<Point2> got = intersectPieces(c.a, c.b, c.extended);
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (int64_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.want[i].x, 1e-9) << c.what;
            EXPECT_NEAR(got[i].y, c.want[i].y, 1e-9) << c.what;
        }
    }
}

TEST(PieceIntersections, EllipseAndCircleCrossOncePerPoint) {
    // x^2/4 + y^2 = 1 and x^2 + y^2 = 2 meet where x^2 = 4/3, y^2 = 2/3.
    rt::List<Point2> got = intersectPieces(ellipseP(0, 0, 2, 0, 0, 1, 0, 2 * kPi),
                                           arcP(0, 0, std::sqrt(2.0), 0, 2 * kPi), false);
    ASSERT_EQ(got.size(), 4);
    for (Point2 p : got) {
        EXPECT_NEAR(std::fabs(p.x), std::sqrt(4.0 / 3), 1e-9);
        EXPECT_NEAR(std::fabs(p.y), std::sqrt(2.0 / 3), 1e-9);
    }
}
