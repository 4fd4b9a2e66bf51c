// The records that pass between display building and painting: one resolved drawing primitive
// (DisplayItem), the items of one entity with their boxes (EntityDisplay), the painter's input
// (DisplayList), and the per-build context every display builder reads (RenderContext).
//
// Types only: this header includes nothing but the value layer and the drawing's types headers.
//
//     render::DisplayItem it;                 // a Stroke in the foreground colour, opaque
//     it.points = {0.0, 0.0, 10.0, 0.0};
//     it.color = 0xFF0000;                     // already resolved: no layer or style is looked up later
#pragma once

#include "core/drawing_types.hpp"
#include "rt/pmap.hpp"
#include "rt/pvector.hpp"
#include "rt/rt.hpp"
#include "shx/font_types.hpp"

#include <cstdint>

namespace zed::render {

using namespace rt::literals;

enum DisplayItemKind : int32_t {
    Stroke = 0,
    Fill = 1,
    BackgroundFill = 2,
    Text = 3,
    Point = 4,
    Image = 5,
};

// One resolved display primitive in drawing units of the displayed space (y up).
struct DisplayItem {
    int32_t kind = Stroke;
    rt::List<double> points; // x, y pairs
    bool closed = false;
    rt::List<int64_t> breaks; // vertex indices where a further piece (or ring) begins
    int64_t color = -1;       // 0xRRGGBB, negative = the foreground colour
    int64_t lineweight = 25;  // hundredths of a millimetre; below 1 = the default width
    double opacity = 1.0;
    int64_t spare = 0;
    rt::Str text;
    double x = 0.0;
    double y = 0.0;
    double height = 0.0;
    double rotation = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
    rt::Str fontName;
    bool bold = false;
    bool italic = false;
    double mirrorX = 1.0;
    double mirrorY = 1.0;
    rt::Str gradientName;
    int64_t color2 = 0;
    double gradientAngle = 0.0;
    double gradientShift = 0.0;
    int64_t imageBrightness = 50;
    int64_t imageContrast = 50;
    bool clipInverted = false;
    bool imageTransparent = false;
    bool operator==(const DisplayItem&) const = default;
};

// The items with start <= index < end are painted under the polygons (or outside them when inverted).
struct ClipRange {
    int64_t start = 0;
    int64_t end = 0;
    rt::List<rt::List<geom::Point2>> polygons;
    bool inverted = false;
    bool operator==(const ClipRange&) const = default;
};

// The items of one entity (or overlay, handle 0), painted in list order.
struct EntityDisplay {
    int64_t handle = 0;
    rt::List<DisplayItem> items;
    rt::List<double> itemBounds; // min x, min y, max x, max y per item
    double minX = 1e300;
    double minY = 1e300;
    double maxX = -1e300;
    double maxY = -1e300;
    bool unbounded = false;
    bool live = true;
    rt::List<ClipRange> clipRanges;
    bool operator==(const EntityDisplay&) const = default;
};

// A decoded raster: pixels row by row from the top, 0xRRGGBBAA each.
struct DecodedImage {
    int64_t width = 0;
    int64_t height = 0;
    rt::List<int64_t> pixels;
    int64_t sourceWidth = 0;
    int64_t sourceHeight = 0;
    bool operator==(const DecodedImage&) const = default;
};

// The pattern lines of one hatch, kept with the exact boundary they were made for: a cache hit
// compares the boundary itself, so a moved vertex can never reuse another boundary's lines.
struct HatchLineEntry {
    rt::List<double> boundary;
    rt::List<double> lines; // x0, y0, x1, y1 per segment
    bool operator==(const HatchLineEntry&) const = default;
};

// How a display list is built: the caller's choices.
struct DisplayOptions {
    bool plotting = false;
    bool showWipeoutFrame = true;
    double relTolerance = 0.0005;
    bool useCeltscale = false;
    rt::Set<rt::Str> frozenLayers; // lower-case names
    int64_t maxDashCycles = 20000;
    rt::Str annoScale;
    int64_t annoMode = -1;
    rt::Map<rt::Str, core::LayerOverride> layerOverrides; // by lower-case layer name
    double ltscaleFactor = 1.0;
    double twist = 0.0;
    double viewCentreX = 0.0;
    double viewCentreY = 0.0;
    bool keepOrientation = true;
    rt::Str initialReferenceFolder;
    int64_t imageFrameOverride = -1;
    int64_t imageMaxSize = 2048;
    shx::ShxFontMap shxFonts; // the drawing's loaded stroke fonts, by font key
    bool operator==(const DisplayOptions&) const = default;
};

// The box of what one culling-grid cell holds.
struct GridBox {
    double minX = 1e300;
    double minY = 1e300;
    double maxX = -1e300;
    double maxY = -1e300;
    bool operator==(const GridBox&) const = default;
};

// The painter's input: one displayed space, page or preview. The per-entity records, the handle
// index and the grid's cells are persistent, so that an update after a small change copies only the
// paths to what changed and a kept earlier version shares the rest.
struct DisplayList {
    rt::PVector<EntityDisplay> entities;
    rt::List<int64_t> drawOrder;
    rt::PMap<int64_t, int64_t> handleIndex;
    rt::List<int64_t> freeSlots;
    double gridOriginX = 0.0;
    double gridOriginY = 0.0;
    double gridCellSize = 1.0;
    int64_t gridColumns = 0;
    int64_t gridRows = 0;
    rt::PVector<rt::List<int64_t>> gridCells;
    rt::PVector<GridBox> gridCellBounds;
    rt::List<int64_t> gridLoose;
    rt::List<int64_t> drawRank;
    int64_t gridEntryCount = 0;
    double extMinX = 1e300;
    double extMinY = 1e300;
    double extMaxX = -1e300;
    double extMaxY = -1e300;
    int64_t changeCount = 0;
    int64_t tableChangeCount = 0;
    int64_t pdmode = 0;
    double pdsize = 0.0;
    rt::Str buildKey;
    DisplayOptions options;
    rt::Map<rt::Str, rt::List<DisplayItem>> blockCache;
    rt::Map<rt::Str, DecodedImage> imageCache;
    rt::Map<rt::Str, HatchLineEntry> hatchLineCache;
    double buildMillis = 0.0;
    // The flattening tolerance and ray length the full build worked out from the drawing's
    // extents; an update reuses them, so that one changed entity neither rescans the drawing nor
    // draws its curves finer or coarser than the rest.
    double tolerance = 0.0;
    double rayLength = 0.0;
    // Entities whose display reads other entities: a dimension broken by the objects it names and
    // a leader whose hook follows its annotation. Source handle to the handles that must be drawn
    // again when it changes or goes.
    rt::PMap<int64_t, rt::List<int64_t>> dependents;
    bool operator==(const DisplayList&) const = default;
};

// How one layer shows in a build.
struct LayerDisplay {
    bool visible = true;
    int64_t colour = -1;
    rt::Str linetype = "continuous"_s;
    int64_t lineweight = 25;
    double opacity = 1.0;
    bool operator==(const LayerDisplay&) const = default;
};

// An entity's display properties after ByLayer, ByBlock and layer-"0" resolution.
struct ResolvedProps {
    bool visible = true;
    int64_t color = -1;
    rt::List<double> dashes;
    rt::Str linetype = "continuous"_s;
    double ltscale = 1.0;
    int64_t lineweight = 25;
    double opacity = 1.0;
    rt::Str layer;
    bool operator==(const ResolvedProps&) const = default;
};

// What a container hands to the entities drawn inside it. The defaults are the top-level values.
struct InheritedProps {
    int64_t color = -1;
    rt::Str linetype = "continuous"_s;
    int64_t lineweight = 25;
    double opacity = 1.0;
    rt::Str layer;
    bool visible = true;
    double ltscaleFactor = 1.0;
    bool topLevel = true;
    bool operator==(const InheritedProps&) const = default;
};

// (x, y) maps to (a x + c y + e, b x + d y + f).
struct ItemMatrix {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;
    bool operator==(const ItemMatrix&) const = default;
};

// The most items one list of block contents (and so one top-level reference) may hold, and the most
// items the whole block expansion of one top-level entity may make. A block that inserts itself k
// times would otherwise make k^16 items before the nesting limit stops it; what lies beyond the
// budgets is not drawn.
inline constexpr int64_t kBlockItemBudget = 100000;
inline constexpr int64_t kExpansionWorkBudget = 1000000;
// The most cells of one arrayed reference that are drawn; a larger array shows its frame only.
inline constexpr int64_t kMaxArrayCells = 100000;

// Everything a display build reads besides the entity it builds, and the working fields the
// builders share while it runs.
struct RenderContext {
    core::Drawing drawing;
    DisplayOptions options;
    rt::Map<rt::Str, LayerDisplay> layers; // under the exact and the lower-case name
    rt::Map<rt::Str, rt::List<double>> linetypes;
    double ltscale = 1.0;
    double tolerance = 0.001;
    double rayLength = 1000000.0;
    bool fillMode = true;
    bool metric = true;
    rt::Map<rt::Str, rt::List<DisplayItem>> blockCache;
    rt::Map<rt::Str, DecodedImage> imageCache;
    rt::Set<rt::Str> imageKeysUsed;
    rt::Map<rt::Str, HatchLineEntry> hatchLineCache;
    int64_t nestingDepth = 0;
    int64_t compositeDepth = 0;
    rt::Str referenceFolder;
    rt::List<ClipRange> clipRanges;
    bool collectClipRanges = false;
    // Items the current top-level entity may still add through block expansion.
    int64_t itemBudget = kExpansionWorkBudget;
    // Set when the budget ran out during the current block build, so that a cut-off result is not
    // cached as if it were the block's contents.
    bool budgetExhausted = false;
    bool operator==(const RenderContext&) const = default;
};

} // namespace zed::render
