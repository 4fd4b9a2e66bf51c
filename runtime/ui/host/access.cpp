// The accessibility list of a window, built from its laid-out view tree, the update the platform
// bridge is sent, and the queue of actions coming back from assistive technology.
#include "ui/host/access.hpp"

#include "ui/input/input_keys.hpp"
#include "ui/view/layout.hpp"
#include "ui/view/mod.hpp"
#include "ui/view/table.hpp"
#include "ui/view/tree.hpp"

#include <atomic>
#include <bit>
#include <cmath>
#include <mutex>

namespace ui {

namespace {

// Code editors can hold whole files; assistive technology gets the start of the text only.
constexpr size_t kEditorValueChars = 20000;

// The first `limit` characters of a UTF-8 text.
std::string_view prefixChars(std::string_view text, size_t limit) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (count == limit) return text.substr(0, i);
        ++count;
    }
    return text;
}

const rt::Str* label(const ViewNode& n) {
    return n.extras && n.extras->accessibilityLabel ? &*n.extras->accessibilityLabel : nullptr;
}

const rt::Str* helpText(const ViewNode& n) {
    return n.extras && n.extras->helpText ? &*n.extras->helpText : nullptr;
}

// The accessibility label, else the help text, else the default.
rt::Str nameWithDefault(const ViewNode& n, const rt::Str& fallback = {}) {
    if (const rt::Str* l = label(n)) return *l;
    if (const rt::Str* h = helpText(n)) return *h;
    return fallback;
}

bool flagAt(const Closure& binding) {
    const auto* v = static_cast<const bool*>(binding.address());
    return v && *v;
}

void collectTexts(const ViewNode& n, std::vector<std::string_view>& primary,
                  std::vector<std::string>& secondary) {
    if (n.hidden) return;
    if (const rt::Str* l = label(n)) {
        primary.push_back(l->view());
        return;
    }
    if (const auto* t = n.as<TextPayload>(); t && n.kind == ViewKind::Text) primary.push_back(t->text.view());
    if (const auto* b = n.as<ButtonPayload>()) primary.push_back(b->title.view());
    if (const auto* t = n.as<TogglePayload>()) primary.push_back(t->label.view());
    if (const auto* r = n.as<RibbonButtonPayload>()) primary.push_back(r->title.view());
    if (const auto* i = n.as<IconPayload>(); i && i->hasName)
        secondary.push_back(ui_humanized_icon_name(i->name.view()));
    auto [first, end] = ui_shown_children(n);
    for (size_t i = first; i < end; ++i)
        collectTexts(n.children[i], primary, secondary);
}

template <class T> std::string joined(const std::vector<T>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += ' ';
        out += parts[i];
    }
    return out;
}

size_t append(std::vector<AccessNode>& list, size_t parentIndex, AccessNode node) {
    list[parentIndex].children.push_back(node.id);
    list.push_back(std::move(node));
    return list.size() - 1;
}

void addShownChildren(const ViewNode& view, size_t parentIndex, std::vector<AccessNode>& list) {
    auto [first, end] = ui_shown_children(view);
    for (size_t i = first; i < end; ++i)
        ui_access_add_view(view.children[i], parentIndex, list);
}

AccessNode nodeOf(const ViewNode& v, AccessRole role) {
    AccessNode a;
    a.id = v.key;
    a.role = role;
    a.bounds = v.layout.frame;
    a.disabled = v.style.disabled != 0;
    return a;
}

// A view that shows nothing of its own: transparent, unless it can be tapped, when it reads as
// one button named by what it contains.
void addContainer(const ViewNode& v, size_t parentIndex, std::vector<AccessNode>& list) {
    if (!v.handler(kOnTap)) {
        addShownChildren(v, parentIndex, list);
        return;
    }
    AccessNode a = nodeOf(v, AccessRole::Button);
    a.actionable = true;
    if (const rt::Str* l = label(v))
        a.name = *l;
    else if (std::string text = ui_access_joined_text({&v, 1}); !text.empty())
        a.name = rt::Str(text);
    else if (const rt::Str* h = helpText(v))
        a.name = *h;
    append(list, parentIndex, std::move(a));
}

void addTabs(const ViewNode& v, size_t index, std::vector<AccessNode>& list) {
    size_t count = std::min(v.layout.tabs.size(), v.children.size());
    size_t selected = ui_tab_view_selected(v);
    for (size_t i = 0; i < count; ++i) {
        const ViewNode& c = v.children[i];
        AccessNode tab;
        tab.id = ui_access_tab_id(v.key, i);
        tab.role = AccessRole::Tab;
        if (c.extras && c.extras->tabLabel) tab.name = *c.extras->tabLabel;
        tab.bounds = v.layout.tabs[i].button;
        tab.disabled = list[index].disabled;
        tab.actionable = true;
        tab.state = i == selected ? 1 : 0;
        append(list, index, std::move(tab));
    }
}

void addOptions(const ViewNode& v, size_t index, std::vector<AccessNode>& list) {
    const auto* p = v.as<PickerPayload>();
    void* current = p ? p->selection.address() : nullptr;
    size_t count = std::min(v.layout.hitRects.size(), v.children.size());
    for (size_t i = 0; i < count; ++i) {
        const ViewNode& c = v.children[i];
        const HitRect& r = v.layout.hitRects[i];
        AccessNode option;
        option.id = c.key;
        option.role = AccessRole::Option;
        option.name = rt::Str(ui_access_joined_text({&c, 1}));
        option.bounds = Rect{r.x, r.y, r.width, r.height};
        option.disabled = list[index].disabled;
        option.actionable = true;
        option.state = current && c.extras && c.extras->tag.matches(current) ? 1 : 0;
        append(list, index, std::move(option));
    }
}

// The views of a window under its window node. A secondary window's tree starts at the Window view
// that declares it: that view is the window node itself, not a window nested in it.
void addWindowRoot(const ViewNode& root, std::vector<AccessNode>& list) {
    if (root.kind == ViewKind::Window) {
        if (!root.hidden) addShownChildren(root, 0, list);
        return;
    }
    ui_access_add_view(root, 0, list);
}

} // namespace

uint64_t ui_access_tab_id(uint64_t tabViewId, size_t index) {
    return (31413 + static_cast<uint64_t>(index)) ^ std::rotl(tabViewId, 17);
}

std::string ui_access_joined_text(std::span<const ViewNode> views) {
    std::vector<std::string_view> primary;
    std::vector<std::string> secondary;
    for (const ViewNode& v : views)
        collectTexts(v, primary, secondary);
    return primary.empty() ? joined(secondary) : joined(primary);
}

void ui_access_add_view(const ViewNode& v, size_t parentIndex, std::vector<AccessNode>& list) {
    if (v.hidden) return;
    switch (v.kind) {
    case ViewKind::Divider:
    case ViewKind::Spacer:
    case ViewKind::MenuList:
    case ViewKind::Window: // a window of its own, with its own tree
        return;
    default:
        break;
    }
    bool tappable = v.handler(kOnTap) != nullptr;
    AccessNode a;
    // What follows the node: 0 no children, 1 its shown children under it, 2 its shown children
    // beside it (under the parent), 3 tabs, 4 options.
    int children = 1;
    switch (v.kind) {
    case ViewKind::Text: {
        if (tappable) return addContainer(v, parentIndex, list);
        a = nodeOf(v, AccessRole::Text);
        if (const auto* p = v.as<TextPayload>()) a.value = p->text;
        if (const rt::Str* l = label(v)) a.name = *l;
        break;
    }
    case ViewKind::Button: {
        a = nodeOf(v, AccessRole::Button);
        const auto* p = v.as<ButtonPayload>();
        a.name = nameWithDefault(v, p ? p->title : rt::Str());
        a.actionable = true;
        break;
    }
    case ViewKind::TextField: {
        const auto* p = v.as<FieldPayload>();
        bool secure = p && p->secure;
        a = nodeOf(v, secure               ? AccessRole::Secret
                      : p && p->lines >= 2 ? AccessRole::Editor
                                           : AccessRole::TextField);
        // A password's text never leaves the field.
        if (p && !secure) a.value = ui_binding_text(p->binding);
        a.name = nameWithDefault(v, p ? p->placeholder : rt::Str());
        a.actionable = true;
        break;
    }
    case ViewKind::Toggle: {
        a = nodeOf(v, AccessRole::Switch);
        const auto* p = v.as<TogglePayload>();
        a.state = p && flagAt(p->binding) ? 1 : 0;
        a.name = nameWithDefault(v, p ? p->label : rt::Str());
        a.actionable = true;
        break;
    }
    case ViewKind::CodeEditor: {
        a = nodeOf(v, AccessRole::Editor);
        if (const auto* p = v.as<EditorPayload>()) {
            rt::Str text = ui_binding_text(p->binding);
            std::string_view cut = prefixChars(text.view(), kEditorValueChars);
            a.value = cut.size() == text.view().size() ? text : rt::Str(cut);
        }
        a.name = nameWithDefault(v, rt::Str("Code"));
        a.actionable = true;
        break;
    }
    case ViewKind::TabView:
        a = nodeOf(v, AccessRole::Tabs);
        a.name = nameWithDefault(v);
        children = 3;
        break;
    case ViewKind::RichTextEditor:
        a = nodeOf(v, AccessRole::Editor);
        if (std::optional<RichText> doc = ui_rich_document_of(v)) a.value = doc->text;
        if (const rt::Str* l = label(v)) a.name = *l;
        a.actionable = true;
        break;
    case ViewKind::Icon: {
        const auto* p = v.as<IconPayload>();
        rt::Str name = nameWithDefault(v);
        if (name.empty() && p && p->hasName) name = rt::Str(ui_humanized_icon_name(p->name.view()));
        if (name.empty() || tappable) return addContainer(v, parentIndex, list);
        a = nodeOf(v, AccessRole::Image);
        a.name = name;
        break;
    }
    case ViewKind::Picker:
        a = nodeOf(v, AccessRole::Options);
        a.name = nameWithDefault(v);
        children = 4;
        break;
    case ViewKind::Scroll:
        a = nodeOf(v, AccessRole::Scroll);
        a.name = nameWithDefault(v);
        break;
    case ViewKind::Markdown:
        a = nodeOf(v, AccessRole::Document);
        if (const auto* p = v.as<MarkdownPayload>()) a.value = p->markdown;
        a.name = nameWithDefault(v);
        break;
    case ViewKind::Image:
        if (tappable) return addContainer(v, parentIndex, list);
        a = nodeOf(v, AccessRole::Image);
        a.name = nameWithDefault(v, rt::Str("Picture"));
        break;
    case ViewKind::Canvas:
        a = nodeOf(v, AccessRole::Canvas);
        a.name = nameWithDefault(v, rt::Str("Drawing"));
        break;
    case ViewKind::Scene3D:
        a = nodeOf(v, AccessRole::Canvas);
        a.name = nameWithDefault(v, rt::Str("3D scene"));
        break;
    case ViewKind::Table: {
        const auto* p = v.as<TablePayload>();
        a = nodeOf(v, p && p->model && p->model->tree ? AccessRole::Tree : AccessRole::Table);
        a.name = nameWithDefault(v);
        break;
    }
    case ViewKind::TableRow: {
        const auto* p = v.as<TableRowPayload>();
        a = nodeOf(v, p && p->tree ? AccessRole::TreeItem : AccessRole::Row);
        a.name = rt::Str(ui_access_joined_text(v.children));
        a.state = p && p->selected ? 1 : 0;
        a.actionable = true;
        break;
    }
    case ViewKind::Slider: {
        a = nodeOf(v, AccessRole::Slider);
        if (const auto* p = v.as<SliderPayload>()) {
            const auto* value = static_cast<const double*>(p->binding.address());
            a.hasNumericValue = true;
            a.numericValue = value ? *value : 0;
            a.minValue = p->minimum;
            a.maxValue = p->maximum;
            a.step = p->step;
        }
        a.name = nameWithDefault(v);
        break;
    }
    case ViewKind::Stepper: {
        a = nodeOf(v, AccessRole::Stepper);
        if (const auto* p = v.as<StepperPayload>()) {
            a.hasNumericValue = true;
            if (p->integer) {
                const auto* value = static_cast<const int64_t*>(p->binding.address());
                a.numericValue = value ? static_cast<double>(*value) : 0;
            } else {
                const auto* value = static_cast<const double*>(p->binding.address());
                a.numericValue = value ? *value : 0;
            }
            a.minValue = p->lower;
            a.maxValue = p->upper;
            a.step = p->step;
        }
        a.name = nameWithDefault(v);
        break;
    }
    case ViewKind::ColorPicker:
        a = nodeOf(v, AccessRole::ColorWell);
        a.name = nameWithDefault(v, rt::Str("Color"));
        a.actionable = true;
        break;
    case ViewKind::DisclosureGroup: {
        a = nodeOf(v, AccessRole::Button);
        const auto* p = v.as<DisclosurePayload>();
        a.state = p && flagAt(p->expanded) ? 1 : 0;
        a.name = nameWithDefault(v, p ? p->title : rt::Str());
        a.actionable = true;
        children = 2;
        break;
    }
    case ViewKind::RibbonButton: {
        const auto* p = v.as<RibbonButtonPayload>();
        bool toggle = p && p->form == RibbonForm::Toggle;
        a = nodeOf(v, toggle ? AccessRole::Switch : AccessRole::Button);
        if (toggle) a.state = flagAt(p->binding) ? 1 : 0;
        a.name = nameWithDefault(v, p ? p->title : rt::Str());
        a.actionable = true;
        break;
    }
    case ViewKind::StatusBar:
        a = nodeOf(v, AccessRole::StatusBar);
        a.name = nameWithDefault(v);
        break;
    default:
        return addContainer(v, parentIndex, list);
    }

    switch (a.role) {
    case AccessRole::Button:
    case AccessRole::TextField:
    case AccessRole::Secret:
    case AccessRole::Editor:
    case AccessRole::Tab:
    case AccessRole::Slider:
    case AccessRole::Stepper:
    case AccessRole::ColorWell:
        if (children != 2) children = 0;
        break;
    default:
        break;
    }
    size_t index = append(list, parentIndex, std::move(a));
    switch (children) {
    case 1:
        addShownChildren(v, index, list);
        break;
    case 2:
        addShownChildren(v, parentIndex, list);
        break;
    case 3:
        addTabs(v, index, list);
        addShownChildren(v, index, list);
        break;
    case 4:
        addOptions(v, index, list);
        break;
    default:
        break;
    }
}

AccessWindowNodes ui_access_window_nodes(const WindowView& window, std::string_view title) {
    AccessWindowNodes out;
    if (!window.hasTree) return out;
    AccessNode root;
    root.id = kAccessWindowId;
    root.name = rt::Str(title);
    root.bounds = Rect{0, 0, window.window.clientWidth, window.window.clientHeight};
    root.role = AccessRole::Window;
    out.nodes.push_back(std::move(root));
    addWindowRoot(window.window.tree.root, out.nodes);
    if (window.textFocus.focused) {
        out.hasFocus = true;
        out.focused = window.textFocus.key;
    } else if (window.controlFocus) {
        out.hasFocus = true;
        out.focused = *window.controlFocus;
    }
    return out;
}

void ui_access_view_records(const WindowView& window, std::vector<AccessRecord>& records) {
    if (records.empty()) return;
    std::vector<AccessNode> list(1);
    list[0].id = kAccessWindowId;
    addWindowRoot(window.window.tree.root, list);
    for (uint64_t child : list[0].children)
        records[0].children.push_back(child);
    for (size_t i = 1; i < list.size(); ++i) {
        AccessNode& a = list[i];
        AccessRecord r;
        r.identity = a.id;
        r.role = a.role;
        r.name = std::move(a.name);
        r.value = std::move(a.value);
        r.numeric = a.hasNumericValue;
        r.number = a.numericValue;
        r.minimum = a.minValue;
        r.maximum = a.maxValue;
        r.state = a.state;
        r.disabled = a.disabled;
        r.clickable = a.actionable;
        r.bounds = a.bounds;
        r.children = std::move(a.children);
        records.push_back(std::move(r));
    }
}

// ---- the bridge ----

std::string_view ui_access_bridge_role(AccessRole role) {
    static constexpr std::string_view names[] = {
        "window",
        "label",
        "button",
        "text input",
        "password input",
        "multi-line text input",
        "switch",
        "radio group",
        "radio button",
        "tab list",
        "tab",
        "slider",
        "spin button",
        "colour well",
        "image",
        "scroll view",
        "document",
        "canvas",
        "table",
        "row",
        "tree",
        "tree item",
        "status",
    };
    size_t i = static_cast<size_t>(role);
    return i < std::size(names) ? names[i] : "window";
}

AccessTreeUpdate ui_access_tree_update(const AccessWindowNodes& window, double scale) {
    AccessTreeUpdate update;
    bool focusFound = false;
    for (const AccessNode& a : window.nodes) {
        AccessBridgeNode b;
        b.id = a.id;
        b.role = ui_access_bridge_role(a.role);
        b.x0 = a.bounds.x;
        b.y0 = a.bounds.y;
        b.x1 = a.bounds.x + a.bounds.width;
        b.y1 = a.bounds.y + a.bounds.height;
        if (a.role == AccessRole::Window) b.scale = scale;
        b.label = std::string(a.name.view());
        b.value = std::string(a.value.view());
        b.children = a.children;
        b.disabled = a.disabled;
        if (a.state != 2) {
            b.attribute = a.role == AccessRole::Button ? AccessStateAttribute::Expanded
                          : a.role == AccessRole::Switch || a.role == AccessRole::Option
                              ? AccessStateAttribute::Toggled
                              : AccessStateAttribute::Selected;
            b.attributeOn = a.state == 1;
        }
        if (a.hasNumericValue) {
            b.numericValue = a.numericValue;
            if (std::isfinite(a.minValue)) b.minValue = a.minValue;
            if (std::isfinite(a.maxValue)) b.maxValue = a.maxValue;
            if (a.step > 0) b.step = a.step;
            b.actions |= kAccessIncrement | kAccessDecrement;
        }
        if (a.actionable) b.actions |= kAccessClick | kAccessFocus;
        if (window.hasFocus && a.id == window.focused) focusFound = true;
        update.nodes.push_back(std::move(b));
    }
    update.focus = focusFound ? window.focused : kAccessWindowId;
    return update;
}

namespace {
constinit const AccessBridgeOps* gBridge = nullptr;

// Shared with the bridge's threads.
struct RequestQueue {
    std::mutex lock;
    std::vector<AccessRequest> requests;
};
RequestQueue& requestQueue() {
    static RequestQueue* queue = new RequestQueue; // lives for the whole process
    return *queue;
}
constinit std::atomic<bool> gTreeRequested{false};
} // namespace

void ui_set_access_bridge(const AccessBridgeOps* bridge) {
    gBridge = bridge;
}

const AccessBridgeOps* ui_access_bridge() {
    return gBridge;
}

void ui_access_paint_update(WindowKey key, const WindowView& window, std::string_view title, double scale) {
    const AccessBridgeOps* bridge = gBridge;
    if (!bridge || !bridge->send || !bridge->wanted || !bridge->wanted(key)) return;
    bridge->send(key, ui_access_tree_update(ui_access_window_nodes(window, title), scale));
}

void ui_access_queue_action(WindowKey window, uint64_t target, uint8_t action) {
    RequestQueue& q = requestQueue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.requests.push_back({window, target, action});
    }
    ui_wake_loop();
}

void ui_access_note_tree_requested() {
    gTreeRequested.store(true);
    ui_wake_loop();
}

void ui_access_reset_requests() {
    RequestQueue& q = requestQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    q.requests.clear();
    gTreeRequested.store(false);
}

void ui_access_process(const AccessHostOps& host) {
    std::vector<AccessRequest> requests;
    {
        RequestQueue& q = requestQueue();
        std::lock_guard<std::mutex> guard(q.lock);
        requests.swap(q.requests);
    }
    for (const AccessRequest& r : requests) {
        const WindowView* window = host.makeCurrent ? host.makeCurrent(host.context, r.window) : nullptr;
        if (!window) continue;
        AccessWindowNodes nodes = ui_access_window_nodes(*window, "");
        const AccessNode* target = nullptr;
        for (const AccessNode& a : nodes.nodes)
            if (a.id == r.target) {
                target = &a;
                break;
            }
        if (!target) continue;
        switch (r.action) {
        case kAccessActionClick:
        case kAccessActionFocus:
            if (target->actionable && host.activateAt)
                host.activateAt(host.context, target->bounds.x + target->bounds.width / 2,
                                target->bounds.y + target->bounds.height / 2);
            break;
        case kAccessActionDecrement:
        case kAccessActionIncrement:
            if (host.stepView)
                host.stepView(host.context, target->id, r.action == kAccessActionIncrement ? 1 : -1);
            break;
        default:
            break;
        }
        if (host.markForFrame) host.markForFrame(host.context);
    }
    bool asked = gTreeRequested.exchange(false);
    if ((!requests.empty() || asked) && host.redrawAll) host.redrawAll(host.context);
}

} // namespace ui
