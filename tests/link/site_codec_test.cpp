// The site record as a value tree: defaults of absent keys, the kinds each field accepts, and the
// stored indexes that are checked before anything uses them.
#include "link/site_codec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace zed;
using namespace rt::literals;

namespace {

rt::Result<core::Site> decodeText(const std::string& json) {
    rt::Result<rt::JsonValue> tree = rt::JsonValue::parse(rt::Str(json));
    EXPECT_TRUE(tree.ok()) << json;
    if (!tree) return rt::Result<core::Site>::fail("bad test JSON"_s);
    return link::decodeSite(tree->ref());
}

} // namespace

TEST(SiteCodec, EmptyRootReadsAsANewSite) {
    rt::Result<core::Site> s = decodeText("{}");
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(*s, core::Site{});
    EXPECT_EQ(s->nextId, 1);
    EXPECT_EQ(s->settings.standard, "DPWH"_s);
    EXPECT_EQ(s->settings.scale, 1000.0);
}

TEST(SiteCodec, NonObjectRootFails) {
    for (const char* json : {"[]", "null", "3", "\"site\""}) {
        rt::Result<core::Site> s = decodeText(json);
        ASSERT_FALSE(s.ok()) << json;
        EXPECT_EQ(s.error(), rt::Str(link::kShapeMessage));
    }
}

// Each case: the root object, whether it reads, and what a read gives for nextId.
struct RootCase {
    const char* json;
    bool reads;
    int64_t nextId;
};

TEST(SiteCodec, ScalarRulesAtTheRoot) {
    const RootCase cases[] = {
        {R"({"nextId": 7})", true, 7},
        {R"({"nextId": 7.0})", true, 7},
        {R"({"nextId": 7.5})", false, 0},
        {R"({"nextId": "7"})", false, 0},
        {R"({"nextId": null})", false, 0},
        {R"({"nextId": true})", false, 0},
        {R"({"nextId": 1e19})", false, 0},
        {R"({"NextId": 5})", true, 1},              // keys match with case
        {R"({"nextId": 3, "nextId": 4})", true, 3}, // the first of a twice-held key
        {R"({"unknown": [1, 2], "nextId": 2})", true, 2},
        {R"({"points": {}})", false, 0},
        {R"({"points": [{"id": 1, "number": 1, "easting": 0}]})", false, 0}, // northing missing
        {R"({"styles": [{"kind": "surface"}]})", false, 0},
        {R"({"styles": [{"name": "A", "kind": "surface"}]})", true, 1},
        {R"({"drawnStamps": {"12": 5, "-3": 1}})", true, 1},
        {R"({"drawnStamps": {"a": 1}})", false, 0},
        {R"({"drawnStamps": {"12": 1.5}})", false, 0},
        {R"({"ext": {"cloud": "{}"}})", true, 1},
        {R"({"ext": {"cloud": 3}})", false, 0},
        {R"({"surfaces": [{"id": 4}]})", false, 0}, // name is required
        {R"({"surfaces": [{"id": 4, "name": "EG", "graphics": [1, 2.0]}]})", true, 1},
    };
    for (const RootCase& c : cases) {
        rt::Result<core::Site> s = decodeText(c.json);
        EXPECT_EQ(s.ok(), c.reads) << c.json;
        if (s && c.reads) {
            EXPECT_EQ(s->nextId, c.nextId) << c.json;
        }
    }
}

TEST(SiteCodec, SettingsDefaultsOnlyForAbsentKeys) {
    rt::Result<core::Site> none = decodeText("{}");
    rt::Result<core::Site> empty = decodeText(R"({"settings": {}})");
    ASSERT_TRUE(none.ok() && empty.ok());
    EXPECT_EQ(none->settings, empty->settings);

    rt::Result<core::Site> zeros = decodeText(
        R"({"settings": {"elevDecimals": 0, "areaDecimals": 0, "projectName": "", "epsg": 3123.0, "scale": 500}})");
    ASSERT_TRUE(zeros.ok());
    EXPECT_EQ(zeros->settings.elevDecimals, 0);
    EXPECT_EQ(zeros->settings.areaDecimals, 0);
    EXPECT_EQ(zeros->settings.distDecimals, 3);
    EXPECT_EQ(zeros->settings.epsg, 3123);
    EXPECT_EQ(zeros->settings.scale, 500.0);

    for (const char* bad :
         {R"({"settings": []})", R"({"settings": {"epsg": 3123.5}})", R"({"settings": {"epsg": "3123"}})",
          R"({"settings": {"metric": 1}})", R"({"settings": {"standard": 4}})"})
        EXPECT_FALSE(decodeText(bad).ok()) << bad;
}

TEST(SiteCodec, PointElevationAndRealNulls) {
    rt::Result<core::Site> s = decodeText(
        R"({"points": [{"id": 1, "number": 10, "easting": null, "northing": 5, "elevation": null},
                       {"id": 2, "number": 11, "easting": 1.5, "northing": 2.5, "elevation": 7.25,
                        "attrs": {"b": "2", "a": "1"}}]})");
    ASSERT_TRUE(s.ok());
    ASSERT_EQ(s->points.size(), 2);
    EXPECT_TRUE(std::isnan(s->points[0].easting));
    EXPECT_EQ(s->points[0].northing, 5.0);
    EXPECT_FALSE(s->points[0].elevation.has_value());
    EXPECT_EQ(s->points[1].elevation, std::optional<double>(7.25));
    EXPECT_EQ(s->points[1].attrs.get("a"_s), std::optional<rt::Str>("1"_s));
    // An integer field holding null fails the record.
    EXPECT_FALSE(decodeText(R"({"points": [{"id": 1, "number": null, "easting": 0, "northing": 0}]})").ok());
}

TEST(SiteCodec, AssemblyDefaultsAndParts) {
    rt::Result<core::Site> s = decodeText(
        R"({"assemblies": [{"id": 3, "name": "Rural", "parts": [
              {"name": "Lane", "kind": "laneOutside"},
              {"name": "Shoulder", "kind": "noSuchKind", "attachTo": 0, "params": {"Width": 3.5, "Slope": -0.02}}]}]})");
    ASSERT_TRUE(s.ok());
    const core::Assembly& a = s->assemblies[0];
    EXPECT_EQ(a.layer, "C-ROAD-ASSM"_s);
    EXPECT_EQ(a.at, (core::Point2{0.0, 0.0}));
    ASSERT_EQ(a.parts.size(), 2);
    EXPECT_EQ(a.parts[0].side, "right"_s);
    EXPECT_EQ(a.parts[0].attachTo, -1);
    EXPECT_EQ(a.parts[1].kind, "noSuchKind"_s);
    rt::List<rt::Str> keys = a.parts[1].params.keys();
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[0], "Width"_s);
    EXPECT_EQ(keys[1], "Slope"_s);
    EXPECT_EQ(a.parts[1].params.get("Slope"_s), std::optional<double>(-0.02));

    EXPECT_FALSE(decodeText(R"({"assemblies": [{"id": 3, "name": "R", "parts": [{"name": "Lane"}]}]})").ok());
    EXPECT_FALSE(decodeText(R"({"assemblies": [{"id": 3, "name": "R", "at": {"y": 1}}]})").ok());
    EXPECT_FALSE(
        decodeText(
            R"({"assemblies": [{"id": 3, "name": "R", "parts": [{"name": "L", "kind": "k", "params": {"W": "3"}}]}]})")
            .ok());
}

// A part's attachTo is an index into its own assembly: every bad one is refused with the
// assembly's name, never followed.
TEST(SiteCodec, AssemblyAttachIndexesAreChecked) {
    struct Case {
        const char* attach; // attachTo of parts 0, 1, 2
        const char* message;
    };
    const Case cases[] = {
        {"[-1, 0, 1]", nullptr},
        {"[-1, 0, 0]", nullptr},
        {"[0, -1, -1]", "the assembly \"Rural\" has a part attached to itself"},
        {"[-1, 3, -1]", "the assembly \"Rural\" has a part attached to a part it doesn't have"},
        {"[-1, -2, -1]", "the assembly \"Rural\" has a part attached to a part it doesn't have"},
        {"[1, 2, 0]", "the assembly \"Rural\" has parts attached in a circle"},
        {"[-1, 2, 1]", "the assembly \"Rural\" has parts attached in a circle"},
    };
    for (const Case& c : cases) {
        rt::Result<rt::JsonValue> attach = rt::JsonValue::parse(rt::Str(c.attach));
        std::string parts;
        for (int i = 0; i < 3; ++i) {
            if (i) parts += ",";
            parts +=
                R"({"name": "P", "kind": "k", "attachTo": )" + std::to_string(*(*attach)[i].asInt()) + "}";
        }
        rt::Result<core::Site> s =
            decodeText(R"({"assemblies": [{"id": 1, "name": "Rural", "parts": [)" + parts + "]}]}");
        if (!c.message) {
            EXPECT_TRUE(s.ok()) << c.attach;
        } else {
            ASSERT_FALSE(s.ok()) << c.attach;
            EXPECT_EQ(s.error(), rt::Str(c.message)) << c.attach;
        }
    }
}

TEST(SiteCodec, SharedElementCodecs) {
    auto tree = [](const char* json) { return std::move(rt::JsonValue::parse(rt::Str(json)).value()); };
    {
        rt::JsonValue v = tree(R"({})");
        EXPECT_FALSE(link::decodeXyz(v.ref()).has_value());
        EXPECT_FALSE(link::decodeXy(v.ref()).has_value());
    }
    {
        rt::JsonValue v = tree(R"([1, null, 2.5])");
        auto reals = link::decodeRealList(v.ref());
        ASSERT_TRUE(reals.has_value());
        EXPECT_TRUE(std::isnan((*reals)[1]));
        EXPECT_FALSE(link::decodeIntList(v.ref()).has_value());
    }
    {
        rt::JsonValue v = tree(R"([[1, 2], [], [3]])");
        auto lists = link::decodeRealLists(v.ref());
        ASSERT_TRUE(lists.has_value());
        EXPECT_EQ((*lists)[2][0], 3.0);
    }
    {
        rt::JsonValue v = tree(R"([{"x": 1, "y": 2, "z": 3}, {"x": 4, "y": 5, "z": 6.5}])");
        auto pts = link::decodeXyzList(v.ref());
        ASSERT_TRUE(pts.has_value());
        rt::JsonValue back = link::encodeXyzList(*pts);
        EXPECT_EQ(back.toText(), "[{\"x\":1.0,\"y\":2.0,\"z\":3.0},{\"x\":4.0,\"y\":5.0,\"z\":6.5}]"_s);
    }
    {
        rt::JsonValue v = tree(R"({"b": 2, "a": 1})");
        auto m = link::decodeRealMap(v.ref());
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(link::encodeRealMap(*m).toText(), "{\"b\":2.0,\"a\":1.0}"_s);
        EXPECT_FALSE(link::decodeStringMap(v.ref()).has_value());
    }
}

TEST(SiteCodec, SurfaceDefaults) {
    rt::Result<core::Site> s = decodeText(R"({"surfaces": [{"id": 1, "name": "EG"}]})");
    ASSERT_TRUE(s.ok());
    const core::Surface& f = s->surfaces[0];
    EXPECT_EQ(f.kind, tin::SurfaceKind::tin);
    EXPECT_EQ(f.layer, "C-TOPO"_s);
    EXPECT_EQ(f.definition.gridSpacing, 1.0);
    EXPECT_EQ(f.definition.gridNoData, -9999.0);
    EXPECT_TRUE(f.display.showContours);
    EXPECT_EQ(f.display.minorInterval, 0.5);
    EXPECT_EQ(f.display.majorInterval, 2.5);
    EXPECT_TRUE(f.display.showBorder);
    EXPECT_FALSE(f.display.showTriangles || f.display.showPoints || f.display.showSlopeArrows);
}

TEST(SiteCodec, SurfaceDefinitionParts) {
    rt::Result<core::Site> s = decodeText(R"({"surfaces": [{"id": 1, "name": "EG", "kind": {"grid": null},
        "definition": {"breaklines": [{"pts": []}], "boundaries": [{"kind": {"hide": null}}, {}],
                       "edits": [{"raiseLower": {"dz": 0.5}}, {"paste": {"surface": 4}},
                                 {"smooth": {"spacing": 2, "region": [{"x": 0, "y": 1}]}}]}}]})");
    ASSERT_TRUE(s.ok());
    const tin::SurfaceDefinition& d = s->surfaces[0].definition;
    EXPECT_EQ(s->surfaces[0].kind, tin::SurfaceKind::grid);
    EXPECT_EQ(d.breaklines[0].midOrdinate, 0.1);
    EXPECT_EQ(d.breaklines[0].kind, tin::BreaklineKind::standard);
    EXPECT_EQ(d.boundaries[0].kind, tin::BoundaryKind::hide);
    EXPECT_EQ(d.boundaries[1].kind, tin::BoundaryKind::outer);
    EXPECT_TRUE(d.boundaries[1].nonDestructive);
    ASSERT_EQ(d.edits.size(), 3);
    EXPECT_EQ(d.edits[0].tag, tin::SurfaceEditTag::raiseLower);
    EXPECT_EQ(std::get<tin::RaiseLowerEdit>(d.edits[0].payload).dz, 0.5);
    EXPECT_EQ(std::get<tin::PasteEdit>(d.edits[1].payload).surface, 4);
    EXPECT_EQ(std::get<tin::SmoothEdit>(d.edits[2].payload).region.size(), 1);

    const char* bad[] = {
        R"({"surfaces": [{"id": 1, "name": "EG", "definition": {"edits": [{"raiseLower": {}}]}}]})",
        R"({"surfaces": [{"id": 1, "name": "EG", "definition": {"edits": ["raiseLower"]}}]})",
        R"({"surfaces": [{"id": 1, "name": "EG", "definition": {"edits": [{"raiseLower": {"dz": 1}, "simplify": {"maxChange": 1}}]}}]})",
        R"({"surfaces": [{"id": 1, "name": "EG", "definition": {"edits": [{"lift": {"dz": 1}}]}}]})",
        R"({"surfaces": [{"id": 1, "name": "EG", "definition": {"boundaries": [{"kind": "inner"}]}}]})",
        R"({"surfaces": [{"id": 1, "name": "EG", "kind": "mesh"}]})",
        R"({"surfaces": [{"id": 1, "name": "EG", "definition": []}]})",
        R"({"surfaces": [{"id": 1, "name": "EG", "display": {"bandColors": ["red"]}}]})",
    };
    for (const char* json : bad)
        EXPECT_FALSE(decodeText(json).ok()) << json;
}

// Stored triangles, neighbours and grid sizes are checked before any query can follow them.
TEST(SiteCodec, SurfaceIndexesAreChecked) {
    const std::string pts =
        R"("pts": [{"x":0,"y":0,"z":0},{"x":1,"y":0,"z":0},{"x":0,"y":1,"z":0},{"x":1,"y":1,"z":0}])";
    struct Case {
        std::string body;
        const char* message;
    };
    const Case cases[] = {
        {pts + R"(, "tris": [0,1,2, 1,3,2], "neighbors": [-1,1,-1, -1,-1,0])", nullptr},
        {pts + R"(, "tris": [0,1,2], "neighbors": [])", nullptr},
        {pts + R"(, "tris": [0,1,4])", "the surface \"EG\" has triangles that name points it doesn't have"},
        {pts + R"(, "tris": [0,-1,2])", "the surface \"EG\" has triangles that name points it doesn't have"},
        {pts + R"(, "tris": [0,1])", "the surface \"EG\" has a triangle list that isn't whole triangles"},
        {pts + R"(, "tris": [0,1,2], "neighbors": [-1,-1])",
         "the surface \"EG\" has neighbours that don't match its triangles"},
        {pts + R"(, "tris": [0,1,2], "neighbors": [-1,1,-1])",
         "the surface \"EG\" has neighbours that name triangles it doesn't have"},
        {R"("definition": {"gridCols": 4294967296, "gridRows": 4294967296})",
         "the surface \"EG\" has a grid too large to hold"},
        {R"("definition": {"gridCols": 3, "gridRows": 2, "gridZ": [1, 2, 3, 4, 5]})", nullptr},
    };
    for (const Case& c : cases) {
        rt::Result<core::Site> s = decodeText(R"({"surfaces": [{"id": 1, "name": "EG", )" + c.body + "}]}");
        if (!c.message) {
            EXPECT_TRUE(s.ok()) << c.body;
        } else {
            ASSERT_FALSE(s.ok()) << c.body;
            EXPECT_EQ(s.error(), rt::Str(c.message)) << c.body;
        }
    }
}

TEST(SiteCodec, BuiltFrom) {
    auto tree = [](const char* json) { return std::move(rt::JsonValue::parse(rt::Str(json)).value()); };
    rt::JsonValue empty = tree("{}");
    auto b = link::decodeBuiltFrom(empty.ref());
    ASSERT_TRUE(b.has_value());
    EXPECT_TRUE(b->ids.empty() && b->stamps.empty());
    rt::JsonValue ids = tree(R"({"ids": [1, 2.0]})");
    b = link::decodeBuiltFrom(ids.ref());
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->ids, (rt::List<int64_t>{1, 2}));
    EXPECT_EQ(link::encodeBuiltFrom(*b).toText(), "{\"ids\":[1,2],\"stamps\":[]}"_s);
}

TEST(SiteCodec, PointGroupDefaults) {
    rt::Result<core::Site> s =
        decodeText(R"({"pointGroups": [{"id": 2, "name": "All", "includeAll": true}]})");
    ASSERT_TRUE(s.ok());
    const core::PointGroup& g = s->pointGroups[0];
    EXPECT_TRUE(g.includeAll);
    EXPECT_TRUE(g.visible);
    EXPECT_TRUE(g.includeGroups.empty());
    EXPECT_EQ(g.includeNumbers, ""_s);
    EXPECT_FALSE(decodeText(R"({"pointGroups": [{"id": 2}]})").ok());
    EXPECT_FALSE(decodeText(R"({"pointGroups": [{"id": 2, "name": "A", "includeGroups": [1]}]})").ok());
}
