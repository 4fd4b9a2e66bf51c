// The tray icon: its declaration in the view tree, the native message queue, the application of the
// declaration to the desktop's status-icon service and the tray menu's model.
#include "ui/host/tray.hpp"

#include "ui/view/builder_internal.hpp"
#include "ui/paint/canvas.hpp"
#include "ui/paint/icons.hpp"
#include "ui/view/mod.hpp"
#include "ui/paint/render.hpp"
#include "ui/view/siphash.hpp"
#include "ui/paint/svg.hpp"
#include "ui/view/context.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace ui {

namespace {

std::mutex gQueueLock;
std::vector<NativeMessage>* gQueue = nullptr; // guarded by gQueueLock; made on first post

constinit TrayShell* gTrayShell = nullptr;

// What the frame step last did to the desktop, per UI thread.
struct TrayState {
    bool shown = false;
    std::optional<std::string> signature;
};
TrayState& trayState() {
    return ui_context_part<TrayState>(ContextPart::Tray);
}

// The entry at the end of a path through the tray menu; null when the path leaves the menu.
const MenuEntry* entryAt(const std::vector<MenuEntry>& menu, const std::vector<int64_t>& path) {
    const std::vector<MenuEntry>* level = &menu;
    const MenuEntry* at = nullptr;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i > 0) {
            if (at->kind != MenuEntry::Kind::Submenu) return nullptr;
            level = &at->entries;
        }
        int64_t index = path[i];
        if (index < 0 || static_cast<uint64_t>(index) >= level->size()) return nullptr;
        at = &(*level)[static_cast<size_t>(index)];
    }
    return at;
}

} // namespace

// ---- the native message queue ----

void ui_native_post(NativeMessage message) {
    {
        std::lock_guard<std::mutex> hold(gQueueLock);
        if (!gQueue) gQueue = new std::vector<NativeMessage>();
        gQueue->push_back(std::move(message));
    }
    ui_wake_loop();
}

bool ui_native_drain(AppHost& host) {
    std::vector<NativeMessage> taken;
    {
        std::lock_guard<std::mutex> hold(gQueueLock);
        if (gQueue) taken.swap(*gQueue);
    }
    if (taken.empty()) return false;
    if (!ui_native_window_switch(host, host.native.key)) ui_native_window_switch(host, 0);
    for (const NativeMessage& m : taken) {
        if (m.kind == NativeMessage::Kind::TrayClicked) {
            host.mainWindowHidden = false;
            host.visibilityRequest = 1;
            continue;
        }
        if (!host.tray || m.path.empty()) continue;
        // The menu may have changed while the popup was open: a path that no longer fits is dropped.
        std::vector<MenuEntry> menu = host.tray->menu;
        const MenuEntry* entry = entryAt(menu, m.path);
        if (!entry || entry->kind != MenuEntry::Kind::Command || !entry->enabled) continue;
        MenuEntry chosen = *entry;
        ui_menu_entry_run(host, chosen);
        ui_requests_apply(host);
    }
    return true;
}

// ---- the tray menu ----

std::string ui_tray_signature(const TrayDeclaration& tray) {
    std::string out = std::string(tray.iconName.view()) + " " + std::string(tray.tooltip.view()) + "\n";
    ui_menu_text(tray.menu, 0, out);
    return out;
}

void ui_tray_fill_menu(TrayMenuSink& sink, const std::vector<MenuEntry>& entries, std::vector<int64_t>& path,
                       std::vector<std::vector<int64_t>>& commands) {
    for (size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        path.push_back(static_cast<int64_t>(i));
        switch (e.kind) {
        case MenuEntry::Kind::Command:
            commands.push_back(path);
            sink.item(static_cast<int64_t>(commands.size()), e.title.view(), e.enabled, e.checked);
            break;
        case MenuEntry::Kind::Divider:
            sink.separator();
            break;
        case MenuEntry::Kind::Submenu:
            if (sink.beginSubmenu(e.title.view(), e.enabled)) {
                ui_tray_fill_menu(sink, e.entries, path, commands);
                sink.endSubmenu();
            }
            break;
        }
        path.pop_back();
    }
}

void ui_tray_choose(const std::vector<std::vector<int64_t>>& commands, int64_t id) {
    if (id < 1 || static_cast<uint64_t>(id) > commands.size()) return;
    ui_native_post({NativeMessage::Kind::TrayCommand, commands[static_cast<size_t>(id - 1)]});
}

// ---- the icon ----

void ui_tray_set_shell(TrayShell* shell) {
    gTrayShell = shell;
}

std::vector<uint8_t> ui_tray_icon_pixels(std::string_view iconName, bool black) {
    std::vector<uint8_t> out(32 * 32 * 4, 0);
    std::optional<std::string_view> source = ui_icon_source(iconName);
    if (!source) return out;
    Rgba8 colour = black ? Rgba8{0, 0, 0, 255} : Rgba8{255, 255, 255, 255};
    Ref<SvgPicture> picture = ui_svg_picture(*source, colour.packed());
    if (!picture) return out;
    double scale = 32 / std::max({picture->width, picture->height, 1.0});
    rt::List<CanvasCommand> commands;
    commands.push(ui_picture_command(picture->commands, Affine2D::scale(scale, scale)));
    rt::Bytes pixels = ui_render_to_rgba(commands, 32, 32, std::nullopt);
    if (static_cast<size_t>(pixels.size()) == out.size())
        std::copy(pixels.data(), pixels.data() + out.size(), out.begin());
    return out;
}

void ui_tray_apply(AppHost& host) {
    TrayState& state = trayState();
    if (!host.tray && !state.signature) return;
    std::optional<std::string> signature;
    if (host.tray) signature = ui_tray_signature(*host.tray);
    if (host.tray && signature == state.signature) return;
    if (!host.tray) {
        if (state.shown && gTrayShell) gTrayShell->remove();
        state.shown = false;
    } else if (gTrayShell) {
        std::vector<uint8_t> pixels =
            ui_tray_icon_pixels(host.tray->iconName.view(), gTrayShell->lightPanel());
        char16_t tip[128];
        ui_tray_copy_text(host.tray->tooltip.view(), tip, 128);
        // The tooltip is cut as the notification area's field would cut it.
        std::string tooltip;
        for (const char16_t* c = tip; *c; ++c) {
            char32_t cp = *c;
            if (cp >= 0xD800 && cp < 0xDC00 && c[1] >= 0xDC00 && c[1] < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (c[1] - 0xDC00);
                ++c;
            }
            rt::appendUtf8(tooltip, cp);
        }
        gTrayShell->show(pixels, tooltip, host.tray->menu);
        state.shown = true;
    }
    state.signature = signature;
}

void ui_tray_end() {
    TrayState& state = trayState();
    if (state.shown && gTrayShell) gTrayShell->remove();
    state.shown = false;
    state.signature.reset();
}

size_t ui_tray_copy_text(std::string_view text, char16_t* buffer, size_t capacity) {
    if (capacity == 0) return 0;
    size_t n = 0;
    size_t at = 0;
    while (at < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[at]);
        int len = svc::utf8Length(b);
        char32_t cp = b;
        if (len > 1 && at + static_cast<size_t>(len) <= text.size()) {
            cp = b & (0xFF >> (len + 1));
            for (int k = 1; k < len; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(text[at + static_cast<size_t>(k)]) & 0x3F);
        } else if (len > 1) {
            cp = 0xFFFD;
            len = static_cast<int>(text.size() - at);
        }
        size_t units = cp > 0xFFFF ? 2 : 1;
        if (n + units > capacity - 1) break; // the zero unit always fits
        if (units == 2) {
            buffer[n++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            buffer[n++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            buffer[n++] = static_cast<char16_t>(cp);
        }
        at += static_cast<size_t>(len);
    }
    buffer[n] = 0;
    return n;
}

// ---- the declaration in the tree ----

namespace {

const TrayIcon* findTray(const ViewNode& n) {
    if (n.hidden || n.disabled) return nullptr;
    if (n.extras && n.extras->trayIcon) return &*n.extras->trayIcon;
    for (const ViewNode& c : n.children)
        if (const TrayIcon* t = findTray(c)) return t;
    return nullptr;
}

struct PendingTray {
    rt::Str tooltip;
    rt::Str iconName;
    bool keepRunning = false;
};
std::vector<PendingTray>& pendingTrays() {
    return ui_context_part<std::vector<PendingTray>>(ContextPart::PendingTrays);
}

} // namespace

void ui_tray_assemble(AppHost& host) {
    host.tray.reset();
    WindowView* main = ui_window_view(host, 0);
    if (!main || !main->hasTree) return;
    const TrayIcon* found = findTray(main->window.tree.root);
    if (!found) return;
    TrayDeclaration d;
    d.tooltip = found->text;
    d.iconName = found->iconName;
    d.keepRunning = found->keepRunning;
    if (found->menu) d.menu = ui_menu_model_of_children(*found->menu);
    host.tray = std::move(d);
}

} // namespace ui

using namespace ui;

extern "C" {

void ui_tray_icon_begin(const rt::StringObject* tooltip, const rt::StringObject* iconName,
                        uint8_t keepRunning) {
    if (!ui_building()) return;
    ViewNode* anchor = ui_last_view();
    uint64_t key = KeyBytes().u64(anchor ? anchor->key : 0).word("tray").byte(0xFF).hash();
    pendingTrays().push_back({detail::borrowText(tooltip), detail::borrowText(iconName), keepRunning != 0});
    ui_open_detached(ViewKind::MenuList, std::monostate{}, key);
}

void ui_tray_icon_end(void) {
    if (!ui_building() || pendingTrays().empty()) return;
    PendingTray pending = std::move(pendingTrays().back());
    pendingTrays().pop_back();
    std::optional<ViewNode> menu = ui_pop_container();
    if (!menu) return;
    ViewNode* anchor = ui_last_view();
    if (!anchor) return;
    anchor->ext().trayIcon =
        TrayIcon{Boxed<ViewNode>(std::make_unique<ViewNode>(std::move(*menu))), std::move(pending.tooltip),
                 std::move(pending.iconName), pending.keepRunning};
}

} // extern "C"
