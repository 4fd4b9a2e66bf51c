#include "ui/host/host.hpp"

namespace ui {

void ui_frame_step(HostWindow& window, void (*frame)(void* context), void* context) {
    window.tree = ui_build_frame(frame, context);
    window.needsFrame = false;
    LayoutContext ctx;
    ctx.text = window.text;
    ctx.maps = &window.maps;
    ui_layout_window(ctx, window.tree.root, window.clientWidth, window.clientHeight, window.band);
    for (ViewNode& w : window.tree.windows) {
        const auto* p = w.as<WindowPayload>();
        double ww = p ? p->width : 1, wh = p ? p->height : 1;
        LayoutContext wctx;
        wctx.text = window.text;
        wctx.maps = &window.maps;
        ui_layout_window(wctx, w, ww, wh, 0);
    }

    Rect visible{0, window.band, window.clientWidth, std::max(window.clientHeight - window.band, 0.0)};
    LazyWindows lazy = ui_lazy_windows(window.tree.root, visible);
    for (const LazyWindow& w : lazy.requests) {
        ui_set_visible_range(w.key, w.first, w.end);
        window.needsFrame = true;
    }
    ui_keep_visible_ranges(lazy.keys);
}

std::vector<std::string> ui_window_layout_lines(const HostWindow& window) {
    return ui_dump_layout(window.tree.root, Rect{0, 0, window.clientWidth, window.clientHeight});
}

} // namespace ui
