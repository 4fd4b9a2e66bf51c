#include "edit/join.hpp"

#include "edit/path.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <array>
#include <cstdint>
#include <vector>

namespace zed::edit {

using namespace rt::literals;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

rt::Str plural(int64_t n, const char* one, const char* many) {
    return rt::Str::of(n) + " "_s + rt::Str(n == 1 ? one : many);
}

// A sweep brought into [0, 2π), a negative remainder counting as 0 and below 1e-12 as a full turn.
double reach(double from, double to) {
    return sweepOf(from, to);
}

std::optional<EditResult> joinLines(const Entity& source, const rt::List<Entity>& others) {
    const auto& s = core::payloadOf<core::LineData>(source);
    double L = std::hypot(s.endX - s.startX, s.endY - s.startY);
    if (!(L >= 1e-6) || !std::isfinite(L)) return std::nullopt;
    double ux = (s.endX - s.startX) / L, uy = (s.endY - s.startY) / L;
    double low = 0, high = L;
    for (const Entity& o : others) {
        const auto* l = core::payloadIf<core::LineData>(o);
        if (!l) return std::nullopt;
        double t = std::max(1e-6, 10 * std::max(1e-6, 1e-9 * coordinateScale(o)));
        for (Point2 p : {Point2{l->startX, l->startY}, Point2{l->endX, l->endY}}) {
            double off = ux * (p.y - s.startY) - uy * (p.x - s.startX);
            if (!(std::fabs(off) <= t)) return std::nullopt;
            double along = (p.x - s.startX) * ux + (p.y - s.startY) * uy;
            low = std::min(low, along);
            high = std::max(high, along);
        }
    }
    EditResult r;
    r.ok = true;
    Entity e = source;
    core::setPayload(e, core::LineData{s.startX + low * ux, s.startY + low * uy, s.startX + high * ux, s.startY + high * uy});
    r.changed.push(std::move(e));
    for (const Entity& o : others) r.deleted.push(o.handle);
    r.count = others.size();
    r.message = plural(r.count, "line", "lines") + " joined to source"_s;
    return r;
}

std::optional<EditResult> joinArcs(const Entity& source, const rt::List<Entity>& others) {
    const auto& s = core::payloadOf<core::ArcData>(source);
    double far = reach(s.startAngle, s.endAngle);
    double t = std::max(1e-6, 10 * std::max(1e-6, 1e-9 * std::fabs(std::max(std::fabs(s.centerX), std::fabs(s.centerY)) + s.radius)));
    for (const Entity& o : others) {
        const auto* a = core::payloadIf<core::ArcData>(o);
        if (!a) return std::nullopt;
        if (!(std::hypot(a->centerX - s.centerX, a->centerY - s.centerY) <= t) || !(std::fabs(a->radius - s.radius) <= t))
            return std::nullopt;
        double offset = normAngle(a->startAngle - s.startAngle);
        far = std::max(far, offset + reach(a->startAngle, a->endAngle));
    }
    EditResult r;
    r.ok = true;
    Entity e = source;
    r.count = others.size();
    if (far >= kTwoPi - 1e-9) {
        core::setPayload(e, core::CircleData{s.centerX, s.centerY, s.radius});
        r.message = plural(r.count, "arc", "arcs") + " joined to source; the result is a circle"_s;
    } else {
        core::setPayload(e, core::ArcData{s.centerX, s.centerY, s.radius, s.startAngle, normAngle(s.startAngle + far)});
        r.message = plural(r.count, "arc", "arcs") + " joined to source"_s;
    }
    r.changed.push(std::move(e));
    for (const Entity& o : others) r.deleted.push(o.handle);
    return r;
}

std::optional<EditResult> joinEllipses(const Entity& source, const rt::List<Entity>& others) {
    const auto& s = core::payloadOf<core::EllipseData>(source);
    double far = reach(s.startParam, s.endParam);
    double M = std::hypot(s.majorX, s.majorY);
    double t = std::max(1e-6, 10 * std::max(1e-6, 1e-9 * std::fabs(std::max(std::fabs(s.centerX), std::fabs(s.centerY)) + M)));
    for (const Entity& o : others) {
        const auto* el = core::payloadIf<core::EllipseData>(o);
        if (!el) return std::nullopt;
        if (!(std::hypot(el->centerX - s.centerX, el->centerY - s.centerY) <= t) || !(std::fabs(el->ratio - s.ratio) <= 1e-6))
            return std::nullopt;
        double start = el->startParam;
        if (std::hypot(el->majorX - s.majorX, el->majorY - s.majorY) <= t) {
        } else if (std::hypot(el->majorX + s.majorX, el->majorY + s.majorY) <= t) {
            start += std::numbers::pi;
        } else {
            return std::nullopt;
        }
        far = std::max(far, normAngle(start - s.startParam) + reach(el->startParam, el->endParam));
    }
    EditResult r;
    r.ok = true;
    Entity e = source;
    core::EllipseData d = s;
    if (far >= kTwoPi - 1e-9) d.startParam = 0, d.endParam = kTwoPi;
    else d.endParam = normAngle(s.startParam + far);
    core::setPayload(e, d);
    r.changed.push(std::move(e));
    for (const Entity& o : others) r.deleted.push(o.handle);
    r.count = others.size();
    return r;
}

// The path being built grows at both ends.
struct Path {
    std::deque<Point2> v;
    std::deque<double> b; // b[i] belongs to the segment leaving v[i]
};

double dist(Point2 p, Point2 q) {
    return std::hypot(p.x - q.x, p.y - q.y);
}

// End points by grid cell, kept flat so that a look-up touches a few neighbouring cache lines
// instead of a chain of hash nodes and tree nodes: one array of end points sorted by cell and then
// by candidate index, and a small open-addressed table from a cell to its run in that array.
// Removed end points are skipped through "next live entry" links that are shortened as they are
// followed, so a crowded cell never costs a walk over its dead entries twice.
// Cell keys are multiples of one step along each axis; mixing every bit keeps the table even.
uint64_t mixKey(uint64_t k) {
    k ^= k >> 30;
    k *= 0xBF58476D1CE4E5B9ull;
    k ^= k >> 27;
    k *= 0x94D049BB133111EBull;
    k ^= k >> 31;
    return k;
}

class EndIndex {
  public:
    EndIndex(double cell, double reach) : cell_(cell), reach_(reach) {}

    // Collects the end points before `build`; points that are not finite are never found.
    void add(Point2 p, int64_t index) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        entries_.push_back({key(coord(p.x), coord(p.y)), index});
    }

    void build(int64_t candidates) {
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.key != b.key ? a.key < b.key : a.index < b.index;
        });
        const size_t n = entries_.size();
        next_.resize(n + 1);
        for (size_t k = 0; k <= n; ++k) next_[k] = static_cast<uint32_t>(k);
        at_.assign(static_cast<size_t>(candidates), {kNone, kNone});
        size_t runs = 0;
        for (size_t k = 0; k < n; ++k) {
            if (k == 0 || entries_[k].key != entries_[k - 1].key) ++runs;
            auto& slot = at_[static_cast<size_t>(entries_[k].index)];
            (slot[0] == kNone ? slot[0] : slot[1]) = static_cast<uint32_t>(k);
        }
        size_t size = 16;
        while (size < 2 * runs) size *= 2;
        table_.assign(size, Run{0, kNone, kNone});
        for (size_t k = 0; k < n;) {
            size_t e = k + 1;
            while (e < n && entries_[e].key == entries_[k].key) ++e;
            size_t h = mixKey(entries_[k].key) & (size - 1);
            while (table_[h].begin != kNone) h = (h + 1) & (size - 1);
            table_[h] = Run{entries_[k].key, static_cast<uint32_t>(k), static_cast<uint32_t>(e)};
            k = e;
        }
    }

    // Drops both end points of a candidate.
    void remove(int64_t index) {
        for (uint32_t k : at_[static_cast<size_t>(index)])
            if (k != kNone) next_[k] = k + 1;
    }

    // The lowest index above `after` with an end point in a cell that the box of half-width
    // `reach` around p touches: usually one cell, since a cell is many times the reach and the
    // cells are centred on whole multiples of their size, where drawn points tend to lie.
    int64_t lowestNear(Point2 p, int64_t after) {
        int64_t best = -1;
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return best;
        int64_t x0 = coord(p.x - reach_), x1 = coord(p.x + reach_);
        int64_t y0 = coord(p.y - reach_), y1 = coord(p.y + reach_);
        for (int64_t i = x0; i <= x1; ++i)
            for (int64_t j = y0; j <= y1; ++j) {
                const Run* run = find(key(i, j));
                if (!run) continue;
                const Entry* first = entries_.data() + run->begin;
                const Entry* last = entries_.data() + run->end;
                const Entry* f = std::upper_bound(first, last, after,
                                                  [](int64_t v, const Entry& e) { return v < e.index; });
                uint32_t k = live(static_cast<uint32_t>(f - entries_.data()));
                if (k < run->end && (best < 0 || entries_[k].index < best)) best = entries_[k].index;
            }
        return best;
    }

  private:
    struct Entry {
        uint64_t key;
        int64_t index;
    };
    struct Run {
        uint64_t key;
        uint32_t begin, end;
    };
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    static uint64_t key(int64_t i, int64_t j) {
        return (static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(j) + 0x632BE59BD9B4E019ull);
    }
    int64_t coord(double v) const {
        return static_cast<int64_t>(std::floor(std::clamp(v / cell_ + 0.5, -4e18, 4e18)));
    }
    const Run* find(uint64_t k) const {
        size_t mask = table_.size() - 1;
        for (size_t h = mixKey(k) & mask;; h = (h + 1) & mask) {
            if (table_[h].begin == kNone) return nullptr;
            if (table_[h].key == k) return &table_[h];
        }
    }
    // The first live entry at or after k; the sentinel past the end is always live.
    uint32_t live(uint32_t k) {
        uint32_t r = k;
        while (next_[r] != r) r = next_[r];
        while (next_[k] != r) {
            uint32_t n = next_[k];
            next_[k] = r;
            k = n;
        }
        return r;
    }

    double cell_;
    double reach_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> next_;
    std::vector<std::array<uint32_t, 2>> at_;
    std::vector<Run> table_;
};

} // namespace

EditResult joinToPolyline(const core::Drawing&, const Entity& source, const rt::List<Entity>& candidates,
                          double tolerance, bool bridge) {
    std::optional<VertexChain> sourceChain = entityChain(source);
    if (!sourceChain) return failedEdit("Cannot join this object."_s);
    const double g = std::max(tolerance, 1e-7);
    const double closing = 0.01 * g;
    const int64_t n = candidates.size();

    std::vector<std::optional<VertexChain>> chains(n);
    // Both end points of each candidate side by side, so that checking a found candidate reads
    // one cache line rather than its vertex list.
    std::vector<std::array<Point2, 2>> ends(n);
    EndIndex grid(16 * g, g);
    for (int64_t i = 0; i < n; ++i) {
        const Entity& c = candidates[i];
        if (c.handle != 0 && c.handle == source.handle) continue;
        chains[i] = entityChain(c);
        if (!chains[i]) continue;
        ends[i] = {chains[i]->vertices.front(), chains[i]->vertices.back()};
        grid.add(ends[i][0], i);
        grid.add(ends[i][1], i);
    }
    grid.build(n);

    Path path;
    for (int64_t i = 0; i < sourceChain->vertices.size(); ++i) {
        path.v.push_back(sourceChain->vertices[i]);
        path.b.push_back(bulgeAt(sourceChain->bulges, i));
    }
    std::vector<Handle> joined;

    auto appendPiece = [&](std::vector<Point2> pv, std::vector<double> pb) {
        // The piece starts at the joint L.
        Point2 L = path.v.back();
        if (bridge && dist(pv.front(), L) > 1e-6) {
            pv.insert(pv.begin(), L);
            pb.insert(pb.begin(), 0.0);
        } else {
            pv.front() = L;
        }
        path.b.back() = pb.front();
        for (size_t k = 1; k < pv.size(); ++k) {
            path.v.push_back(pv[k]);
            path.b.push_back(pb[k]);
        }
    };
    auto prependPiece = [&](std::vector<Point2> pv, std::vector<double> pb) {
        // The piece ends at the joint F.
        Point2 F = path.v.front();
        if (bridge && dist(pv.back(), F) > 1e-6) {
            pv.push_back(F);
            pb.back() = 0.0;
            pb.push_back(0.0);
        } else {
            pv.back() = F;
        }
        for (size_t k = pv.size() - 1; k-- > 0;) {
            path.v.push_front(pv[k]);
            path.b.push_front(pb[k]);
        }
    };
    auto piece = [&](int64_t i, bool reversed) {
        const VertexChain& c = *chains[i];
        int64_t m = c.vertices.size();
        std::vector<Point2> pv(m);
        std::vector<double> pb(m, 0.0);
        for (int64_t k = 0; k < m; ++k) {
            if (!reversed) {
                pv[k] = c.vertices[k];
                pb[k] = bulgeAt(c.bulges, k);
            } else {
                pv[k] = c.vertices[m - 1 - k];
                pb[k] = k < m - 1 ? -bulgeAt(c.bulges, m - 2 - k) : 0.0;
            }
        }
        return std::make_pair(std::move(pv), std::move(pb));
    };

    // Passes over the candidates in selection order, as a pass that visits every one would, but
    // each step asks the grid for the next candidate after the current position that touches
    // either end of the path.
    int64_t position = -1;
    bool joinedInPass = false;
    bool closed = false;
    while (!closed) {
        Point2 F = path.v.front(), L = path.v.back();
        int64_t next = -1;
        // A candidate in a neighbouring cell may still be out of reach: step past it.
        int64_t probe = position;
        while (true) {
            int64_t a = grid.lowestNear(L, probe), b = grid.lowestNear(F, probe);
            int64_t c = a < 0 ? b : (b < 0 ? a : std::min(a, b));
            if (c < 0) break;
            Point2 f = ends[c][0], l = ends[c][1];
            if (dist(L, f) <= g || dist(L, l) <= g || dist(F, l) <= g || dist(F, f) <= g) {
                next = c;
                break;
            }
            probe = c;
        }
        if (next < 0) {
            if (!joinedInPass) break;
            joinedInPass = false;
            position = -1;
            continue;
        }
        Point2 f = ends[next][0], l = ends[next][1];
        if (dist(L, f) <= g) {
            auto [pv, pb] = piece(next, false);
            appendPiece(std::move(pv), std::move(pb));
        } else if (dist(L, l) <= g) {
            auto [pv, pb] = piece(next, true);
            appendPiece(std::move(pv), std::move(pb));
        } else if (dist(F, l) <= g) {
            auto [pv, pb] = piece(next, false);
            prependPiece(std::move(pv), std::move(pb));
        } else {
            auto [pv, pb] = piece(next, true);
            prependPiece(std::move(pv), std::move(pb));
        }
        grid.remove(next);
        joined.push_back(candidates[next].handle);
        joinedInPass = true;
        position = next;
        if (dist(path.v.front(), path.v.back()) < closing && path.v.size() > 2) closed = true;
    }

    if (joined.empty()) return failedEdit("0 objects joined."_s);

    double m = 1.0;
    for (const Point2& p : path.v) m = std::max({m, std::fabs(p.x), std::fabs(p.y)});
    core::PolylineData out;
    size_t count = path.v.size();
    if (count > 2 && dist(path.v.front(), path.v.back()) <= m * 1e-6) {
        out.closed = true;
        --count;
    }
    out.vertices = rt::List<Point2>::withCapacity(static_cast<int64_t>(count));
    rt::List<double> bulges = rt::List<double>::withCapacity(static_cast<int64_t>(count));
    bool curved = false;
    for (size_t k = 0; k < count; ++k) {
        out.vertices.push(path.v[k]);
        double bk = (!out.closed && k + 1 == count) ? 0.0 : path.b[k];
        curved = curved || std::fabs(bk) >= 1e-12;
        bulges.push(bk);
    }
    if (curved) out.bulges = bulges;
    if (const auto* p = core::payloadIf<core::PolylineData>(source)) out.constantWidth = p->constantWidth;

    EditResult r;
    r.ok = true;
    Entity e = source;
    core::setPayload(e, std::move(out));
    r.changed.push(std::move(e));
    for (Handle h : joined) r.deleted.push(h);
    r.count = static_cast<int64_t>(joined.size());
    r.message = plural(r.count, "object", "objects") + " joined into 1 polyline"_s;
    return r;
}

EditResult joinEntities(const core::Drawing& drawing, const Entity& source, const rt::List<Entity>& others) {
    if (others.empty()) return failedEdit("Select objects to join."_s);
    std::optional<EditResult> quick;
    switch (source.kind()) {
    case EntityKind::LINE: quick = joinLines(source, others); break;
    case EntityKind::ARC: quick = joinArcs(source, others); break;
    case EntityKind::ELLIPSE: quick = joinEllipses(source, others); break;
    case EntityKind::SPLINE: return failedEdit("Splines can only join splines; not supported yet."_s);
    default: break;
    }
    if (quick) return *quick;
    return joinToPolyline(drawing, source, others, 1e-6, false);
}

rt::List<rt::Str> joinReport(const EditResult& r, int64_t given) {
    rt::List<rt::Str> lines;
    auto discarded = [](int64_t k) {
        return rt::Str::of(k) + (k == 1 ? " object"_s : " objects"_s) + " discarded from the operation"_s;
    };
    if (!r.ok || (r.count < 1 && r.changed.empty() && r.added.empty())) {
        lines.push(r.message.empty() ? discarded(given) : r.message);
        return lines;
    }
    if (!r.message.empty()) {
        lines.push(r.message);
    } else {
        rt::Str what = !r.changed.empty() ? kindName(r.changed[0].kind()).lowercased()
                       : !r.added.empty() ? kindName(r.added[0].kind()).lowercased()
                                          : "object"_s;
        lines.push(rt::Str::of(r.count + 1) + " objects joined into 1 "_s + what);
    }
    if (given - r.count > 0) lines.push(discarded(given - r.count));
    return lines;
}

} // namespace zed::edit
