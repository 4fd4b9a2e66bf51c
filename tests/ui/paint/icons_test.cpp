// The built-in icons: the 107 rows in index order, their documents, the name rule with its
// exceptions, and the hand-over to the view tree's icon and SVG services.
#include "ui/paint/icons.hpp"
#include "ui/paint/paint.hpp"
#include "ui/host/services.hpp"
#include "ui/paint/svg.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

TEST(BuiltinIcons, EveryRowIsFoundByItsNameAndCarriesItsOwnDocument) {
    std::set<std::string_view> names, files;
    for (uint32_t i = 0; i < ui::kBuiltinIconCount; ++i) {
        ui::BuiltinIconRow row = ui::ui_builtin_icon_row(i);
        EXPECT_EQ(row.index, i);
        ASSERT_FALSE(row.name.empty()) << i;
        EXPECT_TRUE(names.insert(row.name).second) << "two rows named " << row.name;
        EXPECT_TRUE(files.insert(row.fileName).second) << "two rows drawn from " << row.fileName;
        // Names are lowerCamelCase; the set's documents are lower-case words joined by hyphens.
        EXPECT_TRUE(row.name[0] >= 'a' && row.name[0] <= 'z') << row.name;
        for (char c : row.fileName)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') << row.fileName;
        // The name finds this very row's document.
        std::optional<std::string_view> source = ui::ui_icon_source(row.name);
        ASSERT_TRUE(source.has_value()) << row.name;
        EXPECT_EQ(source->data(), row.svg.data()) << row.name;
        // The document is the icon set's own: its root names the icon in its class.
        std::string cls = "class=\"lucide lucide-" + std::string(row.fileName) + "\"";
        EXPECT_NE(row.svg.find(cls), std::string_view::npos) << row.name;
        EXPECT_NE(row.svg.find("viewBox=\"0 0 24 24\""), std::string_view::npos) << row.name;
        EXPECT_NE(row.svg.find("stroke=\"currentColor\""), std::string_view::npos) << row.name;
    }
    EXPECT_EQ(ui::ui_builtin_icon_row(ui::kBuiltinIconCount).name, "");
    EXPECT_EQ(ui::ui_builtin_icon_row(ui::kBuiltinIconCount).svg, "");
    // A few rows that other parts of the toolkit rely on, with their place and their document: the
    // plain rule (camel case to hyphens) and the renamed ones.
    struct Known {
        uint32_t index;
        const char* name;
        const char* file;
    };
    for (const Known& k : {Known{1, "fileText", "file-text"}, Known{9, "close", "x"}, Known{16, "search", "search"},
                           Known{17, "chevronRight", "chevron-right"}, Known{18, "chevronDown", "chevron-down"},
                           Known{23, "warning", "triangle-alert"}, Known{106, "comment", "message-square"}}) {
        ui::BuiltinIconRow row = ui::ui_builtin_icon_row(k.index);
        EXPECT_EQ(row.name, k.name) << k.index;
        EXPECT_EQ(row.fileName, k.file) << k.index;
    }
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
