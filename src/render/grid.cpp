// The culling grid: a uniform bucket grid over the entries' boxes, each entry filed once (in the
// cell of its box centre, or loose when it is too large, unbounded or empty), so that the painter
// finds the entries near the view without testing every one.
#include "render/build.hpp"

#include <algorithm>
#include <cmath>

namespace zed::render {

namespace {
constexpr int64_t kMaxCells = 512;
}

rt::List<int64_t> drawRanks(int64_t entryCount, const rt::List<int64_t>& drawOrder) {
    rt::List<int64_t> rank = rt::List<int64_t>::withCapacity(entryCount);
    for (int64_t i = 0; i < entryCount; ++i)
        rank.push(-1);
    int64_t* r = rank.size() ? &rank.mut(0) : nullptr;
    for (int64_t i = 0; i < drawOrder.size(); ++i) {
        int64_t k = drawOrder[i];
        if (k < 0 || k >= entryCount) rt::raise("a draw order index lies outside the display list's entries");
        r[k] = i;
    }
    return rank;
}

int64_t gridCellOf(const DisplayList& g, double minX, double minY, double maxX, double maxY, bool unbounded) {
    if (unbounded || g.gridColumns == 0 || minX > maxX || minY > maxY) return -1;
    if (maxX - minX > 8 * g.gridCellSize || maxY - minY > 8 * g.gridCellSize) return -1;
    double cx = std::floor(((minX + maxX) / 2 - g.gridOriginX) / g.gridCellSize);
    double cy = std::floor(((minY + maxY) / 2 - g.gridOriginY) / g.gridCellSize);
    int64_t col = int64_t(std::clamp(std::isnan(cx) ? 0.0 : cx, 0.0, double(g.gridColumns - 1)));
    int64_t row = int64_t(std::clamp(std::isnan(cy) ? 0.0 : cy, 0.0, double(g.gridRows - 1)));
    return col + row * g.gridColumns;
}

void gridInsert(DisplayList& g, const EntityDisplay& e, int64_t k) {
    while (g.drawRank.size() <= k)
        g.drawRank.push(-1);
    if (e.items.empty()) return;
    int64_t c = gridCellOf(g, e.minX, e.minY, e.maxX, e.maxY, e.unbounded);
    if (c < 0) {
        g.gridLoose.push(k);
        return;
    }
    g.gridCells.update(c, [&](rt::List<int64_t>& cell) { cell.push(k); });
    GridBox& b = g.gridCellBounds.mut(c);
    b.minX = std::min(b.minX, e.minX);
    b.minY = std::min(b.minY, e.minY);
    b.maxX = std::max(b.maxX, e.maxX);
    b.maxY = std::max(b.maxY, e.maxY);
}

void gridRemove(DisplayList& g, int64_t index, double minX, double minY, double maxX, double maxY,
                bool unbounded) {
    int64_t c = gridCellOf(g, minX, minY, maxX, maxY, unbounded);
    auto drop = [&](rt::List<int64_t>& l) { l = l.filter([&](int64_t v) { return v != index; }); };
    if (c < 0)
        drop(g.gridLoose);
    else
        g.gridCells.update(c, drop);
}

void buildCullGrid(DisplayList& g, double minX, double minY, double maxX, double maxY) {
    g.gridOriginX = g.gridOriginY = 0;
    g.gridCellSize = 1.0;
    g.gridColumns = g.gridRows = 0;
    g.gridCells = {};
    g.gridCellBounds = {};
    g.gridLoose = {};
    g.drawRank = drawRanks(g.entities.size(), g.drawOrder);
    g.gridEntryCount = g.drawOrder.size();
    if (minX > maxX || minY > maxY || g.drawOrder.empty()) {
        g.gridLoose = g.drawOrder;
        return;
    }
    double w = std::max(maxX - minX, 1e-9), h = std::max(maxY - minY, 1e-9);
    int64_t n = g.drawOrder.size() / 4;
    if (n < 2) n = 1;
    double byCount = std::sqrt(w * h / double(n));
    double size = std::max(w, h) / double(kMaxCells);
    if (!std::isnan(byCount)) size = std::max(size, byCount);
    if (!(size > 0) || !std::isfinite(size)) size = std::isfinite(size) ? 1.0 : std::max(w, h);
    g.gridOriginX = minX;
    g.gridOriginY = minY;
    g.gridCellSize = size;
    g.gridColumns = int64_t(std::clamp(std::ceil(w / size), 1.0, double(kMaxCells)));
    g.gridRows = int64_t(std::clamp(std::ceil(h / size), 1.0, double(kMaxCells)));
    int64_t cells = g.gridColumns * g.gridRows;
    for (int64_t i = 0; i < cells; ++i) {
        g.gridCells.push({});
        g.gridCellBounds.push(GridBox{});
    }
    for (int64_t k : g.drawOrder)
        gridInsert(g, g.entities[k], k);
}

} // namespace zed::render
