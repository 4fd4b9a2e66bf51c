// The browser engine of WebView views on this platform: WebKitGTK 4.1, loaded at run time. Browsers
// are GTK widgets placed over the window's drawing area.
//
//     ui_webview_set_engine(&ui_webkit_engine());
#pragma once

#include "ui/host/webview.hpp"

namespace ui {

// The engine; installed() is false when the library or one of its entry points is missing.
WebEngine& ui_webkit_engine();

} // namespace ui
