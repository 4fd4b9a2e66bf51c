// The built-in icons: the 107 rows in index order, their documents, the name rule with its
// exceptions, and the hand-over to the view tree's icon and SVG services.
#include "ui/paint/icons.hpp"
#include "ui/paint/paint.hpp"
#include "ui/host/services.hpp"
#include "ui/paint/svg.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kNames = {
    "file",        "fileText",     "fileCode",      "filePlus",       "folder",      "folderOpen",
    "folderPlus",  "plus",         "minus",         "close",          "check",       "trash",
    "pencil",      "play",         "stop",          "save",           "search",      "chevronRight",
    "chevronDown", "chevronLeft",  "chevronUp",     "settings",       "refresh",     "warning",
    "info",        "circleCheck",  "circleX",       "copy",           "home",        "user",
    "heart",       "star",         "arrowLeft",     "arrowRight",     "arrowUp",     "arrowDown",
    "menu",        "more",         "sun",           "moon",           "download",    "upload",
    "link",        "externalLink", "calendar",      "clock",          "bell",        "mail",
    "lock",        "eye",          "eyeOff",        "terminal",       "code",        "bug",
    "package",     "hammer",       "undo",          "redo",           "image",       "cut",
    "paste",       "clipboard",    "bold",          "italic",         "underline",   "strikethrough",
    "alignLeft",   "alignCenter",  "alignRight",    "alignJustify",   "table",       "chart",
    "chartLine",   "chartPie",     "sortAscending", "sortDescending", "filter",      "print",
    "sum",         "function",     "fillColor",     "textColor",      "font",        "borders",
    "merge",       "wrapText",     "insertRow",     "insertColumn",   "zoomIn",      "zoomOut",
    "palette",     "brush",        "shapes",        "list",           "listOrdered", "indent",
    "outdent",     "sheet",        "calculator",    "percent",        "hash",        "rows",
    "columns",     "freeze",       "replace",       "share",          "comment",
};

const std::map<std::string, std::string> kExceptions = {
    {"close", "x"},
    {"trash", "trash-2"},
    {"stop", "square"},
    {"refresh", "refresh-cw"},
    {"warning", "triangle-alert"},
    {"home", "house"},
    {"more", "ellipsis"},
    {"undo", "undo-2"},
    {"redo", "redo-2"},
    {"cut", "scissors"},
    {"paste", "clipboard-paste"},
    {"alignLeft", "text-align-start"},
    {"alignCenter", "text-align-center"},
    {"alignRight", "text-align-end"},
    {"alignJustify", "text-align-justify"},
    {"chart", "chart-column"},
    {"sortAscending", "arrow-down-a-z"},
    {"sortDescending", "arrow-down-z-a"},
    {"filter", "funnel"},
    {"print", "printer"},
    {"sum", "sigma"},
    {"function", "square-function"},
    {"fillColor", "paint-bucket"},
    {"textColor", "baseline"},
    {"font", "type"},
    {"borders", "grid-2x2"},
    {"merge", "table-cells-merge"},
    {"insertRow", "between-horizontal-start"},
    {"insertColumn", "between-vertical-start"},
    {"brush", "paintbrush"},
    {"indent", "indent-increase"},
    {"outdent", "indent-decrease"},
    {"rows", "rows-3"},
    {"columns", "columns-3"},
    {"freeze", "snowflake"},
    {"share", "share-2"},
    {"comment", "message-square"},
};

std::string expectedFile(const std::string& name) {
    auto it = kExceptions.find(name);
    if (it != kExceptions.end()) return it->second;
    std::string out;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') {
            out += '-';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

TEST(BuiltinIcons, RowsInIndexOrderWithTheirDocuments) {
    ASSERT_EQ(kNames.size(), ui::kBuiltinIconCount);
    ASSERT_EQ(kExceptions.size(), 37u);
    for (uint32_t i = 0; i < ui::kBuiltinIconCount; ++i) {
        ui::BuiltinIconRow row = ui::ui_builtin_icon_row(i);
        EXPECT_EQ(row.index, i);
        EXPECT_EQ(row.name, kNames[i]) << i;
        std::string file = expectedFile(kNames[i]);
        EXPECT_EQ(row.fileName, file) << kNames[i];
        // The document is the icon set's own: its root names the icon in its class.
        std::string cls = "class=\"lucide lucide-" + file + "\"";
        EXPECT_NE(row.svg.find(cls), std::string_view::npos) << kNames[i];
        EXPECT_NE(row.svg.find("viewBox=\"0 0 24 24\""), std::string_view::npos) << kNames[i];
        EXPECT_NE(row.svg.find("stroke=\"currentColor\""), std::string_view::npos) << kNames[i];
    }
    EXPECT_EQ(ui::ui_builtin_icon_row(107).name, "");
    EXPECT_EQ(ui::ui_builtin_icon_row(107).svg, "");
    EXPECT_EQ(ui::ui_builtin_icon_row(9).fileName, "x");
    EXPECT_EQ(ui::ui_builtin_icon_row(1).fileName, "file-text");
    EXPECT_EQ(ui::ui_builtin_icon_row(17).fileName, "chevron-right");
    EXPECT_EQ(ui::ui_builtin_icon_row(106).fileName, "message-square");
}

TEST(BuiltinIcons, SourceByExactName) {
    std::optional<std::string_view> search = ui::ui_icon_source("search");
    ASSERT_TRUE(search.has_value());
    EXPECT_EQ(*search, ui::ui_builtin_icon_row(16).svg);
    EXPECT_NE(ui::ui_icon_source("fileText")->find("lucide-file-text\""), std::string_view::npos);
    EXPECT_FALSE(ui::ui_icon_source("Search").has_value());
    EXPECT_FALSE(ui::ui_icon_source("filetext").has_value());
    EXPECT_FALSE(ui::ui_icon_source("").has_value());
    EXPECT_FALSE(ui::ui_icon_source("search ").has_value());
}

TEST(BuiltinIcons, EveryDocumentDrawsAsStrokesInTheGivenColour) {
    const ui::Rgba8 colour{10, 20, 30, 255};
    for (uint32_t i = 0; i < ui::kBuiltinIconCount; ++i) {
        ui::BuiltinIconRow row = ui::ui_builtin_icon_row(i);
        ui::Ref<ui::SvgPicture> pic = ui::ui_svg_picture(row.svg, colour.packed());
        ASSERT_TRUE(pic) << row.name;
        EXPECT_EQ(pic->width, 24) << row.name;
        EXPECT_EQ(pic->height, 24) << row.name;
        ASSERT_GT(pic->commands.size(), 0) << row.name;
        for (const ui::CanvasCommand& c : pic->commands) {
            if (c.kind() == ui::CanvasCommandKind::Fill) {
                // A few icons fill a dot in the current colour.
                EXPECT_EQ(std::get<ui::CanvasCommand::Fill>(c.payload).color, colour) << row.name;
                continue;
            }
            ASSERT_EQ(c.kind(), ui::CanvasCommandKind::Stroke) << row.name;
            const auto& s = std::get<ui::CanvasCommand::Stroke>(c.payload);
            EXPECT_EQ(s.color, colour) << row.name;
            EXPECT_EQ(s.style.width, 2) << row.name;
            EXPECT_EQ(s.style.startCap, ui::kCapRound) << row.name;
            EXPECT_EQ(s.style.join, ui::kJoinRound) << row.name;
        }
    }
    ui::ui_svg_cache_clear();
}

TEST(BuiltinIcons, InstallHandsTheDocumentsToTheViewTree) {
    ui::ui_icons_install();
    ui::ui_icons_install(); // a second call changes nothing
    EXPECT_TRUE(ui::ui_icons_installed());
    // The painter makes its pictures through the same cache.
    std::optional<ui::Ref<ui::SvgPicture>> painted =
        ui::ui_paint_svg_picture(ui::ui_builtin_icon_row(7).svg, 0xFF0000FFu);
    ASSERT_TRUE(painted.has_value());
    EXPECT_EQ(painted->identity(),
              ui::ui_svg_picture(ui::ui_builtin_icon_row(7).svg, 0xFF0000FFu).identity());
    EXPECT_FALSE(ui::ui_paint_svg_picture("<svg", 0xFF0000FFu).has_value());
    EXPECT_TRUE(ui::svc::svgServiceInstalled());
    for (uint32_t i = 0; i < ui::kBuiltinIconCount; ++i) {
        ui::svc::BuiltinIcon icon = ui::svc::ui_builtin_icon(i);
        EXPECT_EQ(icon.name, ui::ui_builtin_icon_row(i).name) << i;
        EXPECT_EQ(icon.svg, ui::ui_builtin_icon_row(i).svg) << i;
    }
    std::optional<rt::Str> close = ui::svc::ui_icon_svg_by_name("close");
    ASSERT_TRUE(close.has_value());
    EXPECT_NE(close->view().find("lucide lucide-x\""), std::string_view::npos);
    std::optional<ui::svc::SvgSize> size =
        ui::svc::ui_svg_document(ui::ui_builtin_icon_row(0).svg, 0xFF000000u, 14);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, 24);
    EXPECT_EQ(size->height, 24);
    EXPECT_FALSE(ui::svc::ui_svg_document("<svg", 0xFF000000u, 14).has_value());
    ui::ui_svg_cache_clear();
}
