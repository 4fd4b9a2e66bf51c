// TABLE entities: the table record with its cells, the per-cell style queries every table operation
// shares, the size of block content, the layout of rows, columns and cell boxes, the cell edges,
// and the plain entities (backgrounds, lines, texts, blocks) that display, EXPLODE and the writers
// see in a table's place. Every operation takes values and returns new ones; nothing is kept.
//
//     annot::TableData t = annot::newTable(drawing, "Standard"_s, 0, 0, 3, 2, 20.0, 1, true, true);
//     t = annot::setCellContent(t, 2, 0, "=SUM(B3:C3)"_s);
//     annot::TableGeometry g = annot::tableLayout(drawing, t);      // row heights, cell boxes
//     rt::List<core::Entity> parts = annot::tableEntities(drawing, t);  // SOLIDs, LINEs, MTEXTs, INSERTs
#pragma once

#include "core/drawing_types.hpp"

#include <optional>
#include <utility>

namespace zed::annot {

using namespace rt::literals;
using geom::Point2;

// ---- records -------------------------------------------------------------------------------------

struct EdgeColorOverride {
    bool set = false;
    core::Color color;
    bool operator==(const EdgeColorOverride&) const = default;
};
struct EdgeWeightOverride {
    bool set = false;
    int64_t lineweight = 0;
    bool operator==(const EdgeWeightOverride&) const = default;
};
struct EdgeVisibleOverride {
    bool set = false;
    bool visible = true;
    bool operator==(const EdgeVisibleOverride&) const = default;
};

// One cell. Edge lists are empty or hold four entries: top, right, bottom, left.
struct TableCell {
    rt::Str text;
    rt::Str blockName;
    double blockScale = 1.0;
    double blockRotation = 0.0;
    bool alignSet = false;
    int64_t alignment = 0;
    bool heightSet = false;
    double textHeight = 0.0;
    bool styleSet = false;
    rt::Str textStyle;
    bool colorSet = false;
    core::Color textColor;
    bool fillSet = false;
    core::Color fillColor;
    double textRotation = 0.0;
    int64_t colSpan = 1;
    int64_t rowSpan = 1;
    int64_t mergedInto = -1;
    rt::Str formula;
    rt::Str format;
    rt::List<EdgeColorOverride> edgeColors;
    rt::List<EdgeWeightOverride> edgeWeights;
    rt::List<EdgeVisibleOverride> edgeVisible;
    bool operator==(const TableCell&) const = default;
};

// A table: the row count is the length of rowHeights, the column count that of colWidths, and the
// cells are row-major (row x columns + column).
struct TableData {
    double x = 0.0;
    double y = 0.0;
    double rotation = 0.0;
    rt::Str styleName = "Standard"_s;
    rt::List<double> rowHeights;
    rt::List<double> colWidths;
    rt::List<TableCell> cells;
    rt::List<rt::Str> rowTypes;
    bool flowSet = true;
    bool flowUp = false;
    bool horzMarginSet = false;
    double horzMargin = 0.0;
    bool vertMarginSet = false;
    double vertMargin = 0.0;
    rt::Str auxText;
    bool operator==(const TableData&) const = default;
};

struct ResolvedCellStyle {
    double textHeight = 0.0;
    rt::Str textStyle;
    core::Color textColor;
    int64_t alignment = 5;
    bool fillOn = false;
    core::Color fillColor;
    rt::Str format;
    bool operator==(const ResolvedCellStyle&) const = default;
};

// Axis-aligned extents; the empty value is (1e300, 1e300, -1e300, -1e300).
struct Extents {
    double minX = 1e300;
    double minY = 1e300;
    double maxX = -1e300;
    double maxY = -1e300;
    bool valid() const { return minX <= maxX && minY <= maxY; }
    bool operator==(const Extents&) const = default;
};

struct CellBox {
    int64_t row = 0;
    int64_t column = 0;
    int64_t rowSpan = 1;
    int64_t colSpan = 1;
    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;
    rt::List<Point2> corners; // drawing coordinates: top left, top right, bottom right, bottom left
    Point2 anchor;
    int64_t attachment = 1;
    double wrapWidth = 0.0;
    double textAngle = 0.0;
    bool operator==(const CellBox&) const = default;
};

struct TableGeometry {
    rt::List<double> rowHeights;
    rt::List<double> colWidths;
    double width = 0.0;
    double height = 0.0;
    rt::List<CellBox> boxes;
    rt::List<int64_t> boxIndex; // per cell: the box that shows it, or -1
    rt::List<Point2> outline;   // top left, top right, bottom right, bottom left
    bool flowUp = false;
    double horzMargin = 0.0;
    double vertMargin = 0.0;
    bool operator==(const TableGeometry&) const = default;
};

struct CellEdgeStyle {
    bool exists = false;
    bool visible = false;
    core::Color color{core::ColorTag::ByLayer, 0};
    int64_t lineweight = 0;
    bool operator==(const CellEdgeStyle&) const = default;
};

// ---- the TABLE payload of an entity --------------------------------------------------------------

// The table held by an entity's payload, and a payload holding a table. The payload's general
// fields carry the table's own values (see table.cpp), so the two convert both ways without loss.
TableData tableFromPayload(const core::TableData& payload);
core::TableData tablePayload(const TableData& table, const core::TableData& base = core::TableData{});

// ---- record and style ----------------------------------------------------------------------------

TableCell defaultTableCell();
TableCell blankCell();
core::TableStyle tableStyleDefaults();
core::TableStyle tableStyleOf(const core::Drawing& drawing, const TableData& table);
core::TableCellStyle rowCellStyle(const core::TableStyle& style, const rt::List<rt::Str>& rowTypes, int64_t row);
ResolvedCellStyle cellStyleAt(const core::Drawing& drawing, const TableData& table, int64_t row, int64_t column);
// The same with the table's style looked up once for a whole pass over the cells.
ResolvedCellStyle cellStyleIn(const core::TableStyle& style, const TableData& table, int64_t row, int64_t column);
int64_t tableRows(const TableData& table);
int64_t tableColumns(const TableData& table);
// The cell whose content shows at a grid position (a covered cell gives its master), or -1.
int64_t cellOwner(const TableData& table, int64_t row, int64_t column);
// "A1" for (0, 0); columns in bijective base 26.
rt::Str cellName(int64_t row, int64_t column);
// The number a cell text stands for, with "," and blanks removed.
std::pair<bool, double> cellNumber(const rt::Str& text);
double tableWidth(const TableData& table);
double tableHeight(const TableData& table);
std::pair<double, double> tableMargins(const core::Drawing& drawing, const TableData& table);
bool tableFlowUp(const core::Drawing& drawing, const TableData& table);

// ---- block content -------------------------------------------------------------------------------

// The extents of a block's entities in its own coordinates; nine nesting levels are measured.
Extents blockExtents(const core::Drawing& drawing, const rt::Str& name, int64_t depth);
// Width and height of a block cell's content after its scale and rotation.
std::pair<double, double> blockCellSize(const core::Drawing& drawing, const TableCell& cell);

// ---- layout --------------------------------------------------------------------------------------

TableGeometry tableLayout(const core::Drawing& drawing, const TableData& table);
core::MTextData cellMText(const core::Drawing& drawing, const TableData& table, int64_t row, int64_t column,
                          double wrapWidth);
struct CellHit {
    bool found = false;
    int64_t row = 0;
    int64_t column = 0;
};
CellHit tableCellAt(const core::Drawing& drawing, const core::Entity& entity, Point2 point);

// ---- cell edges ----------------------------------------------------------------------------------

struct EdgeContext {
    core::TableCellStyle rowStyle;
    rt::List<Point2> corners;
    int64_t cellIndex = 0;
    core::TableStyle tableStyle;
    TableData table;
};
CellEdgeStyle cellEdgeStyle(const TableData& table, const core::TableCellStyle& rowStyle, int64_t cellIndex,
                            int64_t side);
bool cellEdgeOverridden(const TableData& table, int64_t cellIndex, int64_t side);
std::pair<Point2, Point2> cellEdgeEnds(const rt::List<Point2>& corners, int64_t side);
void drawCellEdge(const EdgeContext& ctx, rt::List<core::Entity>& out, int64_t side, int64_t neighbourIndex,
                  int64_t neighbourSide, int64_t neighbourRow);

// ---- drawing -------------------------------------------------------------------------------------

// The most cells a table is drawn cell by cell with; a larger one (a damaged file) shows its outline.
inline constexpr int64_t kMaxDrawnCells = 20000;

rt::List<core::Entity> tableEntities(const core::Drawing& drawing, const TableData& table);
// The same for an entity: empty for anything but a TABLE.
rt::List<core::Entity> tableToEntities(const core::Drawing& drawing, const core::Entity& entity);

} // namespace zed::annot
