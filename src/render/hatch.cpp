// Hatch display and gradient geometry.
#include "render/hatch.hpp"

#include "geom/hatch.hpp"
#include "render/build.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

namespace zed::render {

namespace {

bool isAreaFill(const core::HatchData& h) {
    return h.solidFill || h.patternName.uppercased() == "SOLID"_s || !h.gradientName.empty();
}

int64_t tinted(int64_t rgb, double tint) {
    double t = std::isnan(tint) ? 0.0 : std::clamp(tint, 0.0, 1.0);
    double k = t >= 0.5 ? (t - 0.5) * 2 : (0.5 - t) * 2;
    k = std::clamp(k, 0.0, 1.0);
    int64_t out = 0;
    for (int shift : {16, 8, 0}) {
        double c = double((rgb >> shift) & 0xFF);
        double v = t >= 0.5 ? c * (1 - k) + 255 * k : c * (1 - k);
        out |= int64_t(std::round(v)) << shift;
    }
    return out;
}

// A strong 64-bit mix of the exact bit patterns of the coordinates (order-sensitive).
uint64_t coordHash(const rt::List<double>& coords) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ uint64_t(coords.size());
    for (double v : coords) {
        uint64_t x = std::bit_cast<uint64_t>(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        x ^= x >> 30, x *= 0xBF58476D1CE4E5B9ull, x ^= x >> 27, x *= 0x94D049BB133111EBull, x ^= x >> 31;
        h ^= x;
        h *= 0x100000001B3ull;
    }
    return h;
}

void outlines(const RenderContext& ctx, rt::List<DisplayItem>& out, const rt::List<rt::List<double>>& loops,
              const ResolvedProps& props) {
    for (const rt::List<double>& loop : loops) strokePath(ctx, out, loop, true, props);
}

} // namespace

double hatchDensity(const rt::List<geom::HatchFamily>& families, double scale, double D) {
    if (!(D > 0) || scale == 0 || std::isnan(scale)) return 0.0;
    double sum = 0.0;
    for (const geom::HatchFamily& f : families) {
        double off = f.deltaY * scale;
        if (off == 0 || std::isnan(off)) continue;
        double perLine = 1.0;
        if (!f.dashes.empty()) {
            int64_t n = 0;
            double L = 0;
            for (double d : f.dashes) n += d >= 0, L += std::fabs(d);
            n = std::max<int64_t>(n, 1);
            L *= std::fabs(scale);
            if (L > 0 && double(n) * D / L > 1) perLine = double(n) * D / L;
        }
        double add = (D / std::fabs(off) + 1) * perLine;
        if (!std::isfinite(sum + add)) return std::numeric_limits<double>::infinity();
        sum += add;
    }
    return sum;
}

rt::Str hatchLineKey(const core::HatchData& h, double scale, const rt::List<double>& coords,
                     const rt::List<int64_t>& breaks) {
    rt::Str bar = "|"_s;
    rt::Str br = "["_s;
    for (int64_t i = 0; i < breaks.size(); ++i) br = br + (i ? ", "_s : rt::Str()) + rt::Str::of(breaks[i]);
    br = br + "]"_s;
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(coordHash(coords)));
    return h.patternName.uppercased() + bar + numberKey(h.patternSpacing) + bar + rt::Str::of(h.patternDouble) +
           bar + numberKey(scale) + bar + numberKey(h.patternAngle) + bar + numberKey(h.originX) + ","_s +
           numberKey(h.originY) + bar + rt::Str::of(h.hatchStyle) + bar + rt::Str::of(coords.size()) + bar + br +
           bar + rt::Str(std::string_view(hash));
}

void hatchItems(RenderContext& ctx, rt::List<DisplayItem>& out, const core::HatchData& h, const ResolvedProps& props) {
    rt::List<double> coords;
    rt::List<int64_t> breaks;
    rt::List<rt::List<double>> loopCoords;
    rt::List<rt::List<geom::Point2>> loops;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const core::HatchLoop& loop : h.loops) {
        // The loop record has no outer-loop mark; with style 2 the first loop stands for the outer one.
        if (h.hatchStyle == 2 && !loops.empty()) break;
        rt::List<double> pts = polylinePoints(ctx, loop.vertices, loop.bulges, true);
        if (pts.size() < 6) continue;
        if (!coords.empty()) breaks.push(coords.size() / 2);
        coords.append(pts);
        loopCoords.push(pts);
        rt::List<geom::Point2> poly;
        for (int64_t i = 0; i + 1 < pts.size(); i += 2) {
            poly.push(geom::Point2{pts[i], pts[i + 1]});
            if (!std::isnan(pts[i]) && !std::isnan(pts[i + 1]))
                x0 = std::min(x0, pts[i]), y0 = std::min(y0, pts[i + 1]), x1 = std::max(x1, pts[i]),
                y1 = std::max(y1, pts[i + 1]);
        }
        loops.push(poly);
    }
    if (loops.empty()) return;
    auto fillItem = [&](double opacity) {
        DisplayItem it = propsItem(Fill, props.color, props.lineweight, opacity);
        it.points = coords;
        it.breaks = breaks;
        it.closed = true;
        return it;
    };
    if (isAreaFill(h)) {
        if (!ctx.fillMode) return outlines(ctx, out, loopCoords, props);
        DisplayItem it = fillItem(props.opacity);
        if (!h.gradientName.empty()) {
            it.gradientName = normalizeGradientName(h.gradientName);
            it.color = h.gradientColor1 & 0xFFFFFF;
            it.gradientAngle = h.gradientAngle;
            it.gradientShift = std::isnan(h.gradientShift) ? 0.0 : std::clamp(h.gradientShift, 0.0, 1.0);
            it.color2 = h.gradientOneColor ? tinted(h.gradientColor1 & 0xFFFFFF, h.gradientTint)
                                           : (h.gradientColor2 & 0xFFFFFF);
        }
        out.push(std::move(it));
        return;
    }
    rt::Str upper = h.patternName.uppercased();
    geom::HatchPattern pattern;
    double scale = h.patternScale;
    if (upper == "_USER"_s || upper == "USER"_s) {
        double s = std::max(h.patternSpacing, 1e-9);
        if (std::isnan(h.patternSpacing)) s = 1e-9;
        pattern.name = upper;
        pattern.families.push(geom::HatchFamily{0, 0, 0, 0, s, {}});
        if (h.patternDouble) pattern.families.push(geom::HatchFamily{90, 0, 0, 0, s, {}});
        scale = 1.0;
    } else {
        std::optional<geom::HatchPattern> found = geom::findHatchPattern(h.patternName, ctx.metric);
        if (!found) return;
        pattern = *found;
    }
    double diag = x0 <= x1 && y0 <= y1 ? std::hypot(x1 - x0, y1 - y0) : 0.0;
    if (hatchDensity(pattern.families, scale, diag) > kHatchLineLimit) {
        if (ctx.fillMode) out.push(fillItem(props.opacity * kDenseHatchOpacity));
        else outlines(ctx, out, loopCoords, props);
        return;
    }
    rt::Str key = hatchLineKey(h, scale, coords, breaks);
    rt::List<double> lines;
    const HatchLineEntry* hit = ctx.hatchLineCache.find(key);
    if (hit && hit->boundary == coords) {
        lines = hit->lines;
    } else {
        lines = geom::hatchLines(loops, pattern, scale, h.patternAngle, h.originX, h.originY, h.hatchStyle);
        if (ctx.hatchLineCache.size() >= kHatchLineCacheLimit) ctx.hatchLineCache = {};
        ctx.hatchLineCache.set(key, HatchLineEntry{coords, lines});
    }
    if (lines.size() <= 3) return;
    DisplayItem it = propsItem(Stroke, props.color, props.lineweight, props.opacity);
    it.points = lines;
    for (int64_t b = 2; b < lines.size() / 2; b += 2) it.breaks.push(b);
    out.push(std::move(it));
}

// ---- gradients -----------------------------------------------------------------------------------

rt::List<rt::Str> buildGradientNames() {
    return {"LINEAR"_s, "CYLINDER"_s, "INVCYLINDER"_s, "SPHERICAL"_s, "INVSPHERICAL"_s, "HEMISPHERICAL"_s,
            "INVHEMISPHERICAL"_s, "CURVED"_s, "INVCURVED"_s};
}

rt::Str normalizeGradientName(const rt::Str& name) {
    rt::Str u = name.uppercased();
    return renderGradientNames().contains(u) ? u : "LINEAR"_s;
}

void gradientProfile(double x, rt::List<double>& positions, rt::List<double>& mix) {
    for (int i = 0; i <= 8; ++i) {
        double p = i * x / 8;
        positions.push(p);
        mix.push(x > 1e-9 ? 1 - ((x - p) / x) * ((x - p) / x) : 1.0);
    }
    for (int i = 1; i <= 8; ++i) {
        double p = x + i * (1 - x) / 8;
        positions.push(p);
        mix.push(1 - x > 1e-9 ? 1 - ((p - x) / (1 - x)) * ((p - x) / (1 - x)) : 1.0);
    }
}

GradientSpec gradientSpec(const DisplayItem& it) {
    double cs = std::cos(it.gradientAngle), sn = std::sin(it.gradientAngle);
    double minU = 0, maxU = 0, minV = 0, maxV = 0;
    if (it.points.size() >= 2) {
        minU = minV = 1e300, maxU = maxV = -1e300;
        for (int64_t i = 0; i + 1 < it.points.size(); i += 2) {
            double x = it.points[i], y = it.points[i + 1];
            double u = x * cs + y * sn, v = y * cs - x * sn;
            minU = std::min(minU, u), maxU = std::max(maxU, u), minV = std::min(minV, v), maxV = std::max(maxV, v);
        }
    }
    double midU = (minU + maxU) / 2, midV = (minV + maxV) / 2;
    double W = std::max(maxU - minU, 1e-12), H = std::max(maxV - minV, 1e-12);
    auto toDrawing = [&](double u, double v) { return std::pair<double, double>{u * cs - v * sn, u * sn + v * cs}; };
    double s = std::isnan(it.gradientShift) ? 0.0 : std::clamp(it.gradientShift, 0.0, 1.0);
    rt::Str name = normalizeGradientName(it.gradientName);
    rt::Str base = name.hasPrefix("INV"_s) ? name.slice(3, name.count()) : name;
    GradientSpec g;
    auto linear = [&](double u0, double v0, double u1, double v1) {
        auto [ax, ay] = toDrawing(u0, v0);
        auto [bx, by] = toDrawing(u1, v1);
        g.startX = ax, g.startY = ay, g.endX = bx, g.endY = by;
    };
    auto radial = [&](double cu, double cv) {
        g.radial = true;
        auto [cx, cy] = toDrawing(cu, cv);
        g.startX = cx, g.startY = cy;
        double r = 0;
        for (double u : {minU, maxU})
            for (double v : {minV, maxV}) r = std::max(r, std::hypot(u - cu, v - cv));
        g.radius = std::max(r, 1e-12);
        g.positions = {0.0, 1.0};
        g.mix = {1.0, 0.0};
    };
    if (base == "LINEAR"_s) {
        linear(minU, midV, maxU, midV);
        g.positions = {0.0, 0.5 - 0.25 * s, 1.0};
        g.mix = {0.0, 0.5, 1.0};
    } else if (base == "CYLINDER"_s) {
        linear(minU, midV, maxU, midV);
        gradientProfile(0.5 - 0.25 * s, g.positions, g.mix);
    } else if (base == "CURVED"_s) {
        linear(midU, minV, midU, maxV);
        gradientProfile(0.25 * s, g.positions, g.mix);
    } else if (base == "SPHERICAL"_s) {
        radial(midU - 0.25 * s * W, midV + 0.25 * s * H);
    } else {
        radial(midU - 0.25 * s * W, minV);
    }
    if (name.hasPrefix("INV"_s)) g.mix = g.mix.map([](double t) { return 1 - t; });
    return g;
}

int64_t gradientMix(int64_t a, int64_t b, double t) {
    t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
    int64_t out = 0;
    for (int shift : {16, 8, 0}) {
        double ca = double((a >> shift) & 0xFF), cb = double((b >> shift) & 0xFF);
        out |= int64_t(std::round((1 - t) * ca + t * cb)) << shift;
    }
    return out;
}

} // namespace zed::render
