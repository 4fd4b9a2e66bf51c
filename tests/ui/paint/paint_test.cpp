// The view painter: primitives, what every view gets (layers, background, clip, border), the
// controls, and pixels of painted trees.
#include "ui/paint/paint.hpp"

#include "ui/paint/render.hpp"
#include "ui/host/anim.hpp"
#include "ui/host/media.hpp"
#include "ui/text/text_service.hpp"
#include "ui/paint/uicolor.hpp"
#include "ui/input/input_pointer.hpp"
#include "ui/support/view_test_support.hpp"

#include <algorithm>
#include <cmath>

using namespace rt::literals;
using namespace ui::views;

namespace {

class PaintTest : public uitest::UiTest {};

// Lays a frame out with the real text layout, as the host does.
template <class F> ui::HostWindow laidOut(double width, double height, F&& body) {
    ui::HostWindow w;
    w.clientWidth = width;
    w.clientHeight = height;
    w.text = &ui::ui_pango_text_service();
    ui::frameStep(w, body);
    return w;
}

struct Painted {
    rt::List<ui::CanvasCommand> commands;
    ui::PaintWindowState state;
};

Painted paint(ui::HostWindow& w, double scale = 1, ui::PaintWindowState state = {}) {
    Painted out;
    out.state = state;
    out.state.width = w.clientWidth;
    out.state.height = w.clientHeight;
    ui::PaintContext ctx;
    ctx.commands = &out.commands;
    ctx.window = &out.state;
    ctx.scale = scale;
    ui::ui_paint_view(ctx, w.tree.root);
    return out;
}

std::vector<ui::CanvasCommandKind> kinds(const rt::List<ui::CanvasCommand>& commands) {
    std::vector<ui::CanvasCommandKind> out;
    for (const ui::CanvasCommand& c : commands)
        out.push_back(c.kind());
    return out;
}

struct Pixels {
    rt::Bytes rgba;
    uint32_t width = 0;
    ui::Rgba8 at(double x, double y) const {
        size_t i = (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4;
        const auto* b = reinterpret_cast<const uint8_t*>(rgba.data());
        return {b[i], b[i + 1], b[i + 2], b[i + 3]};
    }
};

Pixels render(const rt::List<ui::CanvasCommand>& commands, uint32_t width, uint32_t height) {
    Pixels p;
    p.rgba = ui::ui_render_to_rgba(commands, width, height, ui::Rgba8{255, 255, 255, 255});
    p.width = width;
    EXPECT_EQ(p.rgba.size(), static_cast<int64_t>(width) * height * 4);
    return p;
}

void expectNear(ui::Rgba8 actual, uint32_t packed, int tolerance = 3) {
    ui::Rgba8 want = ui::Rgba8::fromPacked(packed);
    EXPECT_NEAR(actual.r, want.r, tolerance);
    EXPECT_NEAR(actual.g, want.g, tolerance);
    EXPECT_NEAR(actual.b, want.b, tolerance);
}

ui::PaintContext contextOn(rt::List<ui::CanvasCommand>& commands, double scale) {
    ui::PaintContext ctx;
    ctx.commands = &commands;
    ctx.scale = scale;
    return ctx;
}

// The bounds of a path's points.
ui::Rect bounds(const ui::CanvasPath& path) {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const ui::PathElement& e : path) {
        if (e.kind == ui::PathKind::Close) continue;
        x0 = std::min(x0, e.x0), y0 = std::min(y0, e.y0), x1 = std::max(x1, e.x0), y1 = std::max(y1, e.y0);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

TEST_F(PaintTest, PrimitivesCarryTheDeviceTransformAndKeepStrokesInside) {
    rt::List<ui::CanvasCommand> commands;
    ui::PaintContext ctx = contextOn(commands, 2);
    ctx.offsetX = 5;
    ui::ui_paint_fill_round_rect(ctx, {10, 20, -30, 40}, 100, 0xFF0000FF);
    ui::ui_paint_stroke_round_rect(ctx, {0, 0, 20, 10}, 0, 4, 0xFF00FF00);
    ASSERT_EQ(commands.size(), 2);

    const auto& fill = std::get<ui::CanvasCommand::Fill>(commands[0].payload);
    // A negative width is flipped and the radius clamped to half the smaller side.
    ui::Rect b = bounds(fill.path);
    EXPECT_NEAR(b.x, -20, 1e-9);
    EXPECT_NEAR(b.width, 30, 1e-9);
    EXPECT_NEAR(b.height, 40, 1e-9);
    EXPECT_EQ(fill.path[0].x0, -20 + 15); // the first corner starts 15 in
    EXPECT_EQ(fill.pathTransform, (ui::Affine2D{2, 0, 0, 2, 10, 0}));
    EXPECT_EQ(fill.color, (ui::Rgba8{255, 0, 0, 255}));

    const auto& stroke = std::get<ui::CanvasCommand::Stroke>(commands[1].payload);
    EXPECT_EQ(bounds(stroke.path), (ui::Rect{2, 2, 16, 6}));
    EXPECT_EQ(stroke.style.width, 4);
    EXPECT_EQ(stroke.style.join, ui::kJoinRound);
    EXPECT_EQ(stroke.style.startCap, ui::kCapRound);
    EXPECT_EQ(stroke.style.endCap, ui::kCapRound);
}

TEST_F(PaintTest, RoundedCornersStayWithinTheTolerance) {
    ui::CanvasPath path = ui::ui_round_rect_path({0, 0, 200, 200}, 50);
    for (const ui::PathElement& e : path) {
        if (e.kind == ui::PathKind::Close) continue;
        // Every point lies on the outline: on a straight side or on a corner circle.
        double cx = std::clamp(e.x0, 50.0, 150.0), cy = std::clamp(e.y0, 50.0, 150.0);
        double d = std::hypot(e.x0 - cx, e.y0 - cy);
        if (d > 0) {
            EXPECT_NEAR(d, 50, 1e-9);
        }
    }
    // Chords of at most 0.1 off the arc: a 50 radius quarter needs more than a few segments.
    EXPECT_GT(path.size(), 4 * 10);
}

TEST_F(PaintTest, ViewTransformTurnsAboutTheCentre) {
    ui::Rect frame{10, 20, 40, 20};
    EXPECT_FALSE(ui::ui_view_transform(360, std::nullopt, frame));
    EXPECT_FALSE(ui::ui_view_transform(-720, std::nullopt, frame));
    EXPECT_TRUE(ui::ui_view_transform(0, std::pair{1.0, 1.0}, frame));
    std::optional<ui::Affine2D> m = ui::ui_view_transform(90, std::nullopt, frame);
    ASSERT_TRUE(m);
    ui::CanvasPoint centre = ui::affineApply(*m, 30, 30);
    EXPECT_NEAR(centre.x, 30, 1e-9);
    EXPECT_NEAR(centre.y, 30, 1e-9);
    ui::CanvasPoint right = ui::affineApply(*m, 50, 30); // the right middle turns to the bottom
    EXPECT_NEAR(right.x, 30, 1e-9);
    EXPECT_NEAR(right.y, 50, 1e-9);
    // b first, then a.
    ui::Affine2D ab = ui::ui_affine_concat(ui::Affine2D::scale(2, 2), ui::Affine2D::translation(1, 0));
    EXPECT_EQ(ab, (ui::Affine2D{2, 0, 0, 2, 2, 0}));
}

TEST_F(PaintTest, BackgroundBorderAndTextOfAView) {
    ui::HostWindow w = laidOut(200, 100, [] {
        zstack([] {
            text("Hi"_s)
                .padding(10)
                .fill(ui::UiColor::rgb(255, 0, 0))
                .border(ui::UiColor::rgb(0, 0, 255), 4)
                .frame(Frame().width(120).height(60));
        });
    });
    Painted p = paint(w);
    EXPECT_EQ(kinds(p.commands), (std::vector{ui::CanvasCommandKind::Fill, ui::CanvasCommandKind::DrawText,
                                              ui::CanvasCommandKind::Stroke}));
    ui::Rect f = uitest::find(w.tree.root, ui::ViewKind::Text)->layout.frame;
    Pixels px = render(p.commands, 200, 100);
    expectNear(px.at(f.x + 1, f.y + f.height / 2), 0xFFFF0000); // the border, inside the frame
    expectNear(px.at(f.x + 6, f.y + f.height - 8), 0xFF0000FF); // the background
    expectNear(px.at(f.x + f.width + 2, f.y + 2), 0xFFFFFFFF);  // outside
    // Some glyph pixels are dark in the text's box.
    int dark = 0;
    for (double y = f.y + 10; y < f.y + 30; ++y)
        for (double x = f.x + 10; x < f.x + 30; ++x)
            if (px.at(x, y).r < 100 && px.at(x, y).g < 100) ++dark;
    EXPECT_GT(dark, 5);
}

TEST_F(PaintTest, OpacityLayers) {
    struct Case {
        const char* name;
        bool disabled;
        bool withChild;
        std::optional<double> opacity;
        std::optional<float> layer;
    };
    const Case cases[] = {
        {"disabled leaf", true, false, std::nullopt, 0.4f},
        {"disabled container: only its leaf is dimmed", true, true, std::nullopt, 0.4f},
        {"opacity 1", false, false, 1.0, std::nullopt},
        {"opacity 0.99", false, false, 0.99, 0.99f},
        {"disabled leaf at half", true, false, 0.5, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::HostWindow w = laidOut(200, 100, [&] {
            auto m = c.withChild ? vstack([] { divider(); }) : divider();
            m.frame(Frame().width(50).height(10));
            if (c.disabled) m.disabled();
            if (c.opacity) m.opacity(*c.opacity);
        });
        Painted p = paint(w);
        std::vector<ui::CanvasCommandKind> k = kinds(p.commands);
        ASSERT_FALSE(k.empty());
        if (!c.layer) {
            EXPECT_NE(k.front(), ui::CanvasCommandKind::PushLayer);
            continue;
        }
        ASSERT_EQ(std::count(k.begin(), k.end(), ui::CanvasCommandKind::PushLayer), 1);
        ASSERT_EQ(k.front(), ui::CanvasCommandKind::PushLayer);
        EXPECT_EQ(k.back(), ui::CanvasCommandKind::PopLayer);
        const auto& layer = std::get<ui::CanvasCommand::PushLayer>(p.commands[0].payload);
        EXPECT_NEAR(layer.opacity, *c.layer, 1e-6);
        EXPECT_EQ(layer.mask.size(), 5); // a plain rectangle
    }
}

TEST_F(PaintTest, ClipUsesTheBackgroundRadiusElseTheBorders) {
    for (bool withBackground : {false, true}) {
        SCOPED_TRACE(withBackground);
        ui::HostWindow w = laidOut(200, 100, [&] {
            auto m = divider();
            m.frame(Frame().width(100).height(40)).clipped().border(ui::UiColor::rgb(0, 0, 0), 1, 6);
            if (withBackground) m.fill(ui::UiColor::rgb(0, 255, 0), 12);
        });
        Painted p = paint(w);
        const ui::ViewNode* d = uitest::find(w.tree.root, ui::ViewKind::Divider);
        std::optional<ui::CanvasCommand::PushLayer> clip;
        for (const ui::CanvasCommand& c : p.commands)
            if (const auto* l = std::get_if<ui::CanvasCommand::PushLayer>(&c.payload)) clip = *l;
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->mask, ui::ui_round_rect_path(d->layout.frame, withBackground ? 12 : 6));
        // The layer is closed before the border is stroked over it.
        std::vector<ui::CanvasCommandKind> k = kinds(p.commands);
        ASSERT_GE(k.size(), 2u);
        EXPECT_EQ(k[k.size() - 2], ui::CanvasCommandKind::PopLayer);
        EXPECT_EQ(k.back(), ui::CanvasCommandKind::Stroke);
    }
}

TEST_F(PaintTest, FocusRingIsStrokedInTheAccentOutsideTheContent) {
    ui::HostWindow w = laidOut(300, 100, [] { button("Go"_s, [] {}); });
    const ui::ViewNode* b = uitest::find(w.tree.root, ui::ViewKind::Button);
    ui::PaintWindowState state;
    state.focused = b->key;
    state.focusRing = true;
    Painted p = paint(w, 1, state);
    const auto& ring = std::get<ui::CanvasCommand::Stroke>(p.commands[p.commands.size() - 1].payload);
    EXPECT_EQ(ring.color, ui::Rgba8::fromPacked(ui::ui_paint_colour(18)));
    EXPECT_EQ(ring.style.width, 2);
    ui::Rect c = ui::ui_paint_content(*b);
    ui::Rect r = bounds(ring.path);
    EXPECT_NEAR(r.x, c.x - 2, 1e-9);
    EXPECT_NEAR(r.width, c.width + 4, 1e-9);
}

TEST_F(PaintTest, ButtonFillFollowsHoverAndPress) {
    ui::HostWindow w = laidOut(300, 100, [] { button("Go"_s, [] {}); });
    const ui::ViewNode* b = uitest::find(w.tree.root, ui::ViewKind::Button);
    struct Case {
        bool hovered, pressed;
        int colour;
    };
    for (Case c : {Case{false, false, 19}, Case{true, false, 20}, Case{true, true, 21}}) {
        ui::PaintWindowState state;
        if (c.hovered) state.hovered = b->key;
        if (c.pressed) state.pressed = b->key;
        Painted p = paint(w, 1, state);
        ASSERT_EQ(kinds(p.commands),
                  (std::vector{ui::CanvasCommandKind::Fill, ui::CanvasCommandKind::DrawText}));
        EXPECT_EQ(std::get<ui::CanvasCommand::Fill>(p.commands[0].payload).color,
                  ui::Rgba8::fromPacked(ui::ui_paint_colour(c.colour)));
        // The label is in the accent.
        EXPECT_EQ(std::get<ui::CanvasCommand::DrawText>(p.commands[1].payload).fill,
                  ui::Rgba8::fromPacked(ui::ui_paint_colour(18)));
    }
}

TEST_F(PaintTest, ButtonWithBackgroundKeepsItAndForegroundUsesTheLayoutColours) {
    ui::HostWindow w = laidOut(300, 100, [] {
        button("Go"_s, [] {}).fill(ui::UiColor::rgb(1, 2, 3)).foreground(ui::UiColor::rgb(9, 9, 9));
    });
    Painted p = paint(w);
    ASSERT_EQ(kinds(p.commands), (std::vector{ui::CanvasCommandKind::Fill, ui::CanvasCommandKind::DrawText}));
    EXPECT_EQ(std::get<ui::CanvasCommand::Fill>(p.commands[0].payload).color, (ui::Rgba8{1, 2, 3, 255}));
    EXPECT_FALSE(std::get<ui::CanvasCommand::DrawText>(p.commands[1].payload).fill);
}

TEST_F(PaintTest, ToggleTrackAndKnobFollowTheValue) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        bool value = on;
        ui::HostWindow w = laidOut(300, 100, [&] { toggle("Agree"_s, rt::Lens<bool>::of(value)); });
        const ui::ViewNode* t = uitest::find(w.tree.root, ui::ViewKind::Toggle);
        ui::Rect c = ui::ui_paint_content(*t);
        Painted p = paint(w);
        Pixels px = render(p.commands, 300, 100);
        double trackX = c.x + c.width - 38, midY = c.y + c.height / 2;
        // The track's far end shows the track colour; the knob sits at the other end.
        double trackSide = on ? trackX + 4 : trackX + 34;
        double knobSide = on ? trackX + 27 : trackX + 11;
        expectNear(px.at(trackSide, midY), ui::ui_paint_colour(on ? 25 : 21), 8);
        expectNear(px.at(knobSide, midY), 0xFFFFFFFF);
    }
    // An animated position wins over the value.
    bool value = false;
    ui::HostWindow w = laidOut(300, 100, [&] { toggle("Agree"_s, rt::Lens<bool>::of(value)); });
    const ui::ViewNode* t = uitest::find(w.tree.root, ui::ViewKind::Toggle);
    std::unordered_map<uint64_t, double> animations{{t->key, 0.5}};
    ui::PaintWindowState state;
    state.toggleAnimations = &animations;
    Painted p = paint(w, 1, state);
    const auto& track = std::get<ui::CanvasCommand::Fill>(p.commands[0].payload);
    ui::Rgba8 off = ui::Rgba8::fromPacked(ui::ui_paint_colour(21)),
              on = ui::Rgba8::fromPacked(ui::ui_paint_colour(25));
    EXPECT_EQ(track.color.g, static_cast<uint8_t>(std::round(off.g + (on.g - off.g) * 0.5)));
}

TEST_F(PaintTest, SliderKnobIsClampedToTheTrack) {
    struct Case {
        double value, minimum, maximum, t;
    };
    for (Case c : {Case{5, 0, 10, 0.5}, Case{20, 0, 10, 1}, Case{3, 2, 2, 0}}) {
        double value = c.value;
        ui::HostWindow w = laidOut(300, 100, [&] {
            slider(rt::Lens<double>::of(value), c.minimum, c.maximum).frame(Frame().width(200));
        });
        const ui::ViewNode* s = uitest::find(w.tree.root, ui::ViewKind::Slider);
        ui::Rect r = ui::ui_paint_content(*s);
        Painted p = paint(w);
        ASSERT_GE(p.commands.size(), 4);
        // The knob is the fourth command: a circle of radius 9 about the value's point.
        ui::Rect knob = bounds(std::get<ui::CanvasCommand::Fill>(p.commands[3].payload).path);
        double x0 = r.x + 9, w9 = r.width - 18;
        EXPECT_NEAR(knob.x + 9, x0 + c.t * w9, 1e-6);
        EXPECT_NEAR(knob.width, 18, 1e-6);
    }
}

TEST_F(PaintTest, ScrollCullsChildrenFarOutsideItsView) {
    ui::HostWindow w = laidOut(200, 100, [] {
        scroll(ui::ScrollAxis::vertical, [] {
            vstack(0, [] {
                for (int i = 0; i < 40; ++i)
                    divider().frame(Frame().width(100).height(20));
            });
        }).frame(Frame().height(100));
    });
    Painted p = paint(w);
    int fills = 0;
    for (const ui::CanvasCommand& c : p.commands)
        if (c.kind() == ui::CanvasCommandKind::Fill) ++fills;
    // 100 visible plus 64 on each side: a handful of the 40 rows, not all.
    EXPECT_GT(fills, 5);
    EXPECT_LT(fills, 15);
    EXPECT_EQ(kinds(p.commands).front(), ui::CanvasCommandKind::PushLayer);
}

TEST_F(PaintTest, ControlColoursFollowTheAppearance) {
    EXPECT_EQ(ui::ui_paint_colour(18, false), ui::ui_packed_rgba(0x00, 0x7A, 0xFF, 255));
    EXPECT_EQ(ui::ui_paint_colour(18, true), ui::ui_packed_rgba(0x0A, 0x84, 0xFF, 255));
    EXPECT_EQ(ui::ui_paint_colour(34, false), ui::ui_packed_rgba(0, 0, 0, 76));
    EXPECT_EQ(ui::ui_paint_colour(34, true), ui::ui_packed_rgba(255, 255, 255, 90));
    EXPECT_EQ(ui::ui_paint_colour(16, true), ui::themeColour(16, true));
}

} // namespace

namespace {

TEST_F(PaintTest, CanvasViewDrawsItsRecordingClippedToItsContent) {
    ui::HostWindow w = laidOut(200, 100, [] {
        canvas([](double width, double height) {
            ui::ui_canvas_fill_rect(0, 0, width, height, ui::CanvasColor::rgb(0, 200, 0), 0);
        }).frame(Frame().width(60).height(40));
    });
    const ui::ViewNode* c = uitest::find(w.tree.root, ui::ViewKind::Canvas);
    ASSERT_NE(c, nullptr);
    Painted p = paint(w);
    ASSERT_EQ(kinds(p.commands),
              (std::vector{ui::CanvasCommandKind::PushLayer, ui::CanvasCommandKind::Picture,
                           ui::CanvasCommandKind::PopLayer}));
    const ui::Rect& f = c->layout.frame;
    Pixels px = render(p.commands, 200, 100);
    expectNear(px.at(f.x + 5, f.y + 5), ui::ui_packed_rgba(0, 200, 0, 255));
    expectNear(px.at(f.x + f.width + 3, f.y + 5), 0xFFFFFFFF);
}

TEST_F(PaintTest, HoverBackgroundShowsOnlyOnTheTarget) {
    ui::HostWindow w = laidOut(200, 100, [] {
        divider().background(ui::UiColor::rgb(9, 8, 7), 3).frame(Frame().width(50).height(10));
    });
    const ui::ViewNode* d = uitest::find(w.tree.root, ui::ViewKind::Divider);
    EXPECT_EQ(paint(w).commands.size(), 1); // the divider's own fill
    ui::PaintWindowState state;
    state.hoverTarget = d->key;
    Painted p = paint(w, 1, state);
    ASSERT_EQ(p.commands.size(), 2);
    EXPECT_EQ(std::get<ui::CanvasCommand::Fill>(p.commands[0].payload).color, (ui::Rgba8{9, 8, 7, 255}));
}

} // namespace

namespace {

ui::ScrollBars scrollBarsOf(double height, double contentHeight, int32_t axis = 0, double contentWidth = 10) {
    ui::HostWindow w = laidOut(400, 400, [&] {
        scroll(static_cast<ui::ScrollAxis>(axis), [&] {
            divider().frame(Frame().width(contentWidth).height(contentHeight));
        }).frame(Frame().width(200).height(height));
    });
    const ui::ViewNode* s = uitest::find(w.tree.root, ui::ViewKind::Scroll);
    EXPECT_NE(s, nullptr);
    return s ? ui::ui_scroll_bars(*s, nullptr) : ui::ScrollBars{};
}

TEST_F(PaintTest, ScrollBarsNeedRoomAndMoreContent) {
    EXPECT_FALSE(scrollBarsOf(39, 1000).vertical.present);
    ui::ScrollBars barely = scrollBarsOf(40, 40.6);
    ASSERT_TRUE(barely.vertical.present);
    EXPECT_NEAR(barely.vertical.range, 0.6, 1e-9);
    EXPECT_LE(barely.vertical.thumb.height, barely.vertical.track.height);
    EXPECT_GE(barely.vertical.thumb.height, 28);
    EXPECT_FALSE(scrollBarsOf(100, 100.4).vertical.present);

    ui::ScrollBars tall = scrollBarsOf(100, 100000);
    ASSERT_TRUE(tall.vertical.present);
    EXPECT_EQ(tall.vertical.thumb.height, 28);
    EXPECT_EQ(tall.vertical.track.width, 6);
    EXPECT_EQ(tall.vertical.track.height, 94);
    EXPECT_FALSE(tall.horizontal.present);

    // Both bars: each track leaves room for the other.
    ui::ScrollBars both = scrollBarsOf(100, 1000, 2, 1000);
    ASSERT_TRUE(both.vertical.present);
    ASSERT_TRUE(both.horizontal.present);
    EXPECT_EQ(both.vertical.track.height, 85);
    EXPECT_EQ(both.horizontal.track.width, 185);
    EXPECT_LE(both.vertical.track.y + both.vertical.track.height, both.horizontal.track.y);
}

TEST_F(PaintTest, RibbonShowsTheFirstTabWhenTheSelectionMatchesNone) {
    rt::Str selected = "Nowhere"_s;
    ui::HostWindow w = laidOut(600, 200, [&] {
        ribbon(rt::Lens<rt::Str>::of(selected), [] {
            ribbonTab("Home"_s, [] { ribbonGroup("Draw"_s, 0, [] { ribbonButton("Line"_s, 0, true); }); });
            ribbonTab("Insert"_s,
                      [] { ribbonGroup("Blocks"_s, 0, [] { ribbonButton("Block"_s, 0, false); }); });
        });
    });
    const ui::ViewNode* r = uitest::find(w.tree.root, ui::ViewKind::Ribbon);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->layout.tabs.size(), 2u);
    Painted p = paint(w);
    // The first header carries the accent underline and its title is in the accent; the first page's
    // group title and command label are drawn, the second page is not visited.
    int texts = 0, accentTexts = 0;
    for (const ui::CanvasCommand& c : p.commands)
        if (const auto* t = std::get_if<ui::CanvasCommand::DrawText>(&c.payload)) {
            ++texts;
            if (t->fill == ui::Rgba8::fromPacked(ui::ui_paint_colour(18))) ++accentTexts;
        }
    EXPECT_EQ(texts, 4); // two headers, the group title, the command label
    EXPECT_EQ(accentTexts, 1);
    const ui::Rect& h = r->layout.tabs[0].button;
    Pixels px = render(p.commands, 600, 200);
    double w0 = r->layout.tabs[0].title.width();
    expectNear(px.at(h.x + h.width / 2, h.y + h.height - 2), ui::ui_paint_colour(18));
    expectNear(px.at(h.x + (h.width - w0) / 2 - 3, h.y + 2), ui::ui_paint_colour(17));
}

TEST_F(PaintTest, AComposedTextIsUnderlinedAndTheSelectionCollapsesToItsCursor) {
    rt::Str name = "abcdef"_s;
    ui::HostWindow w = laidOut(300, 100, [&] { textField("Name"_s, rt::Lens<rt::Str>::of(name)); });
    const ui::ViewNode* f = uitest::find(w.tree.root, ui::ViewKind::TextField);
    ASSERT_NE(f, nullptr);
    struct Case {
        const char* name;
        int64_t anchor, caret;
        std::optional<uint64_t> length, cursor;
        int64_t caretAt; // byte offset of the painted caret
        bool underline;
    };
    const Case cases[] = {
        {"no composition", 1, 1, std::nullopt, std::nullopt, 1, false},
        {"composition with its cursor", 1, 1, 3, 1, 2, true},
        {"composition without a cursor ends at its end", 1, 1, 3, std::nullopt, 4, true},
        {"a cursor past the end stops at the end", 1, 1, 3, 9, 4, true},
        {"a selection is replaced and collapses", 4, 1, 2, 0, 1, true},
    };
    const ui::TextLayout* drawn = ui::ui_pango_layout_of(f->layout.text);
    ASSERT_NE(drawn, nullptr);
    ui::Rect c = ui::ui_paint_content(*f);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ui::PaintWindowState state;
        state.editing = f->key;
        state.anchor = k.anchor;
        state.caret = k.caret;
        if (k.length) ui::ui_paint_set_composition(state, *k.length, k.cursor);
        Painted p = paint(w, 1, state);
        std::vector<ui::Rect> underlines, carets, selections;
        for (const ui::CanvasCommand& cmd : p.commands) {
            if (cmd.kind() != ui::CanvasCommandKind::Fill) continue;
            const auto& fill = std::get<ui::CanvasCommand::Fill>(cmd.payload);
            if (fill.color == ui::Rgba8::fromPacked(f->style.colour)) underlines.push_back(bounds(fill.path));
            if (fill.color == ui::Rgba8::fromPacked(ui::ui_paint_colour(18))) carets.push_back(bounds(fill.path));
            if (fill.color == ui::Rgba8::fromPacked(ui::ui_paint_colour(27))) selections.push_back(bounds(fill.path));
        }
        EXPECT_TRUE(selections.empty());
        ASSERT_EQ(carets.size(), 1u);
        std::vector<ui::TextRangeRect> before = ui::ui_text_range_rects(*drawn, 0, static_cast<uint64_t>(k.caretAt));
        double caretX = c.x + 8 + (before.empty() ? 0 : before.back().x1);
        EXPECT_NEAR(carets[0].x, caretX, 0.5);
        ASSERT_EQ(underlines.size(), k.underline ? 1u : 0u);
        if (k.underline) {
            uint64_t lo = static_cast<uint64_t>(std::min(k.anchor, k.caret));
            std::vector<ui::TextRangeRect> r = ui::ui_text_range_rects(*drawn, lo, lo + *k.length);
            ASSERT_EQ(r.size(), 1u);
            EXPECT_NEAR(underlines[0].height, 1, 1e-9);
            EXPECT_NEAR(underlines[0].width, r[0].x1 - r[0].x0, 1e-6);
            EXPECT_NEAR(underlines[0].x, c.x + 8 + r[0].x0, 1e-6);
        }
    }
}

TEST_F(PaintTest, EditedFieldShowsItsCaretAndBorderInTheAccent) {
    rt::Str name = "abc"_s;
    ui::HostWindow w = laidOut(300, 100, [&] { textField("Name"_s, rt::Lens<rt::Str>::of(name)); });
    const ui::ViewNode* f = uitest::find(w.tree.root, ui::ViewKind::TextField);
    ASSERT_NE(f, nullptr);
    ui::PaintWindowState state;
    state.editing = f->key;
    state.anchor = 3;
    state.caret = 3;
    Painted p = paint(w, 1, state);
    // fill, accent border, clip, caret, text, end of clip
    ASSERT_EQ(kinds(p.commands),
              (std::vector{ui::CanvasCommandKind::Fill, ui::CanvasCommandKind::Stroke,
                           ui::CanvasCommandKind::PushLayer, ui::CanvasCommandKind::Fill,
                           ui::CanvasCommandKind::DrawText, ui::CanvasCommandKind::PopLayer}));
    const auto& border = std::get<ui::CanvasCommand::Stroke>(p.commands[1].payload);
    EXPECT_EQ(border.style.width, 2);
    EXPECT_EQ(border.color, ui::Rgba8::fromPacked(ui::ui_paint_colour(18)));
    ui::Rect caret = bounds(std::get<ui::CanvasCommand::Fill>(p.commands[3].payload).path);
    ui::Rect c = ui::ui_paint_content(*f);
    // The caret sits after the text, at the end of the text's width.
    EXPECT_NEAR(caret.x, c.x + 8 + f->layout.text.width(), 0.5);
    EXPECT_NEAR(caret.width, 1.5, 1e-9);

    // A selection is filled behind the text and draws no caret.
    state.anchor = 0;
    Painted selected = paint(w, 1, state);
    const auto& fill = std::get<ui::CanvasCommand::Fill>(selected.commands[3].payload);
    EXPECT_EQ(fill.color, ui::Rgba8::fromPacked(ui::ui_paint_colour(27)));
    EXPECT_EQ(selected.commands[4].kind(), ui::CanvasCommandKind::DrawText);
}

TEST_F(PaintTest, DarkAppearanceRepaintsControlsInTheirDarkColours) {
    ui::svc::ui_set_dark(true);
    ui::HostWindow w = laidOut(300, 100, [] { button("Go"_s, [] {}); });
    Painted p = paint(w);
    EXPECT_EQ(std::get<ui::CanvasCommand::Fill>(p.commands[0].payload).color,
              ui::Rgba8::fromPacked(ui::ui_paint_colour(19, true)));
}

} // namespace

namespace {

TEST_F(PaintTest, SelectableLabelShowsItsSelectionBehindTheText) {
    ui::HostWindow w = laidOut(300, 100, [] { text("Hello"_s); });
    const ui::ViewNode* t = uitest::find(w.tree.root, ui::ViewKind::Text);
    ui::PaintWindowState state;
    state.editing = t->key;
    state.anchor = 1;
    state.caret = 3;
    Painted p = paint(w, 1, state);
    ASSERT_EQ(kinds(p.commands), (std::vector{ui::CanvasCommandKind::Fill, ui::CanvasCommandKind::DrawText}));
    ui::Rect r = bounds(std::get<ui::CanvasCommand::Fill>(p.commands[0].payload).path);
    EXPECT_GT(r.x, t->layout.frame.x);
    EXPECT_LT(r.x + r.width, t->layout.frame.x + t->layout.text.width());
}

TEST_F(PaintTest, TabViewPaintsOnlyTheSelectedPageAndFallsBackToTheFirst) {
    for (int64_t selected : {2, 7}) {
        SCOPED_TRACE(selected);
        int64_t value = selected;
        ui::HostWindow w = laidOut(400, 200, [&] {
            tabView(rt::Lens<int64_t>::of(value), [] {
                divider().tabLabel("One"_s).tag(int64_t{1});
                text("Second page"_s).tabLabel("Two"_s).tag(int64_t{2});
            });
        });
        const ui::ViewNode* tv = uitest::find(w.tree.root, ui::ViewKind::TabView);
        ASSERT_NE(tv, nullptr);
        ASSERT_EQ(tv->layout.tabs.size(), 2u);
        Painted p = paint(w);
        int pageTexts = 0, accentBars = 0;
        for (const ui::CanvasCommand& c : p.commands) {
            if (const auto* t = std::get_if<ui::CanvasCommand::DrawText>(&c.payload); t && !t->fill)
                ++pageTexts;
            if (const auto* f = std::get_if<ui::CanvasCommand::Fill>(&c.payload);
                f && f->color == ui::Rgba8::fromPacked(ui::ui_paint_colour(18)))
                ++accentBars;
        }
        EXPECT_EQ(accentBars, 1);
        // The selected tab's title has no colour of its own; the second page adds its text.
        EXPECT_EQ(pageTexts, selected == 2 ? 2 : 1);
    }
}

} // namespace

namespace {

// Every view kind in one window: the layers the painter opens are all closed, in every appearance,
// while hovering and focusing each view in turn.
TEST_F(PaintTest, EveryLayerIsClosedWhateverIsPainted) {
    rt::Str code = "let a = 1\nlet b = 2\n"_s, name = "Ada"_s, tab = "Home"_s;
    double level = 0.3, amount = 2;
    int64_t choice = 1, count = 3;
    bool open = true;
    ui::UiColor colour = ui::UiColor::rgb(10, 20, 30);
    auto body = [&] {
        vstack([&] {
            ribbon(rt::Lens<rt::Str>::of(tab), [] {
                ribbonTab("Home"_s, [] {
                    ribbonGroup("Draw"_s, 0, [] {
                        ribbonButton("Line"_s, 0, true);
                        ribbonButton("Arc"_s, 0, false);
                    });
                });
            });
            scroll(ui::ScrollAxis::both, [&] {
                vstack([&] {
                    for (int32_t style : {0, 1, 2})
                        picker(static_cast<ui::PickerStyle>(style), rt::Lens<int64_t>::of(choice), [] {
                            text("One"_s).tag(int64_t{1});
                            text("Two"_s).tag(int64_t{2});
                        });
                    slider(rt::Lens<double>::of(level), 0, 1);
                    stepper(rt::Lens<double>::of(amount), 1, 0, 5);
                    stepper(rt::Lens<int64_t>::of(count), 1, 0, 3);
                    colorPicker(rt::Lens<ui::UiColor>::of(colour));
                    disclosure("More"_s, rt::Lens<bool>::of(open), [] { text("Inside"_s); });
                    textField("Name"_s, rt::Lens<rt::Str>::of(name), 3).opacity(0.5);
                    image("missing.png"_s).clipped();
                    codeEditor(rt::Lens<rt::Str>::of(code)).frame(Frame().height(120));
                    text("Rotated"_s).disabled().border(ui::UiColor::rgb(0, 0, 0), 1, 4).clipped();
                });
            }).frame(Frame().height(300));
        });
    };
    for (bool dark : {false, true}) {
        ui::svc::ui_set_dark(dark);
        ui::HostWindow w = laidOut(500, 400, body);
        std::vector<uint64_t> keys;
        std::vector<const ui::ViewNode*> stack{&w.tree.root};
        while (!stack.empty()) {
            const ui::ViewNode* n = stack.back();
            stack.pop_back();
            keys.push_back(n->key);
            for (const ui::ViewNode& c : n->children)
                stack.push_back(&c);
        }
        for (uint64_t key : keys) {
            ui::PaintWindowState state;
            state.hovered = key;
            state.pressed = key;
            state.focused = key;
            state.focusRing = true;
            state.editing = key;
            state.caret = 2;
            Painted p = paint(w, 2, state);
            int depth = 0;
            for (const ui::CanvasCommand& c : p.commands) {
                if (c.kind() == ui::CanvasCommandKind::PushLayer) ++depth;
                if (c.kind() == ui::CanvasCommandKind::PopLayer) --depth;
                ASSERT_GE(depth, 0);
            }
            EXPECT_EQ(depth, 0);
        }
        Painted p = paint(w, 2);
        EXPECT_EQ(render(p.commands, 1000, 800).rgba.size(), 1000 * 800 * 4);
    }
}

} // namespace

namespace {

TEST_F(PaintTest, ACodeEditorPaintsItsErrorStoppedAndBreakpointLines) {
    rt::Str code = "a\nb\nc\nd"_s;
    static rt::Str* text = nullptr;
    text = &code;
    ui::HostWindow w = laidOut(300, 200, [] {
        codeEditor(rt::Lens<rt::Str>::of(*text)).frame(Frame().width(300).height(200)).codeMarks({2}, {4}, 3);
    });
    Painted p = paint(w);
    Pixels px = render(p.commands, 300, 200);
    const ui::ViewNode& editor = w.tree.root.children.at(0);
    ui::Rect c = editor.layout.frame;
    double g = editor.layout.extraWidth;
    // Code lines are 20 high from 10 below the editor's top: line n's middle is at 10 + 20 n - 10.
    auto middle = [&](int line) { return c.y + 20.0 * line; };
    expectNear(px.at(c.x + c.width - 20, middle(2)), ui::ui_paint_colour(30)); // error line
    expectNear(px.at(c.x + 1, middle(2)), ui::ui_paint_colour(31));            // its mark
    expectNear(px.at(c.x + c.width - 20, middle(3)), ui::ui_paint_colour(32)); // stopped line
    expectNear(px.at(c.x + 3 + 4.5, middle(4)), ui::ui_paint_colour(31));      // breakpoint dot
    expectNear(px.at(c.x + c.width - 20, middle(1)), ui::ui_paint_colour(22)); // a plain line
    EXPECT_GT(g, 0);
    text = nullptr;
}

} // namespace

namespace {

TEST_F(PaintTest, ARibbonToggleThatIsOnKeepsItsToggledFillUnderThePressedOne) {
    static rt::Str selected = "Home"_s;
    static bool on = false;
    auto frame = [] {
        ribbon(rt::Lens<rt::Str>::of(selected), [] {
            ribbonTab("Home"_s, [] {
                ribbonGroup("Font"_s, 82, [] { ribbonToggle("Bold"_s, 60, true, rt::Lens<bool>::of(on)); });
            });
        });
    };
    const uint32_t toggled = ui::ui_paint_colour(27), pressed = ui::ui_paint_colour(21);
    struct Case {
        const char* name;
        bool on;
        bool pressed;
        std::vector<uint32_t> fills; // the fills in the command's frame, in order
    };
    const Case cases[] = {
        {"off", false, false, {}},
        {"on", true, false, {toggled}},
        {"off and pressed", false, true, {pressed}},
        {"on and pressed", true, true, {toggled, pressed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        on = c.on;
        ui::HostWindow w = laidOut(400, 300, frame);
        const ui::ViewNode& bold = w.tree.root.children.at(0).children.at(0).children.at(0).children.at(0);
        ui::PaintWindowState state;
        if (c.pressed) state.pressed = bold.key;
        std::vector<uint32_t> fills;
        for (const ui::CanvasCommand& cmd : paint(w, 1, state).commands) {
            if (cmd.kind() != ui::CanvasCommandKind::Fill) continue;
            ui::Rgba8 colour = std::get<ui::CanvasCommand::Fill>(cmd.payload).color;
            if (colour == ui::Rgba8::fromPacked(toggled) || colour == ui::Rgba8::fromPacked(pressed))
                fills.push_back(colour == ui::Rgba8::fromPacked(toggled) ? toggled : pressed);
        }
        EXPECT_EQ(fills, c.fills);
    }
    on = false;
    selected = rt::Str();
}

TEST_F(PaintTest, ACollapsedRibbonGroupWithItsDropDownOpenLooksPressed) {
    static rt::Str selected = "Home"_s;
    ui::HostWindow w = laidOut(120, 300, [] {
        ribbon(rt::Lens<rt::Str>::of(selected), [] {
            ribbonTab("Home"_s, [] {
                ribbonGroup("Clipboard"_s, 60, [] {
                    ribbonButton("Paste"_s, 60, true);
                    ribbonButton("Copy"_s, 61, true);
                });
                ribbonGroup("Font"_s, 82, [] {
                    ribbonButton("Bold"_s, 60, true);
                    ribbonButton("Italic"_s, 61, true);
                });
            });
        });
    });
    const ui::ViewNode& font = w.tree.root.children.at(0).children.at(0).children.at(1);
    ASSERT_TRUE(font.layout.collapsed);
    auto pressedFills = [&] {
        int n = 0;
        for (const ui::CanvasCommand& c : paint(w).commands)
            if (c.kind() == ui::CanvasCommandKind::Fill &&
                std::get<ui::CanvasCommand::Fill>(c.payload).color == ui::Rgba8::fromPacked(ui::ui_paint_colour(21)))
                ++n;
        return n;
    };
    int closed = pressedFills();
    ui::ui_drop_down_state() = ui::DropDownState{true, font.key};
    EXPECT_EQ(pressedFills(), closed + 1);
    ui::ui_drop_down_state() = ui::DropDownState{};
}

} // namespace

namespace {

TEST_F(PaintTest, APlayingVideoShowsPauseBarsOnlyUnderThePointer) {
    static bool playing = false;
    static double time = 0;
    ui::HostWindow w = laidOut(320, 240, [] {
        videoPlayer("clip.mp4"_s, rt::Lens<bool>::of(playing), rt::Lens<double>::of(time))
            .frame(Frame().width(320).height(240));
    });
    const ui::ViewNode& video = w.tree.root.children.at(0);
    ui::Rect c = video.layout.frame;
    // Fills 4 wide and 12 high in white: the pause bars.
    auto pauseBars = [&](bool isPlaying, bool pointerInside) {
        w.maps.videos[video.key] = ui::VideoInfo{std::nullopt, 5, 60, isPlaying};
        ui::PaintWindowState state;
        state.maps = &w.maps;
        state.pointerInside = pointerInside;
        state.pointerX = c.x + c.width / 2;
        state.pointerY = c.y + c.height / 2;
        Painted p = paint(w, 1, state);
        int bars = 0, fills = 0;
        for (const ui::CanvasCommand& cmd : p.commands) {
            if (cmd.kind() != ui::CanvasCommandKind::Fill) continue;
            ++fills;
            ui::Rect b = bounds(std::get<ui::CanvasCommand::Fill>(cmd.payload).path);
            if (std::abs(b.width - 4) < 0.01 && std::abs(b.height - 12) < 0.01) ++bars;
        }
        return std::pair{bars, fills};
    };
    EXPECT_EQ(pauseBars(true, true).first, 2);
    EXPECT_EQ(pauseBars(true, false), (std::pair{0, 1})) << "playing, away from the pointer: the picture only";
    EXPECT_EQ(pauseBars(false, false).first, 0) << "paused: the play icon, and the controls stay";
    EXPECT_GT(pauseBars(false, false).second, 1);
}

} // namespace

namespace {

constexpr uint32_t kRed = 0xFF0000FF; // packed a, b, g, r

// An engine that has decoded one frame: two pixels, red and blue.
class OneFrameEngine : public ui::MediaEngine {
public:
    void setVolume(double) override {}
    double duration() override { return 10; }
    void setCurrentTime(double) override {}
    double currentTime() override { return 0; }
    bool isPaused() override { return true; }
    bool isEnded() override { return false; }
    void play() override {}
    void pause() override {}
    void shutdown() override {}
    bool takeFrame(uint32_t& width, uint32_t& height, std::vector<uint8_t>& rgba) override {
        width = 2;
        height = 1;
        rgba = {255, 0, 0, 255, 0, 0, 255, 255};
        return true;
    }
};

TEST_F(PaintTest, AVideoDrawsItsLatestFrameFittedAndCentred) {
    static bool playing = false;
    static double time = 0;
    ui::HostWindow w = laidOut(320, 240, [] {
        videoPlayer("clip.mp4"_s, rt::Lens<bool>::of(playing), rt::Lens<double>::of(time))
            .frame(Frame().width(320).height(240));
    });
    const ui::ViewNode& video = w.tree.root.children.at(0);
    ui::PaintWindowState state;
    state.pointerInside = false;
    Painted none = paint(w, 1, state);
    EXPECT_EQ(std::count_if(none.commands.begin(), none.commands.end(),
                            [](const ui::CanvasCommand& c) { return c.kind() == ui::CanvasCommandKind::DrawImage; }),
              0) << "no player, no picture";

    ui::VideoPlayerEntry& entry = ui::ui_video_players()[video.key];
    entry.player.engine = std::make_unique<OneFrameEngine>();
    ASSERT_TRUE(ui::ui_media_grab_frame(entry));
    // Paused the controls show over the bottom 34 pixels; the frame fills 320 x 160 from y = 40.
    Pixels px = render(paint(w, 1, state).commands, 320, 240);
    expectNear(px.at(80, 100), kRed);
    expectNear(px.at(240, 100), 0xFFFF0000); // blue
    expectNear(px.at(160, 20), 0xFF000000);  // the black above the picture
    ui::ui_video_players_drop();
}


// A red bar 100 x 20 in the middle of a 200 x 200 window, with the given turn and scale.
struct TurnCase {
    const char* name;
    double degrees;
    double sx, sy;
    std::vector<std::pair<double, double>> red;   // points painted red
    std::vector<std::pair<double, double>> white; // points left white
};

TEST_F(PaintTest, RotationAndScaleTurnTheViewAboutItsCentre) {
    const TurnCase cases[] = {
        {"none", 0, 1, 1, {{60, 100}, {140, 100}}, {{100, 60}, {100, 140}}},
        {"a quarter turn stands the bar up", 90, 1, 1, {{100, 60}, {100, 140}}, {{60, 100}, {140, 100}}},
        {"a full turn is no turn", 360, 1, 1, {{60, 100}, {140, 100}}, {{100, 60}, {100, 140}}},
        {"scaled up it reaches past its frame", 0, 1.8, 2, {{15, 100}, {185, 100}, {100, 82}}, {{5, 100}}},
        {"scaled down it shrinks towards the centre", 0, 0.5, 1, {{100, 100}}, {{60, 100}, {140, 100}}},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui::HostWindow w = laidOut(200, 200, [&] {
            zstack([&] {
                zstack([] {}).frame(Frame().width(100).height(20)).fill(ui::UiColor::rgb(255, 0, 0))
                    .rotation(c.degrees).scale(c.sx, c.sy);
            });
        });
        Painted p = paint(w);
        Pixels px = render(p.commands, 200, 200);
        for (auto [x, y] : c.red)
            expectNear(px.at(x, y), kRed);
        for (auto [x, y] : c.white)
            expectNear(px.at(x, y), 0xFFFFFFFF);
    }
}

TEST_F(PaintTest, TurnsOfAComponentAndItsViewAddUp) {
    ui::HostWindow w = laidOut(200, 200, [] {
        zstack([] {
            zstack([] {}).frame(Frame().width(100).height(20)).fill(ui::UiColor::rgb(255, 0, 0)).rotation(30).rotation(60);
        });
    });
    Pixels px = render(paint(w).commands, 200, 200);
    expectNear(px.at(100, 60), kRed);
    expectNear(px.at(60, 100), 0xFFFFFFFF);
}

TEST_F(PaintTest, AViewIsDrawnAsTheAnimationPassLastRecordedIt) {
    ui::HostWindow w = laidOut(200, 200, [] {
        zstack([] { zstack([] {}).frame(Frame().width(40).height(40)).fill(ui::UiColor::rgb(255, 0, 0)); });
    });
    const ui::ViewNode* outer = uitest::find(w.tree.root, ui::ViewKind::ZStack);
    ASSERT_TRUE(outer && outer->children.size() == 1);
    const ui::ViewNode* v = &outer->children[0];
    ui::AnimationState anim;
    anim.generation = 7;
    ui::ViewDrawState s;
    s.hasFill = true;
    s.fillColour = ui::ui_packed_rgba(0, 0, 255, 255);
    s.x = 10 + 30; // recorded with an enclosing scroll offset of 30 added back
    s.y = 10;
    s.width = 20;
    s.height = 20;
    s.scrollDx = 30;
    s.seen = 7;
    anim.views.set(v->key, s);
    ui::PaintWindowState state;
    state.animation = &anim;
    Pixels px = render(paint(w, 1, state).commands, 200, 200);
    expectNear(px.at(20, 20), 0xFFFF0000);
    expectNear(px.at(100, 100), 0xFFFFFFFF); // not at its frame any more

    // A record the last pass did not make is not used.
    anim.generation = 8;
    Pixels again = render(paint(w, 1, state).commands, 200, 200);
    expectNear(again.at(100, 100), kRed);
    expectNear(again.at(20, 20), 0xFFFFFFFF);
}

} // namespace
