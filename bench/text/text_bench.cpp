// Text: laying out a wrapped MTEXT paragraph in a TrueType face and in a built-in stroke font,
// stroking a line of stroke-font text, reading an SHX font of 2000 shapes, and building the display
// items of 10,000 TEXT entities. No targets are set for these; each TrueType case runs beside the
// bare measuring of the same words, its peer.
#include "annot/mtext.hpp"
#include "annot/text.hpp"
#include "core/drawing.hpp"
#include "render/build.hpp"
#include "shx/hershey.hpp"
#include "shx/parse.hpp"
#include "shx/text.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace zed;
using namespace rt::literals;

const char* kParagraph =
    "The road crosses the creek on a three span bridge {\\H0.7x;\\S1/2;} of reinforced concrete, with "
    "approach slabs at both abutments and a drainage inlet every 25 m along the {\\C1;northern} kerb. "
    "Existing utilities are to be located before excavation starts.\\PLevels are in metres above datum.";

core::MTextData paragraph() {
    core::MTextData m;
    m.contents = rt::Str(kParagraph);
    m.height = 2.5;
    m.refWidth = 60;
    return m;
}

void BM_MtextLayoutTrueType(benchmark::State& state) {
    core::Drawing d = core::newDrawing(true);
    core::MTextData m = paragraph();
    for (auto _ : state)
        benchmark::DoNotOptimize(annot::layoutMtext(d, m).pieces.size());
}
BENCHMARK(BM_MtextLayoutTrueType)->Unit(benchmark::kMicrosecond);

// Peer: measuring each word of the same paragraph once, with nothing else.
void BM_MeasureWordsTrueType(benchmark::State& state) {
    rt::List<rt::Str> words = annot::mtextPlainText(rt::Str(kParagraph)).split(" "_s);
    for (auto _ : state) {
        double w = 0;
        for (const rt::Str& word : words)
            w += annot::measureTextWidth(word, 2.5, ""_s, false, false);
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_MeasureWordsTrueType)->Unit(benchmark::kMicrosecond);

void BM_MtextLayoutStrokeFont(benchmark::State& state) {
    core::Drawing d = core::newDrawing(true);
    core::TextStyle s;
    s.name = "Standard"_s;
    s.font = "romans.shx"_s;
    d.textStyles = {s};
    shx::ShxFontMap fonts;
    fonts.set("romans"_s, *shx::standInFont("romans"_s));
    core::MTextData m = paragraph();
    for (auto _ : state)
        benchmark::DoNotOptimize(annot::layoutMtext(d, m, &fonts).pieces.size());
}
BENCHMARK(BM_MtextLayoutStrokeFont)->Unit(benchmark::kMicrosecond);

void BM_StrokeTextLine(benchmark::State& state) {
    shx::ShxFont f = *shx::standInFont("romans"_s);
    rt::Str text = shx::symbolsToPercentCodes("CH 12+345.67 EL 102.50 %%c600 RCP"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(shx::strokeText(text, f, std::nullopt, false).points.size());
}
BENCHMARK(BM_StrokeTextLine)->Unit(benchmark::kMicrosecond);

void BM_ReadShxFont2000Shapes(benchmark::State& state) {
    std::string s = std::string(zed::shx::kShxSignature) + "shapes 1.0\r\n\x1A";
    auto put16 = [&](int v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>(v >> 8));
    };
    const std::string info = std::string("f\0\x0A\x02\x00", 5);
    // A letter-like shape: a few vectors, an arc and a bulge.
    const std::string glyph =
        std::string("g\0\x34\x10\x3C\x02\x20\x01\x0A\x02\x12\x0C\x03\x03\x40\x02\x80\x00", 18);
    put16(0);
    put16(0);
    put16(2001);
    put16(0);
    put16(static_cast<int>(info.size()));
    for (int c = 1; c <= 2000; ++c) {
        put16(c);
        put16(static_cast<int>(glyph.size()));
    }
    s += info;
    for (int c = 1; c <= 2000; ++c)
        s += glyph;
    rt::Bytes bytes = rt::Bytes::of(s);
    for (auto _ : state)
        benchmark::DoNotOptimize(shx::parseShxFont(bytes, "big"_s)->glyphs.size());
}
BENCHMARK(BM_ReadShxFont2000Shapes)->Unit(benchmark::kMillisecond);

void buildTexts(benchmark::State& state, bool strokeFont) {
    core::Drawing d = core::newDrawing(true);
    render::DisplayOptions o;
    if (strokeFont) {
        core::TextStyle s;
        s.name = "Standard"_s;
        s.font = "romans.shx"_s;
        d.textStyles = {s};
        o.shxFonts.set("romans"_s, *shx::standInFont("romans"_s));
    }
    for (int64_t i = 0; i < 10000; ++i) {
        core::TextData t;
        t.x = static_cast<double>(i % 100) * 20;
        t.y = static_cast<double>(i / 100) * 5;
        t.height = 2.5;
        t.contents = rt::Str("P-" + std::to_string(i) + " EL 10" + std::to_string(i % 7) + ".25");
        core::Entity e;
        core::setPayload(e, t);
        core::addEntity(d, e);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(render::itemCount(render::buildDisplayList(d, o)));
}

void BM_DisplayBuild10kTextsTrueType(benchmark::State& state) {
    buildTexts(state, false);
}
BENCHMARK(BM_DisplayBuild10kTextsTrueType)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DisplayBuild10kTextsStrokeFont(benchmark::State& state) {
    buildTexts(state, true);
}
BENCHMARK(BM_DisplayBuild10kTextsStrokeFont)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
