// The text layout cache: an unchanged window lays out no text again, any changed input of a layout
// lays it out again, and the cache keeps within its bound however many texts pass through it.
#include "ui/text/text_cache.hpp"
#include "ui/host/host.hpp"
#include "ui/view/views.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace rt::literals;
using namespace ui::views;

// The stand-in measurer, counting what it is asked.
struct Counting {
    int64_t calls = 0;
    static ui::svc::TextLayout layout(void* self, const ui::svc::TextLayoutRequest& r) {
        ++static_cast<Counting*>(self)->calls;
        return ui::svc::simpleTextLayout(nullptr, r);
    }
    ui::svc::TextService service() { return {&Counting::layout, this}; }
};

void nextFrame() {
    ui::buildFrame([] {});
}

TEST(TextLayoutCache, AnUnchangedWindowLaysOutNoTextAgain) {
    Counting counting;
    ui::TextLayoutCache cache(counting.service());
    ui::HostWindow window;
    window.text = &cache.service();
    auto frame = [] {
        vstack(4, ui::StackAlignment::start, [] {
            for (int i = 0; i < 20; ++i)
                text(rt::interp("Row ", i))
                    .fontWeight(i % 2 ? ui::FontWeight::bold : ui::FontWeight::regular);
            button("Save"_s, [] {});
        });
    };
    ui::frameStep(window, frame);
    int64_t first = counting.calls;
    ASSERT_GT(first, 20);
    std::vector<std::string> before = ui::ui_window_layout_lines(window);
    ui::frameStep(window, frame);
    ui::frameStep(window, frame);
    EXPECT_EQ(counting.calls, first);
    EXPECT_EQ(ui::ui_window_layout_lines(window), before);

    // One text changes: that one alone is laid out again.
    ui::frameStep(window, [] {
        vstack(4, ui::StackAlignment::start, [] {
            for (int i = 0; i < 20; ++i)
                text(i == 7 ? "Changed"_s : rt::interp("Row ", i))
                    .fontWeight(i % 2 ? ui::FontWeight::bold : ui::FontWeight::regular);
            button("Save"_s, [] {});
        });
    });
    EXPECT_GT(counting.calls, first);
    EXPECT_LE(counting.calls, first + 2);
    ui::ui_reset_ui();
}

TEST(TextLayoutCache, EveryInputOfTheLayoutIsPartOfTheKey) {
    ui::svc::ColourRun run{0, 2, 0xFF0000FF};
    ui::svc::StyleRun style{1, 3, false, {}, 0, 700, 0, false, 0};
    auto base = [] {
        ui::svc::TextLayoutRequest r;
        r.text = "Hello world";
        return r;
    };
    struct Case {
        const char* name;
        std::function<void(ui::svc::TextLayoutRequest&)> change;
    };
    const Case cases[] = {
        {"text", [](auto& r) { r.text = "Hello worle"; }},
        {"longer text", [](auto& r) { r.text = "Hello world!"; }},
        {"family", [](auto& r) { r.style.family = {1, 0}; }},
        {"size", [](auto& r) { r.style.size = 15; }},
        {"weight", [](auto& r) { r.style.weight = 700; }},
        {"italic", [](auto& r) { r.style.italic = 1; }},
        {"colour", [](auto& r) { r.colour = 0xFF000000; }},
        {"colour runs", [&](auto& r) { r.runs = &run, r.runCount = 1; }},
        {"style runs", [&](auto& r) { r.styleRuns = &style, r.styleRunCount = 1; }},
        {"fixed line height", [](auto& r) { r.fixedLineHeight = true; }},
        {"line height", [](auto& r) { r.lineHeight = 30; }},
        {"wrap", [](auto& r) { r.wrap = true; }},
        {"wrap width", [](auto& r) { r.wrapWidth = 40; }},
        {"alignment", [](auto& r) { r.alignment = 2; }},
    };
    Counting counting;
    ui::TextLayoutCache cache(counting.service());
    ui::svc::TextLayoutRequest plain = base();
    ui::svc::TextLayout first = ui::svc::ui_text_layout(cache.service(), plain);
    EXPECT_EQ(ui::svc::ui_text_layout(cache.service(), plain), first) << "a hit hands out the same layout";
    EXPECT_EQ(counting.calls, 1);
    for (const Case& c : cases) {
        ui::svc::TextLayoutRequest r = base();
        c.change(r);
        int64_t before = counting.calls;
        ui::svc::TextLayout changed = ui::svc::ui_text_layout(cache.service(), r);
        EXPECT_EQ(counting.calls, before + 1) << c.name << " is laid out again";
        EXPECT_NE(changed, first) << c.name;
        ui::svc::ui_text_layout(cache.service(), r);
        EXPECT_EQ(counting.calls, before + 1) << c.name << " the second time comes from the cache";
    }
    // A wrapped text at a narrower width really is a different layout.
    ui::svc::TextLayoutRequest wrapped = base();
    wrapped.wrap = true;
    wrapped.wrapWidth = 40;
    EXPECT_GT(ui::svc::ui_text_layout(cache.service(), wrapped).lineCount(), 1);
}

TEST(TextLayoutCache, KeepsWithinItsBoundAfterManyDistinctTexts) {
    Counting counting;
    ui::TextCacheLimits limits;
    limits.maxEntries = 100;
    limits.maxBytes = 40000;
    ui::TextLayoutCache cache(counting.service(), limits);
    std::string text;
    for (int i = 0; i < 5000; ++i) {
        if (i % 50 == 0) nextFrame();
        text = "text number " + std::to_string(i) + std::string(static_cast<size_t>(i % 200), 'x');
        ui::svc::TextLayoutRequest r;
        r.text = text;
        ui::svc::TextLayout t = ui::svc::ui_text_layout(cache.service(), r);
        ASSERT_TRUE(t);
        ui::TextCacheStats s = cache.stats();
        ASSERT_LE(s.entries, limits.maxEntries) << i;
        ASSERT_LE(s.bytes, limits.maxBytes) << i;
    }
    ui::TextCacheStats s = cache.stats();
    EXPECT_GT(s.evictions, 4000u);
    EXPECT_GT(s.entries, 0u);
    // The most recent text is still there.
    ui::svc::TextLayoutRequest r;
    r.text = text;
    int64_t before = counting.calls;
    ui::svc::ui_text_layout(cache.service(), r);
    EXPECT_EQ(counting.calls, before);
}

TEST(TextLayoutCache, DropsWhatTheLastFramesDidNotUse) {
    Counting counting;
    ui::TextLayoutCache cache(counting.service());
    ui::svc::TextLayoutRequest once, always;
    once.text = "shown once";
    always.text = "shown every frame";
    nextFrame();
    ui::svc::ui_text_layout(cache.service(), once);
    for (int f = 0; f < 10; ++f) {
        nextFrame();
        ui::svc::ui_text_layout(cache.service(), always);
    }
    EXPECT_EQ(cache.stats().entries, 1u);
    int64_t before = counting.calls;
    ui::svc::ui_text_layout(cache.service(), once);
    EXPECT_EQ(counting.calls, before + 1);
}

TEST(TextLayoutCache, NewFontsEmptyEveryCache) {
    Counting counting;
    ui::TextLayoutCache cache(counting.service());
    ui::svc::TextLayoutRequest r;
    r.text = "Hello";
    ui::svc::ui_text_layout(cache.service(), r);
    ui::TextLayoutCache::invalidateAll();
    ui::svc::ui_text_layout(cache.service(), r);
    EXPECT_EQ(counting.calls, 2);
}

} // namespace
