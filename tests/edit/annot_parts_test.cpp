#include "core/tables.hpp"
#include "edit/annot_parts.hpp"
#include "edit/explode.hpp"
#include "edit_fixtures.hpp"

#include <gtest/gtest.h>

namespace zed::edit {
namespace {

using namespace test;
using namespace rt::literals;

core::Drawing withDimLayer() {
    core::Drawing d;
    int64_t i = core::ensureLayer(d, "DIM"_s);
    core::Layer l = d.layers[i];
    l.color = core::Color::index(3);
    l.linetype = "Dashed"_s;
    l.lineweight = 50;
    d.layers.set(i, l);
    return d;
}

core::Entity part(const char* layer, core::Color color, const char* linetype, int64_t lineweight, bool visible = true) {
    core::Entity p = line(99, 0, 0, 1, 0, layer);
    p.color = color;
    p.linetype = rt::Str(linetype);
    p.lineweight = lineweight;
    p.visible = visible;
    return p;
}

core::Entity parent(const char* layer, core::Color color, const char* linetype, int64_t lineweight, bool visible = true) {
    core::Entity e = part(layer, color, linetype, lineweight, visible);
    e.handle = 5;
    return e;
}

TEST(AnnotationParts, PartsTakeWhatTheyInheritFromTheParent) {
    const core::Color byBlock = core::Color::byBlock(), byLayer = core::Color::byLayer(), red = core::Color::index(1);
    struct Case {
        const char* name;
        core::Entity parent, part;
        const char* layer;
        core::Color color;
        const char* linetype;
        int64_t lineweight;
        bool visible;
    } cases[] = {
        {"on 0 under a ByLayer parent", parent("DIM", byLayer, "ByLayer", -1), part("0", byBlock, "ByBlock", -2),
         "DIM", byLayer, "ByLayer", -1, true},
        {"own layer under a ByLayer parent: the parent's layer values", parent("DIM", byLayer, "bylayer", -1),
         part("Marks", byBlock, "BYBLOCK", -2), "Marks", core::Color::index(3), "Dashed", 50, true},
        {"own layer, parent's layer missing", parent("Gone", byLayer, "ByLayer", -1),
         part("Marks", byBlock, "byblock", -2), "Marks", byLayer, "ByLayer", -1, true},
        {"named parent values pass down", parent("DIM", red, "Center", 35), part("Marks", byBlock, "ByBlock", -2),
         "Marks", red, "Center", 35, true},
        {"own values stay", parent("DIM", red, "Center", 35), part("0", core::Color::index(4), "Hidden", 13),
         "DIM", core::Color::index(4), "Hidden", 13, true},
        {"invisible parent", parent("DIM", red, "Center", 35, false), part("0", byBlock, "ByBlock", -2), "DIM", red,
         "Center", 35, false},
        {"invisible part", parent("DIM", red, "Center", 35), part("0", byBlock, "ByBlock", -2, false), "DIM", red,
         "Center", 35, false},
    };
    const core::Drawing d = withDimLayer();
    for (const Case& c : cases) {
        core::Entity r = standAlonePart(d, c.parent, c.part);
        EXPECT_EQ(r.handle, 0) << c.name;
        EXPECT_EQ(r.layer, rt::Str(c.layer)) << c.name;
        EXPECT_EQ(r.color, c.color) << c.name;
        EXPECT_EQ(r.linetype, rt::Str(c.linetype)) << c.name;
        EXPECT_EQ(r.lineweight, c.lineweight) << c.name;
        EXPECT_EQ(r.visible, c.visible) << c.name;
        EXPECT_EQ(r.payload, c.part.payload) << c.name;
    }
}

TEST(AnnotationParts, OnlyAnnotationKindsComeApart) {
    const core::Drawing d;
    EXPECT_TRUE(annotationParts(d, line(1, 0, 0, 1, 1)).empty());
    EXPECT_TRUE(annotationParts(d, entity(1, core::PointData{})).empty());
    EXPECT_TRUE(annotationParts(d, entity(1, core::InsertData{})).empty());
    EXPECT_TRUE(dimensionParts(d, line(1, 0, 0, 1, 1)).empty());

    core::MLineData m;
    m.vertices = {{0, 0}, {10, 0}};
    core::Entity ml = entity(8, m, "Walls");
    rt::List<core::Entity> parts = annotationParts(d, ml);
    ASSERT_FALSE(parts.empty());
    for (const core::Entity& p : parts) {
        EXPECT_EQ(p.handle, 0);
        EXPECT_NE(p.layer, "0"_s);
    }
}

TEST(AnnotationParts, ExplodeReplacesAMultilineByItsParts) {
    const core::Drawing d;
    core::MLineData m;
    m.vertices = {{0, 0}, {10, 0}, {10, 5}};
    core::Entity ml = entity(8, m, "Walls");
    EditResult r = explodeEntities(d, ml, false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.deleted, (rt::List<core::Handle>{8}));
    EXPECT_EQ(r.added.size(), annotationParts(d, ml).size());
    for (const core::Entity& p : r.added) EXPECT_EQ(p.handle, 0);
    // Nothing to draw: nothing exploded, the multiline stays.
    EXPECT_FALSE(explodeEntities(d, entity(9, core::MLineData{}), false).ok);
}

} // namespace
} // namespace zed::edit
