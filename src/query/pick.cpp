#include "query/pick.hpp"

#include "query/index.hpp"
#include "query/intersect.hpp"
#include "query/mathx.hpp"
#include "query/pieces.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zed::query {

namespace {

constexpr int64_t kChunk = 64;

bool saneNumber(double v) {
    return std::isfinite(v) && std::fabs(v) <= kHugeCoordinate;
}

bool boxesOverlap(const Box& a, const Box& b) {
    return !(a.maxX < b.minX || a.minX > b.maxX || a.maxY < b.minY || a.minY > b.maxY);
}

bool pointInBox(const Box& b, double x, double y) {
    return b.minX <= x && x <= b.maxX && b.minY <= y && y <= b.maxY;
}

Box extentBox(const EntityExtent& x) {
    return Box{x.minX, x.minY, x.maxX, x.maxY};
}

bool boxEmpty(const Box& b) {
    return b.minX > b.maxX || b.minY > b.maxY;
}

bool boxInside(const Box& inner, const Box& outer) {
    return outer.minX <= inner.minX && outer.minY <= inner.minY && inner.maxX <= outer.maxX &&
           inner.maxY <= outer.maxY;
}

double boxDistance(const Box& b, double x, double y) {
    double dx = std::max({b.minX - x, x - b.maxX, 0.0});
    double dy = std::max({b.minY - y, y - b.maxY, 0.0});
    return std::hypot(dx, dy);
}

// The chunk's box, or none when the extent has no chunk boxes (one chunk of all pieces).
const Box* chunkBox(const EntityExtent& x, int64_t j) {
    if (x.pieceChunkBoxes.empty()) return nullptr;
    return &x.pieceChunkBoxes[j];
}

// The query box of a point list, passing over points that are not numbers.
Box pointsBox(const rt::List<Point2>& points) {
    Box b;
    for (Point2 p : points) {
        if (std::isnan(p.x) || std::isnan(p.y)) continue;
        b.minX = std::min(b.minX, p.x), b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x), b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

bool pointsSane(const rt::List<Point2>& points) {
    for (Point2 p : points)
        if (!saneNumber(p.x) || !saneNumber(p.y)) return false;
    return true;
}

// The record is worked out again from the entity: hold it by value.
EntityExtent extentAt(const SpatialIndex& index, int64_t slot) {
    return index.extents.record(slot);
}

// The point of a piece tested inside a window by crossing selection; none for rays and lines.
std::optional<Point2> crossingTestPoint(const EntityPiece& p) {
    switch (p.kind) {
    case PieceKind::Arc:
        return Point2{p.x + p.radius * std::cos(p.start), p.y + p.radius * std::sin(p.start)};
    case PieceKind::EllipticalArc:
        return ellipsePoint(p, p.start);
    default:
        return std::nullopt;
    }
}

bool pieceCrossesWindow(const EntityPiece& p, const Box& w, const rt::List<EntityPiece>& edges) {
    if (p.kind == PieceKind::Point) return pointInBox(w, p.x, p.y);
    if (!boxesOverlap(pieceBounds(p), w)) return false;
    if (p.kind == PieceKind::Segment && (pointInBox(w, p.x, p.y) || pointInBox(w, p.x2, p.y2))) return true;
    if (auto q = crossingTestPoint(p); q && pointInBox(w, q->x, q->y)) return true;
    for (const EntityPiece& e : edges)
        if (!intersectPieces(p, e, false).empty()) return true;
    return false;
}

bool inAnyArea(const EntityExtent& x, double px, double py) {
    for (const rt::List<Point2>& loop : x.outlines)
        if (pointInPolygon(px, py, loop)) return true;
    for (const rt::List<rt::List<Point2>>& loops : x.regions)
        if (pointInLoops(px, py, loops)) return true;
    return false;
}

// Visits the pieces of the chunks whose box meets the query box; stops when visit returns true.
template <class Visit> bool anyPieceInChunks(const EntityExtent& x, const Box& query, Visit&& visit) {
    int64_t chunks = chunkCount(x);
    for (int64_t j = 0; j < chunks; ++j) {
        if (const Box* b = chunkBox(x, j); b && !boxesOverlap(*b, query)) continue;
        for (int64_t i = j * kChunk; i < chunkEnd(x, j); ++i)
            if (visit(x.pieces[i])) return true;
    }
    return false;
}

} // namespace

Box pieceBounds(const EntityPiece& piece) {
    return pieceBox(piece);
}

rt::List<EntityPiece> polygonEdges(const rt::List<Point2>& points, bool closed) {
    rt::List<EntityPiece> out;
    int64_t n = points.size();
    if (n < 2) return out;
    auto edge = [&](Point2 a, Point2 b) {
        EntityPiece e;
        e.kind = PieceKind::Segment;
        e.x = a.x, e.y = a.y, e.x2 = b.x, e.y2 = b.y;
        out.push(e);
    };
    for (int64_t i = 0; i + 1 < n; ++i)
        edge(points[i], points[i + 1]);
    if (closed) edge(points[n - 1], points[0]);
    return out;
}

bool pieceCrossesEdges(const EntityPiece& piece, const rt::List<EntityPiece>& edges) {
    Box pb = pieceBounds(piece);
    for (const EntityPiece& e : edges) {
        Box eb{std::min(e.x, e.x2), std::min(e.y, e.y2), std::max(e.x, e.x2), std::max(e.y, e.y2)};
        if (!boxesOverlap(eb, pb)) continue;
        if (!intersectPieces(piece, e, false).empty()) return true;
    }
    return false;
}

int64_t chunkCount(const EntityExtent& x) {
    return x.pieceChunkBoxes.empty() ? 1 : x.pieceChunkBoxes.size();
}

int64_t chunkEnd(const EntityExtent& x, int64_t j) {
    if (x.pieceChunkBoxes.empty()) return x.pieces.size();
    return std::min((j + 1) * kChunk, x.pieces.size());
}

bool isSelectable(const EntityExtent& x, const cmd::LayerFlagSets& flags, bool allowLocked) {
    if (!x.shown || x.handle == 0) return false;
    if (cmd::isLayerHidden(flags, x.layerKey)) return false;
    if (!allowLocked && !flags.locked.empty() && flags.locked.contains(x.layerKey)) return false;
    // Damaged geometry would give distances and crossings that are not numbers; it is never picked.
    return extentSound(x);
}

double distanceToEntity(const EntityExtent& x, double px, double py, double tolerance, double limit) {
    double best = 1e300;
    Point2 p{px, py};
    int64_t chunks = chunkCount(x);
    for (int64_t j = 0; j < chunks && best > 0; ++j) {
        if (const Box* b = chunkBox(x, j); b && boxDistance(*b, px, py) > std::min(limit, best)) continue;
        for (int64_t i = j * kChunk; i < chunkEnd(x, j); ++i) {
            const EntityPiece& piece = x.pieces[i];
            if (!pieceValid(piece)) continue;
            best = std::min(best, distanceToPiece(piece, p));
            if (best == 0 && x.pieceChunkBoxes.empty()) return 0.0;
        }
    }
    if (best == 0) return 0.0;
    for (const rt::List<Point2>& loop : x.outlines)
        if (pointInPolygon(px, py, loop)) return 0.0;
    if (best > tolerance / 2)
        for (const rt::List<rt::List<Point2>>& loops : x.regions)
            if (pointInLoops(px, py, loops)) return tolerance / 2;
    return best;
}

rt::List<core::Handle> pickAtPoint(const SpatialIndex& index, double x, double y, double tolerance,
                                   const cmd::LayerFlagSets& flags, bool allowLocked) {
    if (!saneNumber(x) || !saneNumber(y) || !(tolerance >= 0) || !saneNumber(tolerance)) return {};
    struct Hit {
        core::Handle handle;
        double distance;
        int64_t order;
    };
    std::vector<Hit> hits;
    for (int64_t slot : indexRange(index, x - tolerance, y - tolerance, x + tolerance, y + tolerance)) {
        const EntityExtent& ext = extentAt(index, slot);
        if (!isSelectable(ext, flags, allowLocked)) continue;
        double d = distanceToEntity(ext, x, y, tolerance, tolerance);
        if (d <= tolerance) hits.push_back(Hit{ext.handle, d, ext.index});
    }
    double q = std::max(tolerance * 1e-6, 1e-300);
    std::stable_sort(hits.begin(), hits.end(), [q](const Hit& a, const Hit& b) {
        double fa = std::floor(a.distance / q), fb = std::floor(b.distance / q);
        if (fa != fb) return fa < fb;
        return a.order > b.order;
    });
    rt::List<core::Handle> out;
    for (const Hit& h : hits)
        out.push(h.handle);
    return out;
}

rt::List<core::Handle> pickByWindow(const SpatialIndex& index, double x1, double y1, double x2, double y2,
                                    const cmd::LayerFlagSets& flags, bool allowLocked) {
    if (!saneNumber(x1) || !saneNumber(y1) || !saneNumber(x2) || !saneNumber(y2)) return {};
    Box w{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    rt::List<int64_t> selected;
    for (int64_t slot : indexRange(index, w.minX, w.minY, w.maxX, w.maxY)) {
        const EntityExtent& ext = extentAt(index, slot);
        Box b = extentBox(ext);
        if (ext.unbounded || boxEmpty(b)) continue;
        if (boxInside(b, w) && isSelectable(ext, flags, allowLocked)) selected.push(slot);
    }
    return handlesInDrawOrder(index, selected);
}

rt::List<core::Handle> pickCrossing(const SpatialIndex& index, double x1, double y1, double x2, double y2,
                                    const cmd::LayerFlagSets& flags, bool allowLocked) {
    if (!saneNumber(x1) || !saneNumber(y1) || !saneNumber(x2) || !saneNumber(y2)) return {};
    Box w{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    rt::List<Point2> corners{Point2{w.minX, w.minY}, Point2{w.maxX, w.minY}, Point2{w.maxX, w.maxY},
                             Point2{w.minX, w.maxY}};
    rt::List<EntityPiece> edges = polygonEdges(corners, true);
    rt::List<int64_t> selected;
    for (int64_t slot : indexRange(index, w.minX, w.minY, w.maxX, w.maxY)) {
        const EntityExtent& ext = extentAt(index, slot);
        if (!isSelectable(ext, flags, allowLocked)) continue;
        Box b = extentBox(ext);
        if (!ext.unbounded) {
            if (b.maxX < w.minX || b.minX > w.maxX || b.maxY < w.minY || b.minY > w.maxY) continue;
            if (!boxEmpty(b) && boxInside(b, w)) {
                selected.push(slot);
                continue;
            }
        }
        bool hit =
            anyPieceInChunks(ext, w, [&](const EntityPiece& p) { return pieceCrossesWindow(p, w, edges); });
        if (hit || inAnyArea(ext, w.minX, w.minY)) selected.push(slot);
    }
    return handlesInDrawOrder(index, selected);
}

rt::List<core::Handle> pickByFence(const SpatialIndex& index, const rt::List<Point2>& points,
                                   const cmd::LayerFlagSets& flags, bool allowLocked) {
    if (points.size() < 2 || !pointsSane(points)) return {};
    rt::List<EntityPiece> edges = polygonEdges(points, false);
    Box q = pointsBox(points);
    rt::List<int64_t> selected;
    for (int64_t slot : indexRange(index, q.minX, q.minY, q.maxX, q.maxY)) {
        const EntityExtent& ext = extentAt(index, slot);
        if (!isSelectable(ext, flags, allowLocked)) continue;
        if (anyPieceInChunks(ext, q, [&](const EntityPiece& p) { return pieceCrossesEdges(p, edges); }))
            selected.push(slot);
    }
    return handlesInDrawOrder(index, selected);
}

rt::List<core::Handle> pickByPolygon(const SpatialIndex& index, const rt::List<Point2>& points, bool crossing,
                                     const cmd::LayerFlagSets& flags, bool allowLocked) {
    if (points.size() < 3 || !pointsSane(points)) return {};
    rt::List<EntityPiece> edges = polygonEdges(points, true);
    Box q = pointsBox(points);
    rt::List<int64_t> selected;
    for (int64_t slot : indexRange(index, q.minX, q.minY, q.maxX, q.maxY)) {
        const EntityExtent& ext = extentAt(index, slot);
        if (!isSelectable(ext, flags, allowLocked)) continue;
        if (crossing) {
            bool hit = anyPieceInChunks(ext, q, [&](const EntityPiece& p) {
                rt::List<Point2> pts = pieceToPoints(p);
                if (!pts.empty() && pointInPolygon(pts[0].x, pts[0].y, points)) return true;
                return pieceCrossesEdges(p, edges);
            });
            if (hit || inAnyArea(ext, points[0].x, points[0].y)) selected.push(slot);
            continue;
        }
        Box b = extentBox(ext);
        if (ext.unbounded || boxEmpty(b) || !boxInside(b, q)) continue;
        bool ok = true;
        for (const EntityPiece& p : ext.pieces) {
            for (Point2 v : pieceToPoints(p))
                if (!pointInPolygon(v.x, v.y, points)) {
                    ok = false;
                    break;
                }
            if (!ok || pieceCrossesEdges(p, edges)) {
                ok = false;
                break;
            }
        }
        for (const rt::List<Point2>& loop : ext.outlines) {
            if (!ok) break;
            for (Point2 v : loop)
                if (!pointInPolygon(v.x, v.y, points)) {
                    ok = false;
                    break;
                }
        }
        if (ok) selected.push(slot);
    }
    return handlesInDrawOrder(index, selected);
}

rt::List<core::Handle> pickAll(const SpatialIndex& index, const cmd::LayerFlagSets& flags, bool allowLocked) {
    rt::List<int64_t> selected;
    // The index's own entries say all that selecting needs, without working out any pieces.
    for (int64_t slot = 0; slot < index.extents.size(); ++slot) {
        const IndexEntry& ext = index.extents.entry(slot);
        if (!ext.filed || !ext.shown || ext.handle == 0 || !ext.sound) continue;
        if (cmd::isLayerHidden(flags, ext.layerKey)) continue;
        if (!allowLocked && !flags.locked.empty() && flags.locked.contains(ext.layerKey)) continue;
        if (index.slotByHandle.contains(ext.handle))
            selected.push(slot);
    }
    return handlesInDrawOrder(index, selected);
}

std::optional<EntityExtent> lookupExtent(const SpatialIndex& index, core::Handle handle) {
    if (handle == 0) return std::nullopt;
    auto slot = index.slotByHandle.get(handle);
    if (!slot) return std::nullopt;
    return index.extents[*slot];
}

} // namespace zed::query
