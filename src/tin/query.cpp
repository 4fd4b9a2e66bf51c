#include "tin/query.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zed::tin {

namespace {

// A real number turned into a cell number: truncation, NaN gives 0, saturation beyond 64 bits.
int64_t toCell(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

struct Corners {
    const Point3* a;
    const Point3* b;
    const Point3* c;
};

Corners cornersOf(const Surface& s, int64_t t) {
    return {&s.pts[s.tris[3 * t]], &s.pts[s.tris[3 * t + 1]], &s.pts[s.tris[3 * t + 2]]};
}

} // namespace

TriangleIndex indexTriangles(const Surface& s) {
    TriangleIndex index;
    int64_t n = s.tris.size() / 3;
    index.triangleCount = n;
    if (s.tris.size() < 3 || s.pts.empty()) return index;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    std::vector<double> box(static_cast<size_t>(4 * n));
    for (int64_t t = 0; t < n; ++t) {
        Corners c = cornersOf(s, t);
        double bx0 = std::min({c.a->x, c.b->x, c.c->x}), bx1 = std::max({c.a->x, c.b->x, c.c->x});
        double by0 = std::min({c.a->y, c.b->y, c.c->y}), by1 = std::max({c.a->y, c.b->y, c.c->y});
        box[4 * t] = bx0;
        box[4 * t + 1] = by0;
        box[4 * t + 2] = bx1;
        box[4 * t + 3] = by1;
        minX = std::min(minX, bx0);
        minY = std::min(minY, by0);
        maxX = std::max(maxX, bx1);
        maxY = std::max(maxY, by1);
    }
    double w = std::max(maxX - minX, 1e-6), h = std::max(maxY - minY, 1e-6);
    double a = 2.0 * w * h / double(n);
    double cell = a == 0 ? std::max(w, h) : std::sqrt(a);
    int64_t cols = toCell(w / cell) + 1, rows = toCell(h / cell) + 1;
    while (static_cast<double>(cols) * static_cast<double>(rows) > 4.0 * double(n) + 16.0) {
        cell *= 1.5;
        cols = toCell(w / cell) + 1;
        rows = toCell(h / cell) + 1;
    }
    index.originX = minX;
    index.originY = minY;
    index.cellSize = cell;
    index.cols = cols;
    index.rows = rows;
    auto col = [&](double x) { return std::clamp<int64_t>(toCell((x - minX) / cell), 0, cols - 1); };
    auto row = [&](double y) { return std::clamp<int64_t>(toCell((y - minY) / cell), 0, rows - 1); };
    std::vector<int64_t> start(static_cast<size_t>(cols * rows + 1), 0);
    for (int64_t t = 0; t < n; ++t)
        for (int64_t r = row(box[4 * t + 1]); r <= row(box[4 * t + 3]); ++r)
            for (int64_t c = col(box[4 * t]); c <= col(box[4 * t + 2]); ++c)
                ++start[static_cast<size_t>(r * cols + c + 1)];
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<int64_t> fill(start.begin(), start.end() - 1);
    std::vector<int64_t> cellTris(static_cast<size_t>(start.back()));
    for (int64_t t = 0; t < n; ++t)
        for (int64_t r = row(box[4 * t + 1]); r <= row(box[4 * t + 3]); ++r)
            for (int64_t c = col(box[4 * t]); c <= col(box[4 * t + 2]); ++c)
                cellTris[static_cast<size_t>(fill[static_cast<size_t>(r * cols + c)]++)] = t;
    index.cellTriangles = rt::List<int64_t>::withCapacity(static_cast<int64_t>(cellTris.size()));
    for (int64_t t : cellTris)
        index.cellTriangles.push(t);
    index.cellStart = rt::List<int64_t>::withCapacity(static_cast<int64_t>(start.size()));
    for (int64_t v : start)
        index.cellStart.push(v);
    return index;
}

int64_t findTriangle(const Surface& s, const TriangleIndex& index, double x, double y) {
    if (index.triangleCount != s.tris.size() / 3 || index.cols == 0) return -1;
    double gx = (x - index.originX) / index.cellSize, gy = (y - index.originY) / index.cellSize;
    if (gx < -1e-6 || gy < -1e-6) return -1;
    if (gx > double(index.cols) + 1e-6 || gy > double(index.rows) + 1e-6) return -1;
    if (!(gx == gx) || !(gy == gy)) return -1;
    int64_t c = std::clamp<int64_t>(toCell(gx), 0, index.cols - 1);
    int64_t r = std::clamp<int64_t>(toCell(gy), 0, index.rows - 1);
    int64_t cell = r * index.cols + c;
    int64_t from = index.cellStart[cell], to = index.cellStart[cell + 1];
    const int64_t* list = index.cellTriangles.begin();
    const Point3* pts = s.pts.begin();
    const int64_t* tris = s.tris.begin();
    int64_t np = s.pts.size();
    for (int64_t i = from; i < to; ++i) {
        int64_t t = list[i];
        int64_t ia = tris[3 * t], ib = tris[3 * t + 1], ic = tris[3 * t + 2];
        if (ia < 0 || ib < 0 || ic < 0 || ia >= np || ib >= np || ic >= np)
            rt::raise(
                rt::interp("triangle ", t, " names a corner outside the surface's ", np, " points").view());
        const Point3 &A = pts[ia], &B = pts[ib], &C = pts[ic];
        double d = (B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y);
        if (d == 0) continue;
        double sg = d > 0 ? 1.0 : -1.0, tol = -1e-9 * std::fabs(d);
        double u = (x - A.x) * (C.y - A.y) - (y - A.y) * (C.x - A.x);
        double v = (B.x - A.x) * (y - A.y) - (B.y - A.y) * (x - A.x);
        double w = d - u - v;
        if (sg * u >= tol && sg * v >= tol && sg * w >= tol) return t;
    }
    return -1;
}

double triangleElevation(const Surface& s, int64_t t, double x, double y) {
    Corners c = cornersOf(s, t);
    const Point3 &A = *c.a, &B = *c.b, &C = *c.c;
    double d = (B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y);
    if (d == 0) return (A.z + B.z + C.z) / 3.0;
    double wa = ((B.x - x) * (C.y - y) - (B.y - y) * (C.x - x)) / d;
    double wb = ((C.x - x) * (A.y - y) - (C.y - y) * (A.x - x)) / d;
    double wc = 1.0 - wa - wb;
    return wa * A.z + wb * B.z + wc * C.z;
}

std::pair<double, double> triangleGradient(const Surface& s, int64_t t) {
    Corners c = cornersOf(s, t);
    const Point3 &A = *c.a, &B = *c.b, &C = *c.c;
    double d = (B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y);
    if (d == 0) return {0.0, 0.0};
    double gx = ((B.z - A.z) * (C.y - A.y) - (C.z - A.z) * (B.y - A.y)) / d;
    double gy = ((B.x - A.x) * (C.z - A.z) - (C.x - A.x) * (B.z - A.z)) / d;
    return {gx, gy};
}

std::pair<bool, double> elevationAt(const Surface& s, const TriangleIndex& index, double x, double y) {
    int64_t t = findTriangle(s, index, x, y);
    if (t < 0) return {false, 0.0};
    return {true, triangleElevation(s, t, x, y)};
}

void appendSample(rt::List<double>& samples, double d, double z) {
    int64_t n = samples.size();
    if (n >= 2 && std::fabs(samples[n - 2] - d) <= 1e-9 * std::max(std::fabs(d), 1.0)) return;
    samples.push(d);
    samples.push(z);
}

namespace {

struct Piece {
    double tE, tX;
    int64_t tri;
};

std::vector<Piece> piecesOf(const Surface& s, const TriangleIndex& index, Point2 p0, Point2 p1) {
    std::vector<Piece> pieces;
    if (index.cols == 0 || index.triangleCount != s.tris.size() / 3) return pieces;
    double dx = p1.x - p0.x, dy = p1.y - p0.y;
    double left = index.originX, right = index.originX + double(index.cols) * index.cellSize;
    double bottom = index.originY, top = index.originY + double(index.rows) * index.cellSize;
    double tA = 0, tB = 1;
    double P[4] = {-dx, dx, -dy, dy};
    double Q[4] = {p0.x - left, right - p0.x, p0.y - bottom, top - p0.y};
    for (int i = 0; i < 4; ++i) {
        if (P[i] == 0) {
            if (Q[i] < 0) return pieces;
        } else if (P[i] < 0) {
            tA = std::max(tA, Q[i] / P[i]);
        } else {
            tB = std::min(tB, Q[i] / P[i]);
        }
    }
    if (tA > tB) return pieces;
    double cs = index.cellSize;
    auto colOf = [&](double x) {
        return std::clamp<int64_t>(toCell((x - index.originX) / cs), 0, index.cols - 1);
    };
    auto rowOf = [&](double y) {
        return std::clamp<int64_t>(toCell((y - index.originY) / cs), 0, index.rows - 1);
    };
    int64_t col = colOf(p0.x + tA * dx), row = rowOf(p0.y + tA * dy);
    int64_t endCol = colOf(p0.x + tB * dx), endRow = rowOf(p0.y + tB * dy);
    double nextX = dx != 0 ? ((dx > 0 ? col + 1 : col) * cs + index.originX - p0.x) / dx : 1e300;
    double nextY = dy != 0 ? ((dy > 0 ? row + 1 : row) * cs + index.originY - p0.y) / dy : 1e300;
    double stepX = dx != 0 ? cs / std::fabs(dx) : 1e300, stepY = dy != 0 ? cs / std::fabs(dy) : 1e300;
    std::vector<int64_t> cand;
    for (int64_t step = 0; step <= index.cols + index.rows + 4; ++step) {
        int64_t cell = row * index.cols + col;
        for (int64_t i = index.cellStart[cell]; i < index.cellStart[cell + 1]; ++i)
            cand.push_back(index.cellTriangles[i]);
        if (col == endCol && row == endRow) break;
        if (nextY <= nextX) {
            if (nextY > tB) break;
            row += dy > 0 ? 1 : -1;
            nextY += stepY;
        } else {
            if (nextX > tB) break;
            col += dx > 0 ? 1 : -1;
            nextX += stepX;
        }
        if (col < 0 || col >= index.cols || row < 0 || row >= index.rows) break;
    }
    std::sort(cand.begin(), cand.end());
    cand.erase(std::unique(cand.begin(), cand.end()), cand.end());
    for (int64_t t : cand) {
        Corners c = cornersOf(s, t);
        const Point3* v[3] = {c.a, c.b, c.c};
        if ((c.b->x - c.a->x) * (c.c->y - c.a->y) - (c.c->x - c.a->x) * (c.b->y - c.a->y) < 0)
            std::swap(v[1], v[2]);
        double tE = 0, tX = 1;
        bool none = false;
        for (int k = 0; k < 3 && !none; ++k) {
            const Point3* a = v[k];
            const Point3* b = v[(k + 1) % 3];
            double ex = b->x - a->x, ey = b->y - a->y;
            double s0 = (p0.y - a->y) * ex - (p0.x - a->x) * ey;
            double s1 = (p1.y - a->y) * ex - (p1.x - a->x) * ey;
            double tol = -1e-12 * (std::fabs(dx) + std::fabs(dy) + std::fabs(ex) + std::fabs(ey)) *
                         (std::fabs(ex) + std::fabs(ey));
            if (s0 < tol && s1 < tol)
                none = true;
            else if ((s0 < tol) != (s1 < tol)) {
                double tc = s0 / (s0 - s1);
                if (s1 <= s0)
                    tX = std::min(tX, tc);
                else
                    tE = std::max(tE, tc);
            }
        }
        if (!none && !(tX < tE)) pieces.push_back({tE, tX, t});
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        return a.tE < b.tE || (a.tE == b.tE && a.tX < b.tX);
    });
    return pieces;
}

} // namespace

SampleProfile sampleAlong(const Surface& s, const TriangleIndex& index, const rt::List<Point2>& line) {
    SampleProfile out;
    if (line.empty()) return out;
    if (line.size() == 1) {
        int64_t t = findTriangle(s, index, line[0].x, line[0].y);
        if (t >= 0) {
            out.samples.push(0.0);
            out.samples.push(triangleElevation(s, t, line[0].x, line[0].y));
        } else {
            out.gaps.push(0.0);
            out.gaps.push(0.0);
        }
        return out;
    }
    double dist = 0, gapStart = 0;
    bool inside = false;
    std::vector<double> gapList;
    for (int64_t i = 1; i < line.size(); ++i) {
        Point2 p0 = line[i - 1], p1 = line[i];
        if (p0.x == p1.x && p0.y == p1.y) continue;
        double L = std::hypot(p1.x - p0.x, p1.y - p0.y);
        double reach = 0;
        for (const Piece& pc : piecesOf(s, index, p0, p1)) {
            if (!(reach <= 0 || reach < pc.tX)) continue;
            bool opened = false;
            if (inside && pc.tE > reach + 1e-9) {
                gapStart = dist + L * reach;
                opened = true;
            }
            if (opened || !inside) {
                gapList.push_back(gapStart);
                gapList.push_back(dist + L * pc.tE);
            }
            double tS = std::max(reach, pc.tE);
            double x = p0.x + tS * (p1.x - p0.x), y = p0.y + tS * (p1.y - p0.y);
            appendSample(out.samples, dist + L * tS, triangleElevation(s, pc.tri, x, y));
            x = p0.x + pc.tX * (p1.x - p0.x);
            y = p0.y + pc.tX * (p1.y - p0.y);
            appendSample(out.samples, dist + L * pc.tX, triangleElevation(s, pc.tri, x, y));
            inside = true;
            reach = std::max(reach, pc.tX);
        }
        if (inside && reach < 0.999999999) {
            gapStart = dist + L * reach;
            inside = false;
        }
        dist += L;
    }
    if (!inside) {
        gapList.push_back(gapStart);
        gapList.push_back(dist);
    }
    double tol = 1e-9 * std::max(dist, 1.0);
    for (size_t i = 0; i + 1 < gapList.size(); i += 2) {
        if (gapList[i + 1] - gapList[i] > tol || out.samples.empty()) {
            out.gaps.push(gapList[i]);
            out.gaps.push(gapList[i + 1]);
        }
    }
    return out;
}

BoundSurface bindSurface(const Surface& surface) {
    return {surface, indexTriangles(surface)};
}

} // namespace zed::tin
