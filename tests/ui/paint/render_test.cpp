// The 2D back end: command lists rendered offscreen and checked at a few pixels (fills, strokes with
// joins, caps and dashes, gradients, clips, layers with opacity and blend modes, transforms), the
// offscreen conversion, the render diagnostics, and whole pictures against fixtures.
#include "ui/paint/canvas.hpp"
#include "ui/paint/picture.hpp"
#include "ui/paint/render.hpp"
#include "ui/text/text.hpp"

#include "ui/support/project_fonts.hpp"
#include "support/closures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using namespace rt::literals;
using ui::CanvasColor;
using ui::CanvasCommand;
using ui::PathElement;
using ui::Rgba8;

namespace {

using uitest::useProjectFonts;

std::string dataDir() {
    const char* root = std::getenv("ZED_TEST_DATA");
    std::string dir = root ? root : std::string(__FILE__).substr(0, std::string(__FILE__).rfind("/ui/"));
    return dir + "/ui/data";
}

using Draw = std::function<void(double, double)>;

rt::List<CanvasCommand> record(const Draw& draw, double w = 100, double h = 100) {
    return ui::ui_canvas_record(support::drawing(draw), w, h, false).commands;
}

struct Image {
    rt::Bytes bytes;
    uint32_t width = 0;
    Rgba8 at(uint32_t x, uint32_t y) const {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.view().data()) + (size_t(y) * width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

Image render(const rt::List<CanvasCommand>& list, std::optional<Rgba8> bg = Rgba8{255, 255, 255, 255},
             uint32_t w = 100, uint32_t h = 100) {
    return {ui::ui_render_to_rgba(list, w, h, bg), w};
}

bool near(Rgba8 a, Rgba8 b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}

std::string str(Rgba8 c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

CanvasCommand fillRect(double x, double y, double w, double h, Rgba8 c) {
    ui::CanvasPath p;
    p.push(PathElement::move(x, y));
    p.push(PathElement::line(x + w, y));
    p.push(PathElement::line(x + w, y + h));
    p.push(PathElement::line(x, y + h));
    p.push(PathElement::close());
    return CanvasCommand{CanvasCommand::Fill{p, {}, c, 0}};
}

CanvasCommand layer(uint8_t blend, float opacity, double x = 0, double y = 0, double w = 100,
                    double h = 100) {
    ui::CanvasPath p;
    p.push(PathElement::move(x, y));
    p.push(PathElement::line(x + w, y));
    p.push(PathElement::line(x + w, y + h));
    p.push(PathElement::line(x, y + h));
    p.push(PathElement::close());
    return CanvasCommand{CanvasCommand::PushLayer{p, {}, opacity, 0, blend}};
}

CanvasCommand pop() {
    return CanvasCommand{CanvasCommand::PopLayer{}};
}

rt::List<CanvasCommand> listOf(std::initializer_list<CanvasCommand> cs) {
    rt::List<CanvasCommand> l;
    for (const auto& c : cs)
        l.push(c);
    return l;
}

// Every test lays text out with the project's fonts, whichever runs first in the process.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override { useProjectFonts(); }
};

constexpr Rgba8 kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

struct Probe {
    uint32_t x, y;
    Rgba8 expected;
};

struct Case {
    const char* name;
    std::function<rt::List<CanvasCommand>()> make;
    std::vector<Probe> probes;
};

void polyline(std::initializer_list<double> xy) {
    rt::List<double> l;
    for (double v : xy)
        l.push(v);
    ui::ui_canvas_add_polyline(l, false);
}

// A stroke of the current path with every part of the style given.
CanvasCommand strokeOf(const Draw& path, double width, uint8_t join, uint8_t cap, double miter,
                       rt::List<double> dashes = {}) {
    rt::List<CanvasCommand> made = record([&](double w, double h) {
        path(w, h);
        ui::ui_canvas_stroke_path(CanvasColor::theme(11), width, {});
    });
    auto stroke = std::get<CanvasCommand::Stroke>(made[0].payload);
    stroke.style.join = join;
    stroke.style.startCap = stroke.style.endCap = cap;
    stroke.style.miterLimit = miter;
    stroke.style.dashes = std::move(dashes);
    return CanvasCommand{stroke};
}

} // namespace

using RenderPixels = RenderTest;
using RenderDiagnostics = RenderTest;
using RenderPictures = RenderTest;

TEST_F(RenderPixels, CommandTable) {
    auto hline = [](double, double) { polyline({20, 50, 80, 50}); };
    auto vee = [](double, double) { polyline({20, 80, 50, 20, 80, 80}); };
    std::vector<Case> cases = {
        {"fill",
         [] {
             return record(
                 [](double, double) { ui::ui_canvas_fill_rect(10, 10, 30, 30, CanvasColor::theme(3), 0); });
         },
         {{20, 20, {255, 59, 48, 255}}, {5, 5, kWhite}, {45, 20, kWhite}}},
        {"fill non-zero and even-odd",
         [] {
             return record([](double, double) {
                 ui::ui_canvas_add_rect(10, 10, 80, 80, 0);
                 ui::ui_canvas_add_rect(30, 30, 40, 40, 0);
                 ui::ui_canvas_fill_path(CanvasColor::rgb(255, 0, 0), false);
                 ui::ui_canvas_begin_path();
                 ui::ui_canvas_add_rect(110, 10, 80, 80, 0);
                 ui::ui_canvas_add_rect(130, 30, 40, 40, 0);
                 ui::ui_canvas_fill_path(CanvasColor::rgb(0, 0, 255), true);
             });
         },
         {{50, 50, kRed}, {20, 50, kRed}, {150, 50, kWhite}, {120, 50, kBlue}}},
        {"stroke butt cap",
         [=] { return listOf({strokeOf(hline, 10, ui::kJoinMiter, ui::kCapButt, 10)}); },
         {{50, 50, kBlack}, {50, 44, kWhite}, {50, 54, kBlack}, {17, 50, kWhite}, {82, 50, kWhite}}},
        {"stroke round cap",
         [=] { return listOf({strokeOf(hline, 10, ui::kJoinMiter, ui::kCapRound, 10)}); },
         {{17, 50, kBlack}, {15, 45, kWhite}, {83, 50, kBlack}}},
        {"stroke square cap",
         [=] { return listOf({strokeOf(hline, 10, ui::kJoinMiter, ui::kCapSquare, 10)}); },
         {{17, 50, kBlack}, {15, 45, kBlack}, {13, 50, kWhite}}},
        {"miter join",
         [=] { return listOf({strokeOf(vee, 10, ui::kJoinMiter, ui::kCapButt, 10)}); },
         {{50, 12, kBlack}, {50, 30, kBlack}, {50, 5, kWhite}}},
        {"miter beyond its limit bevels",
         [=] { return listOf({strokeOf(vee, 10, ui::kJoinMiter, ui::kCapButt, 4)}); },
         {{50, 12, kWhite}, {50, 15, kWhite}, {50, 21, kBlack}}},
        {"bevel join",
         [=] { return listOf({strokeOf(vee, 10, ui::kJoinBevel, ui::kCapButt, 10)}); },
         {{50, 16, kWhite}, {50, 21, kBlack}}},
        {"round join",
         [=] { return listOf({strokeOf(vee, 10, ui::kJoinRound, ui::kCapButt, 10)}); },
         {{50, 16, kBlack}, {50, 14, kWhite}}},
        {"dashes",
         [] {
             return listOf({strokeOf(
                 [](double, double) {
                     polyline({0, 50, 100, 50});
                 },
                 4, ui::kJoinMiter, ui::kCapButt, 10, rt::List<double>{10, 10})});
         },
         {{5, 50, kBlack}, {15, 50, kWhite}, {25, 50, kBlack}, {95, 50, kWhite}}},
        {"canvas dashes scale with the canvas",
         [] {
             return record([](double, double) {
                 ui::ui_canvas_scale(2);
                 ui::ui_canvas_move_to(0, 25);
                 ui::ui_canvas_line_to(50, 25);
                 ui::ui_canvas_stroke_path(CanvasColor::theme(11), 2, rt::List<double>{5, 5});
             });
         },
         {{5, 50, kBlack},
          {15, 50, kWhite},
          {25, 50, kBlack},
          {45, 49, kBlack},
          {45, 46, kWhite},
          {55, 50, kWhite}}},
        {"linear gradient",
         [] {
             return record([](double, double) {
                 ui::ui_canvas_add_rect(0, 0, 100, 100, 0);
                 ui::ui_canvas_fill_linear_gradient(
                     0, 0, 100, 0,
                     rt::List<CanvasColor>{CanvasColor::rgb(0, 0, 0), CanvasColor::rgb(255, 255, 255)}, {},
                     false);
             });
         },
         {{50, 50, {128, 128, 128, 255}}, {1, 10, {4, 4, 4, 255}}, {98, 90, {251, 251, 251, 255}}}},
        {"rotated linear gradient follows the transform",
         [] {
             return record([](double, double) {
                 ui::ui_canvas_translate(50, 50);
                 ui::ui_canvas_rotate(std::numbers::pi / 2);
                 ui::ui_canvas_add_rect(-50, -50, 100, 100, 0);
                 ui::ui_canvas_fill_linear_gradient(
                     -50, 0, 50, 0,
                     rt::List<CanvasColor>{CanvasColor::rgb(255, 0, 0), CanvasColor::rgb(0, 0, 255)}, {},
                     false);
             });
         },
         {{50, 1, {253, 0, 2, 255}}, {50, 98, {3, 0, 252, 255}}, {1, 50, {128, 0, 127, 255}}}},
        {"radial gradient",
         [] {
             return record([](double, double) {
                 ui::ui_canvas_add_rect(0, 0, 100, 100, 0);
                 ui::ui_canvas_fill_radial_gradient(
                     50, 50, 50,
                     rt::List<CanvasColor>{CanvasColor::rgb(255, 0, 0), CanvasColor::rgb(0, 0, 255)}, {},
                     false);
             });
         },
         {{50, 50, {252, 0, 3, 255}}, {99, 99, kBlue}, {75, 50, {127, 0, 128, 255}}}},
        {"clip rect",
         [] {
             return record([](double, double) {
                 ui::ui_canvas_clip_rect(0, 0, 50, 100);
                 ui::ui_canvas_fill_rect(0, 0, 100, 100, CanvasColor::rgb(255, 0, 0), 0);
             });
         },
         {{25, 50, kRed}, {75, 50, kWhite}}},
        {"clip path even-odd",
         [] {
             return record([](double, double) {
                 ui::ui_canvas_add_rect(0, 0, 100, 100, 0);
                 ui::ui_canvas_add_circle(50, 50, 20);
                 ui::ui_canvas_clip_path(true);
                 ui::ui_canvas_fill_rect(0, 0, 100, 100, CanvasColor::rgb(0, 0, 255), 0);
             });
         },
         {{50, 50, kWhite}, {10, 10, kBlue}}},
        {"clip closed by restore",
         [] {
             return record([](double, double) {
                 ui::ui_canvas_save();
                 ui::ui_canvas_clip_rect(0, 0, 10, 10);
                 ui::ui_canvas_restore();
                 ui::ui_canvas_fill_rect(0, 0, 100, 100, CanvasColor::rgb(255, 0, 0), 0);
             });
         },
         {{50, 50, kRed}}},
        {"layer opacity is applied to the group",
         [] {
             return listOf(
                 {layer(0, 0.5f), fillRect(0, 0, 60, 100, kRed), fillRect(40, 0, 60, 100, kRed), pop()});
         },
         {{50, 50, {255, 127, 127, 255}}, {10, 50, {255, 127, 127, 255}}}},
        {"layer mask clips",
         [] {
             return listOf({layer(0, 0.5f, 0, 0, 50, 100), fillRect(0, 0, 100, 100, kBlue), pop()});
         },
         {{25, 50, {127, 127, 255, 255}}, {75, 50, kWhite}}},
        {"blend byte 16 is normal",
         [] {
             return listOf({fillRect(0, 0, 100, 100, {200, 100, 50, 255}), layer(16, 1),
                            fillRect(0, 0, 100, 100, {128, 128, 128, 255}), pop()});
         },
         {{50, 50, {128, 128, 128, 255}}}},
        {"multiply",
         [] {
             return listOf({fillRect(0, 0, 100, 100, {200, 100, 50, 255}), layer(ui::kBlendMultiply, 1),
                            fillRect(0, 0, 50, 100, {128, 128, 128, 255}), pop()});
         },
         {{25, 50, {100, 50, 25, 255}}, {75, 50, {200, 100, 50, 255}}}},
        {"multiply at half opacity",
         [] {
             return listOf({fillRect(0, 0, 100, 100, {200, 100, 50, 255}), layer(ui::kBlendMultiply, 0.5f),
                            fillRect(0, 0, 100, 100, {128, 128, 128, 255}), pop()});
         },
         {{50, 50, {150, 75, 38, 255}}}},
        {"screen",
         [] {
             return listOf({fillRect(0, 0, 100, 100, {200, 100, 50, 255}), layer(ui::kBlendScreen, 1),
                            fillRect(0, 0, 100, 100, {128, 128, 128, 255}), pop()});
         },
         {{50, 50, {228, 178, 153, 255}}}},
        {"difference",
         [] {
             return listOf({fillRect(0, 0, 100, 100, {200, 100, 50, 255}), layer(ui::kBlendDifference, 1),
                            fillRect(0, 0, 100, 100, kWhite), pop()});
         },
         {{50, 50, {55, 155, 205, 255}}}},
        {"blending sees only the list's own drawing",
         [] {
             return listOf({layer(ui::kBlendDifference, 1), fillRect(0, 0, 100, 100, kBlue), pop()});
         },
         {{50, 50, kBlue}}},
        {"nested blending layers",
         [] {
             return listOf({fillRect(0, 0, 100, 100, {200, 100, 50, 255}), layer(ui::kBlendMultiply, 1),
                            fillRect(0, 0, 100, 100, {128, 128, 128, 255}), layer(ui::kBlendDifference, 1),
                            fillRect(0, 0, 100, 100, kWhite), pop(), pop()});
         },
         // inner: difference of white on grey -> 127; outer: multiply 127 onto the backdrop.
         {{50, 50, {100, 50, 25, 255}}}},
        {"layers left open are closed",
         [] {
             return listOf({layer(0, 0.5f), fillRect(0, 0, 100, 100, kRed)});
         },
         {{50, 50, {255, 127, 127, 255}}}},
        {"pop with no layer is ignored",
         [] {
             return listOf({pop(), fillRect(0, 0, 100, 100, kRed)});
         },
         {{50, 50, kRed}}},
        {"a path that cannot be made is skipped",
         [] {
             return listOf({fillRect(NAN, 0, 100, 100, kBlue), fillRect(0, 0, 100, 100, kRed)});
         },
         {{50, 50, kRed}}},
        {"a mask that cannot be made leaves the layer unclipped",
         [] {
             return listOf({layer(0, 0.5f, NAN, 0, 10, 10), fillRect(0, 0, 100, 100, kBlue), pop()});
         },
         {{50, 50, {127, 127, 255, 255}}}},
        {"picture transforms nest inner first",
         [] {
             auto inner = listOf({fillRect(0, 0, 10, 10, kRed)});
             auto sized = ui::Ref<ui::SvgPicture>::make(ui::SvgPicture{inner, 10, 10});
             auto middle =
                 listOf({CanvasCommand{CanvasCommand::SizedPicture{sized, ui::Affine2D::scale(2, 2)}}});
             return listOf({ui::ui_picture_command(middle, ui::Affine2D::translation(50, 0))});
         },
         {{55, 5, kRed}, {65, 15, kRed}, {75, 15, kWhite}, {5, 5, kWhite}}},
        {"strokes follow the target transform",
         [] {
             auto line =
                 record([](double, double) { ui::ui_canvas_line(0, 10, 25, 10, CanvasColor::theme(11), 1); });
             return listOf({ui::ui_picture_command(line, ui::Affine2D::scale(4, 4))});
         },
         {{50, 41, kBlack}, {50, 38, kBlack}, {50, 43, kWhite}, {50, 36, kWhite}}},
        {"a degenerate transform skips the stroke",
         [] {
             auto line =
                 record([](double, double) { ui::ui_canvas_line(0, 10, 25, 10, CanvasColor::theme(11), 1); });
             return listOf(
                 {ui::ui_picture_command(line, ui::Affine2D::scale(0, 4)), fillRect(0, 0, 10, 10, kRed)});
         },
         {{50, 40, kWhite}, {5, 5, kRed}}},
    };
    for (const Case& c : cases) {
        Image img = render(c.make(), kWhite, 200, 100);
        ASSERT_EQ(img.bytes.size(), 200 * 100 * 4) << c.name;
        for (const Probe& p : c.probes)
            EXPECT_TRUE(near(img.at(p.x, p.y), p.expected, 3))
                << c.name << " at (" << p.x << "," << p.y << "): " << str(img.at(p.x, p.y)) << " expected "
                << str(p.expected);
    }
}

TEST_F(RenderPixels, QuadraticIsDrawnAsTheEquivalentCubic) {
    auto fillOf = [](PathElement curve) {
        ui::CanvasPath p;
        p.push(PathElement::move(0, 0));
        p.push(curve);
        p.push(PathElement::close());
        return listOf({CanvasCommand{CanvasCommand::Fill{p, ui::Affine2D::scale(10, 10), kBlack, 0}}});
    };
    Image quad = render(fillOf(PathElement::quad(3, 3, 6, 0)));
    Image cubic = render(fillOf(PathElement::cubic(2, 2, 4, 2, 6, 0)));
    EXPECT_EQ(quad.bytes, cubic.bytes);
}

TEST_F(RenderPixels, OffscreenBackgroundAndStraightAlpha) {
    Image bg = render({}, Rgba8{10, 20, 30, 255}, 2, 2);
    ASSERT_EQ(bg.bytes.size(), 16);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(bg.at(i % 2, i / 2), (Rgba8{10, 20, 30, 255}));

    Image half = render(listOf({fillRect(0, 0, 2, 2, {255, 0, 0, 128})}), std::nullopt, 2, 2);
    EXPECT_EQ(half.at(1, 1), (Rgba8{255, 0, 0, 128}));
    Image clear = render({}, std::nullopt, 3, 1);
    EXPECT_EQ(clear.at(2, 0), (Rgba8{0, 0, 0, 0}));

    EXPECT_EQ(ui::ui_render_to_rgba({}, 0, 5, std::nullopt).size(), 0);
    EXPECT_EQ(ui::ui_render_to_rgba({}, 40000, 5, std::nullopt).size(), 0);
}

TEST_F(RenderPixels, BlendSearchLooksInsideNestedPictures) {
    auto inner = listOf({layer(ui::kBlendMultiply, 1), pop()});
    auto group = ui::Ref<ui::SvgPicture>::make(ui::SvgPicture{inner, 1, 1});
    auto wrapped =
        ui::ui_picture_command(listOf({CanvasCommand{CanvasCommand::SizedPicture{group, {}}}}), {});
    EXPECT_TRUE(ui::ui_command_needs_context(wrapped));
    EXPECT_FALSE(ui::ui_command_needs_context(layer(0, 1)));
    EXPECT_FALSE(ui::ui_command_needs_context(layer(16, 1)));
    EXPECT_FALSE(ui::ui_command_needs_context(fillRect(0, 0, 1, 1, kRed)));
}

TEST_F(RenderDiagnostics, WrittenOnlyUnderTheDebugVariable) {
    auto bad = listOf({fillRect(NAN, 0, 1, 1, kRed)});
    unsetenv("ROVIR_DEBUG_RENDER");
    testing::internal::CaptureStderr();
    render(bad);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    setenv("ROVIR_DEBUG_RENDER", "", 1);
    testing::internal::CaptureStderr();
    render(bad);
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("ROVIR_DEBUG_RENDER");
    EXPECT_EQ(err, "render: a fill: its path has a point that is not a finite number\n");
}

// ---- whole pictures ----

namespace {

// Compares with a fixture PNG: every channel within `tol`, and on average within 1. With
// ZED_UPDATE_FIXTURES set the fixture is written instead.
void expectPicture(const Image& img, uint32_t w, uint32_t h, const std::string& name, int tol) {
    std::string path = dataDir() + "/" + name;
    if (std::getenv("ZED_UPDATE_FIXTURES")) {
        ASSERT_TRUE(ui::ui_image_encode(path, w, h, img.bytes));
        return;
    }
    ui::DecodedImage expected = ui::ui_image_load(path);
    ASSERT_TRUE(expected.surface) << path;
    ASSERT_EQ(expected.width, w);
    ASSERT_EQ(expected.height, h);
    std::vector<uint8_t> want = ui::ui_image_rgba(expected);
    const auto* got = reinterpret_cast<const uint8_t*>(img.bytes.view().data());
    int worst = 0;
    double total = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        int d = std::abs(int(want[i]) - int(got[i]));
        worst = std::max(worst, d);
        total += d;
    }
    EXPECT_LE(worst, tol) << name;
    EXPECT_LT(total / double(want.size()), 1.0) << name;
}

} // namespace

TEST_F(RenderPictures, ShapesScene) {
    auto list = record(
        [](double w, double h) {
            ui::ui_canvas_fill_rect(0, 0, w, h, CanvasColor::theme(14), 0);
            ui::ui_canvas_fill_rect(10, 10, 60, 40, CanvasColor::theme(7), 8);
            ui::ui_canvas_stroke_rect(80, 10, 60, 40, CanvasColor::theme(3), 3, 0);
            ui::ui_canvas_begin_path();
            ui::ui_canvas_add_circle(40, 90, 25);
            ui::ui_canvas_fill_radial_gradient(
                40, 90, 25, rt::List<CanvasColor>{CanvasColor::theme(5), CanvasColor::theme(4)}, {}, false);
            ui::ui_canvas_save();
            ui::ui_canvas_translate(110, 90);
            ui::ui_canvas_rotate(0.4);
            ui::ui_canvas_begin_path();
            ui::ui_canvas_add_rect(-25, -15, 50, 30, 0);
            ui::ui_canvas_fill_linear_gradient(
                -25, 0, 25, 0, rt::List<CanvasColor>{CanvasColor::theme(6), CanvasColor::rgba(0, 0, 0, 0.2)},
                {}, false);
            ui::ui_canvas_restore();
            ui::ui_canvas_begin_path();
            ui::ui_canvas_move_to(10, 130);
            ui::ui_canvas_add_arc(80, 130, 40, std::numbers::pi, 2 * std::numbers::pi);
            ui::ui_canvas_stroke_path(CanvasColor::theme(8), 4, rt::List<double>{8, 4});
            ui::ui_canvas_clip_rect(0, 0, 75, 150);
            ui::ui_canvas_line(0, 145, 150, 145, CanvasColor::theme(11), 6);
        },
        150, 150);
    Image img = render(list, std::nullopt, 150, 150);
    expectPicture(img, 150, 150, "shapes.png", 6);
}

TEST_F(RenderPictures, TextScene) {
    auto list = record(
        [](double w, double h) {
            ui::ui_canvas_fill_rect(0, 0, w, h, CanvasColor::theme(17), 0);
            ui::ui_canvas_text("Zedarez 12.5 m"_s, 10, 20, 16, CanvasColor::theme(0), 0, 0, 0,
                               CanvasColor::theme(0), 0, false, std::nullopt, true, 0);
            ui::ui_canvas_text("Bold"_s, 10, 45, 16, CanvasColor::theme(7), 3, 0, 0, CanvasColor::theme(10),
                               1.5, false, std::nullopt, true, 0);
            ui::ui_canvas_text("rotated"_s, 150, 60, 14, CanvasColor::theme(3), 0, 1, -0.3,
                               CanvasColor::theme(0), 0, true, "monospaced"_s, true, 0);
        },
        200, 80);
    Image img = render(list, std::nullopt, 200, 80);
    expectPicture(img, 200, 80, "text.png", 40);
}
