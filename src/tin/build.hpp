// The surface build: a surface's inputs (points, point groups, breaklines, contours, pasted
// surfaces, boundaries, edits) turned into its triangle arrays, for TIN, grid and volume surfaces.
// A build never fails: whatever it cannot use is skipped and said in the surface's notes.
//
//     tin::SurfaceSite site = ...;                               // surfaces, points, point groups
//     site = tin::rebuildSurface(site, 7);                      // surface 7 built anew
//     for (const rt::Str& note : site.surfaces[0].notes) show(note);
#pragma once

#include "tin/mesh.hpp"
#include "tin/output.hpp"
#include "tin/types.hpp"

namespace zed::tin {

// The build's mesh and its message list, handed to the edit replay.
struct BuildWork {
    TinMesh mesh;
    rt::List<rt::Str> messages;
};

SurfaceSite rebuildSurface(SurfaceSite site, int64_t surfaceId);
Surface buildSurface(const SurfaceSite& site, int64_t index);
Surface buildTin(const SurfaceSite& site, const Surface& surface, BuiltFrom inputs);
Surface buildGrid(const SurfaceSite& site, const Surface& surface, BuiltFrom inputs);
Surface buildVolumeSurface(const SurfaceSite& site, const Surface& surface, BuiltFrom inputs);

bool insideDataBoundaries(const rt::List<rt::List<Point2>>& dataSet, double x, double y);
TriangleMask applyBoundaries(TinMesh& mesh, const rt::List<SurfaceBoundary>& boundaries, TriangleMask mask);
TriangleMask longEdgeMask(const TinMesh& mesh, TriangleMask mask, double length, bool everywhere);
bool isDroppedTriangle(const TinMesh& mesh, const TriangleMask& mask, int64_t t);
// The mesh's counters as sentences: merged points, breakline crossings, edges not forced, points
// that could not be used, searches stopped at their limits and holes left unfilled.
rt::List<rt::Str> meshNotes(const TinMesh& mesh);

// Pastes a normalised surface into the mesh: the mesh's vertices inside it take its elevations,
// then its points go in and its edges are forced.
void pasteInto(TinMesh& mesh, const Surface& pasted);

// ---- Edits, simplification and smoothing ---------------------------------------------------------

void replayEdit(const SurfaceSite& site, BuildWork& work, const SurfaceEdit& edit);
void trimLongEdgesEdit(BuildWork& work, double length, bool everywhere);
int64_t decimate(TinMesh& mesh, double tolerance);
rt::List<Point3> simplifySurface(const rt::List<Point3>& points, double size, const rt::Str& mode);
void smoothMesh(BuildWork& work, double spacing, const rt::List<Point2>& region);

// Points of a cloud whose class is accepted, thinned when very many, triangulated.
Surface triangulateCloud(const rt::List<Point3>& points, const rt::List<int64_t>& classes,
                         const rt::List<int64_t>& accepted);

} // namespace zed::tin
