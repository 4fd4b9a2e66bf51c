#include "core/drawing.hpp"
#include "query/cursor.hpp"
#include "query/index.hpp"
#include "query/snap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace zed;
using namespace zed::core;
using namespace zed::query;
using namespace rt::literals;

namespace {

constexpr double kPi = std::numbers::pi;

Drawing twoLines() {
    Drawing d = emptyDrawing();
    Entity a, b;
    setPayload(a, LineData{0, 0, 10, 0});
    a.handle = 40;
    setPayload(b, LineData{20, 20, 30, 20});
    b.handle = 41;
    d.entities.push(a);
    d.entities.push(b);
    return d;
}

// A view 10 pixels per unit about the origin; an aperture of 10 pixels is 1 unit.
struct Rig {
    Drawing drawing = twoLines();
    SpatialIndex index = buildIndex(drawing);
    CursorTrackState st;
    CursorInput in{drawing};

    Rig() {
        in.index = &index;
        in.indexFresh = true;
        in.inputClass = 1;
        in.commandName = "LINE"_s;
        in.view = CursorView{0, 0, 10, 800, 600};
        in.settings.snaps = snapFlags({SnapKind::Endpoint});
    }
    CursorOutcome move(double x, double y, double now = 0) {
        Point2 p = drawingToScreen(in.view, x, y);
        st.pointerX = p.x, st.pointerY = p.y;
        in.now = now;
        return trackCursor(st, in);
    }
    Point2 effective() const { return Point2{st.effectiveX, st.effectiveY}; }
};

void expectPoint(Point2 got, Point2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

} // namespace

TEST(CursorPipeline, OrderOfSnapOrthoPolarAndGrid) {
    struct Case {
        const char* what;
        bool osnap, ortho, polar, grid;
        Point2 cursor;
        Point2 want;
        bool snapped, polarActive;
    } cases[] = {
        {"snap wins over ortho", true, true, false, true, {10.3, 0.2}, {10, 0}, true, false},
        {"ortho, not rounded", true, true, false, true, {57, 52}, {57, 50}, false, false},
        {"polar foot, not rounded", true, false, true, true, {55.3, 55}, {55.15, 55.15}, false, true},
        {"polar misses: grid", true, false, true, true, {53.4, 57.7}, {50, 60}, false, false},
        {"snap off: ortho", false, true, false, false, {10.3, 0.2}, {10.3, 0.5}, false, false},
        {"bare cursor", false, false, false, false, {3.25, 4.5}, {3.25, 4.5}, false, false},
    };
    for (const Case& c : cases) {
        Rig r;
        r.in.hasBase = true;
        r.in.base = c.what == std::string("snap off: ortho") ? Point2{0, 0.5} : Point2{50, 50};
        r.in.settings.osnap = c.osnap;
        r.in.settings.ortho = c.ortho;
        r.in.settings.polar = c.polar;
        r.in.settings.snap = c.grid;
        r.move(c.cursor.x, c.cursor.y);
        expectPoint(r.effective(), c.want, c.what);
        EXPECT_EQ(r.st.snapFound, c.snapped) << c.what;
        EXPECT_EQ(r.st.polarActive, c.polarActive) << c.what;
    }
}

TEST(CursorPipeline, PolarHoldsItsRayOverALargerTolerance) {
    Rig r;
    r.in.hasBase = true;
    r.in.base = Point2{50, 50};
    r.in.settings.polar = true;
    r.in.settings.osnap = false;
    r.move(60, 50.9); // within the aperture of the horizontal ray
    ASSERT_TRUE(r.st.polarActive);
    r.move(60, 51.2); // beyond the aperture, within 1.35 times it
    EXPECT_TRUE(r.st.polarActive);
    expectPoint(r.effective(), {60, 50}, "held");
    r.move(60, 51.5);
    EXPECT_FALSE(r.st.polarActive);
    EXPECT_FALSE(r.st.lastPolarActive);
}

TEST(CursorPipeline, AcquiringTrackingPointsAndAlignment) {
    Rig r;
    r.in.settings.otrack = true;
    r.move(10.2, 0.1, 0);
    EXPECT_TRUE(r.st.hovering);
    EXPECT_TRUE(r.st.acquired.empty());
    CursorOutcome o = r.move(10.2, 0.1, 0.6);
    ASSERT_EQ(r.st.acquired.size(), 1);
    EXPECT_EQ(o.acquired, r.st.acquired);
    EXPECT_EQ(r.st.acquired[0], (AcquiredPoint{10, 0, 0, 40}));
    r.move(10.1, 0.1, 2.0); // resting longer does not release it
    EXPECT_EQ(r.st.acquired.size(), 1);

    r.move(10.3, 7, 2.1); // on the vertical path through the acquired point
    EXPECT_TRUE(r.st.alignActive);
    expectPoint(r.effective(), {10, 7}, "aligned");
    EXPECT_EQ(r.st.lastAlignPaths.size(), 1);
    EXPECT_FALSE(r.st.hovering);

    r.move(10.2, 0.1, 3.0); // back on the point: a new hover, which releases it after the delay
    r.move(10.2, 0.1, 3.6);
    EXPECT_TRUE(r.st.acquired.empty());

    // Points acquired during one command are gone once no command runs.
    r.move(15, 5, 4.0);
    r.move(10.2, 0.1, 5.0);
    r.move(10.2, 0.1, 5.6);
    ASSERT_EQ(r.st.acquired.size(), 1);
    endCommandTracking(r.st, "LINE"_s);
    EXPECT_EQ(r.st.acquired.size(), 1);
    endCommandTracking(r.st, ""_s);
    EXPECT_TRUE(r.st.acquired.empty());
    EXPECT_FALSE(r.st.hovering);
}

TEST(CursorPipeline, TheEighthPointPushesOutTheFirstAndNearestNeverAcquires) {
    Rig r;
    r.in.settings.otrack = true;
    for (int i = 0; i < 7; ++i)
        r.st.acquired.push(AcquiredPoint{100.0 + i, 100, 0, 0});
    r.move(10.2, 0.1, 0);
    r.move(10.2, 0.1, 0.6);
    ASSERT_EQ(r.st.acquired.size(), 7);
    EXPECT_EQ(r.st.acquired[0].x, 101);
    EXPECT_EQ(r.st.acquired[6].x, 10);

    Rig n;
    n.in.settings.otrack = true;
    n.in.settings.snaps = snapFlags({SnapKind::Nearest});
    n.move(5, 0.1, 0);
    n.move(5, 0.1, 0.6);
    EXPECT_TRUE(n.st.snapFound);
    EXPECT_FALSE(n.st.hovering);
    EXPECT_TRUE(n.st.acquired.empty());

    Rig off; // no object snap, no override: nothing acquired, no alignment searched
    off.in.settings.otrack = true;
    off.in.settings.osnap = false;
    off.st.acquired = {AcquiredPoint{10, 0, 0, 40}};
    off.move(10.3, 7, 0);
    EXPECT_FALSE(off.st.alignActive);
}

TEST(CursorPipeline, HoverFeedbackByPromptAndStaleIndex) {
    Rig r;
    r.in.inputClass = 0;
    r.in.commandName = ""_s;
    r.in.grips = {Point2{10, 0}};
    CursorOutcome o = r.move(10.3, 0.2);
    EXPECT_EQ(r.st.hoverGrip, 0);
    EXPECT_EQ(r.st.hoverEntity, 0);
    EXPECT_FALSE(o.sendCursorMoved);
    expectPoint(r.effective(), {10.3, 0.2}, "no snap between commands");

    r.in.inputClass = 2; // selecting: grips are not hovered, entities are
    o = r.move(10.3, 0.2);
    EXPECT_EQ(r.st.hoverGrip, -1);
    EXPECT_EQ(r.st.hoverEntity, 40);
    EXPECT_TRUE(o.repaint);
    o = r.move(10.3, 0.2);
    EXPECT_FALSE(o.repaint);

    r.in.indexFresh = false;
    o = r.move(10.3, 0.2);
    EXPECT_EQ(r.st.hoverEntity, 0);
    EXPECT_TRUE(o.repaint);

    Rig s; // stale index at a point prompt: no snap this move
    s.in.indexFresh = false;
    CursorOutcome p = s.move(10.2, 0.1);
    EXPECT_FALSE(s.st.snapFound);
    EXPECT_TRUE(p.sendCursorMoved);
}

TEST(CursorPipeline, BadPointersAndEmptyDrawingsGiveNothing) {
    for (double bad : {std::nan(""), 1e300, -std::numeric_limits<double>::infinity()}) {
        Rig r;
        r.in.settings.otrack = true;
        r.in.settings.polar = true;
        r.in.settings.snap = true;
        r.in.hasBase = true;
        r.st.pointerX = bad, r.st.pointerY = bad;
        r.in.now = 0;
        trackCursor(r.st, r.in);
        EXPECT_FALSE(r.st.snapFound);
        EXPECT_FALSE(r.st.polarActive);
        EXPECT_TRUE(r.st.acquired.empty());
    }
    Drawing empty = emptyDrawing();
    SpatialIndex ix = buildIndex(empty);
    CursorTrackState st;
    CursorInput in{empty};
    in.index = &ix;
    in.indexFresh = true;
    in.inputClass = 1;
    in.settings.snaps = snapFlags({SnapKind::Endpoint, SnapKind::Nearest});
    trackCursor(st, in);
    EXPECT_FALSE(st.snapFound);
}

TEST(CursorPipeline, AutoPlacementFollowsTheEffectivePoint) {
    Rig r;
    AutoPlaceState place;
    place.blockName = "Missing"_s;
    r.in.autoPlace = &place;
    r.in.autoPlaceInsertActive = false;
    r.in.commandName = ""_s;
    r.move(1, 1);
    EXPECT_TRUE(place.blockName.empty()); // no INSERT runs any more: auto-placement ends
    (void)kPi;
}
