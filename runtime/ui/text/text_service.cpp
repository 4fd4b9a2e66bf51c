// The view tree's text service on the Pango layout.
#include "ui/text/text_service.hpp"

#include <vector>

namespace ui {

namespace {

void freeBackend(void* backend) {
    delete static_cast<TextLayout*>(backend);
}

svc::TextLayout serviceLayout(void*, const svc::TextLayoutRequest& r) {
    TextFormatCache& cache = ui_canvas_text_format_cache();
    // The view tree names families in its own table; the name behind its handle picks the font.
    FontFamilyRef family = ui_font_family(svc::fontFamilyName(r.style.family).view());
    FontKey key{family, r.style.size, r.style.weight, r.style.italic != 0};
    std::vector<LayoutRun> runs;
    runs.reserve(static_cast<size_t>(r.runCount > 0 ? r.runCount : 0));
    for (int64_t i = 0; i < r.runCount; ++i) {
        const svc::ColourRun& c = r.runs[i];
        LayoutRun run;
        run.start = c.start > 0 ? static_cast<uint64_t>(c.start) : 0;
        run.end = c.end > 0 ? static_cast<uint64_t>(c.end) : 0;
        run.hasColor = 1;
        run.color = c.colour;
        runs.push_back(run);
    }
    for (int64_t i = 0; i < r.styleRunCount; ++i) {
        const svc::StyleRun& sr = r.styleRuns[i];
        FontFamilyRef f = sr.hasFamily ? ui_font_family(svc::fontFamilyName(sr.family).view()) : family;
        LayoutRun run;
        run.fontKind = f.kind;
        run.fontIndex = f.index;
        run.size = sr.size > 0 ? sr.size : r.style.size;
        run.weight = sr.weight;
        run.italic = sr.italic;
        run.start = sr.start > 0 ? static_cast<uint64_t>(sr.start) : 0;
        run.end = sr.end > 0 ? static_cast<uint64_t>(sr.end) : 0;
        run.hasColor = sr.hasColour ? 1 : 0;
        run.color = sr.colour;
        runs.push_back(run);
    }
    TextLayout t = ui_text_layout(cache, r.text, key, r.colour, runs, r.fixedLineHeight ? 1 : 0, r.lineHeight,
                                  r.wrap, r.wrapWidth, r.alignment);
    std::vector<svc::TextLine> lines;
    for (const TextLine& l : t.lines) {
        double left = l.stops.empty() ? 0 : l.stops[0].x;
        lines.push_back({static_cast<int64_t>(l.start), static_cast<int64_t>(l.end), l.right - left});
    }
    double lineHeight = t.lines.empty() ? 0 : t.lines[0].bottom - t.lines[0].top;
    svc::TextLayout out = svc::TextLayout::make(t.width, t.height, lineHeight, lines.data(),
                                                static_cast<int64_t>(lines.size()));
    out.raw()->backend = new TextLayout(std::move(t));
    out.raw()->backendFree = &freeBackend;
    return out;
}

constinit const svc::TextService kService{&serviceLayout, nullptr};

} // namespace

const svc::TextService& ui_pango_text_service() {
    return kService;
}

const TextLayout* ui_pango_layout_of(const svc::TextLayout& layout) {
    if (!layout || layout.raw()->backendFree != &freeBackend) return nullptr;
    return static_cast<const TextLayout*>(layout.raw()->backend);
}

} // namespace ui
