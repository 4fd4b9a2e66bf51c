#include "core/style_defaults.hpp"
#include "core/drawing.hpp"
#include "core/tables.hpp"

#include <gtest/gtest.h>

using namespace zed;
using namespace zed::core;
using namespace rt::literals;

TEST(NewDrawing, TableCounts) {
    struct Case {
        bool metric;
        int64_t dimStyles, scales;
    } cases[] = {{true, 2, 13}, {false, 1, 17}};
    for (const Case& c : cases) {
        Drawing d = newDrawing(c.metric);
        SCOPED_TRACE(c.metric ? "metric" : "imperial");
        EXPECT_EQ(d.linetypes.size(), 11);
        EXPECT_EQ(d.layers.size(), 1);
        EXPECT_EQ(d.textStyles.size(), 1);
        EXPECT_EQ(d.dimStyles.size(), c.dimStyles);
        EXPECT_EQ(d.mleaderStyles.size(), 1);
        EXPECT_EQ(d.tableStyles.size(), 1);
        EXPECT_EQ(d.mlineStyles.size(), 1);
        EXPECT_EQ(d.scales.size(), c.scales);
        EXPECT_EQ(d.layouts.size(), 2);
        EXPECT_TRUE(d.entities.empty());
        EXPECT_EQ(d.currentLayout, -1);
        EXPECT_EQ(d.currentTab, "Model"_s);
        EXPECT_EQ(d.entityRevision, 0);
        EXPECT_EQ(d.tableRevision, 0);
    }
}

TEST(NewDrawing, HandlesOfAMetricDrawing) {
    Drawing d = newDrawing(true);
    EXPECT_EQ(d.layers[0].handle, 16);
    EXPECT_EQ(d.textStyles[0].handle, 17);
    EXPECT_EQ(d.linetypes[0].handle, 20);
    EXPECT_EQ(d.linetypes[1].handle, 21);
    EXPECT_EQ(d.linetypes[2].handle, 22);
    for (int64_t i = 3; i < 11; ++i)
        EXPECT_EQ(d.linetypes[i].handle, 256 + i - 3);
    EXPECT_EQ(d.dimStyles[0].handle, 39);
    EXPECT_EQ(d.dimStyles[1].name, "ISO-25"_s);
    EXPECT_EQ(d.dimStyles[1].handle, 264);
    EXPECT_EQ(d.mleaderStyles[0].handle, 265);
    EXPECT_EQ(d.nextHandle, 266);
    Entity e;
    setPayload(e, LineData{0, 0, 1, 1});
    EXPECT_EQ(addEntity(d, e), 266);

    Drawing imperial = newDrawing(false);
    EXPECT_EQ(imperial.mleaderStyles[0].handle, 264);
    EXPECT_EQ(imperial.nextHandle, 265);
}

TEST(NewDrawing, HeaderAndTables) {
    Drawing m = newDrawing(true), i = newDrawing(false);
    EXPECT_EQ(m.header.insUnits, 4);
    EXPECT_EQ(i.header.insUnits, 1);
    EXPECT_EQ(i.header.measurement, 0);
    EXPECT_EQ(i.header.textSize, 0.2);
    EXPECT_EQ(m.header.dimStyle, "ISO-25"_s);
    EXPECT_EQ(i.header.dimStyle, "Standard"_s);
    EXPECT_EQ(i.header.limMax, (Point2{12, 9}));
    EXPECT_EQ(i.header.mlineScale, 1.0);
    EXPECT_EQ(m.header.currentLinetype, "ByLayer"_s);

    const Layer& zero = m.layers[0];
    EXPECT_EQ(zero.name, "0"_s);
    EXPECT_EQ(zero.color, Color::index(7));
    EXPECT_EQ(zero.linetype, "Continuous"_s);
    EXPECT_EQ(zero.lineweight, -3);
    EXPECT_TRUE(zero.on && zero.plot && !zero.frozen && !zero.locked);

    auto hidden = getLinetype(m, "hidden"_s);
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->dashes, (rt::List<double>{6.35, -3.175}));
    EXPECT_EQ(getLinetype(i, "DASHED"_s)->dashes, (rt::List<double>{0.5, -0.25}));
    EXPECT_EQ(getLinetype(m, "Continuous"_s)->description, "Solid line"_s);
    EXPECT_EQ(getLinetype(m, "PHANTOM"_s)->description, "Phantom ______  __  __  ______"_s);

    EXPECT_EQ(m.textStyles[0].font, "arial.ttf"_s);
    EXPECT_EQ(m.dimStyles[0].vars, core::defaultDimVars(true));
    EXPECT_EQ(i.dimStyles[0].vars, core::defaultDimVars(false));

    const MLineStyle& ml = m.mlineStyles[0];
    EXPECT_EQ(ml.name, "STANDARD"_s);
    ASSERT_EQ(ml.elements.size(), 2);
    EXPECT_EQ(ml.elements[0].offset, 0.5);
    EXPECT_EQ(ml.elements[1].offset, -0.5);
    EXPECT_EQ(ml.elements[1].linetype, "BYLAYER"_s);

    const MLeaderStyle& mls = i.mleaderStyles[0];
    EXPECT_EQ(mls.textHeight, 0.18);
    EXPECT_EQ(mls.landingGap, 0.09);
    EXPECT_EQ(mls.breakGap, 3.75);
    EXPECT_EQ(mls.leaderLinetype, "ByBlock"_s);

    const TableStyle& ts = m.tableStyles[0];
    EXPECT_EQ(ts.name, "Standard"_s);
    EXPECT_EQ(ts.title.textHeight, 6.0);
    EXPECT_TRUE(ts.title.flag);
    EXPECT_FALSE(ts.header.flag);
    EXPECT_EQ(ts.data.alignment, 5);
    EXPECT_EQ(i.tableStyles[0].horizontalMargin, 0.06);
    EXPECT_EQ(i.tableStyles[0].header.textHeight, 0.18);
}

TEST(NewDrawing, Layouts) {
    Drawing m = newDrawing(true), i = newDrawing(false);
    const Layout& l2 = i.layouts[1];
    EXPECT_EQ(l2.name, "Layout2"_s);
    EXPECT_EQ(l2.tabOrder, 2);
    EXPECT_EQ(l2.pageSetup.paper, "ANSI B (11.00 x 17.00 Inches)"_s);
    EXPECT_TRUE(l2.pageSetup.inches);
    EXPECT_EQ(l2.pageSetup.margins, (rt::List<double>{6.35, 19.05, 6.35, 19.05}));
    EXPECT_EQ(l2.viewCenter, (Point2{7.75, 5.25}));
    EXPECT_EQ(l2.limMin, (Point2{-0.75, -0.25}));
    EXPECT_EQ(l2.limMax, (Point2{16.25, 10.75}));
    EXPECT_EQ(l2.viewHeight, 11);

    const Layout& l1 = m.layouts[0];
    EXPECT_EQ(l1.name, "Layout1"_s);
    EXPECT_EQ(l1.pageSetup, defaultPageSetup());
    EXPECT_EQ(l1.limMin, (Point2{-20, -7.5}));
    EXPECT_EQ(l1.limMax, (Point2{400, 289.5}));
    EXPECT_EQ(l1.viewCenter, (Point2{190, 141}));
    EXPECT_EQ(l1.viewHeight, 297);

    PageSetup p = defaultPageSetup();
    EXPECT_EQ(p.plotDevice, "None"_s);
    EXPECT_EQ(p.paper, "ISO A3 (420.00 x 297.00 MM)"_s);
    EXPECT_EQ(p.paperWidth, 297);
    EXPECT_EQ(p.paperHeight, 420);
    EXPECT_EQ(p.rotation, 1);
    EXPECT_EQ(p.plotArea, "layout"_s);
    EXPECT_TRUE(p.plotStyles && p.plotLineweights);
    EXPECT_EQ(m.modelPageSetup.plotArea, "display"_s);
}

TEST(AnnotationScales, DefaultLists) {
    rt::List<AnnoScale> m = defaultScaleList(true), i = defaultScaleList(false);
    ASSERT_EQ(m.size(), 13);
    EXPECT_EQ(m[0].name, "1:1"_s);
    EXPECT_EQ(m[7], (AnnoScale{"1:100"_s, 1, 100, 0}));
    EXPECT_EQ(m[8], (AnnoScale{"2:1"_s, 2, 1, 0}));
    EXPECT_EQ(m[12], (AnnoScale{"100:1"_s, 100, 1, 0}));
    ASSERT_EQ(i.size(), 17);
    EXPECT_EQ(i[0].name, "1:1"_s);
    EXPECT_EQ(i[1], (AnnoScale{"1/128\" = 1'-0\""_s, 1, 1536, 0}));
    EXPECT_EQ(i[16], (AnnoScale{"1'-0\" = 1'-0\""_s, 1, 1, 0}));
}

TEST(DimVars, DefaultTables) {
    DimVars m = core::defaultDimVars(true), i = core::defaultDimVars(false);
    ASSERT_EQ(m.size(), 65);
    ASSERT_EQ(i.size(), 65);
    EXPECT_EQ(m.keys()[0], "DIMSCALE"_s);
    EXPECT_EQ(m.keys()[64], "DIMTXTDIRECTION"_s);
    EXPECT_EQ(m.keys(), i.keys());
    struct Row {
        const char* name;
        double metric, imperial;
    } rows[] = {{"DIMASZ", 2.5, 0.18}, {"DIMEXO", 0.625, 0.0625}, {"DIMALTF", 0.03937, 25.4},
                {"DIMTAD", 1, 0},      {"DIMDSEP", 44, 46},       {"DIMJOGANG", 0.7854, 0.7854},
                {"DIMLWD", -2, -2},    {"DIMLTEX1", 0, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(m.get(rt::Str(r.name)), r.metric) << r.name;
        EXPECT_EQ(i.get(rt::Str(r.name)), r.imperial) << r.name;
    }
    EXPECT_FALSE(m.contains("DIMLTEX2"_s));
    // Each caller gets a map of its own.
    m.set("DIMASZ"_s, 9);
    EXPECT_EQ(core::defaultDimVars(true).get("DIMASZ"_s), 2.5);
}
