#include "query/pieces.hpp"
#include "query/pieces_dim.hpp"
#include "query/regions.hpp"
#include "query/viewport.hpp"

#include "core/style_defaults.hpp"
#include "core/tables.hpp"
#include "geom/basics.hpp"
#include "geom/path.hpp"
#include "geom/xform.hpp"
#include "geom/vec.hpp"

#include <algorithm>
#include <cmath>

namespace zed::query {

using core::Entity;
using core::EntityKind;

namespace {

using geom::kPi;
using geom::kTwoPi;
using geom::reduceAngle;
constexpr int64_t kMaxPlacedPieces = 500'000;

bool angleOnArc(double q, double start, double sweep) {
    if (sweep >= kTwoPi - 1e-12) return true;
    double d = reduceAngle(q - start);
    return d <= sweep + 1e-12 || d >= kTwoPi - 1e-12;
}

void addPoint(Box& b, double x, double y) {
    b.minX = std::min(b.minX, x);
    b.minY = std::min(b.minY, y);
    b.maxX = std::max(b.maxX, x);
    b.maxY = std::max(b.maxY, y);
}

// A closed polygon with each bulge arc replaced by points at most maxStep radians apart.
rt::List<Point2> flattenBulgePolygon(const rt::List<Point2>& vertices, const rt::List<double>& bulges,
                                     double maxStep) {
    rt::List<Point2> out;
    int64_t n = vertices.size();
    for (int64_t i = 0; i < n; ++i) {
        Point2 a = vertices[i], b = vertices[(i + 1) % n];
        out.push(a);
        double bulge = i < bulges.size() ? bulges[i] : 0.0;
        if (std::fabs(bulge) <= 1e-12 || (a.x == b.x && a.y == b.y)) continue;
        double sweep = 4.0 * std::atan(bulge); // signed
        double ex = b.x - a.x, ey = b.y - a.y;
        double k = (1 - bulge * bulge) / (4 * bulge);
        double cx = (a.x + b.x) / 2 - k * ey, cy = (a.y + b.y) / 2 + k * ex;
        double r = std::hypot(a.x - cx, a.y - cy);
        double a0 = std::atan2(a.y - cy, a.x - cx);
        int64_t steps =
            std::clamp<int64_t>(static_cast<int64_t>(std::ceil(std::fabs(sweep) / maxStep)), 1, 4096);
        for (int64_t s = 1; s < steps; ++s) {
            double t = a0 + sweep * static_cast<double>(s) / static_cast<double>(steps);
            out.push(Point2{cx + r * std::cos(t), cy + r * std::sin(t)});
        }
    }
    return out;
}

// The area centroid of a closed polygon; the mean of its points when it has no area.
Point2 polygonCentroid(const rt::List<Point2>& pts) {
    double a = 0, cx = 0, cy = 0;
    int64_t n = pts.size();
    for (int64_t i = 0; i < n; ++i) {
        Point2 p = pts[i], q = pts[(i + 1) % n];
        double c = p.x * q.y - q.x * p.y;
        a += c;
        cx += (p.x + q.x) * c;
        cy += (p.y + q.y) * c;
    }
    if (std::fabs(a) > 1e-300) return Point2{cx / (3 * a), cy / (3 * a)};
    double sx = 0, sy = 0;
    for (Point2 p : pts)
        sx += p.x, sy += p.y;
    return n ? Point2{sx / static_cast<double>(n), sy / static_cast<double>(n)} : Point2{};
}

core::TextData textOfAttDef(const core::AttDefData& a, const rt::Str& shown) {
    core::TextData t = a.text;
    t.contents = shown;
    return t;
}

Entity textEntity(const Entity& like, const core::TextData& text) {
    Entity e = like;
    core::setPayload(e, text);
    return e;
}

// The anchor of a TEXT or ATTDEF: the alignment point when it is justified other than left, aligned
// or fit; the insertion point otherwise.
Point2 textAnchor(const core::TextData& t) {
    if ((t.hAlign != 0 || t.vAlign != 0) && t.hAlign != 3 && t.hAlign != 5) return Point2{t.alignX, t.alignY};
    return Point2{t.x, t.y};
}

// The spline flattened within a tolerance that follows the size of its control and fit points, its
// runs joined; the fit or control points when that gives fewer than 2 points.
rt::List<Point2> splinePoints(const Entity& e, const core::SplineData& s) {
    Box box;
    for (Point2 p : s.controlPoints)
        addPoint(box, p.x, p.y);
    for (Point2 p : s.fitPoints)
        addPoint(box, p.x, p.y);
    double tolerance = std::max(std::max(box.maxX - box.minX, box.maxY - box.minY) * 0.0002, 1e-9);
    rt::List<Point2> pts;
    for (const rt::List<Point2>& run : geom::flattenEntity(e.kind(), e.payload, tolerance))
        pts.append(run);
    if (pts.size() < 2) pts = s.fitPoints.size() >= 2 ? s.fitPoints : s.controlPoints;
    return pts;
}

// Maps every piece, outline, region and snap of source by x' = m00 x + m01 y + tx, y' = m10 x + m11 y + ty.
void addTransformedPieces(EntityExtent& out, const EntityExtent& source, double m00, double m10, double m01,
                          double m11, double tx, double ty) {
    auto map = [&](double x, double y) { return Point2{m00 * x + m01 * y + tx, m10 * x + m11 * y + ty}; };
    double det = m00 * m11 - m01 * m10;
    double w0 = m00 * m00 + m10 * m10, w1 = m01 * m01 + m11 * m11, w = std::max(w0, w1);
    bool similar = w > 0 && std::fabs(w0 - w1) <= 1e-9 * w && std::fabs(m00 * m01 + m10 * m11) <= 1e-9 * w;
    double s = std::sqrt(w0);
    for (EntityPiece p : source.pieces) {
        p.halfWidth *= std::sqrt(std::fabs(det));
        switch (p.kind) {
        case PieceKind::Segment: {
            Point2 a = map(p.x, p.y), b = map(p.x2, p.y2);
            p.x = a.x, p.y = a.y, p.x2 = b.x, p.y2 = b.y;
            break;
        }
        case PieceKind::Point: {
            Point2 a = map(p.x, p.y);
            p.x = a.x, p.y = a.y;
            break;
        }
        case PieceKind::EllipticalArc: {
            Point2 c = map(p.x, p.y);
            double ux = m00 * p.x2 + m01 * p.y2, uy = m10 * p.x2 + m11 * p.y2;
            double vx = m00 * p.x3 + m01 * p.y3, vy = m10 * p.x3 + m11 * p.y3;
            p.x = c.x, p.y = c.y, p.x2 = ux, p.y2 = uy, p.x3 = vx, p.y3 = vy;
            break;
        }
        case PieceKind::Arc: {
            Point2 c = map(p.x, p.y);
            if (similar) {
                bool full = p.sweep >= kTwoPi - 1e-12;
                double a = det > 0 ? p.start : p.start + p.sweep;
                Point2 e = map(p.x + p.radius * std::cos(a), p.y + p.radius * std::sin(a));
                p.start = full ? 0.0 : std::atan2(e.y - c.y, e.x - c.x);
                p.radius *= s;
                p.x = c.x, p.y = c.y;
            } else {
                double r = p.radius;
                p.kind = PieceKind::EllipticalArc;
                p.x = c.x, p.y = c.y;
                p.x2 = m00 * r, p.y2 = m10 * r, p.x3 = m01 * r, p.y3 = m11 * r;
                p.radius = 0.0;
            }
            break;
        }
        case PieceKind::Ray:
        case PieceKind::ConstructionLine: {
            Point2 b = map(p.x, p.y);
            double dx = m00 * p.x2 + m01 * p.y2, dy = m10 * p.x2 + m11 * p.y2;
            p.x = b.x, p.y = b.y;
            const Point2 u = geom::unitOrZero({dx, dy});
            p.x2 = u.x, p.y2 = u.y;
            break;
        }
        }
        out.pieces.push(p);
    }
    for (const rt::List<Point2>& outline : source.outlines)
        out.outlines.push(outline.map([&](Point2 q) { return map(q.x, q.y); }));
    for (const auto& region : source.regions)
        out.regions.push(region.map(
            [&](const rt::List<Point2>& loop) { return loop.map([&](Point2 q) { return map(q.x, q.y); }); }));
    for (SnapPoint sp : source.snaps) {
        Point2 q = map(sp.x, sp.y);
        sp.x = q.x, sp.y = q.y;
        out.snaps.push(sp);
    }
    for (SnapPoint sp : source.centerSnaps) {
        Point2 q = map(sp.x, sp.y);
        sp.x = q.x, sp.y = q.y;
        out.centerSnaps.push(sp);
    }
    if (source.unbounded) out.unbounded = true;
    if (source.isHatch) out.isHatch = true;
}

// A block reference: its definition's record placed for every cell of its grid, then its attribute
// boxes and its insertion point.
void addInsertPieces(EntityExtent& out, const core::Drawing& drawing, const Entity& entity,
                     const core::InsertData& ins, BlockPiecesCache& cache, int64_t depth) {
    const rt::Str key = nameKey(cache, ins.blockName);
    std::optional<EntityExtent> record = cache.blocks.get(key);
    std::optional<core::Block> block = core::getBlock(drawing, ins.blockName);
    if (!record && depth < 16 && block) {
        // The placeholder stops a block that refers to itself from recursing.
        cache.blocks.set(key, newEntityExtent());
        EntityExtent collected = newEntityExtent();
        for (const Entity& e : block->entities) {
            if (!e.visible) continue;
            if (e.kind() == EntityKind::ATTDEF) {
                const core::AttDefData& a = core::payloadOf<core::AttDefData>(e);
                if (a.constant)
                    addEntityPieces(collected, drawing, textEntity(e, textOfAttDef(a, a.defaultValue)), cache,
                                    depth + 1);
                continue;
            }
            addEntityPieces(collected, drawing, e, cache, depth + 1);
        }
        cache.blocks.set(key, collected);
        record = std::move(collected);
    }
    if (record && block) {
        double c = std::cos(ins.rotation), s = std::sin(ins.rotation);
        double m00 = ins.scaleX * c, m10 = ins.scaleX * s, m01 = -ins.scaleY * s, m11 = ins.scaleY * c;
        int64_t rows = std::max<int64_t>(1, ins.rowCount), cols = std::max<int64_t>(1, ins.columnCount);
        // Arrays are bounded like everywhere else: at most kMaxArrayCells cells, row by row, and no
        // further cell once the record holds kMaxPlacedPieces pieces and snaps (arrays nested in
        // arrays multiply).
        int64_t cells = 0;
        bool full = false;
        for (int64_t r = 0; r < rows && !full; ++r)
            for (int64_t k = 0; k < cols; ++k) {
                full = cells++ == geom::kMaxArrayCells ||
                       out.pieces.size() + out.snaps.size() + out.outlines.size() >= kMaxPlacedPieces;
                if (full) break;
                double ox = static_cast<double>(k) * ins.columnSpacing * c -
                            static_cast<double>(r) * ins.rowSpacing * s;
                double oy = static_cast<double>(k) * ins.columnSpacing * s +
                            static_cast<double>(r) * ins.rowSpacing * c;
                double tx = ins.x + ox - (m00 * block->baseX + m01 * block->baseY);
                double ty = ins.y + oy - (m10 * block->baseX + m11 * block->baseY);
                addTransformedPieces(out, *record, m00, m10, m01, m11, tx, ty);
            }
    }
    for (const core::AttributeRecord& a : ins.attributes) {
        if (a.flags & 1) continue;
        Entity t = textEntity(entity, a.text);
        t.layer = a.layer;
        addTextBoxPieces(out, textBox(drawing, t));
        Point2 anchor = textAnchor(a.text);
        addSnapPoint(out, anchor.x, anchor.y, SnapKind::Insertion, false);
    }
    addSnapPoint(out, ins.x, ins.y, SnapKind::Insertion, false);
}

void addSplinePieces(EntityExtent& out, const Entity& e, const core::SplineData& s) {
    if (s.controlPoints.empty() && s.fitPoints.empty()) return;
    rt::List<Point2> pts = splinePoints(e, s);
    bool closed = s.closed || s.periodic;
    addPolylinePieces(out, pts, closed, true);
    if (closed) {
        if (pts.size() > 2) {
            Point2 c = polygonCentroid(pts);
            addSnapPoint(out, c.x, c.y, SnapKind::GeometricCenter, true);
        }
    } else if (!pts.empty()) {
        addSnapPoint(out, pts.front().x, pts.front().y, SnapKind::Endpoint, false);
        addSnapPoint(out, pts.back().x, pts.back().y, SnapKind::Endpoint, false);
        if (auto m = polylineMidpoint(pts)) addSnapPoint(out, m->x, m->y, SnapKind::Midpoint, false);
    }
}

void addSolidPieces(EntityExtent& out, const core::SolidData& s) {
    const rt::List<Point2>& c = s.corners;
    if (c.size() < 3) return;
    rt::List<Point2> outline;
    if (c.size() == 3 || (std::fabs(c[3].x - c[2].x) <= 1e-12 && std::fabs(c[3].y - c[2].y) <= 1e-12))
        outline = {c[0], c[1], c[2]};
    else
        outline = {c[0], c[1], c[3], c[2]};
    addPolylinePieces(out, outline, true, true);
    out.regions.push({outline});
    for (Point2 p : outline)
        addSnapPoint(out, p.x, p.y, SnapKind::Endpoint, false);
}

void addHatchPieces(EntityExtent& out, const core::HatchData& h) {
    rt::List<rt::List<Point2>> loops;
    for (const core::HatchLoop& loop : h.loops) {
        addBulgePolylinePieces(out, loop.vertices, loop.bulges, true, 0.0, {}, false);
        for (Point2 p : loop.vertices)
            addSnapPoint(out, p.x, p.y, SnapKind::Endpoint, false);
        loops.push(flattenBulgePolygon(loop.vertices, loop.bulges, 0.0872664626));
    }
    if (!h.loops.empty()) out.regions.push(loops);
    out.isHatch = true;
}

} // namespace

// ---- emitters -----------------------------------------------------------------------------------

EntityExtent newEntityExtent() {
    return EntityExtent{};
}

void addSegmentPiece(EntityExtent& out, double x1, double y1, double x2, double y2, bool geometry,
                     double halfWidth) {
    EntityPiece p;
    p.kind = PieceKind::Segment;
    p.x = x1, p.y = y1, p.x2 = x2, p.y2 = y2;
    p.halfWidth = halfWidth;
    p.geometry = geometry;
    out.pieces.push(p);
}

void addArcPiece(EntityExtent& out, double cx, double cy, double radius, double start, double sweep,
                 double halfWidth) {
    EntityPiece p;
    p.kind = PieceKind::Arc;
    p.x = cx, p.y = cy, p.radius = radius, p.start = start, p.sweep = sweep;
    p.halfWidth = halfWidth;
    out.pieces.push(p);
}

void addSnapPoint(EntityExtent& out, double x, double y, SnapKind kind, bool toCenterList) {
    if (toCenterList)
        out.centerSnaps.push(SnapPoint{x, y, kind, true});
    else
        out.snaps.push(SnapPoint{x, y, kind, false});
}

void addPolylinePieces(EntityExtent& out, const rt::List<Point2>& points, bool closed, bool geometry) {
    int64_t n = points.size();
    if (n == 0) return;
    if (n == 1) {
        EntityPiece p;
        p.kind = PieceKind::Point;
        p.x = points[0].x, p.y = points[0].y;
        p.geometry = geometry;
        out.pieces.push(p);
        return;
    }
    for (int64_t i = 0; i + 1 < n; ++i)
        addSegmentPiece(out, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, geometry, 0.0);
    if (closed && n > 2)
        addSegmentPiece(out, points[n - 1].x, points[n - 1].y, points[0].x, points[0].y, geometry, 0.0);
}

void addTextBoxPieces(EntityExtent& out, const rt::List<Point2>& corners) {
    if (corners.size() <= 2) return;
    addPolylinePieces(out, corners, true, false);
    out.outlines.push(corners);
}

std::optional<Point2> polylineMidpoint(const rt::List<Point2>& points) {
    int64_t n = points.size();
    if (n == 0) return std::nullopt;
    if (n == 1) return points[0];
    double total = 0;
    for (int64_t i = 0; i + 1 < n; ++i)
        total += std::hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y);
    double half = total / 2;
    for (int64_t i = 0; i + 1 < n; ++i) {
        Point2 a = points[i], b = points[i + 1];
        double L = std::hypot(b.x - a.x, b.y - a.y);
        if (L > 0 && half <= L) return Point2{a.x + (b.x - a.x) * half / L, a.y + (b.y - a.y) * half / L};
        half -= L;
    }
    return points[n - 1];
}

void addBulgePolylinePieces(EntityExtent& out, const rt::List<Point2>& vertices,
                            const rt::List<double>& bulges, bool closed, double constantWidth,
                            const rt::List<double>& widths, bool withSnaps) {
    int64_t n = vertices.size();
    if (n == 0) return;
    if (n == 1) {
        EntityPiece p;
        p.kind = PieceKind::Point;
        p.x = vertices[0].x, p.y = vertices[0].y;
        out.pieces.push(p);
        if (withSnaps) addSnapPoint(out, p.x, p.y, SnapKind::Endpoint, false);
        return;
    }
    int64_t segments = closed ? n : n - 1;
    for (int64_t i = 0; i < segments; ++i) {
        Point2 a = vertices[i], b = vertices[(i + 1) % n];
        double w = widths.size() >= 2 * i + 2 ? std::max(widths[2 * i], widths[2 * i + 1]) : constantWidth;
        double B = i < bulges.size() ? bulges[i] : 0.0;
        if (std::fabs(B) > 1e-12 && (a.x != b.x || a.y != b.y)) {
            double ex = b.x - a.x, ey = b.y - a.y;
            double cxm = (a.x + b.x) / 2, cym = (a.y + b.y) / 2;
            double k = (1 - B * B) / (4 * B);
            double cx = cxm - k * ey, cy = cym + k * ex;
            double radius = (1 + B * B) * std::hypot(ex, ey) / (4 * std::fabs(B));
            double sweep = 4 * std::atan(std::fabs(B));
            Point2 from = B > 0 ? a : b;
            double start = std::atan2(from.y - cy, from.x - cx);
            addArcPiece(out, cx, cy, radius, start, sweep, w / 2);
            if (withSnaps) {
                double mid = start + sweep / 2;
                addSnapPoint(out, cx + radius * std::cos(mid), cy + radius * std::sin(mid),
                             SnapKind::Midpoint, false);
                addSnapPoint(out, cx, cy, SnapKind::Center, false);
                for (int q = 0; q < 4; ++q) {
                    double ang = q * kPi / 2;
                    if (angleOnArc(ang, start, sweep))
                        addSnapPoint(out, cx + radius * std::cos(ang), cy + radius * std::sin(ang),
                                     SnapKind::Quadrant, false);
                }
            }
        } else {
            addSegmentPiece(out, a.x, a.y, b.x, b.y, true, w / 2);
            if (withSnaps) addSnapPoint(out, (a.x + b.x) / 2, (a.y + b.y) / 2, SnapKind::Midpoint, false);
        }
    }
    if (withSnaps) {
        for (Point2 v : vertices)
            addSnapPoint(out, v.x, v.y, SnapKind::Endpoint, false);
        if (closed && n > 2) {
            Point2 c = polygonCentroid(flattenBulgePolygon(vertices, bulges, 0.03490658503988659));
            addSnapPoint(out, c.x, c.y, SnapKind::GeometricCenter, true);
        }
    }
}

// ---- boxes --------------------------------------------------------------------------------------

Box pieceBox(const EntityPiece& p) {
    Box b;
    switch (p.kind) {
    case PieceKind::Segment:
        addPoint(b, p.x, p.y);
        addPoint(b, p.x2, p.y2);
        break;
    case PieceKind::Arc:
        if (p.sweep >= kTwoPi - 1e-12) {
            addPoint(b, p.x - p.radius, p.y - p.radius);
            addPoint(b, p.x + p.radius, p.y + p.radius);
        } else {
            addPoint(b, p.x + p.radius * std::cos(p.start), p.y + p.radius * std::sin(p.start));
            double e = p.start + p.sweep;
            addPoint(b, p.x + p.radius * std::cos(e), p.y + p.radius * std::sin(e));
            for (int q = 0; q < 4; ++q) {
                double ang = q * kPi / 2;
                if (reduceAngle(ang - p.start) <= p.sweep)
                    addPoint(b, p.x + p.radius * std::cos(ang), p.y + p.radius * std::sin(ang));
            }
        }
        break;
    case PieceKind::Ray:
        addPoint(b, p.x, p.y);
        addPoint(b, p.x + 1e7 * p.x2, p.y + 1e7 * p.y2);
        break;
    case PieceKind::ConstructionLine:
        addPoint(b, p.x - 1e7 * p.x2, p.y - 1e7 * p.y2);
        addPoint(b, p.x + 1e7 * p.x2, p.y + 1e7 * p.y2);
        break;
    case PieceKind::EllipticalArc: {
        bool full = p.sweep >= kTwoPi - 1e-12;
        auto at = [&](double t) {
            addPoint(b, p.x + std::cos(t) * p.x2 + std::sin(t) * p.x3,
                     p.y + std::cos(t) * p.y2 + std::sin(t) * p.y3);
        };
        double tx = std::atan2(p.x3, p.x2), ty = std::atan2(p.y3, p.y2);
        for (double t : {tx, tx + kPi, ty, ty + kPi})
            if (full || reduceAngle(t - p.start) <= p.sweep) at(t);
        if (!full) {
            at(p.start);
            at(p.start + p.sweep);
        }
        break;
    }
    case PieceKind::Point:
        addPoint(b, p.x, p.y);
        break;
    }
    if (p.halfWidth > 0) {
        b.minX -= p.halfWidth, b.minY -= p.halfWidth;
        b.maxX += p.halfWidth, b.maxY += p.halfWidth;
    }
    return b;
}

// ---- ellipses -----------------------------------------------------------------------------------

double ellipseSweep(double start, double end) {
    double d = end - start;
    if (std::fabs(d) < 1e-12 || std::fabs(std::fabs(d) - kTwoPi) < 1e-9) return kTwoPi;
    double w = reduceAngle(d);
    return w < 1e-12 ? kTwoPi : w;
}

rt::List<Point2> ellipsePoints(double cx, double cy, double mx, double my, double ratio, double start,
                               double end) {
    if (mx == 0.0 && my == 0.0) return {Point2{cx, cy}};
    double w = ellipseSweep(start, end);
    double steps = std::ceil(w / 0.06324818873125523);
    int64_t n = std::isnan(steps) ? 8 : static_cast<int64_t>(std::clamp(steps, 8.0, 1024.0));
    bool full = w >= kTwoPi - 1e-12;
    rt::List<Point2> pts = rt::List<Point2>::withCapacity(n + 1);
    for (int64_t i = 0; i < (full ? n : n + 1); ++i) {
        double t = start + static_cast<double>(i) * w / static_cast<double>(n);
        pts.push(Point2{cx + std::cos(t) * mx + ratio * std::sin(t) * -my,
                        cy + std::cos(t) * my + ratio * std::sin(t) * mx});
    }
    return pts;
}

// ---- entities -----------------------------------------------------------------------------------

rt::Str entityKindName(EntityKind kind) {
    switch (kind) {
    case EntityKind::LINE:
        return "LINE"_s;
    case EntityKind::RAY:
        return "RAY"_s;
    case EntityKind::XLINE:
        return "XLINE"_s;
    case EntityKind::LWPOLYLINE:
        return "LWPOLYLINE"_s;
    case EntityKind::CIRCLE:
        return "CIRCLE"_s;
    case EntityKind::ARC:
        return "ARC"_s;
    case EntityKind::ELLIPSE:
        return "ELLIPSE"_s;
    case EntityKind::POINT:
        return "POINT"_s;
    case EntityKind::TEXT:
        return "TEXT"_s;
    case EntityKind::MTEXT:
        return "MTEXT"_s;
    case EntityKind::INSERT:
        return "INSERT"_s;
    case EntityKind::ATTDEF:
        return "ATTDEF"_s;
    case EntityKind::SPLINE:
        return "SPLINE"_s;
    case EntityKind::SOLID:
        return "SOLID"_s;
    case EntityKind::HATCH:
        return "HATCH"_s;
    case EntityKind::WIPEOUT:
        return "WIPEOUT"_s;
    case EntityKind::DIMENSION:
        return "DIMENSION"_s;
    case EntityKind::LEADER:
        return "LEADER"_s;
    case EntityKind::MULTILEADER:
        return "MULTILEADER"_s;
    case EntityKind::VIEWPORT:
        return "VIEWPORT"_s;
    case EntityKind::TABLE:
        return "ACAD_TABLE"_s;
    case EntityKind::MLINE:
        return "MLINE"_s;
    case EntityKind::TOLERANCE:
        return "TOLERANCE"_s;
    case EntityKind::IMAGE:
        return "IMAGE"_s;
    case EntityKind::REGION:
        return "REGION"_s;
    }
    return rt::Str();
}

bool isShownAtAnnoScale(const core::Drawing& drawing, const Entity& entity, const rt::Str& scale,
                        int64_t showAll) {
    if (!entity.annotative || entity.annoScales.empty()) return true;
    if (showAll == 1) return true;
    if (showAll < 0 && drawing.header.annoAllVisible) return true;
    rt::Str s = scale.empty() ? drawing.header.annoScale : scale;
    for (const rt::Str& name : entity.annoScales)
        if (core::sameName(name, s)) return true;
    return false;
}

void addEntityPieces(EntityExtent& out, const core::Drawing& drawing, const Entity& e,
                     BlockPiecesCache& cache, int64_t depth) {
    // Blocks, clip boundaries and region edges nest through here; a drawing whose references lead
    // back to themselves stops at this depth instead of running out of stack.
    if (depth >= kMaxPieceDepth) return;
    if (addAnnotationPieces(out, drawing, e, cache, depth)) return;
    switch (e.kind()) {
    case EntityKind::LINE: {
        const auto& l = core::payloadOf<core::LineData>(e);
        addSegmentPiece(out, l.startX, l.startY, l.endX, l.endY, true, 0.0);
        addSnapPoint(out, l.startX, l.startY, SnapKind::Endpoint, false);
        addSnapPoint(out, l.endX, l.endY, SnapKind::Endpoint, false);
        addSnapPoint(out, (l.startX + l.endX) / 2, (l.startY + l.endY) / 2, SnapKind::Midpoint, false);
        break;
    }
    case EntityKind::RAY:
    case EntityKind::XLINE: {
        const auto& r = core::payloadOf<core::RayData>(e);
        EntityPiece p;
        p.kind = e.kind() == EntityKind::RAY ? PieceKind::Ray : PieceKind::ConstructionLine;
        p.x = r.baseX, p.y = r.baseY;
        const Point2 u = geom::unitOrZero({r.dirX, r.dirY});
        p.x2 = u.x, p.y2 = u.y;
        out.pieces.push(p);
        out.unbounded = true;
        addSnapPoint(out, r.baseX, r.baseY,
                     e.kind() == EntityKind::RAY ? SnapKind::Endpoint : SnapKind::Midpoint, false);
        break;
    }
    case EntityKind::LWPOLYLINE: {
        const auto& p = core::payloadOf<core::PolylineData>(e);
        addBulgePolylinePieces(out, p.vertices, p.bulges, p.closed, p.constantWidth, p.widths, true);
        break;
    }
    case EntityKind::CIRCLE: {
        const auto& c = core::payloadOf<core::CircleData>(e);
        addArcPiece(out, c.centerX, c.centerY, c.radius, 0.0, kTwoPi, 0.0);
        addSnapPoint(out, c.centerX, c.centerY, SnapKind::Center, false);
        for (int q = 0; q < 4; ++q)
            addSnapPoint(out, c.centerX + c.radius * std::cos(q * kPi / 2),
                         c.centerY + c.radius * std::sin(q * kPi / 2), SnapKind::Quadrant, false);
        break;
    }
    case EntityKind::ARC: {
        const auto& a = core::payloadOf<core::ArcData>(e);
        double sweep = reduceAngle(a.endAngle - a.startAngle);
        if (sweep < 1e-12) sweep = kTwoPi;
        addArcPiece(out, a.centerX, a.centerY, a.radius, a.startAngle, sweep, 0.0);
        auto on = [&](double t) {
            return Point2{a.centerX + a.radius * std::cos(t), a.centerY + a.radius * std::sin(t)};
        };
        Point2 s = on(a.startAngle), en = on(a.startAngle + sweep), m = on(a.startAngle + sweep / 2);
        addSnapPoint(out, s.x, s.y, SnapKind::Endpoint, false);
        addSnapPoint(out, en.x, en.y, SnapKind::Endpoint, false);
        addSnapPoint(out, m.x, m.y, SnapKind::Midpoint, false);
        addSnapPoint(out, a.centerX, a.centerY, SnapKind::Center, false);
        for (int q = 0; q < 4; ++q)
            if (angleOnArc(q * kPi / 2, a.startAngle, sweep)) {
                Point2 p = on(q * kPi / 2);
                addSnapPoint(out, p.x, p.y, SnapKind::Quadrant, false);
            }
        break;
    }
    case EntityKind::ELLIPSE: {
        const auto& el = core::payloadOf<core::EllipseData>(e);
        double sweep = ellipseSweep(el.startParam, el.endParam);
        EntityPiece p;
        p.kind = PieceKind::EllipticalArc;
        p.x = el.centerX, p.y = el.centerY, p.x2 = el.majorX, p.y2 = el.majorY;
        p.x3 = -el.majorY * el.ratio, p.y3 = el.majorX * el.ratio;
        p.start = el.startParam, p.sweep = sweep;
        out.pieces.push(p);
        auto at = [&](double t) {
            return Point2{p.x + std::cos(t) * p.x2 + std::sin(t) * p.x3,
                          p.y + std::cos(t) * p.y2 + std::sin(t) * p.y3};
        };
        addSnapPoint(out, el.centerX, el.centerY, SnapKind::Center, false);
        for (int q = 0; q < 4; ++q)
            if (angleOnArc(q * kPi / 2, el.startParam, sweep)) {
                Point2 a = at(q * kPi / 2);
                addSnapPoint(out, a.x, a.y, SnapKind::Quadrant, false);
            }
        if (sweep < kTwoPi - 1e-12) {
            Point2 s = at(el.startParam), en = at(el.startParam + sweep);
            addSnapPoint(out, s.x, s.y, SnapKind::Endpoint, false);
            addSnapPoint(out, en.x, en.y, SnapKind::Endpoint, false);
            if (auto m = polylineMidpoint(ellipsePoints(el.centerX, el.centerY, el.majorX, el.majorY,
                                                        el.ratio, el.startParam, el.endParam)))
                addSnapPoint(out, m->x, m->y, SnapKind::Midpoint, false);
        }
        break;
    }
    case EntityKind::POINT: {
        const auto& pt = core::payloadOf<core::PointData>(e);
        addPolylinePieces(out, {Point2{pt.x, pt.y}}, false, true);
        addSnapPoint(out, pt.x, pt.y, SnapKind::Node, false);
        break;
    }
    case EntityKind::TEXT:
    case EntityKind::MTEXT:
    case EntityKind::ATTDEF:
        addTextPieces(out, drawing, e);
        break;
    case EntityKind::INSERT:
        addInsertPieces(out, drawing, e, core::payloadOf<core::InsertData>(e), cache, depth);
        break;
    case EntityKind::SPLINE:
        addSplinePieces(out, e, core::payloadOf<core::SplineData>(e));
        break;
    case EntityKind::SOLID:
        addSolidPieces(out, core::payloadOf<core::SolidData>(e));
        break;
    case EntityKind::HATCH:
        addHatchPieces(out, core::payloadOf<core::HatchData>(e));
        break;
    case EntityKind::WIPEOUT: {
        const auto& w = core::payloadOf<core::WipeoutData>(e);
        addPolylinePieces(out, w.boundary, true, true);
        for (Point2 p : w.boundary)
            addSnapPoint(out, p.x, p.y, SnapKind::Endpoint, false);
        break;
    }
    case EntityKind::DIMENSION:
    case EntityKind::LEADER:
    case EntityKind::MULTILEADER:
        break; // decomposed above, through the entities that draw them
    case EntityKind::VIEWPORT:
        viewportPieces(out, drawing, core::payloadOf<core::ViewportData>(e), cache, depth);
        break;
    case EntityKind::TABLE:
        addTablePieces(out, drawing, e, cache, depth);
        break;
    case EntityKind::MLINE:
        addMlinePieces(out, drawing, e, cache, depth);
        break;
    case EntityKind::TOLERANCE:
        break; // decomposed above
    case EntityKind::IMAGE:
        addImagePieces(out, core::payloadOf<core::ImageData>(e));
        break;
    case EntityKind::REGION:
        regionPieces(out, drawing, core::payloadOf<core::RegionData>(e).outline, cache, depth);
        break;
    }
}

rt::Str nameKey(BlockPiecesCache& cache, const rt::Str& name) {
    if (std::optional<rt::Str> key = cache.keys.get(name)) return *key;
    rt::Str key = name.lowercased();
    cache.keys.set(name, key);
    return key;
}

EntityExtent entityPiecesFull(const core::Drawing& drawing, const Entity& entity, BlockPiecesCache& cache) {
    EntityExtent out = newEntityExtent();
    addEntityPieces(out, drawing, entity, cache, 0);
    out.handle = entity.handle;
    out.layerKey = nameKey(cache, entity.layer);
    out.shown = entity.visible && isShownAtAnnoScale(drawing, entity, rt::Str(), -1);
    out.kindName = entityKindName(entity.kind());
    Box box;
    for (const EntityPiece& p : out.pieces)
        if (p.kind != PieceKind::Ray && p.kind != PieceKind::ConstructionLine)
            geom::unionBox(box, pieceBox(p));
    for (const rt::List<Point2>& outline : out.outlines)
        for (Point2 q : outline)
            addPoint(box, q.x, q.y);
    for (const auto& region : out.regions)
        for (const rt::List<Point2>& loop : region)
            for (Point2 q : loop)
                addPoint(box, q.x, q.y);
    out.minX = box.minX, out.minY = box.minY, out.maxX = box.maxX, out.maxY = box.maxY;
    out.pieceChunkBoxes = {};
    out.snapChunkBoxes = {};
    int64_t n = out.pieces.size();
    if (n > 64)
        for (int64_t k = 0; k < n; k += 64) {
            Box b;
            for (int64_t i = k; i < std::min(k + 64, n); ++i)
                geom::unionBox(b, pieceBox(out.pieces[i]));
            out.pieceChunkBoxes.push(b);
        }
    int64_t m = out.snaps.size();
    if (m > 64)
        for (int64_t k = 0; k < m; k += 64) {
            Box b;
            for (int64_t i = k; i < std::min(k + 64, m); ++i)
                addPoint(b, out.snaps[i].x, out.snaps[i].y);
            out.snapChunkBoxes.push(b);
        }
    return out;
}

} // namespace zed::query
