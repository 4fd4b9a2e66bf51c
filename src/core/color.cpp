#include "core/color.hpp"

#include <cmath>

namespace zed::core {

namespace {

// Steps 10..249 of the palette: 24 hues 15 degrees apart, each at five levels, each level in full
// and in a pastel version halfway towards white.
constexpr double kLevels[5] = {1.0, 0.65, 0.5, 0.3, 0.15};

int64_t channel(double c, int64_t pastel, int64_t level) {
    if (pastel) c = (c + 1.0) / 2.0;
    return static_cast<int64_t>(c * 255.0 * kLevels[level]);
}

// Fully saturated colour of a hue in degrees, channels in [0, 1], linear between the primaries.
void hueColor(double hue, double& r, double& g, double& b) {
    double h = hue / 60.0;
    int sector = static_cast<int>(std::floor(h));
    double f = h - sector;
    switch (sector % 6) {
    case 0:
        r = 1, g = f, b = 0;
        break;
    case 1:
        r = 1 - f, g = 1, b = 0;
        break;
    case 2:
        r = 0, g = 1, b = f;
        break;
    case 3:
        r = 0, g = 1 - f, b = 1;
        break;
    case 4:
        r = f, g = 0, b = 1;
        break;
    default:
        r = 1, g = 0, b = 1 - f;
        break;
    }
}

rt::List<int64_t> buildAciTable() {
    static constexpr int64_t kFirst[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                           0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
    static constexpr int64_t kGreys[6] = {0x333333, 0x5B5B5B, 0x848484, 0xADADAD, 0xD6D6D6, 0xFFFFFF};
    rt::List<int64_t> table = rt::List<int64_t>::withCapacity(256);
    for (int64_t v : kFirst)
        table.push(v);
    for (int64_t i = 10; i < 250; ++i) {
        int64_t h = (i - 10) / 10, k = (i - 10) % 10 / 2, p = (i - 10) % 2;
        double r, g, b;
        hueColor(15.0 * static_cast<double>(h), r, g, b);
        table.push(channel(r, p, k) << 16 | channel(g, p, k) << 8 | channel(b, p, k));
    }
    for (int64_t v : kGreys)
        table.push(v);
    return table;
}

constinit rt::ModuleConst<rt::List<int64_t>> cAciTable{"core.aciTable", &buildAciTable};

} // namespace

const rt::List<int64_t>& aciTable() {
    return cAciTable();
}

int64_t aciToRgb(int64_t index) {
    if (index < 1 || index > 255 || index == 7) return -1;
    return aciTable()[index];
}

int64_t nearestAci(int64_t rgb) {
    const rt::List<int64_t>& table = aciTable();
    int64_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    int64_t best = 1, bestDistance = int64_t(1) << 40;
    for (int64_t i = 1; i <= 255; ++i) {
        int64_t c = i == 7 ? 0xFFFFFF : table[i];
        int64_t dr = ((c >> 16) & 0xFF) - r, dg = ((c >> 8) & 0xFF) - g, db = (c & 0xFF) - b;
        int64_t d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace zed::core
