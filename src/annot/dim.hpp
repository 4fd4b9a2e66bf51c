// Dimension geometry: the resolved settings of one dimension (DimContext), the angle, fit and
// extension-line rules every builder shares, and the builders of linear, radial and angular
// dimensions. The dispatch over every subtype, with jogs, inspection frames and breaks, is
// annot::dimensionGeometry in annot/dim7.hpp.
//
//     annot::DimContext ctx = annot::dimContext(drawing, dim);
//     annot::DimGeometry g = annot::linearDimensionGeometry(ctx, dim, false);
//     // g.entities: dimension line pieces, extension lines, arrowheads, text, definition points
#pragma once

#include "annot/arrows.hpp"
#include "annot/dimvars.hpp"

namespace zed::annot {

using namespace rt::literals;

// A range of positions along a dimension line or arc.
struct Interval {
    double lo = 0.0;
    double hi = 0.0;
    bool operator==(const Interval&) const = default;
};

// The variables of one dimension resolved once: sizes already multiplied by DIMSCALE.
struct DimContext {
    const core::Drawing* drawing = nullptr;
    DimVarSource vars;
    double arrowSize = 0.0;
    double extOffset = 0.0;
    double extBeyond = 0.0;
    double textGap = 0.0;
    bool textFrame = false;
    double textHeight = 2.5;
    bool ticks = false;
    double dimLineExt = 0.0;
    rt::Str arrow1;
    rt::Str arrow2;
    int64_t DIMTAD = 0;
    double DIMTVP = 0.0;
    bool DIMTIH = false, DIMTOH = false, DIMTIX = false, DIMTOFL = false, DIMSOXD = false;
    int64_t DIMATFIT = 3, DIMJUST = 0, DIMTMOVE = 0;
    CurrentProperties dimLineProps;
    CurrentProperties ext1Props;
    CurrentProperties ext2Props;
    CurrentProperties textProps;
    rt::Str textStyle = "Standard"_s;
    rt::Str text;
    double textWidth = 0.0;
    double textHeightBox = 0.0;
};

// The entities of a dimension and the centre of its text.
struct DimGeometry {
    rt::List<core::Entity> entities;
    double textX = 0.0;
    double textY = 0.0;
};

struct AngularArc {
    bool present = false;
    double vertexX = 0.0, vertexY = 0.0;
    double start = 0.0, sweep = 0.0;
};

struct ArcDimensionArc {
    double centerX = 0.0, centerY = 0.0;
    double start = 0.0, sweep = 0.0, radius = 0.0;
};

struct DimFitResult {
    bool textInside = false;
    bool arrowsInside = false;
};

struct InspectionFrameSize {
    double label = 0.0, text = 0.0, rate = 0.0, height = 0.0, total = 0.0;
};

DimContext dimContext(const core::Drawing& drawing, const core::DimensionData& dim);

// The width and height of an MTEXT of these contents, laid out without wrapping.
std::pair<double, double> mtextSize(const core::Drawing& drawing, const rt::Str& contents, double height,
                                    const rt::Str& style);

// The direction in which text along the angle reads left to right, in (-pi/2 + 1e-9, pi/2 + 1e-9].
double readableAngle(double a);
// The sweep from x to y in (0, 2 pi]: a zero sweep is a full turn.
double sweepBetween(double x, double y);
AngularArc angularDimArc(const core::DimensionData& dim);
ArcDimensionArc arcDimensionArc(const core::DimensionData& dim);
DimFitResult dimFit(const DimContext& ctx, double available, double textExtent, bool together);
core::Entity extensionLine(const DimContext& ctx, double ox, double oy, double fx, double fy,
                           double fallbackX, double fallbackY, const CurrentProperties& props);
rt::List<core::Entity> radialExtensionLine(const DimContext& ctx, double vx, double vy, double ux, double uy,
                                           double near, double far, double r, const CurrentProperties& props);
// What remains of each interval after (lo, hi) is cut out of it, in input order.
rt::List<Interval> cutIntervals(const rt::List<Interval>& pieces, double lo, double hi);
// The text MTEXT (with its background mask) and, for a framed text, the four frame lines.
rt::List<core::Entity> dimTextEntities(const DimContext& ctx, double cx, double cy, double rotation);
InspectionFrameSize inspectionFrameSize(const DimContext& ctx, const core::DimensionData& dim);

// Rotated (0) and aligned (1) dimensions; userText keeps the stored text point.
DimGeometry linearDimensionGeometry(const DimContext& ctx, const core::DimensionData& dim, bool userText);
// Radius (5) and diameter (4) dimensions.
DimGeometry radialDimGeometry(const DimContext& ctx, const core::DimensionData& dim, bool geometryOnly);
// The dimension arc of an angular or arc-length dimension with its arrowheads, text and symbol.
DimGeometry angularDimGeometry(const DimContext& ctx, const core::DimensionData& dim, double cx, double cy,
                               double r, double s0, double sigma, bool userText, int64_t symbolMode);

} // namespace zed::annot
