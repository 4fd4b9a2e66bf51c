#include "annot/mtext7.hpp"

#include "rt/module_const.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace zed::annot {

using namespace rt::literals;

namespace {

rt::Str makeColumnsKey() {
    return "_mtcolumns"_s;
}
constinit rt::ModuleConst<rt::Str> cColumnsKey{"annot.mtextColumnsKey", &makeColumnsKey};

// Fixed-point text with the value moved away from zero by a hair first, so that a value just
// below a rounding boundary (2.4999999999) writes as its intended figure; "-0.00" loses its sign.
// (The number formatting of the dimension code does the same; this is its one use here.)
std::string fixedText(double value, int64_t decimals) {
    decimals = std::clamp<int64_t>(decimals, 0, 15);
    double nudged = value + std::copysign(std::fabs(value) * 1e-12 + 1e-13, value);
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(decimals), nudged);
    std::string s(buf);
    if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

std::string withoutTrailingZeros(std::string s) {
    if (s.find('.') == std::string::npos) return s;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

geom::Point2 place(double x, double y, double ix, double iy, double r) {
    const double c = std::cos(r), s = std::sin(r);
    return {ix + x * c - y * s, iy + x * s + y * c};
}

MTextPiece placed(MTextPiece p, double ix, double iy, double r) {
    geom::Point2 q = place(p.x, p.y, ix, iy, r);
    p.x = q.x;
    p.y = q.y;
    p.rotation = r;
    return p;
}

// No layout holds more columns than lines; a stored count is never trusted beyond this either.
constexpr int64_t kMaxColumns = 100000;

} // namespace

const rt::Str& mtextColumnsKey() {
    return cColumnsKey();
}

MTextColumns mtextColumns(const core::Entity& entity) {
    MTextColumns c;
    const core::MTextData* m = core::payloadIf<core::MTextData>(entity);
    if (!m) return c;
    if (m->columnType == 1 || m->columnType == 2) {
        c.type = m->columnType;
        c.count = m->columnCount >= 2 ? m->columnCount : 1;
        c.width = m->columnWidth;
        c.gutter = m->columnGutter;
        c.autoHeight = m->columnAutoHeight;
        c.flowReversed = m->columnFlowReversed;
        if (c.type == 2 && !c.autoHeight)
            c.heights = m->columnHeights;
        else if (m->definedHeight > 0)
            c.heights = {m->definedHeight};
        else if (!m->columnHeights.empty())
            c.heights = {m->columnHeights[0]};
        return c;
    }
    const rt::Str* text = entity.xdata.find(mtextColumnsKey());
    if (!text) return c;
    rt::List<rt::Str> f = text->split(";"_s);
    auto field = [&](int64_t i) { return i < f.size() ? std::optional<rt::Str>(f[i].trimmed()) : std::nullopt; };
    if (auto v = field(0)) c.type = v->toInt().value_or(0);
    if (auto v = field(1)) {
        int64_t n = v->toInt().value_or(1);
        c.count = n >= 2 ? n : 1;
    }
    auto number = [](const rt::Str& s) {
        std::optional<double> d = s.toFloat();
        return d && std::isfinite(*d) ? *d : 0.0;
    };
    if (auto v = field(2)) c.width = number(*v);
    if (auto v = field(3)) c.gutter = number(*v);
    if (auto v = field(4))
        for (const rt::Str& part : v->split(","_s)) {
            std::optional<double> d = part.trimmed().toFloat();
            if (d && std::isfinite(*d)) c.heights.push(*d);
        }
    if (auto v = field(5)) c.autoHeight = v->view() != "0";
    if (auto v = field(6)) c.flowReversed = v->view() == "1";
    return c;
}

core::Entity setMtextColumns(core::Entity entity, int64_t type, int64_t count, double width, double gutter,
                             const rt::List<double>& heights, bool autoHeight, bool flowReversed) {
    entity.xdata.remove(mtextColumnsKey());
    if (!core::payloadIf<core::MTextData>(entity)) return entity;
    core::MTextData& m = core::payloadMut<core::MTextData>(entity);
    m.columnType = type == 1 || type == 2 ? type : 0;
    m.columnCount = count >= 2 ? count : 1;
    m.columnWidth = width;
    m.columnGutter = gutter;
    m.columnAutoHeight = autoHeight;
    m.columnFlowReversed = flowReversed;
    if (type == 2 && !autoHeight) {
        m.columnHeights = heights;
        m.definedHeight = 0;
    } else {
        m.definedHeight = heights.empty() ? 0.0 : heights[0];
        m.columnHeights = {};
    }
    return entity;
}

MTextColumns scaleColumns(const MTextColumns& columns, double factor) {
    const double f = std::fabs(factor);
    MTextColumns c = columns;
    c.width *= f;
    c.gutter *= f;
    c.heights = {};
    for (double h : columns.heights) c.heights.push(h * f);
    return c;
}

double columnHeight(const MTextColumns& columns, int64_t k) {
    if (columns.heights.empty()) return 0.0;
    if (columns.type == 2 && !columns.autoHeight)
        return columns.heights[std::clamp<int64_t>(k, 0, columns.heights.size() - 1)];
    return columns.heights[0];
}

MTextColumnLayout layoutColumns(const core::Drawing& drawing, const core::MTextData& payload,
                                const MTextColumns& columns, const shx::ShxFontMap* shxFonts) {
    const double cw = columns.width > 0 ? columns.width : payload.refWidth;
    core::MTextData single = payload;
    single.refWidth = cw;
    single.attachment = 1;
    const MTextBlock block = layoutMtext(drawing, single, shxFonts);
    const int64_t n = block.lineBaselines.size();
    MTextColumnLayout out;
    if (n == 0) return out;
    const rt::List<double>& b = block.lineBaselines;
    const rt::List<double>& h = block.lineHeights;
    const double depth = -b[n - 1];
    const double balanced = depth / static_cast<double>(std::max<int64_t>(columns.count, 1));

    std::vector<int64_t> lineColumn(static_cast<size_t>(n));
    std::vector<double> lineShift(static_cast<size_t>(n));
    std::vector<double> used{0.0};
    int64_t k = 0;
    double T = b[0] + h[0];
    for (int64_t s = 0; s < n; ++s) {
        const double limitSet = columnHeight(columns, k);
        const double limit = limitSet > 0 ? limitSet : balanced;
        const bool mayAdvance = columns.type == 1 ? k < columns.count - 1 : k < kMaxColumns;
        const double top = b[s] + h[s];
        if (s > 0) {
            const double u = T - b[s];
            if (mayAdvance && (block.columnBreaks[s - 1] || (u > limit * 1.000001 && top != T))) {
                ++k;
                T = top;
                used.push_back(0.0);
            }
        }
        lineColumn[static_cast<size_t>(s)] = k;
        lineShift[static_cast<size_t>(s)] = -T;
        used[static_cast<size_t>(k)] = std::max(used[static_cast<size_t>(k)], T - b[s]);
    }
    const int64_t count = k + 1;
    double height = 0;
    std::vector<double> heights(static_cast<size_t>(count));
    for (int64_t j = 0; j < count; ++j) {
        const double set = columnHeight(columns, j);
        heights[static_cast<size_t>(j)] = std::max(used[static_cast<size_t>(j)], set > 0 ? set : balanced);
        height = std::max(height, heights[static_cast<size_t>(j)]);
    }
    const double g = std::max(columns.gutter, 0.0);
    const double total = static_cast<double>(count) * cw + static_cast<double>(count - 1) * g;
    const int64_t a = payload.attachment >= 1 && payload.attachment <= 9 ? payload.attachment : 1;
    const int64_t col = (a - 1) % 3, row = (a - 1) / 3;
    const double left = col == 0 ? 0 : col == 1 ? -total / 2 : -total;
    const double top = row == 0 ? 0 : row == 1 ? height / 2 : height;
    for (int64_t i = 0; i < block.pieces.size(); ++i) {
        const int64_t line = std::clamp<int64_t>(block.pieceLines[i], 0, n - 1);
        int64_t c = lineColumn[static_cast<size_t>(line)];
        if (columns.flowReversed) c = count - 1 - c;
        MTextPiece p = block.pieces[i];
        p.x += left + static_cast<double>(c) * (cw + g);
        p.y += lineShift[static_cast<size_t>(line)] + top;
        out.pieces.push(std::move(p));
    }
    for (int64_t j = 0; j < count; ++j) {
        const int64_t c = columns.flowReversed ? count - 1 - j : j;
        out.frames.push(MTextColumnFrame{left + static_cast<double>(c) * (cw + g), top, cw,
                                         heights[static_cast<size_t>(j)]});
    }
    out.left = left;
    out.top = top;
    out.width = total;
    out.height = height;
    return out;
}

rt::List<MTextPiece> mtextEntityPieces(const core::Drawing& drawing, const core::Entity& entity,
                                       const shx::ShxFontMap* shxFonts) {
    const core::MTextData* m = core::payloadIf<core::MTextData>(entity);
    if (!m) return {};
    const MTextColumns c = mtextColumns(entity);
    if (c.type != 1 && c.type != 2) {
        rt::List<MTextPiece> out;
        for (const MTextPiece& p : layoutMtext(drawing, *m, shxFonts).pieces)
            out.push(placed(p, m->x, m->y, m->rotation));
        return out;
    }
    rt::List<MTextPiece> out;
    for (const MTextPiece& p : layoutColumns(drawing, *m, c, shxFonts).pieces) out.push(placed(p, m->x, m->y, m->rotation));
    return out;
}

rt::List<MTextPiece> mtextPieces(const core::Drawing& drawing, const core::MTextData& payload,
                                 const shx::ShxFontMap* shxFonts) {
    // An entity with the default properties carries the payload to the column route.
    core::Entity e;
    core::setPayload(e, payload);
    return mtextEntityPieces(drawing, e, shxFonts);
}

rt::List<geom::Point2> mtextEntityCorners(const core::Drawing& drawing, const core::Entity& entity,
                                          const core::MTextData& payload, const shx::ShxFontMap* shxFonts) {
    const MTextColumns c = mtextColumns(entity);
    double l, t, w, d;
    if (c.type == 1 || c.type == 2) {
        MTextColumnLayout cl = layoutColumns(drawing, payload, c, shxFonts);
        l = cl.left, t = cl.top, w = cl.width, d = cl.height;
    } else {
        MTextBlock b = layoutMtext(drawing, payload, shxFonts);
        l = b.xOffset, t = b.yOffset, w = b.width, d = b.depth;
    }
    const double ix = payload.x, iy = payload.y, r = payload.rotation;
    return {place(l, t, ix, iy, r), place(l + w, t, ix, iy, r), place(l + w, t - d, ix, iy, r),
            place(l, t - d, ix, iy, r)};
}

rt::List<geom::Point2> mtextCorners(const core::Drawing& drawing, const core::MTextData& payload,
                                    const shx::ShxFontMap* shxFonts) {
    core::Entity e;
    core::setPayload(e, payload);
    return mtextEntityCorners(drawing, e, payload, shxFonts);
}

rt::Str mtextHeightCodes(const rt::Str& contents, double factor) {
    std::string_view v = contents.view();
    if ((v.find("\\H") == std::string_view::npos && v.find("\\h") == std::string_view::npos) ||
        std::fabs(factor - 1) < 1e-12)
        return contents;
    std::string out;
    size_t i = 0;
    while (i < v.size()) {
        if (v[i] == '\\' && i + 1 < v.size() && v[i + 1] == '\\') {
            out += "\\\\";
            i += 2;
            continue;
        }
        if (v[i] == '\\' && i + 1 < v.size() && (v[i + 1] == 'H' || v[i + 1] == 'h')) {
            size_t semi = v.find(';', i + 2);
            if (semi != std::string_view::npos) {
                ScaleValue s = parseScaleValue(rt::Str(v.substr(i + 2, semi - i - 2)));
                if (s.ok && !s.relative && s.value > 0) {
                    out.push_back('\\');
                    out.push_back(v[i + 1]);
                    out += withoutTrailingZeros(fixedText(s.value * factor, 6));
                    out.push_back(';');
                    i = semi + 1;
                    continue;
                }
            }
            out.push_back('\\');
            ++i;
            continue;
        }
        out.push_back(v[i]);
        ++i;
    }
    return rt::Str(out);
}

} // namespace zed::annot
