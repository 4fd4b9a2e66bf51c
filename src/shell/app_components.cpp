#include "shell/app_components.hpp"

#include "ui/host/desktop.hpp"
#include "ui/host/services.hpp"
#include "ui/view/views.hpp"

#include <string_view>

namespace zed::shell {

using namespace rt::literals;

namespace {

using namespace ui::views;
using ui::UiColor;

struct ToggleSlot {
    rt::Str label;
    bool on = false;
    rt::Str help;
    rt::Fn<void()> action;
};
struct CardSlot {
    rt::Str icon;
    rt::Str title;
    rt::Str subtitle;
    rt::Fn<void()> action;
};
struct CellSlot {
    rt::Str text;
    double width = 0;
    bool bold = false;
    bool warning = false;
    double indent = 0;
};

UiColor pick(bool dark, UiColor light, UiColor darkColour) {
    return dark ? darkColour : light;
}
UiColor toggleContent(bool dark, bool on) {
    return on ? pick(dark, UiColor::rgb(10, 95, 192), UiColor::rgb(120, 190, 255))
              : pick(dark, UiColor::rgb(122, 128, 138), UiColor::rgb(120, 126, 136));
}
UiColor toggleFill(bool dark, bool on) {
    return on ? pick(dark, UiColor::rgba(10, 110, 216, 0.144), UiColor::rgba(74, 163, 255, 0.18)) : UiColor::theme(12);
}
UiColor toggleHover(bool dark) {
    return pick(dark, UiColor::rgba(0, 0, 0, 0.07), UiColor::rgba(255, 255, 255, 0.1));
}

// Stand-in for the command entry's icon table, which is not built yet: the commands the frame's
// components show, mapped onto the toolkit's icon set.
struct IconOf {
    std::string_view command;
    ui::Icon icon;
};
// clang-format off
constexpr IconOf kCommandIcons[] = {
    {"NEW", ui::Icon::filePlus}, {"QNEW", ui::Icon::filePlus}, {"OPEN", ui::Icon::folderOpen},
    {"SAVE", ui::Icon::save}, {"TUTORIAL", ui::Icon::play}, {"HELP", ui::Icon::info},
    {"GRID", ui::Icon::table}, {"SNAP", ui::Icon::hash}, {"ORTHO", ui::Icon::shapes},
    {"POLAR", ui::Icon::chartPie}, {"OSNAP", ui::Icon::check}, {"LWT", ui::Icon::bold},
    {"DYN", ui::Icon::terminal}, {"MODEL", ui::Icon::image}, {"PAPER", ui::Icon::file},
    {"QUICKCALC", ui::Icon::calculator}, {"UNDO", ui::Icon::undo}, {"REDO", ui::Icon::redo},
    {"COPYCLIP", ui::Icon::copy}, {"PASTECLIP", ui::Icon::paste}, {"PLOT", ui::Icon::print},
    {"OPTIONS", ui::Icon::settings}, {"FIND", ui::Icon::search},
};
// clang-format on

constexpr uint64_t kToggleKey = 0x7a65'6453'7461'7401ULL;
constexpr uint64_t kIconToggleKey = 0x7a65'6453'7461'7402ULL;
constexpr uint64_t kCardKey = 0x7a65'6443'6172'6401ULL;
constexpr uint64_t kCellKey = 0x7a65'6443'656c'6c01ULL;

} // namespace

rt::Str commandIcon(const rt::Str& name) {
    const rt::Str upper = name.uppercased();
    ui::Icon icon = ui::Icon::terminal;
    for (const IconOf& c : kCommandIcons)
        if (upper.view() == c.command) icon = c.icon;
    return rt::Str(ui::svc::ui_builtin_icon(static_cast<uint32_t>(icon)).svg);
}

void statusToggle(const rt::Str& label, bool on, rt::Fn<void()> action) {
    const bool dark = ui::ui_is_dark();
    component<ToggleSlot>(kToggleKey, [&](ToggleSlot& slot) {
        slot = ToggleSlot{label, on, rt::Str(), action};
        text(label)
            .font(10)
            .fontWeight(ui::FontWeight::semibold)
            .foreground(toggleContent(dark, on))
            .padding(2, 6, 2, 6)
            .fill(toggleFill(dark, on), 3)
            .background(toggleHover(dark), 3)
            .onTap(action);
    });
}

void statusIconToggle(const rt::Str& iconName, bool on, const rt::Str& helpText, rt::Fn<void()> action) {
    const bool dark = ui::ui_is_dark();
    component<ToggleSlot>(kIconToggleKey, [&](ToggleSlot& slot) {
        slot = ToggleSlot{iconName, on, helpText, action};
        svg(commandIcon(iconName))
            .frame(Frame().width(15).height(15))
            .foreground(toggleContent(dark, on))
            .padding(2, 4, 2, 4)
            .fill(toggleFill(dark, on), 3)
            .background(toggleHover(dark), 3)
            .onTap(action)
            .accessibilityLabel(helpText)
            .help(helpText);
    });
}

void startCard(const rt::Str& iconName, const rt::Str& title, const rt::Str& subtitle, rt::Fn<void()> action) {
    const bool dark = ui::ui_is_dark();
    const UiColor accent = pick(dark, UiColor::rgb(10, 110, 216), UiColor::rgb(74, 163, 255));
    component<CardSlot>(kCardKey, [&](CardSlot& slot) {
        slot = CardSlot{iconName, title, subtitle, action};
        vstack(8, ui::StackAlignment::start, [&] {
            svg(commandIcon(iconName)).frame(Frame().width(34).height(34)).foreground(accent);
            text(title).font(15).fontWeight(ui::FontWeight::semibold);
            text(subtitle).font(11).foreground(pick(dark, UiColor::rgb(92, 99, 110), UiColor::rgb(150, 158, 170)));
        })
            .padding(16)
            // Every card is as wide as the others, whatever its texts.
            .frame(Frame().width(200).alignment(ui::Alignment(0)))
            .fill(pick(dark, UiColor::rgb(248, 249, 250), UiColor::rgb(52, 57, 65)), 8)
            .border(pick(dark, UiColor::rgb(196, 201, 208), UiColor::rgb(70, 76, 86)), 1, 8)
            .background(dark ? UiColor::rgba(74, 163, 255, 0.12) : UiColor::rgba(10, 110, 216, 0.096), 8)
            .onTap(action);
    });
}

void tableCell(const rt::Str& cellText, double width, bool bold, bool warning, double indent) {
    const bool dark = ui::ui_is_dark();
    component<CellSlot>(kCellKey, [&](CellSlot& slot) {
        slot = CellSlot{cellText, width, bold, warning, indent};
        text(cellText)
            .font(12)
            .fontWeight(bold ? ui::FontWeight::semibold : ui::FontWeight::regular)
            .foreground(warning ? pick(dark, UiColor::rgb(180, 90, 0), UiColor::rgb(255, 160, 64))
                                : pick(dark, UiColor::rgb(28, 31, 36), UiColor::rgb(222, 226, 232)))
            .padding(3, 5 + indent, 3, 5)
            .frame(Frame().width(width).alignment(ui::Alignment(0)));
    });
}

} // namespace zed::shell
