#include "geom/polygon.hpp"

#include "geom/intersect.hpp"
#include "geom/vec.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace zed::geom {

namespace {

double fanArea(const std::vector<Point2>& p) {
    if (p.size() < 3) return 0.0;
    double sum = 0.0;
    for (size_t i = 1; i + 1 < p.size(); ++i)
        sum += cross(sub(p[i], p[0]), sub(p[i + 1], p[0]));
    return sum * 0.5;
}

struct InputEdge {
    Point2 a;
    Point2 b;
    int set; // 0 subject, 1 clip
    std::vector<double> splits;
};

struct ArrangementEdge {
    int64_t a;
    int64_t b;
    int64_t subjectCount = 0;
    int64_t clipCount = 0;
};

struct DirectedEdge {
    int64_t from;
    int64_t to;
};

struct Key {
    int64_t x;
    int64_t y;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    size_t operator()(const Key& k) const {
        uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ULL;
        h ^= static_cast<uint64_t>(k.y) + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2);
        return static_cast<size_t>(h);
    }
};

int64_t gridKey(double v) {
    if (std::isnan(v)) return 0;
    if (v < -1e15) return -1'000'000'000'000'000;
    if (v > 1e15) return 1'000'000'000'000'000;
    return static_cast<int64_t>(v);
}

bool inResult(int64_t mode, bool subject, bool clip) {
    if (mode == kClipUnion) return subject || clip;
    if (mode == kClipDifference) return subject && !clip;
    return subject && clip;
}

// Drops repeated points, a closing repeat and collinear points; what is left may be too small.
std::vector<Point2> cleanLoop(const std::vector<Point2>& raw, double tol) {
    std::vector<Point2> p;
    for (const Point2& q : raw)
        if (p.empty() || std::hypot(q.x - p.back().x, q.y - p.back().y) > tol) p.push_back(q);
    if (p.size() > 1 && std::hypot(p.back().x - p.front().x, p.back().y - p.front().y) <= tol) p.pop_back();
    while (p.size() >= 3) {
        const size_t n = p.size();
        std::vector<Point2> kept;
        for (size_t k = 0; k < n; ++k) {
            const Point2 a = sub(p[k], p[(k + n - 1) % n]), b = sub(p[(k + 1) % n], p[k]);
            const double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
            if (!(std::fabs(cross(a, b)) <= std::max(la, lb) * tol && dot(a, b) > 0)) kept.push_back(p[k]);
        }
        if (kept.size() == n) break;
        p = std::move(kept);
    }
    return p;
}

} // namespace

double polygonArea(const rt::List<Point2>& v) {
    const int64_t n = v.size();
    if (n < 3) return 0.0;
    double sum = 0.0;
    const Point2 o = v[0];
    for (int64_t i = 1; i + 1 < n; ++i)
        sum += cross(sub(v[i], o), sub(v[i + 1], o));
    return sum * 0.5;
}

bool pointInPolygon(double x, double y, const rt::List<Point2>& v) {
    const int64_t n = v.size();
    if (n < 3) return false;
    double M = 0.0;
    for (const Point2& p : v) {
        if (!std::isnan(p.x)) M = std::max(M, std::fabs(p.x));
        if (!std::isnan(p.y)) M = std::max(M, std::fabs(p.y));
    }
    const double tol = 10 * std::max(M * 1e-9, 1e-12);
    const Point2 P{x, y};
    bool inside = false;
    for (int64_t j = 0; j < n; ++j) {
        const Point2 a = v[j == 0 ? n - 1 : j - 1], b = v[j];
        const Point2 d = sub(b, a);
        const double l2 = dot(d, d);
        Point2 q = a;
        if (!(l2 < 1e-300)) {
            const double t = std::clamp(dot(sub(P, a), d) / l2, 0.0, 1.0);
            q = {a.x + t * d.x, a.y + t * d.y};
        }
        if (std::hypot(q.x - x, q.y - y) <= tol) return true;
        if ((a.y > y) != (b.y > y) && a.x + (y - a.y) * d.x / d.y > x) inside = !inside;
    }
    return inside;
}

rt::List<rt::List<Point2>> clipPolygon(const rt::List<rt::List<Point2>>& subject,
                                       const rt::List<rt::List<Point2>>& clip, int64_t mode) {
    // 1. Tolerance from the largest coordinate of either set.
    double M = 0.0;
    for (const auto* set : {&subject, &clip})
        for (const rt::List<Point2>& loop : *set)
            for (const Point2& p : loop) {
                if (!std::isnan(p.x)) M = std::max(M, std::fabs(p.x));
                if (!std::isnan(p.y)) M = std::max(M, std::fabs(p.y));
            }
    const double tol = 10 * std::max(1e-9 * M, 1e-12);

    // 2. Input edges longer than tol.
    std::vector<InputEdge> edges;
    int setIndex = 0;
    for (const auto* set : {&subject, &clip}) {
        for (const rt::List<Point2>& loop : *set) {
            const int64_t n = loop.size();
            if (n < 2) continue;
            for (int64_t i = 0; i < n; ++i) {
                const Point2 a = loop[i], b = loop[(i + 1) % n];
                if (!(std::hypot(b.x - a.x, b.y - a.y) > tol)) continue;
                edges.push_back({a, b, setIndex, {0.0, 1.0}});
            }
        }
        ++setIndex;
    }
    if (edges.empty()) return {};

    // 3. Split the edges at their mutual crossings.
    {
        std::vector<Box> boxes;
        boxes.reserve(edges.size());
        for (const InputEdge& e : edges)
            boxes.push_back({std::min(e.a.x, e.b.x) - 2 * tol, std::min(e.a.y, e.b.y) - 2 * tol,
                             std::max(e.a.x, e.b.x) + 2 * tol, std::max(e.a.y, e.b.y) + 2 * tol});
        for (const IndexPair& pr : selfOverlappingBoxPairs(boxes)) {
            InputEdge& ei = edges[static_cast<size_t>(pr.i)];
            InputEdge& ej = edges[static_cast<size_t>(pr.j)];
            for (const SegmentHit& h :
                 intersectLineLine(lineSegment(ei.a, ei.b), lineSegment(ej.a, ej.b), tol)) {
                if (h.u1 > 0 && h.u1 < 1) ei.splits.push_back(h.u1);
                if (h.u2 > 0 && h.u2 < 1) ej.splits.push_back(h.u2);
            }
        }
    }

    // 4. Snap the split points to nodes and merge coincident pieces into graph edges.
    const double cell = 4 * tol;
    std::vector<Point2> nodes;
    // Each cell lists its nodes in creation order as a chain through nextInCell.
    struct CellChain {
        int64_t first;
        int64_t last;
    };
    std::unordered_map<Key, CellChain, KeyHash> nodeGrid;
    std::vector<int64_t> nextInCell;
    nodeGrid.reserve(edges.size() * 2);
    auto nodeAt = [&](Point2 p) {
        const Key k{gridKey(std::floor(p.x / cell)), gridKey(std::floor(p.y / cell))};
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                auto it = nodeGrid.find({k.x + dx, k.y + dy});
                if (it == nodeGrid.end()) continue;
                for (int64_t id = it->second.first; id >= 0; id = nextInCell[static_cast<size_t>(id)]) {
                    const Point2 q = nodes[static_cast<size_t>(id)];
                    const double dx = q.x - p.x, dy = q.y - p.y;
                    if (std::fabs(dx) <= tol && std::fabs(dy) <= tol && std::hypot(dx, dy) <= tol) return id;
                }
            }
        const int64_t id = static_cast<int64_t>(nodes.size());
        nodes.push_back(p);
        nextInCell.push_back(-1);
        auto [it, inserted] = nodeGrid.try_emplace(k, CellChain{id, id});
        if (!inserted) {
            nextInCell[static_cast<size_t>(it->second.last)] = id;
            it->second.last = id;
        }
        return id;
    };
    std::vector<ArrangementEdge> graph;
    std::unordered_map<Key, int64_t, KeyHash> graphIndex;
    graphIndex.reserve(edges.size() * 2);
    for (InputEdge& e : edges) {
        std::sort(e.splits.begin(), e.splits.end());
        int64_t previous = -1;
        for (double t : e.splits) {
            const Point2 p = t == 0.0   ? e.a
                             : t == 1.0 ? e.b
                                        : Point2{e.a.x + t * (e.b.x - e.a.x), e.a.y + t * (e.b.y - e.a.y)};
            const int64_t id = nodeAt(p);
            if (previous >= 0 && id != previous) {
                const Key key{std::min(previous, id), std::max(previous, id)};
                auto [it, inserted] = graphIndex.try_emplace(key, static_cast<int64_t>(graph.size()));
                if (inserted) graph.push_back({key.x, key.y});
                ArrangementEdge& g = graph[static_cast<size_t>(it->second)];
                if (e.set == 0)
                    ++g.subjectCount;
                else
                    ++g.clipCount;
            }
            previous = id;
        }
    }
    if (graph.empty()) return {};

    // 5. A grid of rows and columns for the classification rays.
    const int64_t G =
        std::clamp<int64_t>(static_cast<int64_t>(2 * std::sqrt(static_cast<double>(graph.size()))), 1, 4096);
    Box all;
    for (const Point2& p : nodes) {
        all.minX = std::min(all.minX, p.x), all.maxX = std::max(all.maxX, p.x);
        all.minY = std::min(all.minY, p.y), all.maxY = std::max(all.maxY, p.y);
    }
    const double rowH = std::max((all.maxY - all.minY) / static_cast<double>(G), 1e-300);
    const double colW = std::max((all.maxX - all.minX) / static_cast<double>(G), 1e-300);
    auto bucket = [G](double v, double lo, double size) {
        const double k = std::floor((v - lo) / size);
        if (!(k >= 0)) return int64_t{0};
        if (k > static_cast<double>(G - 1)) return G - 1;
        return static_cast<int64_t>(k);
    };
    std::vector<std::vector<int64_t>> rows(static_cast<size_t>(G)), cols(static_cast<size_t>(G));
    for (size_t e = 0; e < graph.size(); ++e) {
        const Point2 a = nodes[static_cast<size_t>(graph[e].a)], b = nodes[static_cast<size_t>(graph[e].b)];
        for (int64_t r = bucket(std::min(a.y, b.y), all.minY, rowH);
             r <= bucket(std::max(a.y, b.y), all.minY, rowH); ++r)
            rows[static_cast<size_t>(r)].push_back(static_cast<int64_t>(e));
        for (int64_t c = bucket(std::min(a.x, b.x), all.minX, colW);
             c <= bucket(std::max(a.x, b.x), all.minX, colW); ++c)
            cols[static_cast<size_t>(c)].push_back(static_cast<int64_t>(e));
    }

    // 6. Classify each graph edge by a ray from its midpoint (even-odd per set).
    std::vector<DirectedEdge> boundary;
    for (size_t e = 0; e < graph.size(); ++e) {
        const ArrangementEdge& ge = graph[e];
        const Point2 a = nodes[static_cast<size_t>(ge.a)], b = nodes[static_cast<size_t>(ge.b)];
        const Point2 m{(a.x + b.x) / 2, (a.y + b.y) / 2};
        const Point2 d = sub(b, a);
        int64_t subjectSum = 0, clipSum = 0;
        bool sideALeft;
        if (std::fabs(d.y) < std::fabs(d.x)) {
            for (int64_t o : cols[static_cast<size_t>(bucket(m.x, all.minX, colW))]) {
                if (o == static_cast<int64_t>(e)) continue;
                const ArrangementEdge& go = graph[static_cast<size_t>(o)];
                const Point2 p = nodes[static_cast<size_t>(go.a)], q = nodes[static_cast<size_t>(go.b)];
                if ((m.x < p.x) == (m.x < q.x)) continue;
                if (p.y + (m.x - p.x) * (q.y - p.y) / (q.x - p.x) > m.y) {
                    subjectSum += go.subjectCount;
                    clipSum += go.clipCount;
                }
            }
            sideALeft = d.x > 0;
        } else {
            for (int64_t o : rows[static_cast<size_t>(bucket(m.y, all.minY, rowH))]) {
                if (o == static_cast<int64_t>(e)) continue;
                const ArrangementEdge& go = graph[static_cast<size_t>(o)];
                const Point2 p = nodes[static_cast<size_t>(go.a)], q = nodes[static_cast<size_t>(go.b)];
                if ((m.y < p.y) == (m.y < q.y)) continue;
                if (p.x + (m.y - p.y) * (q.x - p.x) / (q.y - p.y) > m.x) {
                    subjectSum += go.subjectCount;
                    clipSum += go.clipCount;
                }
            }
            sideALeft = d.y < 0;
        }
        const bool subjectA = subjectSum % 2 != 0, clipA = clipSum % 2 != 0;
        const bool subjectB = ge.subjectCount % 2 != 0 ? !subjectA : subjectA;
        const bool clipB = ge.clipCount % 2 != 0 ? !clipA : clipA;
        const bool rA = inResult(mode, subjectA, clipA), rB = inResult(mode, subjectB, clipB);
        if (rA == rB) continue;
        const bool resultOnLeft = rA ? sideALeft : !sideALeft;
        boundary.push_back(resultOnLeft ? DirectedEdge{ge.a, ge.b} : DirectedEdge{ge.b, ge.a});
    }

    // 7. Trace the boundary edges into loops, turning most to the left at every node.
    std::vector<std::vector<int64_t>> outgoing(nodes.size());
    for (size_t i = 0; i < boundary.size(); ++i)
        outgoing[static_cast<size_t>(boundary[i].from)].push_back(static_cast<int64_t>(i));
    std::vector<bool> used(boundary.size(), false);
    rt::List<rt::List<Point2>> result;
    for (size_t start = 0; start < boundary.size(); ++start) {
        if (used[start]) continue;
        std::vector<Point2> loop;
        size_t current = start;
        for (size_t steps = 0; steps < boundary.size(); ++steps) {
            used[current] = true;
            loop.push_back(nodes[static_cast<size_t>(boundary[current].from)]);
            const int64_t V = boundary[current].to;
            if (V == boundary[start].from) break;
            const Point2 v = nodes[static_cast<size_t>(V)];
            const Point2 back = sub(nodes[static_cast<size_t>(boundary[current].from)], v);
            const double backAngle = std::atan2(back.y, back.x);
            int64_t best = -1;
            double bestTurn = 0.0;
            for (int64_t c : outgoing[static_cast<size_t>(V)]) {
                if (used[static_cast<size_t>(c)]) continue;
                const Point2 out = sub(nodes[static_cast<size_t>(boundary[static_cast<size_t>(c)].to)], v);
                double turn = backAngle - std::atan2(out.y, out.x);
                turn = reduceAngle(turn);
                if (turn <= 1e-12) turn = kTwoPi;
                if (best < 0 || turn < bestTurn) {
                    best = c;
                    bestTurn = turn;
                }
            }
            if (best < 0) break;
            current = static_cast<size_t>(best);
        }
        // 8-9. Clean the loop and keep it when it still encloses an area.
        std::vector<Point2> cleaned = cleanLoop(loop, tol);
        if (cleaned.size() > 2 && std::fabs(fanArea(cleaned)) > tol * tol) {
            rt::List<Point2> out = rt::List<Point2>::withCapacity(static_cast<int64_t>(cleaned.size()));
            for (const Point2& p : cleaned)
                out.push(p);
            result.push(std::move(out));
        }
    }
    return result;
}

} // namespace zed::geom
