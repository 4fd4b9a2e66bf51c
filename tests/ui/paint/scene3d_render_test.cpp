// The Scene3D renderer: camera, projection and lights handed to the GPU, the order of triangles,
// the pixel size, the two caches, the read-back conversion and the placed labels. A stand-in GPU
// records the jobs, so these tests need no graphics device.
#include "scene3d_test_support.hpp"
#include "ui/view/mod.hpp"
#include "ui/paint/render.hpp"
#include "ui/host/services.hpp"
#include "ui/text/text.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace rt::literals;
using scene3dtest::FakeGpuTest;
using ui::CanvasColor;

namespace {

const CanvasColor kRed = CanvasColor::rgb(255, 0, 0);

// The clip coordinates of a world point under the column-major block matrix.
std::array<double, 4> clipOf(const ui::Scene& b, double x, double y, double z) {
    std::array<double, 4> out{};
    for (int r = 0; r < 4; ++r)
        out[size_t(r)] = b.seen[r] * x + b.seen[4 + r] * y + b.seen[8 + r] * z + b.seen[12 + r];
    return out;
}

void triangle(double z, double alpha0, double alpha1, double alpha2) {
    rt::List<double> c{-1, -1, z, 1, -1, z, 0, 1, z};
    rt::List<CanvasColor> colours{CanvasColor::rgba(255, 0, 0, alpha0), CanvasColor::rgba(255, 0, 0, alpha1),
                                  CanvasColor::rgba(255, 0, 0, alpha2)};
    ui::ui_scene3d_mesh(c, {}, kRed, colours, false, 1);
}

} // namespace

TEST_F(FakeGpuTest, AnEmptySceneIsFramedAroundTheTargetAndLitByTheDefaultLight) {
    std::function<void(double, double)> body = [](double, double) {};
    ui::Closure c = scene3dtest::content(body);
    ui::Ref<ui::Scene3DPicture> p = ui::ui_scene3d_render(1, c, false, 0, 200, 100, 1, true);
    ASSERT_EQ(gpu.jobs.size(), 1);
    const auto& job = gpu.jobs[0];
    EXPECT_EQ(job.width, 200);
    EXPECT_EQ(job.height, 100);
    EXPECT_TRUE(job.opaque.empty() && job.translucent.empty() && job.lines.empty());
    EXPECT_EQ(job.clear, (std::array<float, 4>{0, 0, 0, 0}));
    // Default eye (3, 2.5, 4): the target is the only thing seen, so e = |eye| and far = 2.5 e.
    double e = std::sqrt(9 + 6.25 + 16);
    std::array<double, 4> target = clipOf(job.uniforms, 0, 0, 0);
    EXPECT_NEAR(target[0], 0, 1e-5);
    EXPECT_NEAR(target[1], 0, 1e-5);
    EXPECT_NEAR(target[3], e, 1e-5);
    double n = e / 2000, f = e * 2.5;
    EXPECT_NEAR(target[2] / target[3], (f / (n - f) * -e + n * f / (n - f)) / e, 1e-6);
    EXPECT_EQ(job.uniforms.ambient[0], 0.3f);
    EXPECT_EQ(job.uniforms.ambient[3], 1.0f);
    EXPECT_EQ(job.uniforms.lightColor[0][0], 0.85f);
    // Above, behind and to the left of the viewer.
    ui::Scene3DContent scene;
    std::vector<ui::SceneLight> lights = ui::ui_scene3d_lights_used(scene);
    double bx = 3 / e, bz = 4 / e;
    double rx = bz / std::hypot(bx, bz), rz = -bx / std::hypot(bx, bz); // (0,1,0) x b, normalised
    double dx = 0.6 * bx - 0.5 * rx, dy = 0.6 * 2.5 / e + 0.8, dz = 0.6 * bz - 0.5 * rz;
    double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    EXPECT_NEAR(lights[0].x, dx / len, 1e-12);
    EXPECT_NEAR(lights[0].y, dy / len, 1e-12);
    EXPECT_NEAR(lights[0].z, dz / len, 1e-12);
    EXPECT_TRUE(p->picture.has_value());
    EXPECT_EQ(p->shapes, 0);
}

TEST_F(FakeGpuTest, OnlyTheFirstFourLightsAreUsed) {
    std::function<void(double, double)> body = [](double, double) {
        for (int i = 0; i < 5; ++i)
            ui::ui_scene3d_light(i + 1, 0, 0, CanvasColor::theme(10), 1);
        ui::ui_scene3d_ambient(0.1);
    };
    ui::Closure c = scene3dtest::content(body);
    ui::ui_scene3d_render(1, c, false, 0, 10, 10, 1, true);
    ASSERT_EQ(gpu.jobs.size(), 1);
    const ui::Scene& b = gpu.jobs[0].uniforms;
    EXPECT_EQ(b.ambient[3], 4.0f);
    EXPECT_EQ(b.ambient[0], 0.1f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b.lightFrom[i][0], 1.0f) << i;
}

TEST(Scene3DRendererTest, ViewAndProjectionFallBacks) {
    // Eye on the target: looking along -z with +y up, so a point ahead lands in the middle.
    double eye[3] = {1, 2, 3};
    ui::Mat4 v = ui::ui_scene3d_view(eye, eye);
    EXPECT_EQ(v[0], 1);  // side (1, 0, 0)
    EXPECT_EQ(v[5], 1);  // up (0, 1, 0)
    EXPECT_EQ(v[10], 1); // -forward (0, 0, 1)
    ui::Scene3DContent onTarget;
    onTarget.eye[2] = onTarget.target[2] = 0, onTarget.eye[0] = onTarget.eye[1] = 0;
    ui::Scene3DContent inFront; // the default light as if the eye were on +z
    inFront.eye[0] = 0, inFront.eye[1] = 0, inFront.eye[2] = 5;
    EXPECT_EQ(ui::ui_scene3d_lights_used(onTarget)[0], ui::ui_scene3d_lights_used(inFront)[0]);

    // Looking straight down: the side vector falls back to +x.
    double above[3] = {0, 10, 0}, below[3] = {0, 0, 0};
    ui::Mat4 down = ui::ui_scene3d_view(above, below);
    EXPECT_EQ(down[0], 1);
    EXPECT_EQ(down[1], 0);
    EXPECT_EQ(down[2], 0);

    struct Case {
        double fov, acts;
    };
    for (Case c : {Case{0, 1}, Case{-5, 1}, Case{180, 170}, Case{60, 60}}) {
        ui::Mat4 p = ui::ui_scene3d_projection(c.fov, 2, 0.1, 10);
        double t = 1 / std::tan(c.acts * M_PI / 360);
        EXPECT_NEAR(p[5], t, 1e-9) << c.fov;
        EXPECT_NEAR(p[0], t / 2, 1e-9) << c.fov;
    }
}

TEST(Scene3DRendererTest, TranslucentTrianglesAreSortedBackToFrontAndClearOnesDropped) {
    ui::Scene3DContent s = scene3dtest::build([] {
        triangle(0, 1, 1, 1);        // opaque
        triangle(-1, 1, 1, 0.5);     // translucent, near
        triangle(0, 0, 0, 0);        // fully clear: dropped
        triangle(-5, 0.5, 0.5, 0.5); // translucent, far
        triangle(-1, 0.3, 0.3, 0.3); // translucent, same distance as the second: after it
        triangle(2, 0.999, 1, 1);    // counts as opaque
    });
    double eye[3] = {0, 0, 10};
    std::vector<ui::SolidVertex> opaque, translucent;
    ui::ui_scene3d_split(s.solids, eye, opaque, translucent);
    ASSERT_EQ(opaque.size(), 6);
    EXPECT_EQ(opaque[0].z, 0);
    EXPECT_EQ(opaque[3].z, 2);
    ASSERT_EQ(translucent.size(), 9);
    EXPECT_EQ(translucent[0].z, -5);
    EXPECT_FLOAT_EQ(translucent[3].a, 1); // the (1, 1, 0.5) one, added first
    EXPECT_FLOAT_EQ(translucent[6].a, 77.0f / 255);

    // More than twenty translucent triangles keep the same stable order.
    ui::Scene3DContent many = scene3dtest::build([] {
        for (int i = 0; i < 30; ++i)
            triangle(-(i % 3), 0.5, 0.5, 0.5 - i * 0.01);
    });
    opaque.clear();
    translucent.clear();
    ui::ui_scene3d_split(many.solids, eye, opaque, translucent);
    ASSERT_EQ(translucent.size(), 90);
    for (size_t t = 1; t < 30; ++t) {
        float za = translucent[3 * (t - 1)].z, zb = translucent[3 * t].z;
        EXPECT_GE(zb, za) << t; // nearer to the eye at +z as the list goes on
        if (za == zb) {
            EXPECT_GT(translucent[3 * (t - 1) + 2].a, translucent[3 * t + 2].a) << t;
        }
    }
}

TEST_F(FakeGpuTest, CountsIncludeDroppedTrianglesAndTheGpuGetsTheSplit) {
    std::function<void(double, double)> body = [](double, double) {
        triangle(0, 1, 1, 1);
        triangle(0, 0, 0, 0);
        triangle(-1, 0.5, 0.5, 0.5);
        ui::ui_scene3d_polyline(rt::List<double>{0, 0, 0, 1, 1, 1, 2, 2, 2}, kRed, false);
        ui::ui_scene3d_label("P"_s, 0, 0, 0, 11, kRed);
    };
    ui::Closure c = scene3dtest::content(body);
    ui::Ref<ui::Scene3DPicture> p = ui::ui_scene3d_render(1, c, false, 0, 50, 50, 1, true);
    EXPECT_EQ(p->shapes, 3);
    EXPECT_EQ(p->triangles, 3);
    EXPECT_EQ(p->lines, 2);
    EXPECT_EQ(p->labels.size(), 1);
    ASSERT_EQ(gpu.jobs.size(), 1);
    EXPECT_EQ(gpu.jobs[0].opaque.size(), 3);
    EXPECT_EQ(gpu.jobs[0].translucent.size(), 3);
    EXPECT_EQ(gpu.jobs[0].lines.size(), 4);
}

TEST(Scene3DRendererTest, PixelSizes) {
    struct Case {
        double units, scale;
        uint32_t pixels;
    };
    for (Case c : {Case{300, 1, 300}, Case{300, 1.5, 450}, Case{0.4, 1, 1}, Case{5000, 1, 4096},
                   Case{100.4, 2, 201}, Case{-3, 1, 1}, Case{std::nan(""), 1, 1}, Case{1e300, 1, 4096}})
        EXPECT_EQ(ui::ui_scene3d_pixels(c.units, c.scale), c.pixels) << c.units << " x " << c.scale;
    EXPECT_EQ(ui::ui_scene3d_readback_pitch(65), 512);
    EXPECT_EQ(ui::ui_scene3d_readback_pitch(64), 256);
}

TEST_F(FakeGpuTest, ATinyViewGetsNoPictureButCountsAsDrawn) {
    std::function<void(double, double)> body = [](double, double) {};
    ui::Closure c = scene3dtest::content(body);
    ui::Ref<ui::Scene3DPicture> p = ui::ui_scene3d_render(7, c, false, 0, 0.4, 300, 1, true);
    EXPECT_FALSE(p->picture.has_value());
    EXPECT_TRUE(gpu.jobs.empty());
    ASSERT_NE(ui::ui_scene3d_cache_entry(7), nullptr);
    EXPECT_TRUE(ui::ui_scene3d_cache_entry(7)->drawn);

    ui::Ref<ui::Scene3DPicture> wide = ui::ui_scene3d_render(8, c, false, 0, 5000, 100, 1, true);
    ASSERT_EQ(gpu.jobs.size(), 1);
    EXPECT_EQ(gpu.jobs[0].width, 4096);
    EXPECT_EQ(gpu.jobs[0].height, 100);
    ASSERT_TRUE(wide->picture.has_value());
    EXPECT_EQ((*wide->picture)->width, 4096);
}

TEST_F(FakeGpuTest, TheContentKeySkipsTheClosureUntilSizeScaleOrAppearanceChange) {
    int runs = 0;
    std::function<void(double, double)> body = [&runs](double, double) {
        ++runs;
        triangle(0, 1, 1, 1);
    };
    ui::Closure c = scene3dtest::content(body);
    ui::Ref<ui::Scene3DPicture> a = ui::ui_scene3d_render(1, c, true, 42, 100, 80, 1, true);
    ui::Ref<ui::Scene3DPicture> b = ui::ui_scene3d_render(1, c, true, 42, 100, 80, 1, true);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(a, b);
    ui::ui_scene3d_render(1, c, true, 43, 100, 80, 1, true); // a new key
    EXPECT_EQ(runs, 2);
    ui::ui_scene3d_render(1, c, true, 43, 100, 80, 2, true); // a new scale
    EXPECT_EQ(runs, 3);
    ui::svc::ui_set_dark(true);
    ui::ui_scene3d_render(1, c, true, 43, 100, 80, 2, true); // a new appearance
    EXPECT_EQ(runs, 4);
    // A description call takes the drawn entry's scale, so it hits the key too.
    ui::ui_scene3d_render(1, c, true, 43, 100, 80, 1, false);
    ui::svc::ui_set_dark(false);
    EXPECT_EQ(runs, 4);
    // Without a key the closure runs every time.
    ui::ui_scene3d_render(1, c, false, 43, 100, 80, 2, true);
    EXPECT_EQ(runs, 5);
}

TEST_F(FakeGpuTest, TheSameSceneReusesThePictureWithoutTheGpuAndPlacesLabelsAgain) {
    std::function<void(double, double)> body = [](double, double) {
        triangle(0, 1, 1, 1);
        ui::ui_scene3d_label("Top"_s, 0, 1, 0, 11, kRed);
    };
    ui::Closure c = scene3dtest::content(body);
    ui::Ref<ui::Scene3DPicture> a = ui::ui_scene3d_render(1, c, false, 0, 100, 80, 1, true);
    ui::Ref<ui::Scene3DPicture> b = ui::ui_scene3d_render(1, c, false, 0, 100, 80, 1, true);
    EXPECT_EQ(gpu.jobs.size(), 1);
    ASSERT_TRUE(a->picture && b->picture);
    EXPECT_EQ(*a->picture, *b->picture);
    ASSERT_EQ(b->labels.size(), 1);
    EXPECT_NE(a->labels[0].layout, b->labels[0].layout); // laid out afresh

    // A changed background is a different frame.
    std::function<void(double, double)> other = [](double, double) {
        triangle(0, 1, 1, 1);
        ui::ui_scene3d_background(CanvasColor::rgb(0, 0, 50));
    };
    ui::Closure c2 = scene3dtest::content(other);
    ui::ui_scene3d_render(1, c2, false, 0, 100, 80, 1, true);
    EXPECT_EQ(gpu.jobs.size(), 2);
    EXPECT_GT(gpu.jobs[1].clear[2], 0);
    EXPECT_EQ(gpu.jobs[1].clear[3], 1);
}

TEST_F(FakeGpuTest, WithoutPixelsThereIsNoPictureAndTheFrameIsNotTriedAgain) {
    gpu.answer = false;
    std::function<void(double, double)> body = [](double, double) {
        triangle(0, 1, 1, 1);
        ui::ui_scene3d_label("Still placed"_s, 0, 0, 0, 11, kRed);
    };
    ui::Closure c = scene3dtest::content(body);
    ui::Ref<ui::Scene3DPicture> p = ui::ui_scene3d_render(1, c, false, 0, 100, 80, 1, true);
    EXPECT_FALSE(p->picture.has_value());
    EXPECT_EQ(p->labels.size(), 1);
    ui::ui_scene3d_render(1, c, false, 0, 100, 80, 1, true);
    EXPECT_EQ(gpu.jobs.size(), 1);
}

TEST_F(FakeGpuTest, DescriptionCallsNeverDrawAndKeepTheSlotAsItWas) {
    std::function<void(double, double)> body = [](double w, double) { EXPECT_EQ(w, 120); };
    ui::Closure c = scene3dtest::content(body);
    ui::Ref<ui::Scene3DPicture> p = ui::ui_scene3d_render(1, c, false, 0, 120, 80, 1, false);
    EXPECT_TRUE(gpu.jobs.empty());
    EXPECT_FALSE(p->picture.has_value());
    EXPECT_FALSE(ui::ui_scene3d_cache_entry(1)->drawn);
    EXPECT_EQ(ui::ui_scene3d_current(), nullptr);

    // A scene drawn from inside another's closure leaves the outer scene in place.
    std::function<void(double, double)> outer = [&c](double, double) {
        ui::ui_scene3d_ambient(0.7);
        ui::ui_scene3d_render(2, c, false, 0, 120, 80, 1, false);
        ASSERT_NE(ui::ui_scene3d_current(), nullptr);
        EXPECT_EQ(ui::ui_scene3d_current()->ambient, 0.7f);
    };
    ui::Closure o = scene3dtest::content(outer);
    ui::ui_scene3d_render(3, o, false, 0, 120, 80, 1, true);
    ASSERT_EQ(gpu.jobs.size(), 1);
    EXPECT_EQ(gpu.jobs[0].uniforms.ambient[0], 0.7f);
}

TEST_F(FakeGpuTest, TheCacheKeepsOnlyDrawnViews) {
    std::function<void(double, double)> body = [](double, double) {};
    ui::Closure c = scene3dtest::content(body);
    ui::ui_scene3d_render(1, c, false, 0, 10, 10, 1, true);
    ui::ui_scene3d_render(2, c, false, 0, 10, 10, 1, true);
    rt::Set<uint64_t> drawn;
    drawn.insert(2);
    ui::ui_scene3d_cache_keep_only(drawn);
    EXPECT_EQ(ui::ui_scene3d_cache_entry(1), nullptr);
    EXPECT_NE(ui::ui_scene3d_cache_entry(2), nullptr);
    ui_reset_caches();
    EXPECT_EQ(ui::ui_scene3d_cache_entry(2), nullptr);
}

TEST(Scene3DRendererTest, ReturnedPixelsBecomeStraightAlpha) {
    std::vector<uint8_t> px = {188, 0, 0, 128, 94, 0, 0, 128, 10, 20, 30, 255, 9, 9, 9, 0, 255, 255, 255, 64};
    ui::ui_scene3d_unpremultiply(px);
    EXPECT_EQ(px, (std::vector<uint8_t>{255, 0,   0, 128, 130, 0, 0,   128, 10,  20,
                                        30,  255, 9, 9,   9,   0, 255, 255, 255, 64}));
}

TEST(Scene3DRendererTest, LabelsAreCentredOnTheirPointAndThoseBehindTheEyeLeftOut) {
    ui::Scene3DContent s = scene3dtest::build([] {
        ui::ui_scene3d_camera(0, 0, 10, 0, 0, 0, 90);
        ui::ui_scene3d_label("Centre"_s, 0, 0, 0, 11, kRed);
        ui::ui_scene3d_label("Right"_s, 10, 0, 0, 11, kRed);
        ui::ui_scene3d_label("Eye plane"_s, 3, 0, 10, 11, kRed);
        ui::ui_scene3d_label("Behind"_s, 0, 0, 20, 11, kRed);
    });
    ui::Mat4 seen{};
    ui::Mat4 p = ui::ui_scene3d_projection(90, 2, 0.01, 100), v = ui::ui_scene3d_view(s.eye, s.target);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                seen[size_t(r * 4 + c)] += p[size_t(r * 4 + k)] * v[size_t(k * 4 + c)];
    std::vector<ui::PlacedLabel> placed = ui::ui_scene3d_place_labels(s.labels, seen, 400, 200);
    ASSERT_EQ(placed.size(), 2);
    const ui::TextLayout& centre = *placed[0].layout;
    EXPECT_GT(centre.width, 0);
    EXPECT_NEAR(placed[0].x, 200 - centre.width / 2, 1e-9);
    EXPECT_NEAR(placed[0].y, 100 - centre.height / 2, 1e-9);
    // 90 degrees at aspect 2: x = 10 at distance 10 is at ndc 0.5, three quarters across.
    EXPECT_NEAR(placed[1].x + placed[1].layout->width / 2, 300, 1e-9);
    EXPECT_EQ(placed[1].color, (ui::Rgba8{255, 0, 0, 255}));
}

TEST(Scene3DRendererTest, TheSlotMustHoldTheSceneAfterTheClosure) {
    std::function<void(double, double)> body = [](double, double) { ui::ui_scene3d_swap(std::nullopt); };
    ui::Closure c = scene3dtest::content(body);
    EXPECT_EXIT(ui::ui_scene3d_render(1, c, false, 0, 10, 10, 1, false), testing::ExitedWithCode(101),
                "the scene being made");
}
