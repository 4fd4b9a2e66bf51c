// The DXF reader's annotation kinds, extended data, OBJECTS records and the passes that tie them
// together, over small hand-written files in tests/dxf/data and inline records.
#include "dxf/read.hpp"
#include "dxf/read_state.hpp"
#include "dxf/tags.hpp"

#include "core/entity_types.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

using namespace zed;
using namespace rt::literals;

namespace {

std::string fixture(const std::string& name) {
    const char* root = std::getenv("ZED_TEST_DATA");
    std::ifstream in(std::string(root ? root : "tests") + "/dxf/data/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

core::Drawing open(const std::string& name) {
    auto r = dxf::readDrawing(fixture(name));
    if (!r) ADD_FAILURE() << name << ": " << r.error().str();
    return r ? *r : core::Drawing{};
}

// A file whose ENTITIES section holds the given groups (one "code\nvalue\n" pair per group).
core::Drawing entities(const std::string& groups) {
    auto r = dxf::readDrawing("0\nSECTION\n2\nENTITIES\n" + groups + "0\nENDSEC\n0\nEOF\n");
    if (!r) ADD_FAILURE() << r.error().str();
    return r ? *r : core::Drawing{};
}

const core::Entity* find(const core::EntityList& list, core::Handle h) {
    for (const core::Entity& e : list)
        if (e.handle == h) return &e;
    return nullptr;
}

const core::Entity& at(const core::Drawing& d, core::Handle h) {
    const core::Entity* e = find(d.entities, h);
    if (!e) {
        ADD_FAILURE() << "no entity " << std::hex << h;
        static core::Entity none;
        return none;
    }
    return *e;
}

std::string notes(const core::Drawing& d) {
    std::string s;
    for (const rt::Str& n : d.importNotes) s += n.str() + "\n";
    return s;
}

} // namespace

TEST(DxfText, CaretCodes) {
    struct Case {
        const char* in;
        bool paragraph;
        const char* out;
    };
    const Case cases[] = {
        {"A^JB", true, "A\\PB"},   {"A^JB", false, "A\nB"}, {"a^ b", false, "a^b"}, {"a^Ib", false, "a\tb"},
        {"a^Mb", false, "ab"},     {"a^jb", true, "a^jb"},  {"end^", true, "end^"}, {"plain", true, "plain"},
        {"^ ^ ", false, "^^"},
    };
    for (const Case& c : cases) EXPECT_EQ(dxf::decodeCaretCodes(c.in, c.paragraph), c.out) << c.in;
}

TEST(DxfText, PairsAndExtendedDataMaps) {
    EXPECT_EQ(dxf::parsePair("1, 2"), (core::Point2{1, 2}));
    EXPECT_FALSE(dxf::parsePair("1,x"));
    EXPECT_FALSE(dxf::parsePair("5"));
    EXPECT_EQ(dxf::parsePairLoose("3,4,9"), (core::Point2{3, 4}));
    EXPECT_EQ(dxf::parsePairLoose("3"), (core::Point2{0, 0}));

    auto map = dxf::xdataMap({"width=2"_s, "name=a"_s, "name=b"_s});
    EXPECT_EQ(map.getOr("width"_s, ""_s), "2"_s);
    EXPECT_EQ(map.getOr("name"_s, ""_s), "ab"_s);
    map = dxf::xdataMap({"a"_s, "b"_s, "c"_s});
    EXPECT_EQ(map.size(), 1);
    EXPECT_EQ(map.getOr("a"_s, ""_s), "b"_s);
    map = dxf::xdataMap({"x=1"_s, "plain"_s});
    EXPECT_EQ(map.getOr("1"_s, ""_s), "plain"_s);
}

// The common groups and the extended data of an entity record.
TEST(DxfCommon, GroupsBracesAndExtendedData) {
    core::Drawing d = entities("0\nLINE\n5\n10\n102\n{ACAD_REACTORS\n330\n1F\n8\nWrong\n102\n}\n8\n\n62\n1\n420\n"
                               "16711680\n48\nabc\n440\n33554560\n"
                               "1001\nDORERIR\n1000\nwidth=2\n1000\nname=a^ b\n1000\nname=c\n"
                               "1002\n{\n1000\nDIMDATA\n1000\njogAt=1,2\n1002\n}\n"
                               "1002\n{\n1000\nlabel=first\n1000\nnext=x\n1002\n}\n1000\ntag=x\n"
                               "0\nINSERT\n5\n11\n2\nDoor\n1001\nDORERIR\n1002\n{\n1000\nARRAY\n1000\nkind=polar\n"
                               "1000\ncount=6\n1000\nremoved=3, x, 5\n1000\nreplaced=2:#H1F\n1000\nreplaced=abc\n"
                               "1005\n3B\n1002\n}\n"
                               "1001\nAcadAnnotative\n1000\nAnnotativeData\n1002\n{\n1070\n1\n1070\n1\n1002\n}\n");
    const core::Entity& line = at(d, 0x10);
    EXPECT_EQ(line.layer, "0"_s); // an empty layer name, and the 8 inside the brace block is not read
    EXPECT_EQ(line.color, core::Color::rgb(0xFF0000));
    EXPECT_EQ(line.linetypeScale, 0.0);
    EXPECT_EQ(line.transparency, 50);
    EXPECT_EQ(line.xdata.getOr("width"_s, ""_s), "2"_s);
    EXPECT_EQ(line.xdata.getOr("name"_s, ""_s), "a^bc"_s); // the writer's caret escape reversed
    EXPECT_FALSE(line.xdata.contains("jogAt"_s));
    // A list the writer opened with "{" keeps its first text.
    EXPECT_EQ(line.xdata.getOr("label"_s, ""_s), "first"_s);
    EXPECT_EQ(line.xdata.getOr("next"_s, ""_s), "x"_s);
    EXPECT_EQ(line.xdata.getOr("tag"_s, ""_s), "x"_s);
    EXPECT_FALSE(line.annotative);

    const core::Entity& ins = at(d, 0x11);
    ASSERT_TRUE(ins.arrayLink.has());
    const core::ArrayLink& a = ins.arrayLink.get();
    EXPECT_EQ(a.kind, 1);
    EXPECT_EQ(a.count, 6);
    EXPECT_EQ(a.source, ""_s); // no block record 3B: no source name
    EXPECT_EQ(a.removed, (rt::List<int64_t>{3, 5}));
    EXPECT_EQ(a.replaced.size(), 1);
    EXPECT_EQ(a.replaced.getOr(2, ""_s), "#H1F"_s);
    EXPECT_TRUE(ins.annotative);
}

// Names the writer escaped come back unchanged, so a name does not grow with every save.
TEST(DxfCommon, NamesReverseTheWritersEscapes) {
    auto r = dxf::readDrawing("0\nSECTION\n2\nTABLES\n0\nLAYER\n5\n20\n2\nA^ B\\U+00E9\n70\n0\n0\nENDSEC\n"
                              "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n21\n8\nA^ B\\U+00E9\n0\nENDSEC\n0\nEOF\n");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->layers.size(), 2) << "layer 0 and the one layer, not a second made for the entity";
    EXPECT_EQ(r->layers[1].name, rt::Str("A^B\xC3\xA9"));
    EXPECT_EQ(r->entities[0].layer, rt::Str("A^B\xC3\xA9"));
}

TEST(DxfDimension, KindsByFlagsAndName) {
    struct Case {
        const char* kind;
        int flags;
        int32_t dimType;
        bool ordinateX;
        bool userText;
    };
    const Case cases[] = {
        {"DIMENSION", 0, 0, false, false}, {"DIMENSION", 1, 1, false, false}, {"DIMENSION", 2, 2, false, false},
        {"DIMENSION", 3, 4, false, false}, {"DIMENSION", 4, 5, false, false}, {"DIMENSION", 5, 3, false, false},
        {"DIMENSION", 6, 6, false, false}, {"DIMENSION", 7, 0, false, false}, {"DIMENSION", 160, 0, false, true},
        {"DIMENSION", 70, 6, true, false}, {"ARC_DIMENSION", 1, 7, false, false},
    };
    for (const Case& c : cases) {
        core::Drawing d = entities(std::string("0\n") + c.kind + "\n5\n10\n70\n" + std::to_string(c.flags) +
                                   "\n40\n3\n52\n15\n");
        const auto& dim = core::payloadOf<core::DimensionData>(at(d, 0x10));
        EXPECT_EQ(dim.dimType, c.dimType) << c.kind << " " << c.flags;
        EXPECT_EQ(dim.ordinateX, c.ordinateX) << c.flags;
        EXPECT_EQ(dim.textUserPosition, c.userText) << c.flags;
        bool linear = c.dimType <= 1 && std::string(c.kind) == "DIMENSION";
        EXPECT_EQ(dim.hasOblique, linear) << c.flags;
        EXPECT_EQ(dim.leaderLength, std::string(c.kind) == "ARC_DIMENSION" ? 0.0 : 3.0);
    }
}

TEST(DxfDimension, FileWithStylesTolerancesAndLeaders) {
    core::Drawing d = open("annotation.dxf");
    const auto& dim = core::payloadOf<core::DimensionData>(at(d, 0x100));
    EXPECT_EQ(dim.dimType, 0);
    EXPECT_TRUE(dim.textUserPosition);
    EXPECT_EQ(dim.textOverride, "Gap\\P^2"_s);
    EXPECT_EQ(dim.dimStyle, "Arch"_s);
    EXPECT_EQ(dim.blockName, "*D1"_s);
    EXPECT_EQ(dim.overrides.getOr("DIMTXT"_s, 0), 0.25);
    EXPECT_EQ(dim.textOverrides.getOr("DIMBLK"_s, ""_s), "_ArchTick"_s);
    EXPECT_TRUE(dim.hasJog);
    EXPECT_EQ(dim.jogX, 1.0); // the ACAD jog position wins over jogAt=
    EXPECT_EQ(dim.jogY, 2.0);
    EXPECT_TRUE(dim.autoBreak);
    EXPECT_EQ(dim.manualBreaks, (rt::List<core::Point2>{{1, 2}, {3, 4}}));
    EXPECT_EQ(dim.inspectLabel, "A"_s);
    EXPECT_EQ(dim.breakObjects, (rt::List<core::Handle>{0x2A}));
    EXPECT_EQ(at(d, 0x100).xdata.getOr("note"_s, ""_s), "kept"_s);

    const auto& large = core::payloadOf<core::DimensionData>(at(d, 0x101));
    EXPECT_EQ(large.dimType, 8);
    EXPECT_EQ((core::Point2{large.p1X, large.p1Y}), (core::Point2{3, 4}));
    EXPECT_EQ((core::Point2{large.p2X, large.p2Y}), (core::Point2{5, 6}));
    EXPECT_EQ((core::Point2{large.p3X, large.p3Y}), (core::Point2{1, 2}));
    EXPECT_EQ((core::Point2{large.p4X, large.p4Y}), (core::Point2{0, 0}));
    EXPECT_EQ(large.leaderLength, 0.0);

    const auto& tol = core::payloadOf<core::ToleranceData>(at(d, 0x102));
    EXPECT_NEAR(tol.dirX, 0.6, 1e-12);
    EXPECT_NEAR(tol.dirY, 0.8, 1e-12);
    EXPECT_EQ(tol.height, 0.125 * 48); // the style's DIMTXT times its DIMSCALE

    // The dimension style's block handle became the block's name when the section ended.
    bool found = false;
    for (const core::DimStyle& ds : d.dimStyles)
        if (ds.name == "Arch"_s) {
            found = true;
            EXPECT_EQ(ds.textVars.getOr("DIMBLK"_s, ""_s), "_ArchTick"_s);
            EXPECT_EQ(ds.vars.getOr("DIMSCALE"_s, 0), 48.0);
        }
    EXPECT_TRUE(found);

    const auto& leader = core::payloadOf<core::LeaderData>(at(d, 0x10A));
    EXPECT_EQ(leader.vertices, (rt::List<core::Point2>{{0, 0}, {4, 3}}));
    EXPECT_FALSE(leader.arrowhead);
    EXPECT_EQ(leader.dimStyle, "Arch"_s);
    const auto& xline = core::payloadOf<core::RayData>(at(d, 0x109));
    EXPECT_EQ(at(d, 0x109).kind(), core::EntityKind::XLINE);
    EXPECT_EQ(xline.dirY, 1.0);
}

TEST(DxfMultileader, ContextLeadersColoursAndStyle) {
    core::Drawing d = open("annotation.dxf");
    const auto& m = core::payloadOf<core::MLeaderData>(at(d, 0x103));
    EXPECT_EQ(m.text, "First\\PSecond"_s);
    EXPECT_EQ(m.textHeight, 3.5);
    EXPECT_EQ(m.arrowSize, 4.0); // the context's 2.5 gives way to the entity's 42
    EXPECT_EQ(m.landingGap, 0.5);
    EXPECT_EQ(m.textAttachment, 2);
    EXPECT_NEAR(m.textRotation, 3 * std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(m.textStyle, "Notes"_s);
    EXPECT_EQ(m.doglegLength, 1.5);
    ASSERT_EQ(m.leaders.size(), 2);
    EXPECT_EQ(m.leaders[0], (rt::List<core::Point2>{{0, 0}, {2, 2}, {5, 5}}));
    EXPECT_EQ(m.leaders[1], (rt::List<core::Point2>{{9, 0}, {5, 5}}));
    EXPECT_EQ(m.leaderColor, core::Color::byBlock()); // top byte 0xC1
    EXPECT_EQ(m.textColor, core::Color::index(5));    // top byte 0xC3, index 5
    EXPECT_EQ(m.style, "Callout"_s);                  // the handle named through the style dictionary
}

TEST(DxfTable, CellsMergesAndStyle) {
    core::Drawing d = open("annotation.dxf");
    const core::Entity& e = at(d, 0x104);
    const auto& t = core::payloadOf<core::TableData>(e);
    EXPECT_EQ(t.rows.size(), 3);
    EXPECT_EQ(t.columns.size(), 2);
    ASSERT_EQ(t.cells.size(), 6); // five cells read, the sixth a default one
    EXPECT_EQ(t.cells[0].text, "abcdef"_s);
    EXPECT_EQ(t.cells[1].text, "skipped\\Pmerged"_s);
    EXPECT_EQ(t.cells[3].text, "12"_s); // from the cell value block
    EXPECT_EQ(t.cells[4].text, "x"_s);
    EXPECT_EQ(t.cells[5].text, ""_s);
    EXPECT_EQ(t.text1, "Schedule"_s);
    EXPECT_NEAR(t.word3, std::numbers::pi / 2, 1e-12); // direction (0, 1)
}

TEST(DxfStyles, MultileaderAndTableStyles) {
    core::Drawing d = open("annotation.dxf");
    const core::MLeaderStyle* ml = nullptr;
    for (const core::MLeaderStyle& m : d.mleaderStyles)
        if (m.name == "Callout"_s) ml = &m;
    ASSERT_NE(ml, nullptr);
    EXPECT_EQ(ml->arrowSize, 5.0);
    EXPECT_EQ(ml->textHeight, 3.0);
    EXPECT_EQ(ml->textStyle, "Notes"_s);
    EXPECT_EQ(ml->leaderColor, core::Color::rgb(0x0000FF)); // packed 0xC20000FF
    EXPECT_TRUE(ml->extendToText);
    const core::TableStyle* ts = nullptr;
    for (const core::TableStyle& s : d.tableStyles)
        if (s.name == "Schedule"_s) ts = &s;
    ASSERT_NE(ts, nullptr);
    EXPECT_EQ(ts->description, "Schedules"_s);
    EXPECT_EQ(ts->horizontalMargin, 0.5);
    // The file's blocks come as data, title, header; the fill carries over to later blocks until
    // a 63 of 257 turns it off.
    EXPECT_EQ(ts->data.textStyle, "DataStyle"_s);
    EXPECT_EQ(ts->data.alignment, 5);
    EXPECT_TRUE(ts->data.fillOn);
    EXPECT_EQ(ts->data.fillColor, core::Color::index(3));
    EXPECT_EQ(ts->title.textStyle, "TitleStyle"_s);
    EXPECT_EQ(ts->title.textHeight, 7.0);
    EXPECT_TRUE(ts->title.fillOn);
    EXPECT_TRUE(ts->title.flag);
    EXPECT_EQ(ts->header.textStyle, "HeaderStyle"_s);
    EXPECT_FALSE(ts->header.fillOn);
    EXPECT_FALSE(ts->header.flag);
}

TEST(DxfTable, RowsTimesColumnsIsCapped) {
    std::string groups = "0\nACAD_TABLE\n5\n10\n100\nAcDbTable\n";
    for (int r = 0; r < 400; ++r) groups += "141\n1\n";
    for (int c = 0; c < 300; ++c) groups += "142\n1\n";
    core::Drawing d = entities(groups);
    const auto& t = core::payloadOf<core::TableData>(at(d, 0x10));
    EXPECT_EQ(t.columns.size(), 300);
    EXPECT_EQ(t.rows.size(), 333);
    EXPECT_EQ(t.cells.size(), 333 * 300);
    EXPECT_NE(notes(d).find("1 tables cut to 100000 cells (handle 10)"), std::string::npos) << notes(d);
}

TEST(DxfMline, VerticesFlagsAndBreaks) {
    core::Drawing d = open("annotation.dxf");
    const auto& m = core::payloadOf<core::MLineData>(at(d, 0x105));
    EXPECT_EQ(m.style, "Walls"_s);
    EXPECT_EQ(m.scale, 2.0);
    EXPECT_EQ(m.justification, 1);
    EXPECT_TRUE(m.closed);
    EXPECT_FALSE(m.suppressStartCaps);
    EXPECT_EQ(m.vertices, (rt::List<core::Point2>{{0, 0}, {10, 0}})); // a 31 after 11 gives y = 0
    // Per vertex and element: [0.5, 0, 2, 3] -> [2, 3]; [0] -> []; [0.5, 1, 2, 3] -> [0, 1, 2, 3]; [] -> [].
    ASSERT_EQ(m.elementParams.size(), 4);
    EXPECT_EQ(m.elementParams[0], (rt::List<double>{2, 3}));
    EXPECT_TRUE(m.elementParams[1].empty());
    EXPECT_EQ(m.elementParams[2], (rt::List<double>{0, 1, 2, 3}));
    EXPECT_TRUE(m.elementParams[3].empty());
}

TEST(DxfImage, SizesClipsAndDefinitions) {
    core::Drawing d = open("annotation.dxf");
    const auto& im = core::payloadOf<core::ImageData>(at(d, 0x106));
    EXPECT_EQ(im.widthPixels, 640);
    EXPECT_EQ(im.heightPixels, 480);
    EXPECT_TRUE(im.clipBoundary.empty()); // the whole image
    EXPECT_TRUE(im.show);
    EXPECT_FALSE(im.transparency);
    EXPECT_EQ(im.path, "/maps/site.png"_s);
    EXPECT_EQ(im.name, "Site plan"_s);
    // Sizes from the file are clamped as image definitions' are: no overflow, NaN reads 0.
    const auto& huge = core::payloadOf<core::ImageData>(at(d, 0x107));
    EXPECT_EQ(huge.widthPixels, INT64_MAX);
    EXPECT_EQ(huge.heightPixels, 0); // not a number: 0
    EXPECT_EQ(huge.name, "Image"_s); // no definition, no file name
    EXPECT_EQ(huge.clipBoundary, (rt::List<core::Point2>{{1, 1}, {5, 1}, {5, 5}}));

    const auto& w = core::payloadOf<core::WipeoutData>(at(d, 0x108));
    EXPECT_EQ(w.boundary, (rt::List<core::Point2>{{0, 10}, {10, 10}, {10, 0}, {0, 0}}));
}

TEST(DxfObjects, LayoutsPageSetupsAndViewports) {
    core::Drawing d = open("objects.dxf");
    ASSERT_EQ(d.layouts.size(), 2);
    EXPECT_EQ(d.layouts[0].name, "Detail"_s);
    EXPECT_EQ(d.layouts[1].name, "Sheet"_s);
    EXPECT_EQ(d.layouts[0].tabOrder, 1);
    EXPECT_EQ(d.layouts[1].tabOrder, 2);
    EXPECT_EQ(d.currentTab, "Sheet"_s); // $TILEMODE 0 and Sheet holds *Paper_Space
    // The active layout gets the paper-space entities of the ENTITIES section.
    ASSERT_EQ(d.layouts[1].entities.size(), 1);
    EXPECT_EQ(d.layouts[1].entities[0].handle, 0x79);
    EXPECT_EQ(d.layouts[1].pageSetup.paper, "ISO A3 (420.00 x 297.00 MM)"_s);
    EXPECT_EQ(d.layouts[1].pageSetup.rotation, 3);
    EXPECT_EQ(d.layouts[1].pageSetup.plotArea, "layout"_s);
    EXPECT_EQ(d.layouts[1].viewCenter, (core::Point2{210, 148.5}));
    EXPECT_EQ(d.modelPageSetup.plotArea, "display"_s);
    // The other layout's entities come from its block; its viewport gets a free id.
    ASSERT_EQ(d.layouts[0].entities.size(), 2);
    const auto& vp = core::payloadOf<core::ViewportData>(d.layouts[0].entities[1]);
    EXPECT_EQ(vp.id, 2);
    EXPECT_NEAR(vp.viewCenterX, 0, 1e-12);
    EXPECT_NEAR(vp.viewCenterY, -10, 1e-12);
    EXPECT_TRUE(vp.on);
    // Frozen layers by handle become names; the layer's per-viewport overrides and the viewport's
    // annotation scale come from XRECORDs in extension dictionaries.
    EXPECT_EQ(vp.frozenLayers, (rt::List<rt::Str>{"walls"_s}));
    EXPECT_EQ(vp.annoScale, "1:50"_s);
    ASSERT_TRUE(vp.layerOverrides.contains("walls"_s));
    core::LayerOverride o = vp.layerOverrides.getOr("walls"_s, {});
    EXPECT_TRUE(o.hasColor);
    EXPECT_EQ(o.color, core::Color::index(5)); // the second colour has no viewport before it
    EXPECT_TRUE(o.hasLinetype);
    EXPECT_EQ(o.linetype, "DASHED"_s);
    EXPECT_TRUE(o.hasTransparency);
    EXPECT_EQ(o.transparency, 50);
    EXPECT_FALSE(o.hasLineweight);
    ASSERT_EQ(d.pageSetups.size(), 1);
    EXPECT_EQ(d.pageSetups[0].name, "Draft A3"_s);
    EXPECT_EQ(d.pageSetups[0].plotDevice, "None"_s);
    EXPECT_EQ(d.pageSetups[0].scalePaper, 0.5);
    EXPECT_EQ(d.pageSetups[0].scaleDrawing, 1.0);
    // Tables: the active viewport's twist turns its centre; a UCS along -x has angle pi.
    ASSERT_EQ(d.modelViewports.size(), 1);
    EXPECT_NEAR(d.modelViewports[0].viewCenterY, -10, 1e-12);
    // A single full-window viewport is the default and leaves the drawing's configuration alone.
    auto one = dxf::readDrawing("0\nSECTION\n2\nTABLES\n0\nVPORT\n2\n*ACTIVE\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->modelViewports == core::Drawing{}.modelViewports);
    ASSERT_EQ(d.ucss.size(), 1);
    EXPECT_NEAR(d.ucss[0].angle, std::numbers::pi, 1e-12);
}

TEST(DxfObjects, ScalesVariablesGroupsAndClips) {
    core::Drawing d = open("objects.dxf");
    ASSERT_EQ(d.scales.size(), 3);
    EXPECT_EQ(d.scales[0].name, "1:1"_s); // A1, A2, A10
    EXPECT_EQ(d.scales[1].name, "1:50"_s);
    EXPECT_EQ(d.scales[2].name, "1:100"_s);
    EXPECT_EQ(d.header.annoScale, "1:50"_s);
    EXPECT_EQ(d.header.fieldEval, 7);
    ASSERT_EQ(d.groups.size(), 1);
    EXPECT_EQ(d.groups[0].name, "Doors"_s);
    EXPECT_EQ(d.groups[0].members, (rt::List<core::Handle>{0x70}));
    EXPECT_NE(notes(d).find("1 group member dropped (not a model space entity)"), std::string::npos) << notes(d);
    const auto& ins = core::payloadOf<core::InsertData>(at(d, 0x78));
    EXPECT_EQ(ins.clipBoundary, (rt::List<core::Point2>{{0, 0}, {4, 0}, {4, 3}, {0, 3}}));
    EXPECT_FALSE(ins.clipEnabled);
    EXPECT_TRUE(ins.clipInverted);
}

TEST(DxfObjects, DrawingPropertiesFromTheRecordWithTheHeaderAsFallback) {
    core::Drawing d = open("objects.dxf");
    EXPECT_EQ(d.title, "Site plan"_s);
    EXPECT_EQ(d.author, "X"_s);
    EXPECT_EQ(d.hyperlinkBase, "http://new/"_s); // the record's first group 1 is its cookie
    EXPECT_FALSE(d.headerVars.contains("$HYPERLINKBASE"_s));
    EXPECT_EQ(d.customProperties, (rt::List<core::CustomProperty>{{"Client"_s, "ACME=Ltd"_s}}));
}

// Per-scale records keep only what differs from the entity's own geometry at that scale.
TEST(DxfObjects, AnnotationScaleContexts) {
    core::Drawing d = open("objects.dxf");
    const core::Entity& e = at(d, 0x7A);
    EXPECT_TRUE(e.annotative);
    EXPECT_EQ(e.annoScales, (rt::List<rt::Str>{"1:1"_s, "1:50"_s, "1:100"_s}));
    ASSERT_EQ(e.scaleRecords.size(), 3);
    // 1:1 against the displayed 1:50: its own point (20, 30); its width 0.2 is 10 / 50, no size.
    EXPECT_EQ(e.scaleRecords[0], (core::EntityScale{"1:1"_s, true, 20, 30, false, 0, 0, 0}));
    // 1:50, the current scale: the entity's own point and width.
    EXPECT_EQ(e.scaleRecords[1], (core::EntityScale{"1:50"_s, true, 2, 3, false, 0, 0, 10}));
    // 1:100: the same point, and a width of 3 where 20 would follow from the scale.
    EXPECT_EQ(e.scaleRecords[2], (core::EntityScale{"1:100"_s, false, 0, 0, false, 0, 0, 3}));
}

TEST(DxfObjects, FieldsAndAssociations) {
    core::Drawing d = open("objects.dxf");
    EXPECT_EQ(at(d, 0x76).xdata.getOr("value"_s, ""_s),
              "Sheet %<\\AcVar SheetNumber>% of %<\\AcObjProp Object(%<\\_ObjId 2A>%).Radius>%"_s);
    // Flags 3 over two points; the first reference names no object, so only p14 is kept.
    const core::Entity& dim = at(d, 0x77);
    ASSERT_EQ(dim.associations.size(), 1);
    EXPECT_EQ(dim.associations[0].text, "p14"_s);
    EXPECT_EQ(dim.associations[0].objectHandle, 0x70);
    EXPECT_EQ(dim.associations[0].snapKind, "end"_s);
    EXPECT_EQ(dim.associations[0].subentity, 4);
}

// Fields that fan out or loop are expanded once each and within a length cap.
TEST(DxfObjects, FieldExpansionIsBounded) {
    dxf::DxfReadState st;
    // Ten levels, each FIELD naming the next one four times.
    for (core::Handle h = 1; h <= 10; ++h) {
        dxf::DxfFieldObject f;
        f.evaluator = "AcVar";
        for (int k = 0; k < 4; ++k) {
            f.code += "%<\\_FldIdx " + std::to_string(k) + ">%";
            f.children.push_back(h + 1);
        }
        st.fieldObjects[h] = f;
    }
    std::string code = dxf::fieldCode(st, 1);
    EXPECT_LT(code.size(), 70000u);
    // A ring of two fields ends at the FIELD already being expanded.
    st.fieldObjects.clear();
    st.fieldCodes.clear();
    st.fieldObjects[1] = dxf::DxfFieldObject{"x", "a%<\\_FldIdx 0>%", {2}, {}};
    st.fieldObjects[2] = dxf::DxfFieldObject{"x", "b%<\\_FldIdx 0>%", {1}, {}};
    EXPECT_EQ(dxf::fieldCode(st, 1), "%<a%<b%<>%>%>%");
    // The child is wrapped even when its own evaluator is "_text"; a "_text" top is not.
    st.fieldObjects.clear();
    st.fieldCodes.clear();
    st.fieldObjects[1] = dxf::DxfFieldObject{"AcVar", "%<\\_FldIdx 0>% m", {2}, {}};
    st.fieldObjects[2] = dxf::DxfFieldObject{"_text", "12", {}, {}};
    EXPECT_EQ(dxf::fieldCode(st, 1), "%<%<12>% m>%");
    st.fieldObjects[1].evaluator = "_text";
    st.fieldCodes.clear();
    EXPECT_EQ(dxf::fieldCode(st, 1), "%<12>% m");
}

// A continuation leaves the list only when a kept heading of the same list takes its text.
TEST(DxfObjects, MtextColumnsMergeWithoutLosingRings) {
    core::Drawing d = open("objects.dxf");
    const core::Entity* head = find(d.entities, 0x71);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(core::payloadOf<core::MTextData>(*head).contents, "Column one\\NColumn two"_s);
    EXPECT_EQ(find(d.entities, 0x72), nullptr);
    // Two columns naming each other, and one naming itself, all stay as they are.
    ASSERT_NE(find(d.entities, 0x73), nullptr);
    ASSERT_NE(find(d.entities, 0x74), nullptr);
    ASSERT_NE(find(d.entities, 0x75), nullptr);
    EXPECT_EQ(core::payloadOf<core::MTextData>(*find(d.entities, 0x73)).contents, "Ring A"_s);
    EXPECT_EQ(core::payloadOf<core::MTextData>(*find(d.entities, 0x75)).contents, "Self"_s);
}

TEST(DxfMtext, ColumnData) {
    core::Drawing d = entities(
        "0\nMTEXT\n5\n10\n1\nx\n101\nEmbedded Object\n71\n2\n73\n0\n46\n10\n46\n12\n44\n5\n"
        "0\nMTEXT\n5\n11\n1\nx\n101\nEmbedded Object\n44\n50\n45\n5\n42\n160\n72\n0\n"
        "0\nMTEXT\n5\n12\n1\nx\n1001\nACAD\n1000\nACAD_MTEXT_COLUMN_INFO_BEGIN\n1070\n75\n1070\n2\n1070\n79\n1070\n0\n"
        "1070\n50\n1070\n2\n1040\n30\n1040\n40\n1000\nACAD_MTEXT_COLUMN_INFO_END\n"
        "0\nMTEXT\n5\n13\n1\nx\n101\nEmbedded Object\n72\n99999999\n");
    const auto& a = core::payloadOf<core::MTextData>(at(d, 0x10));
    EXPECT_EQ(a.columnHeights, (rt::List<double>{10, 12}));
    EXPECT_FALSE(a.columnAutoHeight);
    EXPECT_EQ(core::payloadOf<core::MTextData>(at(d, 0x11)).columnCount, 3);
    const auto& c = core::payloadOf<core::MTextData>(at(d, 0x12));
    EXPECT_EQ(c.columnType, 2);
    EXPECT_EQ(c.columnHeights, (rt::List<double>{30, 40}));
    EXPECT_EQ(c.columnCount, 2);
    EXPECT_EQ(core::payloadOf<core::MTextData>(at(d, 0x13)).columnCount, 100); // capped
}

TEST(DxfHatch, OuterLoopFlags) {
    core::Drawing d = entities("0\nHATCH\n5\n10\n2\nSOLID\n70\n1\n91\n2\n"
                               "92\n2\n72\n0\n73\n1\n93\n3\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n97\n0\n"
                               "92\n18\n72\n0\n73\n1\n93\n3\n10\n5\n20\n0\n10\n6\n20\n0\n10\n6\n20\n1\n97\n0\n"
                               "0\nHATCH\n5\n11\n2\nSOLID\n70\n1\n91\n1\n"
                               "92\n2\n72\n0\n73\n1\n93\n3\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n97\n0\n");
    const auto& a = core::payloadOf<core::HatchData>(at(d, 0x10));
    ASSERT_EQ(a.loops.size(), 2);
    EXPECT_FALSE(a.loops[0].outer);
    EXPECT_TRUE(a.loops[1].outer); // 18 = 16 (outermost) + 2
    const auto& b = core::payloadOf<core::HatchData>(at(d, 0x11));
    EXPECT_TRUE(b.loops[0].outer); // none marked: the first becomes outer
}

// Damaged annotation records read to their defaults and never fault.
TEST(DxfDamage, AnnotationRecordsCutShort) {
    for (const char* kind : {"DIMENSION", "TOLERANCE", "MULTILEADER", "ACAD_TABLE", "MLINE", "IMAGE", "WIPEOUT",
                             "VIEWPORT", "LEADER", "ATTDEF", "XLINE", "RAY"}) {
        for (const char* tail : {"", "300\nCONTEXT_DATA{\n302\nLEADER{\n10\n1\n", "100\nAcDbTable\n171\n2\n301\nCELL_VALUE\n",
                                 "74\n3\n41\n1\n", "14\n1\n", "1001\nDORERIR\n1002\n{\n1000\nARRAY\n1005\nZZ\n"}) {
            auto r = dxf::readDrawing(std::string("0\nSECTION\n2\nENTITIES\n0\n") + kind + "\n5\n10\n" + tail);
            EXPECT_TRUE(r) << kind << " " << tail;
        }
    }
    // A REGION without SAT lines gives no entity, with its note.
    core::Drawing d = entities("0\nREGION\n5\n10\n");
    EXPECT_TRUE(d.entities.empty());
    EXPECT_NE(notes(d).find("1 REGION entities without ACIS data skipped (handle 10)"), std::string::npos);
}

// The same drawings written as binary DXF read back to equal drawings.
TEST(DxfBinary, ReadsAsTheAsciiFileReads) {
    for (const char* name : {"annotation", "objects"}) {
        core::Drawing ascii = open(std::string(name) + ".dxf");
        // The binary copies are kept without their opening sentinel, which is put back here.
        auto r = dxf::readDrawing(std::string(dxf::binaryDxfSentinel()) + fixture(std::string(name) + "_binary.body"));
        if (!r) ADD_FAILURE() << name << ": " << r.error().str();
        core::Drawing binary = r ? *r : core::Drawing{};
        EXPECT_EQ(binary.entities.size(), ascii.entities.size()) << name;
        EXPECT_TRUE(binary.entities == ascii.entities) << name;
        EXPECT_TRUE(binary.layouts == ascii.layouts) << name;
        EXPECT_TRUE(binary == ascii) << name << "\n" << notes(binary) << "--\n" << notes(ascii);
    }
}

// Paper space that no LAYOUT object claims is kept in the first layout rather than dropped.
TEST(DxfObjects, UnclaimedPaperSpaceIsKept) {
    auto r = dxf::readDrawing("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n5\n20\n330\n1C\n2\n*Paper_Space7\n0\nCIRCLE\n5\n90\n40\n1\n"
                              "0\nENDBLK\n5\n21\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n91\n67\n1\n0\nENDSEC\n"
                              "0\nSECTION\n2\nOBJECTS\n0\nLAYOUT\n5\n30\n100\nAcDbLayout\n1\nOnly\n71\n1\n0\nENDSEC\n0\nEOF\n");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->layouts.size(), 1);
    EXPECT_EQ(r->layouts[0].name, "Only"_s);
    std::vector<core::Handle> handles;
    for (const core::Entity& e : r->layouts[0].entities) handles.push_back(e.handle);
    EXPECT_EQ(handles, (std::vector<core::Handle>{0x91, 0x90}));
}
