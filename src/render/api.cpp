// Lookups on a finished display list.
#include "render/build.hpp"

#include <algorithm>

namespace zed::render {

DisplayList newDisplayList() {
    return DisplayList{};
}

rt::List<DisplayItem> itemsOfHandle(const DisplayList& list, int64_t handle) {
    if (handle == 0) return {};
    const int64_t* at = list.handleIndex.find(handle);
    if (!at || *at < 0 || *at >= list.entities.size()) return {};
    return list.entities[*at].items;
}

std::array<double, 4> entityBounds(const DisplayList& list, int64_t handle) {
    const int64_t* at = handle != 0 ? list.handleIndex.find(handle) : nullptr;
    if (!at || *at < 0 || *at >= list.entities.size()) return {1e300, 1e300, -1e300, -1e300};
    const EntityDisplay& e = list.entities[*at];
    return {e.minX, e.minY, e.maxX, e.maxY};
}

int64_t itemCount(const DisplayList& list) {
    int64_t n = 0;
    for (int64_t i : list.drawOrder)
        if (i >= 0 && i < list.entities.size()) n += list.entities[i].items.size();
    return n;
}

std::array<double, 4> itemBox(const DisplayItem& item) {
    const rt::List<double>& p = item.points;
    if (p.size() < 2) return {item.x, item.y, item.x, item.y};
    std::array<double, 4> b{1e300, 1e300, -1e300, -1e300};
    const double* d = p.begin();
    for (int64_t i = 0; i + 1 < p.size(); i += 2) {
        b[0] = std::min(b[0], d[i]);
        b[1] = std::min(b[1], d[i + 1]);
        b[2] = std::max(b[2], d[i]);
        b[3] = std::max(b[3], d[i + 1]);
    }
    return b;
}

} // namespace zed::render
