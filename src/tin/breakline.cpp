// Constrained edges: a segment between two mesh vertices made a chain of edges that flips never cross.
#include "tin/mesh.hpp"

#include "tin/mesh_internal.hpp"

#include <algorithm>
#include <cmath>

namespace zed::tin {

using namespace detail;

namespace {

double snapped(double o, double tol) {
    return std::fabs(o) <= tol ? 0.0 : o;
}

int signOf(double v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

double cross2(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

bool isLive(const TinMesh& m, int64_t v) {
    return v >= 0 && v < m.vertexCount() && m.vertIn[v];
}

} // namespace

void fixEdge(TinMesh& m, int64_t a, int64_t b) {
    auto [t, s] = findEdge(m, a, b);
    if (t < 0) return;
    m.tri[t].fixed[s] = 1;
    int64_t n = nbr(m, t, s);
    int j = edgeSlot(m, n, b, a);
    if (j >= 0) m.tri[n].fixed[j] = 1;
}

void recoverEdge(TinMesh& m, int64_t a, int64_t b, std::vector<int64_t> queue) {
    size_t n = queue.size();
    size_t read = 0;
    int64_t pairsRead = 0;
    std::vector<int64_t> created;
    bool stoppedEarly = false;
    while (read + 1 < queue.size()) {
        if (pairsRead >= 10000000) {
            stoppedEarly = true;
            break;
        }
        int64_t u = queue[read], w = queue[read + 1];
        read += 2;
        ++pairsRead;
        auto [t, s] = findEdge(m, u, w);
        if (t < 0) continue;
        int64_t M = corner(m, t, (s + 2) % 3);
        int64_t nb = nbr(m, t, s);
        int j = edgeSlot(m, nb, w, u);
        if (j < 0) continue;
        int64_t P = corner(m, nb, (j + 2) % 3);
        if (M < 0 || P < 0) continue;
        int ou = signOf(orientQ(m, M, P, u)), ow = signOf(orientQ(m, M, P, w));
        if (ou * ow < 0) {
            flipEdge(m, t, s);
            bool touches = M == a || M == b || P == a || P == b;
            int oa = signOf(orientQ(m, a, b, M)), ob = signOf(orientQ(m, a, b, P));
            if (touches || !(oa * ob < 0)) {
                created.push_back(M);
                created.push_back(P);
            } else {
                queue.push_back(M);
                queue.push_back(P);
            }
        } else {
            queue.push_back(u);
            queue.push_back(w);
            size_t unread = queue.size() - read;
            if (unread > 4 * n + 64 && pairsRead >= static_cast<int64_t>(64 * n + 1000)) {
                stoppedEarly = true;
                break;
            }
        }
    }
    if (findEdge(m, a, b).first < 0) {
        // Recovery gave up (or lost its way): the piece is not an edge, and that is reported.
        ++m.unforcedCount;
        if (stoppedEarly) ++m.limitCount;
        return;
    }
    fixEdge(m, a, b);
    for (int pass = 0; pass < 100; ++pass) {
        bool flipped = false;
        for (size_t i = 0; i + 1 < created.size(); i += 2) {
            int64_t u = created[i], w = created[i + 1];
            if ((u == a && w == b) || (u == b && w == a)) continue;
            auto [t, s] = findEdge(m, u, w);
            if (t < 0 || m.tri[t].fixed[s]) continue;
            int64_t nb = nbr(m, t, s);
            if (ghost(m, t) || ghost(m, nb) || m.tri[t].dead != m.tri[nb].dead) continue;
            int64_t c = corner(m, t, (s + 2) % 3);
            if (inCircumcircle(m, nb, m.q[c].x, m.q[c].y)) {
                int j = edgeSlot(m, nb, w, u);
                int64_t d = corner(m, nb, (j + 2) % 3);
                flipEdge(m, t, s);
                created[i] = c;
                created[i + 1] = d;
                flipped = true;
            }
        }
        if (!flipped) break;
    }
}

void forceEdge(TinMesh& m, int64_t a0, int64_t b0) {
    std::vector<int64_t> stack{a0, b0};
    int64_t taken = 0;
    while (!stack.empty()) {
        if (++taken > 100000) {
            ++m.limitCount;
            return;
        }
        int64_t b = stack.back();
        stack.pop_back();
        int64_t a = stack.back();
        stack.pop_back();
        if (a >= 0 && a < m.vertexCount() && m.vertAlias[a] >= 0) a = m.vertAlias[a];
        if (b >= 0 && b < m.vertexCount() && m.vertAlias[b] >= 0) b = m.vertAlias[b];
        if (a == b || !isLive(m, a) || !isLive(m, b)) continue;
        double ax = m.q[a].x, ay = m.q[a].y, bx = m.q[b].x, by = m.q[b].y;
        double tol = 2.0 * std::hypot(bx - ax, by - ay);
        auto orientAB = [&](int64_t p) { return snapped(orientQ(m, a, b, p), tol); };
        auto between = [&](int64_t p) {
            // Within tolerance of the line, so decided on the projection alone.
            double ux = m.q[p].x - ax, uy = m.q[p].y - ay, vx = bx - ax, vy = by - ay;
            return sumOfProductsSign(ux, vx, uy, vy) > 0 &&
                   sumOfProductsSign(vx, bx - m.q[p].x, vy, by - m.q[p].y) > 0;
        };

        // Step 1: find the triangle around a through which the segment leaves a.
        int64_t start = m.vertTri[a], t = start, walkT = -1, p = -1, q = -1;
        bool done = false;
        for (int step = 0; step < 100000 && t >= 0; ++step) {
            int k = cornerOf(m, t, a);
            if (k < 0) break;
            int64_t pp = corner(m, t, (k + 1) % 3), qq = corner(m, t, (k + 2) % 3);
            if (pp == b || qq == b) {
                fixEdge(m, a, b);
                done = true;
                break;
            }
            if (pp >= 0 && qq >= 0) {
                double op = orientAB(pp), oq = orientAB(qq);
                if (op == 0 && between(pp)) {
                    stack.insert(stack.end(), {a, pp, pp, b});
                    done = true;
                    break;
                }
                if (oq == 0 && between(qq)) {
                    stack.insert(stack.end(), {a, qq, qq, b});
                    done = true;
                    break;
                }
                if (op < 0 && oq > 0) {
                    walkT = t;
                    p = pp;
                    q = qq;
                    break;
                }
            }
            t = nbr(m, t, (k + 2) % 3);
            if (t == start) break;
        }
        if (done) continue;
        if (walkT < 0) {
            ++m.unforcedCount;
            continue;
        }

        // Step 2: walk along the segment, collecting the edges it crosses.
        std::vector<int64_t> crossed;
        t = walkT;
        bool ended = false;
        for (int64_t step = 0; step < 1000000 && !ended; ++step) {
            int e = edgeSlot(m, t, p, q);
            if (e < 0) {
                ++m.unforcedCount;
                ended = true;
                break;
            }
            if (m.tri[t].fixed[e]) {
                // Step 3: the segment crosses a constrained edge s -> c: a vertex at the crossing.
                int64_t s = p, c = q;
                double D = cross2(m.x[b] - m.x[a], m.y[b] - m.y[a], m.x[c] - m.x[s], m.y[c] - m.y[s]);
                if (D == 0) {
                    ++m.unforcedCount;
                    ended = true;
                    break;
                }
                double ta = std::clamp(
                    cross2(m.x[s] - m.x[a], m.y[s] - m.y[a], m.x[c] - m.x[s], m.y[c] - m.y[s]) / D, 0.0, 1.0);
                double ts = std::clamp(
                    cross2(m.x[s] - m.x[a], m.y[s] - m.y[a], m.x[b] - m.x[a], m.y[b] - m.y[a]) / D, 0.0, 1.0);
                double hz = ((m.z[c] - m.z[s]) * ts + m.z[s] + (ta * (m.z[b] - m.z[a]) + m.z[a])) * 0.5;
                int64_t h =
                    addVertex(m, m.x[s] + ts * (m.x[c] - m.x[s]), m.y[s] + ts * (m.y[c] - m.y[s]), hz);
                int64_t P;
                if (m.vertAlias[h] == h) {
                    ++m.unforcedCount;
                    ended = true;
                    break;
                }
                if (m.q[h].x == m.q[s].x && m.q[h].y == m.q[s].y) {
                    m.vertAlias[h] = static_cast<int32_t>(s);
                    P = s;
                } else if (m.q[h].x == m.q[c].x && m.q[h].y == m.q[c].y) {
                    m.vertAlias[h] = static_cast<int32_t>(c);
                    P = c;
                } else {
                    int64_t d1 = corner(m, t, (e + 2) % 3);
                    int64_t un = nbr(m, t, e);
                    int j = edgeSlot(m, un, c, s);
                    int64_t d2 = j >= 0 ? corner(m, un, (j + 2) % 3) : -1;
                    // A constrained edge on the hull is split only at a point that does not lie
                    // outside it, so the hull stays convex.
                    bool refuse = (d1 >= 0 && (orientQ(m, s, h, d1) <= 0 || orientQ(m, h, c, d1) <= 0)) ||
                                  (d1 < 0 && orientQ(m, c, s, h) < 0) ||
                                  (d2 >= 0 && (orientQ(m, c, h, d2) <= 0 || orientQ(m, h, s, d2) <= 0)) ||
                                  (d2 < 0 && orientQ(m, s, c, h) < 0);
                    if (refuse) {
                        // The crossing vertex is not used: it must never be inserted later either.
                        m.vertAlias[h] = static_cast<int32_t>(h);
                        ++m.unforcedCount;
                        ended = true;
                        break;
                    }
                    m.vertIn[h] = 1;
                    std::vector<int64_t> four = splitEdge(m, t, e, h);
                    legalize(m, h, four);
                    P = h;
                }
                ++m.crossCount;
                stack.insert(stack.end(), {a, P, P, b});
                ended = true;
                break;
            }
            crossed.push_back(p);
            crossed.push_back(q);
            t = nbr(m, t, e);
            int j = edgeSlot(m, t, q, p);
            int64_t r = j >= 0 ? corner(m, t, (j + 2) % 3) : -1;
            if (r < 0) {
                ++m.unforcedCount;
                ended = true;
                break;
            }
            if (r == b) {
                recoverEdge(m, a, b, crossed);
                ended = true;
                break;
            }
            double orr = orientAB(r);
            if (orr == 0) {
                recoverEdge(m, a, r, crossed);
                stack.insert(stack.end(), {r, b});
                ended = true;
                break;
            }
            if (orr > 0)
                q = r;
            else
                p = r;
        }
        if (!ended) {
            ++m.unforcedCount;
            ++m.limitCount;
        }
    }
}

void forceChain(TinMesh& m, const std::vector<int64_t>& chain) {
    for (size_t i = 1; i < chain.size(); ++i)
        forceEdge(m, chain[i - 1], chain[i]);
}

} // namespace zed::tin
