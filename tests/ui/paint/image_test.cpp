// Pictures: decoding the fixture files of every format, JPEG orientation, damaged and oversized
// files, the image cache, pixel images, drawing images, and picture export to PNG and JPEG.
#include "ui/paint/canvas.hpp"
#include "ui/paint/picture.hpp"
#include "ui/linux/render_cairo.hpp"
#include "ui/paint/render.hpp"
#include "support/closures.hpp"

#include <gtest/gtest.h>

#include <cairo.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace rt::literals;
using ui::Rgba8;

namespace {

std::string dataDir() {
    const char* root = std::getenv("ZED_TEST_DATA");
    std::string dir = root ? root : std::string(__FILE__).substr(0, std::string(__FILE__).rfind("/ui/"));
    return dir + "/ui/data";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A fresh folder for one test's files, removed with everything in it afterwards.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/zed_image_test_XXXXXX";
        path_ = ::mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        if (DIR* d = ::opendir(path_.c_str())) {
            while (dirent* e = ::readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
            ::closedir(d);
        }
        return out;
    }

private:
    std::string path_;
};

struct Pixels {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    Rgba8 at(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

Pixels pixelsOf(const ui::DecodedImage& img) {
    return {ui::ui_image_rgba(img), int(img.width), int(img.height)};
}

bool near(Rgba8 a, Rgba8 b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}

std::string str(Rgba8 c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

constexpr Rgba8 R{255, 0, 0, 255}, G{0, 255, 0, 255}, B{0, 0, 255, 255}, W{255, 255, 255, 255},
    K{0, 0, 0, 255}, Clear{0, 0, 0, 0};

using Draw = std::function<void(double, double)>;
ui::DrawingClosure closureOf(const Draw& draw) {
    return support::drawing(draw);
}

// A JPEG of 48 x 32 with red, green, blue and white quadrants and the given EXIF orientation.
std::string quadrantJpeg(int orientation) {
    std::vector<uint8_t> rgba(48 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            Rgba8 c = y < 16 ? (x < 24 ? R : G) : (x < 24 ? B : W);
            uint8_t* p = &rgba[(size_t(y) * 48 + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    std::FILE* f = std::tmpfile();
    EXPECT_TRUE(ui::ui_jpeg_write(f, 48, 32, rgba.data(), 95));
    std::fflush(f);
    long size = std::ftell(f);
    std::rewind(f);
    std::string jpeg(size_t(size), '\0');
    EXPECT_EQ(std::fread(jpeg.data(), 1, jpeg.size(), f), jpeg.size());
    std::fclose(f);
    if (orientation == 0) return jpeg;
    // APP1: "Exif\0\0", a little-endian TIFF header, one IFD entry: tag 274, SHORT, 1, value.
    std::string exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
    exif += char(orientation);
    exif += std::string(3, '\0');
    exif += std::string(4, '\0');
    std::string app1 = "\xFF\xE1";
    app1 += char((exif.size() + 2) >> 8);
    app1 += char((exif.size() + 2) & 0xFF);
    app1 += exif;
    return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

} // namespace

TEST(ImageDecode, FixturesOfEveryFormat) {
    struct Case {
        const char* file;
        int width, height;
        std::vector<std::vector<Rgba8>> rows;
        int tol;
    };
    Rgba8 halfWhite{255, 255, 255, 128}, grey{128, 128, 128, 255};
    std::vector<Case> cases = {
        {"quad.png", 4, 2, {{R, G, B, halfWhite}, {K, grey, Clear, {255, 255, 0, 255}}}, 1},
        {"palette.png", 3, 1, {{R, Clear, B}}, 0},
        {"quad.bmp", 4, 2, {{R, G, B, W}, {K, grey, K, {255, 255, 0, 255}}}, 0},
        {"palette.bmp", 4, 2, {{R, G, B, W}, {W, B, G, R}}, 0},
        {"quad.tif", 4, 2, {{R, G, B, halfWhite}, {K, grey, Clear, {255, 255, 0, 255}}}, 1},
        {"rotated.tif", 2, 3, {{W, R}, {K, G}, {grey, B}}, 0},
        {"frame.gif", 4, 2, {{R, G, B, Clear}, {Clear, B, G, R}}, 0},
    };
    for (const Case& c : cases) {
        ui::DecodedImage img = ui::ui_image_load(dataDir() + "/" + c.file);
        ASSERT_TRUE(img.surface) << c.file;
        EXPECT_EQ(img.width, c.width) << c.file;
        EXPECT_EQ(img.height, c.height) << c.file;
        Pixels px = pixelsOf(img);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_TRUE(near(px.at(x, y), c.rows[size_t(y)][size_t(x)], c.tol))
                    << c.file << " at " << x << "," << y << ": " << str(px.at(x, y));
    }
    ui::DecodedImage ramp = ui::ui_image_load(dataDir() + "/grey16_interlaced.png");
    ASSERT_TRUE(ramp.surface);
    Pixels px = pixelsOf(ramp);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t g = uint8_t(x * 32);
            EXPECT_EQ(px.at(x, y), (Rgba8{g, g, g, 255})) << x << "," << y;
        }
}

TEST(ImageDecode, JpegOrientationTurnsAndFlips) {
    struct Case {
        int orientation;
        Rgba8 tl, tr, bl, br;
    };
    std::vector<Case> cases = {
        {0, R, G, B, W}, {1, R, G, B, W}, {2, G, R, W, B}, {3, W, B, G, R}, {4, B, W, R, G},
        {5, R, B, G, W}, {6, B, R, W, G}, {7, W, G, B, R}, {8, G, W, R, B}, {9, R, G, B, W},
    };
    for (const Case& c : cases) {
        ui::DecodedImage img = ui::ui_image_decode(quadrantJpeg(c.orientation));
        ASSERT_TRUE(img.surface) << c.orientation;
        bool turned = c.orientation >= 5 && c.orientation <= 8;
        EXPECT_EQ(img.width, turned ? 32 : 48) << c.orientation;
        EXPECT_EQ(img.height, turned ? 48 : 32) << c.orientation;
        Pixels px = pixelsOf(img);
        int w = px.width, h = px.height;
        EXPECT_TRUE(near(px.at(2, 2), c.tl, 12)) << c.orientation << " tl " << str(px.at(2, 2));
        EXPECT_TRUE(near(px.at(w - 3, 2), c.tr, 12)) << c.orientation << " tr " << str(px.at(w - 3, 2));
        EXPECT_TRUE(near(px.at(2, h - 3), c.bl, 12)) << c.orientation << " bl " << str(px.at(2, h - 3));
        EXPECT_TRUE(near(px.at(w - 3, h - 3), c.br, 12))
            << c.orientation << " br " << str(px.at(w - 3, h - 3));
    }
}

TEST(ImageDecode, DamagedFilesGiveNoImageAndNeverCrash) {
    std::vector<std::string> files;
    for (const char* f : {"quad.png", "palette.png", "grey16_interlaced.png", "quad.bmp", "palette.bmp",
                          "quad.tif", "rotated.tif", "frame.gif"})
        files.push_back(readFile(dataDir() + "/" + f));
    files.push_back(quadrantJpeg(6));
    for (const std::string& whole : files) {
        // Every cut-short prefix, and the whole file with bytes spoiled at several places.
        for (size_t n = 0; n < whole.size(); n += (n < 64 ? 1 : 7))
            (void)ui::ui_image_decode(whole.substr(0, n));
        for (size_t i = 0; i < whole.size(); i += 5) {
            std::string spoiled = whole;
            spoiled[i] = char(spoiled[i] ^ 0xA5);
            (void)ui::ui_image_decode(spoiled);
        }
    }
    EXPECT_FALSE(ui::ui_image_decode("").surface);
    EXPECT_FALSE(ui::ui_image_decode("not a picture at all").surface);
    EXPECT_FALSE(ui::ui_image_load(dataDir() + "/no_such_file.png").surface);
    EXPECT_FALSE(ui::ui_image_load(dataDir()).surface); // a folder
}

TEST(ImageDecode, AFileThatCannotBeDecodedWritesOneRenderLineUnderTheDebugVariable) {
    TempDir dir;
    writeFile(dir / "bad.png", std::string("\x89PNG\r\n\x1a\n garbage"));
    setenv("ROVIR_DEBUG_RENDER", "1", 1);
    testing::internal::CaptureStderr();
    ui::DecodedImage img = ui::ui_image_load(dir / "bad.png");
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("ROVIR_DEBUG_RENDER");
    EXPECT_FALSE(img.surface);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("render: the image file \"" + (dir / "bad.png") + "\": ", 0), 0u) << err;
    testing::internal::CaptureStderr();
    (void)ui::ui_image_load(dir / "bad.png");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ImageDecode, SizesFromHeadersAreCheckedBeforeAllocating) {
    // A PNG header claiming 100000 x 100000 pixels, with a correct checksum.
    std::string png = readFile(dataDir() + "/quad.png");
    auto put32 = [](std::string& s, size_t at, uint32_t v, bool big) {
        for (int i = 0; i < 4; ++i)
            s[at + size_t(i)] = char(big ? (v >> (24 - 8 * i)) & 0xFF : (v >> (8 * i)) & 0xFF);
    };
    put32(png, 16, 100000, true);
    put32(png, 20, 100000, true);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    put32(png, 29, uint32_t(crc), true);
    EXPECT_FALSE(ui::ui_image_decode(png).surface);

    std::string bmp = readFile(dataDir() + "/quad.bmp");
    put32(bmp, 18, 1000000, false);
    put32(bmp, 22, 1000000, false);
    EXPECT_FALSE(ui::ui_image_decode(bmp).surface);

    std::string gif = readFile(dataDir() + "/frame.gif");
    gif[6] = gif[7] = gif[8] = gif[9] = char(0xFF);
    EXPECT_FALSE(ui::ui_image_decode(gif).surface);

    // The TIFF's width entry (tag 256, a SHORT) set to 65535 and its height to 65535.
    std::string tif = readFile(dataDir() + "/quad.tif");
    for (size_t i = 8; i + 12 <= tif.size(); i += 2)
        if ((uint8_t(tif[i]) == 0x00 || uint8_t(tif[i]) == 0x01) && uint8_t(tif[i + 1]) == 0x01 &&
            uint8_t(tif[i + 2]) == 3 && tif[i + 3] == 0 && uint8_t(tif[i + 4]) == 1) {
            tif[i + 8] = tif[i + 9] = char(0xFF);
        }
    EXPECT_FALSE(ui::ui_image_decode(tif).surface);
}

TEST(ImageCache, RemembersFailuresUntilTheFileChanges) {
    ui::ui_canvas_caches_clear();
    ui::ui_image_ensure_decoder();
    TempDir dir;
    std::string path = dir / "late.png";
    writeFile(path, "broken");
    EXPECT_FALSE(ui::ui_image_cached(rt::Str(path)));
    writeFile(path, readFile(dataDir() + "/quad.png"));
    // Same second, maybe the same time stamp: make the new write time certain.
    struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    auto first = ui::ui_image_cached(rt::Str(path));
    ASSERT_TRUE(first);
    auto again = ui::ui_image_cached(rt::Str(path));
    ASSERT_TRUE(again);
    EXPECT_EQ(first->identity(), again->identity());
    EXPECT_EQ(ui::ui_image_cache().totalBytes, 4u * 2 * 4);
    ui::ui_canvas_caches_clear();
    EXPECT_EQ(ui::ui_image_cache().totalBytes, 0u);
}

TEST(ImageCanvas, ImagesAndPixelListsBecomeSharedDrawImageCommands) {
    ui::ui_canvas_caches_clear();
    std::string quad = dataDir() + "/quad.png";
    EXPECT_FALSE(ui::ui_canvas_image(rt::Str(quad), 0, 0, 1, 1, 1)); // no canvas: false, but cached
    rt::List<int64_t> pixels;
    for (int i = 0; i < 4; ++i)
        pixels.push(int64_t(0xFF000080)); // half-transparent red
    std::vector<bool> results;
    Draw draw = [&](double, double) {
        results.push_back(ui::ui_canvas_image(rt::Str(quad), 10, 20, 40, 10, 2));
        results.push_back(ui::ui_canvas_image(rt::Str(dataDir() + "/missing.png"), 0, 0, 1, 1, 1));
        results.push_back(ui::ui_canvas_pixels(pixels, 2, 2, 0, 0, 100, 100, 0.5));
        results.push_back(ui::ui_canvas_pixels(pixels, 2, 2, 0, 0, 100, 100, 0.5));
        results.push_back(ui::ui_canvas_pixels(pixels, 8193, 1, 0, 0, 1, 1, 1));
        results.push_back(ui::ui_canvas_pixels(pixels, 5, 1, 0, 0, 1, 1, 1)); // one short
    };
    auto rec = ui::ui_canvas_record(closureOf(draw), 100, 100, false);
    EXPECT_EQ(results, (std::vector<bool>{true, false, true, true, false, false}));
    ASSERT_EQ(rec.commands.size(), 3);
    EXPECT_EQ(rec.images, 3u);
    const auto& file = std::get<ui::CanvasCommand::DrawImage>(rec.commands[0].payload);
    EXPECT_EQ(file.transform, (ui::Affine2D{10, 0, 0, 5, 10, 20})); // 4 x 2 pixels stretched to 40 x 10
    EXPECT_EQ(file.opacity, 1.0f);
    const auto& a = std::get<ui::CanvasCommand::DrawImage>(rec.commands[1].payload);
    const auto& b = std::get<ui::CanvasCommand::DrawImage>(rec.commands[2].payload);
    EXPECT_EQ(a.image.identity(), b.image.identity()); // converted once

    rt::Bytes out = ui::ui_render_to_rgba(rt::List<ui::CanvasCommand>{rec.commands[1]}, 4, 4, std::nullopt);
    const auto* p = reinterpret_cast<const uint8_t*>(out.view().data());
    EXPECT_TRUE(near(Rgba8{p[0], p[1], p[2], p[3]}, Rgba8{255, 0, 0, 64}, 2)) << int(p[3]);

    // A pixel list whose content changes drops its old picture.
    uint64_t before = ui::ui_image_cache().entries.size();
    Draw redraw = [&](double, double) {
        pixels.set(0, int64_t(0x00FF00FF));
        ui::ui_canvas_pixels(pixels, 2, 2, 0, 0, 1, 1, 1);
    };
    ui::ui_canvas_record(closureOf(redraw), 10, 10, false);
    EXPECT_EQ(ui::ui_image_cache().entries.size(), int64_t(before));
}

TEST(ImageRender, ImagesAreStretchedAndTheirBitmapsShared) {
    std::string px(16, '\0');
    const uint8_t bytes[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::memcpy(px.data(), bytes, 16);
    auto img = ui::ui_image_from_rgba(2, 2, rt::Bytes::of(px));
    auto twin = ui::ui_image_from_rgba(2, 2, rt::Bytes::of(px));
    ASSERT_TRUE(img && twin);
    EXPECT_FALSE(ui::ui_image_from_rgba(0, 2, rt::Bytes::of(px)));
    EXPECT_FALSE(ui::ui_image_from_rgba(3, 2, rt::Bytes::of(px))); // too short
    auto draw = [](const ui::ImageRef& i, double x) {
        return ui::CanvasCommand{ui::CanvasCommand::DrawImage{
            i, ui::affineThen(ui::Affine2D::scale(20, 20), ui::Affine2D::translation(x, 0)), 1}};
    };
    rt::List<ui::CanvasCommand> list{draw(*img, 0), draw(*img, 50), draw(*twin, 100)};

    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 150, 40);
    cairo_t* cr = cairo_create(s);
    ui::RenderCache cache;
    ui::ui_paint_commands(list, cr, cache);
    EXPECT_EQ(cache.imageCount(), 2u);
    cairo_destroy(cr);
    cairo_surface_destroy(s);

    rt::Bytes out = ui::ui_render_to_rgba(list, 150, 40, std::nullopt);
    auto at = [&](int x, int y) {
        const auto* p = reinterpret_cast<const uint8_t*>(out.view().data()) + (size_t(y) * 150 + x) * 4;
        return Rgba8{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(near(at(5, 5), R, 2)) << str(at(5, 5));
    EXPECT_TRUE(near(at(35, 5), G, 2)) << str(at(35, 5));
    EXPECT_TRUE(near(at(55, 35), B, 2)) << str(at(55, 35));
    EXPECT_TRUE(near(at(135, 35), W, 2)) << str(at(135, 35));
    EXPECT_EQ(at(45, 20), Clear);
}

TEST(PictureExport, FileKindsSizesAndBackgrounds) {
    EXPECT_EQ(ui::ui_picture_kind("a.PNG"_s), ui::PictureKind::Png);
    EXPECT_EQ(ui::ui_picture_kind("a.JPG"_s), ui::PictureKind::Jpeg);
    EXPECT_EQ(ui::ui_picture_kind("a.Jpeg"_s), ui::PictureKind::Jpeg);
    EXPECT_EQ(ui::ui_picture_kind("a.jpe"_s), ui::PictureKind::Png);
    EXPECT_EQ(ui::ui_picture_kind("a.gif"_s), ui::PictureKind::Png);
    EXPECT_EQ(ui::ui_picture_kind("noext"_s), ui::PictureKind::Png);
    EXPECT_EQ(ui::ui_picture_pixels(100, 2.5), 250);
    EXPECT_EQ(ui::ui_picture_pixels(0.3, 1), 0);
    EXPECT_EQ(ui::ui_picture_pixels(0.5, 1), 1);
    EXPECT_EQ(ui::ui_picture_pixels(16384, 1), 16384);
    EXPECT_EQ(ui::ui_picture_pixels(16385, 1), 0);
    EXPECT_EQ(ui::ui_picture_pixels(10, 0), 0);
    EXPECT_EQ(ui::ui_picture_pixels(10, -1), 0);
    EXPECT_EQ(ui::ui_picture_pixels(10, NAN), 0);

    TempDir dir;
    int runs = 0;
    Draw draw = [&](double w, double h) {
        ++runs;
        EXPECT_EQ(w, 20); // points, not pixels
        EXPECT_EQ(h, 10);
        ui::ui_canvas_fill_rect(0, 0, 10, 10, ui::CanvasColor::rgba(255, 0, 0, 0.5), 0);
        ui::ui_canvas_new_page(5, 5); // pages are off: no effect
        ui::ui_canvas_fill_rect(10, 0, 5, 5, ui::CanvasColor::rgb(0, 0, 255), 0);
    };
    ASSERT_TRUE(ui::ui_image_write(rt::Str(dir / "out.png"), 20, 10, 2, closureOf(draw)));
    ASSERT_TRUE(ui::ui_image_write(rt::Str(dir / "out.JPG"), 20, 10, 2, closureOf(draw)));
    EXPECT_FALSE(ui::ui_image_write(rt::Str(dir / "bad.png"), 20, 10, 0, closureOf(draw)));
    EXPECT_FALSE(ui::ui_image_write(rt::Str(dir / "bad.png"), 0.3, 10, 1, closureOf(draw)));
    EXPECT_EQ(runs, 2); // refused sizes never run the closure

    Pixels png = pixelsOf(ui::ui_image_load(dir / "out.png"));
    ASSERT_EQ(png.width, 40);
    ASSERT_EQ(png.height, 20);
    EXPECT_TRUE(near(png.at(5, 5), (Rgba8{255, 0, 0, 128}), 1)) << str(png.at(5, 5)); // straight alpha
    EXPECT_TRUE(near(png.at(25, 5), B, 0));
    EXPECT_EQ(png.at(35, 15), Clear);

    Pixels jpg = pixelsOf(ui::ui_image_load(dir / "out.JPG"));
    ASSERT_EQ(jpg.width, 40);
    EXPECT_TRUE(near(jpg.at(5, 5), (Rgba8{255, 127, 127, 255}), 10)) << str(jpg.at(5, 5));
    EXPECT_TRUE(near(jpg.at(35, 15), W, 6)) << str(jpg.at(35, 15)); // white where nothing was drawn
    EXPECT_EQ(readFile(dir / "out.JPG").substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(readFile(dir / "out.png").substr(1, 3), "PNG");
}

TEST(PictureExport, LargestSideIsAccepted) {
    TempDir dir;
    EXPECT_TRUE(ui::ui_image_write(rt::Str(dir / "wide.png"), 16384, 1, 1, closureOf([](double, double) {})));
    EXPECT_FALSE(
        ui::ui_image_write(rt::Str(dir / "wider.png"), 16385, 1, 1, closureOf([](double, double) {})));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"wide.png"}));
}

TEST(PictureExport, AFailedWriteLeavesNoDamagedFileAndKeepsTheLastGoodOne) {
    TempDir dir;
    Draw red = [](double w, double h) {
        ui::ui_canvas_fill_rect(0, 0, w, h, ui::CanvasColor::rgb(255, 0, 0), 0);
    };
    Draw blue = [](double w, double h) {
        ui::ui_canvas_fill_rect(0, 0, w, h, ui::CanvasColor::rgb(0, 0, 255), 0);
    };
    ASSERT_TRUE(ui::ui_image_write(rt::Str(dir / "plan.png"), 4, 4, 1, closureOf(red)));
    std::string good = readFile(dir / "plan.png");

    // The pixels are short: nothing is touched.
    EXPECT_FALSE(ui::ui_image_encode(dir / "plan.png", 4, 4, rt::Bytes::of("short")));
    EXPECT_EQ(readFile(dir / "plan.png"), good);

    // The file cannot be put in place (a folder of that name is in the way): the half-made
    // file is removed and the folder is untouched.
    ::mkdir((dir / "taken.png").c_str(), 0755);
    writeFile(dir / "taken.png/keep", "x");
    EXPECT_FALSE(ui::ui_image_write(rt::Str(dir / "taken.png"), 4, 4, 1, closureOf(blue)));
    EXPECT_EQ(readFile(dir / "taken.png/keep"), "x");

    // A folder that does not exist.
    EXPECT_FALSE(ui::ui_image_write(rt::Str(dir / "missing/plan.png"), 4, 4, 1, closureOf(blue)));

    // A later successful export replaces the file whole.
    ASSERT_TRUE(ui::ui_image_write(rt::Str(dir / "plan.png"), 4, 4, 1, closureOf(blue)));
    EXPECT_NE(readFile(dir / "plan.png"), good);
    Pixels px = pixelsOf(ui::ui_image_load(dir / "plan.png"));
    EXPECT_EQ(px.at(1, 1), B);

    std::vector<std::string> names = dir.entries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"plan.png", "taken.png"})); // no temporary files left
}
