// The accessibility adapter of the GTK shell: every window's drawing area exposes the window's
// accessibility tree to ATK (and through it to AT-SPI), built from the updates that the window's
// paint sends (AccessBridgeOps). Actions that assistive technology asks for are only queued
// (ui_access_queue_action); the UI thread performs them at its next idle step.
//
// The tree is made only for windows whose accessible was asked for: until an assistive client
// looks, no update is built.
#include "ui/host/access.hpp"
#include "ui/linux/gtk_internal.hpp"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace ui {

namespace {

struct WindowAccess;

struct NodeAccessible {
    AtkObject parent;
    WindowAccess* owner;
    uint64_t id;
};
struct NodeAccessibleClass {
    AtkObjectClass parent;
};

struct AreaAccessible {
    GtkWidgetAccessible parent;
    WindowAccess* access;
};
struct AreaAccessibleClass {
    GtkWidgetAccessibleClass parent;
};

// What ATK sees of one window: the last update and the objects made for its nodes so far.
struct WindowAccess {
    WindowKey key = 0;
    AtkObject* area = nullptr; // the drawing area's accessible (it owns this record)
    AccessTreeUpdate tree;
    std::unordered_map<uint64_t, size_t> index;       // node id -> position in tree.nodes
    std::unordered_map<uint64_t, uint64_t> parents;   // node id -> parent id
    std::unordered_map<uint64_t, AtkObject*> objects; // one reference each
};

std::unordered_map<WindowKey, WindowAccess*>& registry() {
    static auto* windows = new std::unordered_map<WindowKey, WindowAccess*>();
    return *windows;
}

GType nodeType();

const AccessBridgeNode* nodeOf(const WindowAccess* a, uint64_t id) {
    if (!a) return nullptr;
    auto it = a->index.find(id);
    return it == a->index.end() ? nullptr : &a->tree.nodes[it->second];
}

AtkObject* objectOf(WindowAccess* a, uint64_t id);

AtkObject* parentObject(WindowAccess* a, uint64_t id) {
    auto it = a->parents.find(id);
    if (it == a->parents.end() || it->second == a->tree.root) return a->area;
    return objectOf(a, it->second);
}

// The object of a node (made on first use); the area's accessible for the window node.
AtkObject* objectOf(WindowAccess* a, uint64_t id) {
    if (id == a->tree.root) return a->area;
    if (auto it = a->objects.find(id); it != a->objects.end()) return it->second;
    if (!nodeOf(a, id)) return nullptr;
    auto* node = static_cast<NodeAccessible*>(g_object_new(nodeType(), nullptr));
    node->owner = a;
    node->id = id;
    AtkObject* object = ATK_OBJECT(node);
    a->objects[id] = object;
    atk_object_set_parent(object, parentObject(a, id));
    return object;
}

AtkRole roleOf(std::string_view role) {
    static const std::pair<std::string_view, AtkRole> kRoles[] = {
        {"window", ATK_ROLE_PANEL},
        {"label", ATK_ROLE_LABEL},
        {"button", ATK_ROLE_PUSH_BUTTON},
        {"text input", ATK_ROLE_ENTRY},
        {"password input", ATK_ROLE_PASSWORD_TEXT},
        {"multi-line text input", ATK_ROLE_ENTRY},
        {"switch", ATK_ROLE_TOGGLE_BUTTON},
        {"radio group", ATK_ROLE_GROUPING},
        {"radio button", ATK_ROLE_RADIO_BUTTON},
        {"tab list", ATK_ROLE_PAGE_TAB_LIST},
        {"tab", ATK_ROLE_PAGE_TAB},
        {"slider", ATK_ROLE_SLIDER},
        {"spin button", ATK_ROLE_SPIN_BUTTON},
        {"colour well", ATK_ROLE_COLOR_CHOOSER},
        {"image", ATK_ROLE_IMAGE},
        {"scroll view", ATK_ROLE_SCROLL_PANE},
        {"document", ATK_ROLE_DOCUMENT_FRAME},
        {"canvas", ATK_ROLE_CANVAS},
        {"table", ATK_ROLE_TABLE},
        {"row", ATK_ROLE_TABLE_ROW},
        {"tree", ATK_ROLE_TREE},
        {"tree item", ATK_ROLE_TREE_ITEM},
        {"status", ATK_ROLE_STATUSBAR},
    };
    for (const auto& [name, atk] : kRoles)
        if (name == role) return atk;
    return ATK_ROLE_UNKNOWN;
}

// ---- the node objects ----

NodeAccessible* asNode(gpointer p) {
    return reinterpret_cast<NodeAccessible*>(p);
}

const AccessBridgeNode* nodeOfObject(gpointer p) {
    NodeAccessible* n = asNode(p);
    return nodeOf(n->owner, n->id);
}

// A text's words are its value; screen readers read a label by its name.
const gchar* nodeName(AtkObject* object) {
    const AccessBridgeNode* n = nodeOfObject(object);
    if (!n) return "";
    return n->label.empty() && n->role == "label" ? n->value.c_str() : n->label.c_str();
}

const gchar* nodeDescription(AtkObject* object) {
    const AccessBridgeNode* n = nodeOfObject(object);
    return n ? n->value.c_str() : "";
}

AtkRole nodeRole(AtkObject* object) {
    const AccessBridgeNode* n = nodeOfObject(object);
    return n ? roleOf(n->role) : ATK_ROLE_UNKNOWN;
}

gint nodeChildCount(AtkObject* object) {
    const AccessBridgeNode* n = nodeOfObject(object);
    return n ? static_cast<gint>(n->children.size()) : 0;
}

AtkObject* nodeChild(AtkObject* object, gint i) {
    const AccessBridgeNode* n = nodeOfObject(object);
    if (!n || i < 0 || static_cast<size_t>(i) >= n->children.size()) return nullptr;
    AtkObject* child = objectOf(asNode(object)->owner, n->children[static_cast<size_t>(i)]);
    return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

gint nodeIndexInParent(AtkObject* object) {
    NodeAccessible* node = asNode(object);
    if (!node->owner) return -1;
    auto it = node->owner->parents.find(node->id);
    if (it == node->owner->parents.end()) return -1;
    const AccessBridgeNode* parent = nodeOf(node->owner, it->second);
    if (!parent) return -1;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i] == node->id) return static_cast<gint>(i);
    return -1;
}

AtkStateSet* nodeStates(AtkObject* object) {
    AtkStateSet* set = atk_state_set_new();
    const AccessBridgeNode* n = nodeOfObject(object);
    if (!n) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    atk_state_set_add_state(set, ATK_STATE_VISIBLE);
    atk_state_set_add_state(set, ATK_STATE_SHOWING);
    if (!n->disabled) {
        atk_state_set_add_state(set, ATK_STATE_ENABLED);
        atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
    }
    if (n->actions & kAccessFocus) atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
    if (asNode(object)->owner->tree.focus == n->id) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
    if (n->role == "multi-line text input") atk_state_set_add_state(set, ATK_STATE_MULTI_LINE);
    switch (n->attribute) {
    case AccessStateAttribute::Selected:
        atk_state_set_add_state(set, ATK_STATE_SELECTABLE);
        if (n->attributeOn) atk_state_set_add_state(set, ATK_STATE_SELECTED);
        break;
    case AccessStateAttribute::Toggled:
        atk_state_set_add_state(set, ATK_STATE_CHECKABLE);
        if (n->attributeOn) atk_state_set_add_state(set, ATK_STATE_CHECKED);
        break;
    case AccessStateAttribute::Expanded:
        atk_state_set_add_state(set, ATK_STATE_EXPANDABLE);
        if (n->attributeOn) atk_state_set_add_state(set, ATK_STATE_EXPANDED);
        break;
    case AccessStateAttribute::None:
        break;
    }
    return set;
}

// Component: the node's rectangle, in the window or on the screen.
void nodeExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType type) {
    *x = *y = *width = *height = 0;
    const AccessBridgeNode* n = nodeOfObject(component);
    WindowAccess* a = asNode(component)->owner;
    if (!n || !a || !a->area) return;
    double ox = 0, oy = 0;
    GtkWidget* area = gtk_accessible_get_widget(GTK_ACCESSIBLE(a->area));
    if (area && type == ATK_XY_SCREEN)
        if (GdkWindow* window = gtk_widget_get_window(area)) {
            gint sx = 0, sy = 0;
            gdk_window_get_origin(window, &sx, &sy);
            ox = sx;
            oy = sy;
        }
    *x = static_cast<gint>(std::lround(n->x0 + ox));
    *y = static_cast<gint>(std::lround(n->y0 + oy));
    *width = static_cast<gint>(std::lround(n->x1 - n->x0));
    *height = static_cast<gint>(std::lround(n->y1 - n->y0));
}

gboolean nodeGrabFocus(AtkComponent* component) {
    const AccessBridgeNode* n = nodeOfObject(component);
    if (!n || !(n->actions & kAccessFocus)) return FALSE;
    ui_access_queue_action(asNode(component)->owner->key, n->id, kAccessActionFocus);
    return TRUE;
}

void componentInit(gpointer table, gpointer) {
    auto* iface = static_cast<AtkComponentIface*>(table);
    iface->get_extents = nodeExtents;
    iface->grab_focus = nodeGrabFocus;
}

// Actions: click, increment, decrement, as the node offers them.
struct ActionSlot {
    uint8_t bit;
    const char* name;
    uint8_t code;
};
constexpr ActionSlot kActions[] = {
    {kAccessClick, "click", kAccessActionClick},
    {kAccessIncrement, "increment", kAccessActionIncrement},
    {kAccessDecrement, "decrement", kAccessActionDecrement},
};

const ActionSlot* actionAt(const AccessBridgeNode* n, gint i) {
    if (!n || i < 0) return nullptr;
    for (const ActionSlot& slot : kActions)
        if (n->actions & slot.bit) {
            if (i == 0) return &slot;
            --i;
        }
    return nullptr;
}

gint actionCount(AtkAction* action) {
    const AccessBridgeNode* n = nodeOfObject(action);
    gint count = 0;
    for (const ActionSlot& slot : kActions)
        if (n && (n->actions & slot.bit)) ++count;
    return count;
}

const gchar* actionName(AtkAction* action, gint i) {
    const ActionSlot* slot = actionAt(nodeOfObject(action), i);
    return slot ? slot->name : nullptr;
}

gboolean actionDo(AtkAction* action, gint i) {
    const AccessBridgeNode* n = nodeOfObject(action);
    const ActionSlot* slot = actionAt(n, i);
    if (!slot) return FALSE;
    ui_access_queue_action(asNode(action)->owner->key, n->id, slot->code);
    return TRUE;
}

void actionInit(gpointer table, gpointer) {
    auto* iface = static_cast<AtkActionIface*>(table);
    iface->get_n_actions = actionCount;
    iface->get_name = actionName;
    iface->do_action = actionDo;
}

// Values of sliders and steppers; setting one steps towards it.
void setDouble(GValue* value, std::optional<double> number) {
    memset(value, 0, sizeof(GValue));
    g_value_init(value, G_TYPE_DOUBLE);
    g_value_set_double(value, number.value_or(0));
}

void valueCurrent(AtkValue* object, GValue* value) {
    const AccessBridgeNode* n = nodeOfObject(object);
    setDouble(value, n ? n->numericValue : std::nullopt);
}
void valueMinimum(AtkValue* object, GValue* value) {
    const AccessBridgeNode* n = nodeOfObject(object);
    setDouble(value, n ? n->minValue : std::nullopt);
}
void valueMaximum(AtkValue* object, GValue* value) {
    const AccessBridgeNode* n = nodeOfObject(object);
    setDouble(value, n ? n->maxValue : std::nullopt);
}
void valueIncrement(AtkValue* object, GValue* value) {
    const AccessBridgeNode* n = nodeOfObject(object);
    setDouble(value, n ? n->step : std::nullopt);
}

gboolean valueSet(AtkValue* object, const GValue* value) {
    const AccessBridgeNode* n = nodeOfObject(object);
    if (!n || !n->numericValue || !G_VALUE_HOLDS_DOUBLE(value)) return FALSE;
    double wanted = g_value_get_double(value);
    if (wanted == *n->numericValue) return TRUE;
    ui_access_queue_action(asNode(object)->owner->key, n->id,
                           wanted > *n->numericValue ? kAccessActionIncrement : kAccessActionDecrement);
    return TRUE;
}

void valueInit(gpointer table, gpointer) {
    auto* iface = static_cast<AtkValueIface*>(table);
    iface->get_current_value = valueCurrent;
    iface->get_minimum_value = valueMinimum;
    iface->get_maximum_value = valueMaximum;
    iface->get_minimum_increment = valueIncrement;
    iface->set_current_value = valueSet;
}

void nodeClassInit(gpointer klass, gpointer) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = nodeName;
    atk->get_description = nodeDescription;
    atk->get_role = nodeRole;
    atk->get_n_children = nodeChildCount;
    atk->ref_child = nodeChild;
    atk->get_index_in_parent = nodeIndexInParent;
    atk->ref_state_set = nodeStates;
}

GType nodeType() {
    static GType type = 0;
    if (type == 0) {
        type =
            g_type_register_static_simple(ATK_TYPE_OBJECT, "ZedNodeAccessible", sizeof(NodeAccessibleClass),
                                          nodeClassInit, sizeof(NodeAccessible), nullptr, GTypeFlags(0));
        const GInterfaceInfo component = {componentInit, nullptr, nullptr};
        const GInterfaceInfo action = {actionInit, nullptr, nullptr};
        const GInterfaceInfo value = {valueInit, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_COMPONENT, &component);
        g_type_add_interface_static(type, ATK_TYPE_ACTION, &action);
        g_type_add_interface_static(type, ATK_TYPE_VALUE, &value);
    }
    return type;
}

// ---- the drawing area's accessible: the window node ----

gpointer gAreaParentClass = nullptr;

AreaAccessible* asArea(gpointer p) {
    return reinterpret_cast<AreaAccessible*>(p);
}

void releaseAccess(WindowAccess* a) {
    for (auto& [id, object] : a->objects) {
        asNode(object)->owner = nullptr;
        atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
        g_object_unref(object);
    }
    delete a;
}

void areaInitialize(AtkObject* object, gpointer widget) {
    ATK_OBJECT_CLASS(gAreaParentClass)->initialize(object, widget);
    auto* a = new WindowAccess();
    a->key = static_cast<WindowKey>(
        reinterpret_cast<uintptr_t>(g_object_get_data(G_OBJECT(widget), "zed-window-key")));
    a->area = object;
    asArea(object)->access = a;
    // A window opened again under the same key takes the place of the older one.
    registry()[a->key] = a;
    // The first look at the window: its tree goes out with the next paint.
    ui_access_note_tree_requested();
}

void areaFinalize(GObject* object) {
    if (WindowAccess* a = asArea(object)->access) {
        auto it = registry().find(a->key);
        if (it != registry().end() && it->second == a) registry().erase(it);
        releaseAccess(a);
        asArea(object)->access = nullptr;
    }
    G_OBJECT_CLASS(gAreaParentClass)->finalize(object);
}

const AccessBridgeNode* rootOf(AtkObject* object) {
    WindowAccess* a = asArea(object)->access;
    return a ? nodeOf(a, a->tree.root) : nullptr;
}

const gchar* areaName(AtkObject* object) {
    const AccessBridgeNode* root = rootOf(object);
    return root ? root->label.c_str() : ATK_OBJECT_CLASS(gAreaParentClass)->get_name(object);
}

AtkRole areaRole(AtkObject*) {
    return ATK_ROLE_PANEL;
}

gint areaChildCount(AtkObject* object) {
    const AccessBridgeNode* root = rootOf(object);
    return root ? static_cast<gint>(root->children.size()) : 0;
}

AtkObject* areaChild(AtkObject* object, gint i) {
    const AccessBridgeNode* root = rootOf(object);
    if (!root || i < 0 || static_cast<size_t>(i) >= root->children.size()) return nullptr;
    AtkObject* child = objectOf(asArea(object)->access, root->children[static_cast<size_t>(i)]);
    return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

void areaClassInit(gpointer klass, gpointer) {
    gAreaParentClass = g_type_class_peek_parent(klass);
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->initialize = areaInitialize;
    atk->get_name = areaName;
    atk->get_role = areaRole;
    atk->get_n_children = areaChildCount;
    atk->ref_child = areaChild;
    G_OBJECT_CLASS(klass)->finalize = areaFinalize;
}

GType areaAccessibleType() {
    static GType type = 0;
    if (type == 0)
        type = g_type_register_static_simple(GTK_TYPE_WIDGET_ACCESSIBLE, "ZedAreaAccessible",
                                             sizeof(AreaAccessibleClass), areaClassInit,
                                             sizeof(AreaAccessible), nullptr, GTypeFlags(0));
    return type;
}

void areaWidgetClassInit(gpointer klass, gpointer) {
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), areaAccessibleType());
}

GType areaWidgetType() {
    static GType type = 0;
    if (type == 0) {
        GTypeQuery query;
        g_type_query(GTK_TYPE_DRAWING_AREA, &query);
        type =
            g_type_register_static_simple(GTK_TYPE_DRAWING_AREA, "ZedDrawingArea", query.class_size,
                                          areaWidgetClassInit, query.instance_size, nullptr, GTypeFlags(0));
    }
    return type;
}

// ---- updates ----

bool wanted(WindowKey key) {
    return registry().count(key) != 0;
}

// Tells ATK what changed between the tree it had and the new one, for the objects it has seen.
void send(WindowKey key, const AccessTreeUpdate& update) {
    auto found = registry().find(key);
    if (found == registry().end()) return;
    WindowAccess* a = found->second;
    AccessTreeUpdate old = std::move(a->tree);
    std::unordered_map<uint64_t, size_t> oldIndex = std::move(a->index);
    a->tree = update;
    a->index.clear();
    a->parents.clear();
    for (size_t i = 0; i < a->tree.nodes.size(); ++i) {
        a->index[a->tree.nodes[i].id] = i;
        for (uint64_t child : a->tree.nodes[i].children)
            a->parents[child] = a->tree.nodes[i].id;
    }
    // Objects of nodes that went away are dead.
    for (auto it = a->objects.begin(); it != a->objects.end();) {
        if (a->index.count(it->first)) {
            ++it;
            continue;
        }
        AtkObject* object = it->second;
        it = a->objects.erase(it);
        asNode(object)->owner = nullptr;
        atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
        g_object_unref(object);
    }
    auto oldNode = [&](uint64_t id) -> const AccessBridgeNode* {
        auto it = oldIndex.find(id);
        return it == oldIndex.end() ? nullptr : &old.nodes[it->second];
    };
    for (const AccessBridgeNode& n : a->tree.nodes) {
        AtkObject* object = n.id == a->tree.root ? a->area : nullptr;
        if (!object)
            if (auto it = a->objects.find(n.id); it != a->objects.end()) object = it->second;
        if (!object) continue;
        const AccessBridgeNode* before = oldNode(n.id);
        if (!before || before->children != n.children)
            g_signal_emit_by_name(object, "children-changed::add", -1, nullptr);
        if (!before) continue;
        if (before->label != n.label || (n.role == "label" && before->value != n.value))
            g_object_notify(G_OBJECT(object), "accessible-name");
        if (before->value != n.value) g_object_notify(G_OBJECT(object), "accessible-description");
        if (before->attributeOn != n.attributeOn) {
            AtkStateType state = n.attribute == AccessStateAttribute::Toggled    ? ATK_STATE_CHECKED
                                 : n.attribute == AccessStateAttribute::Expanded ? ATK_STATE_EXPANDED
                                                                                 : ATK_STATE_SELECTED;
            atk_object_notify_state_change(object, state, n.attributeOn);
        }
        if (before->numericValue != n.numericValue) g_object_notify(G_OBJECT(object), "accessible-value");
    }
    if (old.focus != a->tree.focus)
        if (AtkObject* focused = a->tree.focus == a->tree.root ? nullptr : objectOf(a, a->tree.focus))
            atk_object_notify_state_change(focused, ATK_STATE_FOCUSED, TRUE);
}

constexpr AccessBridgeOps kBridge{.wanted = wanted, .send = send};

} // namespace

GtkWidget* ui_gtk_area_new(WindowKey key) {
    GtkWidget* area = GTK_WIDGET(g_object_new(areaWidgetType(), nullptr));
    g_object_set_data(G_OBJECT(area), "zed-window-key",
                      reinterpret_cast<gpointer>(static_cast<uintptr_t>(key)));
    return area;
}

void ui_gtk_access_install() {
    ui_set_access_bridge(&kBridge);
}

} // namespace ui
