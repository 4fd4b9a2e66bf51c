#include "geom/dash.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace geom = zed::geom;
using zed::geom::Point2;

namespace {

// The along-line extent [first x, last x] of each piece of a polyline along the x axis.
std::vector<std::pair<double, double>> spans(const rt::List<rt::List<double>>& pieces) {
    std::vector<std::pair<double, double>> out;
    for (const rt::List<double>& p : pieces)
        out.push_back({p[0], p[p.size() - 2]});
    return out;
}

} // namespace

TEST(Dashes, CentredRepetitionsWithStretchedEnds) {
    using Spans = std::vector<std::pair<double, double>>;
    const Spans expected{{0, 1.5}, {2.5, 3.5}, {4.5, 5.5}, {6.5, 7.5}, {8.5, 10}};
    const rt::List<double> line{0, 0, 10, 0};
    EXPECT_EQ(spans(geom::dashPolyline(line, false, {1, -1}, 1)), expected);
    // Starting with a gap is rotated to start with the dash.
    EXPECT_EQ(spans(geom::dashPolyline(line, false, {-1, 1}, 1)), expected);
    // The scale multiplies the pattern: (0.5, -0.5) x 2 is the same pattern.
    EXPECT_EQ(spans(geom::dashPolyline(line, false, {0.5, -0.5}, 2)), expected);
}

TEST(Dashes, WholeCurveNothingAndSolidFallbacks) {
    const rt::List<double> line{0, 0, 10, 0};
    struct Case {
        rt::List<double> dashes;
        double scale;
        int64_t pieces; // -1: the input returned unchanged as the only piece
    } cases[] = {
        {{-1, -2}, 1, 0},                     // gaps only: nothing drawn
        {{0, 0}, 1, -1},                      // dots only: sum 0, whole curve
        {{}, 1, -1},                          // no pattern
        {{1, -1}, 0, -1},                     // scale 0
        {{1, -1}, -2, -1},                    // negative scale
        {{1, -1}, NAN, -1}, {{8, -8}, 1, -1}, // longer than the curve: one piece of all points
    };
    for (const Case& c : cases) {
        const auto out = geom::dashPolyline(line, false, c.dashes, c.scale);
        if (c.pieces < 0) {
            ASSERT_EQ(out.size(), 1);
            EXPECT_EQ(out[0], line);
        } else {
            EXPECT_EQ(out.size(), c.pieces);
        }
    }
    // Too few coordinates come back unchanged.
    EXPECT_EQ(geom::dashPolyline({1, 2, 3}, false, {1, -1}, 1)[0], (rt::List<double>{1, 2, 3}));
    // More than 2,000,000 repetitions: drawn whole.
    EXPECT_EQ(geom::dashPolyline({0, 0, 1e7, 0}, false, {1, -1}, 1).size(), 1);
}

TEST(Dashes, ClosedSquareAndDashThroughAVertex) {
    // A closed square of perimeter 40 with dash 3, gap 1: the closing side is dashed too, and the
    // first and last dashes meet at the first vertex.
    const rt::List<double> square{0, 0, 10, 0, 10, 10, 0, 10};
    const auto pieces = geom::dashPolyline(square, true, {3, -1}, 1);
    ASSERT_GE(pieces.size(), 2);
    const rt::List<double>& first = pieces[0];
    const rt::List<double>& last = pieces[pieces.size() - 1];
    EXPECT_EQ(first[0], 0.0);
    EXPECT_EQ(first[1], 0.0);
    EXPECT_EQ(last[last.size() - 2], 0.0);
    EXPECT_EQ(last[last.size() - 1], 0.0);
    // A dash across the vertex (10, 0) carries the vertex.
    bool throughCorner = false;
    for (const auto& p : pieces)
        for (int64_t i = 2; i + 3 < p.size(); i += 2)
            if (p[i] == 10 && p[i + 1] == 0) throughCorner = true;
    EXPECT_TRUE(throughCorner);
    // The drawn length is the perimeter minus the gaps.
    double drawn = 0;
    for (const auto& p : pieces)
        for (int64_t i = 0; i + 3 < p.size(); i += 2)
            drawn += std::hypot(p[i + 2] - p[i], p[i + 3] - p[i + 1]);
    const int64_t gaps = pieces.size() - 1;
    EXPECT_NEAR(drawn, 40 - gaps * 1.0, 1e-9);
}

TEST(Dashes, PatternBeginningWithADot) {
    // (0, -1) on a line of 10: R = 10, K = 0, dots at 0 .. 9 and one more at 10; ends not extended.
    const auto pieces = geom::dashPolyline({0, 0, 10, 0}, false, {0, -1}, 1);
    ASSERT_EQ(pieces.size(), 11);
    for (int64_t i = 0; i < 11; ++i) {
        ASSERT_EQ(pieces[i].size(), 4);
        EXPECT_NEAR(pieces[i][0], static_cast<double>(i), 1e-12);
        EXPECT_EQ(pieces[i][0], pieces[i][2]);
    }
}

TEST(Dashes, PointAlongSegment) {
    const rt::List<Point2> pts{{0, 0}, {0, 0}, {4, 0}};
    const rt::List<double> cum{0, 0, 4};
    EXPECT_EQ(geom::pointAlongSegment(pts, cum, 0, 0.0), (Point2{0, 0})); // zero-length segment
    EXPECT_EQ(geom::pointAlongSegment(pts, cum, 1, 1.0), (Point2{1, 0}));
    EXPECT_EQ(geom::pointAlongSegment(pts, cum, 1, 9.0), (Point2{4, 0})); // clamped
}
