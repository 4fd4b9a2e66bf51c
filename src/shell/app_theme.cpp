#include "shell/app_theme.hpp"

#include "ui/host/desktop.hpp"
#include "ui/paint/icon_names.hpp"

namespace zed::shell {

using namespace rt::literals;

bool darkAppearance() {
    return ui::ui_is_dark();
}

ui::UiColor pick(int64_t dr, int64_t dg, int64_t db, int64_t lr, int64_t lg, int64_t lb) {
    return darkAppearance() ? ui::UiColor::rgb(dr, dg, db) : ui::UiColor::rgb(lr, lg, lb);
}

uint32_t commandIconIndex(const rt::Str& key) {
    using ui::Icon;
    struct Row {
        const char* key;
        Icon icon;
    };
    // clang-format off
    static constexpr Row rows[] = {
        {"PROJECT", Icon::folderPlus}, {"OPEN", Icon::folderOpen}, {"TUTORIAL", Icon::play},
        {"SAMPLE", Icon::package},     {"NEW", Icon::filePlus},    {"CMDLINE", Icon::terminal},
        {"DSETTINGS", Icon::settings}, {"VPMAX", Icon::arrowUp},   {"LOCKED", Icon::lock},
        {"UNLOCKED", Icon::eye},       {"ANNOVIS", Icon::eye},     {"ANNOAUTO", Icon::refresh},
        {"ANNOSCALE", Icon::search},
    };
    // clang-format on
    for (const Row& r : rows)
        if (key.view() == r.key) return static_cast<uint32_t>(r.icon);
    return static_cast<uint32_t>(Icon::file);
}

} // namespace zed::shell
