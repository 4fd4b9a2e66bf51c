// Colour text and the number arithmetic of the inspector rows.
#include "inspector/rows.hpp"

#include <cmath>
#include <cstring>

namespace inspector {

namespace {

const char* const kThemeNames[18] = {
    "primary", "secondary", "gray",  "red",   "orange",    "yellow",  "green",     "blue",      "purple",
    "pink",    "white",     "black", "clear", "lightGray", "sidebar", "highlight", "separator", "background"};

void appendHexByte(std::string& out, int64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    auto byte = static_cast<uint8_t>(static_cast<uint64_t>(value) & 0xff);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xf];
}

} // namespace

rt::Str colorText(const ui::UiColor& colour) {
    int32_t tag = colour.selector();
    if (tag == ui::kSelectorRgb || tag == ui::kSelectorRgba) {
        ui::RgbaFields f{0, 0, 0, 0};
        if (const rt::RecordObject* r = colour.record())
            std::memcpy(&f, r->fields(),
                        tag == ui::kSelectorRgba ? sizeof(ui::RgbaFields) : sizeof(ui::RgbFields));
        std::string out = "#";
        appendHexByte(out, f.red);
        appendHexByte(out, f.green);
        appendHexByte(out, f.blue);
        // The opacity as a byte: rounded half away from zero, saturated, NaN as 0; then its low byte,
        // so an opacity above 1 wraps.
        if (tag == ui::kSelectorRgba) appendHexByte(out, rt::roundToInt(f.opacity * 255.0));
        return rt::Str(out);
    }
    if (tag >= 1 && tag <= 17) return rt::Str(kThemeNames[tag]);
    return rt::Str(kThemeNames[0]);
}

double clampToRange(double value, double min, double max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

double scrubStep(double value, double step, int64_t decimals) {
    if (step > 0) return step;
    double magnitude = value == 0 || !std::isfinite(value)
                           ? 0.1
                           : std::pow(10.0, std::floor(std::log10(std::fabs(value))) - 2);
    double finest = std::pow(10.0, -static_cast<double>(decimals > 0 ? decimals : 0));
    return magnitude > finest ? magnitude : finest;
}

Scrub scrub(double dx, double remainder, double value, bool mixed, double step, int64_t decimals, double min,
            double max) {
    double acc = dx + remainder;
    double whole = std::trunc(acc);
    Scrub out{acc - whole, std::nullopt};
    if (whole == 0) return out;
    double base = mixed ? 0.0 : value;
    out.commit = clampToRange(scrubStep(value, step, decimals) * whole + base, min, max);
    return out;
}

} // namespace inspector
