#include "edit/blocks.hpp"
#include "edit/explode.hpp"
#include "edit/xform.hpp"
#include "edit_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zed::edit {
namespace {

using namespace test;
using namespace rt::literals;

rt::List<core::EntityKind> kinds(const EditResult& r) {
    rt::List<core::EntityKind> out;
    for (const core::Entity& e : r.added) out.push(e.kind());
    return out;
}

using K = core::EntityKind;

TEST(Explode, PolylinesAndSolids) {
    rt::List<geom::Point2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    struct Case {
        const char* name;
        core::Entity e;
        rt::List<K> kinds;
    } cases[] = {
        {"closed square", polyline(7, square, {}, true), {K::LINE, K::LINE, K::LINE, K::LINE}},
        {"open square", polyline(7, square, {}, false), {K::LINE, K::LINE, K::LINE}},
        {"coincident vertices", polyline(7, {{0, 0}, {0, 0}, {1, 0}}, {0.5, 0, 0}, false), {K::LINE}},
        {"bulge 1e-13 is straight", polyline(7, {{0, 0}, {1, 0}}, {1e-13}, false), {K::LINE}},
        {"bulge 1e-12 is an arc", polyline(7, {{0, 0}, {1, 0}}, {1e-12}, false), {K::ARC}},
        {"two half circles", polyline(7, {{0, 0}, {2, 0}}, {1, 1}, true), {K::ARC, K::ARC}},
        {"three-corner solid", entity(7, core::SolidData{{{0, 0}, {1, 0}, {0, 1}}}), {K::LINE, K::LINE, K::LINE}},
        {"solid, corners 3 and 4 equal", entity(7, core::SolidData{{{0, 0}, {1, 0}, {0, 1}, {0, 1}}}),
         {K::LINE, K::LINE, K::LINE}},
        {"wipeout", entity(7, core::WipeoutData{square}), {K::LWPOLYLINE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditResult r = explodeEntities(core::Drawing{}, c.e, false);
        ASSERT_TRUE(r.ok) << r.message.view();
        EXPECT_EQ(kinds(r), c.kinds);
        EXPECT_EQ(r.deleted, (rt::List<core::Handle>{7}));
        EXPECT_TRUE(r.changed.empty());
        EXPECT_EQ(r.count, c.kinds.size());
        EXPECT_EQ(r.message, "1 object exploded into "_s + rt::Str::of(c.kinds.size()));
        for (const core::Entity& p : r.added) EXPECT_EQ(p.handle, 0);
    }
}

TEST(Explode, SquareSolidGivesItsSidesNotItsDiagonals) {
    EditResult r = explodeEntities(core::Drawing{}, entity(7, core::SolidData{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}), false);
    ASSERT_EQ(r.added.size(), 4);
    rt::List<core::LineData> expected = {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(core::payloadOf<core::LineData>(r.added[i]), expected[i]);
}

TEST(Explode, HalfCircleArcsFromBulges) {
    EditResult r = explodeEntities(core::Drawing{}, polyline(7, {{0, 0}, {2, 0}}, {1, 1}, true), false);
    ASSERT_EQ(r.added.size(), 2);
    const auto& a = core::payloadOf<core::ArcData>(r.added[0]);
    EXPECT_NEAR(a.centerX, 1, 1e-12);
    EXPECT_NEAR(a.centerY, 0, 1e-12);
    EXPECT_NEAR(a.radius, 1, 1e-12);
    EXPECT_NEAR(a.startAngle, kPi, 1e-12); // from (0,0) counter-clockwise, below the chord, to (2,0)
    EXPECT_NEAR(a.endAngle, 0, 1e-12);
}

TEST(Explode, Refusals) {
    core::Drawing d;
    d.blocks.push(core::Block{"B"_s, 0, 0, core::EntityList{line(0, 0, 0, 1, 0)}, 0});
    core::InsertData minsert;
    minsert.blockName = "B"_s;
    minsert.columnCount = 2;
    core::InsertData missing;
    missing.blockName = "NOPE"_s;
    struct Case {
        core::Entity e;
        const char* message;
    } cases[] = {
        {line(1, 0, 0, 1, 0), "Cannot explode this object."},
        {entity(1, core::CircleData{0, 0, 1}), "Cannot explode this object."},
        {polyline(1, {{0, 0}}, {}, false), "Nothing to explode."},
        {entity(1, core::SolidData{{{0, 0}, {1, 0}}}), "Nothing to explode."},
        {entity(1, minsert), "Cannot explode a MINSERT."},
        {entity(1, missing), "Block NOPE not found."},
    };
    for (const Case& c : cases) {
        EditResult r = explodeEntities(d, c.e, false);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, rt::Str(c.message));
        EXPECT_TRUE(r.added.empty() && r.deleted.empty() && r.changed.empty());
    }
}

core::HatchData userHatch(double spacing, bool twice) {
    core::HatchData h;
    h.patternName = "_USER"_s;
    h.solidFill = false;
    h.patternSpacing = spacing;
    h.patternDouble = twice;
    h.loops = {core::HatchLoop{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {}, true, {}}};
    return h;
}

TEST(Explode, HatchPatternLinesThenBoundary) {
    EditResult r = explodeEntities(core::Drawing{}, entity(7, userHatch(2.5, true)), false);
    ASSERT_TRUE(r.ok) << r.message.view();
    int64_t horizontal = 0, vertical = 0;
    for (int64_t i = 0; i + 1 < r.added.size(); ++i) {
        const auto& l = core::payloadOf<core::LineData>(r.added[i]);
        if (std::fabs(l.startY - l.endY) < 1e-9) ++horizontal;
        if (std::fabs(l.startX - l.endX) < 1e-9) ++vertical;
    }
    EXPECT_GE(horizontal, 3); // y = 2.5, 5, 7.5 at least
    EXPECT_GE(vertical, 3);
    EXPECT_EQ(r.added.back().kind(), K::LWPOLYLINE);
    EXPECT_TRUE(core::payloadOf<core::PolylineData>(r.added.back()).closed);

    core::HatchData solid = userHatch(1, false);
    solid.patternName = "solid"_s;
    r = explodeEntities(core::Drawing{}, entity(7, solid), false);
    EXPECT_EQ(kinds(r), (rt::List<K>{K::LWPOLYLINE}));

    core::HatchData unknown = userHatch(1, false);
    unknown.patternName = "NO_SUCH_PATTERN"_s;
    EXPECT_EQ(explodeEntities(core::Drawing{}, entity(7, unknown), false).message, "Nothing to explode."_s);
}

TEST(Explode, DenseHatchIsRefusedNotExpanded) {
    for (double spacing : {0.0, 1e-9, -0.0, std::nan("")}) {
        SCOPED_TRACE(spacing);
        EditResult r = explodeEntities(core::Drawing{}, entity(7, userHatch(spacing, false)), false);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "The hatch pattern is too dense to explode."_s);
        EXPECT_TRUE(r.added.empty());
    }
}

TEST(Explode, BlockReferencePlacesItsEntities) {
    core::Drawing d;
    d.blocks.push(core::Block{"B"_s, 1, 0, core::EntityList{line(0, 1, 0, 2, 0), entity(0, core::CircleData{1, 0, 1})}, 0});
    core::InsertData in;
    in.blockName = "b"_s; // names compare without regard to case
    in.x = 10;
    in.y = 10;
    in.rotation = kPi / 2;
    in.scaleX = in.scaleY = 2;
    EditResult r = explodeEntities(d, entity(7, in), false);
    ASSERT_TRUE(r.ok) << r.message.view();
    ASSERT_EQ(r.added.size(), 2);
    const auto& l = core::payloadOf<core::LineData>(r.added[0]);
    EXPECT_NEAR(l.startX, 10, 1e-12);
    EXPECT_NEAR(l.startY, 10, 1e-12);
    EXPECT_NEAR(l.endX, 10, 1e-12);
    EXPECT_NEAR(l.endY, 12, 1e-12);
    const auto& c = core::payloadOf<core::CircleData>(r.added[1]);
    EXPECT_NEAR(c.radius, 2, 1e-12);
}

TEST(Explode, MirroredNonUniformBlockOfCircleGivesEllipse) {
    core::Drawing d;
    d.blocks.push(core::Block{"B"_s, 0, 0, core::EntityList{entity(0, core::CircleData{0, 0, 1})}, 0});
    core::InsertData in;
    in.blockName = "B"_s;
    in.scaleX = -2;
    in.scaleY = 1;
    EditResult r = explodeEntities(d, entity(7, in), false);
    ASSERT_EQ(r.added.size(), 1);
    const auto& el = core::payloadOf<core::EllipseData>(r.added[0]);
    EXPECT_NEAR(std::hypot(el.majorX, el.majorY), 2, 1e-12);
    EXPECT_NEAR(el.ratio, 0.5, 1e-12);
}

TEST(Explode, BlockThatHoldsItselfStopsWithAMessage) {
    core::Drawing d;
    core::InsertData self;
    self.blockName = "A"_s;
    self.rotation = 0.5;
    core::InsertData viaB;
    viaB.blockName = "B"_s;
    d.blocks.push(core::Block{"A"_s, 0, 0, core::EntityList{line(0, 0, 0, 1, 0), entity(0, viaB)}, 0});
    d.blocks.push(core::Block{"B"_s, 0, 0, core::EntityList{entity(0, self)}, 0});
    core::InsertData top;
    top.blockName = "A"_s;
    EditResult r = explodeEntities(d, entity(7, top), false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Block A contains a reference to itself."_s);

    // Under a skewing transform the nested references would have to be expanded: it ends.
    core::InsertData skewed = top;
    skewed.scaleX = 2;
    skewed.rotation = 0.3;
    Matrix shear{1, 0, 0.5, 1, 0, 0};
    rt::List<core::Entity> out = transformEntities(d, entity(7, skewed), shear);
    EXPECT_GE(out.size(), 1);
}

} // namespace
} // namespace zed::edit

namespace zed::edit {
namespace {

using namespace rt::literals;

TEST(BlockNames, Validity) {
    struct Case {
        rt::Str name;
        bool valid;
    } cases[] = {
        {"DOOR"_s, true},     {" DOOR"_s, false}, {"DOOR "_s, false}, {""_s, false},       {"   "_s, false},
        {"A/B"_s, false},     {"A|B"_s, false},   {"A=B"_s, false},   {"A`B"_s, false},    {"*U1"_s, false},
        {"A\\B"_s, false},    {"A\"B"_s, false},  {"Tür"_s, true},    {"A B"_s, true},
        {rt::Str(std::string(255, 'x')), true},   {rt::Str(std::string(256, 'x')), false},
    };
    for (const Case& c : cases) EXPECT_EQ(isValidBlockName(c.name), c.valid) << c.name.view();
}

TEST(BlockNames, MakeBlockClearsHandles) {
    core::Block b = makeBlock("B"_s, 1, 2, {test::line(12, 0, 0, 1, 0), test::line(13, 0, 0, 0, 1)});
    ASSERT_EQ(b.entities.size(), 2);
    EXPECT_EQ(b.entities[0].handle, 0);
    EXPECT_EQ(b.entities[1].handle, 0);
    EXPECT_EQ(b.baseY, 2);
    core::AttributeRecord a;
    a.tag = "NO"_s;
    a.text.contents = "12"_s;
    a.layer = "NOTES"_s;
    core::Entity t = attributeToText(a);
    EXPECT_EQ(core::payloadOf<core::TextData>(t).contents, "12"_s);
    EXPECT_EQ(t.layer, "NOTES"_s);
    EXPECT_EQ(t.handle, 0);
}

} // namespace
} // namespace zed::edit
