// Tables and multilines drawn through their generated entities: ByBlock parts take the owner's
// resolved look, and damaged tables and multilines stay bounded.
#include "annot/table.hpp"
#include "annot/table_edit.hpp"
#include "annot/table_formula.hpp"
#include "fixture.hpp"
#include "render/annot_items.hpp"
#include "render/paint.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rt::literals;
using namespace zed;
using geom::Point2;
using render::DisplayItem;
using rtest::entityOf;
using rtest::itemsOf;

namespace {

core::TableData tablePayload(int64_t rows, int64_t cols, double h = 10, double w = 20) {
    annot::TableData t;
    for (int64_t r = 0; r < rows; ++r) t.rowHeights.push(h);
    for (int64_t c = 0; c < cols; ++c) t.colWidths.push(w);
    for (int64_t i = 0; i < rows * cols; ++i) t.cells.push(annot::defaultTableCell());
    return annot::tablePayload(t);
}

} // namespace

TEST(TableItems, GridLinesTakeTheTablesLayerColour) {
    core::Drawing d = rtest::fixtureDrawing();
    rt::List<DisplayItem> items = itemsOf(d, entityOf(tablePayload(3, 3), "Red"));
    ASSERT_EQ(items.size(), 24);
    for (const DisplayItem& it : items) {
        EXPECT_EQ(it.kind, render::Stroke);
        EXPECT_EQ(it.color, 0xFF0000);
    }
    // A table on an off layer draws nothing.
    EXPECT_TRUE(itemsOf(d, entityOf(tablePayload(3, 3), "off")).empty());
}

TEST(TableItems, FilledCellsComeFirst) {
    core::Drawing d = rtest::fixtureDrawing();
    d.tableStyles.update(0, [](core::TableStyle& s) {
        s.data.fillOn = true;
        s.data.fillColor = core::Color::index(3);
    });
    core::Entity e = entityOf(tablePayload(1, 2), "Red");
    rt::List<DisplayItem> items = itemsOf(d, e);
    ASSERT_EQ(items.size(), 2 + 7);
    EXPECT_EQ(items[0].kind, render::Fill);
    EXPECT_EQ(items[0].color, 0x00FF00);
    EXPECT_EQ(items[2].kind, render::Stroke);
}

TEST(TableItems, DamagedTablesStayBounded) {
    core::Drawing d = rtest::fixtureDrawing();
    // 300 x 300 cells: beyond the drawing cap, only the outline.
    EXPECT_EQ(itemsOf(d, entityOf(tablePayload(300, 300, 1, 1))).size(), 4);
    double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NO_FATAL_FAILURE(itemsOf(d, entityOf(tablePayload(2, 2, nan, 1e300))));
    EXPECT_NO_FATAL_FAILURE(itemsOf(d, entityOf(tablePayload(2, 2, 0, 0))));
    core::TableData short_ = tablePayload(3, 3);
    short_.cells = short_.cells.slice(0, 2);
    EXPECT_TRUE(itemsOf(d, entityOf(short_)).empty());
}

TEST(MlineItems, ElementsFillAndLook) {
    core::Drawing d = rtest::fixtureDrawing();
    core::MLineData m;
    m.vertices = {Point2{0, 0}, Point2{10, 0}, Point2{10, 10}};
    m.style = "standard"_s;
    m.justification = 1;
    rt::List<DisplayItem> items = itemsOf(d, entityOf(m, "green"));
    ASSERT_EQ(items.size(), 4);
    for (const DisplayItem& it : items) EXPECT_EQ(it.color, 0x00FF00);
    EXPECT_EQ(items[0].points, (rt::List<double>{0, 0.5, 9.5, 0.5}));
    // A filled style draws its band first when fill mode is on, not when it is off.
    d.mlineStyles.update(0, [](core::MLineStyle& s) { s.fillColor = core::Color::index(5); });
    m.closed = true;
    items = itemsOf(d, entityOf(m, "green"));
    EXPECT_EQ(items[0].kind, render::Fill);
    EXPECT_EQ(items[0].color, 0x0000FF);
    d.header.fillMode = false;
    EXPECT_NE(itemsOf(d, entityOf(m, "green"))[0].kind, render::Fill);
    // A zero scale and NaN vertices draw a bounded approximation or nothing.
    m.scale = 0;
    m.vertices = {Point2{0, 0}, Point2{std::nan(""), 0}, Point2{1, 1}};
    EXPECT_NO_FATAL_FAILURE(itemsOf(d, entityOf(m)));
}

TEST(MlineItems, CompositeDepthIsRestored) {
    core::Drawing d = rtest::fixtureDrawing();
    core::MLineData m;
    m.vertices = {Point2{0, 0}, Point2{10, 0}};
    render::RenderContext ctx = render::buildRenderContext(d, {});
    rt::List<DisplayItem> out;
    render::entityItems(ctx, entityOf(m), render::InheritedProps{}, false, out);
    EXPECT_EQ(ctx.compositeDepth, 0);
    EXPECT_EQ(out.size(), 2);
    EXPECT_EQ(render::generatedEntities(ctx, rtest::lineOn("0", 0, 0, 1, 1)).size(), 0);
}

TEST(AnnotationPainting, HatchTableAndMultilineAtKnownPixels) {
    // Drawing point (x, y) lands on pixel ((x - 50) * 2 + 100, 100 - (y - 50) * 2); lines sit on
    // quarter units so that they cover whole pixel rows and columns.
    core::Drawing d = rtest::fixtureDrawing();
    core::HatchData h;
    h.loops = {core::HatchLoop{{Point2{10, 10}, Point2{30, 10}, Point2{30, 30}, Point2{10, 30}}, {}, true, {}}};
    core::addEntity(d, entityOf(h, "green"));
    core::TableData t = tablePayload(1, 1, 10, 20);
    t.word1 = 60.25, t.word2 = 90.25; // the insertion point
    core::addEntity(d, entityOf(t, "Red"));
    core::MLineData m;
    m.vertices = {Point2{10.25, 70.25}, Point2{40.25, 70.25}};
    m.justification = 1;
    m.scale = 4;
    core::addEntity(d, entityOf(m));
    render::DisplayList list = render::buildDisplayList(d, {});
    render::PaintArgs a;
    a.centerX = 50, a.centerY = 50, a.scale = 2, a.width = 200, a.height = 200;
    a.fillBackground = true;
    rt::Bytes px = render::paintToRgba(list, a);
    ASSERT_EQ(px.size(), 200 * 200 * 4);
    auto at = [&](int x, int y) {
        const unsigned char* p = px.data() + 4 * (y * 200 + x);
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    struct Probe {
        const char* name;
        int x, y;
        uint32_t want;
    } probes[] = {
        {"solid hatch", 40, 160, 0x00FF00},     {"table top edge", 140, 19, 0xFF0000},
        {"table left edge", 120, 30, 0xFF0000}, {"inside the table cell", 140, 30, 0x000000},
        {"upper element", 50, 55, 0xFFFFFF},    {"between the elements", 50, 59, 0x000000},
        {"lower element", 50, 63, 0xFFFFFF},    {"background", 190, 190, 0x000000},
    };
    for (const Probe& p : probes) EXPECT_EQ(at(p.x, p.y), p.want) << p.name;
}

TEST(TableItems, CellTextsAreDrawnAsText) {
    core::Drawing d = rtest::fixtureDrawing();
    annot::TableData t;
    t.rowHeights = {10.0};
    t.colWidths = {40.0};
    t.cells = {annot::defaultTableCell()};
    t = annot::setCellContent(t, 0, 0, "=6*7"_s);
    rt::List<DisplayItem> items = itemsOf(d, entityOf(annot::tablePayload(t), "Red"));
    int64_t lines = 0, texts = 0;
    rt::Str shown;
    for (const DisplayItem& it : items) {
        if (it.kind == render::Text) ++texts, shown = shown + it.text;
        else ++lines;
    }
    EXPECT_EQ(lines, 4);
    EXPECT_GE(texts, 1);
    EXPECT_EQ(shown, "42"_s);
}
