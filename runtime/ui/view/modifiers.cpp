// View modifiers: size limits, padding, offset, font, colours, opacity, pointer shape, clipping,
// disabled state, help text, tab title and tag of the view added last; and the colour table.
#include "ui/view/builder_internal.hpp"
#include "ui/view/mod.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace ui;
using ui::detail::borrowText;

namespace ui {

namespace {

// Theme colours as 0xRRGGBB, light then dark.
constexpr uint32_t kThemeLight[18] = {0x1d1d1f, 0x6e6e73, 0x8e8e93, 0xff3b30, 0xff9500, 0xffcc00,
                                      0x34c759, 0x007aff, 0xaf52de, 0xff2d55, 0xffffff, 0x000000,
                                      0x000000, 0xe5e5ea, 0xf3f3f6, 0xd6e4fc, 0xd8d8de, 0xffffff};
constexpr uint32_t kThemeDark[18] = {0xf5f5f7, 0x98989d, 0x8e8e93, 0xff453a, 0xff9f0a, 0xffd60a,
                                     0x30d158, 0x0a84ff, 0xbf5af2, 0xff375f, 0xffffff, 0x000000,
                                     0x000000, 0x3a3a3c, 0x252527, 0x223e68, 0x3e3e42, 0x1c1c1e};

constexpr float kWeights[9] = {400, 500, 600, 700, 100, 200, 300, 800, 900};

uint32_t pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

uint32_t channel(int64_t v) {
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255));
}

bool bitwiseEqual24(const void* a, const void* b) {
    return std::memcmp(a, b, 24) == 0;
}
bool bitwiseEqual32(const void* a, const void* b) {
    return std::memcmp(a, b, 32) == 0;
}

constexpr rt::TypeInfo kRgbType = {24, 8, nullptr, nullptr, bitwiseEqual24, nullptr, nullptr, 0};
constexpr rt::TypeInfo kRgbaType = {32, 8, nullptr, nullptr, bitwiseEqual32, nullptr, nullptr, 0};

double limitValue(double v) {
    return std::isnan(v) ? 0 : std::max(v, 0.0);
}

} // namespace

const rt::TypeInfo* rgbRecordType() {
    return &kRgbType;
}
const rt::TypeInfo* rgbaRecordType() {
    return &kRgbaType;
}

uint32_t themeColour(int32_t index, bool dark) {
    index = std::clamp(index, 0, 17);
    uint32_t rgb = dark ? kThemeDark[index] : kThemeLight[index];
    uint32_t alpha = index == kClear ? 0 : 255;
    return pack((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, alpha);
}

uint32_t resolveColour(int32_t selector, const rt::RecordObject* record, bool dark) {
    if (selector == kSelectorRgb || selector == kSelectorRgba) {
        if (!record) return 0;
        int64_t f[3];
        std::memcpy(f, record->fields(), sizeof(f));
        uint32_t alpha = 255;
        if (selector == kSelectorRgba) {
            double opacity;
            std::memcpy(&opacity, record->fields() + 24, sizeof(opacity));
            if (std::isnan(opacity)) opacity = 0;
            opacity = std::clamp(opacity, 0.0, 1.0);
            alpha = static_cast<uint32_t>(std::clamp(std::round(opacity * 255.0), 0.0, 255.0));
        }
        return pack(channel(f[0]), channel(f[1]), channel(f[2]), alpha);
    }
    return themeColour(selector, dark);
}

uint32_t resolveColour(int32_t selector, const rt::RecordObject* record) {
    return resolveColour(selector, record, svc::ui_is_dark());
}

UiColor UiColor::rgb(int64_t red, int64_t green, int64_t blue) {
    rt::RecordObject* r = rt_record_new(&kRgbType);
    RgbFields f{red, green, blue};
    std::memcpy(r->fields(), &f, sizeof(f));
    return UiColor(kSelectorRgb, r);
}

UiColor UiColor::rgba(int64_t red, int64_t green, int64_t blue, double opacity) {
    rt::RecordObject* r = rt_record_new(&kRgbaType);
    RgbaFields f{red, green, blue, opacity};
    std::memcpy(r->fields(), &f, sizeof(f));
    return UiColor(kSelectorRgba, r);
}

float fontWeightOfIndex(int32_t index) {
    // Only the nine weights exist; an index outside them is clamped rather than read past the table.
    return kWeights[std::clamp(index, 0, 8)];
}

} // namespace ui

extern "C" {

void ui_frame(uint8_t hasWidth, double width, uint8_t hasHeight, double height, uint8_t hasMinWidth,
              double minWidth, uint8_t hasMaxWidth, double maxWidth, uint8_t hasMinHeight, double minHeight,
              uint8_t hasMaxHeight, double maxHeight, uint8_t hasAlignment, int32_t alignment) {
    ViewNode* v = ui_last_view();
    if (!v) return;
    if (hasWidth) v->width = width;
    if (hasHeight) v->height = height;
    if (hasMinWidth) v->minWidth = limitValue(minWidth);
    if (hasMaxWidth) v->maxWidth = limitValue(maxWidth);
    if (hasMinHeight) v->minHeight = limitValue(minHeight);
    if (hasMaxHeight) v->maxHeight = limitValue(maxHeight);
    if (hasAlignment) v->frameAlignment = static_cast<uint8_t>(std::clamp(alignment, 0, 8));
}

void ui_padding(double top, double leading, double bottom, double trailing) {
    ViewNode* v = ui_last_view();
    if (!v) return;
    v->padding.top += top;
    v->padding.left += leading;
    v->padding.bottom += bottom;
    v->padding.right += trailing;
}

void ui_offset(double dx, double dy) {
    ViewNode* v = ui_last_view();
    if (!v) return;
    v->offsetX = std::isfinite(dx) ? dx : 0;
    v->offsetY = std::isfinite(dy) ? dy : 0;
}

void ui_font(double size, uint8_t hasSize, int32_t weightIndex, uint8_t hasWeight, uint8_t italic,
             uint8_t hasItalic, const rt::StringObject* family) {
    std::optional<svc::FontFamily> handle;
    if (family)
        handle = svc::ui_font_family(std::string_view(family->bytes(), static_cast<size_t>(family->length)));
    ViewNode* v = ui_last_view();
    if (!v) return;
    if (hasItalic) v->fontItalic = italic != 0;
    if (handle) v->fontFamily = *handle;
    if (hasSize) v->fontSize = size;
    if (hasWeight) v->fontWeight = fontWeightOfIndex(weightIndex);
}

void ui_foreground(int32_t selector, const rt::RecordObject* colour) {
    if (ViewNode* v = ui_last_view()) v->foregroundColor = resolveColour(selector, colour);
}

void ui_background(int32_t selector, const rt::RecordObject* colour, double cornerRadius) {
    if (ViewNode* v = ui_last_view()) v->highlight = Fill{resolveColour(selector, colour), cornerRadius};
}

void ui_opacity(double opacity) {
    if (ViewNode* v = ui_last_view()) v->opacity = std::isnan(opacity) ? 1.0 : std::clamp(opacity, 0.0, 1.0);
}

void ui_rotation(double degrees) {
    ViewNode* v = ui_last_view();
    if (!v || !std::isfinite(degrees) || degrees == 0) return;
    v->ext().rotation += degrees;
}

void ui_scale(double sx, double sy) {
    ViewNode* v = ui_last_view();
    if (!v || !std::isfinite(sx) || !std::isfinite(sy)) return;
    auto [x, y] = v->ext().scale.value_or(std::pair{1.0, 1.0});
    v->ext().scale = std::pair{x * sx, y * sy};
}

void ui_exit_transition(double seconds) {
    if (ViewNode* v = ui_last_view()) v->exitDuration = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void ui_clipped(uint8_t clipped) {
    if (ViewNode* v = ui_last_view()) v->clipsContent = clipped != 0;
}

void ui_disabled(uint8_t disabled) {
    if (ViewNode* v = ui_last_view()) v->disabled = disabled != 0;
}

void ui_cursor(int32_t shape) {
    if (ViewNode* v = ui_last_view()) v->cursor = static_cast<uint8_t>(std::clamp(shape, 0, 255));
}

void ui_help(const rt::StringObject* text) {
    ViewNode* v = ui_last_view();
    if (!v) return;
    if (!text || text->length == 0) {
        if (v->extras) v->extras->helpText.reset();
        return;
    }
    v->ext().helpText = borrowText(text);
}

void ui_tab_label(const rt::StringObject* text) {
    if (ViewNode* v = ui_last_view()) v->ext().tabLabel = borrowText(text);
}

void ui_tag(const void* value, const rt::TypeInfo* type) {
    if (ViewNode* v = ui_last_view()) v->ext().tag = TagValue(value, type);
}

} // extern "C"
