// The web view registry: one entry per live WebView of the thread, all windows together.
#include "ui/host/webview.hpp"

#include "ui/view/node.hpp"
#include "ui/paint/paint.hpp"
#include "ui/view/tree.hpp"
#include "ui/view/context.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>

namespace ui {

namespace {

constinit WebEngine* gEngine = nullptr;

struct FrameItem {
    rt::Str url;
    rt::Str html;
    double x = 0, y = 0, width = 0, height = 0;
    bool visible = false;
};

struct Entry {
    rt::Str url;
    rt::Str html;
    double x = 0, y = 0, width = 0, height = 0;
    bool visible = false;
    rt::Str appliedUrl;
    rt::Str appliedHtml;
    NativeWindow* parent = nullptr;
    WebBrowser* browser = nullptr; // owned: closed and deleted with the entry
    double scale = 1;
};

// The address, content and placement the frame gives an entry.
void takeFrame(Entry& e, const FrameItem& item) {
    e.url = item.url;
    e.html = item.html;
    e.x = item.x;
    e.y = item.y;
    e.width = item.width;
    e.height = item.height;
    e.visible = item.visible;
}

struct Registry {
    std::unordered_map<uint64_t, Entry> entries;
    WebEnvState state = WebEnvState::NotStarted;
};

Registry& registry() {
    return ui_context_part<Registry>(ContextPart::WebViews);
}

void closeBrowser(WebBrowser*& browser) {
    if (!browser) return;
    browser->close();
    delete browser;
    browser = nullptr;
}

void apply(Entry& e, bool force) {
    if (!e.browser) return;
    e.browser->setBounds(ui_webview_pixel(e.x * e.scale), ui_webview_pixel(e.y * e.scale),
                         ui_webview_pixel((e.x + e.width) * e.scale),
                         ui_webview_pixel((e.y + e.height) * e.scale));
    e.browser->setVisible(e.visible);
    if (!force && e.url.view() == e.appliedUrl.view() && e.html.view() == e.appliedHtml.view()) return;
    e.appliedUrl = e.url;
    e.appliedHtml = e.html;
    if (!e.url.empty())
        e.browser->navigate(ui_webview_address(e.url.view()));
    else
        e.browser->showHtml(e.html.view());
}

void start(Registry& r) {
    if (!gEngine || !gEngine->installed()) {
        r.state = WebEnvState::Failed;
        std::fputs("warning: WebKitGTK isn't installed, so `WebView` shows nothing\n", stderr);
        return;
    }
    r.state = WebEnvState::Starting;
    if (!gEngine->start()) {
        r.state = WebEnvState::Failed;
        std::fputs("warning: the web view engine didn't start, so `WebView` shows nothing\n", stderr);
    }
}

} // namespace

void ui_webview_set_engine(WebEngine* engine) {
    gEngine = engine;
}

WebEnvState ui_webview_env_state() {
    return registry().state;
}

std::string ui_webview_address(std::string_view url) {
    auto starts = [&](std::string_view p) { return url.substr(0, p.size()) == p; };
    if (url.find("://") != std::string_view::npos || starts("about:") || starts("data:") || starts("mailto:"))
        return std::string(url);
    std::string path(url);
    std::replace(path.begin(), path.end(), '\\', '/');
    return "file:///" + path;
}

int32_t ui_webview_pixel(double value) {
    if (std::isnan(value)) return 0;
    double r = std::round(value); // half away from zero
    if (r <= -2147483648.0) return INT32_MIN;
    if (r >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(r);
}

void ui_webview_sync(const ViewNode& root, NativeWindow* parent, double contentWidth, double contentHeight,
                     double scale) {
    Registry& r = registry();
    std::unordered_map<uint64_t, FrameItem> items;
    std::vector<uint64_t> order;
    for (const WebViewRef& ref : ui_collect_webviews(root)) {
        const ViewNode& n = *ref.node;
        const auto* p = n.as<WebViewPayload>();
        FrameItem item;
        if (p) {
            item.url = p->url;
            item.html = p->html;
        }
        item.x = n.layout.frame.x + n.padding.left;
        item.y = n.layout.frame.y + n.padding.top;
        item.width = std::max(0.0, n.layout.frame.width - n.padding.left - n.padding.right);
        item.height = std::max(0.0, n.layout.frame.height - n.padding.top - n.padding.bottom);
        item.visible = item.width > 0 && item.height > 0 && item.x < contentWidth &&
                       item.x + item.width > 0 && item.y < contentHeight && item.y + item.height > 0;
        if (!items.count(n.key)) order.push_back(n.key);
        items[n.key] = std::move(item); // a later view with the same key replaces the earlier one
    }
    // Views of this window that went away close their browsers, whatever the engine's state.
    for (auto it = r.entries.begin(); it != r.entries.end();) {
        if (it->second.parent == parent && !items.count(it->first)) {
            closeBrowser(it->second.browser);
            it = r.entries.erase(it);
        } else {
            ++it;
        }
    }
    if (items.empty() || r.state == WebEnvState::Failed) return;
    WebEnvState state = r.state;
    std::vector<uint64_t> fresh;
    for (uint64_t key : order) {
        FrameItem& item = items[key];
        auto it = r.entries.find(key);
        if (it != r.entries.end()) {
            Entry& e = it->second;
            e.scale = scale;
            if (e.visible == item.visible && e.url.view() == item.url.view() &&
                e.html.view() == item.html.view() && e.x == item.x && e.y == item.y &&
                e.width == item.width && e.height == item.height)
                continue;
            takeFrame(e, item);
            apply(e, false);
            continue;
        }
        Entry e;
        takeFrame(e, item);
        e.parent = parent;
        e.scale = scale;
        r.entries.emplace(key, std::move(e));
        fresh.push_back(key);
    }
    if (state == WebEnvState::Ready) {
        for (uint64_t key : fresh)
            if (r.state == WebEnvState::Ready && gEngine) gEngine->createBrowser(parent, key);
    } else if (state == WebEnvState::NotStarted) {
        start(r);
    }
}

void ui_webview_env_completed(bool ok) {
    Registry& r = registry();
    if (!ok) {
        r.state = WebEnvState::Failed;
        std::fputs("warning: the web view engine didn't start, so `WebView` shows nothing\n", stderr);
        return;
    }
    r.state = WebEnvState::Ready;
    std::vector<std::pair<uint64_t, NativeWindow*>> pending;
    pending.reserve(std::max<size_t>(4, r.entries.size()));
    for (auto& [key, e] : r.entries)
        pending.emplace_back(key, e.parent);
    for (auto& [key, parent] : pending)
        if (r.state == WebEnvState::Ready && gEngine) gEngine->createBrowser(parent, key);
}

void ui_webview_controller_completed(uint64_t key, WebBrowser* browser) {
    if (!browser) return;
    Registry& r = registry();
    auto it = r.entries.find(key);
    if (it == r.entries.end() || it->second.browser) {
        // Its view went away while the browser was being made.
        closeBrowser(browser);
        return;
    }
    it->second.browser = browser;
    apply(it->second, true);
}

void ui_webview_window_closed(NativeWindow* parent) {
    Registry& r = registry();
    for (auto it = r.entries.begin(); it != r.entries.end();) {
        if (it->second.parent == parent) {
            closeBrowser(it->second.browser);
            it = r.entries.erase(it);
        } else {
            ++it;
        }
    }
}

bool ui_webview_awaits_browser(uint64_t key, NativeWindow* parent) {
    auto& entries = registry().entries;
    auto it = entries.find(key);
    return it != entries.end() && it->second.parent == parent && !it->second.browser;
}

size_t ui_webview_count() {
    return registry().entries.size();
}

bool ui_webview_has_browser(uint64_t key) {
    auto& entries = registry().entries;
    auto it = entries.find(key);
    return it != entries.end() && it->second.browser;
}

void ui_webview_reset() {
    Registry& r = registry();
    for (auto& [key, e] : r.entries)
        closeBrowser(e.browser);
    r.entries.clear();
    r.state = WebEnvState::NotStarted;
}

} // namespace ui
