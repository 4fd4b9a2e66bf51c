#include "tin/volume.hpp"

#include "tin/api.hpp"
#include "tin/output.hpp"
#include "tin/query.hpp"

#include <algorithm>
#include <cmath>

namespace zed::tin {

namespace {

void forceSurfaceEdges(TinMesh& m, const Surface& s, const std::vector<int64_t>& vertexOf) {
    int64_t T = s.tris.size() / 3;
    for (int64_t i = 0; i < T; ++i) {
        for (int k = 0; k < 3; ++k) {
            int64_t n = s.neighbors[3 * i + k];
            if (n != -1 && n < i) continue;
            int64_t a = s.tris[3 * i + k], b = s.tris[3 * i + (k + 1) % 3];
            forceEdge(m, vertexOf[static_cast<size_t>(a)], vertexOf[static_cast<size_t>(b)]);
        }
    }
}

// Whether (x, y) lies in triangle t of s, with a relative tolerance for rounding.
bool holds(const Surface& s, int64_t t, double x, double y) {
    const Point3& A = s.pts[s.tris[3 * t]];
    const Point3& B = s.pts[s.tris[3 * t + 1]];
    const Point3& C = s.pts[s.tris[3 * t + 2]];
    double d = (B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y);
    if (d == 0) return false;
    double sg = d > 0 ? 1.0 : -1.0, tol = -1e-6 * std::fabs(d);
    double u = (x - A.x) * (C.y - A.y) - (y - A.y) * (C.x - A.x);
    double v = (B.x - A.x) * (y - A.y) - (B.y - A.y) * (x - A.x);
    double w = d - u - v;
    return sg * u >= tol && sg * v >= tol && sg * w >= tol;
}

} // namespace

VolumeMesh defaultVolumeMesh() {
    return VolumeMesh{};
}

VolumeMesh buildVolumeMesh(const Surface& baseIn, const Surface& compareIn,
                           const rt::List<Point2>& boundaryIn) {
    VolumeMesh vm;
    Surface base = normalizeSurface(baseIn), compare = normalizeSurface(compareIn);
    rt::List<Point2> boundary = openPolygon(boundaryIn);
    rt::List<Point3> extent = base.pts + compare.pts;
    for (const Point2& p : boundary)
        extent.push({p.x, p.y, 0.0});
    vm.mesh = newMesh(extent);
    TinMesh& m = vm.mesh;
    std::vector<int64_t> baseVerts = addVertices(m, base.pts);
    if (!triangulateAll(m)) return vm;
    forceSurfaceEdges(m, base, baseVerts);
    std::vector<int64_t> compareVerts = addVertices(m, compare.pts);
    for (int64_t& v : compareVerts)
        v = insertOrMerge(m, v);
    forceSurfaceEdges(m, compare, compareVerts);
    if (boundary.size() >= 3) {
        std::vector<int64_t> bv;
        for (const Point2& p : boundary)
            bv.push_back(insertOrMerge(m, addVertex(m, p.x, p.y, 0.0)));
        for (size_t i = 0; i < bv.size(); ++i)
            forceEdge(m, bv[i], bv[(i + 1) % bv.size()]);
    }
    TriangleIndex bi = indexTriangles(base), ci = indexTriangles(compare);
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const Point2& p : boundary) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    int64_t T = m.triangleCount();
    vm.baseTriangle.assign(static_cast<size_t>(T), -1);
    vm.compareTriangle.assign(static_cast<size_t>(T), -1);
    vm.counted.assign(static_cast<size_t>(T), 0);
    for (int64_t t = 0; t < T; ++t) {
        const int32_t* c = m.tri[t].v;
        if (c[0] < 0 || c[1] < 0 || c[2] < 0) continue;
        double cx = (m.x[c[0]] + m.x[c[1]] + m.x[c[2]]) / 3.0, cy = (m.y[c[0]] + m.y[c[1]] + m.y[c[2]]) / 3.0;
        int64_t b = findTriangle(base, bi, cx, cy), k = findTriangle(compare, ci, cx, cy);
        vm.baseTriangle[static_cast<size_t>(t)] = b;
        vm.compareTriangle[static_cast<size_t>(t)] = k;
        bool in = boundary.size() < 3 ||
                  (cx >= minX && cx <= maxX && cy >= minY && cy <= maxY && pointInPolygon(boundary, cx, cy));
        bool counted = b >= 0 && k >= 0 && in;
        vm.counted[static_cast<size_t>(t)] = counted;
        if (counted) {
            for (int i = 0; i < 3; ++i) {
                if (!holds(base, b, m.x[c[i]], m.y[c[i]]) || !holds(compare, k, m.x[c[i]], m.y[c[i]])) {
                    ++vm.straddling;
                    break;
                }
            }
        }
    }
    return vm;
}

std::pair<double, double> positivePart(double a, double d0, double d1, double d2) {
    double d[3] = {d0, d1, d2};
    int pos = (d0 > 0) + (d1 > 0) + (d2 > 0);
    if (pos == 0) return {0.0, 0.0};
    if (pos == 3) return {a * (d0 + d1 + d2) / 3.0, a};
    if (pos == 1) {
        int p = d0 > 0 ? 0 : (d1 > 0 ? 1 : 2);
        double dp = d[p], dq = d[(p + 1) % 3], dr = d[(p + 2) % 3];
        double ap = a * dp * dp / ((dp - dq) * (dp - dr));
        return {dp * ap / 3.0, ap};
    }
    int q = !(d0 > 0) ? 0 : (!(d1 > 0) ? 1 : 2);
    double dq = d[q], dr = d[(q + 1) % 3], ds = d[(q + 2) % 3];
    double g = dq * dq / ((dr - dq) * (ds - dq));
    return {a * (d0 + d1 + d2) / 3.0 - dq * a * g / 3.0, a * (1.0 - g)};
}

namespace {

GradingVolume integrate(const Surface& base, const Surface& compare, const VolumeMesh& vm, double cutFactor,
                        double fillFactor) {
    GradingVolume r;
    r.cutFactor = cutFactor;
    r.fillFactor = fillFactor;
    const TinMesh& m = vm.mesh;
    double cut = 0, fill = 0;
    for (size_t t = 0; t < vm.counted.size(); ++t) {
        if (!vm.counted[t]) continue;
        const int32_t* c = m.tri[t].v;
        double d[3];
        for (int i = 0; i < 3; ++i)
            d[i] = triangleElevation(compare, vm.compareTriangle[t], m.x[c[i]], m.y[c[i]]) -
                   triangleElevation(base, vm.baseTriangle[t], m.x[c[i]], m.y[c[i]]);
        double a = std::fabs((m.y[c[2]] - m.y[c[0]]) * (m.x[c[1]] - m.x[c[0]]) -
                             (m.x[c[2]] - m.x[c[0]]) * (m.y[c[1]] - m.y[c[0]])) *
                   0.5;
        auto [fv, fa] = positivePart(a, d[0], d[1], d[2]);
        auto [cv, ca] = positivePart(a, -d[0], -d[1], -d[2]);
        fill += fv;
        cut += cv;
        r.fillArea += fa;
        r.cutArea += ca;
        r.area += a;
    }
    r.cut = cutFactor * cut;
    r.fill = fillFactor * fill;
    r.net = r.fill - r.cut;
    return r;
}

} // namespace

GradingVolume computeVolumes(const Surface& base, const Surface& compare, const rt::List<Point2>& boundary,
                             double cutFactor, double fillFactor) {
    return computeVolumeReport(base, compare, boundary, cutFactor, fillFactor).volume;
}

rt::List<rt::Str> volumeMeshNotes(const VolumeMesh& vm) {
    rt::List<rt::Str> notes;
    if (vm.mesh.unforcedCount > 0)
        notes.push(rt::interp(
            vm.mesh.unforcedCount,
            " surface edges could not be made edges of the overlay: the volumes near them are approximate"));
    if (vm.straddling > 0)
        notes.push(rt::interp(
            vm.straddling,
            " overlay triangles straddle an edge of a surface: the volumes there are approximate"));
    if (vm.mesh.droppedCount > 0)
        notes.push(rt::interp(vm.mesh.droppedCount,
                              " points with a coordinate that is not a finite number skipped"));
    return notes;
}

VolumeReport computeVolumeReport(const Surface& base, const Surface& compare,
                                 const rt::List<Point2>& boundary, double cutFactor, double fillFactor) {
    VolumeReport out;
    out.volume.cutFactor = cutFactor;
    out.volume.fillFactor = fillFactor;
    if (base.tris.size() < 3 || compare.tris.size() < 3) return out;
    Surface b = normalizeSurface(base), c = normalizeSurface(compare);
    VolumeMesh vm = buildVolumeMesh(b, c, boundary);
    out.volume = integrate(b, c, vm, cutFactor, fillFactor);
    out.notes = volumeMeshNotes(vm);
    return out;
}

} // namespace zed::tin
