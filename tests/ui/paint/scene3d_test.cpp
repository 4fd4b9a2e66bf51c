// Scene3D content: what the builder operations put into the scene being made (meshes, polylines,
// lights, cameras, labels) and that they change nothing outside a content closure.
#include "scene3d_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rt::literals;
using ui::CanvasColor;
using ui::Scene3DContent;

namespace {

const CanvasColor kRed = CanvasColor::rgb(255, 0, 0);

rt::List<double> coords(std::initializer_list<double> values) {
    return rt::List<double>(values);
}

// Three vertices of a right triangle in the z = 0 plane, counter-clockwise seen from +z.
rt::List<double> unitTriangle() {
    return coords({0, 0, 0, 1, 0, 0, 0, 1, 0});
}

} // namespace

TEST(Scene3DContentTest, BuilderCallsOutsideAContentClosureChangeNothing) {
    ASSERT_EQ(ui::ui_scene3d_current(), nullptr);
    ui::ui_scene3d_background(kRed);
    ui::ui_scene3d_ambient(0.5);
    ui::ui_scene3d_camera(1, 2, 3, 0, 0, 0, 30);
    ui::ui_scene3d_light(0, 1, 0, kRed, 1);
    ui::ui_scene3d_mesh(unitTriangle(), {}, kRed, {}, false, 1);
    ui::ui_scene3d_polyline(unitTriangle(), kRed, true);
    ui::ui_scene3d_label("A"_s, 0, 0, 0, 11, kRed);
    EXPECT_EQ(ui::ui_scene3d_current(), nullptr);

    Scene3DContent s = scene3dtest::build([] {});
    EXPECT_EQ(s.background, ui::Rgba8{});
    EXPECT_FALSE(s.ambient.has_value());
    EXPECT_EQ(s.eye[0], 3);
    EXPECT_EQ(s.eye[1], 2.5);
    EXPECT_EQ(s.eye[2], 4);
    EXPECT_EQ(s.fieldOfView, 45);
    EXPECT_TRUE(s.solids.empty() && s.lines.empty() && s.lights.empty() && s.labels.empty());
}

TEST(Scene3DContentTest, MeshIndicesDecideTrianglesAndShapeCount) {
    struct Case {
        const char* name;
        rt::List<double> coordinates;
        rt::List<int64_t> indices;
        int64_t triangles;
        uint64_t shapes;
    };
    const Case cases[] = {
        {"7 coordinates, no indices: 2 vertices", coords({0, 0, 0, 1, 0, 0, 5}), {}, 0, 1},
        {"6 vertices, no indices", coords({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1}), {}, 2, 1},
        {"a trailing index is ignored", unitTriangle(), {0, 1, 2, 0}, 1, 1},
        {"an index out of range drops the mesh", unitTriangle(), {0, 1, 5}, 0, 0},
        {"a negative index drops the mesh", unitTriangle(), {0, -1, 2}, 0, 0},
        {"a bad index past the last whole triangle is cut first", unitTriangle(), {0, 1, 2, 99}, 1, 1},
        {"two indices: no triangle, still a shape", unitTriangle(), {0, 1}, 0, 1},
    };
    for (const Case& c : cases) {
        Scene3DContent s =
            scene3dtest::build([&] { ui::ui_scene3d_mesh(c.coordinates, c.indices, kRed, {}, false, 1); });
        EXPECT_EQ(s.solids.size(), 3 * c.triangles) << c.name;
        EXPECT_EQ(s.shapeCount, c.shapes) << c.name;
    }
}

TEST(Scene3DContentTest, MeshCornersCarryPositionFaceNormalAndLinearColour) {
    Scene3DContent s = scene3dtest::build([] {
        ui::ui_scene3d_mesh(unitTriangle(), {}, CanvasColor::rgb(255, 128, 0), {}, false, 1);
        // A degenerate triangle (all corners on one line) gets the upward normal.
        ui::ui_scene3d_mesh(coords({0, 0, 0, 1, 1, 1, 2, 2, 2}), {}, kRed, {}, false, 1);
    });
    ASSERT_EQ(s.solids.size(), 6);
    const ui::SolidVertex& b = s.solids[1];
    EXPECT_EQ(b.x, 1.0f);
    EXPECT_EQ(b.nz, 1.0f); // right-hand rule: (1,0,0) x (0,1,0) = +z
    EXPECT_EQ(b.r, 1.0f);
    EXPECT_NEAR(b.g, 0.2158605f, 1e-6);
    EXPECT_EQ(b.b, 0.0f);
    EXPECT_EQ(b.a, 1.0f);
    EXPECT_EQ(s.solids[4].ny, 1.0f);
    EXPECT_EQ(s.solids[4].nx, 0.0f);
}

TEST(Scene3DContentTest, VertexColoursOpacityAndTheMeshColour) {
    Scene3DContent s = scene3dtest::build([] {
        rt::List<CanvasColor> one{CanvasColor::rgb(0, 0, 255)};
        ui::ui_scene3d_mesh(unitTriangle(), {2, 1, 0}, kRed, {}, false, std::nan(""));
        ui::ui_scene3d_mesh(unitTriangle(), {2, 1, 0}, CanvasColor::rgba(255, 0, 0, 0.5), one, false, 0.5);
    });
    ASSERT_EQ(s.solids.size(), 6);
    EXPECT_EQ(s.solids[0].a, 1.0f); // NaN opacity counts as 1
    // Corner 0 of the second mesh is vertex 2: past the one vertex colour, so the mesh colour.
    EXPECT_EQ(s.solids[3].r, 1.0f);
    EXPECT_FLOAT_EQ(s.solids[3].a, 64.0f / 255); // round(128 x 0.5)
    // Corner 2 is vertex 0, which has the blue vertex colour with the same opacity factor.
    EXPECT_EQ(s.solids[5].b, 1.0f);
    EXPECT_EQ(s.solids[5].r, 0.0f);
    EXPECT_FLOAT_EQ(s.solids[5].a, 128.0f / 255);
}

TEST(Scene3DContentTest, SmoothMeshesBlendTheNormalsOfSharedVertices) {
    // Two faces folded along the x axis: one in the z = 0 plane, one in the y = 0 plane.
    rt::List<double> fold = coords({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, -1});
    rt::List<int64_t> faces{0, 1, 2, 0, 1, 3};
    Scene3DContent s = scene3dtest::build([&] {
        ui::ui_scene3d_mesh(fold, faces, kRed, {}, true, 1);
        ui::ui_scene3d_mesh(fold, faces, kRed, {}, false, 1);
    });
    ASSERT_EQ(s.solids.size(), 12);
    const float h = float(std::sqrt(0.5));
    // Vertex 0 is shared: smooth gives the mean of +z and +y; vertex 2 belongs to one face only.
    EXPECT_NEAR(s.solids[0].ny, h, 1e-6);
    EXPECT_NEAR(s.solids[0].nz, h, 1e-6);
    EXPECT_EQ(s.solids[2].nz, 1.0f);
    EXPECT_EQ(s.solids[2].ny, 0.0f);
    // Flat shading keeps the face normal at every corner.
    EXPECT_EQ(s.solids[6].nz, 1.0f);
    EXPECT_EQ(s.solids[9].ny, 1.0f);
}

TEST(Scene3DContentTest, PolylinesBecomeSegments) {
    struct Case {
        rt::List<double> coordinates;
        bool closed;
        int64_t vertices;
    };
    const Case cases[] = {
        {unitTriangle(), true, 6},
        {unitTriangle(), false, 4},
        {coords({0, 0, 0, 1, 1, 1}), true, 2},
        {coords({0, 0, 0, 1, 1, 1, 7, 8}), false, 2}, // trailing values ignored
        {coords({0, 0, 0}), true, 0},
        {{}, true, 0},
    };
    for (const Case& c : cases) {
        Scene3DContent s =
            scene3dtest::build([&] { ui::ui_scene3d_polyline(c.coordinates, kRed, c.closed); });
        EXPECT_EQ(s.lines.size(), c.vertices);
    }
    Scene3DContent s = scene3dtest::build(
        [] { ui::ui_scene3d_polyline(unitTriangle(), CanvasColor::rgba(0, 0, 255, 0.2), true); });
    // The closing segment runs from the last point back to the first.
    EXPECT_EQ(s.lines[4].y, 1.0f);
    EXPECT_EQ(s.lines[5].x, 0.0f);
    EXPECT_EQ(s.lines[5].y, 0.0f);
    EXPECT_EQ(s.lines[0].b, 1.0f);
    EXPECT_FLOAT_EQ(s.lines[0].a, 51.0f / 255);
}

TEST(Scene3DContentTest, CamerasSetEyeTargetAndFieldOfView) {
    Scene3DContent s = scene3dtest::build([] { ui::ui_scene3d_orbit_camera(10, 0, 0, 1, 2, 3, 30); });
    EXPECT_DOUBLE_EQ(s.eye[0], 1);
    EXPECT_DOUBLE_EQ(s.eye[1], 2);
    EXPECT_DOUBLE_EQ(s.eye[2], 13); // yaw 0, pitch 0: on the +z side
    EXPECT_EQ(s.fieldOfView, 30);

    Scene3DContent steep = scene3dtest::build([] { ui::ui_scene3d_orbit_camera(10, 0.7, 3.0, 0, 0, 0, 45); });
    Scene3DContent limit =
        scene3dtest::build([] { ui::ui_scene3d_orbit_camera(10, 0.7, 1.55, 0, 0, 0, 45); });
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(steep.eye[i], limit.eye[i]);
    EXPECT_NEAR(limit.eye[1], 10 * std::sin(1.55), 1e-12);

    Scene3DContent last = scene3dtest::build([] {
        ui::ui_scene3d_orbit_camera(10, 0, 0, 0, 0, 0, 30);
        ui::ui_scene3d_camera(1, 1, 1, 2, 2, 2, 55);
    });
    EXPECT_EQ(last.eye[0], 1);
    EXPECT_EQ(last.target[2], 2);
    EXPECT_EQ(last.fieldOfView, 55);
}

TEST(Scene3DContentTest, LightsAreNormalisedAndClamped) {
    Scene3DContent s = scene3dtest::build([] {
        ui::ui_scene3d_light(0, 0, 0, CanvasColor::theme(10), 1);
        ui::ui_scene3d_light(3, 0, 4, kRed, 25);
        ui::ui_scene3d_light(1, 0, 0, kRed, -1);
        ui::ui_scene3d_light(std::numeric_limits<double>::infinity(), 0, 0, kRed, 1);
        ui::ui_scene3d_light(0, 1, 0, kRed, std::nan(""));
    });
    ASSERT_EQ(s.lights.size(), 5);
    EXPECT_EQ(s.lights[0].y, 1); // no direction: from straight above
    EXPECT_EQ(s.lights[0].x, 0);
    EXPECT_DOUBLE_EQ(s.lights[1].x, 0.6);
    EXPECT_DOUBLE_EQ(s.lights[1].z, 0.8);
    EXPECT_EQ(s.lights[1].r, 10.0f); // intensity 25 acts as 10
    EXPECT_EQ(s.lights[1].g, 0.0f);
    EXPECT_EQ(s.lights[2].r, 0.0f); // intensity -1 adds nothing
    EXPECT_EQ(s.lights[3].y, 1);    // an infinite direction is no direction
    EXPECT_EQ(s.lights[4].r, 0.0f); // NaN intensity adds no light instead of spoiling every pixel
}

TEST(Scene3DContentTest, AmbientBackgroundAndLabels) {
    Scene3DContent s = scene3dtest::build([] {
        ui::ui_scene3d_ambient(2);
        ui::ui_scene3d_background(CanvasColor::rgba(10, 20, 30, 0.5));
        ui::ui_scene3d_label("Pier 1"_s, 1, 2, 3, 11, kRed);
        ui::ui_scene3d_label(""_s, 1, 2, 3, 11, kRed);
        ui::ui_scene3d_label("zero"_s, 1, 2, 3, 0, kRed);
    });
    EXPECT_EQ(s.ambient, 1.0f);
    EXPECT_EQ(s.background, (ui::Rgba8{10, 20, 30, 128}));
    ASSERT_EQ(s.labels.size(), 1);
    EXPECT_EQ(s.labels[0].text, "Pier 1"_s);
    EXPECT_EQ(s.labels[0].z, 3);
    EXPECT_EQ(s.labels[0].color, (ui::Rgba8{255, 0, 0, 255}));

    Scene3DContent unset = scene3dtest::build([] { ui::ui_scene3d_ambient(std::nan("")); });
    EXPECT_EQ(unset.ambient, 0.0f);
}

TEST(Scene3DContentTest, SrgbDecoding) {
    EXPECT_EQ(ui::srgb_to_linear(0), 0.0f);
    EXPECT_EQ(ui::srgb_to_linear(255), 1.0f);
    EXPECT_FLOAT_EQ(ui::srgb_to_linear(10), 10.0f / 255 / 12.92f); // the linear toe
    EXPECT_NEAR(ui::srgb_to_linear(188), 0.5029, 1e-4);
}
