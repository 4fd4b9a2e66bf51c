// Event handlers: attaching closures to views, the shortcut text of views, and the dispatch that finds
// the view an event goes to and calls its closure.
#include "ui/input/events.hpp"

#include "ui/view/builder_internal.hpp"
#include "ui/host/host.hpp"
#include "ui/view/mod.hpp"
#include "ui/view/tree.hpp"

#include <string>

using namespace ui;

namespace ui {

namespace {

bool effectivelyDisabled(const ViewNode& n) {
    return n.disabled || n.style.disabled;
}

// Pre-order over the shown children, skipping hidden and effectively disabled views with their
// subtrees; the first node the predicate accepts.
template <class F> const ViewNode* firstEnabled(const ViewNode& node, F& accept) {
    if (node.hidden || effectivelyDisabled(node)) return nullptr;
    if (accept(node)) return &node;
    auto [first, end] = ui_shown_children(node);
    for (size_t i = first; i < end; ++i)
        if (const ViewNode* found = firstEnabled(node.children[i], accept)) return found;
    return nullptr;
}

const ViewNode* findView(const ViewNode& node, const std::function<bool(const ViewNode&)>& predicate) {
    if (node.hidden || node.disabled) return nullptr;
    if (predicate(node)) return &node;
    for (const ViewNode& c : node.children)
        if (const ViewNode* found = findView(c, predicate)) return found;
    return nullptr;
}

const ViewNode* findTableRow(const ViewNode& node, uint64_t tableId, int64_t row) {
    if (node.kind == ViewKind::TableRow)
        if (const auto* p = node.as<TableRowPayload>(); p && p->tableId == tableId && p->row == row)
            return &node;
    for (const ViewNode& c : node.children)
        if (const ViewNode* found = findTableRow(c, tableId, row)) return found;
    return nullptr;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool isModifierKey(std::string_view key) {
    return key == "control" || key == "command" || key == "shift" || key == "alt";
}

rt::StringObject* freshString(std::string_view text) {
    return rt_string_from_bytes(text.data(), static_cast<int64_t>(text.size()));
}

// Calls the closure in `slot` of the view with this key; the copy keeps the closure alive while it
// runs, whatever the handler does to the tree.
template <class... A> bool sendTo(const ViewNode& root, uint64_t view, HandlerSlot slot, A... args) {
    const ViewNode* node = ui_find_enabled(root, view);
    if (!node) return false;
    const Closure* handler = node->handler(slot);
    if (!handler) return false;
    Closure call = *handler;
    call.call<void>(args...);
    return true;
}

bool marked(HostWindow& window, bool ran) {
    if (ran) window.needsFrame = true;
    return ran;
}

} // namespace

// ---- shortcuts ----

ShortcutBinding ui_parse_view_shortcut(std::string_view text) {
    std::string lower(rt::Str(text).lowercased().view());
    std::string_view rest = lower;
    bool shift = false, alt = false;
    for (;;) {
        if (startsWith(rest, "shift+") && rest.size() > 6) {
            rest.remove_prefix(6);
            shift = true;
        } else if (startsWith(rest, "alt+") && rest.size() > 4) {
            rest.remove_prefix(4);
            alt = true;
        } else {
            break;
        }
    }
    ShortcutBinding b;
    b.key = rt::Str(rest);
    b.flags[0] = 1;
    b.flags[1] = shift ? 1 : 0;
    b.flags[2] = alt ? 1 : 0;
    return b;
}

bool ui_shortcut_exact(const ShortcutBinding& binding, bool shift, bool alt) {
    return (binding.flags[1] != 0) == shift && (binding.flags[2] != 0) == alt;
}

bool ui_shortcut_fallback(const ShortcutBinding& binding, bool shift, bool alt) {
    bool shiftMet = binding.flags[1] == 0 || shift;
    bool altMet = alt || binding.flags[2] == 0;
    return shiftMet && altMet;
}

Closure ui_find_shortcut(const ViewNode& root, std::string_view key, bool shift, bool alt) {
    const ShortcutBinding* exact = nullptr;
    const ShortcutBinding* fallback = nullptr;
    auto accept = [&](const ViewNode& n) {
        if (!n.extras) return false;
        for (const ShortcutBinding& b : n.extras->shortcuts) {
            if (b.key.view() != key || !b.action) continue;
            if (ui_shortcut_exact(b, shift, alt)) {
                exact = &b;
                return true;
            }
            if (!fallback && ui_shortcut_fallback(b, shift, alt)) fallback = &b;
        }
        return false;
    };
    firstEnabled(root, accept);
    if (exact) return exact->action;
    if (fallback) return fallback->action;
    return Closure();
}

bool ui_dispatch_shortcut(const ViewNode& root, std::string_view key, bool shift, bool alt) {
    Closure action = ui_find_shortcut(root, key, shift, alt);
    if (!action) return false;
    action.call<void>();
    return true;
}

bool ui_dispatch_shortcut(HostWindow& window, std::string_view key, bool shift, bool alt) {
    return marked(window, ui_dispatch_shortcut(window.tree.root, key, shift, alt));
}

// ---- finding views ----

const ViewNode* ui_find_view(const ViewNode& root, const std::function<bool(const ViewNode&)>& predicate) {
    return findView(root, predicate);
}

const ViewNode* ui_find_table_row(const ViewNode& root, uint64_t tableId, int64_t row) {
    return findTableRow(root, tableId, row);
}

const ViewNode* ui_find_enabled(const ViewNode& root, uint64_t key) {
    auto accept = [key](const ViewNode& n) { return n.key == key; };
    return firstEnabled(root, accept);
}

// ---- keys ----

const ViewNode* ui_key_target(const ViewNode& root, std::optional<uint64_t> keyFocus) {
    if (keyFocus) {
        const ViewNode* focused = ui_find_enabled(root, *keyFocus);
        if (focused && focused->handler(kOnKey)) return focused;
    }
    auto accept = [](const ViewNode& n) { return n.handler(kOnKey) != nullptr; };
    return firstEnabled(root, accept);
}

bool ui_dispatch_key(const ViewNode& root, std::optional<uint64_t> keyFocus, std::string_view key,
                     std::string_view text, KeyModifiers modifiers, bool repeat, bool released) {
    const ViewNode* target = ui_key_target(root, keyFocus);
    if (!target) return false;
    // Releases and bare modifier presses are noise to most views; only those that ask get them.
    if ((released || isModifierKey(key)) && !target->extras->rawKeys) return false;
    KeyEvent event{rt::Str(key), rt::Str(text), modifiers, repeat, released};
    Closure call = *target->handler(kOnKey);
    call.call<void>(&event);
    return true;
}

bool ui_dispatch_key(HostWindow& window, std::optional<uint64_t> keyFocus, std::string_view key,
                     std::string_view text, KeyModifiers modifiers, bool repeat, bool released) {
    return marked(window,
                  ui_dispatch_key(window.tree.root, keyFocus, key, text, modifiers, repeat, released));
}

// ---- calling a view's handler ----

bool ui_send_tap(const ViewNode& root, uint64_t view) {
    return sendTo(root, view, kOnTap);
}

bool ui_send_drag(const ViewNode& root, uint64_t view, double dx, double dy) {
    return sendTo(root, view, kOnDrag, dx, dy);
}

bool ui_send_submit(const ViewNode& root, uint64_t view) {
    return sendTo(root, view, kOnSubmit);
}

bool ui_send_pointer(const ViewNode& root, uint64_t view, PointerEvent& event) {
    return sendTo(root, view, kOnPointer, &event);
}

bool ui_send_tap(HostWindow& window, uint64_t view) {
    return marked(window, ui_send_tap(window.tree.root, view));
}

bool ui_send_drag(HostWindow& window, uint64_t view, double dx, double dy) {
    return marked(window, ui_send_drag(window.tree.root, view, dx, dy));
}

bool ui_send_submit(HostWindow& window, uint64_t view) {
    const ViewNode* node = ui_find_enabled(window.tree.root, view);
    if (!node || !node->handler(kOnSubmit)) return false;
    // A one-line field gives up the text focus before its submit handler runs.
    const auto* field = node->as<FieldPayload>();
    if (node->kind == ViewKind::TextField && field && field->lines <= 1 && window.textFocus == view)
        window.textFocus = 0;
    window.needsFrame = true;
    return ui_send_submit(window.tree.root, view);
}

bool ui_send_pointer(HostWindow& window, uint64_t view, PointerEvent& event) {
    return marked(window, ui_send_pointer(window.tree.root, view, event));
}

bool ui_send_drop(const ViewNode& root, std::string_view path) {
    auto accept = [](const ViewNode& n) { return n.handler(kOnDrop) != nullptr; };
    const ViewNode* target = firstEnabled(root, accept);
    if (!target) return false;
    Closure call = *target->handler(kOnDrop);
    call.call<void>(freshString(path));
    return true;
}

bool ui_send_typed_key(const ViewNode& root, std::string_view keyOrText) {
    auto accept = [](const ViewNode& n) { return n.handler(kOnExtra) != nullptr; };
    const ViewNode* target = firstEnabled(root, accept);
    if (!target) return false;
    Closure call = *target->handler(kOnExtra);
    call.call<void>(freshString(keyOrText));
    return true;
}

bool ui_send_open_files(const ViewNode& root, std::vector<rt::Str>& queue) {
    if (queue.empty() || root.hidden || root.disabled) return false;
    const ViewNode* target = root.handler(kOnOpenFile) ? &root : ui_find_view(root, [](const ViewNode& n) {
        return n.handler(kOnOpenFile);
    });
    if (!target) return false;
    Closure call = *target->handler(kOnOpenFile);
    std::vector<rt::Str> paths = std::move(queue);
    queue.clear();
    for (const rt::Str& path : paths)
        call.call<void>(freshString(path.view()));
    return true;
}

} // namespace ui

// ---- attaching ----

namespace {

void attach(HandlerSlot slot, UiInvoke invoke, rt::RecordObject* closure) {
    Closure c = Closure::adopt(invoke, closure);
    if (!ui_building()) return;
    ui_set_handler(slot, std::move(c));
}

} // namespace

extern "C" {

void ui_on_tap(UiInvoke invoke, rt::RecordObject* closure) {
    attach(kOnTap, invoke, closure);
}
void ui_on_drag(UiInvoke invoke, rt::RecordObject* closure) {
    attach(kOnDrag, invoke, closure);
}
void ui_on_appear(UiInvoke invoke, rt::RecordObject* closure) {
    attach(kOnAppear, invoke, closure);
}
void ui_on_submit(UiInvoke invoke, rt::RecordObject* closure) {
    attach(kOnSubmit, invoke, closure);
}
void ui_on_pointer(UiInvoke invoke, rt::RecordObject* closure) {
    attach(kOnPointer, invoke, closure);
}
void ui_on_drop(UiInvoke invoke, rt::RecordObject* closure) {
    attach(kOnDrop, invoke, closure);
}
void ui_on_size(UiInvoke invoke, rt::RecordObject* closure) {
    attach(kOnSize, invoke, closure);
}
void ui_on_open_file(UiInvoke invoke, rt::RecordObject* closure) {
    attach(kOnOpenFile, invoke, closure);
}
void ui_on_close(UiInvoke invoke, rt::RecordObject* closure) {
    attach(kOnClose, invoke, closure);
}

void ui_on_key(UiInvoke invoke, rt::RecordObject* closure, uint8_t rawKeys) {
    Closure c = Closure::adopt(invoke, closure);
    if (!ui_building()) return;
    ViewNode* v = ui_last_view();
    if (!v) return;
    v->ext().handlers[kOnKey] = std::move(c);
    v->ext().rawKeys = rawKeys != 0;
}

void ui_shortcut(const rt::StringObject* key, UiInvoke invoke, rt::RecordObject* closure) {
    Closure c = Closure::adopt(invoke, closure);
    if (!ui_building()) return;
    ViewNode* v = ui_last_view();
    if (!v || !c) return;
    ShortcutBinding binding = ui_parse_view_shortcut(ui::detail::borrowText(key).view());
    binding.action = std::move(c);
    v->ext().shortcuts.push_back(std::move(binding));
}

} // extern "C"
