// The records of the drawing and site model: the drawing with its header, tables, entity lists and
// layouts, the entity record with its kind tag and payload, the table records, the civil site record
// and its object lists, and the open document as the model's operations see it.
//
// Types only: this header includes nothing but the value layer and other types headers.
//
// An Entity keeps small payloads inline and larger ones out of line in a Boxed record, so that the
// entity lists that copy-on-write copies element by element stay cheap to copy:
//
//     core::Entity e;                                   // layer "0", ByLayer, a LINE at (0,0)-(0,0)
//     e.kind = core::EntityKind::CIRCLE;
//     core::setPayload(e, core::CircleData{1.0, 2.0, 5.0});
//     if (const core::CircleData* c = core::payloadIf<core::CircleData>(e)) use(c->radius);
//     core::payloadMut<core::CircleData>(e).radius = 6.0;   // copies a shared box first
#pragma once

#include "geom/types.hpp"
#include "query/types.hpp"
#include "rt/bytes.hpp"
#include "rt/rt.hpp"

#include <cstdint>
#include <new>
#include <source_location>
#include <type_traits>
#include <variant>

namespace zed::core {

using namespace rt::literals;

using geom::Point2;

// Identity of an entity or table record within one drawing; 0 = not yet assigned.
using Handle = int64_t;

// A point or vector in space: the extrusion direction of an entity's plane.
struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool operator==(const Point3&) const = default;
};

// ---- Boxed: one record kept out of line ----------------------------------------------------------

// A record kept out of line behind a one-pointer handle (Entity::arrayLink uses an empty box for "none").
template <rt::Storable T> using Boxed = rt::Box<T>;

// ---- Colour -------------------------------------------------------------------------------------

enum class ColorTag : int32_t { ByLayer = 0, ByBlock = 1, Index = 2, True = 3 };

// ByLayer, ByBlock, a colour index 1..255 (7 = foreground) or a 24-bit 0xRRGGBB value.
struct Color {
    ColorTag tag = ColorTag::ByLayer;
    int64_t value = 0;

    static constexpr Color byLayer() { return {ColorTag::ByLayer, 0}; }
    static constexpr Color byBlock() { return {ColorTag::ByBlock, 0}; }
    static constexpr Color index(int64_t aci) { return {ColorTag::Index, aci}; }
    static constexpr Color rgb(int64_t rgb) { return {ColorTag::True, rgb}; }
    bool operator==(const Color&) const = default;
};

// ---- Entity kinds and payloads ------------------------------------------------------------------

enum class EntityKind : int32_t {
    LINE = 0,
    RAY = 1,
    XLINE = 2,
    LWPOLYLINE = 3,
    CIRCLE = 4,
    ARC = 5,
    ELLIPSE = 6,
    POINT = 7,
    TEXT = 8,
    MTEXT = 9,
    INSERT = 10,
    ATTDEF = 11,
    SPLINE = 12,
    SOLID = 13,
    HATCH = 14,
    WIPEOUT = 15,
    DIMENSION = 16,
    LEADER = 17,
    MULTILEADER = 18,
    VIEWPORT = 19,
    TABLE = 20,
    MLINE = 21,
    TOLERANCE = 22,
    IMAGE = 23,
    REGION = 24,
};

inline constexpr int32_t kEntityKindCount = 25;

struct LineData {
    double startX = 0.0;
    double startY = 0.0;
    double endX = 0.0;
    double endY = 0.0;
    bool operator==(const LineData&) const = default;
};

// RAY (from the base point one way) and XLINE (both ways).
struct RayData {
    double baseX = 0.0;
    double baseY = 0.0;
    double dirX = 1.0;
    double dirY = 0.0;
    bool operator==(const RayData&) const = default;
};

struct PolylineData {
    rt::List<Point2> vertices;
    // One per vertex (tan(sweep / 4) of the segment leaving it), or empty when no segment is curved.
    rt::List<double> bulges;
    bool closed = false;
    double constantWidth = 0.0;
    // Start and end width per vertex, or empty when no vertex has a width of its own.
    rt::List<double> widths;
    bool operator==(const PolylineData&) const = default;
};

struct CircleData {
    double centerX = 0.0;
    double centerY = 0.0;
    double radius = 0.0;
    bool operator==(const CircleData&) const = default;
};

// Counter-clockwise from startAngle to endAngle.
struct ArcData {
    double centerX = 0.0;
    double centerY = 0.0;
    double radius = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    bool operator==(const ArcData&) const = default;
};

struct EllipseData {
    double centerX = 0.0;
    double centerY = 0.0;
    double majorX = 1.0;
    double majorY = 0.0;
    double ratio = 1.0;
    double startParam = 0.0;
    double endParam = 6.283185307179586;
    bool operator==(const EllipseData&) const = default;
};

struct PointData {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    bool operator==(const PointData&) const = default;
};

struct TextData {
    double x = 0.0;
    double y = 0.0;
    double height = 1.0;
    rt::Str contents;
    double rotation = 0.0;
    rt::Str style = "Standard"_s;
    double widthFactor = 1.0;
    double oblique = 0.0;
    int32_t hAlign = 0; // 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
    int32_t vAlign = 0; // 0 baseline, 1 bottom, 2 middle, 3 top
    double alignX = 0.0;
    double alignY = 0.0;
    bool backward = false;
    bool upsideDown = false;
    bool operator==(const TextData&) const = default;
};

struct MTextData {
    double x = 0.0;
    double y = 0.0;
    double height = 2.5;
    rt::Str contents;
    double refWidth = 0.0;
    double rotation = 0.0;
    rt::Str style = "Standard"_s;
    int64_t attachment = 1;
    double lineSpacingFactor = 1.0;
    int64_t backgroundFlags = 0;
    Color backgroundColor = Color::index(7);
    double backgroundScale = 1.5;
    int64_t columnType = 0;
    int64_t columnCount = 1;
    double columnWidth = 0.0;
    double columnGutter = 0.0;
    double definedHeight = 0.0;
    bool columnAutoHeight = true;
    rt::List<double> columnHeights;
    bool columnFlowReversed = false;
    bool operator==(const MTextData&) const = default;
};

// One attribute of a block reference.
struct AttributeRecord {
    rt::Str layer = "0"_s;
    Color color;
    rt::Str linetype = "ByLayer"_s;
    int64_t lineweight = -1;
    double linetypeScale = 1.0;
    int64_t transparency = -1;
    bool visible = true;
    rt::Str tag;
    TextData text;
    int64_t flags = 0; // 1 invisible, 2 constant, 4 verify, 8 preset
    Handle link = 0;   // cleared when the entity is copied
    bool operator==(const AttributeRecord&) const = default;
};

struct InsertData {
    rt::Str blockName;
    double x = 0.0;
    double y = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double scaleZ = 1.0;
    double rotation = 0.0;
    rt::List<AttributeRecord> attributes;
    int64_t columnCount = 1;
    int64_t rowCount = 1;
    double columnSpacing = 0.0;
    double rowSpacing = 0.0;
    rt::List<Point2> clipBoundary; // block coordinates; empty = not clipped
    bool clipEnabled = true;
    bool clipInverted = false;
    bool operator==(const InsertData&) const = default;
};

struct AttDefData {
    rt::Str tag;
    rt::Str prompt;
    rt::Str defaultValue;
    TextData text;
    bool invisible = false;
    bool constant = false;
    bool preset = false;
    bool verify = false;
    bool operator==(const AttDefData&) const = default;
};

struct SplineData {
    int64_t degree = 3;
    bool closed = false;
    bool periodic = false;
    bool rational = false;
    rt::List<Point2> controlPoints;
    rt::List<double> knots;
    rt::List<double> weights; // empty when every weight is 1
    rt::List<Point2> fitPoints;
    double startTangentX = 0.0;
    double startTangentY = 0.0;
    double endTangentX = 0.0;
    double endTangentY = 0.0;
    double fitTolerance = 0.0;
    bool operator==(const SplineData&) const = default;
};

struct SolidData {
    rt::List<Point2> corners; // 3 or 4, in the order read
    bool operator==(const SolidData&) const = default;
};

struct HatchLoop {
    rt::List<Point2> vertices;
    rt::List<double> bulges;
    bool closed = true;
    rt::List<Handle> sourceHandles;
    bool operator==(const HatchLoop&) const = default;
};

// The defaults are those of a new solid hatch.
struct HatchData {
    rt::Str patternName = "SOLID"_s;
    bool solidFill = true;
    double patternScale = 1.0;
    double patternAngle = 0.0;
    rt::List<HatchLoop> loops;
    int64_t hatchStyle = 0; // 0 normal, 1 outer, 2 ignore
    bool associative = false;
    double patternSpacing = 1.0;
    bool patternDouble = false;
    double originX = 0.0;
    double originY = 0.0;
    rt::Str gradientName;
    int64_t gradientColor1 = 0x0000FF;
    int64_t gradientColor2 = 0xFFFF00;
    double gradientAngle = 0.0;
    double gradientShift = 0.0;
    bool gradientOneColor = false;
    double gradientTint = 0.0;
    bool operator==(const HatchData&) const = default;
};

struct WipeoutData {
    rt::List<Point2> boundary;
    bool operator==(const WipeoutData&) const = default;
};

// Numeric dimension variables by name ("DIMSCALE", "DIMASZ", ...).
using DimVars = rt::Map<rt::Str, double>;

struct DimensionData {
    int32_t dimType = 0; // 0 linear, 1 aligned, 2 angular, 3 angular 3-point, 4 diameter, 5 radius,
                         // 6 ordinate, 7 arc length, 8 jogged radius
    double defX = 0.0;
    double defY = 0.0;
    double textX = 0.0;
    double textY = 0.0;
    double p1X = 0.0;
    double p1Y = 0.0;
    double p2X = 0.0;
    double p2Y = 0.0;
    double p3X = 0.0;
    double p3Y = 0.0;
    double p4X = 0.0;
    double p4Y = 0.0;
    double angle = 0.0;
    double leaderLength = 0.0;
    bool ordinateX = false;
    rt::Str textOverride;
    double textRotation = 0.0;
    bool textUserPosition = false;
    rt::Str dimStyle = "Standard"_s;
    DimVars overrides;
    rt::Map<rt::Str, rt::Str> textOverrides;
    rt::Str blockName;
    double measurement = 0.0;
    bool hasJog = false;
    double jogX = 0.0;
    double jogY = 0.0;
    rt::List<Handle> breakObjects;
    bool autoBreak = false;
    rt::List<Point2> manualBreaks;
    int64_t inspect = 0;
    rt::Str inspectLabel;
    rt::Str inspectRate;
    bool hasOblique = false;
    double oblique = 0.0;
    bool operator==(const DimensionData&) const = default;
};

struct LeaderData {
    rt::List<Point2> vertices;
    bool arrowhead = true;
    bool splinePath = false;
    rt::Str dimStyle = "Standard"_s;
    Handle annotation = 0;
    DimVars overrides;
    bool operator==(const LeaderData&) const = default;
};

struct MLeaderData {
    rt::List<rt::List<Point2>> leaders; // each from the arrowhead to the landing point
    rt::Str text;
    double textX = 0.0;
    double textY = 0.0;
    double textHeight = 2.5;
    rt::Str textStyle = "Standard"_s;
    int64_t textAttachment = 1;
    double textWidth = 0.0;
    double textRotation = 0.0;
    double landingGap = 0.0;
    double doglegLength = 0.0;
    double arrowSize = 2.5;
    rt::Str style = "Standard"_s;
    rt::Str blockName;
    double blockX = 0.0;
    double blockY = 0.0;
    double scale = 1.0;
    double extraValue = 0.0; // kept for the multileader subsystem
    rt::Map<rt::Str, rt::Str> overrides;
    Color leaderColor = Color::byBlock();
    Color textColor = Color::byBlock();
    rt::Str extraText; // kept for the multileader subsystem
    bool operator==(const MLeaderData&) const = default;
};

// A viewport's property overrides of one layer; the viewport subsystem fills in its fields.
struct LayerOverride {
    bool hasColor = false;
    Color color;
    bool hasLinetype = false;
    rt::Str linetype;
    bool hasLineweight = false;
    int64_t lineweight = -1;
    bool hasTransparency = false;
    int64_t transparency = 0;
    bool operator==(const LayerOverride&) const = default;
};

struct ViewportData {
    double centerX = 0.0;
    double centerY = 0.0;
    double width = 0.0;
    double height = 0.0;
    double viewCenterX = 0.0;
    double viewCenterY = 0.0;
    double viewHeight = 0.0;
    double twist = 0.0;
    bool on = true;
    bool locked = false;
    int64_t id = 2;
    rt::List<rt::Str> frozenLayers;
    rt::Map<rt::Str, LayerOverride> layerOverrides;
    Handle clipBoundary = 0;
    rt::Str annoScale = "1:1"_s;
    rt::Str extraText; // kept for the viewport subsystem
    int64_t shadePlot = 0;
    bool ucsIcon = true;
    bool grid = false;
    bool operator==(const ViewportData&) const = default;
};

// The row, column and cell records of a TABLE belong to the table subsystem, which gives them their
// fields.
struct TableRow {
    double height = 0.0;
    bool operator==(const TableRow&) const = default;
};
struct TableColumn {
    double width = 0.0;
    bool operator==(const TableColumn&) const = default;
};
struct TableCell {
    rt::Str text;
    bool operator==(const TableCell&) const = default;
};

// The top-level layout of a TABLE payload; the table subsystem gives the unnamed fields their roles.
struct TableData {
    rt::Str text1;
    rt::Str text2;
    double scale = 1.0;
    double word1 = 0.0;
    double word2 = 0.0;
    double word3 = 0.0;
    double word4 = 0.0;
    double word5 = 0.0;
    double word6 = 0.0;
    double word7 = 0.0;
    double word8 = 0.0;
    double word9 = 0.0;
    double word10 = 0.0;
    double word11 = 0.0;
    double word12 = 0.0;
    double word13 = 0.0;
    double word14 = 0.0;
    int64_t flag1 = 1;
    int64_t flag2 = 1;
    int64_t index = -1;
    rt::Str text3;
    rt::Str text4;
    rt::List<TableRow> rows;
    rt::List<TableColumn> columns;
    rt::List<TableCell> cells;
    bool operator==(const TableData&) const = default;
};

struct MLineData {
    rt::List<Point2> vertices;
    rt::Str style = "Standard"_s;
    int64_t justification = 0; // 0 top, 1 zero, 2 bottom
    double scale = 1.0;
    bool closed = false;
    bool suppressStartCaps = false;
    bool suppressEndCaps = false;
    rt::List<rt::List<double>> elementParams;
    bool operator==(const MLineData&) const = default;
};

struct ToleranceData {
    rt::Str text;
    double x = 0.0;
    double y = 0.0;
    double dirX = 1.0;
    double dirY = 0.0;
    double height = 2.5;
    rt::Str dimStyle = "Standard"_s;
    bool operator==(const ToleranceData&) const = default;
};

struct ImageData {
    rt::Str name;
    rt::Str path;
    int64_t widthPixels = 0;
    int64_t heightPixels = 0;
    double x = 0.0; // insertion point
    double y = 0.0;
    double uX = 1.0; // one pixel's width and direction
    double uY = 0.0;
    double vX = 0.0; // one pixel's height and direction
    double vY = 1.0;
    rt::List<Point2> clipBoundary; // pixel coordinates
    bool clipMode = false;
    bool show = true;
    bool clipping = false;
    bool transparency = false;
    int64_t brightness = 50;
    int64_t contrast = 50;
    int64_t fade = 0;
    Handle imageDef = 0;
    bool operator==(const ImageData&) const = default;
};

struct RegionData {
    rt::List<PolylineData> outline; // loops derived from the body
    rt::Bytes body;                 // the body data as read (SAT text or SAB bytes)
    bool noOutline = false;         // no planar outline could be derived; the body is still kept
    int64_t acisVersion = 0;
    bool operator==(const RegionData&) const = default;
};

// One associative reference of a dimension.
struct DimAssocRef {
    rt::Str text;
    Handle objectHandle = 0;
    rt::Str snapKind = "nea"_s;
    int64_t subentity = 0;
    Handle otherHandle = 0;
    bool operator==(const DimAssocRef&) const = default;
};

// The data of an associative array.
struct ArrayLink {
    int32_t kind = 0; // 0 rect, 1 polar, 2 path
    rt::List<Handle> source;
    double baseX = 0.0;
    double baseY = 0.0;
    int64_t cols = 1;
    int64_t rows = 1;
    int64_t levels = 1;
    double colSpacing = 0.0;
    double rowSpacing = 0.0;
    double levelSpacing = 0.0;
    double axisAngle = 0.0;
    Point2 center;
    int64_t count = 1;
    double fillAngle = 6.283185307179586;
    bool rotateItems = true;
    double itemSpacing = 0.0;
    bool divide = false;
    bool alignItems = true;
    rt::List<int64_t> removed;
    rt::Map<int64_t, rt::Str> replaced;
    Handle pathHandle = 0;
    bool operator==(const ArrayLink&) const = default;
};

// The payload of an entity. The four smallest kinds are held inline; the rest are boxed.
using EntityPayload =
    std::variant<LineData, RayData, CircleData, PointData, Boxed<PolylineData>, Boxed<ArcData>,
                 Boxed<EllipseData>, Boxed<TextData>, Boxed<MTextData>, Boxed<InsertData>, Boxed<AttDefData>,
                 Boxed<SplineData>, Boxed<SolidData>, Boxed<HatchData>, Boxed<WipeoutData>,
                 Boxed<DimensionData>, Boxed<LeaderData>, Boxed<MLeaderData>, Boxed<ViewportData>,
                 Boxed<TableData>, Boxed<MLineData>, Boxed<ToleranceData>, Boxed<ImageData>,
                 Boxed<RegionData>>;

template <class T>
inline constexpr bool kInlinePayload = std::is_same_v<T, LineData> || std::is_same_v<T, RayData> ||
                                       std::is_same_v<T, CircleData> || std::is_same_v<T, PointData>;

// One drawing object. The display properties default to those of a new entity (layer "0", ByLayer).
struct Entity {
    Handle handle = 0;
    rt::Str layer = "0"_s;
    Color color;
    rt::Str linetype = "ByLayer"_s;
    int64_t lineweight = -1; // -1 ByLayer, -2 ByBlock, -3 Default
    double linetypeScale = 1.0;
    int64_t transparency = -1; // percent 0..90; -1 ByLayer
    bool visible = true;
    EntityKind kind = EntityKind::LINE;
    EntityPayload payload;
    double elevation = 0.0;
    Point3 normal{0.0, 0.0, 1.0};
    double thickness = 0.0;
    rt::Map<rt::Str, rt::Str> xdata;
    bool linetypeGeneration = false;
    bool annotative = false;
    rt::List<rt::Str> annoScales;
    Boxed<ArrayLink> arrayLink; // empty = none
    bool associative = false;
    rt::List<DimAssocRef> associations;
    rt::Map<rt::Str, rt::Str> associationData;
    bool operator==(const Entity&) const = default;
};

// The entity's payload as T, or null when it holds another payload.
template <class T> const T* payloadIf(const Entity& e) {
    if constexpr (kInlinePayload<T>) {
        return std::get_if<T>(&e.payload);
    } else {
        const Boxed<T>* b = std::get_if<Boxed<T>>(&e.payload);
        return b && b->has() ? &b->get() : nullptr;
    }
}

// The entity's payload as T; a payload of another type is a fault of the caller.
template <class T>
const T& payloadOf(const Entity& e, std::source_location loc = std::source_location::current()) {
    const T* p = payloadIf<T>(e);
    if (!p) rt::raise("the entity's payload is not of the type asked for", loc);
    return *p;
}

// The payload as T for changing, in a record of this entity's own; valid until the entity is next
// copied or changed.
template <class T> T& payloadMut(Entity& e, std::source_location loc = std::source_location::current()) {
    if constexpr (kInlinePayload<T>) {
        T* p = std::get_if<T>(&e.payload);
        if (!p) rt::raise("the entity's payload is not of the type asked for", loc);
        return *p;
    } else {
        Boxed<T>* b = std::get_if<Boxed<T>>(&e.payload);
        if (!b || !b->has()) rt::raise("the entity's payload is not of the type asked for", loc);
        return b->mut(loc);
    }
}

// Stores a payload (boxed when it is one of the larger kinds). The kind tag is the caller's to set.
template <class T> void setPayload(Entity& e, T data) {
    if constexpr (kInlinePayload<T>)
        e.payload = std::move(data);
    else
        e.payload = Boxed<T>(std::move(data));
}

// ---- Tables -------------------------------------------------------------------------------------

struct Layer {
    rt::Str name;
    Color color = Color::index(7);
    rt::Str linetype = "Continuous"_s;
    int64_t lineweight = -3;
    bool on = true;
    bool frozen = false;
    bool locked = false;
    bool plot = true;
    int64_t transparency = 0;
    rt::Str description;
    bool vpFrozenDefault = false;
    rt::Str extraName; // a further name kept with the layer
    Handle handle = 0;
    bool operator==(const Layer&) const = default;
};

struct Linetype {
    rt::Str name;
    rt::Str description;
    rt::List<double> dashes; // positive a dash, negative a gap, 0 a dot
    bool flag = false;
    Handle handle = 0;
    bool operator==(const Linetype&) const = default;
};

struct TextStyle {
    rt::Str name;
    rt::Str font;
    rt::Str bigFont;
    double height = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
    bool vertical = false;
    bool backward = false;
    bool upsideDown = false;
    bool annotative = false;
    Handle handle = 0;
    bool operator==(const TextStyle&) const = default;
};

struct DimStyle {
    rt::Str name;
    DimVars vars;
    rt::Map<rt::Str, rt::Str> textVars;
    bool annotative = false;
    Handle handle = 0;
    bool operator==(const DimStyle&) const = default;
};

struct MLeaderStyle {
    rt::Str name;
    rt::Str textStyle = "Standard"_s;
    double textHeight = 2.5;
    double arrowSize = 2.5;
    double landingGap = 0.625;
    double doglegLength = 2.5;
    int64_t textAlignment = 1;
    bool annotative = false;
    int64_t leaderType = 1;
    Color leaderColor = Color::byBlock();
    rt::Str leaderLinetype = "ByBlock"_s;
    int64_t leaderLineweight = -2;
    rt::Str arrowhead;
    double breakGap = 3.75;
    int64_t maxLeaderPoints = 2;
    double firstSegmentAngle = 0.0;
    double secondSegmentAngle = 0.0;
    bool landingOn = true;
    bool doglegOn = true;
    double scale = 1.0;
    int64_t contentType = 2;
    rt::Str defaultText;
    Color textColor = Color::byBlock();
    int64_t textAngleType = 1;
    bool textAlwaysLeft = false;
    bool textFrame = false;
    int64_t leftAttachment = 1;
    int64_t rightAttachment = 1;
    int64_t attachmentDirection = 0;
    int64_t topAttachment = 9;
    int64_t bottomAttachment = 9;
    bool extendToText = false;
    rt::Str blockContent;
    int64_t blockConnection = 0;
    Color blockColor = Color::byBlock();
    double blockScale = 1.0;
    Handle handle = 0;
    bool operator==(const MLeaderStyle&) const = default;
};

struct TableCellStyle {
    rt::Str textStyle = "Standard"_s;
    double textHeight = 4.5;
    Color textColor = Color::byBlock();
    bool fillOn = false;
    Color fillColor = Color::byLayer();
    int64_t alignment = 2;
    bool borderVisible = true;
    int64_t borderLineweight = -2;
    Color borderColor = Color::byBlock();
    rt::Str text;
    bool flag = false;
    bool operator==(const TableCellStyle&) const = default;
};

struct TableStyle {
    rt::Str name;
    rt::Str description;
    bool flowUp = false;
    double horizontalMargin = 1.5;
    double verticalMargin = 1.5;
    TableCellStyle title;
    TableCellStyle header;
    TableCellStyle data;
    Handle handle = 0;
    bool operator==(const TableStyle&) const = default;
};

struct MLineElement {
    double offset = 0.0;
    Color color;
    rt::Str linetype = "BYLAYER"_s;
    bool operator==(const MLineElement&) const = default;
};

struct MLineStyle {
    rt::Str name;
    rt::Str description;
    rt::List<MLineElement> elements;
    bool startLine = false;
    bool endLine = false;
    bool startOuterArc = false;
    bool endOuterArc = false;
    bool startInnerArcs = false;
    bool endInnerArcs = false;
    double startAngle = 1.5707963267948966;
    double endAngle = 1.5707963267948966;
    bool showJoints = false;
    std::optional<Color> fillColor;
    Handle handle = 0;
    bool operator==(const MLineStyle&) const = default;
};

struct Group {
    Handle handle = 0;
    rt::Str name;
    rt::Str description;
    bool selectable = true;
    bool unnamed = false;
    rt::List<Handle> members;
    bool operator==(const Group&) const = default;
};

// The block subsystem adds the further names and flags of a block definition.
struct Block {
    rt::Str name; // an anonymous block's name begins with "*"
    double baseX = 0.0;
    double baseY = 0.0;
    rt::List<Entity> entities;
    Handle handle = 0;
    bool operator==(const Block&) const = default;
};

// The plot settings of a layout or of model space.
struct PageSetup {
    rt::Str name;
    rt::Str plotDevice = "None"_s;
    rt::Str paper;
    double paperWidth = 0.0; // millimetres
    double paperHeight = 0.0;
    rt::List<double> margins; // four values, millimetres
    int64_t rotation = 0;     // quarter turns
    bool inches = false;
    rt::Str plotArea = "layout"_s; // "display", "extents", "limits", "view", "window" or "layout"
    double windowMinX = 0.0;
    double windowMinY = 0.0;
    double windowMaxX = 0.0;
    double windowMaxY = 0.0;
    rt::Str plotViewName;
    bool fitToPaper = false;
    double scalePaper = 1.0;
    double scaleDrawing = 1.0;
    bool scaleLineweights = false;
    bool plotCentered = false;
    double offsetX = 0.0;
    double offsetY = 0.0;
    rt::Str plotStyleTable;
    bool plotStyles = false;
    bool plotLineweights = false;
    bool extraFlag = false; // kept for the plotting subsystem
    bool drawViewportsFirst = false;
    bool plotHidden = false;
    int64_t shadePlot = 0;
    int64_t extraWord = 0; // kept for the plotting subsystem
    bool operator==(const PageSetup&) const = default;
};

struct Layout {
    rt::Str name;
    int64_t tabOrder = 1;
    PageSetup pageSetup;
    // This layout's paper space, or model space while this layout is the current space.
    rt::List<Entity> entities;
    Point2 limMin;
    Point2 limMax;
    int64_t word1 = 0; // kept for the layout subsystem
    int64_t word2 = 0;
    Handle activeViewport = 0;
    Point2 viewCenter;
    double viewHeight = 0.0;
    int64_t word3 = 0;
    int64_t word4 = 0;
    int64_t word5 = 0;
    int64_t word6 = 0;
    bool operator==(const Layout&) const = default;
};

struct AnnoScale {
    rt::Str name;
    double paperUnits = 1.0;
    double drawingUnits = 1.0;
    int64_t flag = 0;
    bool operator==(const AnnoScale&) const = default;
};

// The records below belong to the view, UCS, layer-state, viewport and font subsystems, which give
// them their further fields.
struct NamedView {
    rt::Str name;
    Handle handle = 0;
    rt::Str ucsName;
    bool operator==(const NamedView&) const = default;
};

struct NamedUcs {
    rt::Str name;
    Point2 origin;
    double angle = 0.0;
    Handle handle = 0;
    bool operator==(const NamedUcs&) const = default;
};

struct LayerState {
    rt::Str name;
    bool operator==(const LayerState&) const = default;
};

// One tiled model viewport: ten plain words.
struct TiledViewport {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    double viewCenterX = 0.0;
    double viewCenterY = 0.0;
    double viewHeight = 0.0;
    double twist = 0.0;
    int64_t id = 0;
    int64_t flags = 0;
    bool operator==(const TiledViewport&) const = default;
};

struct ViewportConfig {
    rt::Str name;
    rt::List<TiledViewport> viewports;
    bool operator==(const ViewportConfig&) const = default;
};

struct ShapeFont {
    rt::Str name;
    bool operator==(const ShapeFont&) const = default;
};

struct CustomProperty {
    rt::Str name;
    rt::Str value;
    bool operator==(const CustomProperty&) const = default;
};

// ---- Site ---------------------------------------------------------------------------------------

struct ProjectSettings {
    bool metric = true;
    rt::Str standard = "DPWH"_s;
    int64_t epsg = 0;
    double combinedFactor = 1.0;
    int64_t stationDigits = 3;
    int64_t stationDecimals = 2;
    rt::Str angleFormat = "bearing"_s;
    int64_t elevDecimals = 3;
    int64_t distDecimals = 3;
    int64_t areaDecimals = 2;
    int64_t volumeDecimals = 2;
    int64_t gradeDecimals = 2;
    rt::Str areaUnit = "sqm"_s;
    double scale = 1000.0;
    rt::Str projectName;
    rt::Str projectNumber;
    rt::Str client;
    rt::Str location;
    rt::Str designer;
    bool operator==(const ProjectSettings&) const = default;
};

// The table rows of a design standard belong to the design-standards subsystem.
struct SpeedRow {
    double speed = 0.0;
    bool operator==(const SpeedRow&) const = default;
};
struct SuperTable {
    double maxRate = 0.0;
    bool operator==(const SuperTable&) const = default;
};
struct RoadClass {
    rt::Str name;
    bool operator==(const RoadClass&) const = default;
};
struct RainfallTable {
    rt::Str station;
    bool operator==(const RainfallTable&) const = default;
};

struct DesignStandard {
    rt::Str name;
    rt::Str description;
    bool metric = true;
    rt::List<SpeedRow> speeds;
    rt::List<SuperTable> superTables;
    rt::List<RoadClass> roadClasses;
    rt::List<RainfallTable> rainfall;
    double pipeMinCover = 0.6;
    double pipeMinVelocity = 0.6;
    double pipeMaxVelocity = 3.0;
    double pipeMinSlope = 0.003;
    double pipeMinDiameter = 0.45;
    rt::List<rt::Str> sources;
    bool operator==(const DesignStandard&) const = default;
};

struct DescKey {
    rt::Str code;
    rt::Str format;
    rt::Str layer;
    rt::Str symbol;
    int64_t scaleParam = 0;
    int64_t rotateParam = 0;
    rt::Str figure;
    bool breakline = false;
    bool operator==(const DescKey&) const = default;
};

struct Observation {
    int64_t point = 0;
    double horizontal = 0.0;
    double zenith = 1.5707963267948966;
    double slopeDistance = 0.0;
    double targetHeight = 0.0;
    rt::Str desc;
    bool operator==(const Observation&) const = default;
};

struct SurveySetup {
    int64_t station = 0;
    int64_t backsight = 0;
    std::optional<double> backsightAzimuth;
    double instrumentHeight = 0.0;
    rt::List<Observation> observations;
    bool operator==(const SurveySetup&) const = default;
};

struct Traverse {
    rt::Str name;
    rt::List<int64_t> stations;
    int64_t startBacksight = 0;
    int64_t endForesight = 0;
    rt::Str method = "compass"_s;
    double linearMisclosure = 0.0;
    double angularMisclosure = 0.0;
    double precision = 0.0;
    bool operator==(const Traverse&) const = default;
};

struct Figure {
    rt::Str name;
    rt::List<Point3> pts;
    bool closed = false;
    bool breakline = false;
    rt::Str layer;
    bool operator==(const Figure&) const = default;
};

struct SurveyData {
    rt::List<SurveySetup> setups;
    rt::List<Traverse> traverses;
    rt::List<Figure> figures;
    double distanceError = 0.003;
    double distancePpm = 2.0;
    double angleErrorSec = 5.0;
    double centeringError = 0.002;
    double targetError = 0.002;
    bool operator==(const SurveyData&) const = default;
};

// The civil object records. Each begins with its id and its name (a point: its id and its point
// number) and carries a change stamp; the subsystems that build each kind add its further fields.
struct CogoPoint {
    int64_t id = 0;
    int64_t number = 0;
    rt::List<Handle> graphics;
    bool operator==(const CogoPoint&) const = default;
};

#define ZED_CIVIL_OBJECT(Name)                                                                               \
    struct Name {                                                                                            \
        int64_t id = 0;                                                                                      \
        rt::Str name;                                                                                        \
        rt::List<Handle> graphics;                                                                           \
        int64_t stamp = 0;                                                                                   \
        bool operator==(const Name&) const = default;                                                        \
    };
ZED_CIVIL_OBJECT(PointGroup)
ZED_CIVIL_OBJECT(Surface)
ZED_CIVIL_OBJECT(Alignment)
ZED_CIVIL_OBJECT(Profile)
ZED_CIVIL_OBJECT(ProfileView)
ZED_CIVIL_OBJECT(Assembly)
ZED_CIVIL_OBJECT(Corridor)
ZED_CIVIL_OBJECT(SampleGroup)
ZED_CIVIL_OBJECT(FeatureLine)
ZED_CIVIL_OBJECT(GradingGroup)
ZED_CIVIL_OBJECT(PipeNetwork)
ZED_CIVIL_OBJECT(PressureNetwork)
ZED_CIVIL_OBJECT(Catchment)
ZED_CIVIL_OBJECT(ParcelSite)
ZED_CIVIL_OBJECT(ViewFrameGroup)
#undef ZED_CIVIL_OBJECT

// A user style of a civil object kind.
struct ObjectStyle {
    rt::Str name;
    rt::Str kind;
    rt::Map<rt::Str, rt::Str> layers;
    rt::Map<rt::Str, rt::Str> values;
    bool operator==(const ObjectStyle&) const = default;
};

// The civil part of a drawing. Field names are the keys of the project file's site record.
struct Site {
    ProjectSettings settings;
    rt::List<DesignStandard> standards;
    rt::List<CogoPoint> points;
    rt::List<PointGroup> pointGroups;
    rt::List<DescKey> descKeys;
    SurveyData survey;
    rt::List<Surface> surfaces;
    rt::List<Alignment> alignments;
    rt::List<Profile> profiles;
    rt::List<ProfileView> profileViews;
    rt::List<Assembly> assemblies;
    rt::List<Corridor> corridors;
    rt::List<SampleGroup> sampleGroups;
    rt::List<FeatureLine> featureLines;
    rt::List<GradingGroup> gradingGroups;
    rt::List<PipeNetwork> pipeNetworks;
    rt::List<PressureNetwork> pressureNetworks;
    rt::List<Catchment> catchments;
    rt::List<ParcelSite> parcelSites;
    rt::List<ViewFrameGroup> viewFrameGroups;
    rt::Map<rt::Str, rt::Str> ext;
    rt::List<ObjectStyle> styles;
    int64_t nextId = 1;
    int64_t stamp = 0;
    int64_t pointsStamp = 0;
    rt::Map<int64_t, int64_t> drawnStamps;
    bool operator==(const Site&) const = default;
};

// ---- Drawing ------------------------------------------------------------------------------------

// Units and current settings of a drawing; the defaults are those of the empty drawing.
struct DrawingHeader {
    int64_t insUnits = 4;
    int64_t measurement = 1;
    int64_t linearUnits = 2;
    int64_t linearPrecision = 4;
    int64_t angularUnits = 0;
    int64_t angularPrecision = 0;
    double angleBase = 0.0;
    bool angleClockwise = false;
    double ltScale = 1.0;
    double celtScale = 1.0;
    rt::Str currentLayer = "0"_s;
    Color currentColor;
    rt::Str currentLinetype = "ByLayer"_s;
    int64_t currentLineweight = -1;
    rt::Str textStyle = "Standard"_s;
    double textSize = 2.5;
    rt::Str dimStyle = "ISO-25"_s;
    rt::Str mleaderStyle = "Standard"_s;
    int64_t pointMode = 0;
    double pointSize = 0.0;
    bool fillMode = true;
    bool lineweightDisplay = false;
    Point2 extMin;
    Point2 extMax;
    Point2 limMin;
    Point2 limMax{420.0, 297.0};
    double filletRadius = 0.0;
    double chamferA = 0.0;
    double chamferB = 0.0;
    double offsetDist = -1.0;
    rt::Str fingerprintGuid;
    rt::Str annoScale = "1:1"_s;
    bool annoAllVisible = true;
    int64_t annoAutoScale = -4;
    Point2 insBase;
    bool qtextMode = false;
    int64_t attMode = 1;
    bool mirrText = false;
    int64_t dimAssoc = 2;
    int64_t fieldEval = 31;
    int64_t snapStyle = 0;
    int64_t snapIsoPair = 0;
    rt::Str tableStyle = "Standard"_s;
    rt::Str mlineStyle = "STANDARD"_s;
    int64_t mlineJustification = 0;
    double mlineScale = 20.0;
    bool operator==(const DrawingHeader&) const = default;
};

// The value of one open document. The defaults are those of the empty drawing except the model
// page setup's plot area, which the empty drawing sets to "display".
struct Drawing {
    DrawingHeader header;
    rt::List<Layer> layers;
    rt::List<Linetype> linetypes;
    rt::List<TextStyle> textStyles;
    rt::List<DimStyle> dimStyles;
    rt::List<MLeaderStyle> mleaderStyles;
    rt::List<Block> blocks;
    rt::List<NamedView> views;
    // The entities of the current space: model space, or the current layout's paper space.
    rt::List<Entity> entities;
    rt::List<Group> groups;
    rt::List<AnnoScale> scales;
    rt::List<Layout> layouts;
    PageSetup modelPageSetup;
    rt::List<PageSetup> pageSetups;
    rt::Str currentTab = "Model"_s;
    rt::List<TableStyle> tableStyles;
    int64_t currentLayout = -1; // -1 model space
    rt::Str ucsName;            // the current user coordinate system
    double ucsOriginX = 0.0;
    double ucsOriginY = 0.0;
    double ucsAngle = 0.0;
    int64_t ucsHandle = 0;
    rt::List<NamedUcs> ucss;
    rt::List<MLineStyle> mlineStyles;
    rt::List<LayerState> layerStates;
    rt::List<TiledViewport> modelViewports;
    rt::List<ViewportConfig> viewportConfigs;
    rt::Str title;
    rt::Str subject;
    rt::Str author;
    rt::Str keywords;
    rt::Str comments;
    rt::Str hyperlinkBase;
    rt::Str revisionNumber;
    rt::Str lastSavedBy;
    rt::List<CustomProperty> customProperties;
    int64_t nextHandle = 256;
    rt::Str sourceFormat;
    rt::Map<rt::Str, rt::Str> headerVars;
    rt::List<rt::Str> importWarnings;
    rt::List<rt::Str> importNotes;
    rt::Map<rt::Str, ShapeFont> shapeFonts;
    Site site;
    int64_t entityRevision = 0;
    int64_t tableRevision = 0;
    bool operator==(const Drawing&) const = default;
};

// ---- The open document --------------------------------------------------------------------------

// One open document as the model's operations reach it through a lens: its drawing, the undo and
// redo bookkeeping, the flags the commit operations read and set, and the spatial index with the
// handles of the entities changed since the index was last brought up to date. The command engine
// owns the further state of a document.
struct DocumentState {
    Drawing drawing;
    rt::List<Drawing> undoStack;
    rt::List<rt::Str> undoLabels;
    rt::List<Drawing> redoStack;
    int64_t undoCount = 0; // the document counts as modified while this is above 0
    rt::List<rt::Str> redoLabels;
    rt::List<int64_t> undoMarks;
    bool modified = false;
    bool undoStepOpen = false; // the running command has recorded its undo step
    rt::Str commandName;       // empty when no command is running
    query::SpatialIndex spatialIndex;
    rt::Set<Handle> changedHandles;
    bool indexFresh = false;
    bool operator==(const DocumentState&) const = default;
};

} // namespace zed::core
