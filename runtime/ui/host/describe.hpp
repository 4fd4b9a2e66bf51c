// Plain-text descriptions of a window for scripted runs: the view tree (one line per view with its
// kind, content, state and frame) and the accessibility tree, and the fixed number, text and colour
// forms they are written in.
#pragma once

#include "ui/host/app.hpp"
#include "ui/view/node.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// ---- value forms ----

// In double quotes, with \" \\ \t \r \n \0 and \u{hex} for other non-printable characters and for
// combining marks.
std::string ui_quoted(std::string_view text);
// A menu title in double quotes: quotes and backslashes escaped, control characters as \n, \t, \r,
// \0 or \u{hex}; everything else unchanged.
std::string ui_quoted_title(std::string_view text);
// The shortest text that reads back as the same double, without exponent ("5", "0.25", "-0", "NaN").
std::string ui_plain_number(double value);
// `digits` digits after the point, ties to even; a negative value keeps its sign ("-0").
std::string ui_fixed(double value, int digits);
// "#rrggbb", with "aa" added when alpha is not 255 (a colour packed red in the low byte).
std::string ui_colour_text(uint32_t packed);
// As many bullets as the text has characters.
std::string ui_mask_text(std::string_view text);

// ---- view tree ----

// Appends the node's line and those of the children it shows, two blanks per level of depth; the
// frames only with `withFrames`.
void ui_describe_tree(const ViewNode& node, int depth, std::string& out, bool withFrames,
                      const WindowView& window);

// ---- accessibility ----

enum class AccessRole : uint8_t {
    Window,
    Text,
    Button,
    TextField,
    Secret,
    Editor,
    Switch,
    Options,
    Option,
    Tabs,
    Tab,
    Slider,
    Stepper,
    ColorWell,
    Image,
    Scroll,
    Document,
    Canvas,
    Table,
    Row,
    Tree,
    TreeItem,
    StatusBar,
};
std::string_view ui_access_role_name(AccessRole role);

inline constexpr uint64_t kAccessRootId = ~uint64_t(0) - 1;

struct AccessRecord {
    uint64_t identity = 0;
    AccessRole role = AccessRole::Window;
    rt::Str name;
    rt::Str value;
    bool numeric = false;
    double number = 0;
    double minimum = 0;
    double maximum = 0;
    uint8_t state = 2; // 0 clear, 1 set, 2 none
    bool disabled = false;
    bool clickable = false;
    Rect bounds;
    std::vector<uint64_t> children;
};

// The window's accessibility records: the root record (the window) and one per accessible view.
// The records of the views come from the view tree's builder once it is installed; without it the
// window is described by its root record alone.
std::vector<AccessRecord> ui_access_records(const WindowView& window, std::string_view rootName);
using AccessRecordsBuilder = void (*)(const WindowView& window, std::vector<AccessRecord>& records);
void ui_set_access_records_builder(AccessRecordsBuilder builder);

void ui_describe_accessibility(const std::vector<AccessRecord>& records, uint64_t identity, int depth,
                               std::string& out);

} // namespace ui
