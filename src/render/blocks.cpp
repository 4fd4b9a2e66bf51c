// Block references: the contents of a block definition built once per set of inherited
// properties and cached, placed per array cell by the reference's matrix, clipped by its clip
// boundary. A self-inserting block is stopped by the nesting limit, and the whole expansion of one
// top-level entity by an item budget, so that a block inserting itself k times costs at most the
// budget instead of k^16 items.
#include "annot/xclip.hpp"
#include "core/tables.hpp"
#include "geom/polygon.hpp"
#include "render/build.hpp"
#include "render/text.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zed::render {

namespace {

constexpr int64_t kMaxNesting = 16;

rt::Str numberText(double v) {
    return numberKey(v);
}

rt::Str cacheKey(const rt::Str& name, const InheritedProps& in) {
    rt::Str bar = "|"_s;
    return name.lowercased() + bar + rt::Str::of(in.color) + bar + in.linetype + bar + rt::Str::of(in.lineweight) +
           bar + numberText(in.opacity) + bar + in.layer + bar + (in.visible ? "true"_s : "false"_s) + bar +
           numberText(in.ltscaleFactor);
}

bool pointPasses(double x, double y, const rt::List<geom::Point2>& polygon, bool inverted) {
    if (polygon.size() < 3) return true;
    bool in = geom::pointInPolygon(x, y, polygon);
    return inverted ? !in : in;
}

// The parts of one open polyline that lie inside the polygon (or outside when inverted), as the
// annotation module's clipping cuts them, appended as flat coordinate lists.
void clipPolyline(const std::vector<geom::Point2>& pts, const rt::List<geom::Point2>& poly, bool inverted,
                  rt::List<rt::List<double>>& pieces) {
    rt::List<geom::Point2> points = rt::List<geom::Point2>::withCapacity(int64_t(pts.size()));
    for (geom::Point2 q : pts) points.push(q);
    for (const rt::List<geom::Point2>& run : annot::clipPolyline(points, false, poly, inverted)) {
        rt::List<double> flat = rt::List<double>::withCapacity(2 * run.size());
        for (geom::Point2 q : run) flat.push(q.x), flat.push(q.y);
        if (flat.size() >= 4) pieces.push(flat);
    }
}

} // namespace

DisplayItem transformItem(const DisplayItem& item, const ItemMatrix& m) {
    DisplayItem out = item;
    int64_t n = item.points.size() / 2;
    rt::List<double> pts = rt::List<double>::withCapacity(2 * n);
    const double* p = item.points.begin();
    for (int64_t i = 0; i < n; ++i) {
        double x = p[2 * i], y = p[2 * i + 1];
        pts.push(m.a * x + m.c * y + m.e);
        pts.push(m.b * x + m.d * y + m.f);
    }
    out.points = std::move(pts);
    if (item.kind == Text) {
        out.x = m.a * item.x + m.c * item.y + m.e;
        out.y = m.b * item.x + m.d * item.y + m.f;
        double r = item.rotation, h = item.height, w = item.widthFactor, o = item.oblique;
        double ux = item.mirrorX * w * h * std::cos(r), uy = item.mirrorX * w * h * std::sin(r);
        double to = std::tan(o);
        double vx = item.mirrorY * h * (-std::sin(r) + to * std::cos(r));
        double vy = item.mirrorY * h * (std::cos(r) + to * std::sin(r));
        double Ux = m.a * ux + m.c * uy, Uy = m.b * ux + m.d * uy;
        double Vx = m.a * vx + m.c * vy, Vy = m.b * vx + m.d * vy;
        double r2 = std::atan2(Uy, Ux);
        double pp = std::cos(r2) * Vy - std::sin(r2) * Vx;
        double q = std::cos(r2) * Vx + std::sin(r2) * Vy;
        out.rotation = r2;
        out.mirrorX = 1.0;
        out.mirrorY = pp < 0 ? -1.0 : 1.0;
        if (std::fabs(pp) < 1e-300) {
            out.height = 0;
        } else {
            out.height = std::fabs(pp);
            out.widthFactor = std::hypot(Ux, Uy) / std::fabs(pp);
            out.oblique = std::atan(q / pp);
        }
    } else if (item.kind == Point) {
        out.x = m.a * item.x + m.c * item.y + m.e;
        out.y = m.b * item.x + m.d * item.y + m.f;
    } else if (item.kind == Stroke && item.height > 0) {
        double dx = m.a * std::cos(item.rotation) + m.c * std::sin(item.rotation);
        double dy = m.b * std::cos(item.rotation) + m.d * std::sin(item.rotation);
        double len = std::hypot(dx, dy);
        if (len > 1e-300) {
            out.rotation = std::atan2(dy, dx);
            out.height = std::fabs(m.a * m.d - m.b * m.c) * item.height / len;
        }
    }
    return out;
}

void clipItem(const DisplayItem& item, const rt::List<geom::Point2>& polygon, bool inverted,
              rt::List<DisplayItem>& out, bool clipRangeMode) {
    int64_t n = item.points.size();
    if (polygon.size() < 3) {
        out.push(item);
        return;
    }
    if (clipRangeMode && (item.kind == Text || item.kind == Image)) {
        bool keep;
        if (n >= 2) {
            int64_t k = std::min<int64_t>(n / 2, 4);
            if (k >= 3) {
                rt::List<geom::Point2> box;
                for (int64_t i = 0; i < k; ++i) box.push({item.points[2 * i], item.points[2 * i + 1]});
                keep = !geom::clipPolygon({box}, {polygon},
                                          inverted ? geom::kClipDifference : geom::kClipIntersection)
                            .empty();
            } else {
                keep = pointPasses(item.points[0], item.points[1], polygon, inverted);
            }
        } else {
            keep = pointPasses(item.x, item.y, polygon, inverted);
        }
        if (keep) out.push(item);
        return;
    }
    if (n < 2) {
        if (pointPasses(item.x, item.y, polygon, inverted)) out.push(item);
        return;
    }
    int64_t vertices = n / 2;
    auto piece = [&](int64_t k, std::vector<geom::Point2>& pts) {
        int64_t from = k == 0 ? 0 : item.breaks[k - 1];
        int64_t to = k < item.breaks.size() ? item.breaks[k] : vertices;
        from = std::clamp<int64_t>(from, 0, vertices);
        to = std::clamp<int64_t>(to, from, vertices);
        pts.clear();
        for (int64_t i = from; i < to; ++i) pts.push_back({item.points[2 * i], item.points[2 * i + 1]});
    };
    std::vector<geom::Point2> pts;
    if (item.kind == Stroke) {
        rt::List<rt::List<double>> pieces;
        for (int64_t k = 0; k <= item.breaks.size(); ++k) {
            piece(k, pts);
            if (pts.empty()) continue;
            if (pts.size() == 2 && std::fabs(pts[0].x - pts[1].x) <= 1e-12 && std::fabs(pts[0].y - pts[1].y) <= 1e-12) {
                if (pointPasses(pts[0].x, pts[0].y, polygon, inverted))
                    pieces.push({pts[0].x, pts[0].y, pts[1].x, pts[1].y});
                continue;
            }
            if (item.closed && item.breaks.empty()) pts.push_back(pts.front());
            clipPolyline(pts, polygon, inverted, pieces);
        }
        DisplayItem s = item;
        s.points = {};
        s.breaks = {};
        s.closed = false;
        for (const auto& pc : pieces) {
            if (!s.points.empty()) s.breaks.push(s.points.size() / 2);
            s.points.append(pc);
        }
        if (s.points.size() >= 4) out.push(std::move(s));
        return;
    }
    if (item.kind == Fill || item.kind == BackgroundFill) {
        rt::List<rt::List<geom::Point2>> loops;
        for (int64_t k = 0; k <= item.breaks.size(); ++k) {
            piece(k, pts);
            if (pts.size() <= 2) continue;
            rt::List<geom::Point2> loop;
            for (const geom::Point2& q : pts) loop.push(q);
            loops.push(std::move(loop));
        }
        auto kept = geom::clipPolygon(loops, {polygon}, inverted ? geom::kClipDifference : geom::kClipIntersection);
        DisplayItem f = item;
        f.points = {};
        f.breaks = {};
        for (const auto& loop : kept) {
            if (loop.size() <= 2) continue;
            if (!f.points.empty()) f.breaks.push(f.points.size() / 2);
            for (const geom::Point2& q : loop) {
                f.points.push(q.x);
                f.points.push(q.y);
            }
        }
        if (f.points.size() >= 6) out.push(std::move(f));
        return;
    }
    double sx = 0, sy = 0;
    for (int64_t i = 0; i < vertices; ++i) sx += item.points[2 * i], sy += item.points[2 * i + 1];
    if (pointPasses(sx / vertices, sy / vertices, polygon, inverted)) out.push(item);
}

std::optional<rt::List<DisplayItem>> blockItems(RenderContext& ctx, const rt::Str& name,
                                                const InheritedProps& inherited) {
    rt::Str key = cacheKey(name, inherited);
    if (const rt::List<DisplayItem>* hit = ctx.blockCache.find(key)) return *hit;
    if (ctx.nestingDepth >= kMaxNesting) return rt::List<DisplayItem>{};
    std::optional<int64_t> at = core::findBlockIndex(ctx.drawing, name);
    if (!at) return std::nullopt;
    const core::Block& block = ctx.drawing.blocks[*at];
    ctx.nestingDepth += 1;
    bool exhaustedBefore = ctx.budgetExhausted;
    ctx.budgetExhausted = false;
    rt::List<DisplayItem> items;
    for (const core::Entity& e : block.entities) {
        if (ctx.itemBudget <= 0) {
            ctx.budgetExhausted = true;
            break;
        }
        int64_t before = items.size();
        entityItems(ctx, e, inherited, false, items);
        // Items made by nested references were already counted where they were placed.
        if (e.kind() != core::EntityKind::INSERT) ctx.itemBudget -= items.size() - before;
    }
    ctx.nestingDepth -= 1;
    if (block.baseX != 0 || block.baseY != 0) {
        ItemMatrix shift{1, 0, 0, 1, -block.baseX, -block.baseY};
        rt::List<DisplayItem> shifted = rt::List<DisplayItem>::withCapacity(items.size());
        for (const DisplayItem& it : items) shifted.push(transformItem(it, shift));
        items = std::move(shifted);
    }
    // A result cut short by the budget is not the block's contents: it is not cached.
    if (!ctx.budgetExhausted) ctx.blockCache.set(key, items);
    ctx.budgetExhausted = ctx.budgetExhausted || exhaustedBefore;
    return items;
}

void insertItems(RenderContext& ctx, rt::List<DisplayItem>& out, const core::Entity& entity,
                 const core::InsertData& ins, const ResolvedProps& props, bool contentVisible,
                 bool ignoreLayerState) {
    (void)ignoreLayerState;
    double baseX = 0, baseY = 0;
    if (auto at = core::findBlockIndex(ctx.drawing, ins.blockName)) {
        baseX = ctx.drawing.blocks[*at].baseX;
        baseY = ctx.drawing.blocks[*at].baseY;
    }
    rt::List<geom::Point2> clip = annot::xclipBoundary(ins);
    for (int64_t i = 0; i < clip.size(); ++i) clip.set(i, {clip[i].x - baseX, clip[i].y - baseY});
    double ltFactor = entity.linetypeScale > 0 ? entity.linetypeScale : 1.0;
    bool rangeMode = ctx.collectClipRanges && ctx.nestingDepth == 0;

    InheritedProps in;
    in.color = props.color;
    in.linetype = props.linetype;
    in.lineweight = props.lineweight;
    in.opacity = props.opacity;
    in.layer = props.layer;
    in.visible = contentVisible;
    in.ltscaleFactor = ltFactor;
    in.topLevel = false;
    std::optional<rt::List<DisplayItem>> items = blockItems(ctx, ins.blockName, in);
    if (!items) {
        if (props.visible || contentVisible) attributeItems(ctx, out, ins, in, ignoreLayerState);
        return;
    }

    int64_t cols = ins.columnCount < 2 ? 1 : ins.columnCount;
    int64_t rows = ins.rowCount < 2 ? 1 : ins.rowCount;
    double th = ins.rotation, ct = std::cos(th), st = std::sin(th);
    auto cellMatrix = [&](int64_t r, int64_t k) {
        ItemMatrix m{ins.scaleX * ct, ins.scaleX * st, -ins.scaleY * st, ins.scaleY * ct, ins.x, ins.y};
        m.e = ins.x + double(k) * ins.columnSpacing * ct - double(r) * ins.rowSpacing * st;
        m.f = ins.y + double(k) * ins.columnSpacing * st + double(r) * ins.rowSpacing * ct;
        return m;
    };

    // Cells are capped, and so is the number of items the array would make; beyond either cap the
    // array shows only the frame around all its cells, whatever the file says its counts are.
    // No list of items grows beyond the block budget, and the whole expansion of one top-level
    // entity makes at most the work budget of items; both bounds hold whatever the file nests.
    int64_t allowance = std::min<int64_t>(kBlockItemBudget - out.size(), ctx.itemBudget);
    double cells = double(cols) * double(rows);
    double total = cells * double(items->size());
    if (cells > 1 && (cells > double(kMaxArrayCells) || total > double(allowance))) {
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (const DisplayItem& it : *items) {
            auto b = itemBox(it);
            minX = std::min(minX, b[0]), minY = std::min(minY, b[1]);
            maxX = std::max(maxX, b[2]), maxY = std::max(maxY, b[3]);
        }
        if (minX > maxX) minX = maxX = minY = maxY = 0;
        double wx = 1e300, wy = 1e300, Wx = -1e300, Wy = -1e300;
        for (auto [r, k] : {std::pair<int64_t, int64_t>{0, 0}, {0, cols - 1}, {rows - 1, 0}, {rows - 1, cols - 1}}) {
            ItemMatrix m = cellMatrix(r, k);
            for (auto [x, y] : {std::pair{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}}) {
                double px = m.a * x + m.c * y + m.e, py = m.b * x + m.d * y + m.f;
                wx = std::min(wx, px), wy = std::min(wy, py), Wx = std::max(Wx, px), Wy = std::max(Wy, py);
            }
        }
        DisplayItem frame = propsItem(Stroke, props.color, props.lineweight, props.opacity);
        frame.points = {wx, wy, Wx, wy, Wx, Wy, wx, Wy};
        frame.closed = true;
        out.push(std::move(frame));
        ctx.itemBudget -= 1;
        return;
    }

    int64_t frameMode = 2;
    if (!clip.empty()) {
        if (const rt::Str* v = ctx.drawing.headerVars.find("$XCLIPFRAME"_s)) {
            std::string t = v->trimmed().str();
            char* end = nullptr;
            long parsed = std::strtol(t.c_str(), &end, 10);
            if (!t.empty() && end && *end == 0) frameMode = parsed;
        }
    }
    bool drawFrame = frameMode == 1 || (frameMode == 2 && !ctx.options.plotting);

    for (int64_t r = 0; r < rows; ++r)
        for (int64_t k = 0; k < cols; ++k) {
            if (allowance <= 0) {
                ctx.budgetExhausted = true;
                return;
            }
            ItemMatrix m = cellMatrix(r, k);
            int64_t before = out.size();
            int64_t room = std::min<int64_t>(items->size(), allowance);
            if (room < items->size()) ctx.budgetExhausted = true;
            if (clip.empty()) {
                for (int64_t i = 0; i < room; ++i) out.push(transformItem((*items)[i], m));
            } else {
                rt::List<geom::Point2> world;
                for (const geom::Point2& q : clip) world.push({m.a * q.x + m.c * q.y + m.e, m.b * q.x + m.d * q.y + m.f});
                for (int64_t i = 0; i < room; ++i) clipItem(transformItem((*items)[i], m), world, ins.clipInverted, out, rangeMode);
                if (rangeMode && out.size() > before)
                    ctx.clipRanges.push(ClipRange{before, out.size(), {world}, ins.clipInverted});
                if (drawFrame) {
                    DisplayItem frame = propsItem(Stroke, props.color, props.lineweight, props.opacity);
                    for (const geom::Point2& q : world) {
                        frame.points.push(q.x);
                        frame.points.push(q.y);
                    }
                    frame.closed = true;
                    out.push(std::move(frame));
                }
            }
            ctx.itemBudget -= out.size() - before;
            allowance -= out.size() - before;
        }
    if (props.visible || contentVisible) {
        if (clip.empty()) {
            attributeItems(ctx, out, ins, in, ignoreLayerState);
        } else {
            // Attributes stand in drawing coordinates; they are clipped by the first cell's boundary.
            rt::List<DisplayItem> attributes;
            attributeItems(ctx, attributes, ins, in, ignoreLayerState);
            const ItemMatrix m = cellMatrix(0, 0);
            rt::List<geom::Point2> world;
            for (const geom::Point2& q : clip) world.push({m.a * q.x + m.c * q.y + m.e, m.b * q.x + m.d * q.y + m.f});
            const int64_t before = out.size();
            for (const DisplayItem& it : attributes) clipItem(it, world, ins.clipInverted, out, rangeMode);
            if (rangeMode && out.size() > before)
                ctx.clipRanges.push(ClipRange{before, out.size(), {world}, ins.clipInverted});
        }
    }
}

} // namespace zed::render
