// The records of terrain surfaces: the surface with its build inputs and display settings, and the
// results of the surface queries (triangle index, sampled profile, contours, statistics, volumes).
//
// Types only: this header includes nothing but the value layer and the geometry types.
//
//     tin::Surface s = tin::defaultSurface();          // kind tin, layer "C-TOPO", no triangles
//     s.definition.pts.push({0, 0, 10});
//     // ... after a build: s.tris holds three corners per triangle, counter-clockwise, and
//     // s.neighbors[3t + i] is the triangle across the edge from corner i to corner i + 1 (or -1).
#pragma once

#include "geom/types.hpp"
#include "rt/rt.hpp"

#include <cstdint>
#include <optional>
#include <variant>

namespace zed::tin {

using geom::Point2;

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool operator==(const Point3&) const = default;
};

enum class SurfaceKind : int32_t { tin = 0, grid = 1, volume = 2 };
enum class BreaklineKind : int32_t { standard = 0, proximity = 1, wall = 2, nonDestructive = 3 };
enum class BoundaryKind : int32_t { outer = 0, hide = 1, show = 2, data = 3 };

struct Breakline {
    rt::Str name;
    BreaklineKind kind = BreaklineKind::standard;
    rt::List<Point3> pts;
    double midOrdinate = 0.1;
    double wallHeight = 0.0;
    int64_t source = 0;
    bool operator==(const Breakline&) const = default;
};

struct SurfaceBoundary {
    rt::Str name;
    BoundaryKind kind = BoundaryKind::outer;
    rt::List<Point2> pts;
    bool nonDestructive = true;
    int64_t source = 0;
    bool operator==(const SurfaceBoundary&) const = default;
};

// ---- Surface edits: a tag and its payload, replayed in list order on every build ------------------

struct AddPointEdit {
    Point3 at;
    bool operator==(const AddPointEdit&) const = default;
};
struct DeletePointEdit {
    Point2 at;
    bool operator==(const DeletePointEdit&) const = default;
};
struct MovePointEdit {
    Point2 from;
    Point2 to;
    bool operator==(const MovePointEdit&) const = default;
};
struct ModifyPointEdit {
    Point2 at;
    double z = 0.0;
    bool operator==(const ModifyPointEdit&) const = default;
};
struct AddLineEdit {
    Point2 a;
    Point2 b;
    bool operator==(const AddLineEdit&) const = default;
};
struct DeleteLineEdit {
    Point2 a;
    Point2 b;
    bool operator==(const DeleteLineEdit&) const = default;
};
struct SwapEdgeEdit {
    Point2 a;
    Point2 b;
    bool operator==(const SwapEdgeEdit&) const = default;
};
struct RaiseLowerEdit {
    double dz = 0.0;
    bool operator==(const RaiseLowerEdit&) const = default;
};
struct MaxEdgeLengthEdit {
    double length = 0.0;
    bool operator==(const MaxEdgeLengthEdit&) const = default;
};
struct DeleteLongEdgesEdit {
    double length = 0.0;
    bool operator==(const DeleteLongEdgesEdit&) const = default;
};
struct SmoothEdit {
    double spacing = 0.0;
    rt::List<Point2> region;
    bool operator==(const SmoothEdit&) const = default;
};
struct SimplifyEdit {
    double maxChange = 0.0;
    bool operator==(const SimplifyEdit&) const = default;
};
struct PasteEdit {
    int64_t surface = 0;
    bool operator==(const PasteEdit&) const = default;
};

enum class SurfaceEditTag : int32_t {
    addPoint = 0,
    deletePoint = 1,
    movePoint = 2,
    modifyPoint = 3,
    addLine = 4,
    deleteLine = 5,
    swapEdge = 6,
    raiseLower = 7,
    maxEdgeLength = 8,
    deleteLongEdges = 9,
    smooth = 10,
    simplify = 11,
    paste = 12
};

// The payload's alternative index equals the tag.
using SurfaceEditPayload =
    std::variant<AddPointEdit, DeletePointEdit, MovePointEdit, ModifyPointEdit, AddLineEdit, DeleteLineEdit,
                 SwapEdgeEdit, RaiseLowerEdit, MaxEdgeLengthEdit, DeleteLongEdgesEdit, SmoothEdit,
                 SimplifyEdit, PasteEdit>;

struct SurfaceEdit {
    SurfaceEditTag tag = SurfaceEditTag::addPoint;
    SurfaceEditPayload payload;
    bool operator==(const SurfaceEdit&) const = default;
};

struct SurfaceDefinition {
    rt::List<int64_t> pointGroups;
    rt::List<Point3> pts;
    rt::List<Breakline> breaklines;
    rt::List<SurfaceBoundary> boundaries;
    rt::List<Breakline> contours;
    double contourWeed = 0.0;
    rt::List<SurfaceEdit> edits;
    Point2 gridOrigin;
    double gridSpacing = 1.0;
    int64_t gridCols = 0;
    int64_t gridRows = 0;
    rt::List<double> gridZ;
    double gridNoData = -9999.0;
    int64_t base = 0;
    int64_t compare = 0;
    double minElevation = 0.0;
    double maxElevation = 0.0;
    double maxEdgeLength = 0.0;
    rt::List<int64_t> pasteSurfaces;
    bool operator==(const SurfaceDefinition&) const = default;
};

struct SurfaceDisplay {
    bool showContours = true;
    double minorInterval = 0.5;
    double majorInterval = 2.5;
    bool smoothContours = false;
    bool showTriangles = false;
    bool showPoints = false;
    bool showBorder = true;
    rt::Str analysis;
    rt::List<double> bands;
    rt::List<int64_t> bandColors;
    bool showSlopeArrows = false;
    rt::List<rt::List<Point2>> contourLabelLines;
    rt::List<Point2> spotLabels;
    rt::List<Point2> slopeLabels;
    bool operator==(const SurfaceDisplay&) const = default;
};

// Ids and stamps of the inputs of the last build; id 0 stands for the site's point list.
struct BuiltFrom {
    rt::List<int64_t> ids;
    rt::List<int64_t> stamps;
    bool operator==(const BuiltFrom&) const = default;
};

struct Surface {
    int64_t id = 0;
    rt::Str name;
    rt::Str description;
    SurfaceKind kind = SurfaceKind::tin;
    rt::Str style;
    rt::Str layer = rt::Str("C-TOPO");
    SurfaceDefinition definition;
    SurfaceDisplay display;
    rt::List<Point3> pts;
    rt::List<int64_t> tris;
    rt::List<int64_t> neighbors;
    BuiltFrom builtFrom;
    rt::List<rt::Str> notes;
    bool locked = false;
    int64_t stamp = 0;
    rt::List<int64_t> graphics;
    bool operator==(const Surface&) const = default;
};

// ---- Query results ------------------------------------------------------------------------------

// A uniform grid over a surface's triangles; built once per surface and batch of queries.
struct TriangleIndex {
    rt::List<int64_t> cellTriangles;
    rt::List<int64_t> cellStart;
    double originX = 0.0;
    double originY = 0.0;
    double cellSize = 1.0;
    int64_t cols = 0;
    int64_t rows = 0;
    int64_t triangleCount = 0;
    bool operator==(const TriangleIndex&) const = default;
};

// Pairs (distance, elevation) along a polyline, and pairs (from, to) where it is off the surface.
struct SampleProfile {
    rt::List<double> samples;
    rt::List<double> gaps;
    bool operator==(const SampleProfile&) const = default;
};

struct ContourLevels {
    rt::List<double> levels;
    rt::List<rt::List<rt::List<Point2>>> lines;
    bool operator==(const ContourLevels&) const = default;
};

struct SurfaceStatistics {
    int64_t points = 0;
    int64_t triangles = 0;
    double minElevation = 0.0;
    double maxElevation = 0.0;
    double meanElevation = 0.0;
    double area2d = 0.0;
    double area3d = 0.0;
    double minSlope = 0.0;
    double maxSlope = 0.0;
    double meanSlope = 0.0;
    Point2 minXy{1e300, 1e300};
    Point2 maxXy{-1e300, -1e300};
    bool operator==(const SurfaceStatistics&) const = default;
};

struct GradingVolume {
    double cut = 0.0;
    double fill = 0.0;
    double net = 0.0;
    double area = 0.0;
    double cutArea = 0.0;
    double fillArea = 0.0;
    double cutFactor = 1.0;
    double fillFactor = 1.0;
    bool operator==(const GradingVolume&) const = default;
};

// ---- What a surface build reads of the site ------------------------------------------------------
//
// Stand-in: the site model's survey point and point group records do not yet carry their
// coordinates, elevations and resolved members, so the surface build reads these records, which
// the caller fills from the site (a point group's `numbers` are the point numbers its rules
// select, in ascending order).

struct SurveyPoint {
    int64_t id = 0;
    int64_t number = 0;
    double easting = 0.0;
    double northing = 0.0;
    std::optional<double> elevation;
    bool operator==(const SurveyPoint&) const = default;
};

struct SurfacePointGroup {
    int64_t id = 0;
    int64_t stamp = 0;
    rt::List<int64_t> numbers;
    bool includeAll = false;
    bool operator==(const SurfacePointGroup&) const = default;
};

struct SurfaceSite {
    rt::List<Surface> surfaces;
    rt::List<SurveyPoint> points;
    rt::List<SurfacePointGroup> pointGroups;
    int64_t pointsStamp = 0;
    bool operator==(const SurfaceSite&) const = default;
};

} // namespace zed::tin
