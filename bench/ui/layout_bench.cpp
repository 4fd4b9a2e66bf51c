// One frame of a large window: build and lay out about 10,000 views (stacks, texts, buttons) beside a
// table of 100,000 rows of which only the visible ones are built. Reports the time per frame and,
// as counters, the number of views, the bytes their nodes take and the peak resident memory.
//
// The frame runs with three text services: the stand-in measurer (the peer figure), the real Pango
// service with every text laid out anew, and the real service behind the cross-frame layout cache,
// which is what the window uses. Target for the cached real service: at most 16 ms a frame.
#include "ui/host/host.hpp"
#include "ui/text/text_cache.hpp"
#include "ui/text/text_service.hpp"
#include "ui/view/views.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace rt::literals;
using namespace ui::views;

namespace {

size_t countViews(const ui::ViewNode& n) {
    size_t total = 1;
    for (const ui::ViewNode& c : n.children)
        total += countViews(c);
    return total;
}

void buildWindow(int64_t groups) {
    split(true, [groups] {
        scroll([groups] {
            vstack(4, ui::StackAlignment::start, [groups] {
                for (int64_t g = 0; g < groups; ++g) {
                    hstack(6, [g] {
                        text(rt::interp("Layer ", g))
                            .fontWeight(g % 3 == 0 ? ui::FontWeight::bold : ui::FontWeight::regular);
                        spacer();
                        text("visible"_s).foreground(ui::UiColor::theme(ui::kSecondary));
                        button("Edit"_s, [] {});
                        button("Delete"_s, [] {}).help("Remove the layer"_s);
                    }).padding(2, 8, 2, 8);
                }
            });
        });
        Table(100000, 22)
            .column(
                "Station"_s, [](int64_t r) { text(rt::interp("", r * 20)); }, 90.0)
            .column(
                "Elevation"_s,
                [](int64_t r) { text(rt::Str::of(100.0 + static_cast<double>(r % 97) * 0.25)); },
                std::nullopt, ui::TextAlignment::trailing)
            .column("Note"_s, [](int64_t) { text("-"_s); })
            .build();
    });
}

enum Service : int64_t { kStandIn, kPango, kPangoCached };

void BM_FrameOfTenThousandViews(benchmark::State& state) {
    const int64_t groups = state.range(0);
    const auto service = static_cast<Service>(state.range(1));
    ui::HostWindow window;
    ui::TextLayoutCache cache(ui::ui_pango_text_service());
    if (service == kPango) window.text = &ui::ui_pango_text_service();
    if (service == kPangoCached) window.text = &cache.service();
    state.SetLabel(service == kStandIn ? "stand-in measurer" : service == kPango ? "Pango, uncached" : "Pango, cached (target <= 16 ms)");
    window.clientWidth = 1600;
    window.clientHeight = 1000;
    // Two frames first: the table learns its visible rows from the first layout.
    ui::frameStep(window, [groups] { buildWindow(groups); });
    ui::frameStep(window, [groups] { buildWindow(groups); });
    for (auto _ : state) {
        ui::frameStep(window, [groups] { buildWindow(groups); });
        benchmark::DoNotOptimize(window.tree.root.layout.frame);
    }
    size_t views = countViews(window.tree.root);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["views"] = static_cast<double>(views);
    state.counters["node_bytes"] = static_cast<double>(views * sizeof(ui::ViewNode));
    state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
    state.counters["node_size"] = static_cast<double>(sizeof(ui::ViewNode));
    if (service == kPangoCached) {
        ui::TextCacheStats s = cache.stats();
        state.counters["text_entries"] = static_cast<double>(s.entries);
        state.counters["text_cache_kb"] = static_cast<double>(s.bytes) / 1024;
        state.counters["lookups_per_frame"] =
            static_cast<double>(s.hits + s.misses) / static_cast<double>(state.iterations() + 2);
        state.counters["misses_per_frame"] =
            static_cast<double>(s.misses) / static_cast<double>(state.iterations() + 2);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(views));
    ui::ui_reset_ui();
}

} // namespace

// 1,900 groups of five views in stacks, about 10,000 views with the table's visible rows.
BENCHMARK(BM_FrameOfTenThousandViews)
    ->Args({1900, kStandIn})
    ->Args({1900, kPango})
    ->Args({1900, kPangoCached})
    ->Unit(benchmark::kMillisecond);
