// SVG documents: any text either parses into a tree within the reader's limits or does not, and a
// parsed tree turns into canvas commands.
#include "ui/paint/svg.hpp"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<ui::SvgTree> tree = ui::ui_svg_parse(text);
    if (tree) {
        rt::List<ui::CanvasCommand> commands;
        ui::ui_svg_group_commands(tree->root, commands);
    }
    return 0;
}
