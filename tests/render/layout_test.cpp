// Viewport keys, sheet geometry, viewports, plot placement and sheet painting, with values worked
// out by hand from the sheet's numbers.
#include "fixture.hpp"
#include "render/layout.hpp"
#include "ui/paint/picture.hpp"
#include "ui/paint/render.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

using namespace zed;
using namespace rtest;
using geom::Point2;

namespace {

constexpr double kPi = 3.14159265358979323846;

core::ViewportData viewport(double cx, double cy, double w, double h, double vcx, double vcy, double vh) {
    core::ViewportData v;
    v.centerX = cx, v.centerY = cy, v.width = w, v.height = h;
    v.viewCenterX = vcx, v.viewCenterY = vcy, v.viewHeight = vh;
    return v;
}

core::Entity withHandle(core::Entity e, core::Handle h) {
    e.handle = h;
    return e;
}

} // namespace

TEST(ViewportOptions, LinetypeScaleFactorRounding) {
    struct Case {
        double ratio;
        double want;
    };
    const Case cases[] = {{123.456, 123}, {1.23456, 1.23}, {0.012345, 0.0123}, {10, 10}, {1, 1}};
    for (const Case& c : cases) {
        core::ViewportData v = viewport(0, 0, 10, 100, 0, 0, 100 * c.ratio);
        render::ViewportOptions o = render::viewportOptions(core::Drawing{}, {}, v, true);
        EXPECT_DOUBLE_EQ(o.options.ltscaleFactor, c.want) << c.ratio;
        // Paper linetype scaling off: always 1.
        EXPECT_EQ(render::viewportOptions(core::Drawing{}, {}, v, false).options.ltscaleFactor, 1.0);
    }
}

TEST(ViewportOptions, KeysNameEverythingViewportSpecific) {
    core::ViewportData plain = viewport(0, 0, 10, 10, 0, 0, 10);
    plain.annoScale = ""_s;
    EXPECT_EQ(render::viewportOptions(core::Drawing{}, {}, plain, false).key, "h:|o:|a:1:1|l:1|t:0"_s);

    core::ViewportData v = viewport(0, 0, 10, 10, 5, 6, 10);
    v.twist = -kPi / 2;
    v.annoScale = "1:50"_s;
    v.frozenLayers = {"Hidden"_s, "Dims"_s};
    core::LayerOverride weight;
    weight.hasLineweight = true;
    weight.lineweight = 30;
    v.layerOverrides.set("Walls"_s, weight);
    core::LayerOverride red;
    red.hasColor = true;
    red.color = core::Color::index(1);
    red.hasTransparency = true;
    red.transparency = 40;
    v.layerOverrides.set("Doors"_s, red);
    core::LayerOverride none; // nothing set: neither stored nor written
    v.layerOverrides.set("Empty"_s, none);
    render::DisplayOptions base;
    base.frozenLayers.insert("hidden"_s); // frozen again by the viewport: listed once
    render::ViewportOptions o = render::viewportOptions(core::Drawing{}, base, v, false);
    EXPECT_DOUBLE_EQ(o.options.twist, 3 * kPi / 2);
    EXPECT_EQ(o.key, "h:dims,hidden|o:doors:a1,-,-9,40;walls:-,-,30,-9;|a:1:50|l:1|t:4.71238898@5,6"_s);
    EXPECT_EQ(o.options.layerOverrides.size(), 2);
    EXPECT_EQ(o.options.annoScale, "1:50"_s);
    EXPECT_EQ(o.options.viewCentreX, 5);

    v.twist = 2 * kPi - 1e-13;
    EXPECT_EQ(render::viewportOptions(core::Drawing{}, {}, v, false).options.twist, 0.0);
    v.twist = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(render::viewportOptions(core::Drawing{}, {}, v, false).options.twist, 0.0);
}

TEST(SheetGeometry, PaperPrintableAreaAndUnits) {
    core::PageSetup a3;
    a3.paperWidth = 297, a3.paperHeight = 420, a3.rotation = 1;
    a3.margins = {7.5, 20, 7.5, 20};
    render::SheetGeometry g = render::pageSheetGeometry(a3);
    EXPECT_EQ(g.paperWidthMm, 420);
    EXPECT_EQ(g.paperHeightMm, 297);
    EXPECT_EQ(g.margins, (rt::List<double>{20, 7.5, 20, 7.5}));
    EXPECT_EQ((std::array{g.printMinX, g.printMinY, g.printMaxX, g.printMaxY}),
              (std::array<double, 4>{0, 0, 380, 282}));
    EXPECT_EQ((std::array{g.paperMinX, g.paperMinY, g.paperMaxX, g.paperMaxY}),
              (std::array<double, 4>{-20, -7.5, 400, 289.5}));
    a3.inches = true;
    g = render::pageSheetGeometry(a3);
    EXPECT_DOUBLE_EQ(g.unitScale, 1 / 25.4);
    EXPECT_DOUBLE_EQ(g.paperMaxX - g.paperMinX, 420 / 25.4);
    EXPECT_DOUBLE_EQ(g.paperMaxY - g.paperMinY, 297 / 25.4);

    core::Layout bare; // no paper size, empty limits
    g = render::layoutSheetGeometry(bare);
    EXPECT_EQ((std::array{g.paperMinX, g.paperMinY, g.paperMaxX, g.paperMaxY}),
              (std::array<double, 4>{0, 0, 420, 297}));
    EXPECT_EQ(g.margins, (rt::List<double>{0, 0, 0, 0}));
    bare.pageSetup.inches = true;
    g = render::layoutSheetGeometry(bare);
    EXPECT_EQ((std::array{g.paperMaxX, g.paperMaxY}), (std::array<double, 2>{17, 11}));
    EXPECT_DOUBLE_EQ(g.paperWidthMm, 17 * 25.4);
}

TEST(SheetViewports, FilteredClippedAndInverted) {
    core::EntityList list;
    core::ViewportData own = viewport(100, 50, 200, 100, 0, 0, 100);
    own.id = 1; // the sheet's own viewport
    list.push(withHandle(entityOf(own), 0x10));
    core::ViewportData off = viewport(0, 0, 10, 10, 0, 0, 10);
    off.on = false;
    list.push(withHandle(entityOf(off), 0x11));
    list.push(withHandle(entityOf(viewport(0, 0, 10, 10, 0, 0, 0)), 0x12)); // no view height
    core::ViewportData twisted = viewport(100, 50, 40, 20, 10, 20, 40);
    twisted.twist = kPi / 2;
    list.push(withHandle(entityOf(twisted), 0x13));
    core::ViewportData selfClipped = viewport(10, 10, 4, 4, 0, 0, 4);
    selfClipped.clipBoundary = 0x14; // its own outline: taken as the rectangle
    list.push(withHandle(entityOf(selfClipped), 0x14));
    core::ViewportData circled = viewport(50, 50, 20, 20, 0, 0, 20);
    circled.clipBoundary = 0x16;
    list.push(withHandle(entityOf(circled), 0x15));
    list.push(withHandle(entityOf(core::CircleData{50, 50, 8}), 0x16));

    rt::List<render::SheetViewport> vps = render::layoutViewports(list);
    ASSERT_EQ(vps.size(), 3);
    EXPECT_EQ(vps[0].handle, 0x13);
    // Scale 20 / 40 = 0.5 turned a quarter: model (10, 20) lands on the paper centre (100, 50),
    // model (12, 20) two units right of it lands one unit above.
    const rt::List<double>& t = vps[0].toPaper;
    EXPECT_NEAR(t[0] * 12 + t[2] * 20 + t[4], 100, 1e-12);
    EXPECT_NEAR(t[1] * 12 + t[3] * 20 + t[5], 51, 1e-12);
    const rt::List<double>& m = vps[0].toModel;
    EXPECT_NEAR(m[0] * 100 + m[2] * 51 + m[4], 12, 1e-12);
    EXPECT_NEAR(m[1] * 100 + m[3] * 51 + m[5], 20, 1e-12);
    EXPECT_EQ(vps[0].scale, 0.5);
    EXPECT_EQ((std::array{vps[0].clipMinX, vps[0].clipMinY, vps[0].clipMaxX, vps[0].clipMaxY}),
              (std::array<double, 4>{80, 40, 120, 60}));
    EXPECT_EQ(vps[1].clipPolygons.size(), 1);
    EXPECT_EQ(vps[1].clipPolygons[0].size(), 4);
    // The circle clip: a polygon on the circle, its box the circle's.
    ASSERT_EQ(vps[2].clipPolygons.size(), 1);
    EXPECT_GT(vps[2].clipPolygons[0].size(), 8);
    EXPECT_NEAR(vps[2].clipMaxX, 58, 1e-9);
    EXPECT_NEAR(vps[2].clipMinY, 42, 0.02);
}

TEST(SheetPainting, ViewportCentreFollowsTheCanvas) {
    render::SheetViewport vp;
    vp.viewport = viewport(100, 80, 10, 10, 500, 500, 1000);
    vp.scale = 0.01;
    vp.viewCentreX = vp.viewCentreY = 500;
    EXPECT_EQ(render::viewportPaintCentre(vp, 100, 80), (std::array<double, 2>{500, 500}));
    EXPECT_EQ(render::viewportPaintCentre(vp, 110, 80), (std::array<double, 2>{1500, 500}));
}

namespace {

struct Picture {
    rt::Bytes rgba;
    int width = 0;
    uint32_t at(int x, int y) const {
        const auto* p = reinterpret_cast<const uint8_t*>(rgba.view().data()) + (size_t(y) * width + x) * 4;
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
};

// A 200 x 100 sheet with one viewport (paper 50 .. 150 x 25 .. 75) looking at the model at 1:1, so
// that model (x, y) lands on paper (x + 50, y). The model holds a long red line at y = 50.25; the
// paper a green line at y = 10.25.
core::Drawing sheetFixture() {
    core::Drawing d = fixtureDrawing();
    core::addEntity(d, lineOn("Red", -100, 50.25, 200, 50.25));
    core::Layout l;
    l.name = "Sheet"_s;
    l.pageSetup.paperWidth = 200;
    l.pageSetup.paperHeight = 100;
    l.pageSetup.margins = {0, 0, 0, 0};
    l.entities.push(withHandle(entityOf(viewport(100, 50, 100, 50, 50, 50, 50)), 0x900));
    l.entities.push(withHandle(lineOn("green", 10, 10.25, 190, 10.25), 0x901));
    d.layouts = {l}; // the sheet is the only layout
    return d;
}

render::SheetPaint screen() {
    // Paper (x, y) lands on pixel (220 + 2 (x - 100), 120 - 2 (y - 50)).
    render::SheetPaint sp;
    sp.painter.centerX = 100;
    sp.painter.centerY = 50;
    sp.painter.scale = 2;
    sp.painter.width = 440;
    sp.painter.height = 240;
    sp.painter.background = 0xB9BEC6;
    sp.painter.fillBackground = true;
    return sp;
}

} // namespace

TEST(SheetPainting, LayoutWithAViewportToPngWithPixelProbes) {
    core::Drawing d = sheetFixture();
    render::SheetView sheet = render::sheetView(d, 0, {});
    ASSERT_EQ(sheet.layoutName, "Sheet"_s);
    ASSERT_EQ(sheet.viewports.size(), 1);
    ASSERT_EQ(sheet.viewportLists.size(), 1);
    Picture pic{render::paintSheetToRgba(sheet, screen()), 440};
    ASSERT_EQ(pic.rgba.size(), 440 * 240 * 4);
    struct Probe {
        const char* name;
        int x, y;
        uint32_t want;
    };
    const Probe probes[] = {
        {"model line inside the viewport", 220, 119, 0xFF0000},
        {"model line near the viewport's left edge", 130, 119, 0xFF0000},
        {"model line cut off left of the viewport", 80, 119, 0xFFFFFF},
        {"model line cut off right of the viewport", 400, 119, 0xFFFFFF},
        {"paper-space line", 220, 199, 0x00FF00},
        {"paper", 220, 60, 0xFFFFFF},
        {"background beyond the paper", 5, 5, 0xB9BEC6},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(pic.at(p.x, p.y), p.want) << p.name;

    std::string path = (std::filesystem::temp_directory_path() / "zed_render_sheet.png").string();
    ASSERT_TRUE(ui::ui_image_encode(path, 440, 240, pic.rgba));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    // Scale 0 (and a scale that is not a number) fills the background only.
    for (double s : {0.0, std::numeric_limits<double>::quiet_NaN()}) {
        render::SheetPaint none = screen();
        none.painter.scale = s;
        Picture bg{render::paintSheetToRgba(sheet, none), 440};
        EXPECT_EQ(bg.at(220, 119), 0xB9BEC6u);
        EXPECT_EQ(bg.at(220, 60), 0xB9BEC6u);
    }
}

TEST(SheetView, OutOfRangeLayoutAndSharedViewportLists) {
    core::Drawing d = sheetFixture();
    EXPECT_EQ(render::sheetView(d, 5, {}).layoutIndex, -1);
    EXPECT_EQ(render::sheetView(d, -1, {}).viewports.size(), 0);
    // A second viewport with the same settings shares the first one's list; a frozen layer does not.
    d.layouts.update(0, [](core::Layout& l) {
        l.entities.push(withHandle(entityOf(viewport(30, 30, 10, 10, 0, 0, 10)), 0x902));
        core::ViewportData frozen = viewport(170, 80, 10, 10, 0, 0, 10);
        frozen.frozenLayers = {"Red"_s};
        l.entities.push(withHandle(entityOf(frozen), 0x903));
    });
    render::SheetView sheet = render::sheetView(d, 0, {});
    EXPECT_EQ(sheet.viewports.size(), 3);
    EXPECT_EQ(sheet.viewportLists.size(), 2);
    // Built while the layout is the current space, the sheet is the same.
    core::Drawing current = d;
    core::setCurrentLayout(current, 0);
    render::SheetView again = render::sheetView(current, 0, {});
    EXPECT_EQ(again.viewports, sheet.viewports);
    EXPECT_EQ(render::itemCount(again.paperList), render::itemCount(sheet.paperList));
}

TEST(PlotPlacement, AreaScaleAndOriginForEachKind) {
    core::Drawing d = sheetFixture();
    d.layouts.update(0, [](core::Layout& l) {
        l.viewCenter = {50, 40};
        l.viewHeight = 20;
        l.limMin = {0, 0};
        l.limMax = {200, 100};
    });
    render::SheetView model; // the model: layout index -1, a 297 x 210 sheet
    render::SheetView sheet;
    sheet.layoutIndex = 0;
    sheet.paperList.extMinX = 0, sheet.paperList.extMinY = 0;
    sheet.paperList.extMaxX = 100, sheet.paperList.extMaxY = 50;

    struct Case {
        const char* name;
        const render::SheetView* view;
        const char* kind;
        double w, h;
        int64_t rotation;
        rt::List<double> margins;
        double offX, offY;
        bool fit, centred, inches;
        double scalePaper, scaleDrawing;
        double window[4];
        // expected: empty area, mm per unit, origin, view centre
        bool empty;
        double mmPerUnit, ox, oy, vcx, vcy;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // clang-format off
    const Case cases[] = {
        {"layout area at the plot origin", &sheet, "layout", 297, 210, 0, {5, 6, 7, 8}, 3, 4, false, false, false, 1, 1, {},
         true, 1, 8, 10, 140.5, 95},
        {"extents fitted and centred", &sheet, "EXTENTS", 420, 297, 0, {10, 10, 10, 10}, 0, 0, true, true, false, 1, 1, {},
         false, 4, 10, 48.5, 50, 25},
        {"limits of the model: empty", &model, "limits", 297, 210, 0, {}, 0, 0, false, false, false, 1, 1, {},
         true, 1, 0, 0, 148.5, 105},
        {"limits of the model fitted: the printable area", &model, "limits", 297, 210, 0, {}, 0, 0, true, false, false, 1, 1, {},
         true, 1, 0, 0, 148.5, 105},
        {"limits of the layout", &sheet, "limits", 420, 297, 0, {10, 10, 10, 10}, 0, 0, true, false, false, 1, 1, {},
         false, 2, 10, 10, 100, 69.25},
        {"window reordered at 1:2", &sheet, "window", 297, 210, 0, {}, 0, 0, false, false, false, 1, 2, {100, 80, 0, 0},
         false, 0.5, 0, 0, 297, 210},
        {"scale drawing 0 is 1:1", &sheet, "layout", 297, 210, 0, {}, 0, 0, false, false, false, 5, 0, {},
         true, 1, 0, 0, 148.5, 105},
        {"inches at 1:1", &sheet, "layout", 297, 210, 0, {}, 0, 0, false, false, true, 1, 1, {},
         true, 25.4, 0, 0, 148.5 / 25.4, 105 / 25.4},
        {"rotated a quarter", &sheet, "layout", 210, 297, 1, {1, 2, 3, 4}, 0, 0, false, false, false, 1, 1, {},
         true, 1, 2, 3, 146.5, 102},
        {"rotated a half", &sheet, "layout", 297, 210, 2, {1, 2, 3, 4}, 0, 0, false, false, false, 1, 1, {},
         true, 1, 3, 4, 145.5, 101},
        {"rotated three quarters", &sheet, "layout", 210, 297, 3, {1, 2, 3, 4}, 0, 0, false, false, false, 1, 1, {},
         true, 1, 4, 1, 144.5, 104},
        {"display of the layout", &sheet, "display", 297, 210, 0, {}, 0, 0, true, false, false, 1, 1, {},
         false, 7.425, 0, 0, 50, 30 + 105 / 7.425},
        {"narrow printable area", &sheet, "window", 100, 100, 0, {60, 0, 60, 0}, 0, 0, true, false, false, 1, 1, {0, 0, 10, 10},
         false, 0.1, 60, 0, -100, 500},
    };
    // clang-format on
    for (const Case& c : cases) {
        core::PageSetup ps;
        ps.plotArea = rt::Str(c.kind);
        ps.paperWidth = c.w, ps.paperHeight = c.h, ps.rotation = c.rotation;
        ps.margins = c.margins;
        ps.offsetX = c.offX, ps.offsetY = c.offY;
        ps.fitToPaper = c.fit, ps.plotCentered = c.centred, ps.inches = c.inches;
        ps.scalePaper = c.scalePaper, ps.scaleDrawing = c.scaleDrawing;
        ps.windowMinX = c.window[0], ps.windowMinY = c.window[1], ps.windowMaxX = c.window[2];
        ps.windowMaxY = c.window[3];
        render::PlotPlacement p = render::plotPlacement(d, *c.view, ps);
        EXPECT_EQ(p.areaEmpty, c.empty) << c.name;
        EXPECT_NEAR(p.mmPerUnit, c.mmPerUnit, 1e-12) << c.name;
        EXPECT_NEAR(p.originX, c.ox, 1e-12) << c.name;
        EXPECT_NEAR(p.originY, c.oy, 1e-12) << c.name;
        EXPECT_NEAR(p.viewCentreX, c.vcx, 1e-9) << c.name;
        EXPECT_NEAR(p.viewCentreY, c.vcy, 1e-9) << c.name;
        EXPECT_NEAR(p.viewScale, c.mmPerUnit * 72 / 25.4, 1e-9) << c.name;
        EXPECT_GE(p.clipWidth, 1.0) << c.name;
    }

    // A scale of zero or not a number plots a blank page, never an infinite view.
    for (double bad : {0.0, nan, -2.0}) {
        core::PageSetup ps;
        ps.paperWidth = 297, ps.paperHeight = 210;
        ps.scalePaper = bad;
        render::PlotPlacement p = render::plotPlacement(d, sheet, ps);
        EXPECT_EQ(p.viewScale, 0.0) << bad;
        EXPECT_TRUE(std::isfinite(p.viewCentreX));
    }
}

TEST(PlotPlacement, OpaqueItemsAndPsltscale) {
    render::DisplayList list;
    render::EntityDisplay e;
    render::DisplayItem it;
    it.opacity = 0.3;
    e.items = {it, it};
    list.entities.push(e);
    render::DisplayList opaque = render::opaqueItems(list);
    EXPECT_EQ(opaque.entities[0].items[1].opacity, 1.0);
    EXPECT_EQ(list.entities[0].items[1].opacity, 0.3);

    core::Drawing d;
    EXPECT_TRUE(render::psltscaleOn(d));
    for (const char* off : {"0", " 00 ", "-0"}) {
        d.headerVars.set("$PSLTSCALE"_s, rt::Str(off));
        EXPECT_FALSE(render::psltscaleOn(d)) << off;
    }
    for (const char* on : {"1", "x", ""}) {
        d.headerVars.set("$PSLTSCALE"_s, rt::Str(on));
        EXPECT_TRUE(render::psltscaleOn(d)) << on;
    }
}

TEST(PlotPlacement, ColourModeFromThePlotStyleTableName) {
    struct Case {
        bool uses;
        const char* table;
        int64_t want;
    };
    const Case cases[] = {
        {true, "monochrome.ctb", render::Monochrome}, {true, "Site Grayscale.ctb", render::Grayscale},
        {true, "greyscale.stb", render::Grayscale},   {true, "monochrome-grayscale.ctb", render::Monochrome},
        {true, "colour.ctb", render::Normal},         {false, "monochrome.ctb", render::Normal},
    };
    for (const Case& c : cases) {
        core::PageSetup ps;
        ps.plotStyles = c.uses;
        ps.plotStyleTable = rt::Str(c.table);
        EXPECT_EQ(render::plotColorStyle(ps), c.want) << c.table;
    }
}

TEST(PlotPage, PlottedLayoutPageWithPixelProbes) {
    // The sheet plotted at 1:1 on its own 200 x 100 mm paper: paper point (x, y) mm lands on
    // ((x) k, (100 - y) k) points, k = 72 / 25.4.
    core::Drawing d = sheetFixture();
    render::SheetView sheet = render::sheetView(d, 0, {});
    const double k = 72 / 25.4;
    const int W = int(200 * k), H = int(100 * k);
    struct Job {
        const core::Drawing* d;
        const render::SheetView* sheet;
    } job{&d, &sheet};
    auto addr = reinterpret_cast<uintptr_t>(&job);
    ui::CanvasRecording rec =
        ui::ui_canvas_record(ui::DrawingClosure(rt::fn(addr,
                                                       [](uintptr_t addr, double, double) {
                                                           const Job* j = reinterpret_cast<const Job*>(addr);
                                                           render::plotPage(*j->d, *j->sheet, std::nullopt);
                                                       })),
                             W, H, false);
    Picture pic{ui::ui_render_to_rgba(rec.commands, W, H, ui::Rgba8{255, 255, 255, 255}), W};
    ASSERT_EQ(pic.rgba.size(), size_t(W) * H * 4);
    auto dominant = [&](double xmm, double ymm, int channel) {
        // One of the three rows about the line clearly of its colour: the line is thin and
        // anti-aliased across two rows.
        int x = int(xmm * k), y = int((100 - ymm) * k);
        for (int dy = -1; dy <= 1; ++dy) {
            uint32_t c = pic.at(x, y + dy);
            int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            int want = channel == 0 ? r : g, other = channel == 0 ? g : r;
            if (want > 150 && want - other >= 60 && want - b >= 60) return true;
        }
        return false;
    };
    EXPECT_TRUE(dominant(100, 50.25, 0)) << "model line through the viewport";
    EXPECT_FALSE(dominant(30, 50.25, 0)) << "model line clipped by the viewport";
    EXPECT_TRUE(dominant(100, 10.25, 1)) << "paper-space line";
    EXPECT_EQ(pic.at(int(100 * k), int(20 * k)), 0xFFFFFFu) << "paper";
}
