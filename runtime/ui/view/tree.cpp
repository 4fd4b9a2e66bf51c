// Walks over a finished view tree for the host: dump, hit tests, focus, handlers, size reports,
// lazy-stack windows and scrolling a view into sight.
#include "ui/view/tree.hpp"

#include "ui/view/mod.hpp"
#include "ui/view/table.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

namespace {

bool effectivelyDisabled(const ViewNode& n) {
    return n.disabled || n.style.disabled;
}

bool under(const ViewNode& n, double px, double py) {
    const Rect& r = n.layout.frame;
    return r.x <= px && px < r.x + r.width && r.y <= py && py < r.y + r.height;
}

Rect intersect(const Rect& a, const Rect& b) {
    double x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    double right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    return {x, y, std::max(right - x, 0.0), std::max(bottom - y, 0.0)};
}

Rect lessPadding(const ViewNode& n) {
    const Rect& f = n.layout.frame;
    return {f.x + n.padding.left, f.y + n.padding.top,
            std::max(f.width - n.padding.left - n.padding.right, 0.0),
            std::max(f.height - n.padding.top - n.padding.bottom, 0.0)};
}

template <class F> void eachShown(const ViewNode& node, F&& f) {
    auto [first, end] = ui_shown_children(node);
    for (size_t i = first; i < end; ++i)
        if (!node.children[i].hidden) f(node.children[i]);
}

// Pre-order walk; `visit` returns false to stop descending into the node.
template <class F> void walk(const ViewNode& node, bool enabledOnly, F& visit) {
    if (node.hidden) return;
    if (enabledOnly && effectivelyDisabled(node)) return;
    if (!visit(node)) return;
    auto [first, end] = ui_shown_children(node);
    for (size_t i = first; i < end; ++i)
        walk(node.children[i], enabledOnly, visit);
}

enum class Descend { OnlyUnder, UnlessClipped, Always };

// The deepest node under the point for which `answer` gives a value.
template <class T, class F>
std::optional<T> deepest(const ViewNode& node, double px, double py, bool enabledOnly, Descend descend,
                         F& answer) {
    if (node.hidden) return std::nullopt;
    if (enabledOnly && effectivelyDisabled(node)) return std::nullopt;
    bool isUnder = under(node, px, py);
    bool tryChildren =
        isUnder || (!node.children.empty() && (descend == Descend::Always ||
                                               (descend == Descend::UnlessClipped && !node.clipsContent)));
    if (tryChildren) {
        auto [first, end] = ui_shown_children(node);
        for (size_t i = end; i-- > first;) {
            std::optional<T> r = deepest<T>(node.children[i], px, py, enabledOnly, descend, answer);
            if (r) return r;
        }
    }
    if (isUnder) return answer(node);
    return std::nullopt;
}

std::string number(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.1f", v);
    std::string s(buffer);
    if (s == "-0.0") s = "0.0";
    return s;
}

void dump(const ViewNode& node, int depth, const Rect& visible, std::vector<std::string>& out) {
    if (node.hidden) return;
    const Rect& f = node.layout.frame;
    double x = std::max(f.x, visible.x), y = std::max(f.y, visible.y);
    double w = std::max(std::min(f.x + f.width, visible.x + visible.width) - x, 0.0);
    double h = std::max(std::min(f.y + f.height, visible.y + visible.height) - y, 0.0);
    std::string line = "{\"depth\":" + std::to_string(depth) + ",\"kind\":\"" + std::string(kindName(node)) +
                       "\",\"x\":" + number(x) + ",\"y\":" + number(y) + ",\"width\":" + number(w) +
                       ",\"height\":" + number(h) + ",\"source\":" +
                       (node.sourceLine ? std::to_string(*node.sourceLine) : std::string("-1")) + "}";
    out.push_back(std::move(line));
    Rect inner = visible;
    if (node.kind == ViewKind::Scroll || node.clipsContent) inner = intersect(visible, f);
    eachShown(node, [&](const ViewNode& c) { dump(c, depth + 1, inner, out); });
}

bool isTextInputKind(const ViewNode& n) {
    return n.kind == ViewKind::TextField || n.kind == ViewKind::CodeEditor ||
           n.kind == ViewKind::RichTextEditor;
}

int64_t fieldLines(const ViewNode& n) {
    const auto* p = n.as<FieldPayload>();
    return p ? p->lines : 1;
}

uint8_t scrollAxis(const ViewNode& n) {
    const auto* p = n.as<ScrollPayload>();
    return p ? p->axis : 0;
}

bool isFocusable(ViewKind k) {
    switch (k) {
    case ViewKind::Button:
    case ViewKind::TextField:
    case ViewKind::Toggle:
    case ViewKind::CodeEditor:
    case ViewKind::TabView:
    case ViewKind::RichTextEditor:
    case ViewKind::Picker:
    case ViewKind::Table:
    case ViewKind::Slider:
    case ViewKind::Stepper:
    case ViewKind::ColorPicker:
    case ViewKind::DisclosureGroup:
        return true;
    default:
        return false;
    }
}

} // namespace

std::vector<std::string> ui_dump_layout(const ViewNode& root, const Rect& window) {
    std::vector<std::string> out;
    dump(root, 0, window, out);
    return out;
}

rt::List<rt::Str> ui_layout_lines(const ViewNode& root, const Rect& window) {
    rt::List<rt::Str> lines;
    for (const std::string& l : ui_dump_layout(root, window))
        lines.push(rt::Str(l));
    return lines;
}

std::vector<ShortcutInfo> ui_collect_shortcuts(const ViewNode& root) {
    std::vector<ShortcutInfo> out;
    auto visit = [&](const ViewNode& n) {
        if (!n.disabled && n.extras)
            for (const ShortcutBinding& s : n.extras->shortcuts) {
                ShortcutInfo info;
                info.key = s.key;
                std::copy(std::begin(s.flags), std::end(s.flags), info.flags);
                out.push_back(std::move(info));
            }
        return true;
    };
    walk(root, false, visit);
    return out;
}

std::vector<const ViewNode*> ui_focus_order(const ViewNode& root) {
    std::vector<const ViewNode*> out;
    auto visit = [&](const ViewNode& n) {
        if (isFocusable(n.kind)) out.push_back(&n);
        return n.kind != ViewKind::ColorPicker;
    };
    walk(root, true, visit);
    return out;
}

namespace {

const ViewNode* firstWith(const ViewNode& root, HandlerSlot slot) {
    const ViewNode* found = nullptr;
    auto visit = [&](const ViewNode& n) {
        if (found) return false;
        if (n.handler(slot)) {
            found = &n;
            return false;
        }
        return true;
    };
    walk(root, true, visit);
    return found;
}

} // namespace

std::optional<KeyHandler> ui_first_key_handler(const ViewNode& root) {
    const ViewNode* n = firstWith(root, kOnKey);
    if (!n) return std::nullopt;
    return KeyHandler{n->handler(kOnKey), n->extras->rawKeys};
}

const Closure* ui_first_drop_handler(const ViewNode& root) {
    const ViewNode* n = firstWith(root, kOnDrop);
    return n ? n->handler(kOnDrop) : nullptr;
}

const Closure* ui_first_extra_handler(const ViewNode& root) {
    const ViewNode* n = firstWith(root, kOnExtra);
    return n ? n->handler(kOnExtra) : nullptr;
}

std::optional<uint64_t> ui_key_target_at(const ViewNode& root, double x, double y) {
    auto answer = [](const ViewNode& n) -> std::optional<uint64_t> {
        if (n.handler(kOnKey) || n.handler(kOnExtra)) return n.key;
        return std::nullopt;
    };
    return deepest<uint64_t>(root, x, y, true, Descend::OnlyUnder, answer);
}

std::optional<Tooltip> ui_tooltip_at(const ViewNode& root, double x, double y) {
    auto answer = [](const ViewNode& n) -> std::optional<Tooltip> {
        if (n.extras && n.extras->helpText) return Tooltip{n.key, *n.extras->helpText};
        return std::nullopt;
    };
    return deepest<Tooltip>(root, x, y, false, Descend::UnlessClipped, answer);
}

std::optional<uint64_t> ui_drag_source_at(const ViewNode& root, double x, double y) {
    auto answer = [](const ViewNode& n) -> std::optional<uint64_t> {
        if (n.extras && (n.extras->dragText || n.extras->dragPath)) return n.key;
        return std::nullopt;
    };
    return deepest<uint64_t>(root, x, y, true, Descend::UnlessClipped, answer);
}

std::optional<uint64_t> ui_drop_target_at(const ViewNode& root, double x, double y) {
    auto answer = [](const ViewNode& n) -> std::optional<uint64_t> {
        if (n.extras && n.extras->dropTarget) return n.key;
        return std::nullopt;
    };
    return deepest<uint64_t>(root, x, y, true, Descend::UnlessClipped, answer);
}

std::optional<uint64_t> ui_text_input_at(const ViewNode& root, double x, double y) {
    auto answer = [](const ViewNode& n) -> std::optional<uint64_t> {
        bool input = (n.kind == ViewKind::TextField && fieldLines(n) >= 2) ||
                     n.kind == ViewKind::CodeEditor || n.kind == ViewKind::RichTextEditor ||
                     n.kind == ViewKind::Scroll;
        if (input) return n.key;
        return std::nullopt;
    };
    return deepest<uint64_t>(root, x, y, false, Descend::OnlyUnder, answer);
}

std::optional<uint64_t> ui_scroll_target_at(const ViewNode& root, double x, double y) {
    auto answer = [](const ViewNode& n) -> std::optional<uint64_t> {
        if (n.kind == ViewKind::Scroll && scrollAxis(n) == 1) return n.key;
        return std::nullopt;
    };
    return deepest<uint64_t>(root, x, y, false, Descend::OnlyUnder, answer);
}

std::optional<PointerTarget> ui_pointer_target_at(const ViewNode& root, double x, double y, double dx,
                                                  double dy) {
    auto answer = [&](const ViewNode& n) -> std::optional<PointerTarget> {
        if (n.handler(kOnPointer) && !effectivelyDisabled(n)) return PointerTarget{n.key, true};
        if ((n.kind == ViewKind::TextField && fieldLines(n) >= 2) || n.kind == ViewKind::CodeEditor ||
            n.kind == ViewKind::RichTextEditor)
            return PointerTarget{n.key, false};
        if (n.kind == ViewKind::Scroll) {
            uint8_t axis = scrollAxis(n);
            bool onlyDx = dx != 0 && dy == 0, onlyDy = dy != 0 && dx == 0;
            bool moves = axis == 2 || (axis == 0 && !onlyDx) || (axis == 1 && !onlyDy);
            if (moves) return PointerTarget{n.key, false};
        }
        return std::nullopt;
    };
    return deepest<PointerTarget>(root, x, y, false, Descend::OnlyUnder, answer);
}

std::optional<MenuTarget> ui_menu_target_at(const ViewNode& root, double x, double y) {
    auto answer = [](const ViewNode& n) -> std::optional<MenuTarget> {
        if (n.extras && n.extras->menuA) return MenuTarget{n.key, 1};
        if (n.handler(kOnPointer)) return MenuTarget{n.key, 0};
        return std::nullopt;
    };
    return deepest<MenuTarget>(root, x, y, true, Descend::UnlessClipped, answer);
}

std::optional<uint8_t> ui_cursor_at(const ViewNode& root, double x, double y) {
    auto answer = [](const ViewNode& n) -> std::optional<uint8_t> {
        if (n.cursor) return *n.cursor;
        if (effectivelyDisabled(n)) return std::nullopt;
        const auto* text = n.as<TextPayload>();
        if (isTextInputKind(n) || (n.kind == ViewKind::Text && text && text->selectable)) return uint8_t(5);
        return std::nullopt;
    };
    return deepest<uint8_t>(root, x, y, false, Descend::Always, answer);
}

std::vector<SizeReport>
ui_size_reports(const ViewNode& root,
                const std::unordered_map<uint64_t, std::pair<double, double>>& lastSizes) {
    std::vector<SizeReport> out;
    auto visit = [&](const ViewNode& n) {
        if (const Closure* c = n.handler(kOnSize)) {
            const Rect& f = n.layout.frame;
            double w = std::max(f.width - n.padding.left - n.padding.right, 0.0);
            double h = std::max(f.height - n.padding.top - n.padding.bottom, 0.0);
            auto it = lastSizes.find(n.key);
            if (it == lastSizes.end() || it->second != std::make_pair(w, h)) out.push_back({n.key, w, h, c});
        }
        return true;
    };
    walk(root, false, visit);
    return out;
}

namespace {

void lazyWalk(const ViewNode& n, const Rect& visible, LazyWindows& out) {
    if (n.hidden) return;
    if (n.kind == ViewKind::LazyStack) {
        const auto* p = n.as<LazyStackPayload>();
        out.keys.push_back(n.key);
        if (p && p->extent > 0) {
            Rect inner = lessPadding(n);
            double start = p->horizontal ? inner.x : inner.y;
            double length = p->horizontal ? inner.width : inner.height;
            double end = start + length;
            double vs = p->horizontal ? visible.x : visible.y;
            double ve = vs + (p->horizontal ? visible.width : visible.height);
            double a = std::max(vs, start), b = std::min(ve, end);
            if (a < b) {
                // Kept within the item count before the conversion, so no extent can overflow it.
                double count = static_cast<double>(p->count);
                auto item = [&](double v) { return static_cast<int64_t>(std::clamp(v, 0.0, count)); };
                int64_t first = item(std::floor((a - start) / p->extent));
                int64_t last = item(std::ceil((b - start) / p->extent));
                int64_t margin = std::max<int64_t>(last - first, 10);
                int64_t built = static_cast<int64_t>(n.children.size());
                if (first < p->first || p->first + built < last || built > 5 * margin)
                    out.requests.push_back(
                        {n.key, std::max<int64_t>(first - margin, 0), std::min(p->count, last + margin)});
            }
        }
    }
    Rect inner = visible;
    if (n.kind == ViewKind::Scroll || n.clipsContent) inner = intersect(visible, lessPadding(n));
    eachShown(n, [&](const ViewNode& c) { lazyWalk(c, inner, out); });
}

struct ScrollSearch {
    uint64_t target;
    bool itemMode;
    bool hasScope;
    uint64_t scopeId;
    std::vector<uint64_t> scrolls;

    std::optional<Rect> visit(const ViewNode& n, bool inside) {
        if (n.hidden) return std::nullopt;
        if (!inside && hasScope && n.explicitId && *n.explicitId == scopeId) {
            inside = true;
            if (*n.explicitId == target && !itemMode) return n.layout.frame;
        } else if (inside && !itemMode && n.explicitId && *n.explicitId == target) {
            return n.layout.frame;
        }
        if (inside && itemMode && n.kind == ViewKind::LazyStack) {
            const auto* p = n.as<LazyStackPayload>();
            if (p && static_cast<uint64_t>(p->count) > target) {
                Rect inner = lessPadding(n);
                double along = static_cast<double>(target) * p->extent;
                if (p->horizontal) return Rect{inner.x + along, inner.y, p->extent, inner.height};
                return Rect{inner.x, inner.y + along, inner.width, p->extent};
            }
        }
        bool pushed = n.kind == ViewKind::Scroll;
        if (pushed) scrolls.push_back(n.key);
        auto [first, end] = ui_shown_children(n);
        for (size_t i = first; i < end; ++i)
            if (std::optional<Rect> r = visit(n.children[i], inside)) return r;
        if (pushed) scrolls.pop_back();
        return std::nullopt;
    }
};

void collectTexts(const ViewNode& n, std::vector<rt::Str>& out) {
    if (n.hidden) return;
    if (n.extras && n.extras->accessibilityLabel) {
        out.push_back(*n.extras->accessibilityLabel);
        return;
    }
    if (const auto* t = n.as<TextPayload>(); t && n.kind == ViewKind::Text) out.push_back(t->text);
    if (const auto* b = n.as<ButtonPayload>()) out.push_back(b->title);
    if (const auto* t = n.as<TogglePayload>()) out.push_back(t->label);
    if (const auto* i = n.as<IconPayload>(); i && i->hasName)
        out.push_back(rt::Str(ui_humanized_icon_name(i->name.view())));
    if (const auto* r = n.as<RibbonButtonPayload>()) out.push_back(r->title);
    eachShown(n, [&](const ViewNode& c) { collectTexts(c, out); });
}

} // namespace

LazyWindows ui_lazy_windows(const ViewNode& root, const Rect& visible) {
    LazyWindows out;
    lazyWalk(root, visible, out);
    return out;
}

std::optional<ScrollTarget> ui_scroll_to_id(const ViewNode& root, uint64_t target, bool itemMode,
                                            bool hasScope, uint64_t scopeId, bool insideScope) {
    ScrollSearch search{target, itemMode, hasScope, scopeId, {}};
    std::optional<Rect> r = search.visit(root, insideScope);
    if (!r) return std::nullopt;
    return ScrollTarget{*r, std::move(search.scrolls)};
}

std::vector<const ViewNode*> ui_find_by_role(const ViewNode& root, std::string_view role) {
    std::vector<const ViewNode*> out;
    auto matches = [&](const ViewNode& n) {
        switch (n.kind) {
        case ViewKind::Text:
            return role == "text";
        case ViewKind::Button:
            return role == "button";
        case ViewKind::TextField:
            return role == "field";
        case ViewKind::Toggle:
            return role == "toggle";
        case ViewKind::CodeEditor:
            return role == "editor";
        case ViewKind::Slider:
            return role == "slider";
        case ViewKind::Stepper:
            return role == "stepper";
        case ViewKind::ColorPicker:
            return role == "colorpicker";
        default:
            return false;
        }
    };
    auto visit = [&](const ViewNode& n) {
        if (matches(n)) out.push_back(&n);
        return true;
    };
    walk(root, false, visit);
    return out;
}

std::string ui_humanized_icon_name(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') {
            if (i > 0) out += ' ';
            c = static_cast<char>(c - 'A' + 'a');
        }
        out += c;
    }
    return out;
}

std::vector<rt::Str> ui_collect_texts(const ViewNode& root) {
    std::vector<rt::Str> out;
    collectTexts(root, out);
    return out;
}

std::vector<WebViewRef> ui_collect_webviews(const ViewNode& root) {
    std::vector<WebViewRef> out;
    auto visit = [&](const ViewNode& n) {
        if (n.kind == ViewKind::WebView) out.push_back({&n, n.layout.frame});
        return true;
    };
    walk(root, false, visit);
    return out;
}

const ViewNode* ui_find_node(const ViewNode& root, uint64_t key) {
    if (root.key == key) return &root;
    for (const ViewNode& c : root.children)
        if (const ViewNode* f = ui_find_node(c, key)) return f;
    return nullptr;
}

ViewNode* ui_find_node(ViewNode& root, uint64_t key) {
    return const_cast<ViewNode*>(ui_find_node(static_cast<const ViewNode&>(root), key));
}

} // namespace ui
