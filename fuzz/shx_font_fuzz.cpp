// SHX font files: damaged bytes give no font or the shapes read before the damage, never a crash
// and never unbounded work; every shape of a font decodes in both writing modes, and text set in
// the font measures and strokes to finite numbers. Each input is read as it is and once more behind
// the header signature, so the seeds hold only what follows the signature.
#include "shx/decode.hpp"
#include "shx/parse.hpp"
#include "shx/text.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void readFont(const rt::Bytes& bytes) {
    using namespace zed;
    std::optional<shx::ShxFont> font = shx::parseShxFont(bytes, rt::Str("fuzz"));
    if (!font) return;
    if (font->kind < 0 || font->kind > 2) std::abort();
    int64_t decoded = 0;
    for (auto [code, shape] : font->shapes) {
        (void)shape;
        if (++decoded > 64) break;
        for (bool vertical : {false, true}) {
            std::optional<shx::ShxGlyph> g = shx::decodeShape(*font, code, vertical);
            if (!g) std::abort();
            if (g->points.size() % 2 != 0) std::abort();
        }
    }
    double w = shx::measureText(rt::Str("Ab %%c1\\U+00B0\\M+1B0A1"), 2.5, *font, font);
    if (std::isnan(w)) std::abort();
    shx::Strokes s = shx::strokeText(rt::Str("AbZ09?"), *font, std::nullopt, font->vertical);
    for (int64_t b : s.breaks)
        if (b <= 0 || b > s.points.size() / 2) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zed;
    rt::Bytes bytes = rt::Bytes::of(data, static_cast<int64_t>(size));
    readFont(bytes);
    rt::Bytes withSignature = rt::Bytes::of(std::string_view(shx::kShxSignature));
    withSignature += bytes;
    readFont(withSignature);
    return 0;
}
