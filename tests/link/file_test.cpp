// The project file: the bytes the writer lays down, a full round trip of every civil object kind and
// a drawing, the reader's message for each kind of damage, and saving that keeps the old file when
// it fails.
#include "link/file.hpp"

#include "core/drawing.hpp"
#include "core/entity_types.hpp"
#include "link/dxf_out.hpp"
#include "link/site_codec.hpp"
#include "rt/codec.hpp"
#include "rt/files.hpp"
#include "support/peak_memory.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using namespace zed;
using namespace rt::literals;

namespace {

core::Entity entityOf(core::Handle h, core::EntityPayload payload, const char* layer = "0") {
    core::Entity e;
    e.handle = h;
    e.layer = rt::Str(layer);
    e.payload = std::move(payload);
    return e;
}

core::Drawing sampleDrawing() {
    core::Drawing d = core::emptyDrawing();
    core::Layer roads;
    roads.name = "C-ROAD"_s;
    roads.color = core::Color::index(3);
    d.layers.push(roads);
    d.entities.push(entityOf(0x100, core::makePayload(core::LineData{0.1, 0.2, 1e6 + 0.3, -7.5}), "C-ROAD"));
    core::Entity circle = entityOf(0x101, core::makePayload(core::CircleData{3, 4, 2.5}));
    circle.color = core::Color::rgb(0x123456);
    d.entities.push(circle);
    d.entities.push(entityOf(0x102, core::makePayload(core::PointData{1.0 / 3.0, 2, 0})));
    core::PolylineData pl;
    pl.vertices = {core::Point2{0, 0}, core::Point2{10, 0}, core::Point2{10, 5}};
    pl.bulges = {0.0, 0.5, 0.0};
    pl.closed = true;
    d.entities.push(entityOf(0x103, core::makePayload(pl)));
    d.nextHandle = 0x200;
    return d;
}

// A site holding every civil object kind, with edge values: non-ASCII and long names, empty lists,
// a point without elevation and integer-keyed drawn stamps.
core::Site fullSite() {
    core::Site s;
    s.settings.projectName = "Daang \"Bagong\" \\ Lansangan\nÑ"_s;
    s.settings.metric = false;
    s.settings.elevDecimals = 0;
    core::DesignStandard std1;
    std1.name = "DPWH"_s;
    std1.speeds = {core::SpeedRow{60}, core::SpeedRow{80}};
    std1.sources = {"Blue book"_s};
    s.standards.push(std1);
    core::CogoPoint p1{1, 1001, 500000.125, 1600000.5, 12.75, "EP"_s, "Edge of pavement"_s, "P1"_s, true};
    p1.attrs.set("grade"_s, "A"_s);
    p1.graphics = {0x100};
    s.points.push(p1);
    s.points.push(core::CogoPoint{2, 1002, -1.0, 0.0, std::nullopt});
    core::PointGroup group{3, "Alle Punkte — 全部"_s};
    group.includeNumbers = "1-10,15"_s;
    group.includeGroups = {"Topo"_s, ""_s};
    group.visible = false;
    s.pointGroups.push(group);
    s.descKeys.push(core::DescKey{"EP*"_s, "$*"_s, "V-EP"_s, "dot"_s, 1, 2, "EDGE"_s, true});
    core::SurveySetup setup{4, 5, 1.25, 1.5, {core::Observation{6, 0.5, 1.4, 25.0, 1.2, "TP"_s}}};
    s.survey.setups.push(setup);
    s.survey.traverses.push(core::Traverse{"T1"_s, {4, 5, 6}});
    s.survey.figures.push(core::Figure{"F1"_s, {core::Point3{1, 2, 3}}, true, false, "V-FIG"_s});
    std::string longName(5000, 'x');
    core::Surface eg{10, rt::Str(longName), {0x101}, 3};
    eg.kind = tin::SurfaceKind::volume;
    eg.definition.pts = {tin::Point3{0, 0, 1}};
    eg.definition.breaklines = {
        tin::Breakline{"ridge"_s, tin::BreaklineKind::wall, {tin::Point3{1, 2, 3}}, 0.2, 1.5, 7}};
    eg.definition.contours = eg.definition.breaklines;
    eg.definition.boundaries = {
        tin::SurfaceBoundary{"outer"_s, tin::BoundaryKind::data, {core::Point2{1, 1}}, false, 3}};
    eg.definition.edits = {
        tin::SurfaceEdit{tin::SurfaceEditTag::addPoint, tin::AddPointEdit{{1, 2, 3}}},
        tin::SurfaceEdit{tin::SurfaceEditTag::movePoint, tin::MovePointEdit{{1, 2}, {3, 4}}},
        tin::SurfaceEdit{tin::SurfaceEditTag::smooth, tin::SmoothEdit{2.5, {core::Point2{0, 1}}}},
        tin::SurfaceEdit{tin::SurfaceEditTag::paste, tin::PasteEdit{4}}};
    eg.definition.gridCols = 2;
    eg.definition.gridRows = 2;
    eg.definition.gridZ = {1.0, 2.0, 3.0, 4.0};
    eg.display.bands = {1.0, 2.0};
    eg.display.bandColors = {0xFF0000};
    eg.display.contourLabelLines = {rt::List<core::Point2>{core::Point2{0, 0}, core::Point2{1, 1}}, {}};
    eg.pts = {tin::Point3{0, 0, 0}, tin::Point3{1, 0, 0}, tin::Point3{0, 1, 0}};
    eg.tris = {0, 1, 2};
    eg.neighbors = {-1, -1, -1};
    eg.builtFrom = tin::BuiltFrom{{0, 3}, {5, 6}};
    eg.notes = {"built"_s};
    s.surfaces.push(eg);
    s.alignments.push(core::Alignment{11, "Main"_s, {}, 1});
    s.profiles.push(core::Profile{12, "Main FG"_s, {}, 0});
    s.profileViews.push(core::ProfileView{13, "PV"_s, {}, 0});
    core::Assembly asm1;
    asm1.id = 14;
    asm1.name = "Rural"_s;
    asm1.at = core::Point2{10, 20};
    core::AssemblyPart lane;
    lane.name = "Lane"_s;
    lane.kind = "lane"_s;
    lane.params.set("Width"_s, 3.0);
    lane.textParams.set("Material"_s, "PCCP"_s);
    core::AssemblyPart shoulder = lane;
    shoulder.name = "Shoulder"_s;
    shoulder.attachTo = 0;
    shoulder.attachPoint = "outer"_s;
    asm1.parts = {lane, shoulder};
    s.assemblies.push(asm1);
    s.corridors.push(core::Corridor{15, "C1"_s, {}, 0});
    s.sampleGroups.push(core::SampleGroup{16, "SL"_s, {}, 0});
    s.featureLines.push(core::FeatureLine{17, "FL"_s, {}, 0});
    s.gradingGroups.push(core::GradingGroup{18, "GG"_s, {}, 0});
    s.pipeNetworks.push(core::PipeNetwork{19, "Storm"_s, {}, 0});
    s.pressureNetworks.push(core::PressureNetwork{20, "Water"_s, {}, 0});
    s.catchments.push(core::Catchment{21, "CA-1"_s, {}, 0});
    s.parcelSites.push(core::ParcelSite{22, "Lots"_s, {}, 0});
    s.viewFrameGroups.push(core::ViewFrameGroup{23, "Sheets"_s, {}, 0});
    s.ext.set("cloud"_s, "{\"a\":1}"_s);
    core::ObjectStyle style{"Standard"_s, "surface"_s};
    style.layers.set("border"_s, "C-TOPO-BNDY"_s);
    s.styles.push(style);
    s.nextId = 24;
    s.stamp = 70000;
    s.pointsStamp = -100;
    s.drawnStamps.set(11, 200);
    s.drawnStamps.set(-5, 1);
    return s;
}

std::string bytesOf(const rt::Bytes& b) {
    return std::string(b.view());
}

// A file made by hand: marker number text, header line, and the two parts.
std::string fileOf(const std::string& marker, const std::string& header, const std::string& rest = "") {
    return "999\nZEDAREZ " + marker + "\n999\n" + header + "\n" + rest;
}

std::string emptyDxf() {
    return link::writeDrawingDxf(core::emptyDrawing()).text;
}

std::string headerFor(size_t dxf, size_t site, const char* encoding = "msgpack+zlib") {
    return "{\"format\":\"zedarez\",\"dxfBytes\":" + std::to_string(dxf) +
           ",\"siteBytes\":" + std::to_string(site) + ",\"siteEncoding\":\"" + encoding + "\"}";
}

std::string packedSite(const std::string& json) {
    rt::JsonValue tree = std::move(rt::JsonValue::parse(rt::Str(json)).value());
    return bytesOf(tree.toMsgpack());
}

} // namespace

TEST(ProjectFile, RoundTripOfEveryCivilKindAndADrawing) {
    core::Drawing d = sampleDrawing();
    d.site = fullSite();
    rt::Bytes bytes = link::writeProject(d);
    ASSERT_TRUE(link::isProjectFile(bytes.view()));
    rt::Result<core::Drawing> back = link::readProject(bytes.view());
    ASSERT_TRUE(back.ok()) << back.error().str();
    EXPECT_EQ(back->site, d.site);
    // Every handle of the site's graphics is in the drawing: no notes.
    EXPECT_EQ(back->importNotes.size(), 0) << back->importNotes[0].str();

    ASSERT_EQ(back->entities.size(), d.entities.size());
    for (int64_t i = 0; i < d.entities.size(); ++i) {
        const core::Entity& a = d.entities.at(i);
        const core::Entity& b = back->entities.at(i);
        EXPECT_EQ(b.handle, a.handle);
        EXPECT_EQ(b.layer, a.layer);
        EXPECT_EQ(b.color, a.color);
        EXPECT_EQ(b.payload, a.payload) << "entity " << i;
    }
    bool roads = false;
    for (const core::Layer& l : back->layers)
        if (l.name == "C-ROAD"_s) roads = l.color == core::Color::index(3);
    EXPECT_TRUE(roads);

    // Saved again, the project gives the same site and drawing part.
    rt::Bytes again = link::writeProject(*back);
    rt::Result<core::Drawing> twice = link::readProject(again.view());
    ASSERT_TRUE(twice.ok());
    EXPECT_EQ(twice->site, d.site);
}

TEST(ProjectFile, EmptySiteRoundTrip) {
    core::Drawing d = core::emptyDrawing();
    rt::Bytes bytes = link::writeProject(d);
    rt::Result<core::Drawing> back = link::readProject(bytes.view());
    ASSERT_TRUE(back.ok()) << back.error().str();
    EXPECT_EQ(back->site, core::Site{});
}

TEST(ProjectFile, BytesOfTheWrittenFile) {
    core::Drawing d = core::emptyDrawing();
    d.site.settings.projectName = "A \"q\" \\ b\nÑ"_s;
    d.site.nextId = 200;
    d.site.points.push(core::CogoPoint{1, 1, 2.0, 3.0});
    std::string f = bytesOf(link::writeProject(d));
    ASSERT_TRUE(
        f.starts_with("999\nZEDAREZ 1\n999\n{\"format\":\"zedarez\",\"version\":1,\"appName\":\"Zedarez\","));
    rt::List<int64_t> ends = link::findLineEnds(f, 4, 1 << 20);
    ASSERT_EQ(ends.size(), 4);
    std::string header = f.substr(ends[2] + 1, ends[3] - ends[2] - 1);
    EXPECT_NE(header.find("\"projectName\":\"A \\\"q\\\" \\\\ b\\nÑ\",\"objects\":0,\"points\":1}"),
              std::string::npos)
        << header;
    rt::JsonValue h = std::move(rt::JsonValue::parse(rt::Str(header)).value());
    int64_t dxfBytes = *h.get("dxfBytes"_s).asInt(), siteBytes = *h.get("siteBytes"_s).asInt();
    ASSERT_EQ(static_cast<int64_t>(f.size()), ends[3] + 1 + dxfBytes + siteBytes);
    EXPECT_EQ(f.substr(ends[3] + 1, 14), "  0\r\nSECTION\r\n");

    std::string site = f.substr(ends[3] + 1 + dxfBytes);
    EXPECT_EQ(static_cast<unsigned char>(site[0]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(site[1]), 0x9C);
    std::optional<rt::Bytes> packed = rt::decompress(rt::Bytes::of(site), "zlib"_s);
    ASSERT_TRUE(packed.has_value());
    std::string mp = bytesOf(*packed);
    EXPECT_EQ(mp.substr(0, 12), std::string("\xDE\x00\x1A\xA8settings", 12));
    // Reals stay float 64 even when whole; integers take their shortest form.
    EXPECT_NE(mp.find(std::string("\xA7"
                                  "easting\xCB\x40\x00\x00\x00\x00\x00\x00\x00",
                                  17)),
              std::string::npos);
    EXPECT_NE(mp.find(std::string("\xA6nextId\xCC\xC8", 9)), std::string::npos);
}

TEST(ProjectFile, NonAsciiDrawingCountsBytes) {
    core::Drawing d = core::emptyDrawing();
    core::Layer l;
    l.name = "Straße"_s;
    d.layers.push(l);
    std::string f = bytesOf(link::writeProject(d));
    std::string dxf = link::writeDrawingDxf(d).text;
    EXPECT_NE(f.find("\"dxfBytes\":" + std::to_string(dxf.size()) + ","), std::string::npos);
    rt::Result<core::Drawing> back = link::readProject(f);
    ASSERT_TRUE(back.ok()) << back.error().str();
}

TEST(ProjectFile, RecognisesItsOwnFiles) {
    struct Case {
        std::string bytes;
        bool project;
    };
    const Case cases[] = {
        {"999\nZEDAREZ 1\n", true},
        {"999\r\nZEDAREZ 1\r\n", true},
        {"  999 \nZEDAREZ x\n", true},
        {"999\nZEDAREZ" + std::string(60, ' ') + "1\n", false},
        {"999\nZEDAREZ " + std::string(60, ' ') + "1\n", false},
        {"999\nzedarez 1\n", false},
        {"999\nZEDAREZ 1", false},
        {"  0\nSECTION\n", false},
        {"\xff\xfe\nZEDAREZ 1\n", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(link::isProjectFile(c.bytes), c.project) << c.bytes;
}

TEST(ProjectFile, FindLineEnds) {
    EXPECT_EQ(link::findLineEnds("a\nb\nc\n", 2, 100), (rt::List<int64_t>{1, 3}));
    EXPECT_EQ(link::findLineEnds("a\nb\nc\n", 9, 4), (rt::List<int64_t>{1, 3}));
    EXPECT_EQ(link::findLineEnds("a\nb\nc\n", 9, 3), (rt::List<int64_t>{1}));
    EXPECT_EQ(link::findLineEnds("", 4, 100), (rt::List<int64_t>{}));
}

// Every damaged file gives its message; none crashes or reads in part.
TEST(ProjectFile, DamagedFilesGiveTheirMessage) {
    std::string dxf = emptyDxf();
    std::string zsite = bytesOf(rt::compress(rt::Bytes::of(packedSite("{}")), "zlib"_s));
    auto good = [&](const std::string& site, const char* enc = "msgpack+zlib") {
        return fileOf("1", headerFor(dxf.size(), site.size(), enc), dxf + site);
    };
    auto assembly = [&](const char* attach) {
        return good(
            packedSite(
                std::string(
                    R"({"assemblies":[{"id":1,"name":"Crown","parts":[{"name":"a","kind":"k","attachTo":)") +
                attach + "}]}]}"),
            "msgpack");
    };
    std::string full = good(zsite);
    struct Case {
        std::string bytes;
        std::string message; // a message ending in "..." is matched on its start
    };
    const Case cases[] = {
        {"hello", "this isn't a Zedarez project file"},
        {"999\nZEDAREZ 1\n999\n", "this Zedarez project file is damaged: its header is cut short"},
        {fileOf("0", "{}"), "this Zedarez project file is damaged: its format version \"0\" isn't a number"},
        {fileOf("-1", "{}"),
         "this Zedarez project file is damaged: its format version \"-1\" isn't a number"},
        {fileOf("x", "{}"), "this Zedarez project file is damaged: its format version \"x\" isn't a number"},
        {fileOf("99999999999999999999", "{}"),
         "this Zedarez project file is damaged: its format version \"99999999999999999999\" isn't a number"},
        {fileOf("2", "{}"),
         "this project was saved by a newer Zedarez (file format 2); this Zedarez reads format 1 "
         "\u2014 update Zedarez to open it"},
        {fileOf("1", "not json"),
         "this Zedarez project file is damaged: its header can't be read (this isn't valid JSON: ..."},
        {fileOf("1", "[]"),
         "this Zedarez project file is damaged: its header can't be read (the JSON doesn't have the "
         "shape of this type)"},
        {fileOf("1", R"({"dxfBytes":"12"})"),
         "this Zedarez project file is damaged: its header can't be read (the JSON "
         "doesn't have the shape of this type)"},
        {fileOf("1", R"({"format":"other"})"),
         "this isn't a Zedarez project file (its header says \"other\")"},
        {full.substr(0, full.size() - 1), "this Zedarez project file is cut short: 1 of its " +
                                              std::to_string(full.size()) + " bytes are missing"},
        {fileOf("1", R"({"dxfBytes":9223372036854775807,"siteBytes":9223372036854775807})"),
         "this Zedarez project file is cut short: its header gives part sizes larger than any file"},
        {fileOf("1", R"({"dxfBytes":-5,"siteBytes":10})", "0123456789"),
         "this Zedarez project file is damaged: its header gives a part a size below 0"},
        {fileOf("1", R"({"dxfBytes":5,"siteBytes":-5})", "0123456789"),
         "this Zedarez project file is damaged: its header gives a part a size below 0"},
        {fileOf("1", headerFor(4, 0), "\x01\x02\x03\x04"), "the drawing in this project can't be read: ..."},
        {good("not zlib"), "the civil objects in this project can't be read: their data is damaged"},
        {good(zsite, "lz4"),
         "the civil objects in this project are stored as \"lz4\", which this Zedarez can't read "
         "\u2014 update Zedarez to open it"},
        {good("\xc1", "msgpack"),
         "the civil objects in this project can't be read (this isn't valid binary data: ..."},
        {good("\xdd\xff\xff\xff\xff", "msgpack"),
         "the civil objects in this project can't be read (this isn't valid binary data: ..."},
        {good("\xc0", "msgpack"),
         "the civil objects in this project can't be read (the data doesn't have the shape of this type)"},
        {good(packedSite(R"({"points":[{"id":1}]})"), "msgpack"),
         "the civil objects in this project can't be read (the data doesn't have the shape of this type)"},
        {assembly("0"), "the civil objects in this project can't be read (the assembly \"Crown\" has a part "
                        "attached to itself)"},
        {assembly("7"),
         "the civil objects in this project can't be read (the assembly \"Crown\" has a part attached to a "
         "part it doesn't have)"},
    };
    for (const Case& c : cases) {
        rt::Result<core::Drawing> r = link::readProject(c.bytes);
        ASSERT_FALSE(r.ok()) << c.message;
        if (c.message.ends_with("...")) {
            std::string start = c.message.substr(0, c.message.size() - 3);
            EXPECT_TRUE(r.error().str().starts_with(start)) << r.error().str();
        } else {
            EXPECT_EQ(r.error().str(), c.message);
        }
    }
}

TEST(ProjectFile, TolerantForms) {
    std::string dxf = emptyDxf();
    std::string mp = packedSite(R"({"nextId":9})");
    std::string zsite = bytesOf(rt::compress(rt::Bytes::of(mp), "zlib"_s));
    const std::string files[] = {
        // Uncompressed site part.
        fileOf("1", headerFor(dxf.size(), mp.size(), "msgpack"), dxf + mp),
        // Header lines with CR LF ends, extra bytes after the site part, a real byte count.
        "999\r\nZEDAREZ 1\r\n999\r\n{\"dxfBytes\":" + std::to_string(dxf.size()) +
            ".0,\"siteBytes\":" + std::to_string(zsite.size()) + "}\r\n" + dxf + zsite + "trailing bytes",
    };
    for (const std::string& f : files) {
        rt::Result<core::Drawing> r = link::readProject(f);
        ASSERT_TRUE(r.ok()) << r.error().str();
        EXPECT_EQ(r->site.nextId, 9);
    }
}

// A count far beyond the bytes of the file is refused before anything is allocated for it.
TEST(ProjectFile, HugeCountsAllocateNothing) {
    zed::test::PeakMemory peak;
    std::string dxf = emptyDxf();
    std::string site = "\x81\xa6points\xdd\x7f\xff\xff\xff";
    std::string zsite = bytesOf(rt::compress(rt::Bytes::of(site), "zlib"_s));
    rt::Result<core::Drawing> r =
        link::readProject(fileOf("1", headerFor(dxf.size(), zsite.size()), dxf + zsite));
    EXPECT_FALSE(r.ok());
    if (peak.available()) {
        EXPECT_LT(peak.bytes(), size_t(16) << 20);
    }
}

TEST(ProjectFile, GraphicsChangedOutsideAreNoted) {
    core::Drawing d = sampleDrawing();
    d.site.alignments.push(core::Alignment{5, "Main road"_s, {0x100, 0x555}, 1});
    d.site.alignments.push(core::Alignment{6, "Kept"_s, {0x101}, 1});
    d.site.surfaces.push(core::Surface{7, "Undrawn"_s, {}, 1});
    d.site.drawnStamps.set(5, 1);
    d.site.drawnStamps.set(6, 1);
    d.site.points.push(core::CogoPoint{8, 1, 0, 0, {}, {}, {}, {}, false, {}, {0x999}});
    d.site.points.push(core::CogoPoint{9, 2, 0, 0, {}, {}, {}, {}, false, {}, {0x998}});
    rt::Result<core::Drawing> r = link::readProject(link::writeProject(d).view());
    ASSERT_TRUE(r.ok()) << r.error().str();
    ASSERT_EQ(r->importNotes.size(), 2);
    EXPECT_EQ(r->importNotes[0],
              "Main road will be drawn again (its graphics were changed outside Zedarez)"_s);
    EXPECT_EQ(r->importNotes[1],
              "Points will be drawn again (their graphics were changed outside Zedarez)"_s);
    EXPECT_FALSE(r->site.drawnStamps.get(5).has_value());
    EXPECT_EQ(r->site.drawnStamps.get(6), std::optional<int64_t>(1));
}

TEST(ProjectFile, GraphicsMissing) {
    rt::Set<core::Handle> handles;
    handles.insert(1);
    handles.insert(2);
    EXPECT_FALSE(link::graphicsMissing(handles, {}));
    EXPECT_FALSE(link::graphicsMissing(handles, {1, 2}));
    EXPECT_TRUE(link::graphicsMissing(handles, {1, 3}));
}

TEST(ProjectFile, SaveAndOpen) {
    std::string dir = ::testing::TempDir();
    rt::Str path = rt::Str(dir + "/link_save_" + std::to_string(::getpid()) + ".zedarez");
    core::Drawing d = sampleDrawing();
    d.site = fullSite();
    ASSERT_TRUE(link::saveProject(path, d).ok());
    rt::Result<core::Drawing> back = link::openProject(path);
    ASSERT_TRUE(back.ok()) << back.error().str();
    EXPECT_EQ(back->site, d.site);
    rt_file_delete(path.raw());

    rt::Result<core::Drawing> missing = link::openProject(rt::Str(dir + "/no_such_folder/x.zedarez"));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().str().starts_with("can't read ")) << missing.error().str();
}

// A save that fails part way (here: the disk refuses a file as large as the new project) leaves the
// last good copy exactly as it was.
TEST(ProjectFile, FailedSaveKeepsTheOldFile) {
    std::string dir = ::testing::TempDir();
    rt::Str path = rt::Str(dir + "/link_keep_" + std::to_string(::getpid()) + ".zedarez");
    core::Drawing small = core::emptyDrawing();
    ASSERT_TRUE(link::saveProject(path, small).ok());
    rt::Result<rt::Bytes> before = rt::fileReadAll(path);
    ASSERT_TRUE(before.ok());

    core::Drawing big = sampleDrawing();
    for (int i = 0; i < 3000; ++i)
        big.site.points.push(core::CogoPoint{i + 1, i + 1, i * 1.5, i * 2.5, i * 0.5, "DESC"_s});
    rt::Bytes bigBytes = link::writeProject(big);
    ASSERT_GT(bigBytes.size(), before->size() + 4096);

    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old;
    lim.rlim_cur = static_cast<rlim_t>(before->size() + 1024);
    setrlimit(RLIMIT_FSIZE, &lim);
    rt::Result<void> saved = link::saveProject(path, big);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved.ok());
    rt::Result<rt::Bytes> after = rt::fileReadAll(path);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(*after, *before);
    EXPECT_TRUE(link::openProject(path).ok());
    rt_file_delete(path.raw());
}

// The site part is written element by element; its bytes must be those of the whole tree, with the
// shortest array header for each list length.
TEST(ProjectFile, StreamedSiteBytesMatchTheTree) {
    EXPECT_EQ(link::encodeSiteMsgpack(fullSite()), link::encodeSite(fullSite()).toMsgpack());
    for (int n : {15, 16, 65535, 65536}) {
        core::Site s;
        for (int i = 0; i < n; ++i)
            s.points.push(core::CogoPoint{i + 1, i + 1, 1.0 * i, 2.0});
        EXPECT_EQ(link::encodeSiteMsgpack(s), link::encodeSite(s).toMsgpack()) << n;
    }
}
