// Menu shortcut texts and the pointer shape over a window.
#include "ui/view/menu.hpp"

#include <string>

namespace ui {

namespace {

constexpr std::string_view kCommandSymbol = "\u2318";
constexpr std::string_view kShiftSymbol = "\u21E7";
constexpr std::string_view kAltSymbol = "\u2325";

constexpr std::string_view kNamedKeys[] = {"up",  "down",  "left",   "right",  "home",  "end",
                                           "tab", "enter", "escape", "delete", "space", "backspace"};

bool takePrefix(std::string_view& text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// Applies a modifier word to the shortcut; false for any other word.
bool applyModifier(const rt::Str& piece, MenuShortcut& out) {
    rt::Str lower = piece.lowercased();
    std::string_view w = lower.view();
    if (w == "cmd" || w == "command")
        out.command = true;
    else if (w == "alt" || w == "opt" || w == "option")
        out.alt = true;
    else if (w == "shift")
        out.shift = true;
    else
        return false;
    return true;
}

bool isNamedKey(std::string_view name) {
    for (std::string_view k : kNamedKeys)
        if (k == name) return true;
    return false;
}

void collectMenu(const ViewNode& node, std::vector<ShortcutInfo>& out) {
    if (node.hidden) return;
    if (const auto* item = node.as<MenuItemPayload>(); item && node.kind == ViewKind::MenuItem) {
        if (!item->shortcut.empty())
            if (std::optional<MenuShortcut> s = ui_parse_shortcut(item->shortcut.view())) {
                ShortcutInfo info;
                info.key = s->key;
                info.flags[0] = s->command ? 1 : 0;
                info.flags[1] = s->shift ? 1 : 0;
                info.flags[2] = s->alt ? 1 : 0;
                out.push_back(std::move(info));
            }
        return;
    }
    for (const ViewNode& c : node.children)
        collectMenu(c, out);
}

} // namespace

std::optional<MenuShortcut> ui_parse_shortcut(std::string_view text) {
    rt::Str trimmed = rt::Str::fromUtf8Lossy(text).trimmed();
    std::string_view rest = trimmed.view();
    MenuShortcut out;
    for (;;) {
        if (takePrefix(rest, kCommandSymbol))
            out.command = true;
        else if (takePrefix(rest, kShiftSymbol))
            out.shift = true;
        else if (takePrefix(rest, kAltSymbol))
            out.alt = true;
        else
            break;
    }
    if (rest.empty()) return std::nullopt;

    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t i = 0; i <= rest.size(); ++i)
        if (i == rest.size() || rest[i] == '+') {
            pieces.push_back(rest.substr(start, i - start));
            start = i + 1;
        }
    // "cmd++": the two empty pieces after the last "+" stand for the plus key.
    if (rest.size() > 1 && rest.substr(rest.size() - 2) == "++") {
        pieces.resize(pieces.size() - 2);
        pieces.push_back("+");
    }
    for (size_t i = 0; i + 1 < pieces.size(); ++i)
        if (!applyModifier(rt::Str(pieces[i]), out)) return std::nullopt;

    rt::Str key(pieces.back());
    if (key.count() == 1 && key.trimmed().count() == 1) {
        out.key = key.lowercased();
        return out;
    }
    rt::Str name = key.lowercased();
    if (!isNamedKey(name.view())) return std::nullopt;
    out.key = name;
    return out;
}

const ViewNode& ui_tree_under_point(const ViewNode& root, double x, double y) {
    for (size_t i = root.children.size(); i-- > 0;) {
        const ViewNode& c = root.children[i];
        if (c.kind != ViewKind::Popover || c.hidden) continue;
        const auto* p = c.as<PopoverPayload>();
        const Rect& f = c.layout.frame;
        bool holds = f.x <= x && x < f.x + f.width && f.y <= y && y < f.y + f.height;
        if (holds || (p && p->placement == 4)) return c;
    }
    return root;
}

uint8_t ui_pointer_shape_at(uint8_t chosen, const ViewNode* root, double x, double y) {
    if (chosen != kNoPointer) return chosen;
    if (!root) return kNoPointer;
    std::optional<uint8_t> code = ui_cursor_at(ui_tree_under_point(*root, x, y), x, y);
    if (code && *code <= kPointerZoomOut) return *code;
    return kNoPointer;
}

std::vector<ShortcutInfo> ui_collect_menu_shortcuts(const ViewNode& menu) {
    std::vector<ShortcutInfo> out;
    collectMenu(menu, out);
    return out;
}

} // namespace ui
