// Grid lines and dots: index ranges, caps, major lines and segment clipping, with hand-worked values.
#include "render/ucsgrid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zed;
using geom::Point2;

TEST(GridLattice, IndexRangeCoversTheRectangle) {
    struct Case {
        double x0, y0, x1, y1;
        Point2 O, A, B;
        render::LatticeRange want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {-2.3, 0, 7.1, 4, {0, 0}, {1, 0}, {0, 1}, {-3, 8, 0, 4}},
        {0, 0, 10, 10, {5, 5}, {2, 0}, {0, 1}, {-3, 3, -5, 5}},
        // A lattice turned a quarter: steps run along y, lines along -x.
        {0, 0, 10, 4, {0, 0}, {0, 1}, {-1, 0}, {0, 4, -10, 0}},
        {0, 0, 1, 1, {0, 0}, {1, 0}, {2, 0}, {0, -1, 0, 0}},   // parallel: empty
        {0, 0, 1, 1, {nan, 0}, {1, 0}, {0, 1}, {0, -1, 0, 0}}, // damaged origin: empty
    };
    for (const Case& c : cases)
        EXPECT_EQ(render::latticeRange(c.x0, c.y0, c.x1, c.y1, c.O, c.A, c.B), c.want);
}

TEST(GridLattice, LineCountAndItsCap) {
    // 0 .. 4000 gives indices 0 .. 4000: 4,001 lines, the most drawn; one more and none are.
    EXPECT_EQ(render::gridLineSegments(0, 0, 4000, 1, {0, 0}, {1, 0}, {0, 1}, 0).size(), 4001);
    EXPECT_EQ(render::gridLineSegments(0, 0, 4000.5, 1, {0, 0}, {1, 0}, {0, 1}, 0).size(), 0);
    // A giant grid far beyond the cap, and an infinite rectangle, draw nothing.
    EXPECT_EQ(render::gridLineSegments(-1e300, -1e300, 1e300, 1e300, {0, 0}, {1e-300, 0}, {0, 1}, 0).size(),
              0);
    EXPECT_EQ(render::gridLineSegments(0, 0, INFINITY, 1, {0, 0}, {1, 0}, {0, 1}, 0).size(), 0);
}

TEST(GridLattice, MajorLinesEveryNthIndexAndClippedEnds) {
    rt::List<render::GridSegment> lines = render::gridLineSegments(-10, -3, 10, 3, {0, 0}, {5, 0}, {0, 1}, 2);
    ASSERT_EQ(lines.size(), 5); // x = -10, -5, 0, 5, 10
    const bool major[] = {true, false, true, false, true};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(lines[k].major, major[k]) << k;
        EXPECT_EQ(lines[k].x1, -10 + 5 * k);
        EXPECT_EQ(lines[k].y1, -3);
        EXPECT_EQ(lines[k].y2, 3);
    }
    for (const render::GridSegment& g : render::gridLineSegments(-10, -3, 10, 3, {0, 0}, {5, 0}, {0, 1}, 0))
        EXPECT_FALSE(g.major);
    int64_t counter = 0; // drawn outside a recording: nothing is painted, every line is counted
    render::gridLines(0, 0, 1, 100, 100, -10, -3, 10, 3, {0, 0}, {5, 0}, {0, 1}, 5,
                      ui::CanvasColor::rgb(1, 1, 1), ui::CanvasColor::rgb(2, 2, 2), counter);
    EXPECT_EQ(counter, 5);
}

TEST(GridLattice, DotsCapAndEdges) {
    // 0 .. 199 in unit steps: 200 x 200 candidates, all drawn; one more column and none are.
    EXPECT_EQ(render::gridDotPoints(0, 0, 199, 199, {0, 0}, {1, 0}, {0, 1}).size(), 2 * 40000);
    EXPECT_EQ(render::gridDotPoints(0, 0, 199.5, 199, {0, 0}, {1, 0}, {0, 1}).size(), 0);
    rt::List<double> edge = render::gridDotPoints(0, 0, 2, 0.5, {0, 0}, {2, 0}, {0, 1});
    EXPECT_EQ(edge, (rt::List<double>{0, 0, 2, 0})); // on the edge counts
    int64_t counter = 0;
    render::gridDots(0, 0, 1, 10, 10, 0, 0, 2, 0.5, {0, 0}, {2, 0}, {0, 1}, ui::CanvasColor::rgb(0, 0, 0),
                     counter);
    EXPECT_EQ(counter, 2);
}

TEST(GridLattice, SegmentClipping) {
    struct Case {
        double x1, y1, x2, y2;
        render::ClippedSegment want;
    };
    const Case cases[] = {
        {-5, 1, -2, 3, {false, 0, 0, 0, 0}},    // wholly left
        {-5, 2, 15, 2, {true, 0, 2, 10, 2}},    // horizontal, trimmed to x0 .. x3
        {5, -5, 5, 15, {true, 5, 0, 5, 10}},    // vertical, trimmed
        {-5, -5, 15, 15, {true, 0, 0, 10, 10}}, // the diagonal
        {1, 1, 2, 2, {true, 1, 1, 2, 2}},       // inside
        {0, 12, 10, 12, {false, 0, 0, 0, 0}},   // above, parallel
    };
    for (const Case& c : cases)
        EXPECT_EQ(render::clipSegment(c.x1, c.y1, c.x2, c.y2, 0, 0, 10, 10), c.want);
}
