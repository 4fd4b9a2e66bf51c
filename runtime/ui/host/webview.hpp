// Embedded web views: per UI thread, the live browsers that belong to the WebView views of every
// window. The paint pass of each window syncs the registry with the window's tree: browsers are
// asked for when a view appears, moved, shown or hidden as it moves, navigated when the page it
// describes changes, and closed when it goes away. The browser engine sits behind WebEngine; when
// none is installed WebView views show nothing and one warning is written to standard error.
//
//     ui_webview_set_engine(&webkitEngine());                           // the platform layer, once
//     ui_webview_sync(root, window, contentWidth, contentHeight, scale); // every paint pass
//
// The page and the application have no channel between them: the system only navigates (to an
// address or an HTML text), positions, shows, hides and closes browsers.
#pragma once

#include "rt/rt.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct ViewNode;
struct NativeWindow;

// One live browser, placed over a rectangle of its parent window.
class WebBrowser {
public:
    virtual ~WebBrowser() = default;
    // Bounds in the parent window's physical pixels: left, top, right, bottom.
    virtual void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void navigate(std::string_view address) = 0;
    virtual void showHtml(std::string_view html) = 0;
    virtual void close() = 0;
};

// The browser engine of the platform. Both requests answer later on the UI thread (or at once) with
// ui_webview_env_completed and ui_webview_controller_completed.
class WebEngine {
public:
    virtual ~WebEngine() = default;
    // Finds the engine; false when it is not installed.
    virtual bool installed() = 0;
    // Asks for the engine's environment; false when the request itself failed.
    virtual bool start() = 0;
    // Asks for a browser inside `parent` for the view with this key.
    virtual void createBrowser(NativeWindow* parent, uint64_t key) = 0;
};
void ui_webview_set_engine(WebEngine* engine);

enum class WebEnvState : uint8_t { NotStarted = 0, Starting = 1, Ready = 2, Failed = 3 };
WebEnvState ui_webview_env_state();

// The step of the paint pass: content size in layout units, scale in physical pixels per unit.
void ui_webview_sync(const ViewNode& root, NativeWindow* parent, double contentWidth, double contentHeight,
                     double scale);
// The engine's answers.
void ui_webview_env_completed(bool ok);
void ui_webview_controller_completed(uint64_t key, WebBrowser* browser);
// A native window is going away: the browsers inside it are closed and its views forgotten, so that
// nothing later reaches the window or the widgets it held.
void ui_webview_window_closed(NativeWindow* parent);
// Whether the view with this key, inside `parent`, still waits for a browser (an engine checks it
// before it acts on a request it deferred, since the window may have closed meanwhile).
bool ui_webview_awaits_browser(uint64_t key, NativeWindow* parent);

// The address a view's url stands for: unchanged when it names a scheme, else a file address.
std::string ui_webview_address(std::string_view url);
// A coordinate in physical pixels: rounded half away from zero, a NaN 0, within 32-bit range.
int32_t ui_webview_pixel(double value);

// What the registry holds (tests and diagnostics).
size_t ui_webview_count();
bool ui_webview_has_browser(uint64_t key);
// Closes every browser and forgets the engine's state (the end of the run, and tests).
void ui_webview_reset();

} // namespace ui
