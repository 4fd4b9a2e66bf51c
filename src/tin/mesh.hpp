// The working Delaunay triangulation of every surface build, edit and volume computation.
//
// Points are snapped to an integer grid (origin and scale chosen for the points the mesh is made
// for) so that every orientation and in-circle decision is exact. A ghost vertex (-1) closes the
// hull: every hull edge has a ghost triangle beside it, so every edge of every triangle has a
// neighbour. Lists only grow; triangles removed by edits are marked dead, freed slots get -2 corners.
//
//     tin::TinMesh m = tin::newMesh(points);              // origin and scale for these points
//     for (const tin::Point3& p : points) tin::addVertex(m, p.x, p.y, p.z);
//     if (tin::triangulateAll(m)) {                      // Hilbert order, exact predicates
//         tin::forceEdge(m, 0, 5);                       // a breakline between vertices 0 and 5
//         auto [found, z] = tin::meshElevationAt(m, 10.0, 20.0);
//     }
//
// The mesh is working state of one computation: it is never kept in the site, so it holds its
// lists as plain arrays for speed. Counters of everything that could not be done become the notes
// of the build (meshNotes).
#pragma once

#include "tin/types.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zed::tin {

// A vertex's quantised coordinates: integers below 2^47 in magnitude.
struct QPoint {
    double x = 0.0;
    double y = 0.0;
};

// One triangle slot. Its corners, neighbours and flags share one cache line, since every step of
// a walk or a flip reads them together.
struct alignas(32) MeshTriangle {
    int32_t v[3] = {-1, -1, -1};  // corners, counter-clockwise; -1 the ghost vertex, -2 a freed slot
    int32_t n[3] = {-1, -1, -1};  // slot i: the triangle across corner i -> corner i + 1
    uint8_t fixed[3] = {0, 0, 0}; // slot i: 1 when that edge is constrained (a breakline)
    uint8_t dead = 0;             // the triangle no longer belongs to the surface
};

struct TinMesh {
    std::vector<QPoint> q;          // quantised coordinates, kept together for locality
    std::vector<double> x, y, z;    // coordinates and elevation as supplied
    std::vector<MeshTriangle> tri;  // the triangles, ghosts and freed slots
    std::vector<int32_t> vertTri;   // per vertex: one triangle with it as a corner, or -1
    std::vector<uint8_t> vertIn;    // per vertex: part of the triangulation
    std::vector<int32_t> vertAlias; // per vertex: -1, the vertex it merged into, or itself when removed
    double originX = 0.0;
    double originY = 0.0;
    double scale = 1.0;
    int64_t lastTri = 0;
    int64_t seed = 12345;
    bool hasTris = false;
    bool frozen = false;
    int64_t dupCount = 0;      // merged points with a different elevation
    int64_t crossCount = 0;    // vertices made where a forced edge crossed a constrained one
    int64_t unforcedCount = 0; // forced edges, or pieces, that could not be made edges
    int64_t droppedCount = 0;  // points not finite, or too far from the mesh's box to be exact
    int64_t limitCount = 0;    // searches and walks that stopped at their step limit
    int64_t holeCount = 0;     // holes of removed vertices that could not be re-triangulated

    int64_t vertexCount() const { return static_cast<int64_t>(x.size()); }
    int64_t triangleCount() const { return static_cast<int64_t>(tri.size()); }
};

struct LocateResult {
    int kind = 3; // 0 inside, 1 on the edge at slot, 2 on the corner at slot, 3 outside the hull
    int64_t tri = 0;
    int slot = 0;
};

// ---- Making and building ------------------------------------------------------------------------

TinMesh newMesh(const rt::List<Point3>& points);
TinMesh newMeshForBox(double minX, double minY, double maxX, double maxY);
// Appends a vertex (not yet in the triangulation) and returns its index. A point that is not
// finite, or too far from the mesh's box to be quantised exactly, is added as never pending and
// counted in droppedCount.
int64_t addVertex(TinMesh& m, double x, double y, double z);
std::vector<int64_t> addVertices(TinMesh& m, const rt::List<Point3>& pts);
// Inserts every pending vertex in Hilbert order; true when the mesh has triangles afterwards.
bool triangulateAll(TinMesh& m);
// The order in which triangulateAll inserts the given quantised points: a permutation of
// 0 .. n-1 along a Hilbert curve, ties in index order. Any number of points (no 2^24 limit).
std::vector<int64_t> hilbertOrder(const double* qx, const double* qy, int64_t n);
int64_t insertOrMerge(TinMesh& m, int64_t v);
int64_t insertVertex(TinMesh& m, int64_t v);

// ---- Queries ------------------------------------------------------------------------------------

LocateResult locate(TinMesh& m, double px, double py);
std::pair<bool, double> meshElevationAt(TinMesh& m, double x, double y);
int64_t nearestVertex(const TinMesh& m, double x, double y, double radius);
std::vector<int64_t> trianglesAround(TinMesh& m, int64_t v);
std::pair<int64_t, int> findEdge(TinMesh& m, int64_t a, int64_t b);
int edgeSlot(const TinMesh& m, int64_t t, int64_t a, int64_t b);
bool isGhostTriangle(const TinMesh& m, int64_t t);
double orient(const TinMesh& m, int64_t a, int64_t b, int64_t c);
double orientToPoint(const TinMesh& m, int64_t a, int64_t b, double px, double py);
bool inCircumcircle(const TinMesh& m, int64_t t, double px, double py);

// ---- Topology steps -----------------------------------------------------------------------------

int64_t newTriangle(TinMesh& m);
void setTriangle(TinMesh& m, int64_t t, int64_t a, int64_t b, int64_t c, int64_t na, int64_t nb, int64_t nc,
                 int fa, int fb, int fc);
void setNeighbour(TinMesh& m, int64_t t, int64_t a, int64_t b, int64_t n);
std::vector<int64_t> splitEdge(TinMesh& m, int64_t t, int e, int64_t v);
void flipEdge(TinMesh& m, int64_t t, int e);
void legalize(TinMesh& m, int64_t v, std::vector<int64_t>& stack);

// ---- Constrained edges (breaklines) -------------------------------------------------------------

void forceEdge(TinMesh& m, int64_t a, int64_t b);
void recoverEdge(TinMesh& m, int64_t a, int64_t b, std::vector<int64_t> crossed);
void fixEdge(TinMesh& m, int64_t a, int64_t b);
void forceChain(TinMesh& m, const std::vector<int64_t>& chain);

// ---- Removal ------------------------------------------------------------------------------------

bool removeVertex(TinMesh& m, int64_t v);
std::vector<int64_t> vertexLoop(TinMesh& m, int64_t v);
std::vector<int64_t> triangulateHole(TinMesh& m, const std::vector<int64_t>& loop);

// ---- Draped lines -------------------------------------------------------------------------------

void insertDrapedPolyline(TinMesh& m, const rt::List<Point2>& points, bool closed);
Point3 edgeCrossing(const TinMesh& m, int64_t a, int64_t b, double x1, double y1, double x2, double y2);

// ---- Checks -------------------------------------------------------------------------------------

// The first broken invariant as a sentence, or empty: every real triangle counter-clockwise,
// neighbours symmetric, every unconstrained edge between live triangles locally Delaunay (when
// `delaunay`), and the hull convex.
std::string checkMesh(const TinMesh& m, bool delaunay);

} // namespace zed::tin
