// The entity record: its display properties, its payload, which says its kind, with the payload records
// of the 25 entity kinds and the ways to read and change a payload.
//
// Types only: this header includes nothing but the value layer and other types headers.
//
// An Entity keeps small payloads inline and larger ones out of line in a Boxed record, so that the
// entity lists that copy-on-write copies element by element stay cheap to copy:
//
//     core::Entity e;                                   // layer "0", ByLayer, a LINE at (0,0)-(0,0)
//     core::setPayload(e, core::CircleData{1.0, 2.0, 5.0});    // now a CIRCLE
//     if (const core::CircleData* c = core::payloadIf<core::CircleData>(e)) use(c->radius);
//     core::payloadMut<core::CircleData>(e).radius = 6.0;   // copies a shared box first
#pragma once

#include "core/basic_types.hpp"
#include "geom/types.hpp"
#include "rt/bytes.hpp"
#include "rt/rt.hpp"

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <type_traits>
#include <variant>

namespace zed::core {

using namespace rt::literals;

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

// An XLINE's payload: the RAY record under a type of its own, so that the payload says its kind.
struct XLineData : RayData {
    bool operator==(const XLineData&) const = default;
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
    double definedHeight = 0.0; // DXF: group 41 of the embedded column object, or the ACAD column data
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
    // An outer boundary (external or outermost); a hatch read with none marks its first loop.
    bool outer = false;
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
    // end, mid, cen, nod, qua, int, ins, per, tan, nea, app, par or start
    rt::Str snapKind = "nea"_s;
    int64_t subentity = 0;
    Handle otherHandle = 0;
    bool operator==(const DimAssocRef&) const = default;
};

// The data of an associative array.
struct ArrayLink {
    int32_t kind = 0; // 0 rect, 1 polar, 2 path
    // The source block's name; a file read gives "#H" and the block record's handle until the
    // drawing's blocks are known.
    rt::Str source;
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

// An annotative entity's own position, second point or size at one annotation scale, where they
// differ from what its own geometry gives at that scale.
struct EntityScale {
    rt::Str scaleName;
    bool hasPosition = false;
    double positionX = 0.0;
    double positionY = 0.0;
    bool hasSecond = false;
    double secondX = 0.0;
    double secondY = 0.0;
    double size = 0.0;
    bool operator==(const EntityScale&) const = default;
};

// The payload of an entity, one alternative per kind in the order of EntityKind, so that the
// payload alone says the kind. The five smallest kinds are held inline; the rest are boxed.
using EntityPayload =
    std::variant<LineData, RayData, XLineData, Boxed<PolylineData>, CircleData, Boxed<ArcData>,
                 Boxed<EllipseData>, PointData, Boxed<TextData>, Boxed<MTextData>, Boxed<InsertData>,
                 Boxed<AttDefData>, Boxed<SplineData>, Boxed<SolidData>, Boxed<HatchData>, Boxed<WipeoutData>,
                 Boxed<DimensionData>, Boxed<LeaderData>, Boxed<MLeaderData>, Boxed<ViewportData>,
                 Boxed<TableData>, Boxed<MLineData>, Boxed<ToleranceData>, Boxed<ImageData>,
                 Boxed<RegionData>>;
static_assert(std::variant_size_v<EntityPayload> == kEntityKindCount);

template <class T>
inline constexpr bool kInlinePayload =
    std::is_same_v<T, LineData> || std::is_same_v<T, RayData> || std::is_same_v<T, XLineData> ||
    std::is_same_v<T, CircleData> || std::is_same_v<T, PointData>;

// The kind a payload holds.
inline EntityKind kindOfPayload(const EntityPayload& payload) {
    return static_cast<EntityKind>(payload.index());
}

namespace detail {
template <class Held, size_t I = 0> constexpr size_t payloadIndexOf() {
    if constexpr (I == std::variant_size_v<EntityPayload>)
        return I;
    else if constexpr (std::is_same_v<Held, std::variant_alternative_t<I, EntityPayload>>)
        return I;
    else
        return payloadIndexOf<Held, I + 1>();
}
} // namespace detail

// The kind a payload record makes.
template <class T> constexpr EntityKind kindOfPayload() {
    constexpr size_t index = detail::payloadIndexOf<std::conditional_t<kInlinePayload<T>, T, Boxed<T>>>();
    static_assert(index < std::variant_size_v<EntityPayload>, "not an entity payload record");
    return static_cast<EntityKind>(index);
}

// A payload record stored the way an entity holds it (boxed for the larger kinds).
template <class T> EntityPayload makePayload(T data) {
    if constexpr (kInlinePayload<T>)
        return EntityPayload(std::move(data));
    else
        return EntityPayload(Boxed<T>(std::move(data)));
}

// A payload as T, or null when it holds another payload (or an empty box). A construction line's
// payload reads as a RayData too, the record the two kinds share.
template <class T> const T* payloadIf(const EntityPayload& payload) {
    if constexpr (std::is_same_v<T, RayData>) {
        if (const XLineData* x = std::get_if<XLineData>(&payload)) return x;
        return std::get_if<RayData>(&payload);
    } else if constexpr (kInlinePayload<T>) {
        return std::get_if<T>(&payload);
    } else {
        const Boxed<T>* b = std::get_if<Boxed<T>>(&payload);
        return b && b->has() ? &b->get() : nullptr;
    }
}

// A kind with a payload that may have been built for it without its own type (a RayData for a
// construction line): the payload as the kind holds it. A payload of another kind is a fault of
// the caller.
inline EntityPayload payloadForKind(EntityKind kind, EntityPayload payload,
                                    std::source_location loc = std::source_location::current()) {
    if (kind == EntityKind::XLINE)
        if (const RayData* r = std::get_if<RayData>(&payload)) payload = XLineData{*r};
    if (kindOfPayload(payload) != kind) rt::raise("the payload does not belong to the entity's kind", loc);
    return payload;
}

// One drawing object. The display properties default to those of a new entity (layer "0", ByLayer).
// The kind is not stored: it is the payload's, so the two cannot disagree.
struct Entity {
    Handle handle = 0;
    rt::Str layer = "0"_s;
    Color color;
    rt::Str linetype = "ByLayer"_s;
    int64_t lineweight = -1; // -1 ByLayer, -2 ByBlock, -3 Default
    double linetypeScale = 1.0;
    int64_t transparency = -1; // percent 0..100; -1 ByLayer
    bool visible = true;
    EntityPayload payload;
    double elevation = 0.0;
    Point3 normal{0.0, 0.0, 1.0};
    double thickness = 0.0;
    rt::Map<rt::Str, rt::Str> xdata;
    bool linetypeGeneration = false;
    bool annotative = false;
    rt::List<rt::Str> annoScales; // the names of scaleRecords, in order
    rt::List<EntityScale> scaleRecords;
    Boxed<ArrayLink> arrayLink; // empty = none
    bool associative = false;
    rt::List<DimAssocRef> associations;
    rt::Map<rt::Str, rt::Str> associationData;

    EntityKind kind() const { return kindOfPayload(payload); }
    bool operator==(const Entity&) const = default;
};

// The entity's payload as T, or null when it holds another payload.
template <class T> const T* payloadIf(const Entity& e) {
    return payloadIf<T>(e.payload);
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
    if constexpr (std::is_same_v<T, RayData>) {
        if (XLineData* x = std::get_if<XLineData>(&e.payload)) return *x;
    }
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

// Stores a payload record (boxed when it is one of the larger kinds); the entity becomes its kind.
template <class T> void setPayload(Entity& e, T data) {
    e.payload = makePayload(std::move(data));
}

// Stores a payload for a kind named apart from it (a RayData as a RAY or an XLINE, or a payload held
// on its own); a payload of another kind is a fault of the caller.
template <class T>
void setPayload(Entity& e, EntityKind kind, T data,
                std::source_location loc = std::source_location::current()) {
    if constexpr (std::is_same_v<T, EntityPayload>)
        e.payload = payloadForKind(kind, std::move(data), loc);
    else
        e.payload = payloadForKind(kind, makePayload(std::move(data)), loc);
}

} // namespace zed::core
