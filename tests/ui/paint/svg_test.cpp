// SVG pictures: reading documents into the drawable tree (shapes, path data, transforms, paints),
// turning the tree into canvas commands, the per-thread picture cache, and hostile input.
#include "ui/paint/svg.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ui::CanvasCommand;
using ui::CanvasCommandKind;
using ui::SvgGroup;
using ui::SvgNode;
using ui::SvgPath;
using ui::SvgSegment;
using ui::SvgSegmentKind;
using K = SvgSegmentKind;

namespace {

std::string doc(const std::string& body, const std::string& root = "width=\"100\" height=\"100\"") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + ">" + body + "</svg>";
}

// Every path of the tree, depth first.
void collect(const SvgGroup& g, std::vector<const SvgPath*>& out) {
    for (const SvgNode& n : g.children) {
        if (const auto* p = std::get_if<SvgPath>(&n.item)) out.push_back(p);
        if (const auto* c = std::get_if<SvgGroup>(&n.item)) collect(*c, out);
    }
}

struct Parsed {
    ui::SvgTree tree;
    std::vector<const SvgPath*> paths;
};

Parsed parse(const std::string& text) {
    Parsed p;
    std::optional<ui::SvgTree> t = ui::ui_svg_parse(text);
    EXPECT_TRUE(t.has_value()) << text;
    if (t) p.tree = std::move(*t);
    collect(p.tree.root, p.paths);
    return p;
}

std::vector<K> kindsOf(const SvgPath& p) {
    std::vector<K> out;
    for (const SvgSegment& s : p.segments)
        out.push_back(s.kind);
    return out;
}

// The end point of a segment.
std::pair<float, float> endOf(const SvgSegment& s) {
    switch (s.kind) {
    case K::QuadTo:
        return {s.x1, s.y1};
    case K::CubicTo:
        return {s.x2, s.y2};
    default:
        return {s.x0, s.y0};
    }
}

std::vector<CanvasCommandKind> commandKinds(const rt::List<CanvasCommand>& list) {
    std::vector<CanvasCommandKind> out;
    for (const CanvasCommand& c : list)
        out.push_back(c.kind());
    return out;
}

rt::List<CanvasCommand> commandsOf(const std::string& text) {
    rt::List<CanvasCommand> out;
    std::optional<ui::SvgTree> t = ui::ui_svg_parse(text);
    EXPECT_TRUE(t.has_value()) << text;
    if (t) ui::ui_svg_group_commands(t->root, out);
    return out;
}

constexpr uint32_t kRed = 0xFF0000FFu; // opaque red, packed

} // namespace

TEST(SvgRead, PathDataWithEveryCommand) {
    Parsed p =
        parse(doc("<path d=\"M10 10 L20 10 H30 V20 C30 30 40 30 40 20 S50 10 50 20 Q60 30 70 20 T90 20 "
                  "A5 5 0 0 1 90 30 Z m5 5 l5 0 h5 v5 c0 1 1 1 1 0 s1 -1 1 0 q1 1 2 0 t2 0 a2 2 0 1 0 "
                  "4 0 z\"/>"));
    ASSERT_EQ(p.paths.size(), 1u);
    const SvgPath& path = *p.paths[0];
    std::vector<K> k = kindsOf(path);
    ASSERT_GE(k.size(), 20u);
    EXPECT_EQ(std::vector<K>(k.begin(), k.begin() + 9),
              (std::vector<K>{K::MoveTo, K::LineTo, K::LineTo, K::LineTo, K::CubicTo, K::CubicTo, K::QuadTo,
                              K::QuadTo, K::CubicTo}));
    // S reflects the previous second control point (40 30) about (40 20).
    EXPECT_EQ(path.segments[5].x0, 40);
    EXPECT_EQ(path.segments[5].y0, 10);
    // T reflects the control (60 30) about (70 20).
    EXPECT_EQ(path.segments[7].x0, 80);
    EXPECT_EQ(path.segments[7].y0, 10);
    EXPECT_EQ(endOf(path.segments[7]), (std::pair<float, float>{90, 20}));
    // The half-turn arc ends exactly at its end point; close follows it.
    size_t i = 8;
    while (path.segments[i].kind == K::CubicTo)
        ++i;
    EXPECT_EQ(endOf(path.segments[i - 1]), (std::pair<float, float>{90, 30}));
    EXPECT_EQ(path.segments[i].kind, K::Close);
    // The relative moveto after close starts from the closed subpath's start (10 10).
    EXPECT_EQ(path.segments[i + 1].kind, K::MoveTo);
    EXPECT_EQ(endOf(path.segments[i + 1]), (std::pair<float, float>{15, 15}));
    EXPECT_EQ(endOf(path.segments[i + 2]), (std::pair<float, float>{20, 15}));
    EXPECT_EQ(endOf(path.segments[i + 3]), (std::pair<float, float>{25, 15}));
    EXPECT_EQ(endOf(path.segments[i + 4]), (std::pair<float, float>{25, 20}));
    EXPECT_EQ(path.segments.back().kind, K::Close);
}

TEST(SvgRead, CompactNumbersAndImplicitCommands) {
    // "1.5.5" is two numbers, flags may touch, and numbers after a moveto are linetos.
    Parsed p = parse(doc("<path d=\"M1.5.5 2 2 3-3a1 1 0 011 1\"/>"));
    ASSERT_EQ(p.paths.size(), 1u);
    const SvgPath& path = *p.paths[0];
    ASSERT_GE(path.segments.size(), 4u);
    EXPECT_EQ(endOf(path.segments[0]), (std::pair<float, float>{1.5f, 0.5f}));
    EXPECT_EQ(path.segments[1].kind, K::LineTo);
    EXPECT_EQ(endOf(path.segments[2]), (std::pair<float, float>{3, -3}));
    EXPECT_EQ(endOf(path.segments.back()), (std::pair<float, float>{4, -2}));
}

TEST(SvgRead, PathDataStopsAtTheFirstError) {
    Parsed p = parse(doc("<path d=\"M0 0 L10 0 L10 x L20 20\"/>"));
    ASSERT_EQ(p.paths.size(), 1u);
    EXPECT_EQ(kindsOf(*p.paths[0]), (std::vector<K>{K::MoveTo, K::LineTo}));
}

TEST(SvgRead, AnythingButACommandAfterAClosepathEndsThePathData) {
    // A closepath takes no numbers; these once kept taking the closepath without consuming
    // anything, for ever.
    struct Case {
        const char* d;
        std::vector<K> kinds;
    };
    const Case cases[] = {
        {"z1", {}},
        {"Z 1 2", {}},
        {"M0 0 z #", {K::MoveTo, K::Close}},
        {"M0 0 L5 5 z 3 L1 1", {K::MoveTo, K::LineTo, K::Close}},
        {"M0 0 L5 5 Z, L1 1", {K::MoveTo, K::LineTo, K::Close, K::MoveTo, K::LineTo}},
    };
    for (const Case& c : cases) {
        Parsed p = parse(doc(std::string("<path d=\"") + c.d + "\"/>"));
        std::vector<K> kinds = p.paths.empty() ? std::vector<K>{} : kindsOf(*p.paths[0]);
        EXPECT_EQ(kinds, c.kinds) << c.d;
    }
}

TEST(SvgRead, BasicShapes) {
    struct Case {
        const char* body;
        std::vector<K> kinds;
        std::pair<float, float> first;
    };
    const std::vector<Case> cases = {
        {"<circle cx=\"12\" cy=\"12\" r=\"10\"/>",
         {K::MoveTo, K::CubicTo, K::CubicTo, K::CubicTo, K::CubicTo, K::Close},
         {22, 12}},
        {"<ellipse cx=\"10\" cy=\"5\" rx=\"4\" ry=\"2\"/>",
         {K::MoveTo, K::CubicTo, K::CubicTo, K::CubicTo, K::CubicTo, K::Close},
         {14, 5}},
        {"<rect x=\"2\" y=\"3\" width=\"20\" height=\"10\"/>",
         {K::MoveTo, K::LineTo, K::LineTo, K::LineTo, K::Close},
         {2, 3}},
        {"<rect x=\"2\" y=\"3\" width=\"20\" height=\"10\" rx=\"2\"/>",
         {K::MoveTo, K::LineTo, K::CubicTo, K::LineTo, K::CubicTo, K::LineTo, K::CubicTo, K::LineTo,
          K::CubicTo, K::Close},
         {4, 3}},
        {"<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>", {K::MoveTo, K::LineTo}, {1, 2}},
        {"<polyline points=\"1,1 5,1 5,5\"/>", {K::MoveTo, K::LineTo, K::LineTo}, {1, 1}},
        {"<polygon points=\"1 1 5 1 5 5 7\"/>", {K::MoveTo, K::LineTo, K::LineTo, K::Close}, {1, 1}},
    };
    for (const Case& c : cases) {
        Parsed p = parse(doc(c.body));
        ASSERT_EQ(p.paths.size(), 1u) << c.body;
        EXPECT_EQ(kindsOf(*p.paths[0]), c.kinds) << c.body;
        EXPECT_EQ(endOf(p.paths[0]->segments[0]), c.first) << c.body;
    }
    // Rounded corners: ry alone sets rx too, and a radius is at most half the side.
    Parsed r = parse(doc("<rect width=\"10\" height=\"4\" ry=\"3\"/>"));
    ASSERT_EQ(r.paths.size(), 1u);
    EXPECT_EQ(endOf(r.paths[0]->segments[0]), (std::pair<float, float>{3, 0}));
    EXPECT_EQ(endOf(r.paths[0]->segments[2]), (std::pair<float, float>{10, 2}));
    // Empty shapes draw nothing.
    for (const char* body :
         {"<rect width=\"0\" height=\"5\"/>", "<circle r=\"-1\"/>", "<polyline points=\"1 1\"/>", "<path/>"})
        EXPECT_TRUE(parse(doc(body)).paths.empty()) << body;
}

TEST(SvgRead, TransformsComposeIntoOneAbsoluteMatrix) {
    Parsed p = parse(doc("<g transform=\"translate(10 20)\"><g transform=\"scale(2)\">"
                         "<path transform=\"matrix(1 0 0 1 1 1)\" d=\"M0 0 L1 1\"/></g></g>",
                         "width=\"48\" height=\"48\" viewBox=\"0 0 24 24\""));
    ASSERT_EQ(p.paths.size(), 1u);
    // A point goes through the path's matrix, both groups, then the viewBox's scale of 2.
    EXPECT_EQ(p.paths[0]->transform, (ui::SvgTransform{4, 0, 0, 4, 24, 44}));
    EXPECT_EQ(p.tree.width, 48);
    EXPECT_EQ(p.tree.height, 48);

    Parsed rot = parse(doc("<path transform=\"rotate(90 5 5)\" d=\"M0 0 L1 1\"/>"));
    const ui::SvgTransform& t = rot.paths[0]->transform;
    EXPECT_NEAR(t.sx, 0, 1e-6);
    EXPECT_NEAR(t.ky, 1, 1e-6);
    EXPECT_NEAR(t.kx, -1, 1e-6);
    EXPECT_NEAR(t.tx, 10, 1e-5);
    EXPECT_NEAR(t.ty, 0, 1e-5);

    // The viewBox is fitted and centred by default.
    Parsed fit = parse(doc("<path d=\"M0 0 L1 1\"/>", "width=\"20\" height=\"10\" viewBox=\"0 0 10 10\""));
    EXPECT_EQ(fit.paths[0]->transform, (ui::SvgTransform{1, 0, 0, 1, 5, 0}));
    // Without width and height the document takes the viewBox's size.
    EXPECT_EQ(parse(doc("", "viewBox=\"0 0 24 16\"")).tree.width, 24);
    EXPECT_EQ(parse(doc("", "viewBox=\"0 0 24 16\"")).tree.height, 16);
}

TEST(SvgRead, StrokeAndFillAttributesInheritAndStyleWins) {
    Parsed p =
        parse(doc("<g fill=\"none\" stroke=\"#00f\" stroke-width=\"3\" stroke-linecap=\"round\" "
                  "stroke-linejoin=\"bevel\" stroke-dasharray=\"1 2 3\" stroke-dashoffset=\"1\" "
                  "stroke-miterlimit=\"8\">"
                  "<path d=\"M0 0 L5 5\"/>"
                  "<path d=\"M0 0 L5 5\" style=\"fill: rgb(255, 0, 0); fill-opacity: 50%; stroke: none\" "
                  "fill-rule=\"evenodd\"/>"
                  "<path d=\"M0 0 L5 5\" stroke-opacity=\"0.25\" stroke=\"rgba(0,255,0,0.5)\" "
                  "paint-order=\"stroke\"/>"
                  "</g>"));
    ASSERT_EQ(p.paths.size(), 3u);
    const SvgPath& a = *p.paths[0];
    EXPECT_FALSE(a.fill.has_value());
    ASSERT_TRUE(a.stroke.has_value());
    EXPECT_EQ(a.stroke->paint.b, 255);
    EXPECT_EQ(a.stroke->width, 3);
    EXPECT_EQ(a.stroke->miterLimit, 8);
    EXPECT_EQ(a.stroke->cap, ui::SvgLineCap::Round);
    EXPECT_EQ(a.stroke->join, ui::SvgLineJoin::Bevel);
    ASSERT_TRUE(a.stroke->dashes.has_value());
    EXPECT_EQ(*a.stroke->dashes, (std::vector<float>{1, 2, 3, 1, 2, 3})); // an odd list repeats
    EXPECT_EQ(a.stroke->dashOffset, 1);

    const SvgPath& b = *p.paths[1];
    ASSERT_TRUE(b.fill.has_value());
    EXPECT_EQ(b.fill->paint.r, 255);
    EXPECT_EQ(b.fill->opacity, 0.5f);
    EXPECT_TRUE(b.fill->evenOdd);
    EXPECT_FALSE(b.stroke.has_value());

    const SvgPath& c = *p.paths[2];
    ASSERT_TRUE(c.stroke.has_value());
    EXPECT_EQ(c.stroke->paint.g, 255);
    EXPECT_FLOAT_EQ(c.stroke->opacity, 0.125f); // the colour's alpha times the stroke opacity
    EXPECT_TRUE(c.strokeFirst);

    // The defaults: a black fill, no stroke.
    Parsed d = parse(doc("<path d=\"M0 0 L5 5\"/>"));
    ASSERT_TRUE(d.paths[0]->fill.has_value());
    EXPECT_EQ(d.paths[0]->fill->paint, (ui::SvgPaint{ui::SvgPaintKind::Color, 0, 0, 0, {}}));
    EXPECT_FALSE(d.paths[0]->stroke.has_value());
    // A zero width, or a negative dash, drops the stroke or the dashes.
    Parsed e = parse(doc("<path d=\"M0 0 L5 5\" stroke=\"red\" stroke-width=\"0\"/>"
                         "<path d=\"M0 0 L5 5\" stroke=\"red\" stroke-dasharray=\"1 -2\"/>"));
    EXPECT_FALSE(e.paths[0]->stroke.has_value());
    ASSERT_TRUE(e.paths[1]->stroke.has_value());
    EXPECT_FALSE(e.paths[1]->stroke->dashes.has_value());
}

TEST(SvgDraw, CommandsOfPathsAndGroups) {
    rt::List<CanvasCommand> out = commandsOf(doc(
        "<g opacity=\"0.5\"><path d=\"M0 0 L4 0 L4 4 Z\" fill=\"#ff0000\" stroke=\"blue\" stroke-width=\"2\" "
        "stroke-linecap=\"square\" stroke-linejoin=\"round\" stroke-dasharray=\"2 1\" "
        "stroke-dashoffset=\"0.5\" "
        "transform=\"translate(1 2)\"/></g>"
        "<g opacity=\"1\"><path d=\"M0 0 L1 1\" fill=\"none\" stroke=\"black\" paint-order=\"stroke "
        "fill\"/></g>"
        "<path d=\"M0 0 L1 1\" fill=\"red\" stroke=\"black\" paint-order=\"stroke\"/>"));
    using CK = CanvasCommandKind;
    ASSERT_EQ(commandKinds(out), (std::vector<CK>{CK::PushLayer, CK::Fill, CK::Stroke, CK::PopLayer,
                                                  CK::Stroke, CK::Stroke, CK::Fill}));
    const auto& layer = std::get<CanvasCommand::PushLayer>(out[0].payload);
    EXPECT_EQ(layer.opacity, 0.5f);
    EXPECT_EQ(layer.blend, ui::kBlendNormal);
    EXPECT_EQ(layer.mask.size(), 5);
    EXPECT_EQ(layer.mask[0], ui::PathElement::move(-1000000, -1000000));

    const auto& fill = std::get<CanvasCommand::Fill>(out[1].payload);
    EXPECT_EQ(fill.color, (ui::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(fill.pathTransform, ui::Affine2D::translation(1, 2));
    ASSERT_EQ(fill.path.size(), 4);
    EXPECT_EQ(fill.path[1], ui::PathElement::line(4, 0));
    EXPECT_EQ(fill.path[3], ui::PathElement::close());

    const auto& stroke = std::get<CanvasCommand::Stroke>(out[2].payload);
    EXPECT_EQ(stroke.color, (ui::Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(stroke.style.width, 2);
    EXPECT_EQ(stroke.style.join, ui::kJoinRound);
    EXPECT_EQ(stroke.style.startCap, ui::kCapSquare);
    EXPECT_EQ(stroke.style.endCap, ui::kCapSquare);
    EXPECT_EQ(stroke.style.dashes, (rt::List<double>{2, 1}));
    EXPECT_EQ(stroke.style.dashOffset, 0.5);
    EXPECT_EQ(stroke.path, fill.path);
}

TEST(SvgDraw, HiddenPathsImagesAndPatternsDrawNothing) {
    rt::List<CanvasCommand> out = commandsOf(doc(
        "<defs><pattern id=\"p\" width=\"2\" height=\"2\"><rect width=\"1\" height=\"1\"/></pattern></defs>"
        "<path d=\"M0 0 L1 1\" visibility=\"hidden\"/>"
        "<g visibility=\"hidden\"><path d=\"M0 0 L1 1\" visibility=\"visible\" fill=\"red\"/></g>"
        "<path d=\"M0 0 L1 1\" display=\"none\"/>"
        "<image href=\"picture.png\" width=\"10\" height=\"10\"/>"
        "<text x=\"1\" y=\"1\">words</text>"
        "<path d=\"M0 0 L1 1\" fill=\"url(#p)\"/>"
        "<path d=\"M0 0 L1 1\" fill=\"url(#missing)\"/>"
        "<path d=\"M0 0 L1 1\" fill=\"url(#missing) green\"/>"));
    // Only the visible child of the hidden group and the fallback colour draw.
    ASSERT_EQ(commandKinds(out),
              (std::vector<CanvasCommandKind>{CanvasCommandKind::Fill, CanvasCommandKind::Fill}));
    EXPECT_EQ(std::get<CanvasCommand::Fill>(out[0].payload).color, (ui::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(std::get<CanvasCommand::Fill>(out[1].payload).color, (ui::Rgba8{0, 128, 0, 255}));
}

TEST(SvgDraw, GradientsDrawInTheirFirstStop) {
    rt::List<CanvasCommand> out = commandsOf(
        doc("<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"blue\" stop-opacity=\"0.5\"/>"
            "<stop offset=\"1\" stop-color=\"red\"/></linearGradient>"
            "<radialGradient id=\"r\" xlink:href=\"#g\"/>"
            "<linearGradient id=\"empty\"/></defs>"
            "<path d=\"M0 0 L1 1\" fill=\"url(#g)\"/>"
            "<path d=\"M0 0 L1 1\" fill=\"url(#r)\" fill-opacity=\"0.5\"/>"
            "<path d=\"M0 0 L1 1\" fill=\"url(#empty)\"/>"
            "<path d=\"M0 0 L1 1\" fill=\"url(#later)\"/>"
            "<linearGradient id=\"later\"><stop style=\"stop-color: #00ff00\"/></linearGradient>",
            "width=\"10\" height=\"10\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""));
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(std::get<CanvasCommand::Fill>(out[0].payload).color, (ui::Rgba8{0, 0, 255, 128}));
    EXPECT_EQ(std::get<CanvasCommand::Fill>(out[1].payload).color, (ui::Rgba8{0, 0, 255, 64}));
    EXPECT_EQ(std::get<CanvasCommand::Fill>(out[2].payload).color, (ui::Rgba8{0, 255, 0, 255}));
}

TEST(SvgDraw, PaintColourRounding) {
    ui::SvgPaint red{ui::SvgPaintKind::Color, 255, 0, 0, {}};
    EXPECT_EQ(ui::ui_svg_paint_color(red, 0.502f)->a, 128);
    EXPECT_EQ(ui::ui_svg_paint_color(red, 1.5f)->a, 255);
    EXPECT_EQ(ui::ui_svg_paint_color(red, -1)->a, 0);
    EXPECT_FALSE(ui::ui_svg_paint_color(ui::SvgPaint{ui::SvgPaintKind::Pattern}, 1).has_value());
    EXPECT_FALSE(ui::ui_svg_paint_color(ui::SvgPaint{ui::SvgPaintKind::RadialGradient}, 1).has_value());
}

TEST(SvgPicture, CurrentColorAndTheColourText) {
    EXPECT_EQ(ui::ui_svg_color_text(kRed), "rgba(255,0,0,1.000)");
    EXPECT_EQ(ui::ui_svg_color_text(0x80102030u), "rgba(48,32,16,0.502)");
    EXPECT_EQ(ui::ui_svg_color_text(0), "rgba(0,0,0,0.000)");

    std::string text =
        doc("<path d=\"M0 0 L1 1\" fill=\"currentColor\"/><path d=\"M0 0 L1 1\" fill=\"currentcolor\"/>");
    ui::Ref<ui::SvgPicture> pic = ui::ui_svg_picture(text, 0x800000FFu);
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->commands.size(), 2);
    EXPECT_EQ(std::get<CanvasCommand::Fill>(pic->commands[0].payload).color, (ui::Rgba8{255, 0, 0, 128}));
    // Another letter case is not replaced: it stands for the document's own colour, black.
    EXPECT_EQ(std::get<CanvasCommand::Fill>(pic->commands[1].payload).color, (ui::Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(pic->width, 100);
    EXPECT_EQ(pic->height, 100);
}

TEST(SvgPicture, CacheByTextAndColour) {
    ui::ui_svg_cache_clear();
    std::string text = doc("<circle cx=\"5\" cy=\"5\" r=\"4\" stroke=\"currentColor\"/>");
    uint64_t parses = ui::ui_svg_parse_count();
    ui::Ref<ui::SvgPicture> red = ui::ui_svg_picture(text, kRed);
    ui::Ref<ui::SvgPicture> blue = ui::ui_svg_picture(text, 0xFFFF0000u);
    ui::Ref<ui::SvgPicture> again = ui::ui_svg_picture(text, kRed);
    ASSERT_TRUE(red && blue);
    EXPECT_NE(red.identity(), blue.identity());
    EXPECT_EQ(red.identity(), again.identity());
    EXPECT_EQ(ui::ui_svg_cache_size(), 2u);
    EXPECT_EQ(ui::ui_svg_parse_count(), parses + 2);

    // A failure is remembered: the same text and colour are not parsed again.
    EXPECT_FALSE(ui::ui_svg_picture("<svg", kRed));
    EXPECT_FALSE(ui::ui_svg_picture("<svg", kRed));
    EXPECT_EQ(ui::ui_svg_parse_count(), parses + 3);

    // At 512 entries a new key empties the cache; a cached key is still found without emptying.
    for (uint32_t c = 0; ui::ui_svg_cache_size() < 512; ++c)
        ui::ui_svg_picture(text, c);
    EXPECT_EQ(ui::ui_svg_picture(text, kRed).identity(), red.identity());
    EXPECT_EQ(ui::ui_svg_cache_size(), 512u);
    ui::ui_svg_picture(text, 0x12345678u);
    EXPECT_EQ(ui::ui_svg_cache_size(), 1u);
    EXPECT_NE(ui::ui_svg_picture(text, kRed).identity(), red.identity());
    ui::ui_svg_cache_clear();
}

TEST(SvgPicture, TextHashIsSipHashOverTheBytesAndAMarker) {
    EXPECT_NE(ui::ui_svg_text_hash("a"), ui::ui_svg_text_hash("a\xFF"));
    EXPECT_EQ(ui::ui_svg_text_hash("abc"), ui::ui_svg_text_hash(std::string("abc")));
}

TEST(SvgHostile, MalformedOrUnsafeDocumentsDoNotParse) {
    const std::vector<std::string> bad = {
        "", "not xml at all",
        "<svg width=\"10\" height=\"10\">",        // unclosed
        "<svg><g></svg>",                          // mismatched
        "<html/>",                                 // not an svg document
        "<svg width=\"10\" height=\"10\"/><svg/>", // two roots
        "<svg width=\"0\" height=\"10\"/>",        // empty size
        "<svg width=\"-5\" height=\"10\"/>",
        "<svg width=\"1e39\" height=\"10\"/>", // beyond the tree's range
        "<svg width=\"1e400\" height=\"10\"/>", "<svg width=\"10furlong\" height=\"10\"/>",
        // No DTD is read, so an entity it declares is unknown, and nothing outside is opened.
        "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<svg width=\"10\" height=\"10\"><text>&x;</text></svg>",
        "<svg width=\"10\" height=\"10\">\xff\xfe</svg>", // not UTF-8
    };
    for (const std::string& text : bad) {
        EXPECT_FALSE(ui::ui_svg_parse(text).has_value()) << text;
        EXPECT_FALSE(ui::ui_svg_picture(text, kRed)) << text;
    }
}

TEST(SvgHostile, NestingAndSizeAreBounded) {
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += "<g>";
        s += "<path d=\"M0 0 L1 1\"/>";
        for (int i = 0; i < depth; ++i)
            s += "</g>";
        return doc(s);
    };
    Parsed ok = parse(nested(100));
    EXPECT_EQ(ok.paths.size(), 1u);
    EXPECT_FALSE(ui::ui_svg_parse(nested(ui::kSvgMaxDepth + 10)).has_value());
    EXPECT_FALSE(ui::ui_svg_parse(nested(100000)).has_value());

    std::string huge = doc(std::string(ui::kSvgMaxTextBytes, ' '));
    EXPECT_FALSE(ui::ui_svg_parse(huge).has_value());

    // Too many segments in total: the document does not parse rather than take unbounded memory.
    std::string many = "M0 0";
    many.reserve(ui::kSvgMaxSegments * 4);
    while (many.size() < ui::kSvgMaxSegments * 3)
        many += "h1v1";
    EXPECT_FALSE(ui::ui_svg_parse(doc("<path d=\"" + many + "\"/>")).has_value());
}

TEST(SvgHostile, HugeNumbersAndExternalReferences) {
    Parsed p = parse(doc(
        // An out-of-range number ends the path data there; a point beyond float range drops the path.
        "<path d=\"M0 0 L5 5 L1e400 0\"/>"
        "<path d=\"M0 0 L1e39 0\"/>"
        "<path d=\"M0 0 L5 5\" transform=\"scale(1e400)\"/>"
        // References outside the document are never followed.
        "<path d=\"M0 0 L5 5\" fill=\"url(http://example.org/x.svg#g)\"/>"
        "<path d=\"M0 0 L5 5\" fill=\"url(file:///etc/passwd#g)\" stroke=\"url(#nowhere)\"/>"
        "<image xlink:href=\"file:///etc/passwd\" width=\"5\" height=\"5\"/>"
        "<use xlink:href=\"other.svg#icon\"/>"
        "<use xlink:href=\"file:///etc/passwd\"/>",
        "width=\"10\" height=\"10\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""));
    ASSERT_EQ(p.paths.size(), 4u);
    EXPECT_EQ(kindsOf(*p.paths[0]), (std::vector<K>{K::MoveTo, K::LineTo}));
    // The unreadable transform is ignored, as any unreadable attribute is.
    EXPECT_EQ(p.paths[1]->transform, ui::SvgTransform{});
    EXPECT_FALSE(p.paths[2]->fill.has_value());
    EXPECT_FALSE(p.paths[3]->fill.has_value());
    EXPECT_FALSE(p.paths[3]->stroke.has_value());
}

TEST(SvgRead, UseDrawsAnElementOfTheDocumentAgain) {
    Parsed p = parse(doc("<defs><path id=\"dot\" d=\"M0 0 L1 1\" stroke=\"red\"/>"
                         "<symbol id=\"s\" viewBox=\"0 0 10 10\"><path d=\"M0 0 L10 10\"/></symbol></defs>"
                         "<use href=\"#dot\" x=\"5\" y=\"6\"/>"
                         "<use xlink:href=\"#s\" width=\"20\" height=\"20\"/>"
                         // A use inside what it refers to is left out.
                         "<g id=\"loop\"><path d=\"M0 0 L2 2\"/><use href=\"#loop\"/></g>"
                         "<use href=\"#nowhere\"/>",
                         "width=\"100\" height=\"100\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""));
    ASSERT_EQ(p.paths.size(), 3u);
    EXPECT_EQ(p.paths[0]->transform, (ui::SvgTransform{1, 0, 0, 1, 5, 6}));
    ASSERT_TRUE(p.paths[0]->stroke.has_value());
    EXPECT_EQ(p.paths[1]->transform, (ui::SvgTransform{2, 0, 0, 2, 0, 0}));
}

TEST(SvgHostile, UsesThatMultiplyDoNotParse) {
    // Each level draws the previous one ten times: ten levels would be ten billion paths.
    std::string body = "<defs><path id=\"l0\" d=\"M0 0 L1 1\"/>";
    for (int level = 1; level <= 10; ++level) {
        body += "<g id=\"l" + std::to_string(level) + "\">";
        for (int k = 0; k < 10; ++k)
            body += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
        body += "</g>";
    }
    body += "</defs><use href=\"#l10\"/>";
    EXPECT_FALSE(ui::ui_svg_parse(doc(body)).has_value());
}

TEST(SvgRead, DeclarationsDoctypeAndCommentsAreAccepted) {
    // A DOCTYPE naming an outside DTD is passed over without being read.
    Parsed p =
        parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
              "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
              "<!-- a comment -->\n"
              "<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\" width=\"2cm\" height=\"1in\">"
              "<svg:path d=\"M0 0 L1 1\"/><other:path xmlns:other=\"urn:x\" d=\"M0 0 L1 1\"/></svg:svg>");
    EXPECT_FLOAT_EQ(p.tree.width, static_cast<float>(2 * 96 / 2.54));
    EXPECT_EQ(p.tree.height, 96);
    EXPECT_EQ(p.paths.size(), 1u); // elements of other vocabularies are not drawn
}
