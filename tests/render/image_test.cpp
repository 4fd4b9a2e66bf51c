// Raster image display: header sizes read before decoding, the reduction step and adjustment
// table, image and frame items, painting, and files whose headers claim absurd sizes.
#include "fixture.hpp"
#include "render/image.hpp"
#include "render/paint.hpp"
#include "rt/files.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace rt::literals;
using namespace zed;
using geom::Point2;
using render::DisplayItem;
using rtest::entityOf;
using rtest::itemsOf;

namespace {

void put32(std::string& s, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) s[at + k] = char((v >> (8 * k)) & 0xFF);
}

// A 24-bit bottom-up BMP whose pixels are given top row first as 0xRRGGBB.
std::string bmp(int w, int h, const std::vector<uint32_t>& rgbTopFirst) {
    int row = (w * 3 + 3) / 4 * 4;
    std::string s(54 + size_t(row) * h, '\0');
    s[0] = 'B', s[1] = 'M';
    put32(s, 2, uint32_t(s.size()));
    put32(s, 10, 54);
    put32(s, 14, 40);
    put32(s, 18, uint32_t(w));
    put32(s, 22, uint32_t(h));
    s[26] = 1, s[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = rgbTopFirst[size_t((h - 1 - y) * w + x)];
            size_t at = 54 + size_t(y) * row + size_t(x) * 3;
            s[at] = char(c & 0xFF), s[at + 1] = char((c >> 8) & 0xFF), s[at + 2] = char((c >> 16) & 0xFF);
        }
    return s;
}

std::string tempFile(const std::string& name, const std::string& bytes) {
    std::string path = "/tmp/zed_image_test_" + std::to_string(::getpid()) + "_" + name;
    EXPECT_TRUE(rt::fileWriteBytes(rt::Str(path), rt::Bytes::of(bytes)).ok());
    return path;
}

core::ImageData imageAt(const std::string& path, int64_t w, int64_t h) {
    core::ImageData im;
    im.path = rt::Str(path);
    im.widthPixels = w, im.heightPixels = h;
    return im;
}

} // namespace

TEST(ImageHeader, SizesFromTheFirstBytes) {
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x9c\x40\0\0\x61\xa8\x08\x06\0\0\0", 29);
    EXPECT_EQ(render::imageHeaderSize(png), (std::pair<int64_t, int64_t>{40000, 25000}));
    EXPECT_EQ(render::imageHeaderSize(std::string("GIF89a\x03\0\x05\0", 10)), (std::pair<int64_t, int64_t>{3, 5}));
    EXPECT_EQ(render::imageHeaderSize(bmp(2, 3, std::vector<uint32_t>(6, 0))), (std::pair<int64_t, int64_t>{2, 3}));
    std::string jpeg("\xff\xd8\xff\xe0\0\x04xx\xff\xc0\0\x0b\x08\x00\x07\x00\x09\x01\x01\x11\x00", 21);
    EXPECT_EQ(render::imageHeaderSize(jpeg), (std::pair<int64_t, int64_t>{9, 7}));
    std::string tiff("II*\0\x08\0\0\0\x02\0\x00\x01\x03\0\x01\0\0\0\x0c\0\0\0\x01\x01\x04\0\x01\0\0\0\x0d\0\0\0", 34);
    EXPECT_EQ(render::imageHeaderSize(tiff), (std::pair<int64_t, int64_t>{12, 13}));
    EXPECT_FALSE(render::imageHeaderSize("not an image"));
    EXPECT_FALSE(render::imageHeaderSize(std::string("\xff\xd8\xff\xe0\xff\xff", 6)));
    EXPECT_FALSE(render::imageHeaderSize(std::string("II*\0\xff\xff\xff\x7f", 8)));
}

TEST(ImagePixels, ReductionAndAdjustment) {
    EXPECT_EQ(render::imageReductionStep(10000, 5000, 4096), 3);
    EXPECT_EQ(render::imageReductionStep(100, 100, 0), 7); // the limit is raised to 16
    EXPECT_EQ(render::imageReductionStep(16, 16, 0), 1);
    rt::List<int64_t> t = render::imageAdjustTable(50, 0);
    EXPECT_EQ(t[0], 128);
    EXPECT_EQ(t[255], 128);
    t = render::imageAdjustTable(100, 50);
    EXPECT_EQ(t[0], 128);
    EXPECT_EQ(t[200], 255);
    // 3 x 1 source, step 2 at a limit of 16 would be 1; force with a 40 x 1 picture at limit 16: step 3.
    std::vector<uint8_t> rgba(40 * 4, 0);
    for (int x = 0; x < 40; ++x) rgba[4 * x] = uint8_t(x), rgba[4 * x + 3] = 10;
    render::DecodedImage d = render::prepareImagePixels(rgba.data(), 40, 1, 16, 50, 50, false);
    EXPECT_EQ(d.width, 14);
    EXPECT_EQ(d.height, 1);
    EXPECT_EQ(d.pixels[0], (int64_t(1) << 24) | 255); // (0 + 1 + 2) / 3 = 1, alpha forced to 255
    EXPECT_EQ(d.pixels[13] >> 24, 39); // the last block holds column 39 only
    render::DecodedImage tr = render::prepareImagePixels(rgba.data(), 40, 1, 16, 50, 50, true);
    EXPECT_EQ(tr.pixels[0] & 0xFF, 10);
}

TEST(ImageDisplay, ItemsFramesAndPainting) {
    std::string path = tempFile("quad.bmp", bmp(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
    core::Drawing d = rtest::fixtureDrawing();
    core::ImageData im = imageAt(path, 2, 2);
    im.uX = 50, im.vY = 50; // 100 x 100 drawing units
    rt::List<DisplayItem> items = itemsOf(d, entityOf(im));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].kind, render::Image);
    EXPECT_FALSE(items[0].text.empty());
    EXPECT_EQ(items[1].kind, render::Stroke); // the frame
    d.headerVars.set("$IMAGEFRAME"_s, "0"_s);
    EXPECT_EQ(itemsOf(d, entityOf(im)).size(), 1);
    d.headerVars.set("$IMAGEFRAME"_s, "5"_s); // as 2: shown on screen, not plotted
    EXPECT_EQ(itemsOf(d, entityOf(im)).size(), 2);
    render::DisplayOptions plot;
    plot.plotting = true;
    EXPECT_EQ(itemsOf(d, entityOf(im), plot).size(), 1);
    d.headerVars.set("$IMAGEFRAME"_s, "x"_s);
    EXPECT_EQ(itemsOf(d, entityOf(im)).size(), 2);

    // A clipped image frames its clip boundary.
    im.clipping = true;
    im.clipBoundary = {Point2{-0.5, -0.5}, Point2{0.5, 0.5}};
    items = itemsOf(d, entityOf(im));
    EXPECT_EQ(items[0].breaks, (rt::List<int64_t>{4}));
    EXPECT_EQ(items[1].points, (rt::List<double>{0, 100, 50, 100, 50, 50, 0, 50}));
    im.clipping = false;

    d.entities.push(entityOf(im));
    render::DisplayList list = render::buildDisplayList(d, {});
    EXPECT_EQ(list.imageCache.size(), 1);
    render::PaintArgs a;
    a.centerX = 50, a.centerY = 50, a.scale = 1, a.width = 100, a.height = 100;
    rt::Bytes px = render::paintToRgba(list, a);
    ASSERT_EQ(px.size(), 100 * 100 * 4);
    auto pixel = [&](int x, int y) {
        const unsigned char* p = px.data() + 4 * (y * 100 + x);
        return (int64_t(p[0]) << 16) | (int64_t(p[1]) << 8) | p[2];
    };
    // Scaled pixels are smoothed a little: each probe is near its pure colour.
    auto near = [](int64_t got, int64_t want) {
        for (int shift : {16, 8, 0})
            if (std::abs(((got >> shift) & 0xFF) - ((want >> shift) & 0xFF)) > 24) return false;
        return true;
    };
    EXPECT_TRUE(near(pixel(25, 25), 0xFF0000)) << pixel(25, 25); // top left: the first pixel of the first row
    EXPECT_TRUE(near(pixel(75, 25), 0x00FF00)) << pixel(75, 25);
    EXPECT_TRUE(near(pixel(25, 75), 0x0000FF)) << pixel(25, 75);
    EXPECT_TRUE(near(pixel(75, 75), 0xFFFFFF)) << pixel(75, 75);
    std::remove(path.c_str());
}

TEST(ImageDisplay, MissingAndAbsurdFilesShowTheirFrameOnly) {
    core::Drawing d = rtest::fixtureDrawing();
    // A PNG header claiming 40000 x 25000 (10^9 pixels) followed by nothing: never decoded.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x9c\x40\0\0\x61\xa8\x08\x06\0\0\0", 29);
    std::string path = tempFile("huge.png", png);
    core::ImageData im = imageAt(path, 40000, 25000);
    render::RenderContext ctx = render::buildRenderContext(d, {});
    rt::List<DisplayItem> out;
    render::ResolvedProps props;
    render::imageItems(ctx, out, im, props);
    ASSERT_EQ(out.size(), 2);
    EXPECT_TRUE(out[0].text.empty());
    EXPECT_EQ(ctx.imageCache.size(), 0);
    std::remove(path.c_str());
    // A missing file, zero and negative sizes.
    im.path = "/no/such/dir/picture.png"_s;
    out = {};
    render::imageItems(ctx, out, im, props);
    EXPECT_EQ(out.size(), 2);
    im.widthPixels = 0;
    out = {};
    render::imageItems(ctx, out, im, props);
    EXPECT_TRUE(out.empty());
    // A file that says 2 x 2 but holds pixels for none.
    std::string cut = bmp(2, 2, {0, 0, 0, 0}).substr(0, 60);
    std::string cutPath = tempFile("cut.bmp", cut);
    im = imageAt(cutPath, 2, 2);
    out = {};
    render::imageItems(ctx, out, im, props);
    EXPECT_TRUE(out[0].text.empty());
    std::remove(cutPath.c_str());
}

TEST(ImageDisplay, RelativePathsResolveUnderTheReferenceFolder) {
    std::string path = tempFile("rel.bmp", bmp(1, 1, {0}));
    std::string folder = path.substr(0, path.find_last_of('/'));
    std::string name = path.substr(path.find_last_of('/') + 1);
    EXPECT_EQ(render::resolveImageFile(rt::Str("./" + name), rt::Str(folder)), rt::Str(path));
    EXPECT_EQ(render::resolveImageFile(rt::Str("C:\\old\\place\\" + name), rt::Str(folder + "/")), rt::Str(path));
    EXPECT_FALSE(render::resolveImageFile(rt::Str(name), rt::Str()));
    EXPECT_FALSE(render::resolveImageFile(rt::Str(), rt::Str(folder)));
    std::remove(path.c_str());
}
