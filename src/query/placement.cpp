#include "query/placement.hpp"
#include "core/tables.hpp"
#include "query/index.hpp"
#include "query/mathx.hpp"
#include "query/pieces.hpp"
#include "rt/dates.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zed::query {

using namespace core;

namespace {

constexpr double kTwo = 2 * std::numbers::pi;
constexpr double kStep15 = std::numbers::pi / 12;

bool boxesMeet(Point2 a, Point2 b, double minX, double minY, double maxX, double maxY) {
    return std::min(a.x, b.x) <= maxX && std::max(a.x, b.x) >= minX && std::min(a.y, b.y) <= maxY &&
           std::max(a.y, b.y) >= minY;
}

double segLength(const PlacementSegment& s) {
    return std::hypot(s.end.x - s.start.x, s.end.y - s.start.y);
}

double distanceToSegment(Point2 p, Point2 a, Point2 b) {
    double dx = b.x - a.x, dy = b.y - a.y, dd = dx * dx + dy * dy;
    double t = dd > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / dd, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool sameRotation(double a, double b) {
    double d = norm2pi(a - b);
    return d <= 0.02 || d >= kTwo - 0.02;
}

// Whether the entity of an instance counts as shown: its own flag, the annotation scale and its
// layer on and thawed (a missing layer counts as shown).
bool entityShown(const Drawing& d, const Entity& e, const cmd::LayerFlagSets& flags) {
    return e.visible && isShownAtAnnoScale(d, e, rt::Str(), -1) && !cmd::isLayerHidden(flags, e.layer);
}

Point2 rotate(Point2 p, double c, double s) {
    return Point2{c * p.x - s * p.y, s * p.x + c * p.y};
}

} // namespace

rt::List<PlacementSegment> segmentsInBox(const SpatialIndex& index, double minX, double minY, double maxX,
                                         double maxY, const rt::Set<Handle>& excluded,
                                         const cmd::LayerFlagSets& flags) {
    rt::List<PlacementSegment> out;
    if (!(minX <= maxX) || !(minY <= maxY)) return out;
    double reachL = 2 * std::max(maxX - minX, maxY - minY) + 1;
    auto take = [&](Point2 a, Point2 b, bool se, bool ee, Handle h, bool always) {
        if (always || boxesMeet(a, b, minX, minY, maxX, maxY)) out.push(PlacementSegment{a, b, se, ee, h});
    };
    for (int64_t slot : indexRange(index, minX, minY, maxX, maxY)) {
        const EntityExtent& x = index.extents[slot];
        if (x.handle == 0 || excluded.contains(x.handle) || !x.shown || x.isHatch) continue;
        if (cmd::isLayerHidden(flags, x.layerKey)) continue;
        if (x.kindName == "TEXT"_s || x.kindName == "MTEXT"_s || x.kindName == "ATTDEF"_s) continue;
        for (const EntityPiece& p : x.pieces) {
            if (!pieceValid(p)) continue;
            switch (p.kind) {
            case PieceKind::Segment:
                take({p.x, p.y}, {p.x2, p.y2}, true, true, x.handle, false);
                break;
            case PieceKind::Arc: {
                int64_t n =
                    std::max<int64_t>(2, static_cast<int64_t>(std::floor(std::fabs(p.sweep) / kStep15)) + 1);
                bool open = p.sweep < kTwo - 1e-9;
                auto at = [&](int64_t k) {
                    double t = p.start + static_cast<double>(k) * p.sweep / static_cast<double>(n);
                    return Point2{p.x + p.radius * std::cos(t), p.y + p.radius * std::sin(t)};
                };
                for (int64_t k = 0; k < n; ++k)
                    take(at(k), at(k + 1), open && k == 0, open && k == n - 1, x.handle, false);
                break;
            }
            case PieceKind::EllipticalArc: {
                int64_t n =
                    std::max<int64_t>(4, static_cast<int64_t>(std::floor(std::fabs(p.sweep) / kStep15)) + 1);
                auto at = [&](int64_t k) {
                    double t = p.start + static_cast<double>(k) * p.sweep / static_cast<double>(n);
                    return Point2{p.x + std::cos(t) * p.x2 + std::sin(t) * p.x3,
                                  p.y + std::cos(t) * p.y2 + std::sin(t) * p.y3};
                };
                for (int64_t k = 0; k < n; ++k)
                    take(at(k), at(k + 1), false, false, x.handle, false);
                break;
            }
            case PieceKind::Ray:
                take({p.x, p.y}, {p.x + reachL * p.x2, p.y + reachL * p.y2}, true, false, x.handle, true);
                break;
            case PieceKind::ConstructionLine:
                take({p.x - reachL * p.x2, p.y - reachL * p.y2}, {p.x + reachL * p.x2, p.y + reachL * p.y2},
                     false, false, x.handle, true);
                break;
            default:
                break;
            }
        }
    }
    return out;
}

rt::List<PlacementSegment> clipToFrame(const rt::List<PlacementSegment>& segments, double x, double y,
                                       double rotation, double xScale, double yScale, double minX,
                                       double minY, double maxX, double maxY) {
    rt::List<PlacementSegment> out;
    double c = std::cos(rotation), s = std::sin(rotation);
    auto frame = [&](Point2 p) {
        double dx = p.x - x, dy = p.y - y;
        return Point2{(c * dx + s * dy) / xScale, (c * dy - s * dx) / yScale};
    };
    for (const PlacementSegment& seg : segments) {
        Point2 p0 = frame(seg.start), p1 = frame(seg.end);
        if (!std::isfinite(p0.x) || !std::isfinite(p0.y) || !std::isfinite(p1.x) || !std::isfinite(p1.y))
            continue;
        double dx = p1.x - p0.x, dy = p1.y - p0.y;
        double t0 = 0, t1 = 1;
        const double pq[4][2] = {
            {-dx, p0.x - minX}, {dx, maxX - p0.x}, {-dy, p0.y - minY}, {dy, maxY - p0.y}};
        bool dropped = false;
        for (const auto& [p, q] : pq) {
            if (p == 0) {
                if (q < 0) dropped = true;
            } else {
                double r = q / p;
                if (p < 0) {
                    if (r > t1)
                        dropped = true;
                    else
                        t0 = std::max(t0, r);
                } else {
                    if (r < t0)
                        dropped = true;
                    else
                        t1 = std::min(t1, r);
                }
            }
            if (dropped) break;
        }
        if (dropped || !(t1 - t0 > 0)) continue;
        out.push(PlacementSegment{Point2{p0.x + t0 * dx, p0.y + t0 * dy},
                                  Point2{p0.x + t1 * dx, p0.y + t1 * dy}, seg.startIsEnd && t0 == 0,
                                  seg.endIsEnd && t1 == 1, seg.source});
    }
    return out;
}

bool parallelNear(double x, double y, double ux, double uy, const rt::List<PlacementSegment>& b,
                  double tolerance) {
    for (const PlacementSegment& s : b) {
        double hx = s.end.x - s.start.x, hy = s.end.y - s.start.y, h = std::hypot(hx, hy);
        if (!(h > 0)) continue;
        if (std::fabs(ux * hy - uy * hx) > 0.14 * h) continue;
        if (distanceToSegment(Point2{x, y}, s.start, s.end) <= tolerance) return true;
    }
    return false;
}

double coverage(const rt::List<PlacementSegment>& a, const rt::List<PlacementSegment>& b, double tolerance,
                double step) {
    double covered = 0, total = 0;
    for (const PlacementSegment& s : a) {
        double len = segLength(s);
        if (!(len > 0)) continue;
        // The sample count is bounded so that a tiny step cannot stall the cursor.
        int64_t n = step > 0 ? static_cast<int64_t>(std::clamp(std::floor(len / step), 1.0, 4096.0)) : 1;
        double ux = (s.end.x - s.start.x) / len, uy = (s.end.y - s.start.y) / len;
        for (int64_t j = 0; j < n; ++j) {
            double f = (static_cast<double>(j) + 0.5) / static_cast<double>(n);
            double px = s.start.x + f * (s.end.x - s.start.x), py = s.start.y + f * (s.end.y - s.start.y);
            if (parallelNear(px, py, ux, uy, b, tolerance)) covered += len / static_cast<double>(n);
        }
        total += len;
    }
    return total > 0 ? covered / total : 0.0;
}

bool placementExists(const rt::List<PlacementCandidate>& placements, double x, double y, double rotation,
                     double xScale, double yScale, double tolerance) {
    for (const PlacementCandidate& p : placements)
        if (std::hypot(p.x - x, p.y - y) <= tolerance && sameRotation(p.rotation, rotation) &&
            (xScale > 0) == (p.xScale > 0) && (yScale > 0) == (p.yScale > 0))
            return true;
    return false;
}

namespace {

void rebuildCache(AutoPlaceState& st, const AutoPlaceInput& in, const cmd::LayerFlagSets& flags,
                  int64_t changeCount) {
    const Drawing& d = in.drawing;
    st.cacheBlockName = st.blockName;
    st.cacheChangeCount = changeCount;
    st.cacheDocumentId = in.documentId;
    st.blockBox = Box{};
    st.blockSize = 0;
    st.contextBox = Box{};
    st.patterns = {};
    st.instanceHandles = {};
    st.instancePoints = {};
    st.instanceRotations = {};
    st.instanceFootprints = {};
    if (!getBlock(d, st.blockName)) return;
    InsertData probe;
    probe.blockName = st.blockName;
    Entity probeEntity;
    setPayload(probeEntity, probe);
    BlockPiecesCache cache;
    EntityExtent x = entityPiecesFull(d, probeEntity, cache);
    double w = x.maxX - x.minX, h = x.maxY - x.minY;
    if (!(x.minX <= x.maxX) || !(std::max(w, h) > 0) || !std::isfinite(w) || !std::isfinite(h)) return;
    Box bb{x.minX, x.minY, x.maxX, x.maxY};
    st.blockBox = bb;
    st.blockSize = std::max(w, h);
    double g = st.blockSize / 2;
    st.contextBox = Box{bb.minX - g, bb.minY - g, bb.maxX + g, bb.maxY + g};
    rt::Str key = st.blockName.lowercased();
    rt::List<int64_t> sampleIndexes;
    rt::Set<Handle> instances;
    for (int64_t i = 0; i < d.entities.size(); ++i) {
        const Entity& e = d.entities[i];
        const InsertData* ins = payloadIf<InsertData>(e);
        if (!ins || ins->blockName.lowercased() != key) continue;
        double c = std::cos(ins->rotation), s = std::sin(ins->rotation);
        st.instanceHandles.push(e.handle);
        st.instancePoints.push(Point2{ins->x, ins->y});
        st.instanceRotations.push(ins->rotation);
        for (Point2 q : {Point2{bb.minX, bb.minY}, Point2{bb.maxX, bb.minY}, Point2{bb.maxX, bb.maxY},
                         Point2{bb.minX, bb.maxY}}) {
            Point2 r = rotate(Point2{q.x * ins->scaleX, q.y * ins->scaleY}, c, s);
            st.instanceFootprints.push(Point2{r.x + ins->x, r.y + ins->y});
        }
        instances.insert(e.handle);
        if (sampleIndexes.size() < 16 && ins->columnCount * ins->rowCount == 1 && ins->scaleX != 0 &&
            ins->scaleY != 0 && entityShown(d, e, flags))
            sampleIndexes.push(i);
    }
    const Box& cb = st.contextBox;
    for (int64_t i : sampleIndexes) {
        const Entity& e = d.entities[i];
        const InsertData& ins = payloadOf<InsertData>(e);
        double c = std::cos(ins.rotation), s = std::sin(ins.rotation);
        Box world;
        for (Point2 q : {Point2{cb.minX, cb.minY}, Point2{cb.maxX, cb.minY}, Point2{cb.maxX, cb.maxY},
                         Point2{cb.minX, cb.maxY}}) {
            Point2 r = rotate(Point2{q.x * ins.scaleX, q.y * ins.scaleY}, c, s);
            world.minX = std::min(world.minX, r.x + ins.x), world.maxX = std::max(world.maxX, r.x + ins.x);
            world.minY = std::min(world.minY, r.y + ins.y), world.maxY = std::max(world.maxY, r.y + ins.y);
        }
        rt::List<PlacementSegment> segs =
            segmentsInBox(in.index, world.minX, world.minY, world.maxX, world.maxY, instances, flags);
        rt::List<PlacementSegment> framed = clipToFrame(segs, ins.x, ins.y, ins.rotation, ins.scaleX,
                                                        ins.scaleY, cb.minX, cb.minY, cb.maxX, cb.maxY);
        PlacementPattern p;
        p.source = e.handle, p.xScale = ins.scaleX, p.yScale = ins.scaleY;
        for (const PlacementSegment& sg : framed)
            if (segLength(sg) > 0.02 * st.blockSize) {
                p.segments.push(sg);
                p.totalLength += segLength(sg);
            }
        if (p.segments.empty()) continue;
        std::vector<int64_t> order(static_cast<size_t>(p.segments.size()));
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = static_cast<int64_t>(k);
        std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) {
            return segLength(p.segments[a]) > segLength(p.segments[b]);
        });
        for (size_t k = 0; k < std::min<size_t>(4, order.size()); ++k)
            p.keySegments.push(order[k]);
        st.patterns.push(p);
    }
}

} // namespace

void autoPlaceUpdate(AutoPlaceState& st, const AutoPlaceInput& in) {
    if (st.blockName.empty()) return;
    if (!in.insertActive) {
        if (in.runningCommand != "INSERT"_s) st.blockName = rt::Str();
        st.suggestions = {};
        return;
    }
    double started = rt::timeNow();
    cmd::LayerFlagSets flags = cmd::collectLayerFlags(in.drawing);
    // Stand-in for the drawing's change count: its entity and table revisions both only grow.
    int64_t changeCount = in.drawing.entityRevision + in.drawing.tableRevision;
    if (in.documentId != st.cacheDocumentId || changeCount != st.cacheChangeCount ||
        st.blockName.lowercased() != st.cacheBlockName.lowercased())
        rebuildCache(st, in, flags, changeCount);

    rt::List<PlacementCandidate> accepted;
    Point2 cur = in.cursor;
    bool usable =
        std::isfinite(cur.x) && std::isfinite(cur.y) && std::fabs(cur.x) < 1e15 && std::fabs(cur.y) < 1e15;
    if (!st.patterns.empty() && usable) {
        double tol = 0.03 * st.blockSize, step = st.blockSize / 25;
        double maxScale = 0;
        for (const PlacementPattern& p : st.patterns)
            maxScale = std::max({maxScale, std::fabs(p.xScale), std::fabs(p.yScale)});
        const Box& cb = st.contextBox;
        double reach = st.blockSize * maxScale;
        double span = std::hypot(cb.maxX - cb.minX, cb.maxY - cb.minY) * maxScale;
        rt::List<PlacementSegment> nearby =
            segmentsInBox(in.index, cur.x - reach - span, cur.y - reach - span, cur.x + reach + span,
                          cur.y + reach + span, {}, flags);
        if (nearby.size() > 120) {
            std::vector<std::pair<double, int64_t>> byDistance;
            for (int64_t i = 0; i < nearby.size(); ++i)
                byDistance.push_back({distanceToSegment(cur, nearby[i].start, nearby[i].end), i});
            std::stable_sort(byDistance.begin(), byDistance.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            rt::List<PlacementSegment> nearest;
            for (size_t k = 0; k < 120; ++k)
                nearest.push(nearby[byDistance[k].second]);
            nearby = nearest;
        }
        Box grown{st.blockBox.minX - 0.15 * st.blockSize, st.blockBox.minY - 0.15 * st.blockSize,
                  st.blockBox.maxX + 0.15 * st.blockSize, st.blockBox.maxY + 0.15 * st.blockSize};
        rt::List<PlacementCandidate> candidates;
        for (const PlacementPattern& pat : st.patterns) {
            double dup = std::max(std::fabs(pat.xScale), std::fabs(pat.yScale)) * tol;
            for (int64_t ki : pat.keySegments) {
                const PlacementSegment& K = pat.segments[ki];
                Point2 k0{K.start.x * pat.xScale, K.start.y * pat.yScale};
                Point2 k1{K.end.x * pat.xScale, K.end.y * pat.yScale};
                double kl = std::hypot(k1.x - k0.x, k1.y - k0.y);
                if (kl < 1e-9) continue;
                double thetaK = std::atan2(k1.y - k0.y, k1.x - k0.x);
                for (const PlacementSegment& S : nearby) {
                    double sl = segLength(S);
                    if (!(sl > 0)) continue;
                    Point2 u{(S.end.x - S.start.x) / sl, (S.end.y - S.start.y) / sl};
                    if (distanceToSegment(cur, S.start, S.end) > reach + span) continue;
                    for (double sigma : {1.0, -1.0}) {
                        double phi = std::atan2(sigma * u.y, sigma * u.x) - thetaK;
                        double c = std::cos(phi), s = std::sin(phi);
                        Point2 rk0 = rotate(k0, c, s);
                        Point2 o{S.start.x - rk0.x, S.start.y - rk0.y};
                        rt::List<double> ts;
                        if (K.startIsEnd || K.endIsEnd) {
                            for (int e = 0; e < 2; ++e) {
                                if (!(e == 0 ? K.startIsEnd : K.endIsEnd)) continue;
                                Point2 re = rotate(e == 0 ? k0 : k1, c, s);
                                for (int q = 0; q < 2; ++q) {
                                    if (!(q == 0 ? S.startIsEnd : S.endIsEnd)) continue;
                                    Point2 P = q == 0 ? S.start : S.end;
                                    ts.push((P.x - re.x - o.x) * u.x + (P.y - re.y - o.y) * u.y);
                                }
                            }
                        } else {
                            ts.push((cur.x - o.x) * u.x + (cur.y - o.y) * u.y);
                        }
                        double rot = norm2pi(phi);
                        for (double t : ts) {
                            Point2 C{o.x + t * u.x, o.y + t * u.y};
                            double dist = std::hypot(C.x - cur.x, C.y - cur.y);
                            if (dist > reach) continue;
                            bool clash = false;
                            for (int64_t i = 0; i < st.instancePoints.size() && !clash; ++i)
                                clash = std::hypot(st.instancePoints[i].x - C.x,
                                                   st.instancePoints[i].y - C.y) <= dup &&
                                        sameRotation(st.instanceRotations[i], rot);
                            double rc = std::cos(rot), rs = std::sin(rot);
                            for (int64_t i = 0; i + 3 < st.instanceFootprints.size() && !clash; i += 4) {
                                Box fb;
                                for (int64_t j = i; j < i + 4; ++j) {
                                    Point2 q = st.instanceFootprints[j];
                                    double dx = q.x - C.x, dy = q.y - C.y;
                                    double fx = (rc * dx + rs * dy) / pat.xScale,
                                           fy = (rc * dy - rs * dx) / pat.yScale;
                                    fb.minX = std::min(fb.minX, fx), fb.maxX = std::max(fb.maxX, fx);
                                    fb.minY = std::min(fb.minY, fy), fb.maxY = std::max(fb.maxY, fy);
                                }
                                clash = fb.minX <= grown.maxX && fb.maxX >= grown.minX &&
                                        fb.minY <= grown.maxY && fb.maxY >= grown.minY;
                            }
                            if (clash) continue;
                            if (placementExists(candidates, C.x, C.y, rot, pat.xScale, pat.yScale, dup))
                                continue;
                            rt::List<PlacementSegment> L =
                                clipToFrame(nearby, C.x, C.y, rot, pat.xScale, pat.yScale, cb.minX, cb.minY,
                                            cb.maxX, cb.maxY);
                            if (L.empty() || !(pat.totalLength > 0)) continue;
                            double pre = 0;
                            for (const PlacementSegment& ps : pat.segments) {
                                double len = segLength(ps);
                                if (!(len > 0)) continue;
                                double mx = (ps.start.x + ps.end.x) / 2, my = (ps.start.y + ps.end.y) / 2;
                                if (parallelNear(mx, my, (ps.end.x - ps.start.x) / len,
                                                 (ps.end.y - ps.start.y) / len, L, tol))
                                    pre += len;
                            }
                            if (pre / pat.totalLength < 0.5) continue;
                            double le = coverage(pat.segments, L, tol, step);
                            if (le < 0.4) continue;
                            double lc = coverage(L, pat.segments, tol, step);
                            double match = le + lc > 0 ? 2 * le * lc / (le + lc) : 0.0;
                            if (match < 0.72) continue;
                            double score = match - 0.1 * std::min(dist / std::max(reach, 1e-12), 1.0);
                            candidates.push(PlacementCandidate{
                                C.x, C.y, rot, pat.xScale, pat.yScale, match, score, pat.source, {}});
                        }
                    }
                }
            }
        }
        std::vector<int64_t> order(static_cast<size_t>(candidates.size()));
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = static_cast<int64_t>(k);
        std::stable_sort(order.begin(), order.end(),
                         [&](int64_t a, int64_t b) { return candidates[a].score > candidates[b].score; });
        for (int64_t k : order) {
            if (accepted.size() >= 6) break;
            const PlacementCandidate& c = candidates[k];
            if (placementExists(accepted, c.x, c.y, c.rotation, c.xScale, c.yScale,
                                std::max(std::fabs(c.xScale), std::fabs(c.yScale)) * tol))
                continue;
            PlacementCandidate a = c;
            const PlacementPattern* pat = nullptr;
            for (const PlacementPattern& p : st.patterns)
                if (p.source == c.source) {
                    pat = &p;
                    break;
                }
            rt::List<PlacementSegment> L = clipToFrame(nearby, c.x, c.y, c.rotation, c.xScale, c.yScale,
                                                       cb.minX, cb.minY, cb.maxX, cb.maxY);
            for (const PlacementSegment& sg : L) {
                bool known = false;
                for (Handle h : a.matched)
                    known = known || h == sg.source;
                if (known || !pat) continue;
                if (coverage({sg}, pat->segments, tol, step) > 0.5) a.matched.push(sg.source);
            }
            accepted.push(a);
        }
    }
    // The chosen suggestion stays chosen when a new one lies where it was.
    int64_t selected = 0;
    if (st.selected >= 1 && st.selected < st.suggestions.size()) {
        const PlacementCandidate& prev = st.suggestions[st.selected];
        for (int64_t i = 0; i < accepted.size(); ++i)
            if (std::hypot(accepted[i].x - prev.x, accepted[i].y - prev.y) <= 0.01 * st.blockSize &&
                norm2pi(accepted[i].rotation - prev.rotation) < 1e-6)
                selected = i;
    }
    st.suggestions = accepted;
    st.selected = selected;
    st.cursorX = cur.x, st.cursorY = cur.y;
    st.elapsedMs = (rt::timeNow() - started) * 1000;
}

} // namespace zed::query
