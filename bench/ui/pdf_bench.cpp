// A report written as PDF: 20 pages of 60 lines of text each, in regular and bold faces, with a rule
// under every line. Reports the time per document and, as counters, the bytes of the file, the font
// files read (each at most once per document) and the embedded fonts.
#include "ui/canvas.hpp"
#include "ui/pdf.hpp"
#include "ui/text.hpp"

#include <benchmark/benchmark.h>

#include <string>

using namespace rt::literals;

namespace {

ui::CanvasRecording report(int64_t pages) {
    return ui::ui_canvas_record(
        rt::fn(pages, [](int64_t pages, double w, double) {
            for (int64_t p = 0; p < pages; ++p) {
                if (p > 0) ui::ui_canvas_new_page(w, 842);
                for (int64_t line = 0; line < 60; ++line) {
                    double y = 40 + static_cast<double>(line) * 13;
                    std::string text =
                        "Station " + std::to_string(p * 60 + line) + "+20.000  cut 1.25 m  fill 0.40 m";
                    ui::ui_canvas_text(rt::Str(text), 40, y, 10, ui::CanvasColor::rgb(0, 0, 0),
                                       line % 10 == 0 ? 3 : 0, 0, 0, ui::CanvasColor::rgb(0, 0, 0), 0, false,
                                       std::nullopt, true, 0);
                    ui::ui_canvas_line(40, y + 3, w - 40, y + 3, ui::CanvasColor::rgb(180, 180, 180), 0.5);
                }
            }
        }),
        595, 842, true);
}

void BM_ReportOfTwentyPages(benchmark::State& state) {
    ui::CanvasRecording recording = report(20);
    rt::List<ui::CanvasPage> pages = recording.pages;
    pages.push(ui::CanvasPage{recording.commands, recording.width, recording.height});
    size_t bytes = 0;
    uint64_t reads = 0;
    int64_t fonts = 0;
    for (auto _ : state) {
        ui::FontFileCache cache;
        rt::Bytes pdf = ui::pdf_write_document("Report"_s, pages, ui::pdf_default_backend(cache));
        bytes = pdf.view().size();
        reads = cache.filesRead;
        fonts = cache.entries.size();
        benchmark::DoNotOptimize(pdf);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["font_files_read"] = static_cast<double>(reads);
    state.counters["faces"] = static_cast<double>(fonts);
}
BENCHMARK(BM_ReportOfTwentyPages)->Unit(benchmark::kMillisecond);

} // namespace
