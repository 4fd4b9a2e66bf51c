// Adding, erasing and finding entities, the pick-first selection, and the draw-command services.

#include "cmd/engine.hpp"
#include "cmd/entities.hpp"
#include "cmd/module_constants.hpp"
#include "core/tables.hpp"
#include "session.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zed::cmd {
namespace {

using testing::Session;

core::Entity line(core::Handle h, double x) {
    core::Entity e;
    e.handle = h;
    core::setPayload(e, core::LineData{x, 0, x, 1});
    return e;
}

TEST(AddEntity, AHandleAlreadyInUseIsReplacedByANewOne) {
    Session s;
    startCommand(s.state(), "PASTECLIP"_s);
    core::Handle first = addEntity(s.state(), line(0, 1));
    core::Handle second = addEntity(s.state(), line(first, 2)); // a copy that kept its source's handle
    EXPECT_NE(second, first);
    EXPECT_EQ(s.st.drawing.entities.size(), 2);
    // Every look-up by handle agrees on which entity it names.
    EXPECT_EQ(core::payloadOf<core::LineData>(*s.st.drawing.entities.findHandle(first)).startX, 1);
    EXPECT_EQ(core::payloadOf<core::LineData>(*s.st.drawing.entities.findHandle(second)).startX, 2);
    EXPECT_EQ(*core::entityIndexOfHandle(s.st.drawing, second), 1);
    EXPECT_EQ(s.st.step.ints, (rt::List<int64_t>{first, second}));
    EXPECT_EQ(s.st.lastEntity, second);
    EXPECT_EQ(s.st.undoStack.size(), 1);
}

TEST(AddEntity, AHandleBeyondTheCounterIsKeptAndMovesIt) {
    Session s;
    core::Handle h = s.st.drawing.nextHandle + 50;
    EXPECT_EQ(addEntity(s.state(), line(h, 1)), h);
    EXPECT_EQ(s.st.drawing.nextHandle, h + 1);
}

TEST(AddEntity, CivilTagsAndAssociativityOfCopiesAreDropped) {
    Session s;
    startCommand(s.state(), "COPY"_s);
    core::Entity e = line(0, 1);
    e.xdata.set("civil"_s, "align:3"_s);
    e.xdata.set("civilPart"_s, "tangent"_s);
    e.xdata.set("_centermark"_s, "1"_s);
    e.xdata.set("note"_s, "kept"_s);
    core::Handle h = addEntity(s.state(), e);
    const core::Entity* got = s.st.drawing.entities.findHandle(h);
    EXPECT_FALSE(got->xdata.contains("civil"_s));
    EXPECT_FALSE(got->xdata.contains("civilPart"_s));
    EXPECT_FALSE(got->xdata.contains("_centermark"_s));
    EXPECT_TRUE(got->xdata.contains("note"_s));
    s.st.step.strs.set("_keepassoc"_s, "1"_s);
    core::Handle k = addEntity(s.state(), e);
    EXPECT_TRUE(s.st.drawing.entities.findHandle(k)->xdata.contains("_centermark"_s));
}

TEST(AddNewEntity, CurrentPropertiesAndPlinegen) {
    Session s;
    s.st.drawing.header.currentLayer = "Walls"_s;
    s.st.drawing.header.currentColor = core::Color::index(3);
    core::Handle a = addNewEntity(s.state(), core::LineData{0, 0, 1, 0});
    core::Handle b = addNewEntity(s.state(), core::LineData{1, 0, 2, 0});
    EXPECT_LT(a, b);
    const core::Entity* e = s.st.drawing.entities.findHandle(a);
    EXPECT_EQ(e->layer.str(), "Walls");
    EXPECT_EQ(e->color, core::Color::index(3));
    for (const char* text : {"0", " 0 ", "yes", "1.0"}) {
        s.st.drawing.headerVars.set("$PLINEGEN"_s, rt::Str(text));
        EXPECT_FALSE(plinegenEnabled(s.st)) << text;
    }
    s.st.drawing.headerVars.set("$PLINEGEN"_s, " 1 "_s);
    EXPECT_TRUE(plinegenEnabled(s.st));
    core::PolylineData poly;
    poly.vertices = {Point2{0, 0}, Point2{1, 0}};
    core::Handle p = addNewEntity(s.state(), core::makePayload(poly));
    EXPECT_TRUE(s.st.drawing.entities.findHandle(p)->linetypeGeneration);
    core::Entity preview = makePreviewEntity(s.st, core::makePayload(poly));
    EXPECT_FALSE(preview.linetypeGeneration);
    EXPECT_EQ(preview.xdata.getOr("preview"_s, ""_s).str(), "shape");
    EXPECT_EQ(preview.handle, 0);
}

TEST(DrawServices, VectorsAndDirections) {
    struct Case {
        double x, y, ex, ey;
    };
    for (Case c : {Case{0, 0, 0, 0}, Case{3, 4, 0.6, 0.8}, Case{1e-10, 0, 0, 0}, Case{1e-9, 0, 1, 0}}) {
        Point2 v = normalizeVector(c.x, c.y);
        EXPECT_NEAR(v.x, c.ex, 1e-12);
        EXPECT_NEAR(v.y, c.ey, 1e-12);
    }
    struct Seg {
        double x1, y1, x2, y2, b, ex, ey;
    };
    for (Seg c : {Seg{0, 0, 1, 0, 0, 1, 0}, Seg{0, 0, 1, 0, 1, 0, 1}, Seg{0, 0, 1, 0, -1, 0, -1},
                  Seg{2, 2, 2, 2, 0.5, 0, 0}}) {
        Point2 d = segmentEndDirection(c.x1, c.y1, c.x2, c.y2, c.b);
        EXPECT_NEAR(d.x, c.ex, 1e-12);
        EXPECT_NEAR(d.y, c.ey, 1e-12);
    }
    EXPECT_EQ(formatDistance(core::newDrawing(true), 2.5).str(), "2.5000");
}

TEST(Erase, ErasedHandlesLeaveTheSelectionInOrder) {
    Session s;
    startCommand(s.state(), "TEST"_s);
    rt::List<core::Handle> hs;
    for (int i = 0; i < 5; ++i)
        hs.push(addNewEntity(s.state(), core::LineData{double(i), 0, double(i), 1}));
    endCommand(s.state());
    s.st.selection = hs;
    eraseEntities(s.state(), rt::List<core::Handle>{hs[1], hs[3], 99999});
    EXPECT_EQ(s.st.selection, (rt::List<core::Handle>{hs[0], hs[2], hs[4]}));
    EXPECT_EQ(s.st.drawing.entities.size(), 3);
    EXPECT_EQ(s.st.undoStack.size(), 2);
    // Nothing to erase records no step.
    eraseEntities(s.state(), {});
    eraseEntities(s.state(), rt::List<core::Handle>{99999});
    EXPECT_EQ(s.st.undoStack.size(), 2);
}

TEST(Find, EntitiesInTheOrderOfTheHandles) {
    Session s;
    startCommand(s.state(), "TEST"_s);
    rt::List<core::Handle> hs;
    for (int i = 0; i < 8; ++i)
        hs.push(addNewEntity(s.state(), core::LineData{double(i), 0, double(i), 1}));
    rt::List<core::Handle> ask{hs[7], hs[0], 5, hs[3], hs[3], hs[1], hs[2], hs[4]};
    rt::List<core::Entity> got = findEntities(s.st, ask);
    ASSERT_EQ(got.size(), 7);
    EXPECT_EQ(got[0].handle, hs[7]);
    EXPECT_EQ(got[2].handle, hs[3]);
    EXPECT_EQ(got[3].handle, hs[3]);
    EXPECT_FALSE(findEntity(s.st, 5));
}

TEST(PickFirst, AddRemoveAndGroups) {
    Session s;
    startCommand(s.state(), "TEST"_s);
    core::Handle a = addNewEntity(s.state(), core::LineData{0, 0, 1, 0});
    core::Handle b = addNewEntity(s.state(), core::LineData{0, 1, 1, 1});
    core::Handle c = addNewEntity(s.state(), core::LineData{0, 2, 1, 2});
    endCommand(s.state());
    core::Group g;
    g.name = "pair"_s;
    g.members = {b, c};
    s.st.drawing.groups.push(g);
    editPickFirst(s.state(), rt::List<core::Handle>{a}, false);
    editPickFirst(s.state(), rt::List<core::Handle>{a}, false);
    EXPECT_EQ(s.st.selection, (rt::List<core::Handle>{a}));
    editPickFirst(s.state(), rt::List<core::Handle>{b}, false);
    EXPECT_EQ(s.st.selection, (rt::List<core::Handle>{a, b, c}));
    s.st.hotGrips = rt::List<HotGrip>{{c, 1}, {a, 0}};
    editPickFirst(s.state(), rt::List<core::Handle>{c}, true);
    EXPECT_EQ(s.st.selection, (rt::List<core::Handle>{a}));
    EXPECT_EQ(s.st.hotGrips, (rt::List<HotGrip>{{a, 0}}));
}

TEST(Extent, AlongADirection) {
    auto [lo, hi] = extentAlongDirection({}, {}, 1, 0);
    EXPECT_NEAR(lo, 1e300, 1e285);
    EXPECT_NEAR(hi, -1e300, 1e285);
    rt::List<Point2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    auto [l2, h2] = extentAlongDirection(square, {}, 1, 0);
    EXPECT_NEAR(l2, -0.0001, 1e-12);
    EXPECT_NEAR(h2, 1.0001, 1e-12);
    // A half circle bulging below the first edge reaches y = -0.5.
    auto [l3, h3] = extentAlongDirection(square, rt::List<double>{1.0}, 0, 1);
    EXPECT_NEAR(l3, -0.5001, 1e-6);
    EXPECT_NEAR(h3, 1.0001, 1e-12);
}

TEST(ModuleConstants, ForcedOnceInOrder) {
    forceModuleConstants();
    forceModuleConstants();
    EXPECT_EQ(kIdentityTransform, (Transform2{1, 0, 0, 1, 0, 0}));
}

} // namespace
} // namespace zed::cmd

namespace zed::cmd {
namespace {

struct CivilFixture {
    testing::Session s;
    rt::List<core::Handle> plain, civil;
    CivilFixture() {
        startCommand(s.state(), "TEST"_s);
        for (int i = 0; i < 3; ++i)
            plain.push(addNewEntity(s.state(), core::LineData{double(i), 0, double(i), 1}));
        for (int i = 0; i < 2; ++i) {
            core::Entity e = newEntityWithCurrentProperties(s.st, core::LineData{double(i), 5, double(i), 6});
            core::Handle h = addEntity(s.state(), e);
            s.st.drawing.entities.update(*core::entityIndexOfHandle(s.st.drawing, h),
                                         [](core::Entity& x) { x.xdata.set("civil"_s, "7"_s); });
            civil.push(h);
        }
        endCommand(s.state());
        s.st.undoStack = {};
        s.clearLog();
    }
};

TEST(Erase, CivilGraphicsAreLeftAloneWithOneReport) {
    CivilFixture f;
    f.s.st.drawing.site.nextId = 8;
    startCommand(f.s.state(), "ERASE"_s);
    eraseEntities(f.s.state(), f.plain + f.civil);
    EXPECT_EQ(f.s.st.drawing.entities.size(), 2);
    ASSERT_EQ(f.s.log().size(), 1u);
    EXPECT_EQ(f.s.log()[0].rfind("1 civil object was left alone: ERASE", 0), 0u);
    EXPECT_EQ(f.s.st.undoStack.size(), 1);
    // Only civil graphics: nothing erased, no step, no second report in the same command.
    eraseEntities(f.s.state(), f.civil);
    EXPECT_EQ(f.s.st.drawing.entities.size(), 2);
    EXPECT_EQ(f.s.log().size(), 1u);
}

TEST(Erase, ADrawingWhoseSiteWasNeverUsedErasesEverything) {
    CivilFixture f;
    eraseEntities(f.s.state(), f.plain + f.civil);
    EXPECT_EQ(f.s.st.drawing.entities.size(), 0);
    EXPECT_TRUE(f.s.log().empty());
}

} // namespace
} // namespace zed::cmd

namespace zed::cmd {
namespace {

core::Entity textWithStyle(const char* style, double height) {
    core::Entity e;
    core::TextData t;
    t.style = rt::Str(style);
    t.height = height;
    core::setPayload(e, t);
    return e;
}

core::Entity mtextWithStyle(const char* style, double height) {
    core::Entity e;
    core::MTextData t;
    t.style = rt::Str(style);
    t.height = height;
    core::setPayload(e, t);
    return e;
}

struct AnnoFixture {
    testing::Session s;
    AnnoFixture() {
        core::TextStyle annotative;
        annotative.name = "Anno"_s;
        annotative.annotative = true;
        s.st.drawing.textStyles.push(annotative);
        core::AnnoScale hundred;
        hundred.name = "1:100"_s;
        hundred.paperUnits = 1;
        hundred.drawingUnits = 100;
        s.st.drawing.scales.push(hundred);
        s.st.drawing.header.annoScale = "1:100"_s;
    }
};

TEST(AddEntity, AnnotationCommandsMakeAnnotativeObjects) {
    AnnoFixture f;
    startCommand(f.s.state(), "TEXT"_s);
    core::Handle t = addEntity(f.s.state(), textWithStyle("Anno", 2.5));
    startCommand(f.s.state(), "MTEXT"_s);
    core::Handle m = addEntity(f.s.state(), mtextWithStyle("Anno", 2.5));
    startCommand(f.s.state(), "COPY"_s);
    core::Handle c = addEntity(f.s.state(), textWithStyle("Anno", 2.5));
    startCommand(f.s.state(), "TEXT"_s);
    core::Handle plain = addEntity(f.s.state(), textWithStyle("Standard", 2.5));
    const core::EntityList& list = f.s.st.drawing.entities;
    EXPECT_TRUE(list.findHandle(t)->annotative);
    EXPECT_EQ(list.findHandle(t)->annoScales, (rt::List<rt::Str>{"1:100"_s}));
    EXPECT_DOUBLE_EQ(core::payloadOf<core::TextData>(*list.findHandle(t)).height, 2.5);
    EXPECT_DOUBLE_EQ(core::payloadOf<core::MTextData>(*list.findHandle(m)).height, 250);
    EXPECT_FALSE(list.findHandle(c)->annotative);
    EXPECT_FALSE(list.findHandle(plain)->annotative);
}

TEST(AddEntity, CopiedAnnotativeObjectsKeepTheScalesTheDrawingKnows) {
    AnnoFixture f;
    startCommand(f.s.state(), "COPY"_s);
    core::Entity e = textWithStyle("Anno", 2.5);
    e.annotative = true;
    e.annoScales = {"1:100"_s, "1:33"_s, "huge"_s};
    ASSERT_FALSE(core::findScaleIndex(f.s.st.drawing, "1:33"_s));
    core::Handle h = addEntity(f.s.state(), e);
    EXPECT_EQ(f.s.st.drawing.entities.findHandle(h)->annoScales, (rt::List<rt::Str>{"1:100"_s, "1:33"_s}));
    EXPECT_TRUE(core::findScaleIndex(f.s.st.drawing, "1:33"_s));
    EXPECT_TRUE(f.s.st.regenAll);
    e.annoScales = {"nonsense"_s};
    core::Handle g = addEntity(f.s.state(), e);
    EXPECT_EQ(f.s.st.drawing.entities.findHandle(g)->annoScales, (rt::List<rt::Str>{"1:100"_s}));
}

TEST(AddEntity, ViewportsPastedIntoALayoutTakeAFreeNumber) {
    testing::Session s;
    core::setCurrentLayout(s.st.drawing, 0);
    startCommand(s.state(), "PASTECLIP"_s);
    core::ViewportData v;
    v.id = 2;
    v.clipBoundary = 77;
    core::Handle a = addNewEntity(s.state(), core::makePayload(v));
    core::Handle b = addNewEntity(s.state(), core::makePayload(v));
    const core::ViewportData& first =
        core::payloadOf<core::ViewportData>(*s.st.drawing.entities.findHandle(a));
    const core::ViewportData& second =
        core::payloadOf<core::ViewportData>(*s.st.drawing.entities.findHandle(b));
    EXPECT_EQ(first.id, 2);
    EXPECT_EQ(first.clipBoundary, 77);
    EXPECT_EQ(second.id, 3);
    EXPECT_EQ(second.clipBoundary, 0);
}

TEST(AddEntity, AssociativeHatchCopiesLoseTheirBoundaries) {
    testing::Session s;
    startCommand(s.state(), "COPY"_s);
    core::HatchData h;
    h.associative = true;
    core::HatchLoop loop;
    loop.sourceHandles = {301, 302};
    h.loops = {loop};
    core::Handle a = addNewEntity(s.state(), core::makePayload(h));
    const core::HatchData& got = core::payloadOf<core::HatchData>(*s.st.drawing.entities.findHandle(a));
    EXPECT_FALSE(got.associative);
    EXPECT_TRUE(got.loops[0].sourceHandles.empty());
    s.st.step.strs.set("_keepassoc"_s, "1"_s);
    core::Handle b = addNewEntity(s.state(), core::makePayload(h));
    EXPECT_TRUE(core::payloadOf<core::HatchData>(*s.st.drawing.entities.findHandle(b)).associative);
}

} // namespace
} // namespace zed::cmd

namespace zed::cmd {
namespace {

TEST(AddEntity, HatchesFollowHpannotativeAndLayoutsUseOneToOne) {
    AnnoFixture f;
    f.s.st.remembered.set("HPANNOTATIVE"_s, 1.0);
    startCommand(f.s.state(), "HATCH"_s);
    core::HatchData h;
    h.patternName = "ANSI31"_s;
    h.patternScale = 2;
    core::Handle a = addNewEntity(f.s.state(), core::makePayload(h));
    const core::Entity* e = f.s.st.drawing.entities.findHandle(a);
    EXPECT_TRUE(e->annotative);
    EXPECT_DOUBLE_EQ(core::payloadOf<core::HatchData>(*e).patternScale, 200);

    core::setCurrentLayout(f.s.st.drawing, 0);
    startCommand(f.s.state(), "MTEXT"_s);
    core::Handle m = addEntity(f.s.state(), mtextWithStyle("Anno", 2.5));
    const core::Entity* onLayout = f.s.st.drawing.entities.findHandle(m);
    EXPECT_TRUE(onLayout->annotative);
    EXPECT_EQ(onLayout->annoScales, (rt::List<rt::Str>{"1:1"_s}));
    EXPECT_DOUBLE_EQ(core::payloadOf<core::MTextData>(*onLayout).height, 2.5);
}

} // namespace
} // namespace zed::cmd
