#include "ui/paint/icons.hpp"

#include "ui/paint/paint.hpp"
#include "ui/host/services.hpp"
#include "ui/paint/svg.hpp"

#include <atomic>

namespace ui {

namespace detail {
extern const IconRow kIconRows[kBuiltinIconCount]; // generated at build time
} // namespace detail

static_assert(kBuiltinIconCount == svc::kIconCount);

namespace {

constinit std::atomic<bool> gInstalled{false};

std::string_view iconDocument(uint32_t index) {
    return index < kBuiltinIconCount ? std::string_view(detail::kIconRows[index].svg) : std::string_view();
}

// The painter's picture maker: the same picture, with "does not parse" as none.
std::optional<Ref<SvgPicture>> paintPicture(std::string_view svg, uint32_t colour) {
    Ref<SvgPicture> picture = ui_svg_picture(svg, colour);
    if (!picture) return std::nullopt;
    return picture;
}

} // namespace

BuiltinIconRow ui_builtin_icon_row(uint32_t index) {
    if (index >= kBuiltinIconCount) return {};
    const detail::IconRow& r = detail::kIconRows[index];
    return {index, r.name, r.fileName, r.svg};
}

std::optional<std::string_view> ui_icon_source(std::string_view name) {
    for (uint32_t i = 0; i < kBuiltinIconCount; ++i)
        if (name == detail::kIconRows[i].name) return std::string_view(detail::kIconRows[i].svg);
    return std::nullopt;
}

void ui_icons_install() {
    bool expected = false;
    if (!gInstalled.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return;
    svc::setIconSvgSource(&iconDocument);
    ui_svg_install();
    ui_set_svg_picture_maker(&paintPicture);
}

bool ui_icons_installed() {
    return gInstalled.load(std::memory_order_acquire);
}

} // namespace ui
