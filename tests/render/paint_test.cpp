// The painter: paint-time colours and widths, and a small drawing painted offscreen to a PNG and
// checked at a few pixels.
#include "fixture.hpp"
#include "render/paint.hpp"
#include "ui/paint/picture.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace rt::literals;
using namespace zed;

TEST(PaintColor, TableOfSurfaces) {
    struct Case {
        const char* name;
        int64_t color;
        int64_t background;
        bool plot;
        int64_t mode;
        int64_t want;
    };
    const Case cases[] = {
        {"foreground on black", -1, 0x000000, false, render::Normal, 0xFFFFFF},
        {"foreground on white paper", -1, 0xFFFFFF, true, render::Normal, 0x000000},
        {"foreground on mid grey", -1, 0x808080, false, render::Normal, 0x000000},
        {"near white on paper", 0xF1F1F1, 0xFFFFFF, true, render::Normal, 0x000000},
        {"one channel at 240 on paper", 0xF0FFFF, 0xFFFFFF, true, render::Normal, 0xF0FFFF},
        {"monochrome red on paper", 0xFF0000, 0xFFFFFF, true, render::Monochrome, 0x000000},
        {"monochrome red on black", 0xFF0000, 0x000000, false, render::Monochrome, 0xFFFFFF},
        {"grayscale red", 0xFF0000, 0x000000, false, render::Grayscale, 0x4C4C4C},
        {"high bits dropped", 0x7F00FF00, 0x000000, false, render::Normal, 0x00FF00},
    };
    for (const Case& c : cases) {
        render::PaintSurface s;
        s.background = c.background;
        s.plotMode = c.plot;
        s.colorMode = c.mode;
        EXPECT_EQ(render::paintColor(c.color, s), c.want) << c.name;
    }
}

TEST(PaintColor, StrokeWidths) {
    render::PaintSurface screen;
    screen.showLineweights = true;
    EXPECT_DOUBLE_EQ(render::strokeWidth(25, screen), 1.0);
    EXPECT_NEAR(render::strokeWidth(35, screen), 1.323, 1e-12);
    screen.fastMode = true;
    EXPECT_DOUBLE_EQ(render::strokeWidth(35, screen), 1.0);
    render::PaintSurface paper;
    paper.plotMode = true;
    paper.showLineweights = true;
    EXPECT_NEAR(render::strokeWidth(0, paper), 0.05 * 72 / 25.4, 1e-12);
    paper.showLineweights = false;
    EXPECT_NEAR(render::strokeWidth(0, paper), 0.25 * 72 / 25.4, 1e-12);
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

// A red line, a white (foreground) line, a green solid, a dashed circle and an arrayed block, on a
// black screen: drawing point (x, y) lands on pixel ((x - 50) * 2 + 100, 100 - (y - 50) * 2).
core::Drawing paintFixture(core::Handle& redLine) {
    core::Drawing d = rtest::fixtureDrawing();
    redLine = core::addEntity(d, rtest::lineOn("Red", 10, 20.25, 90, 20.25));
    core::addEntity(d, rtest::lineOn("0", 30.25, 60, 30.25, 80));
    core::addEntity(d, rtest::entityOf(core::SolidData{{{60, 60}, {80, 60}, {60, 80}, {80, 80}}}, "green"));
    core::Entity dashed = rtest::entityOf(core::CircleData{30, 40, 8}, "Red");
    dashed.linetype = "Dashed"_s;
    core::addEntity(d, dashed);
    core::Block b;
    b.name = "tick"_s;
    b.entities.push(rtest::lineOn("0", 0, 0, 0, 2));
    d.blocks.push(b);
    core::InsertData ins;
    ins.blockName = "tick"_s;
    ins.x = 60.25;
    ins.y = 30;
    ins.columnCount = 5;
    ins.columnSpacing = 4;
    core::addEntity(d, rtest::entityOf(ins, "green"));
    return d;
}

render::PaintArgs viewArgs() {
    render::PaintArgs a;
    a.centerX = 50;
    a.centerY = 50;
    a.scale = 2;
    a.width = 200;
    a.height = 200;
    a.background = 0x000000;
    a.fillBackground = true;
    return a;
}

} // namespace

TEST(Painter, FixtureDrawingToPngWithPixelProbes) {
    core::Handle redLine = 0;
    core::Drawing d = paintFixture(redLine);
    render::DisplayList list = render::buildDisplayList(d, {});
    render::PaintArgs args = viewArgs();
    Picture pic{render::paintToRgba(list, args), 200};
    ASSERT_EQ(pic.rgba.size(), 200 * 200 * 4);

    struct Probe {
        const char* name;
        int x, y;
        uint32_t want;
    };
    const Probe probes[] = {
        {"red line", 100, 159, 0xFF0000},
        {"red line near its start", 22, 159, 0xFF0000},
        {"foreground line on black", 60, 50, 0xFFFFFF},
        {"green solid", 140, 50, 0x00FF00},
        {"first tick of the array", 120, 138, 0x00FF00},
        {"last tick of the array", 152, 138, 0x00FF00},
        {"background", 10, 10, 0x000000},
        {"between ticks", 124, 138, 0x000000},
        {"beyond the line's end", 190, 159, 0x000000},
    };
    for (const Probe& p : probes) EXPECT_EQ(pic.at(p.x, p.y), p.want) << p.name;

    // The picture as a PNG file: its signature and its size in the header.
    std::string path = (std::filesystem::temp_directory_path() / "zed_render_fixture.png").string();
    ASSERT_TRUE(ui::ui_image_encode(path, 200, 200, pic.rgba));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint8_t(bytes[at + 3]);
    };
    EXPECT_EQ(be32(16), 200u);
    EXPECT_EQ(be32(20), 200u);

    // Selected, the red line paints in the highlight colour.
    args.selected.insert(redLine);
    Picture selected{render::paintToRgba(list, args), 200};
    EXPECT_EQ(selected.at(22, 159), 0x4AA3FFu);
}

TEST(Painter, CullsEntitiesOutsideTheViewAndBatchesStrokes) {
    core::Handle redLine = 0;
    core::Drawing d = paintFixture(redLine);
    render::DisplayList list = render::buildDisplayList(d, {});
    render::PaintArgs args = viewArgs();
    render::PaintStats all;
    ui::ui_canvas_record(ui::DrawingClosure([](double, double) {}), 1, 1, false); // a canvas works headless
    struct Job {
        const render::DisplayList* list;
        const render::PaintArgs* args;
        render::PaintStats* stats;
    } job{&list, &args, &all};
    auto addr = reinterpret_cast<uintptr_t>(&job);
    auto run = [&] {
        ui::ui_canvas_record(ui::DrawingClosure([addr](double, double) {
                                 auto* j = reinterpret_cast<Job*>(addr);
                                 *j->stats = render::paint(*j->list, *j->args);
                             }),
                             200, 200, false);
    };
    run();
    EXPECT_EQ(all.entitiesVisited, 5);
    args.centerX = 1000; // looking far away: nothing is visited
    run();
    EXPECT_EQ(all.entitiesVisited, 0);
    args.scale = 0;
    run();
    EXPECT_EQ(all.itemsPainted, 0);
}

TEST(Painter, ManySegmentsOfOneLookAreStrokedInPathsOfAtMost4096) {
    core::Drawing d = rtest::fixtureDrawing();
    // Short diagonal strokes in a scattered order, so that their common box is large from the start.
    for (int i = 0; i < 5000; ++i) {
        int k = (i * 2003) % 5000;
        double x = (k % 100) * 20.0, y = (k / 100) * 40.0;
        core::addEntity(d, rtest::lineOn("Red", x, y, x + 5, y + 5));
    }
    render::DisplayList list = render::buildDisplayList(d, {});
    render::PaintArgs args;
    args.centerX = 1000;
    args.centerY = 1000;
    args.width = 2100;
    args.height = 2100;
    render::PaintStats stats;
    struct Job {
        const render::DisplayList* list;
        const render::PaintArgs* args;
        render::PaintStats* stats;
    } job{&list, &args, &stats};
    auto addr = reinterpret_cast<uintptr_t>(&job);
    ui::ui_canvas_record(ui::DrawingClosure([addr](double, double) {
                             auto* j = reinterpret_cast<Job*>(addr);
                             *j->stats = render::paint(*j->list, *j->args);
                         }),
                         2100, 2100, false);
    EXPECT_EQ(stats.itemsPainted, 5000);
    EXPECT_EQ(stats.drawCalls, 2);
}
