#include "cmd/annotation_services.hpp"

#include "core/drawing.hpp"

#include <gtest/gtest.h>

using namespace zed;
using namespace rt::literals;

TEST(AnnoScaleFactor, TheScaleThatAppliesToTheObject) {
    core::Drawing d = core::newDrawing(true);
    d.header.annoScale = "1:50"_s;
    struct Case {
        bool annotative;
        rt::List<rt::Str> scales;
        double factor;
    } cases[] = {
        {false, {"1:100"_s}, 1},            // not annotative: always 1
        {true, {}, 50},                     // no list: the drawing's current scale
        {true, {"1:100"_s, "1:50"_s}, 50},  // the current scale is among its own
        {true, {"1:100"_s, "1:20"_s}, 100}, // else the first of its list
        {true, {"9:7 custom"_s}, 1},        // a scale the drawing does not know counts as 1:1
    };
    for (const Case& c : cases) {
        core::Entity e;
        core::setPayload(e, core::DimensionData{});
        e.annotative = c.annotative;
        e.annoScales = c.scales;
        EXPECT_EQ(cmd::getAnnoScaleFactor(d, e), c.factor) << c.annotative << " " << c.scales.size();
    }
}

TEST(TextBoxCorners, FourCornersForTextsOnly) {
    core::Drawing d = core::newDrawing(true);
    core::Entity text;
    core::TextData t;
    t.contents = "Station 12+40"_s;
    t.height = 2.5;
    core::setPayload(text, t);
    const rt::List<core::Point2> box = cmd::textBoxCorners(d, text);
    ASSERT_EQ(box.size(), 4);
    // Around the text from its insertion point: as tall as the letters, longer than tall.
    double minY = 1e300, maxY = -1e300, minX = 1e300, maxX = -1e300;
    for (core::Point2 p : box)
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y),
        maxY = std::max(maxY, p.y);
    EXPECT_GT(maxX - minX, maxY - minY);
    EXPECT_GE(maxY - minY, 2.5 * 0.9);
    core::Entity line;
    EXPECT_TRUE(cmd::textBoxCorners(d, line).empty());
}
