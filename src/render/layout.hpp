// Layouts as sheets: the display options and key of one paper-space viewport, the sheet view of a
// layout (paper, printable area, paper-space list, viewports with their transforms and clips, one
// model list per distinct viewport key), the plot area, scale and placement of a plotted page, and
// the painting of a sheet on screen or on a page.
//
//     render::SheetView sheet = render::sheetView(drawing, 0, render::DisplayOptions{});
//     render::SheetPaint sp;                       // screen defaults
//     sp.painter.centerX = 148.5; sp.painter.centerY = 105; sp.painter.scale = 2;
//     sp.painter.width = 800; sp.painter.height = 600;
//     render::paintSheet(sheet, sp);               // inside a canvas recording
#pragma once

#include "render/paint.hpp"

#include <array>
#include <optional>

namespace zed::render {

struct ViewportOptions {
    DisplayOptions options;
    rt::Str key;
    bool operator==(const ViewportOptions&) const = default;
};

// Sizes in millimetres, coordinates in layout units.
struct SheetGeometry {
    double paperMinX = 0.0;
    double paperMinY = 0.0;
    double paperMaxX = 297.0;
    double paperMaxY = 210.0;
    double printMinX = 0.0;
    double printMinY = 0.0;
    double printMaxX = 297.0;
    double printMaxY = 210.0;
    double unitScale = 1.0;
    double paperWidthMm = 297.0;
    double paperHeightMm = 210.0;
    rt::List<double> margins = {0.0, 0.0, 0.0, 0.0}; // left, bottom, right, top as placed
    bool operator==(const SheetGeometry&) const = default;
};

// Six numbers a, b, c, d, e, f: (x, y) maps to (a x + c y + e, b x + d y + f).
using Affine6 = std::array<double, 6>;

struct SheetViewport {
    int64_t handle = 0;
    core::ViewportData viewport;
    rt::Str key;
    rt::List<double> toPaper = {1, 0, 0, 1, 0, 0}; // a, b, c, d, e, f
    rt::List<double> toModel = {1, 0, 0, 1, 0, 0};
    rt::List<rt::List<geom::Point2>> clipPolygons;
    double clipMinX = 1e300;
    double clipMinY = 1e300;
    double clipMaxX = -1e300;
    double clipMaxY = -1e300;
    double scale = 1.0;
    double viewCentreX = 0.0;
    double viewCentreY = 0.0;
    bool operator==(const SheetViewport&) const = default;
};

struct SheetView {
    rt::Str layoutName;
    int64_t layoutIndex = -1;
    SheetGeometry geometry;
    DisplayList paperList;
    rt::List<SheetViewport> viewports;
    rt::Map<rt::Str, DisplayList> viewportLists;
    DisplayOptions options;
    int64_t changeCount = 0;
    int64_t tableChangeCount = 0;
    double buildMillis = 0.0;
    bool operator==(const SheetView&) const = default;
};

// Whether paper-space linetype scaling is on: unless "$PSLTSCALE" reads as the integer 0.
bool psltscaleOn(const core::Drawing& drawing);
ViewportOptions viewportOptions(const core::Drawing& drawing, const DisplayOptions& base,
                                const core::ViewportData& viewport, bool psltscale);
// The viewport's rectangle on the sheet, counter-clockwise from the lower left.
rt::List<geom::Point2> viewportFrame(const core::ViewportData& viewport);
// Model to paper: the view centre lands on the paper centre, scaled by paper height / view height and
// turned by the twist.
Affine6 viewportTransform(const core::ViewportData& viewport);

SheetGeometry pageSheetGeometry(const core::PageSetup& setup);
SheetGeometry layoutSheetGeometry(const core::Layout& layout);
rt::List<SheetViewport> layoutViewports(const core::EntityList& entities);
// The drawing with the layout's paper space current (model space for an index outside the layouts).
core::Drawing layoutDrawing(const core::Drawing& drawing, int64_t layoutIndex);
SheetView sheetView(const core::Drawing& drawing, int64_t layoutIndex, const DisplayOptions& options);

// ---- sheet painting ----

struct SheetPaint {
    PaintArgs painter; // centre, scale, canvas size, background and the painter's options
    int64_t paperColour = 0xFFFFFF;
    int64_t shadowColour = 0x000000;
    double shadowOpacity = 0.35;
    double shadowOffset = 5.0;
    bool drawFrame = true;
    int64_t frameColour = 0x8A8A8A;
    int64_t activeViewport = 0;
    double borderWidth = 2.5;
    bool viewportsFirst = true;
    bool drawPaper = true;
    bool operator==(const SheetPaint&) const = default;
};

// Adds one closed subpath per polygon of two points or more, in canvas coordinates.
void polygonsPath(const rt::List<rt::List<geom::Point2>>& polygons, double cx, double cy, double s,
                  double width, double height);
// The centre at which a viewport's model list is painted so that it lands inside the viewport.
std::array<double, 2> viewportPaintCentre(const SheetViewport& vp, double cx, double cy);
// Paints into the canvas being recorded; the canvas state is left as found.
void paintSheet(const SheetView& sheet, const SheetPaint& args);
// Paints offscreen into width x height straight RGBA pixels (empty when the picture cannot be made).
rt::Bytes paintSheetToRgba(const SheetView& sheet, const SheetPaint& args);

// ---- plotted pages ----

// Where a plotted page puts the drawing: the area, the scale and the view that paints it.
struct PlotPlacement {
    double paperWidthMm = 0.0;
    double paperHeightMm = 0.0;
    rt::List<double> margins; // left, bottom, right, top
    bool areaEmpty = true;
    double areaMinX = 0.0, areaMinY = 0.0, areaMaxX = 0.0, areaMaxY = 0.0;
    double mmPerUnit = 1.0;
    double originX = 0.0, originY = 0.0; // mm from the paper's lower-left corner
    double viewCentreX = 0.0, viewCentreY = 0.0;
    double viewScale = 0.0; // points per drawing unit; 0 when nothing can be plotted
    double lineweightFactor = 1.0;
    double clipX = 0.0, clipY = 0.0, clipWidth = 1.0, clipHeight = 1.0; // points, y down
    bool operator==(const PlotPlacement&) const = default;
};

inline constexpr double kPointsPerMm = 72.0 / 25.4;

// The colour mode of a plot: from the name of the plot style table, when the page setup uses one.
int64_t plotColorStyle(const core::PageSetup& setup);
// The page setup a page uses: the given one, else the layout's, else the default.
core::PageSetup plotPageSetup(const core::Drawing& drawing, const SheetView& sheet,
                              const std::optional<core::PageSetup>& setup);
PlotPlacement plotPlacement(const core::Drawing& drawing, const SheetView& sheet,
                            const core::PageSetup& setup);
DisplayList opaqueItems(const DisplayList& list);
// Draws the page on the canvas being recorded, whose size is the paper in points.
void plotPage(const core::Drawing& drawing, const SheetView& sheet,
              const std::optional<core::PageSetup>& setup);

} // namespace zed::render
