// The colour picker with its panel of swatches and hex field, the number text of steppers, and
// the Markdown layout hook.
#include "ui/view/controls.hpp"

#include "ui/view/builder_internal.hpp"
#include "ui/host/host.hpp"
#include "ui/view/mod.hpp"
#include "ui/view/tree.hpp"
#include "ui/view/context.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace ui;

namespace ui {

namespace {

constinit MarkdownLayoutRoutine gMarkdownRoutine = nullptr;

uint32_t pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

uint32_t hsl(double hue, double s, double l) {
    double c = s * (1 - std::fabs(2 * l - 1));
    double h = hue / 60;
    double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(std::floor(h))) {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    default:
        r = c, b = x;
        break;
    }
    double m = l - c / 2;
    auto channel = [&](double v) {
        return static_cast<uint32_t>(std::clamp(std::round((v + m) * 255), 0.0, 255.0));
    };
    return pack(channel(r), channel(g), channel(b), 255);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

void closePanel(HostWindow& window) {
    ColourPickerState& s = colourPickerState();
    s.open = false;
    if (s.hexFieldPresent && window.textFocus == s.hexField) window.textFocus = 0;
    s.hexFieldPresent = false;
    s.hexField = 0;
    window.needsFrame = true;
}

ViewNode* findInWindow(HostWindow& window, uint64_t key) {
    if (ViewNode* n = ui_find_node(window.tree.root, key)) return n;
    for (ViewNode& w : window.tree.windows)
        if (ViewNode* n = ui_find_node(w, key)) return n;
    return nullptr;
}

UiColor* bindingColour(const ViewNode& picker) {
    const auto* p = picker.as<ColorPickerPayload>();
    return p ? static_cast<UiColor*>(p->binding.address()) : nullptr;
}

void addPanel(uint32_t shown) {
    ColourPickerState& state = colourPickerState();
    state.shownColour = shown;
    bool dark = svc::ui_is_dark();
    ui_stack_begin(0, 6, 0);
    const std::array<uint32_t, 60>& palette = colourPalette();
    for (int row = 0; row < 6; ++row) {
        ui_stack_begin(1, 4, 1);
        for (int i = 0; i < 10; ++i) {
            ui_add_leaf(ViewKind::Swatch, SwatchPayload{palette[static_cast<size_t>(row * 10 + i)]});
            ui_frame(1, 18, 1, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        }
        ui_end();
    }
    ui_stack_begin(1, 6, 1);
    ui_add_leaf(ViewKind::Text, TextPayload{rt::Str("Hex")});
    ui_font(12, 1, 0, 0, 0, 0, nullptr);
    ui_foreground(kSecondary, nullptr);
    rt::Fn<void*()> hexBinding = []() -> void* { return &colourHexText(); };
    FieldPayload field;
    field.placeholder = rt::Str("Hex");
    field.binding =
        Closure::adopt(reinterpret_cast<UiInvoke>(rt::Fn<void*()>::invoker()), hexBinding.release());
    ViewNode* hex = ui_add_leaf(ViewKind::TextField, std::move(field));
    if (hex) {
        state.hexFieldPresent = true;
        state.hexField = hex->key;
        if (state.focusRequest) hex->autofocus = true;
        state.focusRequest = false;
    }
    ui_frame(1, 120, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    ui_end();
    ui_end();
    // The panel's look: padding, background and outline.
    if (ViewNode* panel = ui_last_view()) {
        panel->padding = Padding{10, 10, 10, 10};
        panel->fill = Fill{dark ? 0xFF2E2C2Cu : 0xFFFFFFFFu, 8};
        panel->border = Border{1, dark ? 0xFF504C4Cu : 0xFFCCC7C7u, 8};
    }
}

} // namespace

std::string formatDecimals(double value, int64_t digits) {
    // The count is clamped: a larger one would only ask for more zeros than any label can show.
    int count = static_cast<int>(std::clamp<int64_t>(digits, 0, 65535));
    std::vector<char> buffer(static_cast<size_t>(count) + 400);
    int n = std::snprintf(buffer.data(), buffer.size(), "%.*f", count, value);
    if (n < 0) return std::string();
    return std::string(buffer.data(), std::min<size_t>(static_cast<size_t>(n), buffer.size() - 1));
}

const std::array<uint32_t, 60>& colourPalette() {
    static const std::array<uint32_t, 60> palette = [] {
        std::array<uint32_t, 60> p{};
        constexpr uint32_t greys[10] = {0xff, 0xe6, 0xcc, 0xb2, 0x99, 0x7f, 0x66, 0x4c, 0x33, 0x00};
        for (int i = 0; i < 10; ++i)
            p[static_cast<size_t>(i)] = pack(greys[i], greys[i], greys[i], 255);
        constexpr double rows[5][2] = {{0.75, 0.82}, {0.8, 0.62}, {0.75, 0.48}, {0.7, 0.34}, {0.65, 0.22}};
        constexpr double hues[10] = {0, 30, 52, 90, 130, 170, 190, 215, 270, 330};
        for (int r = 0; r < 5; ++r)
            for (int i = 0; i < 10; ++i)
                p[static_cast<size_t>(10 + r * 10 + i)] = hsl(hues[i], rows[r][0], rows[r][1]);
        return p;
    }();
    return palette;
}

std::optional<uint32_t> parseHexColour(std::string_view text) {
    size_t a = 0, b = text.size();
    while (a < b && isSpace(text[a]))
        ++a;
    while (b > a && isSpace(text[b - 1]))
        --b;
    while (a < b && text[a] == '#')
        ++a;
    std::string_view digits = text.substr(a, b - a);
    for (char c : digits)
        if (hexDigit(c) < 0) return std::nullopt;
    auto two = [&](size_t i) {
        return static_cast<uint32_t>(hexDigit(digits[i]) * 16 + hexDigit(digits[i + 1]));
    };
    switch (digits.size()) {
    case 8:
        return pack(two(0), two(2), two(4), two(6));
    case 6:
        return pack(two(0), two(2), two(4), 255);
    case 3: {
        auto one = [&](size_t i) { return static_cast<uint32_t>(hexDigit(digits[i]) * 17); };
        return pack(one(0), one(1), one(2), 255);
    }
    default:
        return std::nullopt;
    }
}

std::string hexOfColour(uint32_t packed) {
    char buffer[16];
    uint32_t r = packed & 0xff, g = (packed >> 8) & 0xff, b = (packed >> 16) & 0xff, a = packed >> 24;
    if (a == 255)
        std::snprintf(buffer, sizeof(buffer), "#%02x%02x%02x", r, g, b);
    else
        std::snprintf(buffer, sizeof(buffer), "#%02x%02x%02x%02x", r, g, b, a);
    return buffer;
}

ColourPickerState& colourPickerState() {
    if (!ui_context().picker) ui_context().picker = new ColourPickerState();
    return *ui_context().picker;
}

rt::Str& colourHexText() {
    if (!ui_context().pickerHexText) ui_context().pickerHexText = new rt::Str();
    return *ui_context().pickerHexText;
}

void resetPickerState() {
    delete ui_context().picker;
    ui_context().picker = nullptr;
    delete ui_context().pickerHexText;
    ui_context().pickerHexText = nullptr;
}

void ui_apply_picked_colour(HostWindow& window, uint32_t packed) {
    ColourPickerState& state = colourPickerState();
    if (!state.open) return;
    ViewNode* picker = findInWindow(window, state.picker);
    if (picker && picker->kind == ViewKind::ColorPicker) {
        UiColor* variable = bindingColour(*picker);
        if (variable && variable->resolve() != packed) {
            int64_t r = packed & 0xff, g = (packed >> 8) & 0xff, b = (packed >> 16) & 0xff;
            uint32_t a = packed >> 24;
            *variable =
                a == 255 ? UiColor::rgb(r, g, b) : UiColor::rgba(r, g, b, static_cast<double>(a) / 255.0);
            const auto* p = picker->as<ColorPickerPayload>();
            if (p && p->hasChange && p->change) p->change.call<void>();
        }
    }
    closePanel(window);
}

void ui_host_toggle_colour_picker(HostWindow& window, uint64_t picker, bool focusRequest) {
    ColourPickerState& state = colourPickerState();
    if (state.open && state.picker == picker) {
        closePanel(window);
        return;
    }
    ViewNode* node = findInWindow(window, picker);
    if (!node || node->kind != ViewKind::ColorPicker) return;
    UiColor* variable = bindingColour(*node);
    uint32_t packed = variable ? variable->resolve() : 0;
    colourHexText() = rt::Str(hexOfColour(packed));
    state.open = true;
    state.picker = picker;
    state.focusRequest = focusRequest;
    window.needsFrame = true;
}

void ui_hex_field_enter(HostWindow& window) {
    if (std::optional<uint32_t> colour = parseHexColour(colourHexText().view()))
        ui_apply_picked_colour(window, *colour);
    window.needsFrame = true;
}

void setMarkdownLayoutRoutine(MarkdownLayoutRoutine routine) {
    gMarkdownRoutine = routine;
}

bool markdownRegistered(); // containers.cpp

MarkdownLayout ui_markdown_layout_hook(LayoutContext& ctx, const MarkdownPayload& markdown,
                                       const ViewTextStyle& style, double width) {
    if (!markdownRegistered() || !gMarkdownRoutine) return MarkdownLayout{};
    return gMarkdownRoutine(*ctx.text, markdown.markdown.view(), markdown.base.view(), style, width);
}

} // namespace ui

extern "C" {

void ui_color_picker(UiInvoke bindingInvoke, rt::RecordObject* binding, UiInvoke changeInvoke,
                     rt::RecordObject* change) {
    ColorPickerPayload p;
    p.binding = Closure::adopt(bindingInvoke, binding);
    p.change = Closure::adopt(changeInvoke, change);
    p.hasChange = static_cast<bool>(p.change);
    const auto* variable = static_cast<const UiColor*>(p.binding.address());
    uint32_t packed = variable ? variable->resolve() : 0;
    if (!ui_building()) return;
    ViewNode* node = ui_open_container(ViewKind::ColorPicker, std::move(p));
    const ColourPickerState* state = ui_context().picker;
    if (state && state->open && state->picker == node->key) addPanel(packed);
    ui_close_container();
}

rt::StringObject* ui_format_decimals(double value, int64_t digits) {
    std::string text = formatDecimals(value, digits);
    return rt_string_from_bytes(text.data(), static_cast<int64_t>(text.size()));
}

} // extern "C"
