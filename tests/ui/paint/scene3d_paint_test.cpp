// Scene3D views in the view tree: what the painter draws for them (the picture scaled to the
// content, the labels clipped to it, a placeholder without a picture) and their description line.
#include "scene3d_test_support.hpp"
#include "ui/host/describe.hpp"
#include "ui/paint/paint.hpp"
#include "ui/paint/render.hpp"
#include "ui/text/text_service.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

using namespace rt::literals;
using namespace ui::views;
using ui::CanvasColor;
using ui::CanvasCommandKind;

namespace {

class Scene3DViewTest : public scene3dtest::FakeGpuTest {
protected:
    void TearDown() override {
        scene3dtest::FakeGpuTest::TearDown();
        ui::ui_reset_ui();
    }
};

void sceneBody() {
    scene3d([](double, double) {
        ui::ui_scene3d_camera(0, 0, 5, 0, 0, 0, 45);
        ui::ui_scene3d_mesh(rt::List<double>{-1, -1, 0, 1, -1, 0, 0, 1, 0}, {}, CanvasColor::rgb(255, 0, 0),
                            {}, false, 1);
        ui::ui_scene3d_polyline(rt::List<double>{0, 0, 0, 1, 0, 0, 1, 1, 0}, CanvasColor::theme(0), true);
        ui::ui_scene3d_label("Origin"_s, 0, 0, 0, 11, CanvasColor::rgb(0, 0, 255));
    }).size(200, 100);
}

rt::List<ui::CanvasCommand> paintWindow(ui::HostWindow& w, double scale) {
    rt::List<ui::CanvasCommand> commands;
    ui::PaintWindowState state;
    state.width = w.clientWidth;
    state.height = w.clientHeight;
    ui::PaintContext ctx;
    ctx.commands = &commands;
    ctx.window = &state;
    ctx.scale = scale;
    ui::ui_paint_view(ctx, w.tree.root);
    return commands;
}

std::vector<CanvasCommandKind> kinds(const rt::List<ui::CanvasCommand>& commands) {
    std::vector<CanvasCommandKind> out;
    for (const ui::CanvasCommand& c : commands)
        out.push_back(c.kind());
    return out;
}

ui::HostWindow laidOut(void (*body)()) {
    ui::HostWindow w;
    w.clientWidth = 300;
    w.clientHeight = 200;
    w.text = &ui::ui_pango_text_service();
    ui::frameStep(w, body);
    return w;
}

} // namespace

TEST_F(Scene3DViewTest, ThePictureFillsTheContentAndTheLabelsAreDrawnInsideALayer) {
    ui::HostWindow w = laidOut(sceneBody);
    rt::List<ui::CanvasCommand> commands = paintWindow(w, 2);
    ASSERT_EQ(gpu.jobs.size(), 1);
    EXPECT_EQ(gpu.jobs[0].width, 400); // device pixels
    EXPECT_EQ(gpu.jobs[0].height, 200);
    std::vector<CanvasCommandKind> k = kinds(commands);
    auto image = std::find(k.begin(), k.end(), CanvasCommandKind::DrawImage);
    ASSERT_NE(image, k.end());
    EXPECT_EQ(std::vector<CanvasCommandKind>(image, image + 4),
              (std::vector{CanvasCommandKind::DrawImage, CanvasCommandKind::PushLayer,
                           CanvasCommandKind::DrawText, CanvasCommandKind::PopLayer}));
    const auto& draw = std::get<ui::CanvasCommand::DrawImage>(commands[image - k.begin()].payload);
    // 400 picture pixels over 200 units at scale 2: one device pixel per picture pixel.
    EXPECT_DOUBLE_EQ(draw.transform.m11, 1);
    EXPECT_DOUBLE_EQ(draw.transform.m22, 1);
    const auto& text = std::get<ui::CanvasCommand::DrawText>(commands[image - k.begin() + 2].payload);
    EXPECT_EQ(text.fill, (ui::Rgba8{0, 0, 255, 255}));

    // The painted frame shows the picture's straight-alpha colour (188 at alpha 128 becomes 255).
    rt::Bytes px = ui::ui_render_to_rgba(commands, 600, 400, std::nullopt);
    ASSERT_EQ(px.size(), 600 * 400 * 4);
    const ui::ViewNode& node = uitest::at(w.tree.root, {0});
    size_t x = size_t((node.layout.frame.x + 10) * 2), y = size_t((node.layout.frame.y + 10) * 2);
    size_t i = (y * 600 + x) * 4;
    EXPECT_NEAR(px.data()[i], 255, 2);
    EXPECT_NEAR(px.data()[i + 3], 128, 2);
}

TEST_F(Scene3DViewTest, WithoutAPictureThePlaceholderIsDrawnAndLabelsStillShow) {
    gpu.answer = false;
    ui::HostWindow w = laidOut(sceneBody);
    rt::List<ui::CanvasCommand> commands = paintWindow(w, 1);
    std::vector<CanvasCommandKind> k = kinds(commands);
    EXPECT_EQ(std::count(k.begin(), k.end(), CanvasCommandKind::DrawImage), 0);
    auto layer = std::find(k.begin(), k.end(), CanvasCommandKind::PushLayer);
    ASSERT_NE(layer, k.end());
    ASSERT_GE(layer - k.begin(), 2);
    EXPECT_EQ(*(layer - 2), CanvasCommandKind::Fill);
    EXPECT_EQ(*(layer - 1), CanvasCommandKind::Stroke);
    EXPECT_EQ(*(layer + 1), CanvasCommandKind::DrawText);
    const auto& fill = std::get<ui::CanvasCommand::Fill>(commands[layer - k.begin() - 2].payload);
    EXPECT_EQ(fill.color, ui::Rgba8::fromPacked(ui::ui_paint_colour(19)));
}

TEST_F(Scene3DViewTest, TheDescriptionCountsShapesTrianglesLinesAndLabels) {
    ui::WindowView view;
    view.window = laidOut(sceneBody);
    std::string out;
    ui::ui_describe_tree(view.window.tree.root, 0, out, false, view);
    EXPECT_EQ(out, "Root\n  Scene3D (1 shape, 1 triangle, 3 lines, 1 label)\n");
    EXPECT_TRUE(gpu.jobs.empty());

    view.window = laidOut([] { scene3d([](double, double) {}).size(50, 50); });
    out.clear();
    ui::ui_describe_tree(view.window.tree.root, 0, out, false, view);
    EXPECT_EQ(out, "Root\n  Scene3D (empty)\n");
}

TEST_F(Scene3DViewTest, TheFirstScene3DViewInstallsTheGpuHook) {
    ui::ui_scene3d_set_gpu_hook(nullptr);
    laidOut(sceneBody);
    EXPECT_EQ(ui::ui_scene3d_gpu_hook(), &ui::ui_scene3d_gpu_draw);
    // Once filled, the hook stays.
    ui::ui_scene3d_set_gpu_hook(&scene3dtest::fakeDraw);
    laidOut(sceneBody);
    EXPECT_EQ(ui::ui_scene3d_gpu_hook(), &scene3dtest::fakeDraw);
}
