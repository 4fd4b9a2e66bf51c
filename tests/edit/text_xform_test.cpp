#include "edit/text_xform.hpp"
#include "edit_fixtures.hpp"
#include "query/pieces.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zed::edit {
namespace {

using namespace test;
using namespace rt::literals;

core::TextData text(double x, double y, double rotation) {
    core::TextData t;
    t.x = x, t.y = y, t.height = 1.0, t.rotation = rotation, t.contents = "ABC"_s;
    t.alignX = 7, t.alignY = 8;
    return t;
}

TEST(TextTransform, FollowsTheMap) {
    const double h = kPi / 2;
    struct Case {
        const char* name;
        double rotation;
        Matrix m;
        double x, y, height, widthFactor, rot;
    } cases[] = {
        {"translation", 0, {1, 0, 0, 1, 5, 3}, 6, 5, 1, 1, 0},
        {"uniform scale", 0, {2, 0, 0, 2, 0, 0}, 2, 4, 2, 1, 0},
        {"x stretch along the text", 0, {2, 0, 0, 1, 0, 0}, 2, 2, 1, 2, 0},
        {"x stretch across an upright text", h, {2, 0, 0, 1, 0, 0}, 2, 2, 2, 0.5, h},
        {"quarter turn", 0, {0, 1, -1, 0, 0, 0}, -2, 1, 1, 1, h},
    };
    for (const Case& c : cases) {
        core::TextData t = applyTextMatrix(text(1, 2, c.rotation), c.m);
        EXPECT_NEAR(t.x, c.x, 1e-12) << c.name;
        EXPECT_NEAR(t.y, c.y, 1e-12) << c.name;
        EXPECT_NEAR(t.height, c.height, 1e-12) << c.name;
        EXPECT_NEAR(t.widthFactor, c.widthFactor, 1e-12) << c.name;
        EXPECT_NEAR(t.rotation, c.rot, 1e-12) << c.name;
        EXPECT_EQ(t.alignX, 7) << c.name; // both alignment codes 0: the alignment point stays
    }
    // A map that flattens the text direction leaves it alone, insertion point included.
    EXPECT_EQ(applyTextMatrix(text(1, 2, 0), {0, 0, 0, 1, 9, 9}), text(1, 2, 0));
    // A steep shear clamps the slant at 85 degrees.
    EXPECT_EQ(applyTextMatrix(text(0, 0, 0), {1, 0, 100, 1, 0, 0}).oblique, 1.4835298641951802);
    EXPECT_EQ(applyTextMatrix(text(0, 0, 0), {1, 0, -100, 1, 0, 0}).oblique, -1.4835298641951802);
    // Aligned text moves its alignment point with it.
    core::TextData aligned = text(0, 0, 0);
    aligned.hAlign = 1;
    EXPECT_EQ(applyTextMatrix(aligned, {1, 0, 0, 1, 1, 1}).alignX, 8);
}

TEST(TextTransform, MirrorsShownMirroredOrKeptReadable) {
    const double h = kPi / 2;
    const Matrix aboutY{-1, 0, 0, 1, 0, 0}, aboutX{1, 0, 0, -1, 0, 0};
    struct Case {
        double rotation;
        Matrix m;
        bool backward, upsideDown;
        double rot;
    } cases[] = {
        {0, aboutY, true, false, 0},
        {0, aboutX, false, true, 0},
        {h, aboutX, true, false, h},
    };
    core::Drawing d;
    core::Entity carrier = entity(1, text(0, 0, 0));
    for (const Case& c : cases) {
        core::TextData t = transformText(d, carrier, text(2, 1, c.rotation), c.m, true);
        EXPECT_EQ(t.backward, c.backward);
        EXPECT_EQ(t.upsideDown, c.upsideDown);
        EXPECT_NEAR(t.rotation, c.rot, 1e-12);
        Point2 img = applyPoint(c.m, {2, 1});
        EXPECT_NEAR(t.x, img.x, 1e-12);
        EXPECT_NEAR(t.y, img.y, 1e-12);
        EXPECT_NEAR(t.height, 1, 1e-12);
    }
    // Kept readable: flags stay, the box lands on the mirror image of the old box.
    core::TextData before = text(2, 1, 0);
    core::TextData after = transformText(d, carrier, before, aboutY, false);
    EXPECT_FALSE(after.backward);
    EXPECT_FALSE(after.upsideDown);
    EXPECT_NEAR(after.rotation, 0, 1e-12);
    auto centre = [&](const core::TextData& t) {
        rt::List<Point2> box = query::textBox(d, entity(1, t));
        Point2 c{0, 0};
        for (const Point2& p : box) c.x += p.x / 4, c.y += p.y / 4;
        return c;
    };
    Point2 c0 = centre(before), c1 = centre(after);
    EXPECT_NEAR(c1.x, -c0.x, 1e-9);
    EXPECT_NEAR(c1.y, c0.y, 1e-9);
    // Not mirroring: the same as the plain map.
    EXPECT_EQ(transformText(d, carrier, before, {2, 0, 0, 2, 1, 1}, false), applyTextMatrix(before, {2, 0, 0, 2, 1, 1}));
}

} // namespace
} // namespace zed::edit
