// The table records of a drawing: layers, linetypes, text, dimension, multileader, table and
// multiline styles, groups, blocks, page setups, layouts, annotation scales, named views and UCSs,
// layer states, tiled viewports, shape fonts and custom properties.
//
// Types only: this header includes nothing but the value layer and other types headers.
//
//     core::Layer layer{"Walls"_s};                 // colour 7, "Continuous", default lineweight
//     core::Block block{"*U1"_s, 0.0, 0.0, {}, 0};  // an anonymous block
#pragma once

#include "core/basic_types.hpp"
#include "core/entity_list.hpp"
#include "core/entity_types.hpp"
#include "geom/types.hpp"
#include "rt/rt.hpp"

#include <cstdint>
#include <optional>

namespace zed::core {

using namespace rt::literals;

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
    EntityList entities;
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
    EntityList entities;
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

} // namespace zed::core
