// Keys for the control that holds the keyboard focus: buttons and toggles, the options of pickers
// and tab views, slider and stepper steps, disclosure groups, the colour panel, and the cursor and
// selection of tables. The table, step and colour operations are shared with pointer handling.
#include "ui/input/input_keys.hpp"

#include "ui/view/controls.hpp"
#include "ui/view/table.hpp"
#include "ui/view/context.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ui {

namespace {

bool isArrow(std::string_view key) {
    return key == "up" || key == "down" || key == "left" || key == "right";
}

bool isPress(std::string_view key) {
    return key == "enter" || key == "space";
}

// Whether the control's kind takes this key (which makes the focus indicator show).
bool takes(const ViewNode& n, std::string_view key) {
    switch (n.kind) {
    case ViewKind::Button:
    case ViewKind::Toggle:
    case ViewKind::ColorPicker:
        return isPress(key);
    case ViewKind::TabView:
    case ViewKind::Slider:
    case ViewKind::Stepper:
        return isArrow(key);
    case ViewKind::Picker: {
        const auto* p = n.as<PickerPayload>();
        return isArrow(key) || (p && p->style == 2 && (key == "escape" || isPress(key)));
    }
    case ViewKind::DisclosureGroup:
        return key == "left" || key == "right" || isPress(key);
    default:
        return false;
    }
}

// Copies an option's tag into the bound value; whether the value was already equal.
bool assignTag(void* bound, const TagValue& tag) {
    const rt::TypeInfo* type = tag.type();
    bool same = tag.matches(bound);
    if (type->retain) type->retain(const_cast<void*>(tag.bytes()));
    if (type->release) type->release(bound);
    std::memcpy(bound, tag.bytes(), static_cast<size_t>(type->size));
    return same;
}

// Moves a picker or tab view to its previous or next option.
void stepOption(AppHost& host, ViewNode& n, bool next) {
    const Closure* binding = nullptr;
    const Closure* change = nullptr;
    if (auto* p = n.as<PickerPayload>()) {
        binding = &p->selection;
        change = &p->change;
    } else if (auto* t = n.as<TabViewPayload>()) {
        binding = &t->selection;
    }
    void* bound = binding ? binding->address() : nullptr;
    if (!bound) return;
    std::vector<size_t> options;
    for (size_t i = 0; i < n.children.size(); ++i)
        if (n.children[i].extras && n.children[i].extras->tag) options.push_back(i);
    if (options.empty()) return;
    std::optional<size_t> position;
    for (size_t i = 0; i < options.size() && !position; ++i)
        if (n.children[options[i]].extras->tag.matches(bound)) position = i;
    size_t target = 0;
    if (position)
        target = next ? std::min(*position + 1, options.size() - 1) : (*position == 0 ? 0 : *position - 1);
    TagValue tag = n.children[options[target]].extras->tag; // the node may go with the next frame
    Closure call = change ? *change : Closure();
    bool same = assignTag(bound, tag);
    host.needsRebuild = true;
    if (n.kind == ViewKind::Picker && call && !same) call.call<void>();
}

const TableModel* modelOf(const ViewNode* n) {
    if (!n || n->kind != ViewKind::Table) return nullptr;
    const auto* p = n->as<TablePayload>();
    return p && p->model ? p->model.get() : nullptr;
}

rt::List<int64_t>* selectionOf(const TableModel& m) {
    return static_cast<rt::List<int64_t>*>(m.selection.address());
}

const TreeRow* visibleRow(uint64_t tree, uint64_t row) {
    auto& rows = ui_tree_visible_rows();
    auto it = rows.find(tree);
    if (it == rows.end() || row >= it->second.size()) return nullptr;
    return &it->second[row];
}

// Replaces the list a binding holds by these integers (room for at least 4).
void setIntList(rt::List<int64_t>& bound, const std::vector<int64_t>& values) {
    rt::List<int64_t> next;
    next.reserve(std::max<int64_t>(4, static_cast<int64_t>(values.size())));
    for (int64_t x : values)
        next.push(x);
    bound = std::move(next);
}

// Left and Right on a tree row: collapse or go to the parent, expand or go to the first child.
void treeSideKey(AppHost& host, uint64_t tree, uint64_t current, bool right) {
    const TreeRow* row = visibleRow(tree, current);
    if (!row) return;
    std::vector<uint64_t> path = row->path;
    bool hasChildren = row->hasChildren;
    bool expanded = ui_tree_expanded_paths()[tree].count(path) > 0;
    if (!right) {
        if (expanded && hasChildren) {
            ui_tree_set_expanded(host, tree, current, 0);
        } else if (path.size() > 1) {
            path.pop_back();
            if (std::optional<uint64_t> parent = ui_tree_row_of_path(tree, path))
                ui_table_select_row(host, tree, *parent, false, false);
        }
        return;
    }
    if (!hasChildren) return;
    if (!expanded)
        ui_tree_set_expanded(host, tree, current, 1);
    else
        ui_table_select_row(host, tree, current + 1, false, false);
}

bool tableKey(AppHost& host, ViewNode& n, const TableModel& m, std::string_view key) {
    WindowView& v = host.view;
    std::optional<uint64_t> current;
    if (auto it = v.keyboard.tableCursors.find(n.key); it != v.keyboard.tableCursors.end())
        current = it->second.second;
    else if (rt::List<int64_t>* sel = selectionOf(m); sel && m.tree) {
        std::vector<uint64_t> path;
        for (int64_t x : *sel)
            path.push_back(static_cast<uint64_t>(x));
        current = ui_tree_row_of_path(n.key, path);
    } else if (sel && sel->size() > 0) {
        current = static_cast<uint64_t>(std::max<int64_t>((*sel)[0], 0));
    }
    uint64_t page = 10;
    if (!n.children.empty() && ui_find_view(host, n.children[0].key) && m.rowHeight > 0)
        page =
            static_cast<uint64_t>(std::max(1.0, std::floor(n.children[0].layout.frame.height / m.rowHeight)));
    uint64_t last = m.rowCount > 0 ? static_cast<uint64_t>(m.rowCount - 1) : 0;
    std::optional<uint64_t> target;
    if (key == "up") target = current && *current > 0 ? *current - 1 : 0;
    if (key == "down") target = current ? std::min(last, *current + 1) : 0;
    if (key == "home") target = 0;
    if (key == "end") target = last;
    if (key == "pageup") target = current && *current >= page ? *current - page : 0;
    if (key == "pagedown") target = current ? std::min(last, *current + page) : std::min(last, page);
    if (target) {
        if (m.rowCount > 0) {
            v.keyboard.focusIndicator = true;
            ui_table_select_row(host, n.key, *target, v.keyboard.shiftHeld, false);
        }
        return true;
    }
    if (key == "enter") {
        if (!current) return false;
        v.keyboard.focusIndicator = true;
        auto editable =
            std::find_if(m.columns.begin(), m.columns.end(), [](const TableColumn& c) { return c.onEdit; });
        if (editable != m.columns.end() && !m.onActivate) {
            ui_table_begin_edit(v.window.tree.root, n.key, static_cast<int64_t>(*current),
                                static_cast<int64_t>(editable - m.columns.begin()));
            host.needsRebuild = true;
        } else {
            ui_table_activate_row(host, n.key, *current);
        }
        return true;
    }
    if ((key == "left" || key == "right") && m.tree && current) {
        v.keyboard.focusIndicator = true;
        treeSideKey(host, n.key, *current, key == "right");
        return true;
    }
    return false;
}

} // namespace

bool ui_control_key(AppHost& host, std::string_view key) {
    WindowView& v = host.view;
    if (!v.controlFocus) return false;
    ViewNode* n = ui_find_view(host, *v.controlFocus);
    if (!n) {
        v.controlFocus.reset();
        return false;
    }
    if (takes(*n, key)) v.keyboard.focusIndicator = true;
    switch (n->kind) {
    case ViewKind::Slider:
    case ViewKind::Stepper:
        if (key == "up" || key == "right") return ui_step_value(host, n->key, 1);
        if (key == "down" || key == "left") return ui_step_value(host, n->key, -1);
        break;
    case ViewKind::Button:
        if (isPress(key)) {
            if (const auto* p = n->as<ButtonPayload>(); p && p->action) {
                Closure action = p->action;
                action.call<void>();
            }
            host.needsRebuild = true;
            return true;
        }
        break;
    case ViewKind::Toggle:
        if (isPress(key)) {
            const auto* p = n->as<TogglePayload>();
            if (auto* on = p ? static_cast<bool*>(p->binding.address()) : nullptr) *on = !*on;
            Closure change = p ? p->change : Closure();
            host.needsRebuild = true;
            if (change) change.call<void>();
            return true;
        }
        break;
    case ViewKind::TabView:
    case ViewKind::Picker: {
        if (isArrow(key)) {
            stepOption(host, *n, key == "down" || key == "right");
            return true;
        }
        const auto* p = n->as<PickerPayload>();
        if (p && p->style == 2 && (isPress(key) || key == "escape")) {
            uint64_t& open = v.window.maps.openPicker;
            open = isPress(key) && open != n->key ? n->key : 0;
            host.needsRebuild = true;
            return true;
        }
        break;
    }
    case ViewKind::ColorPicker:
        if (isPress(key)) {
            ui_host_toggle_colour_picker(v.window, n->key, true);
            host.needsRebuild = true;
            return true;
        }
        break;
    case ViewKind::DisclosureGroup:
        if (key == "left" || key == "right" || isPress(key)) {
            const auto* p = n->as<DisclosurePayload>();
            if (auto* expanded = p ? static_cast<bool*>(p->expanded.address()) : nullptr)
                *expanded = key == "left" ? false : key == "right" ? true : !*expanded;
            host.needsRebuild = true;
            return true;
        }
        break;
    case ViewKind::Table:
        if (modelOf(n)) {
            std::shared_ptr<TableModel> keep = n->as<TablePayload>()->model;
            return tableKey(host, *n, *keep, key);
        }
        return false;
    default:
        break;
    }
    if (key == "escape") {
        v.controlFocus.reset();
        host.needsRebuild = true;
        return true;
    }
    return false;
}

void ui_table_select_row(AppHost& host, uint64_t table, uint64_t row, bool extend, bool toggle) {
    WindowView& v = host.view;
    ViewNode* n = ui_find_view(host, table);
    const TableModel* found = modelOf(n);
    if (!found || found->rowCount <= 0) return;
    std::shared_ptr<TableModel> keep = n->as<TablePayload>()->model;
    const TableModel& m = *keep;
    uint64_t r = std::min(row, static_cast<uint64_t>(m.rowCount - 1));
    auto stored = v.keyboard.tableCursors.find(table);
    uint64_t anchor =
        extend && m.multipleSelection && stored != v.keyboard.tableCursors.end() ? stored->second.first : r;
    v.keyboard.tableCursors[table] = {anchor, r};
    rt::List<int64_t>* sel = selectionOf(m);
    if (sel && m.tree) {
        if (const TreeRow* row = visibleRow(table, r))
            setIntList(*sel, std::vector<int64_t>(row->path.begin(), row->path.end()));
    } else if (sel) {
        std::vector<int64_t> rows;
        if (toggle && m.multipleSelection) {
            bool present = false;
            for (int64_t x : *sel) {
                if (x == static_cast<int64_t>(r))
                    present = true;
                else
                    rows.push_back(x);
            }
            if (!present) rows.push_back(static_cast<int64_t>(r));
        } else if (extend && m.multipleSelection) {
            for (uint64_t i = std::min(anchor, r); i <= std::max(anchor, r); ++i)
                rows.push_back(static_cast<int64_t>(i));
        } else {
            rows.push_back(static_cast<int64_t>(r));
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        setIntList(*sel, rows);
    }
    if (!n->children.empty() && m.rowHeight > 0) {
        const ViewNode& body = n->children[0];
        double h = m.rowHeight, H = body.layout.frame.height;
        double& o = v.window.maps.verticalScroll[body.key];
        double top = static_cast<double>(r) * h;
        if (top < o)
            o = top;
        else if (top + h > o + H)
            o = top + h - H;
    }
    host.needsRebuild = true;
}

std::unordered_map<uint64_t, std::vector<TreeRow>>& ui_tree_visible_rows() {
    using Rows = std::unordered_map<uint64_t, std::vector<TreeRow>>;
    return ui_context_part<Rows>(ContextPart::TreeRows);
}

std::unordered_map<uint64_t, std::set<std::vector<uint64_t>>>& ui_tree_expanded_paths() {
    using Paths = std::unordered_map<uint64_t, std::set<std::vector<uint64_t>>>;
    return ui_context_part<Paths>(ContextPart::TreePaths);
}

std::optional<uint64_t> ui_tree_row_of_path(uint64_t tree, const std::vector<uint64_t>& path) {
    auto& rows = ui_tree_visible_rows();
    auto it = rows.find(tree);
    if (it == rows.end()) return std::nullopt;
    for (size_t i = 0; i < it->second.size(); ++i)
        if (it->second[i].path == path) return i;
    return std::nullopt;
}

void ui_tree_set_expanded(AppHost& host, uint64_t tree, uint64_t row, int mode) {
    const TreeRow* found = visibleRow(tree, row);
    if (!found || !found->hasChildren) return;
    std::set<std::vector<uint64_t>>& expanded = ui_tree_expanded_paths()[tree];
    bool expand = mode == 1 || (mode == 2 && !expanded.count(found->path));
    if (expand)
        expanded.insert(found->path);
    else
        expanded.erase(found->path);
    host.needsRebuild = true;
}

void ui_table_activate_row(AppHost& host, uint64_t table, uint64_t row) {
    ViewNode* n = ui_find_view(host, table);
    const TableModel* m = modelOf(n);
    if (!m || !m->onActivate) return;
    if (m->tree) {
        // A tree's activation takes the row's path.
        if (const TreeRow* r = visibleRow(table, row)) {
            std::vector<uint64_t> path = r->path;
            Closure activate = m->onActivate;
            activate.call<void>(static_cast<const uint64_t*>(path.data()), static_cast<int64_t>(path.size()));
        }
        host.needsRebuild = true;
        return;
    }
    if (row < static_cast<uint64_t>(std::max<int64_t>(m->rowCount, 0))) {
        Closure activate = m->onActivate;
        activate.call<void>(static_cast<int64_t>(row));
    }
    host.needsRebuild = true;
}

bool ui_step_value(AppHost& host, uint64_t view, double direction) {
    ViewNode* n = ui_find_view(host, view);
    if (!n) return false;
    double lo = 0, hi = 0, step = 0;
    bool integer = false;
    void* bound = nullptr;
    Closure change;
    if (const auto* s = n->kind == ViewKind::Slider ? n->as<SliderPayload>() : nullptr) {
        lo = s->minimum;
        hi = s->maximum;
        step = s->step > 0 ? s->step : (hi - lo) / 20;
        bound = s->binding.address();
        change = s->second;
    } else if (const auto* p = n->kind == ViewKind::Stepper ? n->as<StepperPayload>() : nullptr) {
        lo = p->lower;
        hi = p->upper;
        step = p->step;
        integer = p->integer;
        bound = p->binding.address();
        change = p->second;
    } else {
        return false;
    }
    if (bound) {
        double current =
            integer ? static_cast<double>(*static_cast<int64_t*>(bound)) : *static_cast<double*>(bound);
        double next = std::min(hi, std::max(lo, current + direction * step));
        double rounded = std::round(next * 1e9) / 1e9;
        if (std::isfinite(rounded)) next = rounded;
        bool same = false;
        if (integer) {
            int64_t stored = 0;
            double r = std::round(next);
            if (std::isnan(r))
                stored = 0;
            else if (r >= 9.2233720368547758e18)
                stored = std::numeric_limits<int64_t>::max();
            else if (r <= -9.2233720368547758e18)
                stored = std::numeric_limits<int64_t>::min();
            else
                stored = static_cast<int64_t>(r);
            auto* slot = static_cast<int64_t*>(bound);
            same = *slot == stored;
            *slot = stored;
        } else {
            auto* slot = static_cast<double*>(bound);
            same = *slot == next;
            *slot = next;
        }
        if (!same && change) change.call<void>();
    }
    host.needsRebuild = true;
    return true;
}

} // namespace ui
