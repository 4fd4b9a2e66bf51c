// Number text for property rows and messages.
#include "units/format.hpp"

#include <charconv>
#include <cmath>
#include <string>

namespace units {

rt::Str fixedText(double value, int64_t decimals) {
    int precision = static_cast<int>(decimals < 0 ? 0 : (decimals > 15 ? 15 : decimals));
    if (!std::isfinite(value)) return rt::Str::of(value);
    // 1e308 written positionally with 15 decimals needs about 330 bytes.
    char buffer[400];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (ec != std::errc()) return rt::Str::of(value); // not reached: the buffer holds any double
    std::string_view text(buffer, static_cast<size_t>(end - buffer));
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string_view::npos)
        text.remove_prefix(1);
    return rt::Str(text);
}

rt::Str formatNumber(double value, int64_t decimals) {
    if (!std::isfinite(value)) return rt::Str::of(value);
    rt::Str fixed = fixedText(value, decimals < 0 ? 0 : decimals);
    std::string_view text = fixed.view();
    if (text.find('.') != std::string_view::npos) {
        while (!text.empty() && text.back() == '0')
            text.remove_suffix(1);
        if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    }
    if (text == "-0") return rt::Str("0");
    return rt::Str(text);
}

} // namespace units
