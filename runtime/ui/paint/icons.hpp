// The built-in icons: 107 SVG documents of a 24 x 24 stroked icon set, each drawn in the colour
// that "currentColor" stands for when it is painted.
//
// The table itself is generated at build time from the icon package that scripts/install-deps
// installs (see scripts/gen-icons.cmake); this header reaches it by index or by name.
//
//     std::string_view doc = ui::ui_builtin_icon_row(16).svg;        // the "search" icon
//     std::optional<std::string_view> d = ui::ui_icon_source("plus"); // by exact name
//     ui::ui_icons_install(); // lets the view tree use the real documents and the SVG parser
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ui {

inline constexpr uint32_t kBuiltinIconCount = 107;

namespace detail {
// One row of the generated table: the icon's name, the name of its document in the icon set, and
// the document.
struct IconRow {
    const char* name;
    const char* fileName;
    const char* svg;
};
} // namespace detail

struct BuiltinIconRow {
    uint32_t index = 0;
    std::string_view name;     // lowerCamelCase
    std::string_view fileName; // the document's name in the icon set ("file-text")
    std::string_view svg;
};

// Row `index` (0..106); an empty row for a larger index.
BuiltinIconRow ui_builtin_icon_row(uint32_t index);
// The document of the first row whose name equals `name` exactly (case matters), or none.
std::optional<std::string_view> ui_icon_source(std::string_view name);
// Puts the icon documents and the SVG picture maker behind the view tree's service slots. Safe to
// call any number of times and from any thread; only the first call does anything.
void ui_icons_install();
// Whether ui_icons_install has run in this process.
bool ui_icons_installed();

} // namespace ui
