// The DXF reader end to end over small hand-written files in tests/dxf/data.
#include "dxf/read.hpp"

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

const core::Entity* byHandle(const core::Drawing& d, core::Handle h) {
    for (const core::Entity& e : d.entities)
        if (e.handle == h) return &e;
    return nullptr;
}

bool hasNote(const core::Drawing& d, const std::string& note) {
    for (const rt::Str& n : d.importNotes)
        if (n.str() == note) return true;
    return false;
}

std::string notes(const core::Drawing& d) {
    std::string s;
    for (const rt::Str& n : d.importNotes) s += n.str() + "\n";
    return s;
}

} // namespace

TEST(DxfRead, Failures) {
    struct Case {
        std::string input;
        const char* message;
    };
    const Case cases[] = {
        {"", "this DXF file is empty"},
        {fixture("not_dxf.dxf"), "this isn't a DXF file"},
        {"0\nSECTION \n0\nEOF\n", "this isn't a DXF file"},
        {"HEADER\n0\n", "this isn't a DXF file (line 1 isn't a group code)"},
    };
    for (const Case& c : cases) {
        auto r = dxf::readDrawing(c.input);
        ASSERT_FALSE(r) << c.message;
        EXPECT_EQ(r.error().str(), c.message);
    }
}

TEST(DxfRead, EofOnlyGivesTheDxfDefaults) {
    core::Drawing d = open("eof_only.dxf");
    EXPECT_EQ(d.header.insUnits, 0);
    EXPECT_EQ(d.header.textSize, 0.2);
    EXPECT_EQ(d.header.dimStyle.str(), "Standard");
    EXPECT_EQ(d.header.limMax, (core::Point2{12, 9}));
    EXPECT_EQ(d.entities.size(), 0);
    EXPECT_TRUE(hasNote(d, "The file has no ENTITIES section"));
}

TEST(DxfRead, LeadingCommentsAndByteOrderMark) {
    EXPECT_EQ(open("comments.dxf").entities.size(), 1);
    core::Drawing bom = open("bom.dxf");
    ASSERT_EQ(bom.entities.size(), 1);
    EXPECT_EQ(core::payloadOf<core::PointData>(bom.entities[0]).y, 2.0);
}

TEST(DxfRead, Header) {
    core::Drawing d = open("kinds.dxf");
    EXPECT_NEAR(d.header.angleBase, std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(d.header.currentColor, core::Color::index(5));
    EXPECT_EQ(d.header.extMin, (core::Point2{1, 2}));
    EXPECT_EQ(d.headerVars.getOr("$XYZ"_s, ""_s).str(), "1,2.5,0");
    EXPECT_EQ(d.header.textSize, 0.75); // the second of two wins
    EXPECT_NEAR(d.ucsAngle, 3 * std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(d.nextHandle, 0x20000); // $HANDSEED 20000 lies above every handle present
}

TEST(DxfRead, Tables) {
    core::Drawing d = open("kinds.dxf");
    // Layer "0" is added in front; "walls" repeats "Walls": the first of a name wins.
    ASSERT_EQ(d.layers.size(), 2);
    const core::Layer& l = d.layers[1];
    EXPECT_EQ(l.name.str(), "Walls");
    EXPECT_FALSE(l.on);
    EXPECT_TRUE(l.frozen);
    EXPECT_EQ(l.color, core::Color::index(3));
    EXPECT_EQ(l.lineweight, 25);
    ASSERT_EQ(d.linetypes.size(), 4); // DASHED, then the three every drawing has
    EXPECT_EQ(d.linetypes[0].dashes, (rt::List<double>{0.5, -0.25}));
    ASSERT_EQ(d.textStyles.size(), 2);
    EXPECT_EQ(d.textStyles[0].widthFactor, 0.8);
}

TEST(DxfRead, BlocksAndGrouping) {
    core::Drawing d = open("kinds.dxf");
    ASSERT_EQ(d.blocks.size(), 1);
    EXPECT_EQ(d.blocks[0].name.str(), "Door");
    EXPECT_EQ(d.blocks[0].baseX, 1.0);
    EXPECT_EQ(d.blocks[0].entities.size(), 2);
    // POLYLINE with its two VERTEX records, INSERT with its ATTRIB: one entity each.
    const core::Entity* pl = byHandle(d, 0x106);
    ASSERT_TRUE(pl);
    EXPECT_EQ(core::payloadOf<core::PolylineData>(*pl).vertices,
              (rt::List<core::Point2>{{0, 0}, {2, 3}}));
    const core::Entity* ins = byHandle(d, 0x10D);
    ASSERT_TRUE(ins);
    const auto& id = core::payloadOf<core::InsertData>(*ins);
    EXPECT_EQ(id.blockName.str(), "Door");
    EXPECT_NEAR(id.rotation, std::numbers::pi / 6, 1e-12);
    ASSERT_EQ(id.attributes.size(), 1);
    EXPECT_EQ(id.attributes[0].tag.str(), "TAG");
    EXPECT_EQ(id.attributes[0].text.contents.str(), "D-01");
    EXPECT_FALSE(byHandle(d, 0x107));
    EXPECT_FALSE(byHandle(d, 0x10E));
}

TEST(DxfRead, EntityKinds) {
    for (const char* file : {"kinds.dxf", "kinds_crlf.dxf"}) {
        SCOPED_TRACE(file);
        core::Drawing d = open(file);
        EXPECT_EQ(d.entities.size(), 14);
        struct Case {
            core::Handle handle;
            core::EntityKind kind;
        };
        const Case kinds[] = {
            {0x100, core::EntityKind::LINE},   {0x101, core::EntityKind::POINT},
            {0x102, core::EntityKind::CIRCLE}, {0x103, core::EntityKind::ARC},
            {0x104, core::EntityKind::ELLIPSE}, {0x105, core::EntityKind::LWPOLYLINE},
            {0x106, core::EntityKind::LWPOLYLINE}, {0x10A, core::EntityKind::SPLINE},
            {0x10B, core::EntityKind::TEXT},   {0x10C, core::EntityKind::MTEXT},
            {0x10D, core::EntityKind::INSERT}, {0x110, core::EntityKind::SOLID},
            {0x111, core::EntityKind::HATCH}, {0x112, core::EntityKind::LWPOLYLINE},
        };
        for (const Case& c : kinds) {
            const core::Entity* e = byHandle(d, c.handle);
            ASSERT_TRUE(e) << c.handle;
            EXPECT_EQ(e->kind(), c.kind) << c.handle;
        }
        const core::Entity& line = *byHandle(d, 0x100);
        EXPECT_EQ(line.layer.str(), "Walls");
        EXPECT_EQ(line.color, core::Color::index(1));
        EXPECT_EQ(core::payloadOf<core::LineData>(line), (core::LineData{0, 0, 10, 5}));
        EXPECT_EQ(byHandle(d, 0x102)->color, core::Color::rgb(0xFF0000)); // true colour beats the index
        const auto& arc = core::payloadOf<core::ArcData>(*byHandle(d, 0x103));
        EXPECT_NEAR(arc.endAngle, std::numbers::pi / 2, 1e-12);
        const auto& lw = core::payloadOf<core::PolylineData>(*byHandle(d, 0x105));
        EXPECT_TRUE(lw.closed);
        EXPECT_EQ(lw.vertices.size(), 3);
        EXPECT_EQ(lw.bulges, (rt::List<double>{1, 0, 0}));
        const auto& sp = core::payloadOf<core::SplineData>(*byHandle(d, 0x10A));
        EXPECT_EQ(sp.controlPoints.size(), 4);
        EXPECT_EQ(sp.knots.size(), 8);
        const auto& tx = core::payloadOf<core::TextData>(*byHandle(d, 0x10B));
        EXPECT_EQ(tx.contents.str(), "Caf\xC3\xA9");
        EXPECT_EQ(tx.style.str(), "Notes");
        const auto& mt = core::payloadOf<core::MTextData>(*byHandle(d, 0x10C));
        EXPECT_EQ(mt.contents.str(), "first part second");
        EXPECT_EQ(mt.attachment, 5);
        EXPECT_EQ(core::payloadOf<core::SolidData>(*byHandle(d, 0x110)).corners.size(), 4);
        const auto& h = core::payloadOf<core::HatchData>(*byHandle(d, 0x111));
        ASSERT_EQ(h.loops.size(), 2);
        EXPECT_EQ(h.loops[0].vertices.size(), 3);
        EXPECT_EQ(h.loops[1].vertices.size(), 2);
        EXPECT_TRUE(hasNote(d, "1 3D faces read as closed polylines (handle 112)")) << notes(d);
    }
}

TEST(DxfRead, DamagedFilesKeepWhatCameBefore) {
    core::Drawing d = open("damaged_line7.dxf");
    EXPECT_TRUE(hasNote(d, "The file is damaged from line 7: the rest was skipped")) << notes(d);
    EXPECT_EQ(d.entities.size(), 1);
    core::Drawing cut = open("truncated.dxf");
    ASSERT_EQ(cut.entities.size(), 1);
    EXPECT_EQ(core::payloadOf<core::LineData>(cut.entities[0]).startX, 1.0);
}

TEST(DxfRead, CountsFromTheFileAreNotTrusted) {
    core::Drawing d = open("huge_count.dxf");
    ASSERT_EQ(d.entities.size(), 3);
    EXPECT_EQ(core::payloadOf<core::PolylineData>(d.entities[0]).vertices.size(), 2);
    EXPECT_EQ(core::payloadOf<core::HatchData>(d.entities[1]).loops.size(), 1);
    const auto& ins = core::payloadOf<core::InsertData>(d.entities[2]);
    EXPECT_EQ(ins.columnCount, 32767);
    EXPECT_EQ(ins.rowCount, 32767);
}

TEST(DxfRead, HatchEdgeDamage) {
    core::Drawing d = open("hatch_edges.dxf");
    ASSERT_EQ(d.entities.size(), 1);
    const auto& h = core::payloadOf<core::HatchData>(d.entities[0]);
    // A sweep of a million turns is one turn; the spline edge with 2 control points for degree 3 is
    // left out, which leaves its path too short to keep; the last path, cut short, ends at the
    // record's end with the two edges it has.
    ASSERT_EQ(h.loops.size(), 2);
    EXPECT_LE(h.loops[0].vertices.size(), 64);
    EXPECT_EQ(h.loops[1].vertices.size(), 2);
    EXPECT_TRUE(hasNote(d, "1 hatch spline edges with too few control points were left out")) << notes(d);
}

TEST(DxfRead, SelfInsertingBlocksAndHugeHandles) {
    core::Drawing d = open("self_insert.dxf");
    EXPECT_TRUE(hasNote(d, "2 blocks insert themselves (A, B)")) << notes(d);
    EXPECT_EQ(d.blocks.size(), 3);
    EXPECT_TRUE(hasNote(d, "1 handle too large to count on from were renumbered")) << notes(d);
    ASSERT_EQ(d.entities.size(), 2);
    EXPECT_EQ(d.entities[0].handle, 0x31);
    EXPECT_EQ(d.nextHandle, 0x32);
}

TEST(DxfRead, TextEncodings) {
    core::Drawing d = open("mixed_text.dxf");
    ASSERT_EQ(d.entities.size(), 2);
    EXPECT_EQ(core::payloadOf<core::TextData>(d.entities[0]).contents.str(), "Gr\xC3\xB6\xC3\x9F" "e");
    EXPECT_EQ(core::payloadOf<core::TextData>(d.entities[1]).contents.str(), "Ma\xC3\x9F");
    core::Drawing c = open("cp1251.dxf");
    EXPECT_TRUE(hasNote(c, "Text in code page ANSI_1251 was read as windows-1252")) << notes(c);
}

TEST(DxfRead, GroupingBlocksAndPaperSpace) {
    core::Drawing d = open("grouping.dxf");
    // Stray VERTEX and SEQEND add nothing; POLYLINE, VERTEX, LINE: one vertex, then the LINE.
    ASSERT_EQ(d.entities.size(), 3);
    EXPECT_EQ(core::payloadOf<core::PolylineData>(d.entities[0]).vertices, (rt::List<core::Point2>{{1, 2}}));
    EXPECT_EQ(d.entities[1].handle, 0x33);
    EXPECT_EQ(d.entities[2].kind(), core::EntityKind::INSERT);
    // Layout blocks stay out of the block list; "door" repeats "Door"; 67 = 1 inside a block stays.
    ASSERT_EQ(d.blocks.size(), 1);
    EXPECT_EQ(d.blocks[0].name.str(), "Door");
    EXPECT_EQ(d.blocks[0].entities.size(), 1);
    // Paper-space entities are kept in the first layout, not dropped.
    ASSERT_EQ(d.layouts.size(), 1);
    EXPECT_EQ(d.layouts[0].entities.size(), 2);
    EXPECT_EQ(d.nextHandle, 0x37);
    ASSERT_EQ(d.customProperties.size(), 1);
    EXPECT_EQ(d.customProperties[0], (core::CustomProperty{"Client"_s, "ACME"_s}));
}

TEST(DxfRead, SkippedKindsMeshesAndMirroredExtrusions) {
    std::string file = "0\nSECTION\n2\nENTITIES\n"
                       "0\nWIDGET\n5\nA\n0\nWIDGET\n5\nB\n"
                       "0\nPOLYLINE\n5\nC\n70\n64\n0\nVERTEX\n10\n1\n20\n1\n0\nSEQEND\n"
                       "0\nARC\n5\nD\n10\n2\n20\n3\n30\n4\n40\n1\n50\n0\n51\n90\n230\n-1\n"
                       "0\nLINE\n5\nE\n10\n2\n20\n3\n11\n4\n21\n5\n230\n-1\n"
                       "0\nCIRCLE\n5\nF\n40\n1\n210\n0.6\n220\n0\n230\n0.8\n"
                       "0\nENDSEC\n0\nEOF\n";
    auto r = dxf::readDrawing(file);
    ASSERT_TRUE(r);
    const core::Drawing& d = *r;
    EXPECT_TRUE(hasNote(d, "2 WIDGET entities skipped")) << notes(d);
    EXPECT_TRUE(hasNote(d, "1 polyface mesh entity skipped")) << notes(d);
    EXPECT_TRUE(hasNote(d, "1 entities in a tilted plane kept in their plane (handle F)")) << notes(d);
    ASSERT_EQ(d.entities.size(), 3);
    const auto& arc = core::payloadOf<core::ArcData>(d.entities[0]);
    EXPECT_EQ(arc.centerX, -2.0);
    EXPECT_NEAR(arc.startAngle, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(arc.endAngle, std::numbers::pi, 1e-12);
    EXPECT_EQ(d.entities[0].elevation, -4.0);
    EXPECT_EQ(d.entities[0].normal, (core::Point3{0, 0, 1}));
    EXPECT_EQ(core::payloadOf<core::LineData>(d.entities[1]).startX, 2.0); // world coordinates
    EXPECT_EQ(d.entities[2].normal, (core::Point3{0.6, 0, 0.8}));
}

// Inputs the fuzzer found; each must read (or fail with a message) without a fault.
TEST(DxfRead, FuzzFindings) {
    for (const char* file : {"fuzz_hatch_spline_degree.dxf"}) {
        auto r = dxf::readDrawing(fixture(file));
        if (!r) {
            EXPECT_FALSE(r.error().empty()) << file;
        }
    }
}

TEST(DxfRead, LayerExtendedDataAndExtremeColours) {
    std::string file = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
                       "0\nLAYER\n5\n10\n2\nA\n62\n-9223372036854775808\n70\n2\n"
                       "1001\nAcAecLayerStandard\n1000\n\n1000\nOuter walls\n"
                       "1001\nAcCmTransparency\n1071\n33554559\n"
                       "0\nLAYER\n5\n11\n2\nB\n62\n9223372036854775807\n"
                       "0\nENDTAB\n0\nENDSEC\n0\nEOF\n";
    auto r = dxf::readDrawing(file);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->layers.size(), 3);
    const core::Layer& a = r->layers[1];
    EXPECT_FALSE(a.on);
    EXPECT_EQ(a.color, core::Color::index(7));
    EXPECT_TRUE(a.vpFrozenDefault);
    EXPECT_EQ(a.description.str(), "Outer walls");
    EXPECT_EQ(a.transparency, 50); // alpha 127 of 255
    EXPECT_TRUE(r->layers[2].on);
    EXPECT_EQ(r->layers[2].color, core::Color::index(7));
}

TEST(DxfRead, AssemblyAddsStandardRecordsAndMissingLayers) {
    core::Drawing d = open("comments.dxf"); // one LINE on layer "0", no tables
    ASSERT_GE(d.layers.size(), 1);
    EXPECT_EQ(d.layers[0].name.str(), "0");
    EXPECT_EQ(d.linetypes.size(), 3);
    EXPECT_EQ(d.textStyles[0].font.str(), "txt");
    EXPECT_EQ(d.sourceFormat.str(), "DXF AC1009");
    EXPECT_EQ(d.nextHandle, 32);
    core::Drawing k = open("kinds.dxf");
    EXPECT_EQ(k.sourceFormat.str(), "DXF AC1015");
    EXPECT_EQ(k.layers[0].name.str(), "0");
    EXPECT_EQ(k.layers[1].name.str(), "Walls");
}

TEST(DxfRead, MirroredTextAndInsert) {
    std::string file = "0\nSECTION\n2\nENTITIES\n"
                       "0\nTEXT\n5\nA\n10\n2\n20\n3\n1\nx\n50\n30\n230\n-1\n"
                       "0\nTEXT\n5\nB\n10\n2\n20\n3\n1\nx\n50\n400\n"
                       "0\nINSERT\n5\nC\n2\nD\n10\n2\n20\n3\n41\n1.5\n50\n90\n230\n-1\n"
                       "0\nATTRIB\n5\nD\n2\nT\n1\nv\n10\n2\n20\n3\n0\nSEQEND\n"
                       "0\nENDSEC\n0\nEOF\n";
    auto r = dxf::readDrawing(file);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->entities.size(), 3);
    const auto& a = core::payloadOf<core::TextData>(r->entities[0]);
    EXPECT_EQ(a.x, -2.0);
    EXPECT_NEAR(a.rotation, 330 * std::numbers::pi / 180, 1e-12);
    EXPECT_TRUE(a.backward);
    EXPECT_NEAR(core::payloadOf<core::TextData>(r->entities[1]).rotation, 400 * std::numbers::pi / 180, 1e-12);
    const auto& ins = core::payloadOf<core::InsertData>(r->entities[2]);
    EXPECT_EQ(ins.x, -2.0);
    EXPECT_EQ(ins.scaleX, -1.5);
    EXPECT_NEAR(ins.rotation, 3 * std::numbers::pi / 2, 1e-12);
    ASSERT_EQ(ins.attributes.size(), 1);
    EXPECT_EQ(ins.attributes[0].text.x, 2.0); // the attribute's own extrusion decides
}

TEST(DxfRead, MTextDirectionAndBackground) {
    struct Case {
        const char* groups;
        double rotation;
        int64_t flags;
        core::Color background;
    };
    const Case cases[] = {
        {"11\n0\n21\n-1\n50\n45\n", 3 * std::numbers::pi / 2, 0, core::Color::index(7)},
        {"11\n0\n21\n0\n", 0.0, 0, core::Color::index(7)},
        {"50\n-90\n90\n2\n63\n3\n", 3 * std::numbers::pi / 2, 3, core::Color::index(3)},
        {"90\n16\n421\n16711935\n63\n3\n", 0.0, 16, core::Color::rgb(0xFF00FF)},
        {"63\n-9223372036854775808\n", 0.0, 0, core::Color::byLayer()},
    };
    for (const Case& c : cases) {
        std::string file = std::string("0\nSECTION\n2\nENTITIES\n0\nMTEXT\n5\nA\n1\nx\n") + c.groups +
                           "0\nENDSEC\n0\nEOF\n";
        auto r = dxf::readDrawing(file);
        ASSERT_TRUE(r) << c.groups;
        const auto& m = core::payloadOf<core::MTextData>(r->entities[0]);
        EXPECT_NEAR(m.rotation, c.rotation, 1e-12) << c.groups;
        EXPECT_EQ(m.backgroundFlags, c.flags) << c.groups;
        EXPECT_EQ(m.backgroundColor, c.background) << c.groups;
    }
}
