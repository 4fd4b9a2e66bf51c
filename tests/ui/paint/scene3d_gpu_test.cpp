// The Scene3D GPU pass on the machine's EGL (Mesa's software rasteriser without a GPU): frames
// rendered offscreen and checked at a few pixels with a tolerance. The tests skip only when no
// EGL context can be made at all.
#include "scene3d_test_support.hpp"
#include "ui/paint/render.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using ui::CanvasColor;

namespace {

bool gpuAvailable() {
    ui::Scene3DJob job;
    return ui::ui_scene3d_gpu_draw(job).has_value();
}

class Scene3DGpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gpuAvailable()) GTEST_SKIP() << "no EGL context can be made here";
        ui::ui_scene3d_install_gpu();
        ui::ui_scene3d_cache_clear();
    }
    void TearDown() override { ui::ui_scene3d_cache_clear(); }
};

struct Image {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ui::Rgba8 at(int x, int y) const {
        size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

// Renders a scene through the renderer and the real GPU pass and reads the picture back.
Image renderScene(const std::function<void(double, double)>& body, double width, double height) {
    static uint64_t view = 1000;
    ui::Closure c = scene3dtest::content(body);
    ui::Ref<ui::Scene3DPicture> p = ui::ui_scene3d_render(++view, c, false, 0, width, height, 1, true);
    Image out;
    EXPECT_TRUE(p->picture.has_value());
    if (!p->picture) return out;
    out.rgba = ui::ui_image_rgba(**p->picture);
    out.width = int((*p->picture)->width);
    out.height = int((*p->picture)->height);
    return out;
}

void expectPixel(ui::Rgba8 actual, ui::Rgba8 want, int tolerance = 3) {
    EXPECT_NEAR(actual.r, want.r, tolerance);
    EXPECT_NEAR(actual.g, want.g, tolerance);
    EXPECT_NEAR(actual.b, want.b, tolerance);
    EXPECT_NEAR(actual.a, want.a, tolerance);
}

// Flat, fully lit colours: ambient 1 and one light that adds nothing, so a face shows its own colour.
void flatLight() {
    ui::ui_scene3d_ambient(1);
    ui::ui_scene3d_light(0, 0, 1, CanvasColor::theme(11), 0);
}

void quad(double x0, double y0, double x1, double y1, double z, const CanvasColor& colour) {
    ui::ui_scene3d_mesh(rt::List<double>{x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z},
                        rt::List<int64_t>{0, 1, 2, 0, 2, 3}, colour, {}, false, 1);
}

} // namespace

TEST_F(Scene3DGpuTest, ARedTriangleInTheMiddleOverATransparentBackground) {
    Image img = renderScene(
        [](double, double) {
            ui::ui_scene3d_camera(0, 0, 5, 0, 0, 0, 45);
            flatLight();
            ui::ui_scene3d_mesh(rt::List<double>{-1, -1, 0, 1, -1, 0, 0, 1, 0}, {},
                                CanvasColor::rgb(255, 0, 0), {}, false, 1);
        },
        200, 200);
    ASSERT_EQ(img.width, 200);
    ASSERT_EQ(img.height, 200);
    expectPixel(img.at(100, 110), {255, 0, 0, 255});
    expectPixel(img.at(5, 5), {0, 0, 0, 0});
    expectPixel(img.at(195, 195), {0, 0, 0, 0});
}

TEST_F(Scene3DGpuTest, TheNearerQuadWinsWhateverTheOrder) {
    for (bool nearFirst : {true, false}) {
        Image img = renderScene(
            [nearFirst](double, double) {
                ui::ui_scene3d_camera(0, 0, 5, 0, 0, 0, 45);
                ui::ui_scene3d_background(CanvasColor::rgb(255, 255, 255));
                flatLight();
                if (nearFirst) quad(-1, -1, 1, 1, 0.5, CanvasColor::rgb(0, 255, 0));
                quad(-2, -2, 2, 2, 0, CanvasColor::rgb(255, 0, 0));
                if (!nearFirst) quad(-1, -1, 1, 1, 0.5, CanvasColor::rgb(0, 255, 0));
            },
            120, 120);
        expectPixel(img.at(60, 60), {0, 255, 0, 255});
        expectPixel(img.at(60, 20), {255, 0, 0, 255}); // only the far quad reaches there
        expectPixel(img.at(1, 1), {255, 255, 255, 255});
    }
}

TEST_F(Scene3DGpuTest, TheCameraProjectsWithYUpAndTheAspectOfTheView) {
    // 90 degrees from distance 5 at aspect 2: x = 1 lands at ndc 0.1, y = 1 at ndc 0.2.
    Image img = renderScene(
        [](double, double) {
            ui::ui_scene3d_camera(0, 0, 5, 0, 0, 0, 90);
            flatLight();
            quad(0.9, -0.1, 1.1, 0.1, 0, CanvasColor::rgb(255, 0, 0));
            quad(-0.1, 0.9, 0.1, 1.1, 0, CanvasColor::rgb(0, 0, 255));
        },
        400, 200);
    expectPixel(img.at(220, 100), {255, 0, 0, 255});
    expectPixel(img.at(180, 100), {0, 0, 0, 0});
    expectPixel(img.at(200, 80), {0, 0, 255, 255}); // above the middle: y runs up
    expectPixel(img.at(200, 120), {0, 0, 0, 0});
}

TEST_F(Scene3DGpuTest, AnEmptyFrameIsTheClearColourAtAnyWidth) {
    ui::Scene3DJob job;
    job.pixelWidth = 65; // rows read back with a 512-byte pitch, returned with 260 bytes each
    job.pixelHeight = 3;
    job.clear = {0, 0, 1, 1};
    std::optional<std::vector<uint8_t>> px = ui::ui_scene3d_gpu_draw(job);
    ASSERT_TRUE(px.has_value());
    ASSERT_EQ(px->size(), 65u * 3 * 4);
    for (size_t i = 0; i < px->size(); i += 4)
        ASSERT_EQ((std::array<uint8_t, 4>{(*px)[i], (*px)[i + 1], (*px)[i + 2], (*px)[i + 3]}),
                  (std::array<uint8_t, 4>{0, 0, 255, 255}))
            << i;

    // A half-transparent background comes back as straight alpha.
    Image img = renderScene(
        [](double, double) { ui::ui_scene3d_background(CanvasColor::rgba(255, 0, 0, 0.5)); }, 10, 10);
    expectPixel(img.at(5, 5), {255, 0, 0, 128}, 2);
}

TEST_F(Scene3DGpuTest, LinesAreOpaqueWhateverTheirAlpha) {
    Image img = renderScene(
        [](double, double) {
            ui::ui_scene3d_camera(0, 0, 5, 0, 0, 0, 45);
            ui::ui_scene3d_polyline(rt::List<double>{-3, 0, 0, 3, 0, 0},
                                    CanvasColor::rgba(255, 255, 255, 0.2), false);
        },
        101, 101);
    ui::Rgba8 on = img.at(50, 50);
    EXPECT_GT(on.a, 200);
    EXPECT_GT(on.r, 200);
    expectPixel(img.at(50, 10), {0, 0, 0, 0});
}

TEST_F(Scene3DGpuTest, TranslucentFacesBlendInLinearLight) {
    Image img = renderScene(
        [](double, double) {
            ui::ui_scene3d_camera(0, 0, 5, 0, 0, 0, 45);
            flatLight();
            quad(-2, -2, 2, 2, 0, CanvasColor::rgb(0, 0, 255));
            ui::ui_scene3d_mesh(rt::List<double>{-1, -1, 0.5, 1, -1, 0.5, 1, 1, 0.5, -1, 1, 0.5},
                                rt::List<int64_t>{0, 1, 2, 0, 2, 3}, CanvasColor::rgb(255, 0, 0), {}, false,
                                0.5);
        },
        100, 100);
    // Half red and half blue in linear light is 0.5 on both, which sRGB encodes as 188.
    expectPixel(img.at(50, 50), {188, 0, 188, 255}, 3);
}

TEST_F(Scene3DGpuTest, ASheetSeenFromBehindIsLitLikeItsFront) {
    auto litFrom = [](double side) {
        return renderScene(
            [side](double, double) {
                ui::ui_scene3d_camera(0, 0, 5 * side, 0, 0, 0, 45);
                ui::ui_scene3d_ambient(0);
                ui::ui_scene3d_light(0, 0, side, CanvasColor::rgb(255, 255, 255), 1);
                // Counter-clockwise from +z: its face normal points to +z.
                quad(-1, -1, 1, 1, 0, CanvasColor::rgb(128, 128, 128));
            },
            60, 60);
    };
    Image front = litFrom(1), back = litFrom(-1);
    EXPECT_GT(front.at(30, 30).r, 100);
    expectPixel(back.at(30, 30), front.at(30, 30), 2);
}

TEST(Scene3DNoGpuTest, WithoutAGraphicsCardTheWarningComesOnceAndNoPixels) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto once = [](const std::string& err) {
        const std::string w = "warning: there's no graphics card to draw a Scene3D with\n";
        size_t first = err.find(w);
        return first != std::string::npos && err.find(w, first + 1) == std::string::npos;
    };
    EXPECT_EXIT(
        {
            // No EGL vendor library can be found, as on a machine without any graphics stack.
            setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
            ui::Scene3DJob job;
            bool none = true;
            for (int i = 0; i < 3; ++i)
                none = none && !ui::ui_scene3d_gpu_draw(job).has_value();
            std::fflush(stderr);
            std::_Exit(none ? 0 : 1);
        },
        testing::ExitedWithCode(0), testing::Truly(once));
}
