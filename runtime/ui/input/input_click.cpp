// The click action of a window: a left press released over the view it was pressed on (or a
// script's click) closes the overlays that the click leaves, decides who keeps text focus, control
// focus and the key owner, and then acts on the view under the point: presses buttons, flips
// toggles, selects tabs, options and rows, sorts tables, follows links and focuses text fields.
#include "ui/input/input_pointer.hpp"

#include "rt/env.hpp"
#include "ui/view/controls.hpp"
#include "ui/input/events.hpp"
#include "ui/input/input_keys.hpp"
#include "ui/text/markdown.hpp"
#include "ui/host/media.hpp"
#include "ui/paint/paint.hpp"
#include "ui/view/table.hpp"
#include "ui/view/tree.hpp"

#include <cstring>

namespace ui {

namespace {

// Writes a copy of the tag into the slot a selection binding yields: the old value is dropped and
// the new one owned by the slot.
void writeTag(const Closure& binding, const TagValue& tag) {
    void* slot = binding.address();
    const rt::TypeInfo* type = tag.type();
    if (!slot || !type) return;
    if (type->release) type->release(slot);
    if (type->size > 0) std::memcpy(slot, tag.bytes(), static_cast<size_t>(type->size));
    if (type->retain) type->retain(slot);
}

// The i-th child that shows as a tab (hidden children have none).
const ViewNode* tabChild(const ViewNode& view, int64_t index, bool ribbonTabsOnly) {
    int64_t i = 0;
    for (const ViewNode& c : view.children) {
        if (c.hidden || (ribbonTabsOnly && c.kind != ViewKind::RibbonTab)) continue;
        if (i++ == index) return &c;
    }
    return nullptr;
}

const ViewNode* optionChild(const ViewNode& picker, int64_t index) {
    int64_t i = 0;
    for (const ViewNode& c : picker.children) {
        if (c.hidden) continue;
        if (i++ == index) return &c;
    }
    return nullptr;
}

const TagValue* tagOf(const ViewNode* n) {
    return n && n->extras && n->extras->tag ? &n->extras->tag : nullptr;
}

void callClosure(const Closure& c) {
    if (!c) return;
    Closure copy = c;
    copy.call<void>();
}

void focusTextEnd(AppHost& host, const ViewNode& n) {
    int64_t end = 0;
    if (const auto* f = n.as<FieldPayload>())
        end = ui_binding_text(f->binding).byteSize();
    else if (const auto* e = n.as<EditorPayload>(); e && n.kind == ViewKind::CodeEditor)
        end = ui_binding_text(e->binding).byteSize();
    // A field that takes focus starts unscrolled and with character selection, whatever the last
    // focused field left behind.
    ui_text_focus_set(host, n.key, end, end);
}

void textAreaClick(AppHost& host, const ViewNode& n, double x, double y) {
    if (n.kind == ViewKind::CodeEditor) {
        // A click in the gutter names a line (to set a breakpoint, say) and leaves focus where it was.
        double gutter = n.layout.extraWidth;
        if (gutter > 0 && x < n.layout.frame.x + n.padding.left + gutter) {
            const auto* p = n.as<EditorPayload>();
            std::optional<rt::Str> text = ui_view_text(n);
            if (!p || !p->marks().gutter || !text || !n.layout.text) return;
            auto offset = host.view.window.maps.verticalScroll.find(n.key);
            double scroll = offset == host.view.window.maps.verticalScroll.end() ? 0 : offset->second;
            double local = y - (n.layout.frame.y + n.padding.top + 10) + scroll;
            TextLayout layout = ui_edit_layout_of(n, *text);
            for (int64_t i = 0; i < layout.lines.size(); ++i) {
                if (layout.lines[i].top <= local && local < layout.lines[i].bottom) {
                    Closure call = p->marks().gutter;
                    call.call<void>(i + 1);
                    host.needsRebuild = true;
                    return;
                }
            }
            return;
        }
    }
    if (host.view.textFocus.focused && host.view.textFocus.key == n.key) return;
    bool placesCaret = n.kind == ViewKind::Text || n.kind == ViewKind::RichTextEditor;
    if (placesCaret) {
        ui_text_press(host, n.key, x, y, false, 1);
        return;
    }
    focusTextEnd(host, n);
}

void pickOption(AppHost& host, const ViewNode& picker, int64_t index) {
    const auto* p = picker.as<PickerPayload>();
    if (!p) return;
    if (p->style == 2) host.view.window.maps.openPicker = 0;
    const TagValue* tag = tagOf(optionChild(picker, index));
    if (!tag) return;
    const void* old = p->selection.address();
    bool changed = !old || !tag->matches(old);
    writeTag(p->selection, *tag);
    if (changed) callClosure(p->change);
}

void sortBy(const ViewNode& table, int64_t column) {
    const auto* p = table.as<TablePayload>();
    if (!p || !p->model || !p->model->sort) return;
    auto* sortColumn = static_cast<int64_t*>(p->model->sort->sortColumn.address());
    auto* ascending = static_cast<bool*>(p->model->sort->sortAscending.address());
    if (!sortColumn || !ascending) return;
    if (*sortColumn != column) {
        *sortColumn = column;
        *ascending = true;
    } else {
        *ascending = !*ascending;
    }
    callClosure(p->model->onSort);
}

void rowClick(AppHost& host, const ViewNode& root, const HitResult& hit, double x) {
    PointerState& p = host.view.pointer;
    const ScriptInput& in = ui_script_input();
    double now = ui_app_time();
    bool twice = ui_is_double_click(hit.key, hit.index, now, p.rowClick);
    if (!twice)
        p.rowClick = RowClick{now, hit.key, hit.index};
    else
        p.rowClick.time.reset();
    if (in.tableSelectRow) in.tableSelectRow(host, hit.key, hit.index, p.releaseShift, p.releaseCommand);
    if (!twice) return;
    const ViewNode* table = ui_find_node(root, hit.key);
    const auto* tp = table ? table->as<TablePayload>() : nullptr;
    std::optional<int64_t> column;
    if (table)
        for (size_t i = 0; i < table->layout.header.size(); ++i) {
            const Rect& r = table->layout.header[i].rect;
            if (r.x <= x && x < r.x + r.width) {
                column = static_cast<int64_t>(i);
                break;
            }
        }
    bool editable = column && tp && tp->model && static_cast<size_t>(*column) < tp->model->columns.size() &&
                    tp->model->columns[static_cast<size_t>(*column)].onEdit;
    if (editable) {
        ui_table_begin_edit(root, hit.key, hit.index, *column);
        host.view.controlFocus.reset();
    } else if (in.tableActivateRow) {
        in.tableActivateRow(host, hit.key, hit.index);
    }
}

void openLink(const ViewNode& n, int64_t index) {
    const MarkdownLayoutData* data = ui_markdown_layout_of(n.layout.markdown);
    if (!data || index < 0 || static_cast<size_t>(index) >= data->links.size()) return;
    const std::string& target = data->links[static_cast<size_t>(index)].target;
    const auto* p = n.as<MarkdownPayload>();
    if (p && p->link) {
        Closure link = p->link;
        link.call<void>(rt::Str(target).release());
        return;
    }
    bool web = (target.size() >= 7 && target.rfind("http://", 0) == 0) ||
               (target.size() >= 8 && target.rfind("https://", 0) == 0);
    if (web) rt::shellOpen(rt::Str(target));
}

void act(AppHost& host, const ViewNode& root, const ViewNode& n, const HitResult& hit, double x, double y) {
    const ScriptInput& in = ui_script_input();
    switch (hit.kind) {
    case HitKind::Tab:
        if (n.kind == ViewKind::TabView) {
            const auto* p = n.as<TabViewPayload>();
            const TagValue* tag = tagOf(tabChild(n, hit.index, false));
            if (p && tag) {
                const void* old = p->selection.address();
                bool changed = !old || !tag->matches(old);
                writeTag(p->selection, *tag);
                if (changed) callClosure(p->change);
            }
        } else if (n.kind == ViewKind::Ribbon) {
            const auto* p = n.as<RibbonPayload>();
            const ViewNode* tab = tabChild(n, hit.index, true);
            const auto* title = tab ? tab->as<TitlePayload>() : nullptr;
            if (auto* selected = p ? static_cast<rt::Str*>(p->selection.address()) : nullptr;
                selected && title)
                *selected = rt::Str(title->title.view());
        }
        break;
    case HitKind::TabClose:
        if (const auto* p = n.as<TabViewPayload>(); p && p->close)
            if (const TagValue* tag = tagOf(tabChild(n, hit.index, false))) {
                TagValue copy = *tag;
                Closure close = p->close;
                close.call<void>(copy.bytes());
            }
        break;
    case HitKind::Button:
        if (const auto* b = n.as<ButtonPayload>()) callClosure(b->action);
        if (const auto* r = n.as<RibbonButtonPayload>()) callClosure(r->action);
        break;
    case HitKind::Toggle:
        if (const auto* t = n.as<TogglePayload>()) {
            if (auto* value = static_cast<bool*>(t->binding.address())) *value = !*value;
            callClosure(t->change);
        } else if (const auto* r = n.as<RibbonButtonPayload>()) {
            if (auto* value = static_cast<bool*>(r->binding.address())) *value = !*value;
            callClosure(r->action);
        }
        break;
    case HitKind::TextArea:
        textAreaClick(host, n, x, y);
        break;
    case HitKind::Option:
        pickOption(host, n, hit.index);
        break;
    case HitKind::Tap:
        ui_send_tap(root, n.key);
        break;
    case HitKind::Link:
        openLink(n, hit.index);
        break;
    case HitKind::Slider:
        ui_slider_set_from_x(host, n.key, x);
        break;
    case HitKind::Stepper:
        if (hit.part != 0 && in.stepValue) in.stepValue(host, n.key, hit.part);
        break;
    case HitKind::ColorPicker:
        ui_host_toggle_colour_picker(host.view.window, n.key, false);
        break;
    case HitKind::Swatch:
        if (const auto* s = n.as<SwatchPayload>()) ui_apply_picked_colour(host.view.window, s->colour);
        break;
    case HitKind::Disclosure:
        if (const auto* d = n.as<DisclosurePayload>())
            if (auto* expanded = static_cast<bool*>(d->expanded.address())) *expanded = !*expanded;
        break;
    case HitKind::RibbonMenu:
        if (in.ribbonMenuOpen)
            in.ribbonMenuOpen(host, n.key, n.layout.frame.x, n.layout.frame.y + n.layout.frame.height + 1);
        break;
    case HitKind::RibbonGroup: {
        DropDownState& drop = ui_drop_down_state();
        if (drop.open && drop.owner == n.key)
            drop = DropDownState();
        else
            drop = DropDownState{true, n.key};
        break;
    }
    case HitKind::ColumnHeader:
        sortBy(n, hit.index);
        break;
    case HitKind::Row:
        rowClick(host, root, hit, x);
        break;
    case HitKind::RowTriangle:
        if (in.treeSetExpanded) in.treeSetExpanded(host, hit.key, hit.index, 2);
        break;
    case HitKind::DropDownPicker: {
        uint64_t& open = host.view.window.maps.openPicker;
        open = open == n.key ? 0 : n.key;
        host.view.controlFocus = n.key;
        break;
    }
    case HitKind::Video: {
        const auto* p = n.as<VideoPayload>();
        VideoGeometry g = ui_video_geometry(n);
        ui_video_press(n.key, hit.part, x, g.seek.x, g.seek.width, p ? p->playing : Closure(),
                       p ? p->time : Closure());
        host.needsRebuild = true;
        break;
    }
    default:
        // Drags, pointer views, the popover's background and the drop-down's empty space belong to
        // the press and move handling.
        break;
    }
}

} // namespace

bool ui_is_double_click(uint64_t table, int64_t row, double now, const RowClick& memory) {
    return memory.time && memory.table == table && memory.row == row && (now - *memory.time) * 1000 < 450;
}

void ui_pointer_down(AppHost& host, double x, double y) {
    // A row of the open completion list takes the click before anything under it.
    if (const ScriptInput& in = ui_script_input(); in.completionPress && in.completionPress(host, x, y))
        return;
    const ViewNode* root = ui_active_root(host);
    HitResult hit = ui_hit_test(host, x, y);
    if (hit.kind != HitKind::TextArea) ui_text_focus_clear(host);
    WindowMaps& maps = host.view.window.maps;
    if (maps.openPicker != 0) {
        bool samePicker = (hit.kind == HitKind::Option || hit.kind == HitKind::DropDownPicker) &&
                          hit.key == maps.openPicker;
        if (!samePicker) {
            maps.openPicker = 0;
            host.needsRebuild = true;
        }
    }
    DropDownState& drop = ui_drop_down_state();
    if (drop.open) {
        const ViewNode* owner = root ? ui_find_node(*root, drop.owner) : nullptr;
        bool onRibbonCommand = false;
        if (hit.kind == HitKind::Button || hit.kind == HitKind::Toggle || hit.kind == HitKind::RibbonMenu) {
            const ViewNode* n = root ? ui_find_node(*root, hit.key) : nullptr;
            onRibbonCommand = n && n->kind == ViewKind::RibbonButton;
        }
        bool outside = !owner || !ui_point_in(owner->layout.frame, x, y) || onRibbonCommand;
        if (outside && !(hit.kind == HitKind::RibbonGroup && hit.key == drop.owner)) {
            drop = DropDownState();
            host.needsRebuild = true;
        }
    }
    ColourPickerState& colour = colourPickerState();
    bool keepControlFocus = false;
    if (colour.open && hit.kind != HitKind::Swatch && hit.kind != HitKind::PopoverContent) {
        if (hit.kind == HitKind::TextArea && colour.hexFieldPresent && hit.key == colour.hexField) {
            host.view.keyboard.focusIndicator = false;
            host.view.keyOwner.reset();
            keepControlFocus = true;
        } else if (!(hit.kind == HitKind::ColorPicker && hit.key == colour.picker)) {
            colour.open = false;
            if (colour.hexFieldPresent && host.view.textFocus.focused &&
                host.view.textFocus.key == colour.hexField)
                ui_text_focus_clear(host);
            colour.hexFieldPresent = false;
            colour.hexField = 0;
            host.needsRebuild = true;
        }
    }
    if (!keepControlFocus) {
        // A click ends showing where the keyboard focus is.
        host.view.keyboard.focusIndicator = false;
        if (!hit.hit()) {
            host.view.controlFocus.reset();
            host.view.keyOwner = root ? ui_key_target_at(*root, x, y) : std::nullopt;
            return;
        }
        switch (hit.kind) {
        case HitKind::Slider:
        case HitKind::Stepper:
        case HitKind::ColorPicker:
        case HitKind::Disclosure:
        case HitKind::ColumnHeader:
        case HitKind::ColumnEdge:
        case HitKind::Row:
        case HitKind::RowTriangle:
        case HitKind::DropDownPicker:
            host.view.controlFocus = hit.key;
            break;
        case HitKind::Swatch:
        case HitKind::PopoverContent:
            break;
        default:
            host.view.controlFocus.reset();
            break;
        }
        if (hit.kind == HitKind::TextArea)
            host.view.keyOwner.reset();
        else
            host.view.keyOwner = root ? ui_key_target_at(*root, x, y) : std::nullopt;
    }
    if (!root) return;
    const ViewNode* n = ui_find_node(*root, hit.key);
    if (!n) return;
    act(host, *root, *n, hit, x, y);
    host.needsRebuild = true;
}

} // namespace ui
