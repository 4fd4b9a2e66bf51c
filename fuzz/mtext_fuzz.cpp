// MTEXT contents as drawing files carry them: any string reads into runs, its plain text and its
// rescaled height codes without a crash, every run has a positive finite height, and the layout in
// a stroke font (no text shaping involved) places finite pieces.
#include "annot/mtext.hpp"
#include "annot/mtext7.hpp"
#include "annot/text.hpp"
#include "shx/parse.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// A stroke font of one glyph per printable ASCII code, each a vertical stroke and a move of 8.
zed::shx::ShxFontMap monoFonts() {
    using namespace zed;
    std::string s = std::string(zed::shx::kShxSignature) + "shapes 1.0\r\n\x1A";
    auto put16 = [&](int v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>(v >> 8));
    };
    put16(0);
    put16(0);
    put16(96);
    const std::string info = std::string("f\0\x0A\x02\x00", 5);
    const std::string glyph = std::string("g\0\x84\x02\x8C\x80\x00", 7);
    put16(0);
    put16(static_cast<int>(info.size()));
    for (int c = 32; c < 127; ++c) {
        put16(c);
        put16(static_cast<int>(glyph.size()));
    }
    s += info;
    for (int c = 32; c < 127; ++c)
        s += glyph;
    shx::ShxFontMap m;
    m.set(rt::Str("mono"), *shx::parseShxFont(rt::Bytes::of(s), rt::Str("mono")));
    return m;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zed;
    rt::Str contents = rt::Str::fromUtf8Lossy(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const annot::MTextRun& r :
         annot::mtextRuns(contents, 2.5, rt::Str("Standard"), rt::Str("txt"), rt::Str(), 0, 1, 0, nullptr))
        if (!(r.height > 0) || !std::isfinite(r.height)) std::abort();
    (void)annot::mtextPlainText(contents);
    (void)annot::mtextHeightCodes(contents, 2.0);
    (void)annot::expandTextCodes(contents);

    static const shx::ShxFontMap fonts = monoFonts();
    rt::List<annot::MTextRun> runs =
        annot::mtextRuns(contents, 2.5, rt::Str("Standard"), rt::Str("mono.shx"), rt::Str(), 0, 1, 0, &fonts);
    // Only runs in the stroke font are laid out: others would be measured by the text shaper.
    for (const annot::MTextRun& r : runs)
        if (r.kind != annot::RunLineBreak && r.kind != annot::RunColumnBreak && !r.shxSource) return 0;
    annot::MTextBlock b =
        annot::layoutRuns(runs, 2.5, size % 3 == 0 ? 0.0 : 20.0, static_cast<int64_t>(size % 11), 1);
    if (b.pieceLines.size() != b.pieces.size() || b.lineBaselines.size() != b.lineCount) std::abort();
    return 0;
}
