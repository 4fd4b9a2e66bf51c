// The Scene3D renderer: runs a view's content closure, frames a perspective camera around the scene,
// orders the triangles for drawing, has the GPU pass draw the frame, and places the text labels.
//
// Two caches keep unchanged views cheap: the content key skips even the closure, and the content
// hash of the prepared frame skips the GPU and the read-back.
#include "ui/paint/scene3d.hpp"

#include "rt/error.hpp"
#include "ui/view/mod.hpp"
#include "ui/paint/render.hpp"
#include "ui/host/services.hpp"
#include "ui/view/siphash.hpp"
#include "ui/text/text.hpp"
#include "ui/view/context.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace ui {

namespace {

std::atomic<Scene3DGpuDraw> gGpuHook{nullptr};

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator-(const V3& a, const V3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator+(const V3& a, const V3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator*(double k, const V3& a) {
    return {k * a.x, k * a.y, k * a.z};
}
double dot(const V3& a, const V3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 cross(const V3& a, const V3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const V3& a) {
    return std::sqrt(dot(a, a));
}
V3 unitOr(const V3& v, const V3& fallback) {
    double len = length(v);
    if (!(len > 1e-12) || !std::isfinite(len)) return fallback;
    return {v.x / len, v.y / len, v.z / len};
}
V3 v3(const double p[3]) {
    return {p[0], p[1], p[2]};
}

Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[size_t(r * 4 + k)] * b[size_t(k * 4 + c)];
            out[size_t(r * 4 + c)] = sum;
        }
    return out;
}

double distanceTo(const V3& eye, float x, float y, float z) {
    return length(V3{double(x), double(y), double(z)} - eye);
}

double triangleKey(const SolidVertex* t, const V3& eye) {
    double key = 0;
    for (int k = 0; k < 3; ++k) {
        V3 d = V3{double(t[k].x), double(t[k].y), double(t[k].z)} - eye;
        key += dot(d, d);
    }
    return key;
}

std::unordered_map<uint64_t, Scene3DCacheEntry>& cache() {
    using Entries = std::unordered_map<uint64_t, Scene3DCacheEntry>;
    return ui_context_part<Entries>(ContextPart::Scene3DRenders);
}

void resetScene3D() {
    ui_scene3d_cache_clear();
    ui_scene3d_gpu_drop();
}

// The sRGB encoding of 4096 steps of linear light, made once.
const std::array<uint8_t, 4096>& encodingTable() {
    static const std::array<uint8_t, 4096> table = [] {
        std::array<uint8_t, 4096> t{};
        for (int i = 0; i < 4096; ++i) {
            double x = i / 4095.0;
            double e = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
            t[size_t(i)] = uint8_t(std::clamp(std::round(e * 255), 0.0, 255.0));
        }
        return t;
    }();
    return table;
}

void appendBytes(std::vector<unsigned char>& out, const void* bytes, size_t count) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    out.insert(out.end(), p, p + count);
}
void appendU64(std::vector<unsigned char>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void appendU32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
template <class T> void appendSized(std::vector<unsigned char>& out, std::span<const T> items) {
    appendU64(out, uint64_t(items.size_bytes()));
    if (!items.empty()) appendBytes(out, items.data(), items.size_bytes());
}

uint64_t contentHash(const Scene3DJob& job) {
    std::vector<unsigned char> bytes;
    bytes.reserve(96 + job.opaque.size_bytes() + job.translucent.size_bytes() + job.lines.size_bytes() + 256);
    appendU32(bytes, job.pixelWidth);
    appendU32(bytes, job.pixelHeight);
    appendSized(bytes, job.opaque);
    appendSized(bytes, job.translucent);
    appendSized(bytes, job.lines);
    appendU64(bytes, sizeof(Scene));
    appendBytes(bytes, &job.uniforms, sizeof(Scene));
    appendU64(bytes, sizeof(job.clear));
    appendBytes(bytes, job.clear.data(), sizeof(job.clear));
    return sipHash13(bytes.data(), bytes.size());
}

} // namespace

// ---- the GPU hook ----

void ui_scene3d_set_gpu_hook(Scene3DGpuDraw hook) {
    gGpuHook.store(hook);
}

Scene3DGpuDraw ui_scene3d_gpu_hook() {
    return gGpuHook.load();
}

void ui_scene3d_install_gpu() {
    Scene3DGpuDraw none = nullptr;
    gGpuHook.compare_exchange_strong(none, &ui_scene3d_gpu_draw);
    ui_register_cache_reset(&resetScene3D);
}

uint32_t ui_scene3d_readback_pitch(uint32_t pixelWidth) {
    return (pixelWidth * 4 + 255) / 256 * 256;
}

// ---- the steps ----

Mat4 ui_scene3d_projection(double fieldOfView, double aspect, double nearPlane, double farPlane) {
    double fov = std::clamp(fieldOfView, 1.0, 170.0) * std::numbers::pi / 180;
    double t = 1 / std::tan(fov / 2);
    double n = nearPlane, f = farPlane;
    return {t / aspect, 0, 0, 0, 0, t, 0, 0, 0, 0, f / (n - f), n * f / (n - f), 0, 0, -1, 0};
}

Mat4 ui_scene3d_view(const double eye[3], const double target[3]) {
    V3 e = v3(eye);
    V3 f = unitOr(v3(target) - e, {0, 0, -1});
    V3 s = unitOr(cross(f, {0, 1, 0}), {1, 0, 0});
    V3 u = cross(s, f);
    return {s.x, s.y, s.z, -dot(s, e), u.x, u.y, u.z, -dot(u, e), -f.x, -f.y, -f.z, dot(f, e), 0, 0, 0, 1};
}

std::vector<SceneLight> ui_scene3d_lights_used(const Scene3DContent& content) {
    std::vector<SceneLight> used;
    for (const SceneLight& l : content.lights) {
        if (used.size() == 4) break;
        used.push_back(l);
    }
    if (!used.empty()) return used;
    // Above, behind and to the left of the viewer.
    V3 b = unitOr(v3(content.eye) - v3(content.target), {0, 0, 1});
    V3 r = unitOr(cross({0, 1, 0}, b), {1, 0, 0});
    V3 d = unitOr(0.6 * b + V3{0, 0.8, 0} - 0.5 * r, {0, 1, 0});
    used.push_back(SceneLight{d.x, d.y, d.z, 0.85f, 0.85f, 0.85f});
    return used;
}

void ui_scene3d_split(const rt::List<SolidVertex>& solids, const double eye[3],
                      std::vector<SolidVertex>& opaque, std::vector<SolidVertex>& translucent) {
    V3 e = v3(eye);
    struct Keyed {
        double key;
        const SolidVertex* corners;
    };
    std::vector<Keyed> clear;
    int64_t triangles = solids.size() / 3;
    const SolidVertex* all = solids.begin();
    for (int64_t t = 0; t < triangles; ++t) {
        const SolidVertex* c = all + 3 * t;
        if (c[0].a >= 0.999f && c[1].a >= 0.999f && c[2].a >= 0.999f) {
            opaque.insert(opaque.end(), c, c + 3);
        } else if (!(c[0].a <= 0 && c[1].a <= 0 && c[2].a <= 0)) {
            clear.push_back({triangleKey(c, e), c});
        }
    }
    // Farthest first; triangles at one distance stay in the order they were added.
    std::stable_sort(clear.begin(), clear.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
    for (const Keyed& k : clear)
        translucent.insert(translucent.end(), k.corners, k.corners + 3);
}

uint32_t ui_scene3d_pixels(double units, double scale) {
    double v = std::round(units * scale);
    v = std::isnan(v) ? 0 : std::clamp(v, 0.0, 4294967295.0);
    auto px = static_cast<uint64_t>(v);
    if (px == 0) return 1;
    return static_cast<uint32_t>(std::min<uint64_t>(px, 4096));
}

void ui_scene3d_unpremultiply(std::vector<uint8_t>& pixels) {
    const auto& table = encodingTable();
    for (size_t i = 0; i + 4 <= pixels.size(); i += 4) {
        uint8_t a = pixels[i + 3];
        if (a == 0 || a == 255) continue;
        float k = 255.0f / float(a);
        for (int c = 0; c < 3; ++c) {
            float lin = std::min(srgb_to_linear(pixels[i + size_t(c)]) * k, 1.0f);
            pixels[i + size_t(c)] = table[size_t(std::lround(lin * 4095.0f))];
        }
    }
}

std::optional<PlacedLabel> ui_scene3d_label_next(LabelCursor& cursor) {
    if (!cursor.labels) return std::nullopt;
    const Mat4& seen = cursor.seen;
    while (cursor.next < cursor.labels->size()) {
        const SceneLabel& label = (*cursor.labels)[cursor.next++];
        double p[4] = {label.x, label.y, label.z, 1};
        double clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = seen[size_t(r * 4)] * p[0] + seen[size_t(r * 4 + 1)] * p[1] +
                      seen[size_t(r * 4 + 2)] * p[2] + seen[size_t(r * 4 + 3)] * p[3];
        double w = clip[3];
        if (!(w > 1e-9)) continue; // at or behind the eye
        TextFormatCache& formats = ui_canvas_text_format_cache();
        formats.noKerning = false;
        formats.letterSpacing = 0;
        FontKey font{ui_font_family(std::string_view()), label.size, 400, false};
        TextLayout layout =
            ui_text_layout(formats, label.text.view(), font, label.color.packed(), {}, 0, 0, false, 0, 0);
        double ndcX = clip[0] / w, ndcY = clip[1] / w;
        double x = (ndcX + 1) / 2 * cursor.width - layout.width / 2;
        double y = (1 - ndcY) / 2 * cursor.height - layout.height / 2;
        return PlacedLabel{Ref<TextLayout>::make(std::move(layout)), x, y, label.color};
    }
    return std::nullopt;
}

std::vector<PlacedLabel> ui_scene3d_place_labels(const rt::List<SceneLabel>& labels, const Mat4& seen,
                                                 double width, double height) {
    std::vector<PlacedLabel> placed;
    LabelCursor cursor{&labels, seen, width, height, 0};
    while (std::optional<PlacedLabel> label = ui_scene3d_label_next(cursor))
        placed.push_back(std::move(*label));
    return placed;
}

// ---- the cache ----

const Scene3DCacheEntry* ui_scene3d_cache_entry(uint64_t view) {
    auto& entries = cache();
    auto it = entries.find(view);
    return it == entries.end() ? nullptr : &it->second;
}

void ui_scene3d_cache_keep_only(const rt::Set<uint64_t>& drawnViews) {
    auto& entries = cache();
    for (auto it = entries.begin(); it != entries.end();)
        it = drawnViews.contains(it->first) ? std::next(it) : entries.erase(it);
}

void ui_scene3d_cache_clear() {
    cache().clear();
}

// ---- the renderer ----

Ref<Scene3DPicture> ui_scene3d_render(uint64_t view, const Closure& content, bool keyPresent, uint64_t key,
                                      double width, double height, double scale, bool draw) {
    bool dark = svc::ui_is_dark();
    const auto& entries = cache();
    ui_register_cache_reset(&resetScene3D);
    // A copy: the closure may draw another scene and change the map under a pointer.
    std::optional<Scene3DCacheEntry> old;
    if (auto found = entries.find(view); found != entries.end()) old = found->second;
    if (!draw && old) scale = old->scale;
    if (keyPresent && old && old->keyPresent && old->key == key && old->width == width &&
        old->height == height && old->scale == scale && old->dark == dark && (!draw || old->drawn))
        return old->result;

    // Build the scene in the thread's slot, keeping what the slot held (a scene may be drawn from
    // inside another's closure).
    std::optional<Scene3DContent> kept = ui_scene3d_swap(Scene3DContent{});
    if (content) content.call<void>(width, height);
    std::optional<Scene3DContent> built = ui_scene3d_swap(std::move(kept));
    if (!built) rt::raise("the scene being made");
    const Scene3DContent& scene = *built;

    V3 eye = v3(scene.eye);
    double e = length(v3(scene.target) - eye);
    if (std::isnan(e)) e = 0;
    for (const SolidVertex& c : scene.solids)
        if (double d = distanceTo(eye, c.x, c.y, c.z); d > e) e = d;
    for (const LineVertex& c : scene.lines)
        if (double d = distanceTo(eye, c.x, c.y, c.z); d > e) e = d;
    e = std::max(e, 0.001);
    double nearPlane = e / 2000, farPlane = e * 2.5;

    double aspect = height > 0 ? width / height : 1;
    Mat4 seen = multiply(ui_scene3d_projection(scene.fieldOfView, aspect, nearPlane, farPlane),
                         ui_scene3d_view(scene.eye, scene.target));

    Scene3DJob job;
    Scene& block = job.uniforms;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            block.seen[c * 4 + r] = float(seen[size_t(r * 4 + c)]);
    block.eye[0] = float(eye.x), block.eye[1] = float(eye.y), block.eye[2] = float(eye.z);
    std::vector<SceneLight> lights = ui_scene3d_lights_used(scene);
    float ambient = scene.ambient.value_or(0.3f);
    block.ambient[0] = block.ambient[1] = block.ambient[2] = ambient;
    block.ambient[3] = float(lights.size());
    for (size_t i = 0; i < lights.size(); ++i) {
        block.lightFrom[i][0] = float(lights[i].x);
        block.lightFrom[i][1] = float(lights[i].y);
        block.lightFrom[i][2] = float(lights[i].z);
        block.lightColor[i][0] = lights[i].r;
        block.lightColor[i][1] = lights[i].g;
        block.lightColor[i][2] = lights[i].b;
    }

    std::vector<SolidVertex> opaque, translucent;
    ui_scene3d_split(scene.solids, scene.eye, opaque, translucent);
    job.opaque = opaque;
    job.translucent = translucent;
    job.lines = std::span<const LineVertex>(scene.lines.begin(), size_t(scene.lines.size()));
    job.pixelWidth = ui_scene3d_pixels(width, scale);
    job.pixelHeight = ui_scene3d_pixels(height, scale);
    float alpha = float(scene.background.a) / 255.0f;
    job.clear = {srgb_to_linear(scene.background.r) * alpha, srgb_to_linear(scene.background.g) * alpha,
                 srgb_to_linear(scene.background.b) * alpha, alpha};
    uint64_t hash = contentHash(job);

    auto result = Ref<Scene3DPicture>::make();
    result->shapes = scene.shapeCount;
    result->triangles = uint64_t(scene.solids.size() / 3);
    result->lines = uint64_t(scene.lines.size() / 2);
    bool drawn = false;
    if (old && old->drawn && old->hash == hash && old->width == width && old->height == height &&
        old->scale == scale && old->dark == dark) {
        result->picture = old->result->picture;
        drawn = true;
    } else if (draw && width >= 1 && height >= 1) {
        if (Scene3DGpuDraw gpu = ui_scene3d_gpu_hook()) {
            if (std::optional<std::vector<uint8_t>> pixels = gpu(job)) {
                ui_scene3d_unpremultiply(*pixels);
                rt::Bytes bytes = rt::Bytes::of(pixels->data(), int64_t(pixels->size()));
                result->picture = ui_image_from_rgba(job.pixelWidth, job.pixelHeight, bytes);
            }
        }
        drawn = true;
    } else {
        drawn = draw;
    }

    result->labels = ui_scene3d_place_labels(scene.labels, seen, width, height);
    cache()[view] = Scene3DCacheEntry{view, keyPresent, key, result, width, height, scale, hash, dark, drawn};
    return result;
}

} // namespace ui
