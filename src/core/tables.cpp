#include "core/tables.hpp"

#include "core/drawing.hpp"

namespace zed::core {

namespace {

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

template <class T> std::optional<int64_t> findByName(const rt::List<T>& list, const rt::Str& name) {
    for (int64_t i = 0; i < list.size(); ++i)
        if (sameName(list[i].name, name)) return i;
    return std::nullopt;
}

template <class T> std::optional<T> getByName(const rt::List<T>& list, const rt::Str& name) {
    if (auto i = findByName(list, name)) return list[*i];
    return std::nullopt;
}

} // namespace

bool sameName(const rt::Str& a, const rt::Str& b) {
    if (a == b) return true;
    std::string_view x = a.view(), y = b.view();
    // Lower-casing ASCII text keeps it ASCII and one byte per character.
    if (isAscii(x) && isAscii(y)) {
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (lowerAscii(x[i]) != lowerAscii(y[i])) return false;
        return true;
    }
    if (a.count() != b.count()) return false;
    return a.lowercased() == b.lowercased();
}

std::optional<int64_t> findLayerIndex(const Drawing& d, const rt::Str& name) {
    return findByName(d.layers, name);
}
std::optional<int64_t> findLinetypeIndex(const Drawing& d, const rt::Str& name) {
    return findByName(d.linetypes, name);
}
std::optional<int64_t> findTextStyleIndex(const Drawing& d, const rt::Str& name) {
    return findByName(d.textStyles, name);
}
std::optional<int64_t> findDimStyleIndex(const Drawing& d, const rt::Str& name) {
    return findByName(d.dimStyles, name);
}
std::optional<int64_t> findBlockIndex(const Drawing& d, const rt::Str& name) {
    return findByName(d.blocks, name);
}
std::optional<int64_t> findGroupIndex(const Drawing& d, const rt::Str& name) {
    return findByName(d.groups, name);
}
std::optional<int64_t> findScaleIndex(const Drawing& d, const rt::Str& name) {
    return findByName(d.scales, name);
}
std::optional<int64_t> findLayoutIndex(const Drawing& d, const rt::Str& name) {
    return findByName(d.layouts, name);
}

std::optional<Layer> getLayer(const Drawing& d, const rt::Str& name) {
    return getByName(d.layers, name);
}
std::optional<Linetype> getLinetype(const Drawing& d, const rt::Str& name) {
    return getByName(d.linetypes, name);
}
std::optional<TextStyle> getTextStyle(const Drawing& d, const rt::Str& name) {
    return getByName(d.textStyles, name);
}
std::optional<DimStyle> getDimStyle(const Drawing& d, const rt::Str& name) {
    return getByName(d.dimStyles, name);
}
std::optional<Block> getBlock(const Drawing& d, const rt::Str& name) {
    return getByName(d.blocks, name);
}
std::optional<MLeaderStyle> getMLeaderStyle(const Drawing& d, const rt::Str& name) {
    return getByName(d.mleaderStyles, name);
}
std::optional<TableStyle> getTableStyle(const Drawing& d, const rt::Str& name) {
    return getByName(d.tableStyles, name);
}

double annoScaleFactor(const Drawing& drawing) {
    auto i = findScaleIndex(drawing, drawing.header.annoScale);
    if (!i) return 1.0;
    const AnnoScale& s = drawing.scales[*i];
    if (s.paperUnits == 0.0) return 1.0;
    return s.drawingUnits / s.paperUnits;
}

int64_t ensureLayer(Drawing& drawing, const rt::Str& name) {
    if (auto i = findLayerIndex(drawing, name)) return *i;
    Layer layer;
    layer.name = name;
    layer.handle = takeHandle(drawing);
    int64_t index = drawing.layers.size();
    drawing.layers.push(std::move(layer));
    bumpRevisions(drawing);
    return index;
}

rt::List<AnnoScale> defaultScaleList(bool metric) {
    rt::List<AnnoScale> scales;
    if (metric) {
        for (int64_t d : {1, 2, 5, 10, 20, 25, 50, 100})
            scales.push(AnnoScale{rt::interp("1:", d), 1.0, static_cast<double>(d), 0});
        for (int64_t p : {2, 4, 8, 10, 100})
            scales.push(AnnoScale{rt::interp(p, ":1"), static_cast<double>(p), 1.0, 0});
        return scales;
    }
    struct Row {
        const char* name;
        double drawing;
    };
    static constexpr Row kImperial[] = {
        {"1:1", 1},
        {"1/128\" = 1'-0\"", 1536},
        {"1/64\" = 1'-0\"", 768},
        {"1/32\" = 1'-0\"", 384},
        {"1/16\" = 1'-0\"", 192},
        {"3/32\" = 1'-0\"", 128},
        {"1/8\" = 1'-0\"", 96},
        {"3/16\" = 1'-0\"", 64},
        {"1/4\" = 1'-0\"", 48},
        {"3/8\" = 1'-0\"", 32},
        {"1/2\" = 1'-0\"", 24},
        {"3/4\" = 1'-0\"", 16},
        {"1\" = 1'-0\"", 12},
        {"1-1/2\" = 1'-0\"", 8},
        {"3\" = 1'-0\"", 4},
        {"6\" = 1'-0\"", 2},
        {"1'-0\" = 1'-0\"", 1},
    };
    for (const Row& r : kImperial)
        scales.push(AnnoScale{rt::Str(r.name), 1.0, r.drawing, 0});
    return scales;
}

} // namespace zed::core
