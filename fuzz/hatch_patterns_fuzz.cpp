// Hatch pattern files: any text reads as patterns (bad lines are skipped), and every pattern read
// hatches a small square within the generator's limits. Patterns whose lines or dashes are finer
// than a hundredth of the square are read but not hatched: they are allowed to make millions of
// segments, which is the generator's limit at work, not a fault, and too slow for fuzzing.
#include "geom/hatch.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    rt::List<rt::Str> lines;
    while (!text.empty()) {
        size_t eol = text.find('\n');
        lines.push(rt::Str(text.substr(0, eol)));
        if (eol == std::string_view::npos) break;
        text.remove_prefix(eol + 1);
    }
    const rt::List<zed::geom::HatchPattern> patterns = zed::geom::parsePatterns(lines, 1.0);
    const rt::List<rt::List<zed::geom::Point2>> square{
        rt::List<zed::geom::Point2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    for (const zed::geom::HatchPattern& p : patterns) {
        bool coarse = true;
        for (const zed::geom::HatchFamily& f : p.families) {
            double period = 0;
            for (double d : f.dashes)
                period += std::fabs(d);
            coarse = coarse && std::fabs(f.deltaY) >= 0.1 && (f.dashes.empty() || period >= 0.1);
        }
        if (!coarse) continue;
        const rt::List<double> xy = zed::geom::hatchLines(square, p, 1.0, 0.3, 0, 0, 0);
        if (xy.size() % 4 != 0 || xy.size() > 16'000'004) std::abort();
    }
    return 0;
}
