#include "tin/contour.hpp"

#include "tin/output.hpp"
#include "tin/query.hpp"

#include <algorithm>
#include <cmath>

namespace zed::tin {

namespace {

Point2 crossingPoint(const Surface& s, int64_t t, int slot, double level) {
    int64_t i = s.tris[3 * t + slot], j = s.tris[3 * t + (slot + 1) % 3];
    // The lower point number first, so that both triangles beside an edge compute the same point.
    int64_t a = std::min(i, j), b = std::max(i, j);
    const Point3& A = s.pts[a];
    const Point3& B = s.pts[b];
    double f = (level - A.z) / (B.z - A.z);
    return {A.x + f * (B.x - A.x), A.y + f * (B.y - A.y)};
}

} // namespace

bool edgeCrossesLevel(const std::vector<uint8_t>& above, const Surface& s, int64_t t, int slot) {
    return above[static_cast<size_t>(s.tris[3 * t + slot])] !=
           above[static_cast<size_t>(s.tris[3 * t + (slot + 1) % 3])];
}

void traceContour(const std::vector<uint8_t>& above, std::vector<uint8_t>& done, double level,
                  const Surface& s, int64_t t, int entry, rt::List<Point2>& line) {
    const int64_t* tris = s.tris.begin();
    const int64_t* nbrs = s.neighbors.begin();
    for (int64_t step = 0; step < 10000000; ++step) {
        done[static_cast<size_t>(t)] = 1;
        int exit = -1;
        for (int k = 0; k < 3; ++k)
            if (k != entry && edgeCrossesLevel(above, s, t, k)) exit = k;
        if (exit < 0) return;
        line.push(crossingPoint(s, t, exit, level));
        int64_t n = nbrs[3 * t + exit];
        if (n < 0 || done[static_cast<size_t>(n)]) return;
        int64_t a = tris[3 * t + exit], b = tris[3 * t + (exit + 1) % 3];
        int next = -1;
        for (int k = 0; k < 3; ++k)
            if (tris[3 * n + k] == b && tris[3 * n + (k + 1) % 3] == a) next = k;
        if (next < 0) return;
        t = n;
        entry = next;
    }
}

double polylineLength(const rt::List<Point2>& line) {
    double len = 0;
    for (int64_t i = 1; i < line.size(); ++i)
        len += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    return len;
}

Point2 contourPointAt(bool closed, int64_t n, const rt::List<Point2>& line, int64_t i) {
    if (closed) return line[((i % n) + n) % n];
    return line[std::clamp<int64_t>(i, 0, n - 1)];
}

ByValueDescending byValueDescending(const rt::List<double>& values) {
    return {values};
}

ContourLevels buildContours(const Surface& surface, double interval, double first, double last) {
    ContourLevels out;
    Surface s = normalizeSurface(surface);
    if (!(interval > 0) || first > last) return out;
    double top = last + std::max(std::fabs(last), 1.0) * 1e-9;
    double k = std::ceil(first / interval - 1e-9);
    int64_t T = s.tris.size() / 3, P = s.pts.size();
    bool usable = T > 0 && s.neighbors.size() == s.tris.size();
    std::vector<uint8_t> above(static_cast<size_t>(P)), done(static_cast<size_t>(T));
    std::vector<int64_t> candidates;
    const Point3* pts = s.pts.begin();
    const int64_t* tris = s.tris.begin();
    const int64_t* nbrs = s.neighbors.begin();
    for (int count = 0; count < 100000 && interval * k <= top; ++count, k += 1.0) {
        double level = interval * k;
        if (!usable) continue;
        for (int64_t v = 0; v < P; ++v)
            above[static_cast<size_t>(v)] = pts[v].z >= level;
        candidates.clear();
        for (int64_t t = 0; t < T; ++t) {
            int n = above[static_cast<size_t>(tris[3 * t])] + above[static_cast<size_t>(tris[3 * t + 1])] +
                    above[static_cast<size_t>(tris[3 * t + 2])];
            bool crossed = n == 1 || n == 2;
            done[static_cast<size_t>(t)] = !crossed;
            if (crossed) candidates.push_back(t);
        }
        rt::List<rt::List<Point2>> lines;
        for (int64_t t : candidates) {
            for (int e = 0; e < 3 && !done[static_cast<size_t>(t)]; ++e) {
                if (nbrs[3 * t + e] != -1 || !edgeCrossesLevel(above, s, t, e)) continue;
                rt::List<Point2> line;
                line.push(crossingPoint(s, t, e, level));
                traceContour(above, done, level, s, t, e, line);
                if (polylineLength(line) > 0) lines.push(line);
            }
        }
        for (int64_t t : candidates) {
            if (done[static_cast<size_t>(t)]) continue;
            int e = 0;
            while (e < 3 && !edgeCrossesLevel(above, s, t, e))
                ++e;
            if (e == 3) continue;
            rt::List<Point2> line;
            line.push(crossingPoint(s, t, e, level));
            traceContour(above, done, level, s, t, e, line);
            if (polylineLength(line) > 0) lines.push(line);
        }
        if (!lines.empty()) {
            out.levels.push(level);
            out.lines.push(lines);
        }
    }
    return out;
}

SurfaceStatistics computeStatistics(const Surface& s) {
    SurfaceStatistics st;
    int64_t T = s.tris.size() / 3;
    st.triangles = T;
    std::vector<uint8_t> used(static_cast<size_t>(s.pts.size()), 0);
    for (int64_t i = 0; i < 3 * T; ++i) {
        int64_t v = s.tris[i];
        if (v < 0 || v >= s.pts.size())
            rt::raise(rt::interp("triangle ", i / 3, " names point ", v, " of a surface with ", s.pts.size())
                          .view());
        used[static_cast<size_t>(v)] = 1;
    }
    double sumZ = 0, minZ = 1e300, maxZ = -1e300;
    int64_t count = 0;
    for (int64_t v = 0; v < s.pts.size(); ++v) {
        if (!used[static_cast<size_t>(v)]) continue;
        const Point3& p = s.pts[v];
        ++count;
        sumZ += p.z;
        if (p.z < minZ) minZ = p.z;
        if (p.z > maxZ) maxZ = p.z;
        if (p.x < st.minXy.x) st.minXy.x = p.x;
        if (p.y < st.minXy.y) st.minXy.y = p.y;
        if (p.x > st.maxXy.x) st.maxXy.x = p.x;
        if (p.y > st.maxXy.y) st.maxXy.y = p.y;
    }
    if (count == 0) return SurfaceStatistics{0, T};
    st.points = count;
    st.minElevation = minZ;
    st.maxElevation = maxZ;
    double minSlope = 1e300, maxSlope = 0, weighted = 0;
    for (int64_t t = 0; t < T; ++t) {
        const Point3& a = s.pts[s.tris[3 * t]];
        const Point3& b = s.pts[s.tris[3 * t + 1]];
        const Point3& c = s.pts[s.tris[3 * t + 2]];
        double d1x = b.x - a.x, d1y = b.y - a.y, d1z = b.z - a.z;
        double d2x = c.x - a.x, d2y = c.y - a.y, d2z = c.z - a.z;
        double nx = d1y * d2z - d1z * d2y, ny = d1z * d2x - d1x * d2z, nz = d1x * d2y - d1y * d2x;
        double plan = std::fabs(nz) / 2;
        st.area2d += plan;
        st.area3d += std::sqrt(nx * nx + ny * ny + nz * nz) / 2;
        auto [gx, gy] = triangleGradient(s, t);
        double slope = std::sqrt(gx * gx + gy * gy);
        minSlope = std::min(minSlope, slope);
        maxSlope = std::max(maxSlope, slope);
        weighted += plan * slope;
    }
    st.minSlope = minSlope;
    st.maxSlope = maxSlope;
    st.meanSlope = st.area2d > 0 ? weighted / st.area2d : 0.0;
    st.meanElevation = sumZ / double(count);
    return st;
}

} // namespace zed::tin
