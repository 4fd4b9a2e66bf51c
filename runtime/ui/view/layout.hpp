// The layout: two passes over a frame's view tree that give every node a size and a rectangle.
//
// Measure: a parent proposes a width and a height (either may be +infinity, "no limit"); the child
// works out its size from its kind, content, frame limits and padding, stores it and returns it.
// Place: the parent gives each child a rectangle in window coordinates; the child applies its
// frame limits and offset, records its frame and content rectangle, and places its own children.
//
// Text is measured through the window's text service. What outlives a frame (scroll offsets,
// split positions, resized table columns, video sizes) lives in the window's maps and is only read.
#pragma once

#include "ui/view/node.hpp"
#include "ui/host/services.hpp"
#include "ui/view/table.hpp"

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ui {

// What the host knows of a video view, keyed by the view's identity.
struct VideoInfo {
    std::optional<std::pair<double, double>> naturalSize;
    double position = 0;
    double duration = 0;
    bool playing = false;
};

// The window state that layout reads, kept by the host across frames.
struct WindowMaps {
    std::unordered_map<uint64_t, double> verticalScroll;
    std::unordered_map<uint64_t, double> horizontalScroll;
    std::unordered_map<uint64_t, double> splitPositions;
    std::unordered_map<uint64_t, std::vector<std::optional<double>>> columnWidths;
    std::unordered_map<uint64_t, VideoInfo> videos;
    uint64_t openPicker = 0; // the pop-up picker whose menu is open (0 for none)
};

// One layout run over one window.
struct LayoutContext {
    std::vector<std::vector<double>> columnWidths; // pushed by a Table while its body is laid out
    const svc::TextService* text = &svc::simpleTextService();
    const WindowMaps* maps = nullptr;
    int64_t compositionStart = 0;
    int64_t compositionEnd = 0;
    uint64_t compositionOwner = 0;
    std::optional<rt::Str> compositionText;
    double windowWidth = 0;
    double windowHeight = 0;
    // The layout pass this context runs (0: none). Within one pass a view measured again with the
    // same proposal and the same resolved style answers from its last measurement, unless it was
    // placed in between.
    uint64_t pass = 0;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

// Alignment codes 0..8 and their factors; a code above 8 means centre.
double alignmentFactorX(int code);
double alignmentFactorY(int code);

// The root text style (size 14, weight 400, theme text colour of the appearance).
ViewTextStyle ui_root_text_style();
ViewTextStyle ui_resolve_style(const ViewNode& node, const ViewTextStyle& inherited);

Size ui_layout_measure(LayoutContext& ctx, ViewNode& node, double proposedWidth, double proposedHeight,
                       const ViewTextStyle& inherited);
void ui_layout_place(LayoutContext& ctx, ViewNode& node, Rect& rect);
// axis 0 horizontal, 1 vertical; context 0 in a horizontal stack, 1 in a vertical stack, 2 overlay.
bool ui_layout_fills_axis(const ViewNode& node, int axis, int context);
Size ui_layout_measure_stack(LayoutContext& ctx, ViewNode& node, double spacing, bool vertical,
                             double proposedWidth, double proposedHeight, const ViewTextStyle& style);
void ui_layout_place_stack(LayoutContext& ctx, ViewNode& node, double spacing, int crossAlignment,
                           bool vertical, const Rect& rect);

// Lays out one window: the root with the client size less the band the host keeps at the top, then
// every popover next to its anchor.
void ui_layout_window(LayoutContext& ctx, ViewNode& root, double clientWidth, double clientHeight,
                      double band);

// ---- scroll views and splits ----
std::pair<double, double> ui_scroll_offset(const ViewNode& scroll, double viewportWidth,
                                           double viewportHeight, const WindowMaps* maps);
double ui_split_position(const ViewNode& split, double extent, const WindowMaps* maps);

// ---- texts ----
struct TextResult {
    svc::TextLayout layout;
    bool truncated = false;
};
svc::TextLayoutRequest ui_text_request(std::string_view text, const ViewTextStyle& style, bool wrap,
                                       double width);
TextResult ui_layout_text(const svc::TextService& service, std::string_view text, const ViewTextStyle& style,
                          bool wrap, double width);
svc::TextLayout ui_layout_ellipsized_prefix(const svc::TextService& service, std::string_view text,
                                            size_t prefixBytes, const ViewTextStyle& style, bool wrap,
                                            double width);
svc::TextLayout ui_layout_label(const svc::TextService& service, std::string_view text,
                                const ViewTextStyle& style, bool wrap, double width);
// The text with every character shown as a bullet; the layout's line offsets are mapped back to
// the real text's bytes.
svc::TextLayout ui_layout_secure_text(const svc::TextService& service, std::string_view text,
                                      const ViewTextStyle& style);
std::string ui_layout_insert_preedit(const LayoutContext& ctx, uint64_t nodeKey, std::string_view text);
rt::Str ui_binding_text(const Closure& binding);
rt::Str ui_media_time_text(double seconds);
std::string ui_code_line_numbers(int64_t lineCount);
svc::TextLayout ui_code_layout(const svc::TextService& service, std::string_view text);
svc::TextLayout ui_code_gutter_layout(const svc::TextService& service, std::string_view numbers);

// ---- grids and tables ----
struct GridCell {
    size_t child = 0;
    size_t column = 0;
    size_t span = 1;
};
struct GridRowCells {
    bool fullWidth = false;
    std::vector<GridCell> cells;
};
struct GridCellsResult {
    std::vector<GridRowCells> rows; // one per child
    size_t columns = 0;
};
GridCellsResult ui_grid_cells(const ViewNode& grid);
std::vector<double> ui_grid_column_widths(const GridColumns& columns, double spacing, double width);
std::vector<double> ui_table_column_widths(const std::vector<TableColumn>& columns, uint64_t tableId,
                                           double available, const WindowMaps* maps);

// ---- ribbon ----
std::vector<std::vector<size_t>> ui_ribbon_group_columns(const ViewNode& group);

} // namespace ui
