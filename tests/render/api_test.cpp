// The render entry points: default display options, plot setup, rotation, loose item painting,
// one-page PDF files, and the view twist applied to built items.
#include "fixture.hpp"
#include "render/api.hpp"
#include "ui/paint/canvas.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace zed;
using namespace rtest;
using geom::Point2;

namespace {
constexpr double kPi = 3.14159265358979323846;
}

TEST(RenderEntryPoints, DefaultDisplayOptionsTwistAndCentre) {
    render::DocumentDisplayState doc;
    doc.path = "/work/plans/site.dxf"_s;
    EXPECT_DOUBLE_EQ(render::defaultDisplayOptions(doc, -0.5 * kPi).twist, 1.5 * kPi);
    EXPECT_EQ(render::defaultDisplayOptions(doc, 2 * kPi - 1e-11).twist, 0.0);
    EXPECT_EQ(render::defaultDisplayOptions(doc, 0).initialReferenceFolder, "/work/plans"_s);
    EXPECT_FALSE(render::defaultDisplayOptions(doc, 0).keepOrientation);

    struct Case {
        double x0, y0, x1, y1, cx, cy;
    };
    const Case cases[] = {
        {0, 0, 1234.5, 44, 620, 20},
        {0, 0, 0.5, 0.2, 0.25, 0.1},
        {1e300, 1e300, -1e300, -1e300, 0, 0}, // empty extents
        {0, 0, 101, 1, 51, 1},                // halves round away from zero
        {-101, -1, 0, 0, -51, -1},
    };
    for (const Case& c : cases) {
        doc.extMinX = c.x0, doc.extMinY = c.y0, doc.extMaxX = c.x1, doc.extMaxY = c.y1;
        render::DisplayOptions o = render::defaultDisplayOptions(doc, 0);
        EXPECT_NEAR(o.viewCentreX, c.cx, 1e-12) << c.x1;
        EXPECT_NEAR(o.viewCentreY, c.cy, 1e-12) << c.x1;
    }
}

TEST(RenderEntryPoints, PlotSetupAreasScalesAndTwist) {
    render::DocumentDisplayState doc;
    doc.drawing = fixtureDrawing();
    doc.modelView = {100, 50, 2, 400, 200}; // 200 x 100 units about (100, 50)
    doc.displayName = "site"_s;
    core::PageSetup ps;
    ps.paperWidth = 297, ps.paperHeight = 210;
    ps.margins = {5, 6, 7, 8};
    ps.plotArea = "Window"_s;
    ps.windowMinX = 30, ps.windowMinY = 40, ps.windowMaxX = 10, ps.windowMaxY = 20;
    render::PlotSetup s = render::plotSetup(doc, ps, true);
    EXPECT_TRUE(s.hasArea);
    EXPECT_EQ((std::array{s.areaMinX, s.areaMinY, s.areaMaxX, s.areaMaxY}),
              (std::array<double, 4>{10, 20, 30, 40}));
    EXPECT_EQ(s.largestMarginMm, 8);
    EXPECT_TRUE(s.options.plotting);
    EXPECT_TRUE(s.options.keepOrientation);
    EXPECT_EQ(s.documentName, "site"_s);

    ps.plotArea = "extents"_s;
    EXPECT_FALSE(render::plotSetup(doc, ps, false).hasArea);
    ps.plotArea = "display"_s;
    s = render::plotSetup(doc, ps, false);
    EXPECT_EQ((std::array{s.areaMinX, s.areaMinY, s.areaMaxX, s.areaMaxY}),
              (std::array<double, 4>{0, 0, 200, 100}));

    ps.inches = true;
    ps.scalePaper = 1, ps.scaleDrawing = 48;
    s = render::plotSetup(doc, ps, false);
    EXPECT_DOUBLE_EQ(s.mmPerUnit, 25.4 / 48);
    EXPECT_EQ(s.mmPerPaperUnit, 25.4);

    // A quarter turn about (0, 0): the view centre (100, 50) turns to (-50, 100).
    doc.twist = kPi / 2;
    doc.hasTwistCentre = true;
    s = render::plotSetup(doc, ps, false);
    EXPECT_DOUBLE_EQ(s.twist, kPi / 2);
    EXPECT_FALSE(s.options.keepOrientation);
    EXPECT_NEAR(s.areaMinX, -150, 1e-9);
    EXPECT_NEAR(s.areaMinY, 50, 1e-9);
    EXPECT_NEAR(s.areaMaxX, 50, 1e-9);
    EXPECT_NEAR(s.areaMaxY, 150, 1e-9);

    Point2 p = render::rotateAbout(1, 1, kPi / 2)(Point2{2, 1});
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, 2, 1e-12);
}

TEST(RenderEntryPoints, TwistTurnsBuiltItemsAboutTheViewCentre) {
    core::Drawing d = fixtureDrawing();
    core::Handle h = core::addEntity(d, lineOn("Red", 1, 0, 2, 0));
    render::DisplayOptions o;
    o.twist = kPi / 2;
    o.viewCentreX = 1, o.viewCentreY = 0;
    render::DisplayList list = render::buildDisplayList(d, o);
    rt::List<render::DisplayItem> items = render::itemsOfHandle(list, h);
    ASSERT_EQ(items.size(), 1);
    EXPECT_NEAR(items[0].points[0], 1, 1e-12);
    EXPECT_NEAR(items[0].points[1], 0, 1e-12);
    EXPECT_NEAR(items[0].points[2], 1, 1e-12);
    EXPECT_NEAR(items[0].points[3], 1, 1e-12);
}

TEST(RenderEntryPoints, LayoutPdfPageSizeLimits) {
    core::Drawing d = fixtureDrawing();
    core::addEntity(d, lineOn("Red", 0, 0, 100, 100));
    core::Layout l;
    l.name = "Sheet"_s;
    d.layouts = {l};
    std::string path = (std::filesystem::temp_directory_path() / "zed_render_sheet.pdf").string();
    for (double side : {210.0, 5080.0, 5081.0}) {
        std::remove(path.c_str());
        core::PageSetup ps;
        ps.paperWidth = side, ps.paperHeight = 297;
        ps.plotArea = "extents"_s;
        ps.fitToPaper = true;
        bool ok = render::writeLayoutPdf(d, 0, rt::Str(path), ps, "Sheet"_s, {});
        EXPECT_EQ(ok, side <= 5080) << side;
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (ok)
            EXPECT_EQ(bytes.substr(0, 5), "%PDF-") << side;
        else
            EXPECT_TRUE(bytes.empty()) << side;
    }
    std::remove(path.c_str());
}

TEST(RenderEntryPoints, PaintItemsOfAnEmptyListPaintsNothing) {
    render::PaintArgs a;
    a.width = 10, a.height = 10;
    ui::CanvasRecording rec =
        ui::ui_canvas_record(ui::DrawingClosure([](double, double) {
                                 render::paintItems({}, render::PaintArgs{0, 0, 1, 10, 10});
                             }),
                             10, 10, false);
    EXPECT_EQ(rec.strokes, 0u);
    EXPECT_EQ(rec.fills, 0u);
    render::DisplayItem line;
    line.points = {0, 0, 3, 3};
    static rt::List<render::DisplayItem> one;
    one = {line};
    rec = ui::ui_canvas_record(ui::DrawingClosure([](double, double) {
                                   render::paintItems(one, render::PaintArgs{0, 0, 1, 10, 10});
                               }),
                               10, 10, false);
    EXPECT_EQ(rec.strokes, 1u);
    one = {};
}

namespace {

core::Entity annotativeText(rt::List<rt::Str> scales) {
    core::TextData t;
    t.contents = "A"_s;
    t.height = 5;
    core::Entity e = entityOf(t, "Red");
    e.annotative = true;
    e.annoScales = scales;
    return e;
}

double firstTextHeight(const render::DisplayList& list, core::Handle h) {
    for (const render::DisplayItem& it : render::itemsOfHandle(list, h))
        if (it.kind == render::Text) return it.height;
    return -1;
}

} // namespace

TEST(RenderEntryPoints, AnnotativeEntitiesFilteredAndResizedByTheDisplayedScale) {
    core::Drawing d = fixtureDrawing();
    d.header.annoScale = "1:100"_s;
    core::Handle only50 = core::addEntity(d, annotativeText({"1:50"_s}));
    core::Handle both = core::addEntity(d, annotativeText({"1:100"_s, "1:50"_s}));
    core::Handle plain = core::addEntity(d, lineOn("Red", 0, 0, 1, 0));

    render::DisplayOptions o;
    o.annoScale = "1:100"_s;
    o.annoMode = 0;
    render::DisplayList list = render::buildDisplayList(d, o);
    EXPECT_TRUE(render::itemsOfHandle(list, only50).empty());
    EXPECT_TRUE(list.entities[*list.handleIndex.find(only50)].live);
    EXPECT_EQ(firstTextHeight(list, both), 5);
    EXPECT_EQ(render::itemsOfHandle(list, plain).size(), 1);
    o.annoMode = 1; // all shown: built at its own size
    EXPECT_EQ(firstTextHeight(render::buildDisplayList(d, o), only50), 5);

    // Shown at 1:50 while its current scale is 1:100: half the size.
    o.annoScale = "1:50"_s;
    o.annoMode = 0;
    list = render::buildDisplayList(d, o);
    EXPECT_NEAR(firstTextHeight(list, both), 2.5, 1e-12);
    EXPECT_EQ(firstTextHeight(list, only50), 5); // already at 1:50 (its only scale)
}
