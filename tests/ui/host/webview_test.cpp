// Embedded web views: the registry that the paint pass keeps in step with the WebView views of a
// window, the engine's start and its answers, and what reaches each browser (a fake engine records
// the calls).
#include "ui/view/node.hpp"
#include "ui/host/webview.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace rt::literals;

namespace {

struct Calls {
    std::vector<std::string> lines;
};
constinit Calls* gCalls = nullptr;

class FakeBrowser : public ui::WebBrowser {
public:
    explicit FakeBrowser(uint64_t key) : key_(std::to_string(key)) {}
    void setBounds(int32_t l, int32_t t, int32_t r, int32_t b) override {
        note("bounds " + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
             std::to_string(b));
    }
    void setVisible(bool v) override { note(v ? "visible" : "hidden"); }
    void navigate(std::string_view a) override { note("navigate " + std::string(a)); }
    void showHtml(std::string_view h) override { note("html '" + std::string(h) + "'"); }
    void close() override { note("close"); }

private:
    void note(std::string s) { gCalls->lines.push_back(key_ + " " + s); }
    std::string key_;
};

struct FakeEngine : ui::WebEngine {
    bool present = true;
    bool answerAtOnce = false;
    int starts = 0;
    std::vector<uint64_t> requested;
    bool installed() override { return present; }
    bool start() override {
        starts += 1;
        return true;
    }
    void createBrowser(ui::NativeWindow*, uint64_t key) override { requested.push_back(key); }
};

ui::ViewNode webView(uint64_t key, const char* url, const char* html, ui::Rect frame) {
    ui::ViewNode n;
    n.kind = ui::ViewKind::WebView;
    n.key = key;
    n.payload = ui::WebViewPayload{rt::Str(url), rt::Str(html)};
    n.layout.frame = frame;
    return n;
}

ui::NativeWindow* const kWindow = reinterpret_cast<ui::NativeWindow*>(0x10);
ui::NativeWindow* const kOther = reinterpret_cast<ui::NativeWindow*>(0x20);

class WebViewTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gCalls = &calls;
        ui::ui_webview_set_engine(&engine);
    }
    void TearDown() override {
        ui::ui_webview_reset();
        ui::ui_webview_set_engine(nullptr);
        gCalls = nullptr;
        uitest::UiTest::TearDown();
    }
    void sync(std::vector<ui::ViewNode> views, ui::NativeWindow* window = kWindow, double scale = 1) {
        ui::ViewNode root;
        root.children = std::move(views);
        ui::ui_webview_sync(root, window, 800, 600, scale);
    }
    // Starts the engine with one view and hands it its browser.
    void ready(ui::ViewNode view) {
        uint64_t key = view.key;
        sync({std::move(view)});
        ui::ui_webview_env_completed(true);
        ui::ui_webview_controller_completed(key, new FakeBrowser(key));
    }
    Calls calls;
    FakeEngine engine;
};

TEST_F(WebViewTest, AddressesOfUrls) {
    struct Case {
        const char* url;
        const char* address;
    } cases[] = {
        {"C:\\site\\index.html", "file:///C:/site/index.html"},
        {"/srv/help/index.html", "file:////srv/help/index.html"},
        {"https://example.org/a", "https://example.org/a"},
        {"about:blank", "about:blank"},
        {"data:", "data:"},
        {"data", "file:///data"},
        {"mailto:x@example.org", "mailto:x@example.org"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::ui_webview_address(c.url), c.address) << c.url;
}

TEST_F(WebViewTest, PixelsAreRoundedHalfAwayFromZeroAndKeptInRange) {
    EXPECT_EQ(ui::ui_webview_pixel(2.5), 3);
    EXPECT_EQ(ui::ui_webview_pixel(-2.5), -3);
    EXPECT_EQ(ui::ui_webview_pixel(NAN), 0);
    EXPECT_EQ(ui::ui_webview_pixel(1e12), INT32_MAX);
    EXPECT_EQ(ui::ui_webview_pixel(-1e12), INT32_MIN);
}

TEST_F(WebViewTest, AWindowWithoutWebViewsNeverStartsTheEngine) {
    sync({});
    EXPECT_EQ(engine.starts, 0);
    EXPECT_EQ(ui::ui_webview_env_state(), ui::WebEnvState::NotStarted);
}

TEST_F(WebViewTest, WithoutAnEngineTheFirstWebViewWarnsOnceAndNothingIsRegistered) {
    engine.present = false;
    testing::internal::CaptureStderr();
    sync({webView(1, "https://example.org", "", {0, 0, 100, 100})});
    sync({webView(1, "https://example.org", "", {0, 0, 100, 100})});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "warning: WebKitGTK isn't installed, so `WebView` shows nothing\n");
    EXPECT_EQ(ui::ui_webview_env_state(), ui::WebEnvState::Failed);
    EXPECT_EQ(ui::ui_webview_count(), 1u); // the first frame's entry, left without a browser
    sync({});
    EXPECT_EQ(ui::ui_webview_count(), 0u);
}

TEST_F(WebViewTest, ViewsWaitForTheEnvironmentThenGetOneBrowserEach) {
    sync({webView(1, "https://a.example", "", {10, 20, 100, 50}),
          webView(2, "", "<p>hi</p>", {0, 0, 10, 10})});
    EXPECT_EQ(engine.starts, 1);
    EXPECT_TRUE(engine.requested.empty());
    ui::ui_webview_env_completed(true);
    EXPECT_EQ(engine.requested.size(), 2u);
    ui::ui_webview_controller_completed(1, new FakeBrowser(1));
    EXPECT_EQ(calls.lines, (std::vector<std::string>{"1 bounds 10,20,110,70", "1 visible",
                                                     "1 navigate https://a.example"}));
    // A view that appears once the environment is ready asks for its browser at once.
    sync({webView(1, "https://a.example", "", {10, 20, 100, 50}), webView(2, "", "<p>hi</p>", {0, 0, 10, 10}),
          webView(3, "", "", {0, 0, 10, 10})});
    EXPECT_EQ(engine.requested.back(), 3u);
    ui::ui_webview_controller_completed(3, new FakeBrowser(3));
    EXPECT_EQ(calls.lines.back(), "3 html ''");
}

TEST_F(WebViewTest, MovingChangesBoundsOnlyAndAnHtmlChangeNavigatesAgain) {
    ready(webView(1, "https://a.example", "", {0, 0, 100, 100}));
    calls.lines.clear();
    sync({webView(1, "https://a.example", "", {5, 0, 100, 100})}, kWindow, 2);
    EXPECT_EQ(calls.lines, (std::vector<std::string>{"1 bounds 10,0,210,200", "1 visible"}));
    calls.lines.clear();
    sync({webView(1, "https://a.example", "", {5, 0, 100, 100})}, kWindow, 2);
    EXPECT_TRUE(calls.lines.empty()); // nothing changed: the browser is not touched
    sync({webView(1, "https://a.example", "<b>", {5, 0, 100, 100})}, kWindow, 2);
    EXPECT_EQ(calls.lines.back(), "1 navigate https://a.example");
}

TEST_F(WebViewTest, ZeroWidthOrOutsideTheWindowIsHiddenAndANaNBoundIsZero) {
    ready(webView(1, "about:blank", "", {0, 0, 100, 100}));
    calls.lines.clear();
    sync({webView(1, "about:blank", "", {0, 0, 0, 100})});
    EXPECT_EQ(calls.lines, (std::vector<std::string>{"1 bounds 0,0,0,100", "1 hidden"}));
    calls.lines.clear();
    sync({webView(1, "about:blank", "", {800, 0, 10, 10})});
    EXPECT_EQ(calls.lines.back(), "1 hidden");
    calls.lines.clear();
    sync({webView(1, "about:blank", "", {NAN, 0, 10, 10})});
    EXPECT_EQ(calls.lines.front(), "1 bounds 0,0,0,10");
}

TEST_F(WebViewTest, AViewThatGoesAwayClosesItsBrowserAndComesBackWithANewOne) {
    ready(webView(1, "https://a.example", "", {0, 0, 100, 100}));
    calls.lines.clear();
    sync({webView(9, "about:blank", "", {0, 0, 10, 10})}, kOther); // another window's views stay apart
    EXPECT_TRUE(ui::ui_webview_has_browser(1));
    sync({});
    EXPECT_EQ(calls.lines, std::vector<std::string>{"1 close"});
    EXPECT_FALSE(ui::ui_webview_has_browser(1));
    sync({webView(1, "https://a.example", "", {0, 0, 100, 100})});
    EXPECT_EQ(engine.requested.back(), 1u);
    ui::ui_webview_controller_completed(1, new FakeBrowser(1));
    EXPECT_EQ(calls.lines.back(), "1 navigate https://a.example");
}

TEST_F(WebViewTest, ABrowserArrivingForAViewThatIsGoneIsClosedAtOnce) {
    sync({webView(1, "https://a.example", "", {0, 0, 100, 100})});
    ui::ui_webview_env_completed(true);
    sync({});
    ui::ui_webview_controller_completed(1, new FakeBrowser(1));
    EXPECT_EQ(calls.lines, std::vector<std::string>{"1 close"});
    ui::ui_webview_controller_completed(2, nullptr); // a failed request: nothing
}

TEST_F(WebViewTest, AClosedWindowClosesItsBrowsersAndDropsItsPendingRequests) {
    ready(webView(1, "https://a.example", "", {0, 0, 100, 100}));
    sync({webView(2, "about:blank", "", {0, 0, 10, 10}), webView(3, "about:blank", "", {0, 0, 10, 10})},
         kOther);
    ui::ui_webview_controller_completed(2, new FakeBrowser(2));
    EXPECT_TRUE(ui::ui_webview_awaits_browser(3, kOther));
    EXPECT_FALSE(ui::ui_webview_awaits_browser(3, kWindow)); // asked for by another window
    calls.lines.clear();
    ui::ui_webview_window_closed(kOther);
    EXPECT_EQ(calls.lines, std::vector<std::string>{"2 close"});
    EXPECT_EQ(ui::ui_webview_count(), 1u);
    EXPECT_TRUE(ui::ui_webview_has_browser(1));
    // The request made for the closed window must not reach it any more.
    EXPECT_FALSE(ui::ui_webview_awaits_browser(3, kOther));
    ui::ui_webview_controller_completed(3, new FakeBrowser(3));
    EXPECT_EQ(calls.lines.back(), "3 close");
}

TEST_F(WebViewTest, AFailedEnvironmentIsFinal) {
    sync({webView(1, "https://a.example", "", {0, 0, 100, 100})});
    testing::internal::CaptureStderr();
    ui::ui_webview_env_completed(false);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    sync({webView(1, "https://a.example", "", {0, 0, 100, 100})});
    EXPECT_EQ(engine.starts, 1);
    EXPECT_TRUE(engine.requested.empty());
}

} // namespace
