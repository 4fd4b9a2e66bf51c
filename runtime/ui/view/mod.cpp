// The view builder: frame builds, identity keys, state slots, flattening of application components
// inside grids and ribbons, and status-bar hoisting.
#include "ui/view/mod.hpp"

#include "ui/view/builder_internal.hpp"
#include "ui/view/context.hpp"
#include "ui/view/siphash.hpp"

#include <algorithm>

#include <cstring>
#include <random>
#include <unordered_map>
#include <unordered_set>

namespace ui {

// The records the thread's context points at (ui/view/context.hpp).
struct UiBuilder {
    std::optional<uint64_t> pendingId;
    std::optional<uint64_t> takenId;
    std::vector<ViewNode> open;
    std::vector<std::vector<ViewNode>> layers;
    std::vector<uint64_t> popoverMarks;
    std::vector<ViewNode> windows;
    uint64_t windowCounter = 0;
    bool anyStatusBar = false; // whether a status bar was attached this frame (else there is none to hoist)
};

namespace {

struct StateSlot {
    uint64_t key = 0;
    rt::RecordObject* box = nullptr;
    uint64_t lastFrame = 0;
    uint64_t typeTag = 0;
};

struct SeededHash {
    uint64_t seed = 0;
    size_t operator()(uint64_t k) const {
        uint64_t x = k ^ seed;
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        x *= 0xc4ceb9fe1a85ec53ULL;
        x ^= x >> 33;
        return static_cast<size_t>(x);
    }
};

using SlotMap = std::unordered_map<uint64_t, StateSlot, SeededHash>;

uint64_t freshSeed() {
    std::random_device device;
    return (uint64_t(device()) << 32) ^ device();
}

} // namespace

struct ThreadTables {
    SlotMap slots{16, SeededHash{freshSeed()}};
    std::unordered_map<uint64_t, std::pair<int64_t, int64_t>> visibleRanges;
    std::optional<ScrollRequest> scrollRequest;
};

namespace {

ThreadTables& tables() {
    if (!ui_context().viewTables) ui_context().viewTables = new ThreadTables();
    return *ui_context().viewTables;
}

void releaseBox(rt::RecordObject* box) {
    rt_release(reinterpret_cast<rt::ObjectHeader*>(box));
}

UiBuilder& needOpen(UiBuilder& b) {
    if (b.open.empty()) ui_fault("no open view");
    return b;
}

uint32_t themeTextColour() {
    return svc::ui_is_dark() ? 0xFFF7F5F5u : 0xFF1F1D1Du;
}

// ---- flattening of View components inside grids and ribbons ----

std::optional<ViewKind> expectedChildKind(ViewKind container) {
    switch (container) {
    case ViewKind::Grid:
        return ViewKind::GridRow;
    case ViewKind::Ribbon:
        return ViewKind::RibbonTab;
    case ViewKind::RibbonTab:
        return ViewKind::RibbonGroup;
    case ViewKind::RibbonGroup:
        return ViewKind::RibbonButton;
    default:
        return std::nullopt;
    }
}

// An empty View that carries any of these would lose them if it were spliced away.
bool holdsOwnDuties(const ViewNode& v) {
    if (!v.extras) return false;
    const NodeExtras& e = *v.extras;
    return !e.shortcuts.empty() || e.handlers[kOnAppear] || e.handlers[kOnKey] || e.handlers[kOnDrop] ||
           e.handlers[kOnOpenFile] || e.handlers[kOnClose] || e.handlers[kOnExtra] || e.dropTarget ||
           e.menuB || e.statusBar || e.trayIcon;
}

bool qualifies(const ViewNode& v, ViewKind expected) {
    if (v.kind != ViewKind::View) return false;
    if (v.children.empty()) return !holdsOwnDuties(v);
    for (const ViewNode& c : v.children)
        if (c.kind != expected && !qualifies(c, expected)) return false;
    return true;
}

template <class T> void inheritOpt(std::optional<T>& child, const std::optional<T>& view) {
    if (!child && view) child = view;
}
void inheritOpt(OptDouble& child, const OptDouble& view) {
    if (!child && view) child = view;
}
template <class T> void inheritOpt(SideOpt<T>& child, const SideOpt<T>& view) {
    if (!child && view) child = view;
}

void inheritBoxed(Boxed<ViewNode>& child, const Boxed<ViewNode>& view) {
    if (!child && view) child = view;
}

void inherit(ViewNode& child, const ViewNode& view) {
    inheritOpt(child.width, view.width);
    inheritOpt(child.height, view.height);
    inheritOpt(child.minWidth, view.minWidth);
    inheritOpt(child.maxWidth, view.maxWidth);
    inheritOpt(child.minHeight, view.minHeight);
    inheritOpt(child.maxHeight, view.maxHeight);
    inheritOpt(child.frameAlignment, view.frameAlignment);
    inheritOpt(child.fontSize, view.fontSize);
    inheritOpt(child.fontWeight, view.fontWeight);
    inheritOpt(child.fontItalic, view.fontItalic);
    inheritOpt(child.fontFamily, view.fontFamily);
    inheritOpt(child.foregroundColor, view.foregroundColor);
    inheritOpt(child.fill, view.fill);
    inheritOpt(child.border, view.border);
    inheritOpt(child.highlight, view.highlight);
    inheritOpt(child.cursor, view.cursor);
    inheritOpt(child.lineLimit, view.lineLimit);
    inheritOpt(child.textAlignment, view.textAlignment);
    inheritOpt(child.sourceLine, view.sourceLine);
    if (view.opacity) child.opacity = child.opacity.value_or(1.0) * *view.opacity;
    child.padding.top += view.padding.top;
    child.padding.left += view.padding.left;
    child.padding.bottom += view.padding.bottom;
    child.padding.right += view.padding.right;
    child.offsetX += view.offsetX;
    child.offsetY += view.offsetY;
    child.hidden = child.hidden || view.hidden;
    child.disabled = child.disabled || view.disabled;
    child.autofocus = child.autofocus || view.autofocus;
    child.clipsContent = child.clipsContent || view.clipsContent;
    if (!view.extras) return;
    const NodeExtras& v = *view.extras;
    NodeExtras& c = child.ext();
    for (int i = 0; i < kHandlerCount; ++i)
        if (!c.handlers[i] && v.handlers[i]) c.handlers[i] = v.handlers[i];
    c.rawKeys = c.rawKeys || v.rawKeys;
    c.rotation += v.rotation;
    if (v.scale) {
        auto [sx, sy] = c.scale.value_or(std::pair{1.0, 1.0});
        c.scale = std::pair{sx * v.scale->first, sy * v.scale->second};
    }
    for (const ShortcutBinding& s : v.shortcuts)
        c.shortcuts.push_back(s);
    inheritOpt(c.dropTarget, v.dropTarget);
    if (!c.tag && v.tag) c.tag = v.tag;
    inheritOpt(c.tabLabel, v.tabLabel);
    inheritOpt(c.helpText, v.helpText);
    inheritOpt(c.dragText, v.dragText);
    inheritOpt(c.dragPath, v.dragPath);
    inheritOpt(c.accessibilityLabel, v.accessibilityLabel);
    inheritBoxed(c.menuA, v.menuA);
    inheritBoxed(c.menuB, v.menuB);
    inheritBoxed(c.statusBar, v.statusBar);
    if (!c.trayIcon && v.trayIcon) c.trayIcon = v.trayIcon;
}

void spliceInto(std::vector<ViewNode>& out, ViewNode&& view, ViewKind expected) {
    std::vector<ViewNode> inner;
    inner.reserve(view.children.size());
    for (ViewNode& c : view.children) {
        if (qualifies(c, expected))
            spliceInto(inner, std::move(c), expected);
        else
            inner.push_back(std::move(c));
    }
    for (ViewNode& c : inner) {
        inherit(c, view);
        out.push_back(std::move(c));
    }
}

void flattenComponents(ViewNode& node) {
    std::optional<ViewKind> expected = expectedChildKind(node.kind);
    if (!expected) return;
    bool any = false;
    for (const ViewNode& c : node.children)
        if (qualifies(c, *expected)) {
            any = true;
            break;
        }
    if (!any) return;
    std::vector<ViewNode> out;
    out.reserve(node.children.size());
    for (ViewNode& c : node.children) {
        if (qualifies(c, *expected))
            spliceInto(out, std::move(c), *expected);
        else
            out.push_back(std::move(c));
    }
    node.children = std::move(out);
}

void closeInto(UiBuilder& b) {
    if (b.open.empty()) ui_fault("unbalanced end");
    if (b.open.size() == 1) ui_fault("no open view");
    ViewNode& node = b.open.back();
    flattenComponents(node);
    b.open[b.open.size() - 2].children.push_back(std::move(node));
    b.open.pop_back();
}

// ---- status-bar hoisting ----

Boxed<ViewNode> findStatusBar(ViewNode& node) {
    if (node.extras && node.extras->statusBar) return std::move(node.extras->statusBar);
    auto [first, end] = ui_shown_children(node);
    for (size_t i = first; i < end; ++i) {
        ViewNode& c = node.children[i];
        if (c.hidden) continue;
        Boxed<ViewNode> found = findStatusBar(c);
        if (found) return found;
    }
    return {};
}

void hoistStatusBar(const UiBuilder& b, ViewNode& node) {
    if (!b.anyStatusBar) return;
    Boxed<ViewNode> bar = findStatusBar(node);
    if (bar) node.children.push_back(std::move(*bar));
}

} // namespace

void ui_fault(const char* message) {
    rt_abort_with(message);
}

bool ui_building() {
    return ui_context().builder != nullptr;
}
uint64_t ui_frame_counter() {
    return ui_context().frameCounter;
}

uint64_t ui_node_key(uint64_t parentKey, uint64_t childCount, std::optional<uint64_t> id, uint64_t salt) {
    KeyBytes k;
    k.u64(parentKey);
    if (id)
        k.word("id").byte(0xFF).u64(*id);
    else
        k.u64(childCount);
    k.u64(salt);
    return k.hash();
}

namespace {

// Fills in a node made in place: its kind, payload, key and the pending explicit id.
void initChild(UiBuilder& b, ViewNode& node, ViewKind kind, Payload&& payload, uint64_t key) {
    node.kind = kind;
    node.payload = std::move(payload);
    node.style.colour = themeTextColour();
    node.key = key;
    node.explicitId = b.takenId;
    b.takenId.reset();
}

uint64_t takeIdAndKey(UiBuilder& b, const ViewNode& parent, uint64_t salt) {
    b.takenId = b.pendingId;
    b.pendingId.reset();
    return ui_node_key(parent.key, parent.children.size(), b.takenId, salt);
}

} // namespace

// Nodes are made in place in their final array, so that building costs no extra moves.
ViewNode* ui_add_leaf(ViewKind kind, Payload payload) {
    UiBuilder* b = ui_context().builder;
    if (!b) return nullptr;
    ViewNode& parent = needOpen(*b).open.back();
    uint64_t key = takeIdAndKey(*b, parent, kindSalt(kind));
    ViewNode& node = parent.children.emplace_back();
    initChild(*b, node, kind, std::move(payload), key);
    return &node;
}

ViewNode* ui_open_container(ViewKind kind, Payload payload, std::optional<uint64_t> extra) {
    UiBuilder* b = ui_context().builder;
    if (!b) return nullptr;
    const ViewNode& parent = needOpen(*b).open.back();
    uint64_t salt = extra ? (*extra ^ kindSalt(kind)) : kindSalt(kind);
    uint64_t key = takeIdAndKey(*b, parent, salt);
    ViewNode& node = b->open.emplace_back();
    initChild(*b, node, kind, std::move(payload), key);
    return &node;
}

ViewNode* ui_open_detached(ViewKind kind, Payload payload, uint64_t key) {
    UiBuilder* b = ui_context().builder;
    if (!b) return nullptr;
    b->takenId = b->pendingId;
    b->pendingId.reset();
    ViewNode& node = b->open.emplace_back();
    initChild(*b, node, kind, std::move(payload), key);
    return &node;
}

void ui_close_container() {
    if (UiBuilder* b = ui_context().builder) closeInto(*b);
}

std::optional<ViewNode> ui_pop_container() {
    UiBuilder* b = ui_context().builder;
    if (!b) return std::nullopt;
    if (b->open.empty()) ui_fault("unbalanced end");
    ViewNode node = std::move(b->open.back());
    b->open.pop_back();
    if (b->open.empty()) ui_fault("no open view");
    return node;
}

ViewNode* ui_innermost() {
    UiBuilder* b = ui_context().builder;
    if (!b || b->open.empty()) return nullptr;
    return &b->open.back();
}

ViewNode* ui_last_view() {
    UiBuilder* b = ui_context().builder;
    if (!b) return nullptr;
    ViewNode& parent = needOpen(*b).open.back();
    return parent.children.empty() ? nullptr : &parent.children.back();
}

ViewToken ui_last_view_token() {
    ViewToken t;
    t.frame = ui_context().frameCounter;
    UiBuilder* b = ui_context().builder;
    if (!b || b->open.empty()) return t;
    const ViewNode& parent = b->open.back();
    t.depth = static_cast<uint32_t>(b->open.size());
    t.index = static_cast<uint32_t>(parent.children.size());
    t.key = parent.children.empty() ? 0 : parent.children.back().key;
    return t;
}

void ui_check_view_token(const ViewToken& token, const std::source_location& where) {
    if (ui_last_view_token() == token) return;
    rt::raise(token.frame == ui_context().frameCounter
                 ? "a view's modifier is used after other views were added: keep modifiers in the chain "
                   "of the call that added the view"
                 : "a view's modifier is used in a later frame than the one that added the view",
             where);
}

std::optional<uint64_t> ui_peek_table_key() {
    UiBuilder* b = ui_context().builder;
    if (!b) return std::nullopt;
    const ViewNode& parent = needOpen(*b).open.back();
    return ui_node_key(parent.key, parent.children.size(), b->pendingId, kindSalt(ViewKind::Table));
}

void ui_set_pending_id(uint64_t id) {
    if (UiBuilder* b = ui_context().builder) b->pendingId = id;
}

// ---- overlay layers and windows (used by the popover and window calls) ----

namespace detail {

size_t lastLayerLength() {
    UiBuilder* b = ui_context().builder;
    if (!b || b->layers.empty()) return 0;
    return b->layers.back().size();
}

void pushPopoverMark(uint64_t mark) {
    if (UiBuilder* b = ui_context().builder) b->popoverMarks.push_back(mark);
}

void insertPopover(ViewNode&& popover) {
    UiBuilder* b = ui_context().builder;
    if (!b) return;
    uint64_t mark = 0;
    if (!b->popoverMarks.empty()) {
        mark = b->popoverMarks.back();
        b->popoverMarks.pop_back();
    }
    if (b->layers.empty()) return;
    std::vector<ViewNode>& layer = b->layers.back();
    size_t at = std::min<size_t>(mark, layer.size());
    layer.insert(layer.begin() + static_cast<std::ptrdiff_t>(at), std::move(popover));
}

// Counts a ui_window call; returns the counter after the increment.
uint64_t countWindow() {
    UiBuilder* b = ui_context().builder;
    if (!b) return 0;
    return ++b->windowCounter;
}

void noteStatusBar() {
    if (UiBuilder* b = ui_context().builder) b->anyStatusBar = true;
}

void pushLayer() {
    if (UiBuilder* b = ui_context().builder) b->layers.emplace_back();
}

void finishWindow(ViewNode&& window) {
    UiBuilder* b = ui_context().builder;
    if (!b) return;
    hoistStatusBar(*b, window);
    if (b->layers.size() > 1) {
        std::vector<ViewNode> layer = std::move(b->layers.back());
        b->layers.pop_back();
        for (ViewNode& n : layer)
            window.children.push_back(std::move(n));
    }
    b->windows.push_back(std::move(window));
}

} // namespace detail

// ---- frame build ----

FrameResult ui_build_frame(void (*frame)(void* context), void* context) {
    ++ui_context().frameCounter;
    delete ui_context().builder;
    auto* b = new UiBuilder();
    ViewNode& root = b->open.emplace_back();
    root.kind = ViewKind::Root;
    root.style.colour = themeTextColour();
    root.key = 1;
    b->layers.emplace_back();
    ui_context().builder = b;

    frame(context);

    b = ui_context().builder;
    ui_context().builder = nullptr;
    if (!b) ui_fault("the view builder was lost during the frame");
    while (b->open.size() > 1)
        closeInto(*b);
    std::vector<ViewNode> overlays;
    if (!b->layers.empty()) overlays = std::move(b->layers.front());

    if (ui_context().viewTables) {
        SlotMap& slots = ui_context().viewTables->slots;
        std::vector<uint64_t> stale;
        for (const auto& [key, slot] : slots)
            if (slot.lastFrame != ui_context().frameCounter) stale.push_back(key);
        for (uint64_t key : stale) {
            auto it = slots.find(key);
            releaseBox(it->second.box);
            slots.erase(it);
        }
    }

    FrameResult result;
    if (b->open.empty()) ui_fault("no open view");
    result.root = std::move(b->open.front());
    hoistStatusBar(*b, result.root);
    for (ViewNode& n : overlays)
        result.root.children.push_back(std::move(n));
    result.windows = std::move(b->windows);
    delete b;
    return result;
}

// ---- shown children ----

size_t ui_tab_view_selected(const ViewNode& tabView) {
    if (tabView.children.empty()) return 0;
    const auto* p = tabView.as<TabViewPayload>();
    void* selected = p ? p->selection.address() : nullptr;
    if (selected) {
        for (size_t i = 0; i < tabView.children.size(); ++i) {
            const ViewNode& c = tabView.children[i];
            if (c.extras && c.extras->tag && c.extras->tag.matches(selected)) return i;
        }
    }
    return 0;
}

size_t ui_ribbon_selected_tab(const ViewNode& ribbon) {
    const auto* p = ribbon.as<RibbonPayload>();
    auto* selected = p ? static_cast<const rt::Str*>(p->selection.address()) : nullptr;
    if (selected) {
        for (size_t i = 0; i < ribbon.children.size(); ++i) {
            const ViewNode& c = ribbon.children[i];
            if (c.kind != ViewKind::RibbonTab) continue;
            const auto* t = c.as<TitlePayload>();
            if (t && t->title.view() == selected->view()) return i;
        }
    }
    return 0;
}

std::pair<size_t, size_t> ui_shown_children(const ViewNode& node) {
    size_t n = node.children.size();
    switch (node.kind) {
    case ViewKind::TabView: {
        if (n == 0) return {0, 0};
        size_t i = ui_tab_view_selected(node);
        return {i, i + 1};
    }
    case ViewKind::Ribbon: {
        if (n == 0) return {0, 0};
        size_t i = ui_ribbon_selected_tab(node);
        return {i, i + 1};
    }
    case ViewKind::RibbonButton:
        return {0, 0};
    default:
        return {0, n};
    }
}

// ---- state slots ----

size_t ui_state_slot_count() {
    return ui_context().viewTables ? ui_context().viewTables->slots.size() : 0;
}

void ui_set_handler(HandlerSlot slot, Closure closure) {
    ViewNode* v = ui_last_view();
    if (!v) return;
    v->ext().handlers[slot] = std::move(closure);
}

void ui_set_visible_range(uint64_t lazyKey, int64_t first, int64_t last) {
    tables().visibleRanges[lazyKey] = {first, last};
}

std::optional<std::pair<int64_t, int64_t>> ui_visible_range(uint64_t lazyKey) {
    if (!ui_context().viewTables) return std::nullopt;
    auto it = ui_context().viewTables->visibleRanges.find(lazyKey);
    if (it == ui_context().viewTables->visibleRanges.end()) return std::nullopt;
    return it->second;
}

void ui_forget_visible_ranges() {
    if (ui_context().viewTables) ui_context().viewTables->visibleRanges.clear();
}

void ui_keep_visible_ranges(const std::vector<uint64_t>& liveKeys) {
    if (!ui_context().viewTables) return;
    std::unordered_set<uint64_t> live(liveKeys.begin(), liveKeys.end());
    for (auto it = ui_context().viewTables->visibleRanges.begin();
         it != ui_context().viewTables->visibleRanges.end();) {
        if (live.count(it->first))
            ++it;
        else
            it = ui_context().viewTables->visibleRanges.erase(it);
    }
}

std::optional<ScrollRequest> ui_take_scroll_request() {
    if (!ui_context().viewTables) return std::nullopt;
    std::optional<ScrollRequest> r = ui_context().viewTables->scrollRequest;
    ui_context().viewTables->scrollRequest.reset();
    return r;
}

void resetTableState();  // table.cpp
void resetPickerState(); // controls.cpp

namespace {
constexpr int kMaxCacheOwners = 16;
using CacheReset = void (*)();
constinit CacheReset gCacheOwners[kMaxCacheOwners] = {};
constinit int gCacheOwnerCount = 0;
} // namespace

void ui_register_cache_reset(void (*reset)()) {
    for (int i = 0; i < gCacheOwnerCount; ++i)
        if (gCacheOwners[i] == reset) return;
    if (gCacheOwnerCount < kMaxCacheOwners) gCacheOwners[gCacheOwnerCount++] = reset;
}

void ui_reset_ui() {
    delete ui_context().builder;
    ui_context().builder = nullptr;
    ui_reset_caches();
    resetTableState();
    resetPickerState();
    if (ui_context().viewTables) {
        for (auto& [key, slot] : ui_context().viewTables->slots)
            releaseBox(slot.box);
        delete ui_context().viewTables;
        ui_context().viewTables = nullptr;
    }
}

} // namespace ui

using namespace ui;

extern "C" {

void ui_id(uint64_t id) {
    if (UiBuilder* b = ui_context().builder) b->pendingId = id;
}

void ui_end(void) {
    ui_close_container();
}

void* ui_view_begin(uint64_t componentKey, const rt::TypeInfo* stateType, uint64_t typeTag,
                    uint8_t* created) {
    uint64_t k = 0;
    if (ui_context().builder) {
        ViewNode* n = ui_open_container(ViewKind::View, std::monostate{}, componentKey);
        k = n->key;
    }
    if (created) *created = 0;
    if (!stateType) return nullptr;
    SlotMap& slots = tables().slots;
    auto it = slots.find(k);
    if (it != slots.end() && it->second.typeTag != typeTag) {
        releaseBox(it->second.box);
        slots.erase(it);
        it = slots.end();
    }
    if (it != slots.end()) {
        it->second.lastFrame = ui_context().frameCounter;
        return it->second.box->fields();
    }
    if (created) *created = 1;
    rt::RecordObject* box = rt_record_new(stateType);
    // Zeroed bytes are the empty value of every handle, so a box dropped before the caller wrote
    // its first value releases nothing.
    std::memset(box->fields(), 0, static_cast<size_t>(stateType->size));
    slots.emplace(k, StateSlot{k, box, ui_context().frameCounter, typeTag});
    return box->fields();
}

void ui_reset_caches(void) {
    if (ui_context().viewTables) {
        ui_context().viewTables->visibleRanges.clear();
        ui_context().viewTables->scrollRequest.reset();
        // A fresh seed for the slot table: rebuild it under the new hasher.
        SlotMap fresh(16, SeededHash{freshSeed()});
        for (auto& [key, slot] : ui_context().viewTables->slots)
            fresh.emplace(key, slot);
        ui_context().viewTables->slots = std::move(fresh);
    }
    for (int i = 0; i < gCacheOwnerCount; ++i)
        gCacheOwners[i]();
}

void ui_scroll_to(uint64_t id, int32_t anchor, double value, uint8_t flag) {
    ScrollRequest r;
    r.flag = flag ? 1 : 0;
    r.value = value;
    r.id = id;
    r.anchor = static_cast<uint8_t>(std::clamp(anchor, 0, 3));
    tables().scrollRequest = r;
}

} // extern "C"
