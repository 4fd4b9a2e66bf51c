// The painter and its stroke batches. Strokes and point symbols are filed into batches keyed by
// how they look (colour, opacity, width, kind) and each batch is stroked as a few large paths at a
// flush; a flush happens before a fill (so the fill covers the strokes painted before it), when
// the clip changes, and at the end.
#include "render/paint.hpp"

#include "render/build.hpp"
#include "render/text.hpp"
#include "render/hatch.hpp"
#include "ui/paint/canvas.hpp"
#include "ui/paint/render.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zed::render {

// ---- colours and widths -------------------------------------------------------------------------

double luminance(int64_t rgb) {
    double r = double((rgb >> 16) & 0xFF), g = double((rgb >> 8) & 0xFF), b = double(rgb & 0xFF);
    return (0.299 * r + 0.587 * g + 0.114 * b) / 255.0;
}

int64_t contrastColor(int64_t background) {
    double l = luminance(background);
    return (l >= 0.5 || std::isnan(l)) ? 0x000000 : 0xFFFFFF;
}

int64_t paintColor(int64_t color, const PaintSurface& s) {
    if (s.colorMode == Monochrome) return contrastColor(s.background);
    int64_t c = color < 0 ? contrastColor(s.background) : (color & 0xFFFFFF);
    if (s.plotMode && ((c >> 16) & 0xFF) >= 0xF1 && ((c >> 8) & 0xFF) >= 0xF1 && (c & 0xFF) >= 0xF1) c = 0;
    if (s.colorMode == Grayscale) {
        int64_t g = int64_t(std::lround(luminance(c) * 255.0));
        c = (g << 16) | (g << 8) | g;
    }
    return c;
}

double strokeWidth(int64_t w, const PaintSurface& s) {
    if (s.plotMode) {
        double scale = std::max(s.plotLineweightScale, 0.0);
        double mm;
        if (s.showLineweights)
            mm = w < 1 ? 0.05 : std::max(double(w) / 100.0 * scale, 0.05);
        else
            mm = std::max(0.25 * scale, 0.05);
        return mm * 72.0 / 25.4;
    }
    if (s.showLineweights && !s.fastMode && w >= 26)
        return std::max(s.baseLineWidth, double(w) / 100.0 * s.pixelsPerMm);
    return s.baseLineWidth;
}

namespace {

enum BatchKind : int64_t { PlainStroke = 0, SelectedStroke = 1, PointSymbol = 2, GreekLine = 3 };

struct BatchStyle {
    int64_t color = 0;
    double opacity = 1;
    double width = 1;
    int64_t kind = PlainStroke;
};

struct StrokeBatches {
    bool thinDense = true;
    std::unordered_map<int64_t, int64_t> keyIndex;
    std::vector<BatchStyle> styles;
    std::vector<std::vector<int64_t>> members;
    int64_t lastKey = -1;
    int64_t lastIndex = 0;
};

int64_t batchKey(int64_t rgb, double opacity, double width, int64_t kind) {
    double a = std::isnan(opacity) ? 0 : std::clamp(std::round(opacity * 100), 0.0, 100.0);
    double w = std::isnan(width) ? 0 : std::clamp(std::round(width * 16), 0.0, 4095.0);
    return (rgb & 0xFFFFFF) * (int64_t(1) << 21) + int64_t(a) * (int64_t(1) << 14) + int64_t(w) * 4 + kind;
}

void batchAdd(StrokeBatches& b, int64_t key, int64_t color, double opacity, double width, int64_t kind,
              int64_t entity, int64_t item) {
    if (key != b.lastKey) {
        auto it = b.keyIndex.find(key);
        int64_t index;
        if (it == b.keyIndex.end()) {
            index = int64_t(b.styles.size());
            b.keyIndex.emplace(key, index);
            b.styles.push_back({color, opacity, width, kind});
            b.members.emplace_back();
        } else {
            index = it->second;
        }
        b.lastKey = key;
        b.lastIndex = index;
    }
    auto& m = b.members[size_t(b.lastIndex)];
    m.push_back(entity);
    m.push_back(item);
}

ui::CanvasColor canvasColor(int64_t rgb, double opacity) {
    int64_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, bl = rgb & 0xFF;
    if (opacity >= 0.999) return ui::CanvasColor::rgb(r, g, bl);
    return ui::CanvasColor::rgba(r, g, bl, std::max(opacity, 0.0));
}

void strokeBatchPath(const BatchStyle& st, PaintStats& stats) {
    static const rt::List<double> kSelectedDash{6.0, 4.0};
    ui::ui_canvas_stroke_path(canvasColor(st.color, st.opacity), st.width,
                              st.kind == SelectedStroke ? kSelectedDash : rt::List<double>{});
    stats.drawCalls += 1;
}

struct Painting {
    const DisplayList& list;
    const PaintArgs& args;
    PaintSurface surface;
    PaintStats stats;
    StrokeBatches batches;
    double halfPixel = 0.5;
    double pointSize = 1;
    double scale = 1;
    TextMetricsCache textMetrics; // per painting: faces measured once
};

void addSegment(double x0, double y0, double x1, double y1, double halfPixel) {
    ui::ui_canvas_move_to(x0, y0);
    if (x0 == x1 && y0 == y1)
        ui::ui_canvas_line_to(x0 + halfPixel, y0);
    else
        ui::ui_canvas_line_to(x1, y1);
}

void addRun(const double* p, int64_t from, int64_t to, bool closed, double halfPixel) {
    int64_t n = to - from;
    if (n < 2) return;
    if (n == 2) return addSegment(p[2 * from], p[2 * from + 1], p[2 * from + 2], p[2 * from + 3], halfPixel);
    ui::ui_canvas_move_to(p[2 * from], p[2 * from + 1]);
    for (int64_t i = from + 1; i < to; ++i) ui::ui_canvas_line_to(p[2 * i], p[2 * i + 1]);
    if (closed) ui::ui_canvas_close_path();
}

void flushBatches(Painting& pt) {
    StrokeBatches& b = pt.batches;
    double sc2 = pt.scale * pt.scale;
    for (size_t bi = 0; bi < b.styles.size(); ++bi) {
        const BatchStyle& st = b.styles[bi];
        const auto& mem = b.members[bi];
        ui::ui_canvas_begin_path();
        int64_t n = 0;
        double ux0 = 0, uy0 = 0, ux1 = 0, uy1 = 0;
        auto strokeNow = [&] {
            strokeBatchPath(st, pt.stats);
            ui::ui_canvas_begin_path();
            n = 0;
        };
        for (size_t m = 0; m + 1 < mem.size(); m += 2) {
            const EntityDisplay& ed = pt.list.entities[mem[m]];
            int64_t ii = mem[m + 1];
            const DisplayItem& it = ed.items[ii];
            double bx0 = ed.itemBounds[4 * ii], by0 = ed.itemBounds[4 * ii + 1];
            double bx1 = ed.itemBounds[4 * ii + 2], by1 = ed.itemBounds[4 * ii + 3];
            const double* p = it.points.begin();
            int64_t vertices = it.points.size() / 2;
            if (st.kind == PointSymbol) {
                double x = it.x, y = it.y, q = pt.pointSize / 2;
                int64_t mode = pt.list.pdmode;
                switch (mode & 7) {
                case 0:
                    addSegment(x, y, x, y, pt.halfPixel);
                    break;
                case 2:
                    addSegment(x - q, y, x + q, y, pt.halfPixel);
                    addSegment(x, y - q, x, y + q, pt.halfPixel);
                    break;
                case 3:
                    addSegment(x - q, y - q, x + q, y + q, pt.halfPixel);
                    addSegment(x - q, y + q, x + q, y - q, pt.halfPixel);
                    break;
                case 4:
                    addSegment(x, y, x, y + q, pt.halfPixel);
                    break;
                default:
                    break;
                }
                if (mode & 32) {
                    ui::ui_canvas_move_to(x + q, y);
                    ui::ui_canvas_add_arc(x, y, q, 0, 2 * M_PI);
                }
                if (mode & 64) {
                    rt::List<double> sq{x - q, y - q, x + q, y - q, x + q, y + q, x - q, y + q};
                    ui::ui_canvas_add_polyline(sq, true);
                }
            } else if (st.kind == GreekLine) {
                if (it.kind == Text && it.points.size() == 8) {
                    addSegment((p[0] + p[6]) / 2, (p[1] + p[7]) / 2, (p[2] + p[4]) / 2, (p[3] + p[5]) / 2,
                               pt.halfPixel);
                } else {
                    double cx = (bx0 + bx1) / 2, cy = (by0 + by1) / 2;
                    double c = std::cos(it.rotation), s = std::sin(it.rotation);
                    double h = 1e300;
                    if (std::fabs(c) > 1e-12) h = std::min(h, (bx1 - bx0) / 2 / std::fabs(c));
                    if (std::fabs(s) > 1e-12) h = std::min(h, (by1 - by0) / 2 / std::fabs(s));
                    if (h > 1e299) h = 0;
                    addSegment(cx - h * c, cy - h * s, cx + h * c, cy + h * s, pt.halfPixel);
                }
            } else if (it.breaks.empty()) {
                if (it.points.size() == 4)
                    addSegment(p[0], p[1], p[2], p[3], pt.halfPixel);
                else if (vertices >= 2)
                    ui::ui_canvas_add_polyline(it.points, it.closed);
            } else {
                int64_t entries = it.breaks.size();
                double area = (bx1 - bx0) * (by1 - by0) * sc2;
                bool dense = entries > 8 && double(entries + 1) * 400 > area;
                if (dense && n > 0) strokeNow();
                int64_t stride = 1;
                if (dense && b.thinDense) {
                    double wh = ((bx1 - bx0) + (by1 - by0)) * pt.scale;
                    double s = std::trunc(double(entries + 1) / std::max(1.0, std::max(wh, area)));
                    stride = s < 2 ? 1 : int64_t(std::min(s, 1e18));
                }
                for (int64_t k = 0; k <= entries; ++k) {
                    if (k % stride != 0) continue;
                    int64_t from = k == 0 ? 0 : it.breaks[k - 1];
                    int64_t to = k < entries ? it.breaks[k] : vertices;
                    from = std::clamp<int64_t>(from, 0, vertices);
                    to = std::clamp<int64_t>(to, from, vertices);
                    if (to - from < 2) continue;
                    addRun(p, from, to, false, pt.halfPixel);
                    n += 1;
                    if (dense && n > 1) strokeNow();
                }
                if (dense) {
                    if (n > 0) strokeBatchPath(st, pt.stats);
                    ui::ui_canvas_begin_path();
                    n = 0;
                }
                continue;
            }
            n += 1;
            if (n == 1) {
                ux0 = bx0, uy0 = by0, ux1 = bx1, uy1 = by1;
            } else {
                ux0 = std::min(ux0, bx0), uy0 = std::min(uy0, by0);
                ux1 = std::max(ux1, bx1), uy1 = std::max(uy1, by1);
            }
            if (n > 1 && (n >= 4096 || double(n) * 400 > (ux1 - ux0) * (uy1 - uy0) * sc2)) strokeNow();
        }
        if (n > 0) strokeBatchPath(st, pt.stats);
    }
    b.keyIndex.clear();
    b.styles.clear();
    b.members.clear();
    b.lastKey = -1;
    b.lastIndex = 0;
}

bool visible(const double* box, double vx0, double vy0, double vx1, double vy1) {
    return box[2] >= vx0 && box[0] <= vx1 && box[3] >= vy0 && box[1] <= vy1;
}

void addRings(const DisplayItem& it) {
    int64_t vertices = it.points.size() / 2;
    const double* p = it.points.begin();
    if (it.breaks.empty()) return addRun(p, 0, vertices, true, 0);
    int64_t from = 0;
    for (int64_t k = 0; k <= it.breaks.size(); ++k) {
        int64_t to = k < it.breaks.size() ? std::clamp<int64_t>(it.breaks[k], from, vertices) : vertices;
        if (to - from >= 2) {
            ui::ui_canvas_move_to(p[2 * from], p[2 * from + 1]);
            for (int64_t i = from + 1; i < to; ++i) ui::ui_canvas_line_to(p[2 * i], p[2 * i + 1]);
            ui::ui_canvas_close_path();
        }
        from = to;
    }
}

// A gradient fill of the current path: its two colours (low 24 bits, greyed in the grey modes),
// one blended colour in fast mode.
void paintGradient(const DisplayItem& it, double opacity, const PaintSurface& surface, PaintStats& stats) {
    int64_t a = it.color & 0xFFFFFF, b = it.color2 & 0xFFFFFF;
    if (surface.colorMode != Normal) {
        auto grey = [](int64_t c) {
            int64_t g = int64_t(std::lround(luminance(c) * 255.0));
            return (g << 16) | (g << 8) | g;
        };
        a = grey(a), b = grey(b);
    }
    if (surface.fastMode) {
        ui::ui_canvas_fill_path(canvasColor(gradientMix(a, b, 0.5), opacity), true);
        stats.drawCalls += 1;
        return;
    }
    GradientSpec g = gradientSpec(it);
    rt::List<ui::CanvasColor> colors;
    for (double t : g.mix) colors.push(canvasColor(gradientMix(a, b, t), opacity));
    if (g.radial)
        ui::ui_canvas_fill_radial_gradient(g.startX, g.startY, g.radius, colors, g.positions, true);
    else
        ui::ui_canvas_fill_linear_gradient(g.startX, g.startY, g.endX, g.endY, colors, g.positions, true);
    stats.drawCalls += 1;
}

// An image item's prepared pixels over its four corners, cut by its clip polygon.
void paintImage(const DisplayList& list, const DisplayItem& it, PaintStats& stats) {
    const DecodedImage* img = it.text.empty() ? nullptr : list.imageCache.find(it.text);
    if (!img || img->width < 1 || img->height < 1 || it.points.size() < 8) {
        stats.itemsSkipped += 1;
        return;
    }
    const double* p = it.points.begin();
    double ux = p[2] - p[0], uy = p[3] - p[1], vx = p[6] - p[0], vy = p[7] - p[1];
    double w = std::hypot(ux, uy), h = std::hypot(vx, vy);
    if (!(w > 0) || !(h > 0) || !std::isfinite(w + h)) {
        stats.itemsSkipped += 1;
        return;
    }
    ui::ui_canvas_save();
    if (!it.breaks.empty() && it.points.size() >= 14) {
        ui::ui_canvas_begin_path();
        if (it.clipInverted) {
            double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
            for (int64_t i = 0; i + 1 < it.points.size(); i += 2)
                x0 = std::min(x0, p[i]), y0 = std::min(y0, p[i + 1]), x1 = std::max(x1, p[i]), y1 = std::max(y1, p[i + 1]);
            ui::ui_canvas_add_polyline({x0 - 1, y0 - 1, x1 + 1, y0 - 1, x1 + 1, y1 + 1, x0 - 1, y1 + 1}, true);
        }
        ui::ui_canvas_add_polyline(it.points.slice(8, it.points.size()), true);
        ui::ui_canvas_clip_path(true);
    }
    // The top-left corner is p3; rows run along u, and down the picture is against v.
    ui::ui_canvas_translate(p[6], p[7]);
    ui::ui_canvas_rotate(std::atan2(uy, ux));
    ui::ui_canvas_scale_xy(1, ux * vy - uy * vx >= 0 ? -1 : 1);
    ui::ui_canvas_pixels(img->pixels, img->width, img->height, 0, 0, w, h, it.opacity);
    ui::ui_canvas_restore();
    stats.drawCalls += 1;
    stats.itemsPainted += 1;
}

// The entities whose boxes meet the view, in painting order: through the culling grid when the
// view shows at most 35 % of the extents, else by a scan of the draw order.
std::vector<int64_t> visibleEntities(const DisplayList& list, double vx0, double vy0, double vx1, double vy1) {
    std::vector<int64_t> out;
    auto entityVisible = [&](int64_t k) {
        if (k < 0 || k >= list.entities.size()) return false;
        const EntityDisplay& e = list.entities[k];
        double box[4] = {e.minX, e.minY, e.maxX, e.maxY};
        return !e.items.empty() && visible(box, vx0, vy0, vx1, vy1);
    };
    bool scan = list.gridColumns == 0;
    if (!scan && list.extMinX <= list.extMaxX && list.extMinY <= list.extMaxY) {
        double ew = std::max(list.extMaxX - list.extMinX, 1e-12), eh = std::max(list.extMaxY - list.extMinY, 1e-12);
        double iw = std::max(0.0, std::min(vx1, list.extMaxX) - std::max(vx0, list.extMinX));
        double ih = std::max(0.0, std::min(vy1, list.extMaxY) - std::max(vy0, list.extMinY));
        if (iw * ih > 0.35 * ew * eh) scan = true;
    }
    if (scan) {
        for (int64_t k : list.drawOrder)
            if (entityVisible(k)) out.push_back(k);
        return out;
    }
    std::vector<int64_t> ranks;
    auto take = [&](int64_t k) {
        if (entityVisible(k) && k < list.drawRank.size() && list.drawRank[k] >= 0) ranks.push_back(list.drawRank[k]);
    };
    for (int64_t k : list.gridLoose) take(k);
    auto cellRange = [](double lo, double hi, double origin, double size, int64_t count) {
        double a = std::clamp(std::floor((lo - origin) / size), -1e9, 1e9) - 5;
        double b = std::clamp(std::floor((hi - origin) / size), -1e9, 1e9) + 5;
        return std::pair<int64_t, int64_t>{int64_t(std::max(a, 0.0)), int64_t(std::min(b, double(count - 1)))};
    };
    auto [c0, c1] = cellRange(vx0, vx1, list.gridOriginX, list.gridCellSize, list.gridColumns);
    auto [r0, r1] = cellRange(vy0, vy1, list.gridOriginY, list.gridCellSize, list.gridRows);
    for (int64_t r = r0; r <= r1; ++r)
        for (int64_t c = c0; c <= c1; ++c) {
            int64_t cell = c + r * list.gridColumns;
            const GridBox& gb = list.gridCellBounds[cell];
            const double box[4] = {gb.minX, gb.minY, gb.maxX, gb.maxY};
            if (!visible(box, vx0, vy0, vx1, vy1)) continue;
            for (int64_t k : list.gridCells[cell]) take(k);
        }
    std::sort(ranks.begin(), ranks.end());
    out.reserve(ranks.size());
    for (int64_t r : ranks) out.push_back(list.drawOrder[r]);
    return out;
}

} // namespace

PaintStats paint(const DisplayList& list, const PaintArgs& a) {
    auto started = std::chrono::steady_clock::now();
    Painting pt{list, a, {}, {}, {}, 0.5, 1, a.scale};
    pt.surface = PaintSurface{a.background, a.plotMode,          a.colorMode,           a.baseLineWidth,
                              a.showLineweights, a.pixelsPerMm, a.plotLineweightScale, a.fastMode};
    auto finish = [&] {
        pt.stats.millis =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        return pt.stats;
    };
    int64_t background = a.plotMode ? 0xFFFFFF : (a.background & 0xFFFFFF);
    if (a.fillBackground) ui::ui_canvas_fill_rect(0, 0, a.width, a.height, canvasColor(background, 1), 0);
    if (!(a.scale > 0) || !std::isfinite(a.scale) || list.drawOrder.empty()) return finish();

    double tiny = (a.fastMode ? 4 : 1) * a.minEntityPixels / a.scale;
    pt.halfPixel = 0.5 / a.scale;
    pt.batches.thinDense = !a.plotMode;
    if (list.pdsize > 0)
        pt.pointSize = list.pdsize;
    else if (list.pdsize < 0)
        pt.pointSize = std::fabs(list.pdsize) / 100 * a.height / a.scale;
    else
        pt.pointSize = 0.05 * a.height / a.scale;
    double vx0 = a.centerX - a.width / (2 * a.scale) - 6 / a.scale;
    double vx1 = a.centerX + a.width / (2 * a.scale) + 6 / a.scale;
    double vy0 = a.centerY - a.height / (2 * a.scale) - 6 / a.scale;
    double vy1 = a.centerY + a.height / (2 * a.scale) + 6 / a.scale;

    ui::ui_canvas_save();
    ui::ui_canvas_clip_rect(0, 0, a.width, a.height);
    ui::ui_canvas_translate(a.width / 2, a.height / 2);
    ui::ui_canvas_scale_xy(a.scale, -a.scale);
    ui::ui_canvas_translate(-a.centerX, -a.centerY);

    for (int64_t index : visibleEntities(list, vx0, vy0, vx1, vy1)) {
        const EntityDisplay& ed = list.entities[index];
        pt.stats.entitiesVisited += 1;
        if (std::max(ed.maxX - ed.minX, ed.maxY - ed.minY) < tiny && ed.items[0].kind != Point) {
            pt.stats.itemsSkipped += ed.items.size();
            continue;
        }
        bool inside = ed.minX >= vx0 && ed.maxX <= vx1 && ed.minY >= vy0 && ed.maxY <= vy1;
        bool selected = !a.selected.empty() && a.selected.contains(ed.handle);
        bool hovered = !a.hovered.empty() && a.hovered.contains(ed.handle);
        bool useHighlight = selected && a.highlightColor >= 0;
        bool marked = selected || hovered;
        int64_t activeClip = -1;
        for (int64_t i = 0; i < ed.items.size(); ++i) {
            int64_t clip = -1;
            for (int64_t r = 0; r < ed.clipRanges.size(); ++r)
                if (ed.clipRanges[r].start <= i && i < ed.clipRanges[r].end) {
                    clip = r;
                    break;
                }
            if (clip != activeClip) {
                flushBatches(pt);
                if (activeClip >= 0) ui::ui_canvas_restore();
                if (clip >= 0) {
                    const ClipRange& cr = ed.clipRanges[clip];
                    ui::ui_canvas_save();
                    ui::ui_canvas_begin_path();
                    if (cr.inverted) {
                        double x0 = ed.minX, y0 = ed.minY, x1 = ed.maxX, y1 = ed.maxY;
                        for (const auto& poly : cr.polygons)
                            for (const geom::Point2& q : poly)
                                x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x),
                                y1 = std::max(y1, q.y);
                        double grow = std::max(x1 - x0, y1 - y0) + 1;
                        ui::ui_canvas_add_polyline({x0 - grow, y0 - grow, x1 + grow, y0 - grow, x1 + grow, y1 + grow,
                                                    x0 - grow, y1 + grow},
                                                   true);
                    }
                    for (const auto& poly : cr.polygons) {
                        rt::List<double> flat;
                        for (const geom::Point2& q : poly) flat.push(q.x), flat.push(q.y);
                        ui::ui_canvas_add_polyline(flat, true);
                    }
                    ui::ui_canvas_clip_path(true);
                }
                activeClip = clip;
            }
            const double* box = ed.itemBounds.begin() + 4 * i;
            if (!inside && !visible(box, vx0, vy0, vx1, vy1)) continue;
            const DisplayItem& it = ed.items[i];
            double size = std::max(box[2] - box[0], box[3] - box[1]);
            switch (it.kind) {
            case Stroke: {
                if (size < tiny) {
                    pt.stats.itemsSkipped += 1;
                    break;
                }
                int64_t c = useHighlight ? a.highlightColor : paintColor(it.color, pt.surface);
                if (it.height > 0) {
                    // The glyph strokes of a stroke-font text: too small to read, they are left out
                    // or greeked like any text.
                    const double px = it.height * a.scale;
                    if (px < (a.fastMode ? 3 : 1) * a.minTextFactor) {
                        pt.stats.itemsSkipped += 1;
                        break;
                    }
                    if (px < (a.plotMode ? 0 : (a.fastMode ? 2.5 : 1) * a.greekPixels)) {
                        double gw = std::max(std::round(px * 0.8) * 0.5, 0.5);
                        batchAdd(pt.batches, batchKey(c, it.opacity * 0.55, gw, GreekLine), c, it.opacity * 0.55, gw,
                                 GreekLine, index, i);
                        pt.stats.itemsPainted += 1;
                        break;
                    }
                }
                double w = strokeWidth(it.lineweight, pt.surface);
                int64_t kind = PlainStroke;
                if (selected)
                    w += 0.5, kind = SelectedStroke;
                else if (hovered)
                    w += 1.5;
                batchAdd(pt.batches, batchKey(c, it.opacity, w, kind), c, it.opacity, w, kind, index, i);
                pt.stats.itemsPainted += 1;
                break;
            }
            case Point: {
                if (list.pdmode == 1) break;
                int64_t c = useHighlight ? a.highlightColor : paintColor(it.color, pt.surface);
                double w = strokeWidth(it.lineweight, pt.surface);
                if (a.plotMode) w = std::max(w, a.baseLineWidth);
                if ((list.pdmode & 7) == 0) w = std::max(2 * w, 2.0);
                if (marked) w += 1.5;
                batchAdd(pt.batches, batchKey(c, it.opacity, w, PointSymbol), c, it.opacity, w, PointSymbol, index,
                         i);
                pt.stats.itemsPainted += 1;
                break;
            }
            case Fill:
            case BackgroundFill: {
                if (size < tiny) {
                    pt.stats.itemsSkipped += 1;
                    break;
                }
                flushBatches(pt);
                int64_t c;
                double op = it.opacity;
                if (it.kind == BackgroundFill) {
                    c = background;
                } else {
                    c = paintColor(it.color, pt.surface);
                    if (selected) op /= 2;
                }
                ui::ui_canvas_begin_path();
                addRings(it);
                if (it.kind == Fill && !it.gradientName.empty()) {
                    paintGradient(it, op, pt.surface, pt.stats);
                } else {
                    ui::ui_canvas_fill_path(canvasColor(c, op), true);
                    pt.stats.drawCalls += 1;
                }
                if (marked) {
                    int64_t hc = a.highlightColor >= 0 ? a.highlightColor : c;
                    ui::ui_canvas_stroke_path(canvasColor(hc, 1), a.baseLineWidth + 0.5,
                                              selected ? rt::List<double>{6.0, 4.0} : rt::List<double>{});
                }
                pt.stats.itemsPainted += 1;
                break;
            }
            case Text: {
                const double px = it.height * a.scale;
                const double minText = (a.fastMode ? 3 : 1) * a.minTextFactor;
                const double greek = a.plotMode ? 0 : (a.fastMode ? 2.5 : 1) * a.greekPixels;
                int64_t c = useHighlight ? a.highlightColor : paintColor(it.color, pt.surface);
                if (px < minText || it.text.empty()) {
                    pt.stats.itemsSkipped += 1;
                } else if (px < greek && it.points.size() == 8) {
                    double w = std::max(std::round(px * 0.8) * 0.5, 0.5);
                    batchAdd(pt.batches, batchKey(c, it.opacity * 0.55, w, GreekLine), c, it.opacity * 0.55, w,
                             GreekLine, index, i);
                    pt.stats.itemsPainted += 1;
                } else {
                    paintTextItem(it, c, a.scale, marked, a.fastMode, a.outlineText, pt.textMetrics);
                    pt.stats.textsDrawn += 1;
                    pt.stats.itemsPainted += 1;
                }
                break;
            }
            case Image:
                flushBatches(pt);
                paintImage(list, it, pt.stats);
                break;
            default:
                // Kinds without painting of their own (none yet) are counted as skipped.
                pt.stats.itemsSkipped += 1;
                break;
            }
        }
        if (activeClip >= 0) {
            flushBatches(pt);
            ui::ui_canvas_restore();
        }
    }
    flushBatches(pt);
    ui::ui_canvas_restore();
    return finish();
}

rt::Bytes paintToRgba(const DisplayList& list, const PaintArgs& args) {
    struct Job {
        const DisplayList* list;
        const PaintArgs* args;
    } job{&list, &args};
    auto addr = reinterpret_cast<uintptr_t>(&job);
    ui::CanvasRecording rec = ui::ui_canvas_record(ui::DrawingClosure(rt::fn(addr, [](uintptr_t addr, double, double) {
                                                       const Job* j = reinterpret_cast<const Job*>(addr);
                                                       paint(*j->list, *j->args);
                                                   })),
                                                   args.width, args.height, false);
    if (!(args.width >= 1) || !(args.height >= 1) || args.width > 16384 || args.height > 16384) return {};
    return ui::ui_render_to_rgba(rec.commands, uint32_t(args.width), uint32_t(args.height),
                                 ui::Rgba8{uint8_t((args.background >> 16) & 0xFF),
                                           uint8_t((args.background >> 8) & 0xFF), uint8_t(args.background & 0xFF),
                                           255});
}

} // namespace zed::render
