// The scene being made by a Scene3D content closure and the builder operations that fill it.
//
// Everything is converted on the way in: colours to linear light, polylines to segments, meshes to
// shaded triangle corners, orbit parameters to an eye point. Bad input is absorbed, never reported.
#include "ui/paint/scene3d.hpp"
#include "ui/view/context.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

namespace {

std::optional<Scene3DContent>& scene() {
    return ui_context_part<std::optional<Scene3DContent>>(ContextPart::Scene3D);
}

struct Linear {
    float r, g, b, a;
};

Linear linearOf(Rgba8 c, double alphaFactor) {
    double a = std::clamp(std::round(double(c.a) * alphaFactor), 0.0, 255.0);
    return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b), float(a / 255.0)};
}

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

Vec3 sub(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The unit vector of v, or none when v is too short or not finite.
std::optional<Vec3> unit(const Vec3& v) {
    double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(len > 1e-12) || !std::isfinite(len)) return std::nullopt;
    return Vec3{v.x / len, v.y / len, v.z / len};
}

} // namespace

float srgb_to_linear(uint8_t channel) {
    float v = float(channel) / 255.0f;
    if (v <= 0.04045f) return v / 12.92f;
    return std::pow((v + 0.055f) / 1.055f, 2.4f);
}

Scene3DContent* ui_scene3d_current() {
    return scene() ? &*scene() : nullptr;
}

std::optional<Scene3DContent> ui_scene3d_swap(std::optional<Scene3DContent> content) {
    std::swap(scene(), content);
    return content;
}

void ui_scene3d_background(const CanvasColor& color) {
    Rgba8 c = ui_color_resolve(color);
    if (Scene3DContent* s = ui_scene3d_current()) s->background = c;
}

void ui_scene3d_ambient(double level) {
    Scene3DContent* s = ui_scene3d_current();
    if (!s) return;
    // NaN stays out of the lighting: it counts as no light at all.
    s->ambient = std::isnan(level) ? 0.0f : float(std::clamp(level, 0.0, 1.0));
}

void ui_scene3d_camera(double eyeX, double eyeY, double eyeZ, double targetX, double targetY, double targetZ,
                       double fieldOfView) {
    Scene3DContent* s = ui_scene3d_current();
    if (!s) return;
    s->eye[0] = eyeX, s->eye[1] = eyeY, s->eye[2] = eyeZ;
    s->target[0] = targetX, s->target[1] = targetY, s->target[2] = targetZ;
    s->fieldOfView = fieldOfView;
}

void ui_scene3d_orbit_camera(double distance, double yaw, double pitch, double targetX, double targetY,
                             double targetZ, double fieldOfView) {
    Scene3DContent* s = ui_scene3d_current();
    if (!s) return;
    double p = std::clamp(pitch, -1.55, 1.55);
    s->target[0] = targetX, s->target[1] = targetY, s->target[2] = targetZ;
    s->fieldOfView = fieldOfView;
    s->eye[0] = targetX + distance * std::cos(p) * std::sin(yaw);
    s->eye[1] = targetY + distance * std::sin(p);
    s->eye[2] = targetZ + distance * std::cos(p) * std::cos(yaw);
}

void ui_scene3d_light(double x, double y, double z, const CanvasColor& color, double intensity) {
    Rgba8 c = ui_color_resolve(color);
    Scene3DContent* s = ui_scene3d_current();
    if (!s) return;
    // NaN intensity adds no light rather than poisoning every lit pixel.
    float k = std::isnan(intensity) ? 0.0f : float(std::clamp(intensity, 0.0, 10.0));
    Vec3 d = unit({x, y, z}).value_or(Vec3{0, 1, 0});
    s->lights.push(
        SceneLight{d.x, d.y, d.z, srgb_to_linear(c.r) * k, srgb_to_linear(c.g) * k, srgb_to_linear(c.b) * k});
}

void ui_scene3d_segment(double x0, double y0, double z0, double x1, double y1, double z1, Rgba8 color) {
    Scene3DContent* s = ui_scene3d_current();
    if (!s) return;
    Linear c = linearOf(color, 1);
    s->lines.push(LineVertex{float(x0), float(y0), float(z0), c.r, c.g, c.b, c.a});
    s->lines.push(LineVertex{float(x1), float(y1), float(z1), c.r, c.g, c.b, c.a});
}

void ui_scene3d_polyline(const rt::List<double>& coordinates, const CanvasColor& color, bool closed) {
    Rgba8 c = ui_color_resolve(color);
    if (!ui_scene3d_current()) return;
    int64_t n = coordinates.size() / 3;
    const double* p = coordinates.begin();
    for (int64_t i = 0; i + 1 < n; ++i)
        ui_scene3d_segment(p[3 * i], p[3 * i + 1], p[3 * i + 2], p[3 * i + 3], p[3 * i + 4], p[3 * i + 5], c);
    if (closed && n >= 3) {
        int64_t l = n - 1;
        ui_scene3d_segment(p[3 * l], p[3 * l + 1], p[3 * l + 2], p[0], p[1], p[2], c);
    }
}

void ui_scene3d_mesh(const rt::List<double>& coordinates, const rt::List<int64_t>& indices,
                     const CanvasColor& color, const rt::List<CanvasColor>& vertexColors, bool smooth,
                     double opacity) {
    Scene3DContent* s = ui_scene3d_current();
    if (!s) return;
    double f = std::isnan(opacity) ? 1.0 : std::clamp(opacity, 0.0, 1.0);
    Linear meshColor = linearOf(ui_color_resolve(color), f);
    std::vector<Linear> cornerColors;
    for (Rgba8 c : ui_color_list(vertexColors))
        cornerColors.push_back(linearOf(c, f));

    int64_t vertexCount = coordinates.size() / 3;
    const double* p = coordinates.begin();
    auto point = [p](int64_t i) { return Vec3{p[3 * i], p[3 * i + 1], p[3 * i + 2]}; };

    std::vector<int64_t> triangles;
    if (indices.empty()) {
        for (int64_t i = 0; i < vertexCount / 3 * 3; ++i)
            triangles.push_back(i);
    } else {
        int64_t usable = indices.size() / 3 * 3;
        const int64_t* ix = indices.begin();
        for (int64_t i = 0; i < usable; ++i) {
            // One bad index drops the whole mesh: a partial shape would mislead more than none.
            if (ix[i] < 0 || ix[i] >= vertexCount) return;
            triangles.push_back(ix[i]);
        }
    }

    std::vector<Vec3> accumulated;
    if (smooth) {
        accumulated.resize(size_t(vertexCount));
        for (size_t t = 0; t + 3 <= triangles.size(); t += 3) {
            Vec3 p0 = point(triangles[t]), p1 = point(triangles[t + 1]), p2 = point(triangles[t + 2]);
            Vec3 n = cross(sub(p1, p0), sub(p2, p0));
            for (int k = 0; k < 3; ++k) {
                Vec3& a = accumulated[size_t(triangles[t + k])];
                a = {a.x + n.x, a.y + n.y, a.z + n.z};
            }
        }
    }

    s->solids.reserve(s->solids.size() + int64_t(triangles.size()));
    for (size_t t = 0; t + 3 <= triangles.size(); t += 3) {
        Vec3 p0 = point(triangles[t]), p1 = point(triangles[t + 1]), p2 = point(triangles[t + 2]);
        Vec3 face = unit(cross(sub(p1, p0), sub(p2, p0))).value_or(Vec3{0, 1, 0});
        for (int k = 0; k < 3; ++k) {
            int64_t i = triangles[t + k];
            Vec3 at = point(i);
            Vec3 n = face;
            if (smooth)
                if (std::optional<Vec3> u = unit(accumulated[size_t(i)])) n = *u;
            Linear c = size_t(i) < cornerColors.size() ? cornerColors[size_t(i)] : meshColor;
            s->solids.push(SolidVertex{float(at.x), float(at.y), float(at.z), float(n.x), float(n.y),
                                       float(n.z), c.r, c.g, c.b, c.a});
        }
    }
    s->shapeCount += 1;
}

void ui_scene3d_label(const rt::Str& text, double x, double y, double z, double size,
                      const CanvasColor& color) {
    Rgba8 c = ui_color_resolve(color);
    Scene3DContent* s = ui_scene3d_current();
    if (!s || text.empty() || !(size > 0)) return;
    s->labels.push(SceneLabel{text, x, y, z, size, c});
}

} // namespace ui
