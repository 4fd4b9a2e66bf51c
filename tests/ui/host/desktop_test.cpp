#include "rt/codec.hpp"
#include "rt/files.hpp"
#include "rt/rt.hpp"
#include "ui/paint/canvas.hpp"
#include "ui/host/desktop.hpp"
#include "ui/host/services.hpp"

#include "ui/support/project_fonts.hpp"
#include "support/closures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace rt::literals;

namespace {

std::string testRoot() {
    const char* root = std::getenv("ZED_TEST_DATA");
    return root ? root : std::string(__FILE__).substr(0, std::string(__FILE__).rfind("/ui/"));
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::useProjectFonts();
        unsetenv("ROVIR_SCRIPT");
        ui::svc::ui_set_dark(false);
        dir_ = std::filesystem::temp_directory_path() /
               ("desktop_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        unsetenv("ROVIR_SCRIPT");
        ui::svc::ui_set_dark(false);
        std::filesystem::remove_all(dir_);
    }
    rt::Str path(const std::string& name) const { return rt::Str((dir_ / name).string()); }
    std::filesystem::path dir_;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ---- fonts ----

TEST_F(Desktop, FontFamiliesAreTheDejaVuFamiliesSortedOnce) {
    rt::List<rt::Str> families = ui::ui_font_families();
    std::vector<std::string> names;
    for (const rt::Str& f : families)
        names.emplace_back(f.view());
    for (const char* wanted : {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"})
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_FALSE(names[i].empty());
        EXPECT_NE(names[i][0], '.');
        if (i > 0) {
            EXPECT_LT(names[i - 1], names[i]) << "sorted and without repeats";
        }
    }
}

TEST_F(Desktop, FontMetricsAreTheDesignValuesScaledToTheSize) {
    // DejaVu Sans has 2048 units per em: at 20.48 every design unit is 0.01.
    rt::List<double> m = ui::ui_font_metrics(20.48, 0, false, std::nullopt);
    ASSERT_EQ(m.size(), 5);
    const double expected[5] = {19.01, 4.83, 0.0, 14.93, 11.20};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(m[i], expected[i], 0.05) << "metric " << i;

    // The face that renders "H" answers: an unknown family gives the fallback's values.
    rt::List<double> fallback = ui::ui_font_metrics(20.48, 0, false, "No Such Family"_s);
    ASSERT_EQ(fallback.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(fallback[i], expected[i], 0.05);

    rt::List<double> mono = ui::ui_font_metrics(12, 3, false, "DejaVu Sans Mono"_s);
    ASSERT_EQ(mono.size(), 5);
    EXPECT_GT(mono[0], 0);
    EXPECT_GT(mono[3], mono[4]) << "capitals are taller than the x-height";
    EXPECT_EQ(ui::ui_font_metrics(12, 99, true, std::nullopt).size(), 5) << "weight index clamped";
}

TEST_F(Desktop, FontMetricsOfAnUnusableSizeAreEmpty) {
    for (double size :
         {0.0, -3.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(ui::ui_font_metrics(size, 0, false, std::nullopt).empty()) << size;
}

// ---- pictures ----

TEST_F(Desktop, ImageSizeAndPixelsOfAPng) {
    rt::Str quad(testRoot() + "/ui/data/quad.png");
    rt::List<int64_t> size = ui::ui_image_size(quad);
    ASSERT_EQ(size.size(), 2);
    EXPECT_EQ(size[0], 4);
    EXPECT_EQ(size[1], 2);
    rt::List<int64_t> px = ui::ui_image_pixels(quad);
    const int64_t expected[8] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFF80,
                                 0x000000FF, 0x808080FF, 0x00000000, 0xFFFF00FF};
    ASSERT_EQ(px.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(px[i], expected[i]) << "pixel " << i;
}

TEST_F(Desktop, ImagesThatCantBeDecodedGiveEmptyLists) {
    for (const std::string& p :
         {testRoot() + "/support/fonts.conf", testRoot() + "/ui/data/missing.png", testRoot() + "/ui/data"}) {
        EXPECT_TRUE(ui::ui_image_size(rt::Str(p)).empty()) << p;
        EXPECT_TRUE(ui::ui_image_pixels(rt::Str(p)).empty()) << p;
    }
}

// ---- clipboard and appearance ----

TEST_F(Desktop, ScriptedClipboardRoundTrip) {
    setenv("ROVIR_SCRIPT", "1", 1);
    // A thread starts with no scripted text.
    std::optional<rt::Str> fresh = "x"_s;
    std::thread([&] { fresh = ui::ui_clipboard_get_text(ui::Clipboard{ui::ClipboardKind::Shared}); }).join();
    EXPECT_EQ(fresh, std::nullopt);

    EXPECT_TRUE(ui::ui_clipboard_set_text("abc"_s));
    EXPECT_EQ(ui::ui_clipboard_get_text(ui::Clipboard{ui::ClipboardKind::Shared}), std::optional("abc"_s));
    // While scripted, an editor's system handle pastes the same text, and its copies are read back.
    ui::Clipboard system{ui::ClipboardKind::System};
    EXPECT_EQ(ui::ui_clipboard_get_text(system), std::optional("abc"_s));
    EXPECT_TRUE(ui::ui_clipboard_put_text(system, "from editor"_s));
    EXPECT_EQ(ui::ui_clipboard_get_text(ui::Clipboard{ui::ClipboardKind::Shared}),
              std::optional("from editor"_s));

    ui::ui_clipboard_script_store("stored"_s);
    EXPECT_EQ(ui::ui_clipboard_get_text(ui::Clipboard{ui::ClipboardKind::Shared}), std::optional("stored"_s));
    // An in-process handle keeps its own text.
    ui::Clipboard own{ui::ClipboardKind::Memory, "mine"_s};
    EXPECT_EQ(ui::ui_clipboard_get_text(own), std::optional("mine"_s));

    EXPECT_EQ(ui::ui_desktop_prefers_dark(), std::nullopt) << "a script sets the appearance itself";
}

// The desktop setting is read in a child process each time: GLib keeps the schemas it found.
TEST_F(Desktop, DesktopColourSchemeIsReadSafely) {
    std::string empty = (dir_ / "no-schemas").string();
    std::filesystem::create_directories(empty);
    // No schema at all: no answer, and the process goes on.
    EXPECT_EXIT(
        {
            setenv("GSETTINGS_SCHEMA_DIR", empty.c_str(), 1);
            setenv("XDG_DATA_DIRS", empty.c_str(), 1);
            std::exit(ui::ui_desktop_prefers_dark() == std::nullopt ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Settings nobody changed: the default scheme is not dark (or the schema is not installed).
    EXPECT_EXIT(
        {
            setenv("GSETTINGS_BACKEND", "memory", 1);
            std::optional<bool> dark = ui::ui_desktop_prefers_dark();
            std::exit(dark != std::optional<bool>(true) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- PDF ----

// Checks the file layout of a PDF and returns its decompressed streams in file order.
std::vector<std::string> checkPdf(const std::string& pdf) {
    std::vector<std::string> streams;
    EXPECT_EQ(pdf.rfind("%PDF-1.7\n", 0), 0u);
    EXPECT_TRUE(pdf.size() > 6 && pdf.substr(pdf.size() - 6) == "%%EOF\n");
    size_t sx = pdf.rfind("startxref\n");
    EXPECT_NE(sx, std::string::npos);
    if (sx == std::string::npos) return streams;
    size_t xref = std::stoul(pdf.substr(sx + 10));
    EXPECT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
    std::istringstream table(pdf.substr(xref + 5));
    size_t first = 0, count = 0;
    table >> first >> count;
    EXPECT_EQ(first, 0u);
    EXPECT_GE(count, 6u);
    table.get();
    std::string line;
    std::getline(table, line);
    EXPECT_EQ(line, "0000000000 65535 f ");
    for (size_t n = 1; n < count; ++n) {
        std::getline(table, line);
        EXPECT_EQ(line.size(), 19u);
        size_t at = std::stoul(line.substr(0, 10));
        std::string head = std::to_string(n) + " 0 obj\n";
        EXPECT_EQ(pdf.compare(at, head.size(), head), 0) << "object " << n << " at " << at;
    }
    std::getline(table, line);
    EXPECT_EQ(line, "trailer");
    std::string trailer = pdf.substr(xref);
    EXPECT_NE(trailer.find("/Size " + std::to_string(count)), std::string::npos);
    EXPECT_NE(trailer.find("/Root 2 0 R /Info 4 0 R"), std::string::npos);
    EXPECT_NE(pdf.find("2 0 obj\n<< /Type /Catalog /Pages 3 0 R >>"), std::string::npos);

    for (size_t at = pdf.find("/Length "); at != std::string::npos; at = pdf.find("/Length ", at + 1)) {
        size_t length = std::stoul(pdf.substr(at + 8));
        size_t start = pdf.find(">>\nstream\n", at);
        EXPECT_NE(start, std::string::npos);
        start += 10;
        EXPECT_EQ(pdf.compare(start + length, 10, "\nendstream"), 0);
        std::optional<rt::Bytes> raw = rt::decompress(rt::Bytes::of(pdf.substr(start, length)), "zlib"_s);
        EXPECT_TRUE(raw.has_value());
        streams.emplace_back(raw ? std::string(raw->view()) : std::string());
    }
    return streams;
}

TEST_F(Desktop, PdfPageIsWrittenInTheLightAppearance) {
    ui::svc::ui_set_dark(true);
    int calls = 0;
    double gotW = 0, gotH = 0;
    bool darkInside = true;
    rt::Str file = path("page.pdf");
    bool ok = ui::ui_pdf_write(file, "Plan é"_s, 595, 842, support::drawing([&](double w, double h) {
        ++calls;
        gotW = w;
        gotH = h;
        darkInside = ui::ui_is_dark();
        ui::ui_canvas_fill_rect(10, 20, 100, 50, ui::CanvasColor::rgb(255, 0, 0), 0);
        ui::ui_canvas_line(0, 0, w, h, ui::CanvasColor::rgba(0, 0, 255, 0.5), 2);
        ui::ui_canvas_text("Hi"_s, 50, 400, 24, ui::CanvasColor::rgb(0, 0, 0), 0, 0, 0,
                           ui::CanvasColor::rgb(0, 0, 0), 0, false, std::nullopt, true, 0);
        ui::ui_canvas_image(rt::Str(testRoot() + "/ui/data/quad.png"), 300, 300, 40, 20, 1);
    }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(gotW, 595);
    EXPECT_EQ(gotH, 842);
    EXPECT_FALSE(darkInside);
    EXPECT_TRUE(ui::ui_is_dark()) << "the appearance is restored";

    std::string pdf = readFile(std::string(file.view()));
    std::vector<std::string> streams = checkPdf(pdf);
    EXPECT_NE(pdf.find("/MediaBox [0 0 595 842]"), std::string::npos);
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
    // The title as UTF-16BE: "Plan é".
    EXPECT_NE(pdf.find("/Title <FEFF0050006C0061006E002000E9>"), std::string::npos);
    EXPECT_NE(pdf.find("/Subtype /Image /Width 4 /Height 2"), std::string::npos);
    EXPECT_NE(pdf.find("/SMask"), std::string::npos) << "the image's alpha travels as a soft mask";

    std::string content;
    for (const std::string& s : streams)
        if (s.rfind("1 0 0 -1 0 842 cm", 0) == 0) content = s;
    ASSERT_FALSE(content.empty());
    EXPECT_NE(content.find("1 0 0 rg\n10 20 m\n"), std::string::npos) << content;
    EXPECT_NE(content.find("0 0 1 RG\n0 0 m\n595 842 l\nS"), std::string::npos);
    EXPECT_NE(content.find("/G1 gs"), std::string::npos) << "half-transparent line";
    EXPECT_NE(content.find("/I0 Do"), std::string::npos);
    EXPECT_NE(content.find("BT\n0 Tr\n0 0 0 rg\n/F0 1 Tf\n"), std::string::npos)
        << "the text is shown as glyphs";
    EXPECT_NE(pdf.find("/FontFile2"), std::string::npos) << "in an embedded font";
    // The image's colour stream: red, green, blue, white / black, grey, black, yellow.
    bool pixels = false;
    for (const std::string& s : streams)
        pixels =
            pixels ||
            s == std::string("\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF\0\0\0\x80\x80\x80\0\0\0\xFF\xFF\0", 24);
    EXPECT_TRUE(pixels);
}

TEST_F(Desktop, PdfLayersBecomeGroupsOrClips) {
    using C = ui::CanvasCommand;
    ui::CanvasPath box;
    box.push(ui::PathElement::move(0, 0));
    box.push(ui::PathElement::line(10, 0));
    box.push(ui::PathElement::line(10, 10));
    box.push(ui::PathElement::close());
    rt::List<ui::CanvasCommand> commands;
    commands.push(C{C::PushLayer{box, {}, 0.5f, 0, ui::kBlendMultiply}});
    commands.push(C{C::Fill{box, {}, ui::Rgba8{0, 255, 0, 255}, 0}});
    commands.push(C{C::PushLayer{box, {}, 1.0f, 1, ui::kBlendNormal}});
    commands.push(C{C::Fill{box, {}, ui::Rgba8{0, 0, 255, 255}, 0}});
    commands.push(C{C::PopLayer{}});
    commands.push(C{C::PopLayer{}});
    commands.push(C{C::PopLayer{}}); // unbalanced: ignored
    rt::List<ui::CanvasPage> pages;
    pages.push(ui::CanvasPage{commands, 100, 50});
    rt::Bytes doc = ui::ui_pdf_document("t"_s, pages);
    std::string pdf(doc.view());
    std::vector<std::string> streams = checkPdf(pdf);
    EXPECT_NE(pdf.find("/Group << /Type /Group /S /Transparency /I false /K false >>"), std::string::npos);
    EXPECT_NE(pdf.find("<< /Type /ExtGState /ca 0.5 /CA 0.5 /BM /Multiply >>"), std::string::npos);
    ASSERT_EQ(streams.size(), 2u);
    // The group's content: a fill and a plain clip layer inside it.
    EXPECT_NE(streams[0].find("0 1 0 rg"), std::string::npos);
    EXPECT_NE(streams[0].find("q\n0 0 m\n10 0 l\n10 10 l\nh\nW* n\n"), std::string::npos) << streams[0];
    EXPECT_NE(streams[1].find("W n\n/G1 gs\n/X0 Do\nQ"), std::string::npos) << streams[1];
}

TEST_F(Desktop, PdfGradientsBecomeShadings) {
    ui::CanvasRecording rec = ui::ui_canvas_record(
        [](double, double) {
            rt::List<ui::CanvasColor> colours;
            colours.push(ui::CanvasColor::rgb(255, 0, 0));
            colours.push(ui::CanvasColor::rgb(0, 255, 0));
            colours.push(ui::CanvasColor::rgb(0, 0, 255));
            rt::List<double> at;
            at.push(0);
            at.push(0.5);
            at.push(1);
            ui::ui_canvas_add_rect(0, 0, 50, 50, 0);
            ui::ui_canvas_fill_linear_gradient(0, 0, 50, 0, colours, at, false);
            ui::ui_canvas_add_circle(25, 25, 10);
            ui::ui_canvas_fill_radial_gradient(25, 25, 10, colours, at, false);
        },
        100, 100, false);
    using C = ui::CanvasCommand;
    ui::CanvasPath line;
    line.push(ui::PathElement::move(0, 0));
    line.push(ui::PathElement::line(100, 0));
    ui::GradientBrush brush;
    brush.stops.push(ui::GradientStop{0.25f, ui::Rgba8{0, 0, 0, 255}});
    brush.x1 = 100;
    rec.commands.push(C{C::StrokeGradient{ui::StrokeStyle{}, line, brush, {}, {}}});
    rt::List<ui::CanvasPage> pages;
    pages.push(ui::CanvasPage{rec.commands, 100, 100});
    std::string pdf(ui::ui_pdf_document("g"_s, pages).view());
    std::vector<std::string> streams = checkPdf(pdf);
    EXPECT_NE(pdf.find("<< /ShadingType 2 /Coords [0 0 50 0] /ColorSpace /DeviceRGB /Function "),
              std::string::npos)
        << pdf;
    EXPECT_NE(pdf.find("<< /FunctionType 3 /Domain [0 1] /Functions ["), std::string::npos);
    EXPECT_NE(pdf.find("<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 1 0] /N 1 >>"),
              std::string::npos);
    EXPECT_NE(pdf.find("/Bounds [0.5] /Encode [0 1 0 1]"), std::string::npos);
    EXPECT_NE(pdf.find("<< /ShadingType 3"), std::string::npos);
    // One stop: a flat colour over the whole brush.
    EXPECT_NE(pdf.find("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [0 0 0] /N 1 >>"),
              std::string::npos);
    EXPECT_NE(pdf.find(" 0 R /Matrix [1 0 0 -1 0 100] >>"), std::string::npos)
        << "a pattern in the page's space";
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_NE(streams[0].find("W n\n1 0 0 1 0 0 cm\n/S0 sh\nQ"), std::string::npos) << streams[0];
    EXPECT_NE(streams[0].find("/Pattern CS /P0 SCN\n0 0 m\n100 0 l\nS"), std::string::npos);
}

TEST_F(Desktop, PdfWriteRefusesBadSizesWithoutDrawing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double sizes[][2] = {
        {0.5, 100}, {100, 0.5}, {14400.5, 100}, {100, 14400.5},
        {nan, 100}, {100, nan}, {-1, 100},      {std::numeric_limits<double>::infinity(), 100}};
    for (const auto& s : sizes) {
        int calls = 0;
        EXPECT_FALSE(ui::ui_pdf_write(path("bad.pdf"), "t"_s, s[0], s[1], support::drawing([&](double, double) { ++calls; })));
        EXPECT_EQ(calls, 0);
        EXPECT_FALSE(std::filesystem::exists(dir_ / "bad.pdf"));
    }
    EXPECT_TRUE(ui::ui_pdf_write(path("edge.pdf"), "t"_s, 14400, 1, [](double, double) {}));
    checkPdf(readFile((dir_ / "edge.pdf").string()));
}

TEST_F(Desktop, FailedPdfWriteLeavesNoDamagedFile) {
    rt_set_last_error(rt::Str("earlier failure").release());
    // A folder that does not exist.
    EXPECT_FALSE(ui::ui_pdf_write(path("missing/page.pdf"), "t"_s, 100, 100, [](double, double) {}));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
    // A folder where the file should go: it stays, and no partial file is left beside it.
    std::filesystem::create_directories(dir_ / "taken.pdf" / "inside");
    EXPECT_FALSE(ui::ui_pdf_write(path("taken.pdf"), "t"_s, 100, 100, [](double, double) {}));
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "taken.pdf" / "inside"));
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(rt::lastError(), "earlier failure"_s) << "failures are reported by the result only";

    // A good write replaces an older file whole.
    std::ofstream(dir_ / "old.pdf") << "old";
    EXPECT_TRUE(ui::ui_pdf_write(path("old.pdf"), "t"_s, 100, 100, [](double, double) {}));
    checkPdf(readFile((dir_ / "old.pdf").string()));
    EXPECT_EQ(rt::lastError(), "earlier failure"_s);
    rt::clearLastError();
}

} // namespace
