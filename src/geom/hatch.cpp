#include "geom/hatch.hpp"

#include "geom/patdata.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <utility>
#include <vector>

namespace zed::geom {

using namespace rt::literals;

namespace {

constexpr double kInchPerMM = 1.0 / 25.4;

// A family line: at least five numbers separated by commas; nothing when any piece is not a number.
std::optional<HatchFamily> parseFamily(std::string_view text, double factor) {
    std::vector<double> numbers;
    size_t from = 0;
    while (true) {
        size_t comma = text.find(',', from);
        std::string_view piece =
            text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
        std::optional<double> v = rt::Str(piece).trimmed().toFloat();
        if (!v) return std::nullopt;
        numbers.push_back(*v);
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    if (numbers.size() < 5) return std::nullopt;
    HatchFamily f;
    f.angle = numbers[0];
    f.originX = numbers[1] * factor;
    f.originY = numbers[2] * factor;
    f.deltaX = numbers[3] * factor;
    f.deltaY = numbers[4] * factor;
    f.dashes = rt::List<double>::withCapacity(static_cast<int64_t>(numbers.size() - 5));
    for (size_t i = 5; i < numbers.size(); ++i)
        f.dashes.push(numbers[i] * factor);
    return f;
}

// Tables are read from any thread once built, so nothing inside them may be counted any more.
void freeze(rt::List<HatchPattern>& table) {
    for (int64_t i = 0; i < table.size(); ++i) {
        table.update(i, [](HatchPattern& p) {
            p.name.makeImmortal();
            p.description.makeImmortal();
            for (int64_t j = 0; j < p.families.size(); ++j)
                p.families.update(j, [](HatchFamily& f) { f.dashes.makeImmortal(); });
            p.families.makeImmortal();
        });
    }
}

rt::List<HatchPattern> buildTable(double inchFactor, double mmFactor) {
    rt::List<HatchPattern> table;
    table.push(HatchPattern{"SOLID"_s, "Solid fill"_s, {}});
    table.append(parsePatterns(gPatInch(), inchFactor));
    table.append(parsePatterns(gPatMM(), mmFactor));
    table.append(parsePatterns(gPatExtra(), 1.0));
    freeze(table);
    return table;
}

// The even-odd test of the island depth: does the polygon contain the point?
bool polygonContains(const std::vector<Point2>& poly, Point2 p) {
    bool inside = false;
    const size_t n = poly.size();
    for (size_t j = 0; j < n; ++j) {
        const Point2 a = poly[j == 0 ? n - 1 : j - 1];
        const Point2 b = poly[j];
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y);
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

// An edge placed across a family's lines: it meets the lines first..last; w is the distance across
// the lines, t the distance along them, at its two ends.
struct Span {
    int64_t first, last;
    double wa, wb, ta, tb;
};

constexpr double kMaxLines = 4'000'000.0;
constexpr size_t kMaxNumbers = 16'000'000;
constexpr int64_t kMaxDashSteps = 10'000'000;
constexpr double kMaxLineIndex = 9007199254740992.0;

} // namespace

rt::List<HatchPattern> parsePatterns(const rt::List<rt::Str>& lines, double factor) {
    rt::List<HatchPattern> result;
    std::optional<HatchPattern> current;
    for (const rt::Str& raw : lines) {
        rt::Str line = raw.trimmed();
        std::string_view text = line.view();
        if (text.empty() || text.front() == ';') continue;
        if (text.front() == '*') {
            if (current) result.push(std::move(*current));
            std::string_view body = text.substr(1);
            size_t comma = body.find(',');
            HatchPattern p;
            if (comma == std::string_view::npos) {
                p.name = rt::Str(body).trimmed().uppercased();
            } else {
                p.name = rt::Str(body.substr(0, comma)).trimmed().uppercased();
                p.description = rt::Str(body.substr(comma + 1)).trimmed();
            }
            current = std::move(p);
            continue;
        }
        std::optional<HatchFamily> family = parseFamily(text, factor);
        if (family && current) current->families.push(std::move(*family));
    }
    if (current) result.push(std::move(*current));
    return result;
}

rt::List<HatchPattern> buildPatternsInch() {
    return buildTable(1.0, kInchPerMM);
}
rt::List<HatchPattern> buildPatternsMM() {
    return buildTable(25.4, 1.0);
}

std::optional<HatchPattern> findHatchPattern(const rt::Str& name, bool metric) {
    const rt::Str wanted = name.trimmed().uppercased();
    for (const HatchPattern& p : metric ? hatchPatternsMM() : hatchPatternsInch())
        if (p.name == wanted) return p;
    return std::nullopt;
}

core::HatchData solidHatchPattern() {
    core::HatchData h;
    h.patternName = "SOLID"_s;
    h.solidFill = true;
    h.patternScale = 1.0;
    h.patternAngle = 0.0;
    h.loops = {};
    h.hatchStyle = 0;
    h.associative = false;
    h.patternSpacing = 1.0;
    h.patternDouble = false;
    h.originX = 0.0;
    h.originY = 0.0;
    h.gradientName = ""_s;
    h.gradientColor1 = 0x0000FF;
    h.gradientColor2 = 0xFFFF00;
    h.gradientAngle = 0.0;
    h.gradientShift = 0.0;
    h.gradientOneColor = false;
    h.gradientTint = 0.0;
    return h;
}

rt::List<double> hatchLines(const rt::List<rt::List<Point2>>& loops, const HatchPattern& pattern,
                            double scale, double angle, double originX, double originY, int64_t style) {
    if (pattern.families.empty() || scale == 0.0 || std::isnan(scale)) return {};
    const double s = std::fabs(scale);

    std::vector<std::vector<Point2>> polys;
    for (const rt::List<Point2>& loop : loops)
        if (loop.size() >= 3) polys.emplace_back(loop.begin(), loop.end());
    if (polys.empty()) return {};

    if (style == 1 || style == 2) {
        std::vector<std::vector<Point2>> kept;
        for (size_t i = 0; i < polys.size(); ++i) {
            const Point2 test{(polys[i][0].x + polys[i][1].x) / 2, (polys[i][0].y + polys[i][1].y) / 2};
            int64_t depth = 0;
            for (size_t j = 0; j < polys.size(); ++j)
                if (j != i && polygonContains(polys[j], test)) ++depth;
            if (depth == 0 || (style == 1 && depth == 1)) kept.push_back(polys[i]);
        }
        polys = std::move(kept);
    }

    std::vector<std::pair<Point2, Point2>> edges;
    Box box;
    for (const std::vector<Point2>& poly : polys) {
        for (size_t i = 0; i < poly.size(); ++i) {
            edges.emplace_back(poly[i], poly[(i + 1) % poly.size()]);
            const Point2 p = poly[i];
            if (!std::isnan(p.x)) box.minX = std::min(box.minX, p.x), box.maxX = std::max(box.maxX, p.x);
            if (!std::isnan(p.y)) box.minY = std::min(box.minY, p.y), box.maxY = std::max(box.maxY, p.y);
        }
    }

    std::vector<double> out;
    const double ca = std::cos(angle), sa = std::sin(angle);
    for (const HatchFamily& family : pattern.families) {
        const double phi = family.angle * std::numbers::pi / 180.0 + angle;
        const Point2 u{std::cos(phi), std::sin(phi)};
        const Point2 n{-u.y, u.x};
        const double fx = family.originX * s, fy = family.originY * s;
        const Point2 base{originX + ca * fx - sa * fy, originY + sa * fx + ca * fy};
        const double g = std::fabs(family.deltaY * s);
        const double dx = family.deltaX * s;
        if (!(g >= 1e-300)) continue;
        std::vector<double> dashes;
        double period = 0.0;
        for (double d : family.dashes) {
            dashes.push_back(d * s);
            period += std::fabs(d * s);
        }
        auto across = [&](Point2 p) { return (p.x - base.x) * n.x + (p.y - base.y) * n.y; };
        auto along = [&](Point2 p) { return (p.x - base.x) * u.x + (p.y - base.y) * u.y; };

        const double corners[4] = {across({box.minX, box.minY}), across({box.maxX, box.minY}),
                                   across({box.minX, box.maxY}), across({box.maxX, box.maxY})};
        const double wmin = *std::min_element(corners, corners + 4);
        const double wmax = *std::max_element(corners, corners + 4);
        const double kLoReal = std::ceil(wmin / g), kHiReal = std::floor(wmax / g);
        if (kHiReal - kLoReal + 1 > kMaxLines) return {};
        if (!(kHiReal >= kLoReal)) continue; // also when the box is not finite
        // Line numbers beyond 2^53 cannot be told apart in doubles: such a family draws nothing.
        if (std::fabs(kLoReal) > kMaxLineIndex || std::fabs(kHiReal) > kMaxLineIndex) continue;

        // Each edge crosses the lines first..last. The lines are swept in order with the edges that
        // span them, so only one line's crossings are held at a time: the output limit, not the
        // number of crossings, bounds what is kept.
        std::vector<Span> spans;
        for (const auto& [a, b] : edges) {
            const double wa = across(a), wb = across(b);
            const double ta = along(a), tb = along(b);
            // An edge with a coordinate that is not finite cannot be placed on any line.
            if (!std::isfinite(wa) || !std::isfinite(wb) || !std::isfinite(ta) || !std::isfinite(tb))
                continue;
            if (wa == wb) continue;
            const int64_t first =
                static_cast<int64_t>(std::clamp(std::ceil(std::min(wa, wb) / g), kLoReal, kHiReal + 1));
            const int64_t last =
                static_cast<int64_t>(std::clamp(std::ceil(std::max(wa, wb) / g) - 1, kLoReal - 1, kHiReal));
            if (first <= last) spans.push_back({first, last, wa, wb, ta, tb});
        }
        std::sort(spans.begin(), spans.end(), [](const Span& x, const Span& y) { return x.first < y.first; });

        auto emit = [&](int64_t k, double a, double b) {
            const double kg = static_cast<double>(k) * g;
            const Point2 L{base.x + kg * n.x, base.y + kg * n.y};
            out.push_back(L.x + a * u.x);
            out.push_back(L.y + a * u.y);
            out.push_back(L.x + b * u.x);
            out.push_back(L.y + b * u.y);
        };

        std::vector<const Span*> active;
        std::vector<double> crossings;
        size_t next = 0;
        int64_t k = spans.empty() ? 0 : spans.front().first;
        while (next < spans.size() || !active.empty()) {
            // With no edge on the way, jump to the next line that one reaches.
            if (active.empty()) k = std::max(k, spans[next].first);
            while (next < spans.size() && spans[next].first <= k)
                active.push_back(&spans[next++]);
            crossings.clear();
            const double w = static_cast<double>(k) * g;
            for (size_t e = 0; e < active.size();) {
                const Span& sp = *active[e];
                if ((sp.wa > w) != (sp.wb > w))
                    crossings.push_back(sp.ta + (w - sp.wa) * (sp.tb - sp.ta) / (sp.wb - sp.wa));
                if (sp.last <= k) {
                    active[e] = active.back();
                    active.pop_back();
                } else {
                    ++e;
                }
            }
            std::sort(crossings.begin(), crossings.end());
            for (size_t c = 0; c + 1 < crossings.size(); c += 2) {
                const double t0 = crossings[c], t1 = crossings[c + 1];
                if (!(t0 < t1)) continue;
                if (dashes.empty() || !(period > 0.0)) {
                    emit(k, t0, t1);
                } else {
                    const double shift = (family.deltaY * s > 0 ? 1.0 : -1.0) * static_cast<double>(k) * dx;
                    double p = std::floor((t0 - shift) / period) * period + shift;
                    size_t d = 0;
                    for (int64_t step = 0; p <= t1 && step < kMaxDashSteps; ++step) {
                        const double len = dashes[d];
                        if (len > 0) {
                            const double a = std::max(t0, p), b = std::min(t1, p + len);
                            if (a < b) emit(k, a, b);
                        } else if (len == 0) {
                            if (p >= t0) emit(k, p, p);
                        }
                        p += std::fabs(len);
                        d = d + 1 == dashes.size() ? 0 : d + 1;
                        // The output only grows, so passing the limit here already decides the result.
                        if (out.size() > kMaxNumbers) return {};
                    }
                }
                if (out.size() > kMaxNumbers) return {};
            }
            ++k;
        }
    }

    rt::List<double> result = rt::List<double>::withCapacity(static_cast<int64_t>(out.size()));
    for (double v : out)
        result.push(v);
    return result;
}

} // namespace zed::geom
