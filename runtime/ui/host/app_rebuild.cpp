// The rebuild pass: the frame function runs until the trees settle (at most 8 builds per layout
// round, at most 4 layout rounds), the built tree is handed to the windows, per-view state of views
// that are gone is dropped, appear closures and autofocus are served, and every window is laid out
// with its scroll-to request, size notices and lazy-stack ranges.
#include "ui/host/app.hpp"
#include "ui/input/completion_popup.hpp"

#include "ui/host/anim.hpp"
#include "ui/paint/canvas.hpp"
#include "ui/view/controls.hpp"
#include "ui/input/input_keys.hpp"
#include "ui/input/input_pointer.hpp"
#include "ui/view/layout.hpp"
#include "ui/text/rich_editor.hpp"
#include "ui/host/media.hpp"
#include "ui/paint/scene3d.hpp"
#include "ui/view/table.hpp"
#include "ui/view/tree.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

namespace {

struct FocusCandidate {
    WindowKey window = 0;
    uint64_t key = 0;
    int64_t textLength = 0;
};

bool takesAutofocus(const ViewNode& n) {
    return n.kind == ViewKind::TextField || n.kind == ViewKind::CodeEditor ||
           n.kind == ViewKind::RichTextEditor;
}

int64_t viewTextLength(const ViewNode& n) {
    if (const auto* f = n.as<FieldPayload>()) return ui_binding_text(f->binding).byteSize();
    if (n.kind == ViewKind::CodeEditor)
        if (const auto* e = n.as<EditorPayload>()) return ui_binding_text(e->binding).byteSize();
    if (n.kind == ViewKind::RichTextEditor)
        if (std::optional<RichText> doc = ui_rich_document_of(n)) return doc->text.byteSize();
    return 0;
}

// One pre-order walk collects the keys, the appear closures of new views and the last new
// autofocus view of a tree.
void seenWalk(const ViewNode& n, std::unordered_set<uint64_t>& fresh, const std::unordered_set<uint64_t>& old,
              std::vector<Closure>& appear, std::optional<FocusCandidate>& candidate) {
    fresh.insert(n.key);
    bool isNew = old.empty() || !old.count(n.key);
    if (isNew) {
        if (const Closure* c = n.handler(kOnAppear)) appear.push_back(*c);
        if (n.autofocus && takesAutofocus(n)) candidate = FocusCandidate{0, n.key, viewTextLength(n)};
    }
    for (const ViewNode& c : n.children)
        seenWalk(c, fresh, old, appear, candidate);
}

void pruneWindowMaps(WindowView& v, const std::unordered_set<uint64_t>& seen) {
    auto& widths = v.window.maps.columnWidths;
    for (auto it = widths.begin(); it != widths.end();) {
        if (seen.count(it->first))
            ++it;
        else
            it = widths.erase(it);
    }
}

void setTextFocus(WindowView& v, uint64_t key, int64_t anchor, int64_t caret) {
    v.textFocus = TextFocus{true, key, anchor, caret};
    v.window.textFocus = key;
}

// Scrolls the Scroll views around the target of the pending scroll-to request; false when the
// target is not in this window.
bool carryOutScroll(const ScrollRequest& request, WindowView& v) {
    ViewNode& root = v.window.tree.root;
    std::optional<ScrollTarget> target;
    bool scoped = request.flag != 0;
    uint64_t scope = scoped ? static_cast<uint64_t>(rt::truncToInt(request.value)) : 0;
    target = ui_scroll_to_id(root, request.id, false, scoped, scope, !scoped);
    if (!target) target = ui_scroll_to_id(root, request.id, true, scoped, scope, !scoped);
    if (!target) return false;
    double tx = target->rect.x, ty = target->rect.y, tw = target->rect.width, th = target->rect.height;
    WindowMaps& maps = v.window.maps;
    for (auto it = target->scrolls.rbegin(); it != target->scrolls.rend(); ++it) {
        const ViewNode* s = ui_find_node(root, *it);
        if (!s || s->kind != ViewKind::Scroll) continue;
        const Rect& f = s->layout.frame;
        const Padding& p = s->padding;
        double vx = f.x + p.left, vy = f.y + p.top;
        double vw = std::max(f.width - p.left - p.right, 0.0),
               vh = std::max(f.height - p.top - p.bottom, 0.0);
        auto [cy, cx] = ui_scroll_offset(*s, vw, vh, &maps);
        const auto* sp = s->as<ScrollPayload>();
        uint8_t axis = sp ? sp->axis : 0;
        auto delta = [&](double t, double te, double vs, double ve) {
            switch (request.anchor) {
            case 1:
                return t - vs;
            case 2:
                return (t + te * 0.5) - (vs + ve * 0.5);
            case 3:
                return (t + te) - (vs + ve);
            default:
                if (t - vs < 0 || te > ve) return t - vs;
                if ((t + te) - (vs + ve) > 0) return (t + te) - (vs + ve);
                return 0.0;
            }
        };
        if (axis != 1) {
            double offset = std::min(std::max(cy + delta(ty, th, vy, vh), 0.0),
                                     std::max(s->layout.extraHeight - vh, 0.0));
            maps.verticalScroll[s->key] = offset;
            ty -= offset - cy;
        }
        if (axis != 0) {
            double offset =
                std::min(std::max(cx + delta(tx, tw, vx, vw), 0.0), std::max(s->layout.extraWidth - vw, 0.0));
            maps.horizontalScroll[s->key] = offset;
            tx -= offset - cx;
        }
    }
    return true;
}

bool anyWindowHas(AppHost& host, uint64_t key) {
    if (host.view.hasTree && ui_find_node(host.view.window.tree.root, key)) return true;
    for (WindowView& w : host.parked)
        if (w.hasTree && ui_find_node(w.window.tree.root, key)) return true;
    return false;
}

bool collapsedGroupShown(AppHost& host, uint64_t key) {
    bool found = false;
    auto look = [&](WindowView& w) {
        if (!w.hasTree) return;
        if (const ViewNode* n = ui_find_node(w.window.tree.root, key); n && n->layout.collapsed) found = true;
    };
    look(host.view);
    for (WindowView& w : host.parked)
        look(w);
    return found;
}

} // namespace

// A line that a current-line binding asked to see comes to rest a third of the way down its view.
void ui_line_reveal(WindowView& v) {
    std::optional<std::pair<uint64_t, int64_t>> request = std::exchange(v.lineReveal, std::nullopt);
    if (!request || !v.hasTree) return;
    const ViewNode* n = ui_find_node(v.window.tree.root, request->first);
    if (!n || !n->layout.text) return;
    const svc::TextLayout& text = n->layout.text;
    int64_t line = 0;
    for (int64_t i = 0; i < text.lineCount(); ++i)
        if (text.line(i).start <= request->second) line = i;
    double top = static_cast<double>(line) * text.lineHeight(), bottom = top + text.lineHeight();
    if (!(bottom > top)) return;
    double band =
        std::max(std::max(n->layout.frame.height - n->padding.top - n->padding.bottom, 0.0) - 20, 1.0);
    double offset = std::max(std::min(top - band / 3, std::max(text.height() - band, 0.0)), 0.0);
    v.window.maps.verticalScroll[n->key] = offset;
    v.window.maps.horizontalScroll[n->key] = 0;
}

// ---- commit ----

void ui_commit_tree(AppHost& host, FrameResult&& frame) {
    WindowView* main = ui_window_view(host, 0);
    main->window.tree.root = std::move(frame.root);
    main->window.tree.windows.clear();
    main->hasTree = true;
    std::vector<WindowKey> declared;
    for (ViewNode& w : frame.windows) {
        if (w.kind != ViewKind::Window) continue;
        WindowKey key = w.key;
        declared.push_back(key);
        WindowView* part = ui_window_view(host, key);
        if (!part) {
            WindowView fresh;
            fresh.key = key;
            if (host.textService) fresh.window.text = host.textService;
            if (const auto* p = w.as<WindowPayload>()) {
                fresh.window.clientWidth = p->width;
                fresh.window.clientHeight = p->height;
            }
            host.parked.push_back(std::move(fresh));
            part = &host.parked.back();
        }
        part->window.tree.root = std::move(w);
        part->window.tree.windows.clear();
        part->hasTree = true;
    }
    auto isDeclared = [&](WindowKey k) {
        return std::find(declared.begin(), declared.end(), k) != declared.end();
    };
    if (host.view.key != 0 && !isDeclared(host.view.key)) ui_window_switch(host, 0);
    std::erase_if(host.parked, [&](const WindowView& w) { return w.key != 0 && !isDeclared(w.key); });
}

// ---- build round ----

void ui_build_round(AppHost& host) {
    host.needsRebuild = false;
    Closure frame = host.frame;
    FrameResult built = ui_build_frame(
        [](void* c) {
            const Closure& f = *static_cast<const Closure*>(c);
            if (f) f.call<void>();
        },
        &frame);
    ui_commit_tree(host, std::move(built));
    ui_menu_bar_assemble(host);

    std::unordered_set<uint64_t> fresh;
    std::vector<Closure> appear;
    std::vector<FocusCandidate> candidates;
    auto collect = [&](WindowView& v) {
        if (!v.hasTree) return;
        std::optional<FocusCandidate> candidate;
        seenWalk(v.window.tree.root, fresh, host.seenViews, appear, candidate);
        if (candidate) {
            candidate->window = v.key;
            candidates.push_back(*candidate);
        }
    };
    collect(host.view);
    for (WindowView& w : host.parked)
        collect(w);
    host.seenViews = std::move(fresh);
    ui_rich_histories_keep_only(host.seenViews);
    std::erase_if(ui_tree_visible_rows(),
                  [&](const auto& entry) { return !host.seenViews.count(entry.first); });

    rt::Set<uint64_t> seen;
    for (uint64_t k : host.seenViews)
        seen.insert(k);
    ui_picture_cache_keep_only(seen);
    ui_scene3d_cache_keep_only(seen);
    pruneWindowMaps(host.view, host.seenViews);
    for (WindowView& w : host.parked)
        pruneWindowMaps(w, host.seenViews);
    ui_video_sync(host);

    WindowKey active = host.view.key;
    const ColourPickerState& colour = colourPickerState();
    const TableEditState& cell = ui_table_edit_state();
    for (const FocusCandidate& c : candidates) {
        if (!ui_window_switch(host, c.window)) continue;
        // The colour panel's hex field and a table's cell editor start with their whole text selected.
        bool selectAll = (colour.hexFieldPresent && colour.hexField == c.key) ||
                         (cell.phase == 1 && cell.editorId == c.key);
        setTextFocus(host.view, c.key, selectAll ? 0 : c.textLength, c.textLength);
    }
    if (!ui_window_switch(host, active)) ui_window_switch(host, 0);

    for (Closure& c : appear) {
        c.call<void>();
        host.needsRebuild = true;
        c = Closure();
    }
    ui_code_bindings_apply(host);
    ui_requests_apply(host);
}

// ---- layout round ----

bool ui_layout_round(AppHost& host) {
    bool changed = false;
    if (std::optional<ScrollRequest> r = ui_take_scroll_request()) host.scrollRequest = r;
    std::vector<uint64_t> lazyKeys;
    ui_each_window(host, [&](WindowView& v) {
        if (!v.hasTree) return;
        HostWindow& w = v.window;
        ViewNode& root = w.tree.root;
        double band = v.key == 0 && host.hasMenuBar && !host.menuBarNative ? 26 : 0;
        w.band = band;
        LayoutContext ctx;
        ctx.text = w.text;
        ctx.maps = &w.maps;
        // A composition in progress is laid out in place of the focused view's selection.
        if (v.textFocus.focused && v.keyboard.composition.phase != 2) {
            ctx.compositionOwner = v.textFocus.key;
            ctx.compositionStart = std::min(v.textFocus.anchor, v.textFocus.caret);
            ctx.compositionEnd = std::max(v.textFocus.anchor, v.textFocus.caret);
            ctx.compositionText = v.keyboard.composition.text;
        }
        ui_layout_window(ctx, root, w.clientWidth, w.clientHeight, band);

        if (host.scrollRequest && carryOutScroll(*host.scrollRequest, v)) {
            host.scrollRequest.reset();
            changed = true;
        }

        std::vector<SizeReport> reports = ui_size_reports(root, w.lastSizes);
        std::erase_if(w.lastSizes, [&](const auto& entry) { return !host.seenViews.count(entry.first); });
        std::vector<std::pair<SizeReport, Closure>> notices;
        for (const SizeReport& r : reports)
            notices.emplace_back(r, *r.closure);
        for (auto& [r, closure] : notices) {
            v.window.lastSizes[r.key] = {r.width, r.height};
            closure.call<void>(r.width, r.height);
            host.needsRebuild = true;
        }
        if (!notices.empty()) changed = true;

        LazyWindows lazy =
            ui_lazy_windows(v.window.tree.root, Rect{0, 0, v.window.clientWidth, v.window.clientHeight});
        for (const LazyWindow& l : lazy.requests) {
            ui_set_visible_range(l.key, l.first, l.end);
            host.needsRebuild = true;
            changed = true;
        }
        lazyKeys.insert(lazyKeys.end(), lazy.keys.begin(), lazy.keys.end());
    });
    // Only the ranges of lazy stacks that are still laid out are kept.
    std::vector<std::pair<uint64_t, std::pair<int64_t, int64_t>>> kept;
    for (uint64_t k : lazyKeys)
        if (std::optional<std::pair<int64_t, int64_t>> range = ui_visible_range(k))
            kept.emplace_back(k, *range);
    ui_forget_visible_ranges();
    for (const auto& [k, range] : kept)
        ui_set_visible_range(k, range.first, range.second);
    return changed;
}

// ---- the pass ----

void ui_rebuild(AppHost& host) {
    // Closures run by the pass must not start another pass inside it.
    if (host.rebuilding) return;
    host.rebuilding = true;
    for (;;) {
        ui_requests_before_build(host);
        // Each window's videos report where they are; one that ended sets its playing binding to
        // false, which the build below shows (under a script there is no idle step to do it).
        ui_each_window(host, [&](WindowView&) { (void)ui_media_tick(host); });
        ui_requests_apply(host);
        ui_rich_requests_apply(host);
        for (int round = 0; round < 4; ++round) {
            for (int build = 0; build < 8 && (host.needsRebuild || !host.view.hasTree); ++build)
                ui_build_round(host);
            if (!ui_layout_round(host)) break;
        }
        host.scrollRequest.reset();
        (void)ui_take_scroll_request();
        ui_cell_edit_focus_note(host);

        std::vector<WindowKey> animated;
        ui_each_window(host, [&](WindowView& v) {
            // Text focus wins over control focus; a control that left the tree loses it.
            if (v.textFocus.focused ||
                (v.controlFocus && (!v.hasTree || !ui_find_node(v.window.tree.root, *v.controlFocus))))
                v.controlFocus.reset();
            // The caret stays inside its (possibly changed) text and in sight.
            ui_caret_into_view(host);
            ui_line_reveal(v);
            ui_completion_settle(host);
            ui_menu_layout(host);
            if (!v.hasTree) return;
            ui_window_animate(v.key, v.window.tree.root, v.window.clientWidth, v.window.clientHeight,
                              &v.window.maps, ui_app_time(), v.animationsOn);
            animated.push_back(v.key);
        });
        ui_window_animations_keep_only(animated);
        ColourPickerState& colour = colourPickerState();
        if (colour.open && !anyWindowHas(host, colour.picker)) {
            colour.open = false;
            if (colour.hexFieldPresent && host.view.textFocus.key == colour.hexField) {
                host.view.textFocus = TextFocus();
                host.view.window.textFocus = 0;
            }
            colour.hexFieldPresent = false;
        }
        // A ribbon group's drop-down stays open only while its group is still shown collapsed.
        DropDownState& drop = ui_drop_down_state();
        if (drop.open && !collapsedGroupShown(host, drop.owner)) drop = DropDownState();
        if (ui_open_files_deliver(host)) continue;
        break;
    }
    host.rebuilding = false;
}

} // namespace ui
