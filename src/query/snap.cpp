#include "query/snap.hpp"

#include "query/index.hpp"
#include "query/intersect.hpp"
#include "query/mathx.hpp"
#include "query/pick.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zed::query {

namespace {

constexpr int64_t kMaxResults = 64;
constexpr int64_t kMaxPairPieces = 400;
constexpr int64_t kMaxAcquiredPieces = 64;

bool on(const rt::List<bool>& enabled, SnapKind k) {
    int64_t i = static_cast<int64_t>(k);
    return i < enabled.size() && enabled[i];
}

bool sane(double v) {
    return std::isfinite(v) && std::fabs(v) <= kHugeCoordinate;
}

Point2 unit(double x, double y) {
    double l = std::hypot(x, y);
    if (!(l >= 1e-9)) return Point2{0, 0};
    return Point2{x / l, y / l};
}

double cross(Point2 a, Point2 b) {
    return a.x * b.y - a.y * b.x;
}

struct Search {
    double cx, cy, a;
    rt::List<SnapCandidate> candidates;
    std::vector<NearPiece> near;

    double distTo(double x, double y) const { return std::hypot(x - cx, y - cy); }
    bool within(double x, double y) const { return distTo(x, y) <= a; }
    bool meetsCursorBox(const Box& b) const {
        return cx >= b.minX - a && cx <= b.maxX + a && cy >= b.minY - a && cy <= b.maxY + a;
    }
    void add(double x, double y, SnapKind kind, int64_t handle, double distance, int64_t priority) {
        SnapCandidate c;
        c.x = x, c.y = y, c.kind = static_cast<int32_t>(kind), c.handle = handle, c.distance = distance;
        c.priority = priority;
        candidates.push(c);
    }
    // Adds the point when it lies within the aperture, at its own distance.
    void addNear(double x, double y, SnapKind kind, int64_t handle, int64_t priority) {
        double d = distTo(x, y);
        if (d <= a) add(x, y, kind, handle, d, priority);
    }
};

double boxDistance(const Box& b, double x, double y) {
    double dx = std::max({b.minX - x, x - b.maxX, 0.0});
    double dy = std::max({b.minY - y, y - b.maxY, 0.0});
    return std::hypot(dx, dy);
}

// The feet of the perpendiculars from b onto the piece.
rt::List<Point2> perpendicularFeet(const EntityPiece& p, Point2 b) {
    rt::List<Point2> out;
    switch (p.kind) {
    case PieceKind::Segment: {
        double dx = p.x2 - p.x, dy = p.y2 - p.y;
        double l2 = dx * dx + dy * dy;
        if (l2 <= 1e-300) break;
        double t = ((b.x - p.x) * dx + (b.y - p.y) * dy) / l2;
        if (t >= -1e-9 && t <= 1.000000001) out.push(Point2{p.x + t * dx, p.y + t * dy});
        break;
    }
    case PieceKind::Ray: {
        double t = (b.x - p.x) * p.x2 + (b.y - p.y) * p.y2;
        if (t >= 0) out.push(Point2{p.x + t * p.x2, p.y + t * p.y2});
        break;
    }
    case PieceKind::ConstructionLine: {
        double t = (b.x - p.x) * p.x2 + (b.y - p.y) * p.y2;
        out.push(Point2{p.x + t * p.x2, p.y + t * p.y2});
        break;
    }
    case PieceKind::Arc: {
        double d = std::hypot(b.x - p.x, b.y - p.y);
        if (d <= 1e-300) break;
        Point2 n{(b.x - p.x) / d, (b.y - p.y) / d};
        for (double s : {1.0, -1.0}) {
            Point2 f{p.x + s * p.radius * n.x, p.y + s * p.radius * n.y};
            if (onArcAngle(std::atan2(f.y - p.y, f.x - p.x), p.start, p.sweep)) out.push(f);
        }
        break;
    }
    case PieceKind::EllipticalArc: {
        auto g = [&](double t) {
            Point2 q = ellipsePoint(p, t);
            double dx = -std::sin(t) * p.x2 + std::cos(t) * p.x3,
                   dy = -std::sin(t) * p.y2 + std::cos(t) * p.y3;
            return dx * (q.x - b.x) + dy * (q.y - b.y);
        };
        rt::List<double> ts = ellipseParams(p.start, p.sweep, 96);
        bool full = p.sweep >= kTwoPi - 1e-12;
        int64_t n = ts.size();
        int64_t pairs = full ? n : n - 1;
        for (int64_t i = 0; i < pairs; ++i) {
            double t0 = ts[i], t1 = (i + 1 < n) ? ts[i + 1] : ts[0] + kTwoPi;
            double g0 = g(t0), g1 = g(t1);
            if (!((g0 <= 0 && 0 < g1) || (g0 >= 0 && 0 > g1))) continue;
            double lo = t0, hi = t1, glo = g0;
            for (int k = 0; k < 60; ++k) {
                double mid = (lo + hi) / 2, gm = g(mid);
                if ((gm <= 0 && glo <= 0) || (gm >= 0 && glo >= 0))
                    lo = mid, glo = gm;
                else
                    hi = mid;
            }
            double t = (lo + hi) / 2;
            if (onArcAngle(t, p.start, p.sweep)) out.push(ellipsePoint(p, t));
        }
        break;
    }
    case PieceKind::Point:
        break;
    }
    return out;
}

rt::List<Point2> tangentPoints(const EntityPiece& p, Point2 b) {
    rt::List<Point2> out;
    if (p.kind == PieceKind::Arc) {
        double d = std::hypot(b.x - p.x, b.y - p.y);
        if (d <= 1.000000000001 * p.radius) return out;
        double base = std::atan2(b.y - p.y, b.x - p.x), off = std::acos(p.radius / d);
        for (double phi : {base + off, base - off})
            if (onArcAngle(phi, p.start, p.sweep))
                out.push(Point2{p.x + p.radius * std::cos(phi), p.y + p.radius * std::sin(phi)});
    } else if (p.kind == PieceKind::EllipticalArc) {
        double det = p.x2 * p.y3 - p.y2 * p.x3;
        double qx = b.x - p.x, qy = b.y - p.y, u = b.x, v = b.y;
        if (std::fabs(det) >= 1e-300) {
            u = (qx * p.y3 - qy * p.x3) / det;
            v = (p.x2 * qy - p.y2 * qx) / det;
        }
        double r = std::hypot(u, v);
        if (r <= 1.000000000001) return out;
        double base = std::atan2(v, u), off = std::acos(1 / r);
        for (double t : {base + off, base - off})
            if (onArcAngle(t, p.start, p.sweep)) out.push(ellipsePoint(p, t));
    }
    return out;
}

void splineTangents(Search& s, const EntityExtent& x, Point2 b) {
    int64_t n = x.pieces.size();
    if (n < 2) return;
    for (int64_t i = 0; i < n; ++i) {
        const EntityPiece& pi = x.pieces[i];
        const EntityPiece& pj = x.pieces[i + 1 < n ? i + 1 : 0];
        if (pi.kind != PieceKind::Segment || pj.kind != PieceKind::Segment) continue;
        if (std::fabs(pi.x2 - pj.x) > 1e-12 || std::fabs(pi.y2 - pj.y) > 1e-12) continue;
        Point2 w{pi.x2, pi.y2};
        Point2 sv{w.x - pi.x, w.y - pi.y}, ev{pj.x2 - w.x, pj.y2 - w.y}, l{w.x - b.x, w.y - b.y};
        double cs = cross(sv, l), ce = cross(ev, l);
        if (!((cs <= 0 && 0 <= ce) || (cs >= 0 && 0 >= ce))) continue;
        if (!(std::fabs(cross(unit(sv.x, sv.y), unit(ev.x, ev.y))) < 0.2)) continue;
        s.addNear(w.x, w.y, SnapKind::Tangent, x.handle, 3);
    }
}

void intersections(Search& s) {
    int64_t n = std::min<int64_t>(static_cast<int64_t>(s.near.size()), kMaxPairPieces);
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i + 1; j < n; ++j)
            for (Point2 q : intersectPieces(s.near[i].piece, s.near[j].piece, false)) {
                double d = s.distTo(q.x, q.y);
                if (!(d <= s.a)) continue;
                s.add(q.x, q.y, SnapKind::Intersection, s.near[i].handle, d, 1);
                s.candidates.mut(s.candidates.size() - 1).handle2 = s.near[j].handle;
            }
}

struct Marked {
    NearPiece np;
    bool acquired;
};

void apparentIntersections(Search& s, const SpatialIndex& index, bool apparentOn,
                           const rt::List<AcquiredPoint>& acquired, bool snapHatches,
                           const rt::Set<int64_t>& ignored, const cmd::LayerFlagSets& flags) {
    std::vector<Marked> list;
    if (apparentOn)
        for (size_t i = 0; i < s.near.size() && static_cast<int64_t>(i) < kMaxPairPieces; ++i)
            list.push_back(Marked{s.near[i], false});
    std::vector<int64_t> seen;
    for (const AcquiredPoint& ap : acquired) {
        if (ap.handle == 0 || std::find(seen.begin(), seen.end(), ap.handle) != seen.end()) continue;
        seen.push_back(ap.handle);
        auto x = lookupExtent(index, ap.handle);
        if (!x || !snapEntityFilter(*x, snapHatches, ignored, flags)) continue;
        int64_t taken = 0;
        for (const EntityPiece& p : x->pieces) {
            if (taken >= kMaxAcquiredPieces) break;
            if (!pieceValid(p) || p.kind == PieceKind::Point) continue;
            if (x->pieces.size() >= 9 && distanceToPiece(p, Point2{ap.x, ap.y}) > std::max(s.a, 1e-9))
                continue;
            list.push_back(Marked{NearPiece{p, ap.handle}, true});
            ++taken;
        }
    }
    double tol = std::max(s.a * 1e-9, 1e-12);
    int64_t n = std::min<int64_t>(static_cast<int64_t>(list.size()), kMaxPairPieces);
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i + 1; j < n; ++j) {
            const Marked& A = list[i];
            const Marked& B = list[j];
            if (A.np.handle == B.np.handle) continue;
            if (!apparentOn && !A.acquired && !B.acquired) continue;
            rt::List<Point2> real = intersectPieces(A.np.piece, B.np.piece, false);
            for (Point2 q : intersectPieces(A.np.piece, B.np.piece, true)) {
                double d = s.distTo(q.x, q.y);
                if (!(d <= s.a)) continue;
                bool isReal = false;
                for (Point2 r : real)
                    if (std::fabs(r.x - q.x) <= tol && std::fabs(r.y - q.y) <= tol) isReal = true;
                if (isReal) continue;
                s.add(q.x, q.y, SnapKind::ApparentIntersection, A.np.handle, d, 1);
                s.candidates.mut(s.candidates.size() - 1).handle2 = B.np.handle;
            }
        }
}

void addGuided(Search& s, Point2 p, SnapKind kind, int64_t handle, Point2 from, Point2 dir) {
    SnapCandidate c;
    c.x = p.x, c.y = p.y, c.kind = static_cast<int32_t>(kind), c.handle = handle;
    c.distance = s.distTo(p.x, p.y);
    c.fromX = from.x, c.fromY = from.y, c.dirX = dir.x, c.dirY = dir.y;
    c.priority = 4;
    s.candidates.push(c);
}

void extensionAndParallel(Search& s, const SpatialIndex& index, bool extOn, bool parOn,
                          const rt::List<AcquiredPoint>& acquired, bool hasBase, Point2 base) {
    double tolE = std::max(s.a * 1e-6, 1e-9);
    auto same = [tolE](Point2 a, Point2 b) {
        return std::fabs(a.x - b.x) <= tolE && std::fabs(a.y - b.y) <= tolE;
    };
    for (const AcquiredPoint& ap : acquired) {
        if (ap.handle == 0) continue;
        auto x = lookupExtent(index, ap.handle);
        if (!x) continue;
        Point2 A{ap.x, ap.y};
        for (const EntityPiece& p : x->pieces) {
            if (!pieceValid(p)) continue;
            if (extOn && ap.kind == static_cast<int32_t>(SnapKind::Endpoint)) {
                if (p.kind == PieceKind::Arc && p.sweep < kTwoPi - 1e-9) {
                    double endA = p.start + p.sweep;
                    Point2 st{p.x + p.radius * std::cos(p.start), p.y + p.radius * std::sin(p.start)};
                    Point2 en{p.x + p.radius * std::cos(endA), p.y + p.radius * std::sin(endA)};
                    if ((same(A, st) || same(A, en)) && !(s.cx == p.x && s.cy == p.y)) {
                        Point2 u = unit(s.cx - p.x, s.cy - p.y);
                        double l = std::hypot(s.cx - p.x, s.cy - p.y);
                        if (u.x == 0 && u.y == 0 && l > 0) u = Point2{(s.cx - p.x) / l, (s.cy - p.y) / l};
                        Point2 P{p.x + p.radius * u.x, p.y + p.radius * u.y};
                        double phi = norm2pi(std::atan2(P.y - p.y, P.x - p.x) - p.start);
                        if (phi > p.sweep && phi < kTwoPi && s.within(P.x, P.y)) {
                            double psi = same(A, en) ? endA + kTwoPi / 4 : p.start - kTwoPi / 4;
                            addGuided(s, P, SnapKind::Extension, ap.handle, A,
                                      Point2{std::cos(psi), std::sin(psi)});
                        }
                    }
                } else if (p.kind == PieceKind::Segment) {
                    Point2 S{p.x, p.y}, E{p.x2, p.y2};
                    Point2 dir{0, 0};
                    if (same(A, E)) dir = unit(E.x - S.x, E.y - S.y);
                    if (same(A, S)) dir = unit(S.x - E.x, S.y - E.y);
                    if (dir.x != 0 || dir.y != 0) {
                        double lambda = dir.x * (s.cx - A.x) + dir.y * (s.cy - A.y);
                        if (lambda > 0) {
                            Point2 P{A.x + lambda * dir.x, A.y + lambda * dir.y};
                            if (s.within(P.x, P.y)) addGuided(s, P, SnapKind::Extension, ap.handle, A, dir);
                        }
                    }
                }
            }
            if (parOn && p.kind == PieceKind::Segment && hasBase && distanceToPiece(p, A) <= s.a) {
                Point2 dir = unit(p.x2 - p.x, p.y2 - p.y);
                if (dir.x == 0 && dir.y == 0) continue;
                double t = dir.x * (s.cx - base.x) + dir.y * (s.cy - base.y);
                Point2 P{base.x + t * dir.x, base.y + t * dir.y};
                if (s.within(P.x, P.y) && !same(P, base))
                    addGuided(s, P, SnapKind::Parallel, ap.handle, base, dir);
            }
        }
    }
}

} // namespace

rt::List<SnapKind> buildAllSnapKinds() {
    rt::List<SnapKind> out;
    for (int32_t k = 0; k < 14; ++k)
        out.push(static_cast<SnapKind>(k));
    return out;
}

int64_t snapPriority(SnapKind kind) {
    static constexpr int64_t kLate[] = {1, 1, 4, 0, 3, 3, 5, 4};
    int32_t k = static_cast<int32_t>(kind);
    if (k >= 0 && k <= 5) return 0;
    if (k >= 6 && k <= 13) return kLate[k - 6];
    return 5;
}

rt::List<bool> snapFlags(std::initializer_list<SnapKind> kinds) {
    rt::List<bool> out;
    for (int i = 0; i < 14; ++i)
        out.push(false);
    for (SnapKind k : kinds) {
        int64_t i = static_cast<int64_t>(k);
        if (i >= 0 && i < 14) out.set(i, true);
    }
    return out;
}

bool snapEntityFilter(const EntityExtent& x, bool snapHatches, const rt::Set<int64_t>& ignored,
                      const cmd::LayerFlagSets& flags) {
    if (!x.shown) return false;
    if (cmd::isLayerHidden(flags, x.layerKey)) return false;
    if (x.isHatch && !snapHatches) return false;
    if (ignored.contains(x.handle)) return false;
    // Damaged geometry gives points that are not numbers or lie nowhere near the drawing.
    return extentSound(x);
}

void snapOnPiece(rt::List<SnapCandidate>& out, const EntityPiece& piece, int64_t handle, double cursorX,
                 double cursorY, double aperture, bool nearest, bool perpendicular, bool tangent,
                 bool hasBase, double baseX, double baseY) {
    if (!pieceValid(piece)) return;
    Search s{cursorX, cursorY, aperture, std::move(out), {}};
    Point2 b{baseX, baseY};
    if (nearest) {
        Point2 n = nearestOnPiece(piece, Point2{cursorX, cursorY});
        s.addNear(n.x, n.y, SnapKind::Nearest, handle, 5);
    }
    if (perpendicular && hasBase)
        for (Point2 f : perpendicularFeet(piece, b)) {
            if (std::fabs(f.x - b.x) <= 1e-12 && std::fabs(f.y - b.y) <= 1e-12) continue;
            s.addNear(f.x, f.y, SnapKind::Perpendicular, handle, 3);
        }
    if (tangent && hasBase)
        for (Point2 t : tangentPoints(piece, b))
            s.addNear(t.x, t.y, SnapKind::Tangent, handle, 3);
    out = std::move(s.candidates);
}

rt::List<SnapResult> objectSnap(const SpatialIndex& index, double cursorX, double cursorY, double aperture,
                                const rt::List<bool>& enabled, bool hasBase, double baseX, double baseY,
                                const rt::List<AcquiredPoint>& acquired, const rt::List<EntityPiece>& pending,
                                bool snapHatches, const rt::Set<int64_t>& ignored,
                                const cmd::LayerFlagSets& layerFlags) {
    if (!sane(cursorX) || !sane(cursorY) || !(aperture >= 0) || !sane(aperture)) return {};
    if (hasBase && (!sane(baseX) || !sane(baseY))) hasBase = false;
    Search s{cursorX, cursorY, aperture, {}, {}};
    double a = aperture;
    Point2 base{baseX, baseY};
    bool nearOn = on(enabled, SnapKind::Nearest), perOn = on(enabled, SnapKind::Perpendicular);
    bool tanOn = on(enabled, SnapKind::Tangent), cenOn = on(enabled, SnapKind::Center);
    bool intOn = on(enabled, SnapKind::Intersection), appOn = on(enabled, SnapKind::ApparentIntersection);
    bool pieceKinds = cenOn || intOn || appOn || nearOn || perOn || tanOn;
    Box cursorBox{cursorX - a, cursorY - a, cursorX + a, cursorY + a};

    for (int64_t slot : indexRange(index, cursorBox.minX, cursorBox.minY, cursorBox.maxX, cursorBox.maxY)) {
        const EntityExtent& x = index.extents.record(slot); // worked out again, held to the loop's end
        if (x.handle == 0 || !snapEntityFilter(x, snapHatches, ignored, layerFlags)) continue;
        // Stored near points, skipping runs of 64 whose box is away from the cursor.
        int64_t ns = x.snaps.size();
        for (int64_t i = 0; i < ns; ++i) {
            if (!x.snapChunkBoxes.empty() && i % 64 == 0 && !s.meetsCursorBox(x.snapChunkBoxes[i / 64])) {
                i += 63;
                continue;
            }
            const SnapPoint& sp = x.snaps[i];
            if (!on(enabled, sp.kind)) continue;
            s.addNear(sp.x, sp.y, sp.kind, x.handle, snapPriority(sp.kind));
        }
        // The distance to the curve, then the curve points offered from it.
        double dCurve = 1e300;
        int64_t chunks = chunkCount(x);
        for (int64_t j = 0; j < chunks; ++j) {
            if (!x.pieceChunkBoxes.empty() &&
                boxDistance(x.pieceChunkBoxes[j], cursorX, cursorY) > std::min(a, dCurve))
                continue;
            for (int64_t i = j * 64; i < chunkEnd(x, j); ++i)
                if (pieceValid(x.pieces[i]))
                    dCurve = std::min(dCurve, distanceToPiece(x.pieces[i], Point2{cursorX, cursorY}));
        }
        if (dCurve <= a)
            for (const SnapPoint& sp : x.centerSnaps)
                if (on(enabled, sp.kind) && s.distTo(sp.x, sp.y) > a)
                    s.add(sp.x, sp.y, sp.kind, x.handle, dCurve, 2);
        // Pieces near the cursor.
        if (pieceKinds)
            for (int64_t j = 0; j < chunks; ++j) {
                if (!x.pieceChunkBoxes.empty() && !s.meetsCursorBox(x.pieceChunkBoxes[j])) continue;
                for (int64_t i = j * 64; i < chunkEnd(x, j); ++i) {
                    const EntityPiece& p = x.pieces[i];
                    if (!pieceValid(p) || p.kind == PieceKind::Point) continue;
                    if (!s.meetsCursorBox(pieceBounds(p))) continue;
                    double d = distanceToPiece(p, Point2{cursorX, cursorY});
                    if (!(d <= a)) continue;
                    s.near.push_back(NearPiece{p, x.handle});
                    if (cenOn && (p.kind == PieceKind::Arc || p.kind == PieceKind::EllipticalArc) &&
                        s.distTo(p.x, p.y) > a)
                        s.add(p.x, p.y, SnapKind::Center, x.handle, d, 2);
                    snapOnPiece(s.candidates, p, x.handle, cursorX, cursorY, a, nearOn, perOn, tanOn, hasBase,
                                baseX, baseY);
                }
            }
        if (tanOn && hasBase && x.kindName == "SPLINE"_s) splineTangents(s, x, base);
    }

    // The running command's own geometry, not yet in the drawing.
    for (const EntityPiece& p : pending) {
        if (!pieceValid(p)) continue;
        if (p.kind == PieceKind::Arc) {
            if (on(enabled, SnapKind::Endpoint)) {
                s.addNear(p.x + p.radius * std::cos(p.start), p.y + p.radius * std::sin(p.start),
                          SnapKind::Endpoint, 0, 0);
                double e = p.start + p.sweep;
                s.addNear(p.x + p.radius * std::cos(e), p.y + p.radius * std::sin(e), SnapKind::Endpoint, 0,
                          0);
            }
            if (cenOn) s.addNear(p.x, p.y, SnapKind::Center, 0, 0);
        } else if (p.kind == PieceKind::Point) {
            if (on(enabled, SnapKind::Node)) s.addNear(p.x, p.y, SnapKind::Node, 0, 0);
        } else if (p.kind == PieceKind::Segment) {
            if (on(enabled, SnapKind::Endpoint)) {
                s.addNear(p.x, p.y, SnapKind::Endpoint, 0, 0);
                s.addNear(p.x2, p.y2, SnapKind::Endpoint, 0, 0);
            }
            if (on(enabled, SnapKind::Midpoint))
                s.addNear((p.x + p.x2) / 2, (p.y + p.y2) / 2, SnapKind::Midpoint, 0, 0);
        }
    }
    for (const EntityPiece& p : pending) {
        if (!pieceValid(p) || !s.meetsCursorBox(pieceBounds(p))) continue;
        s.near.push_back(NearPiece{p, 0});
        snapOnPiece(s.candidates, p, 0, cursorX, cursorY, a, nearOn, perOn, tanOn, hasBase, baseX, baseY);
    }

    if (intOn && !s.near.empty()) intersections(s);
    if (intOn || appOn) apparentIntersections(s, index, appOn, acquired, snapHatches, ignored, layerFlags);
    bool extOn = on(enabled, SnapKind::Extension), parOn = on(enabled, SnapKind::Parallel);
    if (extOn || parOn) extensionAndParallel(s, index, extOn, parOn, acquired, hasBase, base);

    std::vector<SnapCandidate> sorted(s.candidates.begin(), s.candidates.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const SnapCandidate& l, const SnapCandidate& r) {
        if (l.priority != r.priority) return l.priority < r.priority;
        return l.distance < r.distance;
    });
    double tol = std::max(a * 1e-9, 1e-12);
    rt::List<SnapResult> out;
    for (const SnapCandidate& c : sorted) {
        bool dup = false;
        for (const SnapResult& r : out)
            if (r.kind == c.kind && std::fabs(r.x - c.x) <= tol && std::fabs(r.y - c.y) <= tol) {
                dup = true;
                break;
            }
        if (dup) continue;
        out.push(
            SnapResult{c.x, c.y, c.kind, c.handle, c.distance, c.fromX, c.fromY, c.dirX, c.dirY, c.handle2});
        if (out.size() >= kMaxResults) break;
    }
    return out;
}

} // namespace zed::query
