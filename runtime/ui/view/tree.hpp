// Read-only walks over a finished, laid-out view tree: the layout dump, hit tests, focus order,
// shortcut and handler queries, size reports, the lazy-stack windows and scrolling to a view.
//
// Every walk visits only shown children (the selected tab of a tab view or ribbon, nothing inside
// a ribbon command) and skips hidden nodes with their subtrees; the walks marked "enabled" also
// skip nodes that are effectively disabled. A point is under a node when x <= px < x + width and
// y <= py < y + height of its frame; later children are tried before earlier ones.
#pragma once

#include "rt/rt.hpp"
#include "ui/view/node.hpp"

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ui {

// The layout dump: one JSON line per shown node, depth first from the root, with the frame clipped
// to the visible rectangle (the window, narrowed by every scroll view and clipped view on the way
// down).
std::vector<std::string> ui_dump_layout(const ViewNode& root, const Rect& window);
rt::List<rt::Str> ui_layout_lines(const ViewNode& root, const Rect& window);

struct ShortcutInfo {
    rt::Str key;
    uint8_t flags[3] = {0, 0, 0};
};
std::vector<ShortcutInfo> ui_collect_shortcuts(const ViewNode& root);

std::vector<const ViewNode*> ui_focus_order(const ViewNode& root);
struct KeyHandler {
    const Closure* closure = nullptr;
    bool rawKeys = false;
};
std::optional<KeyHandler> ui_first_key_handler(const ViewNode& root);
const Closure* ui_first_drop_handler(const ViewNode& root);
const Closure* ui_first_extra_handler(const ViewNode& root);

std::optional<uint64_t> ui_key_target_at(const ViewNode& root, double x, double y);
struct Tooltip {
    uint64_t key = 0;
    rt::Str text;
};
std::optional<Tooltip> ui_tooltip_at(const ViewNode& root, double x, double y);
std::optional<uint64_t> ui_drag_source_at(const ViewNode& root, double x, double y);
std::optional<uint64_t> ui_drop_target_at(const ViewNode& root, double x, double y);
std::optional<uint64_t> ui_text_input_at(const ViewNode& root, double x, double y);
std::optional<uint64_t> ui_scroll_target_at(const ViewNode& root, double x, double y);
struct PointerTarget {
    uint64_t key = 0;
    bool hasHandler = false;
};
std::optional<PointerTarget> ui_pointer_target_at(const ViewNode& root, double x, double y, double dx,
                                                  double dy);
struct MenuTarget {
    uint64_t key = 0;
    int which = 0; // 1: the view's context menu, 0: its pointer handler
};
std::optional<MenuTarget> ui_menu_target_at(const ViewNode& root, double x, double y);
std::optional<uint8_t> ui_cursor_at(const ViewNode& root, double x, double y);

struct SizeReport {
    uint64_t key = 0;
    double width = 0;
    double height = 0;
    const Closure* closure = nullptr;
};
std::vector<SizeReport>
ui_size_reports(const ViewNode& root,
                const std::unordered_map<uint64_t, std::pair<double, double>>& lastSizes);

struct LazyWindow {
    uint64_t key = 0;
    int64_t first = 0;
    int64_t end = 0;
};
struct LazyWindows {
    std::vector<LazyWindow> requests;
    std::vector<uint64_t>
        keys; // every lazy stack met, so that windows of stacks that are gone can be forgotten
};
LazyWindows ui_lazy_windows(const ViewNode& root, const Rect& visible);

struct ScrollTarget {
    Rect rect;
    std::vector<uint64_t> scrolls; // enclosing scroll views, outermost first
};
std::optional<ScrollTarget> ui_scroll_to_id(const ViewNode& root, uint64_t target, bool itemMode,
                                            bool hasScope, uint64_t scopeId, bool insideScope);

std::vector<const ViewNode*> ui_find_by_role(const ViewNode& root, std::string_view role);
std::vector<rt::Str> ui_collect_texts(const ViewNode& root);
std::string ui_humanized_icon_name(std::string_view name);
struct WebViewRef {
    const ViewNode* node = nullptr;
    Rect rect;
};
std::vector<WebViewRef> ui_collect_webviews(const ViewNode& root);

// The node with this key in a tree, or null.
const ViewNode* ui_find_node(const ViewNode& root, uint64_t key);
ViewNode* ui_find_node(ViewNode& root, uint64_t key);

} // namespace ui
