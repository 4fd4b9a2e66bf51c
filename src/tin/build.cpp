#include "tin/build.hpp"

#include "tin/api.hpp"
#include "tin/query.hpp"
#include "tin/volume.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace zed::tin {

using namespace rt::literals;

namespace {

// The plan box of everything a build will add, so that the mesh's grid covers it all.
struct Extent {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    void add(double x, double y) {
        if (std::isfinite(x)) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
        }
        if (std::isfinite(y)) {
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    void add(const rt::List<Point3>& pts) {
        for (const Point3& p : pts)
            add(p.x, p.y);
    }
};

bool finite3(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

std::optional<int64_t> surfaceIndexById(const SurfaceSite& site, int64_t id) {
    for (int64_t i = 0; i < site.surfaces.size(); ++i)
        if (site.surfaces[i].id == id) return i;
    return std::nullopt;
}

void addInput(BuiltFrom& inputs, int64_t id, int64_t stamp) {
    inputs.ids.push(id);
    inputs.stamps.push(stamp);
}

// Every edge of a surface forced into the mesh once, between the given vertex numbers.
void forceSurfaceEdges(TinMesh& m, const Surface& s, const std::vector<int64_t>& vertexOf) {
    int64_t T = s.tris.size() / 3;
    for (int64_t t = 0; t < T; ++t)
        for (int k = 0; k < 3; ++k) {
            int64_t n = s.neighbors[3 * t + k];
            if (n != -1 && n < t) continue;
            forceEdge(m, vertexOf[static_cast<size_t>(s.tris[3 * t + k])],
                      vertexOf[static_cast<size_t>(s.tris[3 * t + (k + 1) % 3])]);
        }
}

Surface withResult(const Surface& original, const Surface& arrays, const rt::List<rt::Str>& notes,
                   const BuiltFrom& inputs) {
    Surface out = original;
    out.pts = arrays.pts;
    out.tris = arrays.tris;
    out.neighbors = arrays.neighbors;
    out.notes = notes;
    out.builtFrom = inputs;
    return out;
}

} // namespace

void pasteInto(TinMesh& m, const Surface& p) {
    if (p.tris.size() >= 3) {
        TriangleIndex index = indexTriangles(p);
        for (int64_t v = 0; v < m.vertexCount(); ++v) {
            if (!m.vertIn[v]) continue;
            int64_t t = findTriangle(p, index, m.x[v], m.y[v]);
            if (t >= 0) m.z[v] = triangleElevation(p, t, m.x[v], m.y[v]);
        }
    }
    std::vector<int64_t> ids;
    for (const Point3& q : p.pts)
        ids.push_back(insertVertex(m, addVertex(m, q.x, q.y, q.z)));
    forceSurfaceEdges(m, p, ids);
}

bool insideDataBoundaries(const rt::List<rt::List<Point2>>& dataSet, double x, double y) {
    if (dataSet.empty()) return true;
    for (const rt::List<Point2>& poly : dataSet)
        if (pointInPolygon(poly, x, y)) return true;
    return false;
}

bool isDroppedTriangle(const TinMesh& m, const TriangleMask& mask, int64_t t) {
    const int32_t* c = m.tri[t].v;
    if (c[0] < 0 || c[1] < 0 || c[2] < 0 || m.tri[t].dead) return true;
    return static_cast<size_t>(t) < mask.size() && mask[static_cast<size_t>(t)];
}

TriangleMask applyBoundaries(TinMesh& m, const rt::List<SurfaceBoundary>& boundaries, TriangleMask mask) {
    mask.resize(static_cast<size_t>(m.triangleCount()), 0);
    if (boundaries.empty() || !m.hasTris) return mask;
    struct Poly {
        BoundaryKind kind;
        rt::List<Point2> pts;
        double x0, y0, x1, y1;
    };
    std::vector<Poly> polys;
    bool hasArea = false;
    for (const SurfaceBoundary& b : boundaries) {
        Poly p{b.kind, openPolygon(b.pts), 1e300, 1e300, -1e300, -1e300};
        for (const Point2& q : p.pts) {
            p.x0 = std::min(p.x0, q.x);
            p.y0 = std::min(p.y0, q.y);
            p.x1 = std::max(p.x1, q.x);
            p.y1 = std::max(p.y1, q.y);
        }
        if (b.kind == BoundaryKind::outer || b.kind == BoundaryKind::data) hasArea = true;
        polys.push_back(std::move(p));
    }
    for (int64_t t = 0; t < m.triangleCount(); ++t) {
        const int32_t* c = m.tri[t].v;
        if (mask[static_cast<size_t>(t)] || c[0] < 0 || c[1] < 0 || c[2] < 0) continue;
        double cx = (m.x[c[0]] + m.x[c[1]] + m.x[c[2]]) / 3, cy = (m.y[c[0]] + m.y[c[1]] + m.y[c[2]]) / 3;
        bool inside = !hasArea, hidden = false;
        for (const Poly& p : polys) {
            if (cx < p.x0 || cx > p.x1 || cy < p.y0 || cy > p.y1 || !pointInPolygon(p.pts, cx, cy)) continue;
            if (p.kind == BoundaryKind::outer || p.kind == BoundaryKind::data)
                inside = true;
            else if (p.kind == BoundaryKind::hide)
                hidden = true;
            else
                hidden = false;
        }
        if (!inside || hidden) mask[static_cast<size_t>(t)] = 1;
    }
    for (int64_t t = 0; t < m.triangleCount(); ++t)
        if (mask[static_cast<size_t>(t)]) m.tri[t].dead = 1;
    return mask;
}

TriangleMask longEdgeMask(const TinMesh& m, TriangleMask mask, double length, bool everywhere) {
    mask.resize(static_cast<size_t>(m.triangleCount()), 0);
    double L2 = length * length;
    auto edgeLong = [&](int64_t t, int k) {
        int32_t a = m.tri[t].v[k], b = m.tri[t].v[(k + 1) % 3];
        double dx = m.x[b] - m.x[a], dy = m.y[b] - m.y[a];
        return dx * dx + dy * dy > L2;
    };
    if (everywhere) {
        for (int64_t t = 0; t < m.triangleCount(); ++t) {
            if (isDroppedTriangle(m, mask, t)) continue;
            if (edgeLong(t, 0) || edgeLong(t, 1) || edgeLong(t, 2)) mask[static_cast<size_t>(t)] = 1;
        }
        return mask;
    }
    std::vector<int64_t> stack;
    for (int64_t t = 0; t < m.triangleCount(); ++t)
        if (!isDroppedTriangle(m, mask, t)) stack.push_back(t);
    while (!stack.empty()) {
        int64_t t = stack.back();
        stack.pop_back();
        if (isDroppedTriangle(m, mask, t)) continue;
        bool peel = false;
        for (int k = 0; k < 3 && !peel; ++k) {
            int64_t n = m.tri[t].n[k];
            if ((n < 0 || isDroppedTriangle(m, mask, n)) && edgeLong(t, k)) peel = true;
        }
        if (!peel) continue;
        mask[static_cast<size_t>(t)] = 1;
        for (int k = 0; k < 3; ++k) {
            int64_t n = m.tri[t].n[k];
            if (n >= 0 && !isDroppedTriangle(m, mask, n)) stack.push_back(n);
        }
    }
    return mask;
}

rt::List<rt::Str> meshNotes(const TinMesh& m) {
    rt::List<rt::Str> notes;
    if (m.dupCount > 0)
        notes.push(rt::interp(m.dupCount, " points at the same place as another with a different elevation: "
                                          "the elevation of the one given first kept"));
    if (m.crossCount > 0)
        notes.push(rt::interp(m.crossCount, " breakline crossings got a vertex (mean elevation)"));
    if (m.unforcedCount > 0)
        notes.push(rt::interp(m.unforcedCount, " constrained edges could not be forced in"));
    if (m.droppedCount > 0)
        notes.push(rt::interp(
            m.droppedCount,
            " points with a coordinate that is not a finite number, or too far from the others, skipped"));
    if (m.limitCount > 0)
        notes.push(rt::interp(m.limitCount, " searches over the triangles stopped at their step limit"));
    if (m.holeCount > 0)
        notes.push(rt::interp(
            m.holeCount, " holes left by removed points could not be filled: their triangles were removed"));
    return notes;
}

Surface buildTin(const SurfaceSite& site, const Surface& surface, BuiltFrom inputs) {
    const SurfaceDefinition& def = surface.definition;
    rt::List<rt::Str> messages;
    rt::List<Point3> points;
    int64_t nonFinite = 0;

    // 1. Point groups.
    std::unordered_map<int64_t, int64_t> byNumber;
    for (int64_t i = 0; i < site.points.size(); ++i)
        byNumber.emplace(site.points[i].number, i);
    int64_t noElevation = 0;
    for (int64_t gid : def.pointGroups) {
        const SurfacePointGroup* group = nullptr;
        for (const SurfacePointGroup& g : site.pointGroups)
            if (g.id == gid) {
                group = &g;
                break;
            }
        if (!group) {
            messages.push(rt::interp("point group ", gid, " is missing"));
            continue;
        }
        addInput(inputs, group->id, group->stamp);
        auto take = [&](const SurveyPoint& p) {
            if (p.elevation)
                points.push({p.easting, p.northing, *p.elevation});
            else
                ++noElevation;
        };
        if (group->numbers.empty() && group->includeAll) {
            for (const SurveyPoint& p : site.points)
                take(p);
        } else {
            for (int64_t number : group->numbers) {
                auto it = byNumber.find(number);
                if (it != byNumber.end()) take(site.points[it->second]);
            }
        }
    }
    if (noElevation > 0) messages.push(rt::interp(noElevation, " points without elevation skipped"));

    // 2. Definition points; points that are not finite never reach the mesh.
    for (const Point3& p : def.pts)
        points.push(p);
    {
        rt::List<Point3> kept;
        for (const Point3& p : points) {
            if (finite3(p))
                kept.push(p);
            else
                ++nonFinite;
        }
        if (nonFinite > 0) points = kept;
    }

    // 3. Elevation limits.
    if (def.minElevation != 0 || def.maxElevation != 0) {
        double lower = def.minElevation,
               upper = def.maxElevation > def.minElevation ? def.maxElevation : 1e300;
        rt::List<Point3> kept;
        for (const Point3& p : points)
            if (p.z >= lower && p.z <= upper) kept.push(p);
        if (kept.size() < points.size())
            messages.push(
                rt::interp(points.size() - kept.size(), " points outside the elevation limits skipped"));
        points = kept;
    }

    // 4. Data boundaries.
    rt::List<rt::List<Point2>> dataSet;
    for (const SurfaceBoundary& b : def.boundaries)
        if (b.kind == BoundaryKind::data) dataSet.push(openPolygon(b.pts));
    if (!dataSet.empty()) {
        rt::List<Point3> kept;
        for (const Point3& p : points)
            if (insideDataBoundaries(dataSet, p.x, p.y)) kept.push(p);
        if (kept.size() < points.size())
            messages.push(
                rt::interp(points.size() - kept.size(), " points outside the data boundary skipped"));
        points = kept;
    }

    // 5. to 7. The extents of everything the build will add, and the pasted surfaces.
    Extent extents;
    extents.add(points);
    for (const Breakline& b : def.breaklines)
        extents.add(b.pts);
    for (const Breakline& b : def.contours)
        extents.add(b.pts);
    for (const SurfaceBoundary& b : def.boundaries)
        for (const Point2& p : b.pts)
            extents.add(p.x, p.y);
    rt::List<Surface> pastes;
    for (int64_t pid : def.pasteSurfaces) {
        auto i = surfaceIndexById(site, pid);
        if (!i) {
            messages.push(rt::interp("pasted surface ", pid, " is missing"));
            continue;
        }
        if (pid == surface.id) continue;
        const Surface& p = site.surfaces[*i];
        pastes.push(p);
        addInput(inputs, p.id, p.stamp);
        extents.add(p.pts);
    }
    for (const SurfaceEdit& e : def.edits) {
        if (const auto* a = std::get_if<AddPointEdit>(&e.payload)) extents.add(a->at.x, a->at.y);
        if (const auto* p = std::get_if<PasteEdit>(&e.payload)) {
            if (auto i = surfaceIndexById(site, p->surface)) {
                extents.add(site.surfaces[*i].pts);
                addInput(inputs, site.surfaces[*i].id, site.surfaces[*i].stamp);
            }
        }
    }

    // 8. The mesh.
    BuildWork work;
    work.mesh = newMeshForBox(extents.minX, extents.minY, extents.maxX, extents.maxY);
    TinMesh& m = work.mesh;
    addVertices(m, points);
    if (points.size() < 3 && def.breaklines.empty() && def.contours.empty()) {
        for (const Surface& p : pastes)
            if (p.pts.size() > 2 && p.tris.size() >= 3) {
                addVertices(m, p.pts);
                break;
            }
    }

    // 9. Breaklines.
    std::vector<std::pair<int64_t, int64_t>> queue;
    rt::List<rt::List<Point2>> planLines;
    auto usable = [&](const rt::List<Point3>& pts) {
        rt::List<Point3> kept;
        for (const Point3& p : pts) {
            if (!finite3(p)) {
                ++nonFinite;
                continue;
            }
            if (insideDataBoundaries(dataSet, p.x, p.y)) kept.push(p);
        }
        return kept;
    };
    auto queueChain = [&](const std::vector<int64_t>& ids) {
        for (size_t i = 1; i < ids.size(); ++i)
            queue.push_back({ids[i - 1], ids[i]});
    };
    for (const Breakline& b : def.breaklines) {
        if (b.kind == BreaklineKind::nonDestructive) {
            rt::List<Point2> plan;
            for (const Point3& p : usable(b.pts))
                plan.push({p.x, p.y});
            planLines.push(plan);
            continue;
        }
        rt::List<Point3> pts = usable(b.pts);
        std::vector<int64_t> ids = addVertices(m, pts);
        if (b.kind == BreaklineKind::proximity) continue;
        queueChain(ids);
        if (b.kind == BreaklineKind::wall) {
            int64_t n = pts.size();
            rt::List<Point3> second;
            for (int64_t i = 0; i < n; ++i) {
                int64_t from = i == 0 ? 0 : (i == n - 1 ? n - 2 : i - 1),
                        to = i == 0 ? 1 : (i == n - 1 ? n - 1 : i + 1);
                Point3 p = pts[i];
                if (n >= 2) {
                    double dx = pts[to].x - pts[from].x, dy = pts[to].y - pts[from].y,
                           len = std::hypot(dx, dy);
                    if (len > 0) {
                        p.x += 0.001 * dy / len;
                        p.y -= 0.001 * dx / len;
                    }
                }
                p.z += b.wallHeight;
                second.push(p);
            }
            queueChain(addVertices(m, second));
        }
    }

    // 10. Contours, weeded.
    int64_t weeded = 0;
    for (const Breakline& c : def.contours) {
        rt::List<Point3> pts = usable(c.pts);
        if (def.contourWeed > 0 && pts.size() >= 3) {
            rt::List<Point3> kept;
            kept.push(pts[0]);
            for (int64_t i = 1; i + 1 < pts.size(); ++i) {
                const Point3& last = kept[kept.size() - 1];
                if (std::hypot(pts[i].x - last.x, pts[i].y - last.y) >= def.contourWeed)
                    kept.push(pts[i]);
                else
                    ++weeded;
            }
            kept.push(pts[pts.size() - 1]);
            pts = kept;
        }
        queueChain(addVertices(m, pts));
    }
    if (weeded > 0) messages.push(rt::interp(weeded, " contour vertices weeded"));
    if (nonFinite > 0)
        messages.push(rt::interp(nonFinite, " points with a coordinate that is not a finite number skipped"));

    // 11. Triangulation and breaklines.
    if (!triangulateAll(m)) {
        messages.push("fewer than three points off one line: no triangles"_s);
        return withResult(surface, Surface{}, messages, inputs);
    }
    for (auto [a, b] : queue)
        forceEdge(m, a, b);

    // 12. Pastes.
    for (const Surface& raw : pastes) pasteInto(m, normalizeSurface(raw));

    // 13. Lines draped on the surface.
    for (const rt::List<Point2>& line : planLines)
        insertDrapedPolyline(m, line, false);
    for (const SurfaceBoundary& b : def.boundaries)
        if (b.nonDestructive || b.kind == BoundaryKind::data)
            insertDrapedPolyline(m, openPolygon(b.pts), true);

    // 14. Boundaries.
    applyBoundaries(m, def.boundaries, {});

    // 15. Edits.
    work.messages = messages;
    for (const SurfaceEdit& e : def.edits)
        replayEdit(site, work, e);
    messages = work.messages;

    // 16. Long outer edges.
    TriangleMask mask;
    if (def.maxEdgeLength > 0) mask = longEdgeMask(m, {}, def.maxEdgeLength, false);

    // 17. Result.
    Surface arrays = surfaceFromMesh(m, mask);
    messages = messages + meshNotes(m);
    return withResult(surface, arrays, messages, inputs);
}

Surface buildGrid(const SurfaceSite& site, const Surface& surface, BuiltFrom inputs) {
    const SurfaceDefinition& d = surface.definition;
    rt::List<rt::Str> messages;
    if (d.gridCols < 2 || d.gridRows < 2 || d.gridZ.size() / d.gridCols < d.gridRows) {
        messages.push("the grid has no data (columns × rows must match the elevations)"_s);
        return withResult(surface, Surface{}, messages, inputs);
    }
    // A spacing that is not a positive number would fold the grid onto itself or wind its
    // triangles clockwise; an origin that is not finite puts it nowhere.
    if (!(d.gridSpacing > 0) || !std::isfinite(d.gridSpacing) || !std::isfinite(d.gridOrigin.x) ||
        !std::isfinite(d.gridOrigin.y)) {
        messages.push("the grid has no usable origin or spacing (the spacing must be a positive number)"_s);
        return withResult(surface, Surface{}, messages, inputs);
    }
    int64_t cols = d.gridCols, rows = d.gridRows;
    std::vector<int64_t> vertexOf(static_cast<size_t>(cols * rows), -1);
    Surface grid;
    int64_t infinite = 0;
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 0; c < cols; ++c) {
            double z = d.gridZ[r * cols + c];
            if (std::isnan(z) || z == d.gridNoData) continue;
            if (std::isinf(z)) {
                ++infinite;
                continue;
            }
            vertexOf[static_cast<size_t>(r * cols + c)] = grid.pts.size();
            grid.pts.push(
                {d.gridOrigin.x + double(c) * d.gridSpacing, d.gridOrigin.y + double(r) * d.gridSpacing, z});
        }
    auto tri = [&](int64_t a, int64_t b, int64_t c) {
        grid.tris.push(a);
        grid.tris.push(b);
        grid.tris.push(c);
    };
    for (int64_t r = 0; r + 1 < rows; ++r)
        for (int64_t c = 0; c + 1 < cols; ++c) {
            int64_t a = vertexOf[static_cast<size_t>(r * cols + c)],
                    b = vertexOf[static_cast<size_t>(r * cols + c + 1)];
            int64_t dd = vertexOf[static_cast<size_t>((r + 1) * cols + c + 1)],
                    e = vertexOf[static_cast<size_t>((r + 1) * cols + c)];
            if (a >= 0 && b >= 0 && dd >= 0 && e >= 0) {
                tri(a, b, dd);
                tri(a, dd, e);
            } else if (a >= 0 && b >= 0 && dd >= 0)
                tri(a, b, dd);
            else if (a >= 0 && dd >= 0 && e >= 0)
                tri(a, dd, e);
            else if (a >= 0 && b >= 0 && e >= 0)
                tri(a, b, e);
            else if (b >= 0 && dd >= 0 && e >= 0)
                tri(b, dd, e);
        }
    grid.neighbors = triangleNeighbors(grid.pts.size(), grid.tris);
    if (infinite > 0)
        messages.push(rt::interp(infinite, " grid elevations that are not finite numbers taken as no data"));
    if (d.boundaries.empty() && d.edits.empty()) return withResult(surface, grid, messages, inputs);

    rt::List<Point3> extents = grid.pts;
    for (const SurfaceBoundary& b : d.boundaries)
        for (const Point2& p : b.pts)
            extents.push({p.x, p.y, 0.0});
    BuildWork work;
    work.mesh = newMesh(extents);
    TinMesh& m = work.mesh;
    std::vector<int64_t> ids = addVertices(m, grid.pts);
    if (!triangulateAll(m)) return withResult(surface, grid, messages, inputs);
    forceSurfaceEdges(m, grid, ids);
    for (const SurfaceBoundary& b : d.boundaries)
        if (b.nonDestructive || b.kind == BoundaryKind::data)
            insertDrapedPolyline(m, openPolygon(b.pts), true);
    TriangleIndex index = indexTriangles(grid);
    TriangleMask mask(static_cast<size_t>(m.triangleCount()), 0);
    for (int64_t t = 0; t < m.triangleCount(); ++t) {
        const int32_t* c = m.tri[t].v;
        if (c[0] < 0 || c[1] < 0 || c[2] < 0) continue;
        double cx = (m.x[c[0]] + m.x[c[1]] + m.x[c[2]]) / 3, cy = (m.y[c[0]] + m.y[c[1]] + m.y[c[2]]) / 3;
        if (findTriangle(grid, index, cx, cy) < 0) mask[static_cast<size_t>(t)] = 1;
    }
    applyBoundaries(m, d.boundaries, mask);
    work.messages = messages;
    for (const SurfaceEdit& e : d.edits)
        replayEdit(site, work, e);
    TriangleMask longMask;
    if (d.maxEdgeLength > 0) longMask = longEdgeMask(m, {}, d.maxEdgeLength, false);
    Surface arrays = surfaceFromMesh(m, longMask);
    return withResult(surface, arrays, work.messages + meshNotes(m), inputs);
}

Surface buildVolumeSurface(const SurfaceSite& site, const Surface& surface, BuiltFrom inputs) {
    const SurfaceDefinition& d = surface.definition;
    rt::List<rt::Str> messages;
    auto bi = surfaceIndexById(site, d.base);
    if (!bi) {
        messages.push(rt::interp("the base surface (", d.base, ") is missing"));
        return withResult(surface, Surface{}, messages, inputs);
    }
    auto ci = surfaceIndexById(site, d.compare);
    if (!ci) {
        messages.push(rt::interp("the compare surface (", d.compare, ") is missing"));
        return withResult(surface, Surface{}, messages, inputs);
    }
    const Surface& base = site.surfaces[*bi];
    const Surface& compare = site.surfaces[*ci];
    addInput(inputs, base.id, base.stamp);
    addInput(inputs, compare.id, compare.stamp);
    if (base.tris.empty() || compare.tris.empty()) {
        messages.push("a surface has no triangles: no difference"_s);
        return withResult(surface, Surface{}, messages, inputs);
    }
    Surface b = normalizeSurface(base), c = normalizeSurface(compare);
    VolumeMesh vm = buildVolumeMesh(b, c, {});
    TinMesh& m = vm.mesh;
    TriangleMask mask(static_cast<size_t>(m.triangleCount()), 1);
    std::vector<uint8_t> given(static_cast<size_t>(m.vertexCount()), 0);
    for (size_t t = 0; t < vm.counted.size(); ++t) {
        if (!vm.counted[t]) continue;
        mask[t] = 0;
        for (int k = 0; k < 3; ++k) {
            int32_t v = m.tri[t].v[k];
            if (given[static_cast<size_t>(v)]) continue;
            given[static_cast<size_t>(v)] = 1;
            m.z[v] = triangleElevation(c, vm.compareTriangle[t], m.x[v], m.y[v]) -
                     triangleElevation(b, vm.baseTriangle[t], m.x[v], m.y[v]);
        }
    }
    Surface arrays = surfaceFromMesh(m, mask);
    // Where the overlay is not exact, the difference surface is not either: said, not hidden.
    return withResult(surface, arrays, messages + volumeMeshNotes(vm), inputs);
}

Surface buildSurface(const SurfaceSite& site, int64_t index) {
    const Surface& s = site.surfaces[index];
    BuiltFrom inputs;
    addInput(inputs, 0, site.pointsStamp);
    addInput(inputs, s.id, s.stamp);
    if (s.kind == SurfaceKind::tin) return buildTin(site, s, inputs);
    Surface out =
        s.kind == SurfaceKind::grid ? buildGrid(site, s, inputs) : buildVolumeSurface(site, s, inputs);
    rt::List<rt::Str> unique;
    for (const rt::Str& note : out.notes)
        if (!unique.contains(note)) unique.push(note);
    out.notes = unique;
    return out;
}

SurfaceSite rebuildSurface(SurfaceSite site, int64_t surfaceId) {
    auto i = surfaceIndexById(site, surfaceId);
    if (!i) return site;
    Surface built = buildSurface(site, *i);
    site.surfaces.set(*i, std::move(built));
    return site;
}

} // namespace zed::tin
