// GDK events turned into the host's window events: key names, modifier bits, repeats, wheel and
// pinch deltas, preedit carets, cursor names and the desktop's theme. Nothing here needs a display.
#include "ui/linux/gtk_shell.hpp"

#include <gdk/gdk.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace ui {

namespace {

// The host's names of the keys that have one; null for every other key.
const char* namedKey(uint32_t keyval) {
    switch (keyval) {
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
        return "alt";
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
        return "control";
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
        return "shift";
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R:
    case GDK_KEY_Super_L:
    case GDK_KEY_Super_R:
        return "command";
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        return "enter";
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab: // Shift+Tab
        return "tab";
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
        return "space";
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
        return "down";
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        return "left";
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
        return "right";
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
        return "up";
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
        return "end";
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
        return "home";
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
        return "pagedown";
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
        return "pageup";
    case GDK_KEY_BackSpace:
        return "backspace";
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
        return "delete";
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert:
        return "insert";
    case GDK_KEY_Escape:
        return "escape";
    default:
        break;
    }
    static const char* const kFunctionKeys[12] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                                  "f7", "f8", "f9", "f10", "f11", "f12"};
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return kFunctionKeys[keyval - GDK_KEY_F1];
    return nullptr;
}

std::string utf8Of(uint32_t c) {
    std::string out;
    rt::appendUtf8(out, c);
    return out;
}

bool isShift(uint32_t k) {
    return k == GDK_KEY_Shift_L || k == GDK_KEY_Shift_R;
}
bool isControl(uint32_t k) {
    return k == GDK_KEY_Control_L || k == GDK_KEY_Control_R;
}
bool isAlt(uint32_t k) {
    return k == GDK_KEY_Alt_L || k == GDK_KEY_Alt_R;
}
bool isLogo(uint32_t k) {
    return k == GDK_KEY_Super_L || k == GDK_KEY_Super_R || k == GDK_KEY_Meta_L || k == GDK_KEY_Meta_R;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

WindowEvent::Keyboard ui_gtk_keyboard(uint32_t keyval, bool pressed, bool repeat) {
    WindowEvent::Keyboard key;
    key.pressed = pressed;
    key.repeat = pressed && repeat;
    if (const char* name = namedKey(keyval)) {
        key.named = name;
        if (pressed && key.named == "space") key.text.push_back(' ');
        return key;
    }
    // Dead keys, F13 and above, media keys, lock keys and AltGr have no character.
    uint32_t c = gdk_keyval_to_unicode(keyval);
    if (c == '\n' || c == '\r') {
        key.named = "enter";
        return key;
    }
    if (c == '\t') {
        key.named = "tab";
        return key;
    }
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        key.unnamed = true;
        return key;
    }
    key.characters = utf8Of(c);
    if (pressed) key.text = key.characters;
    return key;
}

WindowEvent::ModifiersChanged ui_gtk_modifiers(uint32_t state, uint32_t keyval, bool pressed) {
    WindowEvent::ModifiersChanged m;
    m.shift = (state & GDK_SHIFT_MASK) != 0;
    m.alt = (state & GDK_MOD1_MASK) != 0;
    m.control = (state & GDK_CONTROL_MASK) != 0;
    m.logo = (state & (GDK_SUPER_MASK | GDK_MOD4_MASK)) != 0;
    if (isShift(keyval)) m.shift = pressed;
    if (isControl(keyval)) m.control = pressed;
    if (isAlt(keyval)) m.alt = pressed;
    if (isLogo(keyval)) m.logo = pressed;
    return m;
}

bool ui_gtk_key_repeat(std::unordered_set<uint16_t>& down, uint16_t keycode, bool pressed) {
    if (!pressed) {
        down.erase(keycode);
        return false;
    }
    return !down.insert(keycode).second;
}

std::optional<WindowEvent::MouseWheel> ui_gtk_wheel(int direction, double dx, double dy) {
    WindowEvent::MouseWheel wheel;
    wheel.lines = true;
    switch (direction) {
    case GDK_SCROLL_UP:
        wheel.y = 1;
        return wheel;
    case GDK_SCROLL_DOWN:
        wheel.y = -1;
        return wheel;
    case GDK_SCROLL_LEFT:
        wheel.x = 1;
        return wheel;
    case GDK_SCROLL_RIGHT:
        wheel.x = -1;
        return wheel;
    case GDK_SCROLL_SMOOTH:
        // GDK counts downwards and to the right; a zero pair only marks the end of a touchpad scroll.
        if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0)) return std::nullopt;
        wheel.x = dx == 0 ? 0 : -dx;
        wheel.y = dy == 0 ? 0 : -dy;
        return wheel;
    default:
        return std::nullopt;
    }
}

std::optional<uint32_t> ui_gtk_button(uint32_t button) {
    switch (button) {
    case GDK_BUTTON_PRIMARY:
        return 0;
    case GDK_BUTTON_SECONDARY:
        return 1;
    case GDK_BUTTON_MIDDLE:
        return 2;
    default:
        return std::nullopt;
    }
}

std::optional<double> ui_gtk_pinch_delta(double& last, int phase, double scale) {
    switch (phase) {
    case GDK_TOUCHPAD_GESTURE_PHASE_BEGIN:
        last = std::isfinite(scale) ? scale : 1;
        return std::nullopt;
    case GDK_TOUCHPAD_GESTURE_PHASE_UPDATE: {
        if (!std::isfinite(scale)) return std::nullopt;
        double delta = scale - last;
        last = scale;
        if (delta == 0) return std::nullopt;
        return delta;
    }
    default:
        last = 1;
        return std::nullopt;
    }
}

uint64_t ui_gtk_preedit_caret(std::string_view text, int64_t characters) {
    if (characters <= 0) return 0;
    uint64_t offset = 0;
    int64_t seen = 0;
    while (offset < text.size() && seen < characters) {
        ++offset;
        // Step over the continuation bytes of the character.
        while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
            ++offset;
        ++seen;
    }
    return offset;
}

const char* ui_gtk_cursor_name(uint8_t shape) {
    static const char* const kNames[13] = {"default",    "pointer", "crosshair", "grab",        "grabbing",
                                           "text",       "move",    "wait",      "not-allowed", "col-resize",
                                           "row-resize", "zoom-in", "zoom-out"};
    return shape < 13 ? kNames[shape] : nullptr;
}

bool ui_gtk_theme_dark(std::string_view themeName, bool preferDark, std::string_view colorScheme) {
    if (colorScheme == "prefer-dark") return true;
    if (colorScheme == "prefer-light") return false;
    if (preferDark) return true;
    std::string name = lower(themeName);
    if (name.find(":dark") != std::string::npos) return true;
    return name.size() >= 5 && name.compare(name.size() - 5, 5, "-dark") == 0;
}

std::string ui_gtk_html_text(std::string_view bytes) {
    bool little = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                  static_cast<unsigned char>(bytes[1]) == 0xFE;
    bool big = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
               static_cast<unsigned char>(bytes[1]) == 0xFF;
    // Markup starts with an ASCII character, so UTF-16 without a mark shows a zero as its second byte.
    bool bare =
        !little && !big && bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[0] != 0 && bytes[1] == 0;
    std::string out;
    if (little || big || bare) {
        size_t start = bare ? 0 : 2;
        std::u16string units;
        for (size_t i = start; i + 1 < bytes.size(); i += 2) {
            auto lo = static_cast<unsigned char>(bytes[big ? i + 1 : i]);
            auto hi = static_cast<unsigned char>(bytes[big ? i : i + 1]);
            units.push_back(static_cast<char16_t>(lo | (hi << 8)));
        }
        for (size_t i = 0; i < units.size(); ++i) {
            uint32_t c = units[i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                units[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                c = 0xFFFD; // a lone half of a pair
            }
            out += utf8Of(c);
        }
    } else {
        out.assign(bytes);
    }
    while (!out.empty() && out.back() == '\0')
        out.pop_back();
    return out;
}

} // namespace ui
