// Scene3D views: a small 3D scene that a content closure describes from scratch every time the view
// is drawn, rendered offscreen on the GPU and shown by the painter as a picture with text labels.
//
// The content closure calls the builder operations below; outside a running content closure they do
// nothing. ui_scene3d_render runs the closure with a fresh Scene3DContent, frames a camera around it,
// hands the prepared frame (a Scene3DJob) to the GPU pass through a process-wide hook and turns the
// pixels into a picture; results are cached per view.
//
//     ui::Closure content = ...;   // void(env, width, height)
//     // inside the closure:
//     ui::ui_scene3d_background(ui::CanvasColor::rgb(20, 20, 30));
//     ui::ui_scene3d_orbit_camera(10, 0.6, 0.4, 0, 0, 0, 45);
//     ui::ui_scene3d_mesh(coordinates, {}, ui::CanvasColor::rgb(200, 40, 40), {}, false, 1);
//     // and where the view is drawn:
//     ui::Ref<ui::Scene3DPicture> p = ui::ui_scene3d_render(viewKey, content, false, 0, 300, 200, 2, true);
//     // p->picture holds the 600 x 400 image, p->triangles the triangle count.
//
// Coordinates are right-handed with +y up. Colours go to linear light on the way in.
#pragma once

#include "rt/rt.hpp"
#include "ui/paint/canvas.hpp"
#include "ui/paint/canvas_ref.hpp"
#include "ui/view/node.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ui {

struct TextLayout;   // ui/text.hpp
struct DecodedImage; // ui/render.hpp

// ---- the scene being made ----

// One triangle corner, laid out as the GPU reads it (40 bytes).
struct SolidVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 1, nz = 0;
    float r = 0, g = 0, b = 0, a = 1; // linear light, straight alpha
    bool operator==(const SolidVertex&) const = default;
};
static_assert(sizeof(SolidVertex) == 40);

// One segment end, laid out as the GPU reads it (28 bytes).
struct LineVertex {
    float x = 0, y = 0, z = 0;
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const LineVertex&) const = default;
};
static_assert(sizeof(LineVertex) == 28);

// A directional light: the unit direction towards the light and its linear colour times intensity.
struct SceneLight {
    double x = 0, y = 1, z = 0;
    float r = 0, g = 0, b = 0;
    bool operator==(const SceneLight&) const = default;
};

struct SceneLabel {
    rt::Str text;
    double x = 0, y = 0, z = 0;
    double size = 0;
    Rgba8 color;
    bool operator==(const SceneLabel&) const = default;
};

struct Scene3DContent {
    rt::List<SolidVertex> solids; // three corners per triangle
    rt::List<LineVertex> lines;   // two ends per segment
    rt::List<SceneLight> lights;
    rt::List<SceneLabel> labels;
    std::optional<float> ambient; // none: the renderer's default
    double eye[3] = {3, 2.5, 4};
    double target[3] = {0, 0, 0};
    double fieldOfView = 45;
    uint64_t shapeCount = 0;
    Rgba8 background;
};

// The sRGB decoding of one 8-bit channel.
float srgb_to_linear(uint8_t channel);

// The scene being made on this thread, or null outside a content closure.
Scene3DContent* ui_scene3d_current();
// Puts a scene into the thread's slot and returns what it held (the renderer's borrow).
std::optional<Scene3DContent> ui_scene3d_swap(std::optional<Scene3DContent> content);

// ---- builder operations (no-ops outside a content closure) ----

void ui_scene3d_background(const CanvasColor& color);
void ui_scene3d_ambient(double level);
void ui_scene3d_camera(double eyeX, double eyeY, double eyeZ, double targetX, double targetY, double targetZ,
                       double fieldOfView);
void ui_scene3d_orbit_camera(double distance, double yaw, double pitch, double targetX, double targetY,
                             double targetZ, double fieldOfView);
void ui_scene3d_light(double x, double y, double z, const CanvasColor& color, double intensity);
void ui_scene3d_polyline(const rt::List<double>& coordinates, const CanvasColor& color, bool closed);
void ui_scene3d_mesh(const rt::List<double>& coordinates, const rt::List<int64_t>& indices,
                     const CanvasColor& color, const rt::List<CanvasColor>& vertexColors, bool smooth,
                     double opacity);
void ui_scene3d_label(const rt::Str& text, double x, double y, double z, double size,
                      const CanvasColor& color);
// One segment of the given resolved colour.
void ui_scene3d_segment(double x0, double y0, double z0, double x1, double y1, double z1, Rgba8 color);

// ---- the GPU job ----

// The uniform block the shaders read (224 bytes, 32-bit floats).
struct Scene {
    float seen[16] = {}; // projection x view, column-major, depth 0..1
    float eye[4] = {};
    float ambient[4] = {}; // the level three times, then the number of lights
    float lightFrom[4][4] = {};
    float lightColor[4][4] = {};
};
static_assert(sizeof(Scene) == 224);

struct Scene3DJob {
    std::span<const SolidVertex> opaque;
    std::span<const SolidVertex> translucent; // back to front
    std::span<const LineVertex> lines;
    Scene uniforms;
    std::array<float, 4> clear = {}; // linear, premultiplied
    uint32_t pixelWidth = 1;
    uint32_t pixelHeight = 1;
};

// The GPU pass: premultiplied sRGB-encoded RGBA rows from the top, or none when there is no GPU.
using Scene3DGpuDraw = std::optional<std::vector<uint8_t>> (*)(const Scene3DJob& job);
std::optional<std::vector<uint8_t>> ui_scene3d_gpu_draw(const Scene3DJob& job);
// Drops the thread's GPU context (or the mark that there is none), so the next draw makes it again.
void ui_scene3d_gpu_drop();
// The read-back row pitch for a pixel width: width x 4 rounded up to 256 bytes.
uint32_t ui_scene3d_readback_pitch(uint32_t pixelWidth);

// The process-wide hook; the first Scene3D view fills it and it stays.
void ui_scene3d_install_gpu();
void ui_scene3d_set_gpu_hook(Scene3DGpuDraw hook);
Scene3DGpuDraw ui_scene3d_gpu_hook();

// ---- the renderer ----

struct PlacedLabel {
    Ref<TextLayout> layout;
    double x = 0, y = 0; // top left, relative to the view
    Rgba8 color;
};

struct Scene3DPicture {
    std::vector<PlacedLabel> labels;
    std::optional<Ref<DecodedImage>> picture;
    uint64_t shapes = 0;
    uint64_t triangles = 0;
    uint64_t lines = 0;
};

struct Scene3DCacheEntry {
    uint64_t view = 0;
    bool keyPresent = false;
    uint64_t key = 0;
    Ref<Scene3DPicture> result;
    double width = 0, height = 0, scale = 0;
    uint64_t hash = 0;
    bool dark = false;
    bool drawn = false;
};

// The picture of one Scene3D view; `draw` false only counts and places labels (no new picture).
Ref<Scene3DPicture> ui_scene3d_render(uint64_t view, const Closure& content, bool keyPresent, uint64_t key,
                                      double width, double height, double scale, bool draw);

// The thread's cache: lookup for tests, upkeep for the host.
const Scene3DCacheEntry* ui_scene3d_cache_entry(uint64_t view);
void ui_scene3d_cache_keep_only(const rt::Set<uint64_t>& drawnViews);
void ui_scene3d_cache_clear();

// ---- steps of the renderer, exposed for tests ----

// 4 x 4 row-major matrices in 64-bit floats.
using Mat4 = std::array<double, 16>;
Mat4 ui_scene3d_projection(double fieldOfView, double aspect, double nearPlane, double farPlane);
Mat4 ui_scene3d_view(const double eye[3], const double target[3]);
// The lights used: the first four, or the default light when there is none.
std::vector<SceneLight> ui_scene3d_lights_used(const Scene3DContent& content);
// Opaque triangles in order, and the translucent ones sorted back to front (fully clear ones dropped).
void ui_scene3d_split(const rt::List<SolidVertex>& solids, const double eye[3],
                      std::vector<SolidVertex>& opaque, std::vector<SolidVertex>& translucent);
// The pixel size of one side: round(units x scale), at least 1 and at most 4096.
uint32_t ui_scene3d_pixels(double units, double scale);
// Turns premultiplied GPU pixels into straight ones in place.
void ui_scene3d_unpremultiply(std::vector<uint8_t>& pixels);
// Places the labels one at a time, in label order, in view units; those behind the eye are skipped.
struct LabelCursor {
    const rt::List<SceneLabel>* labels = nullptr;
    Mat4 seen{};
    double width = 0, height = 0;
    int64_t next = 0;
};
std::optional<PlacedLabel> ui_scene3d_label_next(LabelCursor& cursor);
// All of them.
std::vector<PlacedLabel> ui_scene3d_place_labels(const rt::List<SceneLabel>& labels, const Mat4& seen,
                                                 double width, double height);

} // namespace ui
