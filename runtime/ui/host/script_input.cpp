// The script commands that play the pointer and the keyboard, and finding views by the label a
// person reads on screen. The commands turn their arguments into points and keys and hand them to
// the same operations that real input reaches.
#include "ui/input/input_keys.hpp"
#include "ui/host/script.hpp"
#include "ui/text/markdown.hpp"

#include "ui/host/describe.hpp"
#include "ui/host/host_menus.hpp"
#include "ui/view/layout.hpp"
#include "ui/view/tree.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace ui {

namespace {

constinit const ScriptInput* gInput = nullptr;
constinit ScriptInput kNoInput{};

using Failure = std::optional<std::string>;
constexpr std::nullopt_t kDone = std::nullopt;

ScriptPoint centre(const Rect& r) {
    return ScriptPoint{r.x + r.width / 2, r.y + r.height / 2};
}

bool laidOut(const Rect& r) {
    return r.width > 0 || r.height > 0;
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// A quoted label's click point, or a point given as exactly two numbers.
std::optional<ScriptPoint> labelOrPoint(AppHost& host, std::string_view arguments) {
    if (!arguments.empty() && arguments.front() == '"')
        return ui_find_label_point(host, ui_script_unquote(arguments));
    std::vector<double> n = ui_script_numbers(arguments);
    if (n.size() == 2) return ScriptPoint{n[0], n[1]};
    return std::nullopt;
}

bool kindMatches(const ViewNode& n, std::string_view word) {
    switch (n.kind) {
    case ViewKind::Text:
        return word == "text";
    case ViewKind::Button:
        return word == "button";
    case ViewKind::TextField:
        return word == "field";
    case ViewKind::Toggle:
        return word == "toggle";
    case ViewKind::CodeEditor:
        return word == "editor";
    case ViewKind::Slider:
        return word == "slider";
    case ViewKind::Stepper:
        return word == "stepper";
    case ViewKind::ColorPicker:
        return word == "colorpicker";
    default:
        return false;
    }
}

bool isKindWord(std::string_view w) {
    return w == "text" || w == "button" || w == "field" || w == "toggle" || w == "editor" || w == "slider" ||
           w == "stepper" || w == "colorpicker";
}

// Depth first over the shown children: every node that is not hidden and whose kind matches; hidden
// nodes' subtrees are searched as well.
void viewsOfKind(const ViewNode& n, std::string_view word, std::vector<const ViewNode*>& out) {
    if (!n.hidden && kindMatches(n, word)) out.push_back(&n);
    auto [first, end] = ui_shown_children(n);
    for (size_t i = first; i < end; ++i)
        viewsOfKind(n.children[i], word, out);
}

std::string ownText(const ViewNode& n) {
    switch (n.kind) {
    case ViewKind::Text: {
        const auto* p = n.as<TextPayload>();
        std::string text(p ? p->text.view() : "");
        if (!n.layout.truncated) return text;
        const svc::TextLayout& layout = n.layout.text;
        int64_t visible = layout.lineCount() > 0 ? layout.line(layout.lineCount() - 1).end : 0;
        size_t cut =
            static_cast<size_t>(std::clamp<int64_t>(visible - 3, 0, static_cast<int64_t>(text.size())));
        if (cut < text.size() && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) cut = text.size();
        return text.substr(0, cut) + "\u2026";
    }
    case ViewKind::Button: {
        const auto* p = n.as<ButtonPayload>();
        return p ? std::string(p->title.view()) : std::string();
    }
    case ViewKind::TextField: {
        const auto* p = n.as<FieldPayload>();
        return p ? std::string(p->placeholder.view()) : std::string();
    }
    case ViewKind::Toggle: {
        const auto* p = n.as<TogglePayload>();
        return p ? std::string(p->label.view()) : std::string();
    }
    case ViewKind::Icon: {
        const auto* p = n.as<IconPayload>();
        return p && p->hasName ? std::string(p->name.view()) : std::string();
    }
    case ViewKind::Swatch: {
        const auto* p = n.as<SwatchPayload>();
        return ui_colour_text(p ? p->colour : 0);
    }
    case ViewKind::RibbonButton: {
        const auto* p = n.as<RibbonButtonPayload>();
        return p ? std::string(p->title.view()) : std::string();
    }
    default:
        return {};
    }
}

bool hasOwnText(const ViewNode& n) {
    switch (n.kind) {
    case ViewKind::Text:
    case ViewKind::Button:
    case ViewKind::TextField:
    case ViewKind::Toggle:
    case ViewKind::Swatch:
    case ViewKind::RibbonButton:
        return true;
    case ViewKind::Icon: {
        const auto* p = n.as<IconPayload>();
        return p && p->hasName;
    }
    default:
        return false;
    }
}

enum class Search { Found, Stop, Continue };

Search closableTab(const ViewNode& n, std::string_view title, ScriptPoint& point) {
    if (n.kind == ViewKind::TabView) {
        size_t tab = 0;
        for (const ViewNode& c : n.children) {
            if (c.hidden) continue;
            if (tab >= n.layout.tabs.size()) break;
            const TabEntry& entry = n.layout.tabs[tab++];
            std::string_view label =
                c.extras && c.extras->tabLabel ? c.extras->tabLabel->view() : std::string_view();
            if (!laidOut(entry.button) || label != title) continue;
            if (!entry.closable) return Search::Stop;
            point = centre(entry.closeBox);
            return Search::Found;
        }
    }
    auto [first, end] = ui_shown_children(n);
    for (size_t i = first; i < end; ++i) {
        Search s = closableTab(n.children[i], title, point);
        if (s != Search::Continue) return s;
    }
    return Search::Continue;
}

ScriptHit hitAt(AppHost& host, double x, double y) {
    const ScriptInput& in = ui_script_input();
    return in.hitTest ? in.hitTest(host, x, y) : ScriptHit{};
}

void deliver(AppHost& host, uint64_t view, int phase, double x, double y, double dx, double dy, int button,
             int clicks, uint32_t modifiers) {
    if (auto f = ui_script_input().pointerDeliver)
        f(host, view, phase, x, y, dx, dy, button, clicks, modifiers);
}

const ViewNode* activeRoot(AppHost& host) {
    return host.view.hasTree ? &host.view.window.tree.root : nullptr;
}

// ---- keys ----

constexpr std::pair<char, char> kShifted[] = {
    {'!', '1'}, {'"', '\''}, {'#', '3'}, {'$', '4'}, {'%', '5'},  {'&', '7'}, {'(', '9'},
    {')', '0'}, {'*', '8'},  {'+', '='}, {':', ';'}, {'<', ','},  {'>', '.'}, {'?', '/'},
    {'@', '2'}, {'^', '6'},  {'_', '-'}, {'{', '['}, {'|', '\\'}, {'}', ']'}, {'~', '`'},
};

std::string upperCase(std::string_view character) {
    UChar in[8], out[16];
    int32_t inLength = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(in, 8, &inLength, character.data(), static_cast<int32_t>(character.size()), &status);
    if (U_FAILURE(status)) return std::string(character);
    int32_t outLength = u_strToUpper(out, 16, in, inLength, "", &status);
    if (U_FAILURE(status)) return std::string(character);
    char bytes[64];
    int32_t byteLength = 0;
    u_strToUTF8(bytes, sizeof bytes, &byteLength, out, outLength, &status);
    if (U_FAILURE(status)) return std::string(character);
    return std::string(bytes, static_cast<size_t>(byteLength));
}

size_t characterCount(std::string_view text) {
    size_t count = 0;
    int32_t i = 0, n = static_cast<int32_t>(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    while (i < n) {
        U8_FWD_1(s, i, n);
        ++count;
    }
    return count;
}

struct KeyChord {
    std::string key;
    bool shift = false, alt = false, command = false, control = false, repeat = false;
    uint32_t modifiers() const {
        return (shift ? 1u : 0u) | (alt ? 1u << 8 : 0u) | (command ? 1u << 16 : 0u) |
               (control ? 1u << 24 : 0u);
    }
};

KeyChord readChord(std::string_view text, bool allowRepeat) {
    KeyChord chord;
    std::string_view modifiers;
    if (!text.empty() && text.back() == '+') {
        chord.key = "+";
        modifiers = text.substr(0, text.size() - 1);
    } else {
        size_t last = text.rfind('+');
        if (last == std::string_view::npos) {
            chord.key = std::string(text);
        } else {
            chord.key = std::string(text.substr(last + 1));
            modifiers = text.substr(0, last + 1);
        }
    }
    size_t start = 0;
    for (size_t i = 0; i < modifiers.size(); ++i) {
        if (modifiers[i] != '+') continue;
        std::string_view piece = modifiers.substr(start, i - start);
        start = i + 1;
        if (piece == "alt") chord.alt = true;
        if (piece == "cmd" || piece == "ctrl") chord.command = true;
        if (piece == "shift") chord.shift = true;
        if (piece == "control") chord.control = true;
        if (allowRepeat && piece == "repeat") chord.repeat = true;
    }
    return chord;
}

// ---- the commands ----

Failure click(AppHost& host, ScriptDriver& driver, std::string_view arguments) {
    const ScriptInput& in = ui_script_input();
    if (in.hideTooltip) {
        in.hideTooltip(host);
    } else if (host.view.tooltip.phase == 1) {
        host.view.tooltip.phase = 2;
        host.view.tooltip.text = rt::Str();
    }
    bool shift = false, control = false;
    std::string_view rest = arguments;
    for (;;) {
        if (rest.rfind("shift ", 0) == 0) {
            shift = true;
            rest.remove_prefix(6);
        } else if (rest.rfind("cmd ", 0) == 0) {
            control = true;
            rest.remove_prefix(4);
        } else {
            break;
        }
    }
    if (in.releaseFlags) in.releaseFlags(host, shift, control);
    std::optional<ScriptPoint> point;
    std::vector<std::string_view> w = words(rest);
    if (!rest.empty() && rest.front() == '"') {
        point = ui_find_label_point(host, ui_script_unquote(rest));
    } else if (w.size() == 2 && isKindWord(w[0])) {
        uint64_t count = 1;
        std::string_view c = w[1];
        if (!c.empty() && c.front() == '+') c.remove_prefix(1);
        uint64_t v = 0;
        auto [end, error] = std::from_chars(c.data(), c.data() + c.size(), v, 10);
        if (!c.empty() && error == std::errc() && end == c.data() + c.size()) count = v;
        std::vector<const ViewNode*> views;
        if (const ViewNode* root = activeRoot(host)) viewsOfKind(*root, w[0], views);
        if (count >= 1 && count <= views.size()) point = centre(views[count - 1]->layout.frame);
    } else {
        std::vector<double> n = ui_script_numbers(rest);
        if (n.size() == 2) point = ScriptPoint{n[0], n[1]};
    }
    if (!point) {
        if (in.releaseFlags) in.releaseFlags(host, false, false);
        return "nothing to click for `" + std::string(rest) + "`";
    }
    if (in.pressOverlays && in.pressOverlays(host, point->x, point->y, false)) {
        driver.pointerX = point->x;
        driver.pointerY = point->y;
    } else if (ScriptHit hit = hitAt(host, point->x, point->y); hit.kind == 9) {
        ui_text_focus_clear(host);
        deliver(host, hit.key, 0, point->x, point->y, 0, 0, 0, 1, driver.modifiers());
        deliver(host, hit.key, 1, point->x, point->y, 0, 0, 0, 1, driver.modifiers());
        driver.pointerX = point->x;
        driver.pointerY = point->y;
    } else if (in.pointerDown) {
        in.pointerDown(host, point->x, point->y);
    }
    if (in.releaseFlags) in.releaseFlags(host, false, false);
    return kDone;
}

Failure doubleOrRightClick(AppHost& host, ScriptDriver& driver, std::string_view arguments,
                           std::string_view command, bool right) {
    Failure failed = "no view with `.onPointer` for `" + std::string(command) + "`";
    std::optional<ScriptPoint> point = labelOrPoint(host, arguments);
    if (!point) return failed;
    driver.pointerX = point->x;
    driver.pointerY = point->y;
    const ScriptInput& in = ui_script_input();
    if (in.pressOverlays && in.pressOverlays(host, point->x, point->y, right)) return kDone;
    ScriptHit hit = hitAt(host, point->x, point->y);
    uint32_t mods = driver.modifiers();
    if (right) {
        if (hit.kind != 9) return failed;
        ui_text_focus_clear(host);
        deliver(host, hit.key, 0, point->x, point->y, 0, 0, 1, 1, mods);
        deliver(host, hit.key, 1, point->x, point->y, 0, 0, 1, 1, mods);
        return kDone;
    }
    switch (hit.kind) {
    case 9:
        ui_text_focus_clear(host);
        for (int clicks = 1; clicks <= 2; ++clicks) {
            deliver(host, hit.key, 0, point->x, point->y, 0, 0, 0, clicks, mods);
            deliver(host, hit.key, 1, point->x, point->y, 0, 0, 0, clicks, mods);
        }
        return kDone;
    case 4:
        if (in.textPress) {
            in.textPress(host, point->x, point->y, 1);
            in.textPress(host, point->x, point->y, 2);
        }
        return kDone;
    case 21:
        if (in.pointerDown) {
            in.pointerDown(host, point->x, point->y);
            in.pointerDown(host, point->x, point->y);
        }
        return kDone;
    default:
        return failed;
    }
}

Failure press(AppHost& host, ScriptDriver& driver, std::string_view arguments, std::string_view command) {
    std::vector<std::string_view> w = words(arguments);
    int button = 0;
    if (w.size() >= 3) button = w[2] == "right" ? 1 : w[2] == "middle" ? 2 : 0;
    Failure failed = "no view with `.onPointer` or `.draggable` for `" + std::string(command) + "`";
    std::optional<ScriptPoint> point = ui_script_point(host, arguments);
    if (!point) return failed;
    driver.pointerX = point->x;
    driver.pointerY = point->y;
    ScriptHit hit = hitAt(host, point->x, point->y);
    if (hit.kind == 9) {
        ui_text_focus_clear(host);
        deliver(host, hit.key, 0, point->x, point->y, 0, 0, button, 1, driver.modifiers());
        driver.held = true;
        driver.heldView = hit.key;
        driver.heldButton = button;
        return kDone;
    }
    const ViewNode* root = activeRoot(host);
    std::optional<uint64_t> source = root ? ui_drag_source_at(*root, point->x, point->y) : std::nullopt;
    if (!source) return failed;
    driver.pendingDrag = true;
    driver.dragSource = *source;
    driver.dragX = point->x;
    driver.dragY = point->y;
    return kDone;
}

bool dndActive(AppHost& host) {
    auto f = ui_script_input().dndActive;
    return f && f(host);
}

Failure move(AppHost& host, ScriptDriver& driver, std::string_view arguments) {
    std::optional<ScriptPoint> point = ui_script_point(host, arguments);
    if (!point) return std::string("write it as `move 80 60` (or `move \"Label\"`)");
    const ScriptInput& in = ui_script_input();
    if (driver.pendingDrag && in.dndBegin) in.dndBegin(host, driver.dragSource, driver.dragX, driver.dragY);
    if (!dndActive(host)) {
        double dx = point->x - driver.pointerX, dy = point->y - driver.pointerY;
        if (driver.held) {
            deliver(host, driver.heldView, 3, point->x, point->y, dx, dy, driver.heldButton, 0,
                    driver.modifiers());
        } else {
            if (in.pointerTrack) in.pointerTrack(host, point->x, point->y);
            ScriptHit hit = hitAt(host, point->x, point->y);
            std::optional<uint64_t>& hovered = host.view.hoveredPointerView;
            if (hovered && !(hit.kind == 9 && hit.key == *hovered))
                deliver(host, *hovered, 6, point->x, point->y, 0, 0, 0, 0, driver.modifiers());
            if (hit.kind == 9) {
                deliver(host, hit.key, 2, point->x, point->y, dx, dy, 0, 0, driver.modifiers());
                hovered = hit.key;
            } else {
                hovered.reset();
            }
        }
    } else if (in.dndOver) {
        in.dndOver(host, point->x, point->y);
    }
    driver.pendingDrag = false;
    driver.pointerX = point->x;
    driver.pointerY = point->y;
    return kDone;
}

Failure release(AppHost& host, ScriptDriver& driver, std::string_view arguments) {
    if (std::optional<ScriptPoint> point = ui_script_point(host, arguments)) {
        driver.pointerX = point->x;
        driver.pointerY = point->y;
    }
    if (!dndActive(host)) {
        if (driver.held)
            deliver(host, driver.heldView, 1, driver.pointerX, driver.pointerY, 0, 0, driver.heldButton, 1,
                    driver.modifiers());
        driver.held = false;
        driver.pendingDrag = false;
        return kDone;
    }
    if (auto end = ui_script_input().dndEnd) end(host, ScriptPoint{driver.pointerX, driver.pointerY});
    driver.pendingDrag = false;
    return kDone;
}

Failure hover(AppHost& host, ScriptDriver& driver, std::string_view arguments) {
    ui_rebuild(host);
    std::optional<ScriptPoint> point = labelOrPoint(host, arguments);
    if (!point) return "nothing to hover over for `" + std::string(arguments) + "`";
    const ScriptInput& in = ui_script_input();
    if (in.pointerTrack) in.pointerTrack(host, point->x, point->y);
    if (in.pointerHover)
        in.pointerHover(host, point->x, point->y, point->x - driver.pointerX, point->y - driver.pointerY,
                        driver.modifiers());
    driver.pointerX = point->x;
    driver.pointerY = point->y;
    return kDone;
}

Failure drag(AppHost& host, ScriptDriver& driver, std::string_view arguments) {
    Failure failed = "nothing to drag for `" + std::string(arguments) + "`";
    std::vector<double> n = ui_script_numbers(arguments);
    if (n.size() != 4) return failed;
    double x = n[0], y = n[1], dx = n[2], dy = n[3];
    const ScriptInput& in = ui_script_input();
    ScriptHit hit = hitAt(host, x, y);
    if (hit.kind == 10 && in.sliderSetFromX) {
        in.sliderSetFromX(host, hit.key, x);
        ui_rebuild(host);
        in.sliderSetFromX(host, hit.key, x + dx);
        return kDone;
    }
    const ViewNode* root = activeRoot(host);
    if (hit.kind == 23 && root && in.splitSet) {
        const ViewNode* split = ui_find_node(*root, hit.key);
        if (split && split->kind == ViewKind::Split) {
            const auto* p = split->as<SplitPayload>();
            bool horizontal = !p || p->horizontal;
            const Rect& f = split->layout.frame;
            double inner = horizontal ? f.width - split->padding.left - split->padding.right
                                      : f.height - split->padding.top - split->padding.bottom;
            double position = ui_split_position(*split, std::max(inner, 0.0), &host.view.window.maps);
            in.splitSet(host, split->key, position + (horizontal ? dx : dy));
            return kDone;
        }
    }
    if (root && in.pointerDeliver) {
        std::optional<PointerTarget> target = ui_pointer_target_at(*root, x, y, dx, dy);
        if (target && target->hasHandler) {
            uint32_t mods = driver.modifiers();
            ui_text_focus_clear(host);
            deliver(host, target->key, 0, x, y, 0, 0, 0, 1, mods);
            deliver(host, target->key, 3, x + dx, y + dy, dx, dy, 0, 0, mods);
            deliver(host, target->key, 1, x + dx, y + dy, 0, 0, 0, 1, mods);
            return kDone;
        }
    }
    if (in.scrollbarDrag && in.scrollbarDrag(host, x, y, x + dx, y + dy)) return kDone;
    if (hit.kind == 8 && in.dragDeliver) {
        in.dragDeliver(host, hit.key, dx, dy);
        return kDone;
    }
    return failed;
}

Failure dragTo(AppHost& host, std::string_view arguments, std::string_view command) {
    Failure failed = "nothing to drag for `" + std::string(command) +
                     "` (it needs a view with `.draggable`, and a place to drag it to)";
    std::optional<ScriptPoint> from, to;
    std::vector<double> n = ui_script_numbers(arguments);
    if (n.size() == 4) {
        from = ScriptPoint{n[0], n[1]};
        to = ScriptPoint{n[2], n[3]};
    } else if (std::vector<std::string_view> labels = ui_script_quoted(arguments); labels.size() == 2) {
        from = ui_find_label_point(host, labels[0]);
        to = ui_find_label_point(host, labels[1]);
    }
    const ViewNode* root = activeRoot(host);
    if (!from || !root) return failed;
    std::optional<uint64_t> source = ui_drag_source_at(*root, from->x, from->y);
    if (!source) return failed;
    const ViewNode* node = ui_find_node(*root, *source);
    if (node && node->extras && node->extras->dragPath) {
        std::string line = "(drag file " + std::string(node->extras->dragPath->view()) + " out)\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
        return kDone;
    }
    if (!to) return failed;
    const ScriptInput& in = ui_script_input();
    if (in.dndBegin) in.dndBegin(host, *source, from->x, from->y);
    ui_rebuild(host);
    if (in.dndOver) in.dndOver(host, (from->x + to->x) / 2, (from->y + to->y) / 2);
    ui_rebuild(host);
    if (in.dndEnd) in.dndEnd(host, *to);
    return kDone;
}

std::string stripOuterQuotes(std::string_view text) {
    if (text.size() > 1 && text.front() == '"' && text.back() == '"')
        return std::string(text.substr(1, text.size() - 2));
    return std::string(text);
}

Failure keyCommand(AppHost& host, std::string_view arguments) {
    KeyChord chord = readChord(arguments, true);
    if (chord.key == "alt") chord.alt = true;
    if (chord.key == "shift") chord.shift = true;
    if (chord.key == "control") chord.control = true;
    if (chord.key == "command") chord.command = true;
    std::string text;
    if (chord.key == "space") {
        text = " ";
    } else if (characterCount(chord.key) == 1) {
        text = chord.key;
        if (chord.shift) {
            bool symbol = false;
            if (chord.key.size() == 1)
                for (auto [shifted, plain] : kShifted)
                    if (plain == chord.key[0]) {
                        text = std::string(1, shifted);
                        symbol = true;
                        break;
                    }
            if (!symbol) text = upperCase(chord.key);
        }
    }
    if (auto press = ui_script_input().keyPress)
        press(host, chord.key, text, chord.modifiers(), chord.repeat);
    return kDone;
}

Failure typeCommand(AppHost& host, std::string_view arguments) {
    std::string text = stripOuterQuotes(arguments);
    const ScriptInput& in = ui_script_input();
    if (host.view.textFocus.focused) {
        if (in.textInput) in.textInput(host, text);
        return kDone;
    }
    int32_t i = 0, n = static_cast<int32_t>(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    while (i < n) {
        int32_t start = i;
        U8_FWD_1(s, i, n);
        std::string character = text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start));
        auto [key, shift] = ui_key_for_char(character);
        if (in.keyPress) in.keyPress(host, key, character, shift ? 1u : 0u, false);
        ui_rebuild(host);
    }
    return kDone;
}

} // namespace

void ui_set_script_input(const ScriptInput* input) {
    gInput = input;
}

const ScriptInput& ui_script_input() {
    return gInput ? *gInput : kNoInput;
}

std::pair<std::string, bool> ui_key_for_char(std::string_view character) {
    if (character == " ") return {"space", false};
    if (character.size() == 1)
        for (auto [shifted, plain] : kShifted)
            if (shifted == character[0]) return {std::string(1, plain), true};
    int32_t i = 0, n = static_cast<int32_t>(character.size());
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), i, n, c);
    if (c >= 0 && u_isupper(c)) {
        UChar32 lower = u_tolower(c);
        char bytes[4];
        int32_t length = 0;
        UBool error = false;
        U8_APPEND(reinterpret_cast<uint8_t*>(bytes), length, 4, lower, error);
        if (!error) return {std::string(bytes, static_cast<size_t>(length)), true};
    }
    return {std::string(character), false};
}

std::optional<std::string> ui_script_pointer_command(AppHost& host, ScriptDriver& driver,
                                                     std::string_view word, std::string_view arguments,
                                                     std::string_view command, bool& known) {
    known = true;
    const ScriptInput& in = ui_script_input();
    if (word == "click") return click(host, driver, arguments);
    if (word == "doubleclick") return doubleOrRightClick(host, driver, arguments, command, false);
    if (word == "rightclick") return doubleOrRightClick(host, driver, arguments, command, true);
    if (word == "press") return press(host, driver, arguments, command);
    if (word == "move") return move(host, driver, arguments);
    if (word == "release") return release(host, driver, arguments);
    if (word == "hover") return hover(host, driver, arguments);
    if (word == "drag") return drag(host, driver, arguments);
    if (word == "dragto") return dragTo(host, arguments, command);
    if (word == "wheel") {
        std::vector<double> n = ui_script_numbers(arguments);
        if (n.size() != 4) return std::string("write it as `wheel 40 60 0 120`");
        if (in.wheel) in.wheel(host, n[0], n[1], n[2], n[3], driver.modifiers());
        return kDone;
    }
    if (word == "scroll") {
        std::vector<double> n = ui_script_numbers(arguments);
        if (n.size() == 2 && in.wheel)
            in.wheel(host, host.view.window.clientWidth / 2, host.view.window.clientHeight / 2, n[0], n[1],
                     driver.modifiers());
        return kDone;
    }
    if (word == "pinch") {
        std::vector<double> n = ui_script_numbers(arguments);
        ScriptHit hit = n.size() == 3 ? hitAt(host, n[0], n[1]) : ScriptHit{};
        if (hit.kind != 9) return "no view with `.onPointer` for `" + std::string(command) + "`";
        deliver(host, hit.key, 5, n[0], n[1], 0, n[2], 0, 0, driver.modifiers());
        return kDone;
    }
    if (word == "mods") {
        driver.shift = driver.alt = driver.command = driver.control = false;
        size_t start = 0;
        for (size_t i = 0; i <= arguments.size(); ++i) {
            if (i < arguments.size() && arguments[i] != '+') continue;
            std::string_view piece = arguments.substr(start, i - start);
            start = i + 1;
            while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.front())))
                piece.remove_prefix(1);
            while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.back())))
                piece.remove_suffix(1);
            if (piece == "alt") driver.alt = true;
            if (piece == "cmd" || piece == "ctrl") driver.command = true;
            if (piece == "shift") driver.shift = true;
            if (piece == "control") driver.control = true;
        }
        return kDone;
    }
    if (word == "key") return keyCommand(host, arguments);
    if (word == "keyup") {
        KeyChord chord = readChord(arguments, false);
        if (in.keyUp) in.keyUp(host, chord.key, chord.modifiers());
        return kDone;
    }
    if (word == "type") return typeCommand(host, arguments);
    if (word == "compose") {
        if (in.imePreedit) in.imePreedit(host, stripOuterQuotes(arguments));
        return kDone;
    }
    known = false;
    return kDone;
}

// ---- finding views by label ----

std::optional<ScriptPoint> ui_find_label_in_node(const ViewNode& n, std::string_view label, bool fuzzy) {
    if (n.kind == ViewKind::Table && !n.hidden) {
        if (const auto* p = n.as<TablePayload>(); p && p->model) {
            const std::vector<TableColumn>& columns = p->model->columns;
            for (size_t i = 0; i < columns.size(); ++i) {
                if (columns[i].title.view() != label) continue;
                if (i < n.layout.header.size() && n.layout.header[i].rect.height > 0)
                    return centre(n.layout.header[i].rect);
                break;
            }
        }
    }
    if (n.kind == ViewKind::TabView) {
        size_t tab = 0;
        for (const ViewNode& c : n.children) {
            if (c.hidden) continue;
            if (tab >= n.layout.tabs.size()) break;
            const Rect& r = n.layout.tabs[tab++].button;
            std::string_view title =
                c.extras && c.extras->tabLabel ? c.extras->tabLabel->view() : std::string_view();
            if (laidOut(r) && title == label) return ScriptPoint{r.x + r.width / 2 - 10, r.y + r.height / 2};
        }
        if (n.children.empty()) return std::nullopt;
        return ui_find_label_in_node(n.children[ui_tab_view_selected(n)], label, fuzzy);
    }
    if (n.kind == ViewKind::Ribbon && !n.hidden) {
        size_t tab = 0;
        for (const ViewNode& c : n.children) {
            if (c.kind != ViewKind::RibbonTab || c.hidden) continue;
            if (tab >= n.layout.tabs.size()) break;
            const Rect& r = n.layout.tabs[tab++].button;
            const auto* t = c.as<TitlePayload>();
            if (laidOut(r) && t && t->title.view() == label) return centre(r);
        }
    }
    if (n.kind == ViewKind::RibbonGroup && !n.hidden && n.layout.collapsed) {
        const auto* p = n.as<RibbonGroupPayload>();
        if (p && p->title.view() == label) return centre(n.layout.frame);
        // The group's contents are on screen only while its drop-down is open.
        return std::nullopt;
    }
    if (n.kind == ViewKind::Markdown && !n.hidden) {
        // A link is found by its text, at its first laid-out piece (in the view's content).
        if (const MarkdownLayoutData* data = ui_markdown_layout_of(n.layout.markdown))
            for (const MarkdownLink& link : data->links) {
                if (link.text != label) continue;
                if (link.rects.empty()) break;
                ScriptPoint p = centre(link.rects.front());
                return ScriptPoint{p.x + n.layout.frame.x + n.padding.left, p.y + n.layout.frame.y + n.padding.top};
            }
    }
    if (n.kind == ViewKind::DisclosureGroup && !n.hidden && !n.layout.hitRects.empty()) {
        const auto* p = n.as<DisclosurePayload>();
        const HitRect& h = n.layout.hitRects.front();
        if (p && p->title.view() == label)
            return ScriptPoint{h.x + std::min(h.width, 40.0) / 2, h.y + h.height / 2};
    }
    if (!n.hidden && hasOwnText(n) && ownText(n) == label) return centre(n.layout.frame);
    if (fuzzy && !n.hidden && n.extras) {
        if (n.extras->accessibilityLabel && n.extras->accessibilityLabel->view() == label)
            return centre(n.layout.frame);
        if (n.extras->helpText && n.extras->helpText->view() == label) return centre(n.layout.frame);
    }
    auto [first, end] = ui_shown_children(n);
    for (size_t i = first; i < end; ++i)
        if (std::optional<ScriptPoint> p = ui_find_label_in_node(n.children[i], label, fuzzy)) return p;
    return std::nullopt;
}

std::optional<ScriptPoint> ui_find_label_point(AppHost& host, std::string_view label) {
    // An open host menu and the menu bar that the host draws lie above the views.
    if (MenuLabelPoint m = ui_menu_label_point(host, label); m.decided) {
        if (!m.point) return std::nullopt;
        return ScriptPoint{m.point->first, m.point->second};
    }
    if (!host.view.hasTree) return std::nullopt;
    const ViewNode& root = host.view.window.tree.root;
    std::vector<ViewNode*> popovers = ui_popover_list(host);
    for (bool fuzzy : {false, true}) {
        for (auto it = popovers.rbegin(); it != popovers.rend(); ++it)
            if (std::optional<ScriptPoint> p = ui_find_label_in_node(**it, label, fuzzy)) return p;
        if (std::optional<ScriptPoint> p = ui_find_label_in_node(root, label, fuzzy)) return p;
    }
    return std::nullopt;
}

std::optional<ScriptPoint> ui_find_closable_tab(const ViewNode& node, std::string_view title) {
    ScriptPoint point;
    if (closableTab(node, title, point) == Search::Found) return point;
    return std::nullopt;
}

} // namespace ui
