// Typed answers: the input is what the user typed at a prompt and a units-mode byte, separated by a
// NUL byte. Reading never raises and never recurses without bound; a number found is finite.
#include "cmd/expr.hpp"
#include "cmd/parse.hpp"
#include "fuzz_input.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzPieces in(data, size);
    std::optional<rt::Str> typed = rt::Str::fromUtf8(in.next());
    if (!typed) return 0;
    std::string_view modeText = in.next();
    int64_t mode = modeText.empty() ? 2 : static_cast<uint8_t>(modeText[0]) % 7;
    if (std::optional<double> v = zed::cmd::parseReal(*typed, mode); v && !std::isfinite(*v)) std::abort();
    (void)zed::cmd::parseInteger(*typed);
    if (std::optional<double> a = zed::cmd::parseAngle(*typed, mode); a && !std::isfinite(*a)) std::abort();
    zed::cmd::AngleSettings s{mode, 0.5, (mode & 1) != 0};
    if (std::optional<double> b = zed::cmd::parseBearing(*typed, s); b && !std::isfinite(*b)) std::abort();
    zed::cmd::CalcContext ctx{mode, true, 1.0, 2.0};
    zed::cmd::CalcOutcome r = zed::cmd::evaluateExpression(*typed, {}, ctx);
    if (r.ok && !(std::isfinite(r.value.x) && std::isfinite(r.value.y) && std::isfinite(r.value.z))) std::abort();
    if (!r.ok && r.message.empty()) std::abort();
    return 0;
}
