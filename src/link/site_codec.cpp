#include "link/site_codec.hpp"

#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

namespace zed::link {

using rt::JsonRef;
using rt::JsonTag;
using rt::JsonValue;
using namespace rt::literals;

// ---- scalars ------------------------------------------------------------------------------------

std::optional<int64_t> readInteger(JsonRef v) {
    if (v.tag() == JsonTag::Integer && v.present()) return v.node()->integer;
    if (v.tag() == JsonTag::Float && v.present()) {
        double d = v.node()->number;
        if (std::isfinite(d) && std::trunc(d) == d && std::abs(d) < 9.2e18) return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

std::optional<double> readReal(JsonRef v) {
    if (!v.present()) return std::nullopt;
    switch (v.tag()) {
    case JsonTag::Float:
        return v.node()->number;
    case JsonTag::Integer:
        return static_cast<double>(v.node()->integer);
    case JsonTag::Null:
        return std::numeric_limits<double>::quiet_NaN();
    default:
        return std::nullopt;
    }
}

std::optional<rt::Str> readText(JsonRef v) {
    if (!v.present() || v.tag() != JsonTag::String) return std::nullopt;
    return v.asString();
}

std::optional<bool> readBool(JsonRef v) {
    if (!v.present() || v.tag() != JsonTag::Bool) return std::nullopt;
    return v.asBool();
}

namespace {

// ---- reading: one overload per field type ------------------------------------------------------

bool read(JsonRef v, int64_t& out) {
    auto r = readInteger(v);
    if (r) out = *r;
    return r.has_value();
}
bool read(JsonRef v, double& out) {
    auto r = readReal(v);
    if (r) out = *r;
    return r.has_value();
}
bool read(JsonRef v, bool& out) {
    auto r = readBool(v);
    if (r) out = *r;
    return r.has_value();
}
bool read(JsonRef v, rt::Str& out) {
    auto r = readText(v);
    if (r) out = *r;
    return r.has_value();
}
bool read(JsonRef v, std::optional<double>& out) {
    if (v.isNull()) {
        out.reset();
        return true;
    }
    double d = 0;
    if (!read(v, d)) return false;
    out = d;
    return true;
}
bool read(JsonRef v, core::Point2& out) {
    auto r = decodeXy(v);
    if (r) out = *r;
    return r.has_value();
}
bool read(JsonRef v, core::Point3& out) {
    auto r = decodeXyz(v);
    if (r) out = *r;
    return r.has_value();
}
bool read(JsonRef v, rt::Map<rt::Str, rt::Str>& out) {
    auto r = decodeStringMap(v);
    if (r) out = *r;
    return r.has_value();
}
bool read(JsonRef v, rt::Map<rt::Str, double>& out) {
    auto r = decodeRealMap(v);
    if (r) out = *r;
    return r.has_value();
}
bool read(JsonRef v, rt::Map<int64_t, int64_t>& out) {
    auto r = decodeIntMap(v);
    if (r) out = *r;
    return r.has_value();
}

// Records (defined below; declared here so that the list readers find them).
bool read(JsonRef v, core::ProjectSettings& out);
bool read(JsonRef v, core::SpeedRow& out);
bool read(JsonRef v, core::SuperTable& out);
bool read(JsonRef v, core::RoadClass& out);
bool read(JsonRef v, core::RainfallTable& out);
bool read(JsonRef v, core::DesignStandard& out);
bool read(JsonRef v, core::DescKey& out);
bool read(JsonRef v, core::Observation& out);
bool read(JsonRef v, core::SurveySetup& out);
bool read(JsonRef v, core::Traverse& out);
bool read(JsonRef v, core::Figure& out);
bool read(JsonRef v, core::SurveyData& out);
bool read(JsonRef v, core::CogoPoint& out);
bool read(JsonRef v, core::PointGroup& out);
bool read(JsonRef v, core::AssemblyPart& out);
bool read(JsonRef v, core::Assembly& out);
bool read(JsonRef v, core::ObjectStyle& out);
bool read(JsonRef v, tin::Point3& out);
bool read(JsonRef v, tin::SurfaceKind& out);
bool read(JsonRef v, tin::BreaklineKind& out);
bool read(JsonRef v, tin::BoundaryKind& out);
bool read(JsonRef v, tin::Breakline& out);
bool read(JsonRef v, tin::SurfaceBoundary& out);
bool read(JsonRef v, tin::SurfaceEdit& out);
bool read(JsonRef v, tin::SurfaceDefinition& out);
bool read(JsonRef v, tin::SurfaceDisplay& out);
bool read(JsonRef v, tin::BuiltFrom& out);
bool read(JsonRef v, core::Surface& out);
template <class T> bool readCivil(JsonRef v, T& out);
bool read(JsonRef v, core::Alignment& out) {
    return readCivil(v, out);
}
bool read(JsonRef v, core::Profile& out) {
    return readCivil(v, out);
}
bool read(JsonRef v, core::ProfileView& out) {
    return readCivil(v, out);
}
bool read(JsonRef v, core::Corridor& out) {
    return readCivil(v, out);
}
bool read(JsonRef v, core::SampleGroup& out) {
    return readCivil(v, out);
}
bool read(JsonRef v, core::FeatureLine& out) {
    return readCivil(v, out);
}
bool read(JsonRef v, core::GradingGroup& out) {
    return readCivil(v, out);
}
bool read(JsonRef v, core::PipeNetwork& out) {
    return readCivil(v, out);
}
bool read(JsonRef v, core::PressureNetwork& out) {
    return readCivil(v, out);
}
bool read(JsonRef v, core::Catchment& out) {
    return readCivil(v, out);
}
bool read(JsonRef v, core::ParcelSite& out) {
    return readCivil(v, out);
}
bool read(JsonRef v, core::ViewFrameGroup& out) {
    return readCivil(v, out);
}

template <class T> bool read(JsonRef v, rt::List<T>& out) {
    if (!v.present() || v.tag() != JsonTag::Array) return false;
    int64_t n = v.count();
    // The count is that of a tree already in memory, so reserving it is bounded by the input.
    rt::List<T> list = rt::List<T>::withCapacity(n);
    for (int64_t i = 0; i < n; ++i) {
        T item{};
        if (!read(v[i], item)) return false;
        list.push(std::move(item));
    }
    out = std::move(list);
    return true;
}

template <class T> bool read(JsonRef v, core::IdList<T>& out) {
    if (!v.present() || v.tag() != JsonTag::Array) return false;
    int64_t n = v.count();
    core::IdList<T> list;
    for (int64_t i = 0; i < n; ++i) {
        T item{};
        if (!read(v[i], item)) return false;
        list.push(std::move(item));
    }
    out = std::move(list);
    return true;
}

// One record being read: fields with a default keep it when their key is absent; required fields
// fail the record when absent. The first failure sticks.
struct Fields {
    JsonRef obj;
    bool ok;
    explicit Fields(JsonRef v) : obj(v), ok(v.present() && v.tag() == JsonTag::Object) {}
    template <class T> Fields& opt(const rt::Str& key, T& out) {
        if (!ok) return *this;
        JsonRef v = obj.get(key);
        if (v.present() && !read(v, out)) ok = false;
        return *this;
    }
    template <class T> Fields& req(const rt::Str& key, T& out) {
        if (!ok) return *this;
        JsonRef v = obj.get(key);
        if (!v.present() || !read(v, out)) ok = false;
        return *this;
    }
};

bool read(JsonRef v, core::ProjectSettings& s) {
    return Fields(v)
        .opt("metric"_s, s.metric)
        .opt("standard"_s, s.standard)
        .opt("epsg"_s, s.epsg)
        .opt("combinedFactor"_s, s.combinedFactor)
        .opt("stationDigits"_s, s.stationDigits)
        .opt("stationDecimals"_s, s.stationDecimals)
        .opt("angleFormat"_s, s.angleFormat)
        .opt("elevDecimals"_s, s.elevDecimals)
        .opt("distDecimals"_s, s.distDecimals)
        .opt("areaDecimals"_s, s.areaDecimals)
        .opt("volumeDecimals"_s, s.volumeDecimals)
        .opt("gradeDecimals"_s, s.gradeDecimals)
        .opt("areaUnit"_s, s.areaUnit)
        .opt("scale"_s, s.scale)
        .opt("projectName"_s, s.projectName)
        .opt("projectNumber"_s, s.projectNumber)
        .opt("client"_s, s.client)
        .opt("location"_s, s.location)
        .opt("designer"_s, s.designer)
        .ok;
}

bool read(JsonRef v, core::SpeedRow& r) {
    return Fields(v).opt("speed"_s, r.speed).ok;
}
bool read(JsonRef v, core::SuperTable& r) {
    return Fields(v).opt("maxRate"_s, r.maxRate).ok;
}
bool read(JsonRef v, core::RoadClass& r) {
    return Fields(v).opt("name"_s, r.name).ok;
}
bool read(JsonRef v, core::RainfallTable& r) {
    return Fields(v).opt("station"_s, r.station).ok;
}

bool read(JsonRef v, core::DesignStandard& s) {
    return Fields(v)
        .req("name"_s, s.name)
        .opt("description"_s, s.description)
        .opt("metric"_s, s.metric)
        .opt("speeds"_s, s.speeds)
        .opt("superTables"_s, s.superTables)
        .opt("roadClasses"_s, s.roadClasses)
        .opt("rainfall"_s, s.rainfall)
        .opt("pipeMinCover"_s, s.pipeMinCover)
        .opt("pipeMinVelocity"_s, s.pipeMinVelocity)
        .opt("pipeMaxVelocity"_s, s.pipeMaxVelocity)
        .opt("pipeMinSlope"_s, s.pipeMinSlope)
        .opt("pipeMinDiameter"_s, s.pipeMinDiameter)
        .opt("sources"_s, s.sources)
        .ok;
}

bool read(JsonRef v, core::DescKey& k) {
    return Fields(v)
        .req("code"_s, k.code)
        .opt("format"_s, k.format)
        .opt("layer"_s, k.layer)
        .opt("symbol"_s, k.symbol)
        .opt("scaleParam"_s, k.scaleParam)
        .opt("rotateParam"_s, k.rotateParam)
        .opt("figure"_s, k.figure)
        .opt("breakline"_s, k.breakline)
        .ok;
}

bool read(JsonRef v, core::Observation& o) {
    return Fields(v)
        .req("point"_s, o.point)
        .opt("horizontal"_s, o.horizontal)
        .opt("zenith"_s, o.zenith)
        .opt("slopeDistance"_s, o.slopeDistance)
        .opt("targetHeight"_s, o.targetHeight)
        .opt("desc"_s, o.desc)
        .ok;
}

bool read(JsonRef v, core::SurveySetup& s) {
    return Fields(v)
        .req("station"_s, s.station)
        .opt("backsight"_s, s.backsight)
        .opt("backsightAzimuth"_s, s.backsightAzimuth)
        .opt("instrumentHeight"_s, s.instrumentHeight)
        .opt("observations"_s, s.observations)
        .ok;
}

bool read(JsonRef v, core::Traverse& t) {
    return Fields(v)
        .req("name"_s, t.name)
        .opt("stations"_s, t.stations)
        .opt("startBacksight"_s, t.startBacksight)
        .opt("endForesight"_s, t.endForesight)
        .opt("method"_s, t.method)
        .opt("linearMisclosure"_s, t.linearMisclosure)
        .opt("angularMisclosure"_s, t.angularMisclosure)
        .opt("precision"_s, t.precision)
        .ok;
}

bool read(JsonRef v, core::Figure& f) {
    return Fields(v)
        .req("name"_s, f.name)
        .opt("pts"_s, f.pts)
        .opt("closed"_s, f.closed)
        .opt("breakline"_s, f.breakline)
        .opt("layer"_s, f.layer)
        .ok;
}

bool read(JsonRef v, core::SurveyData& s) {
    return Fields(v)
        .opt("setups"_s, s.setups)
        .opt("traverses"_s, s.traverses)
        .opt("figures"_s, s.figures)
        .opt("distanceError"_s, s.distanceError)
        .opt("distancePpm"_s, s.distancePpm)
        .opt("angleErrorSec"_s, s.angleErrorSec)
        .opt("centeringError"_s, s.centeringError)
        .opt("targetError"_s, s.targetError)
        .ok;
}

bool read(JsonRef v, core::CogoPoint& p) {
    return Fields(v)
        .req("id"_s, p.id)
        .req("number"_s, p.number)
        .req("easting"_s, p.easting)
        .req("northing"_s, p.northing)
        .opt("elevation"_s, p.elevation)
        .opt("rawDesc"_s, p.rawDesc)
        .opt("fullDesc"_s, p.fullDesc)
        .opt("name"_s, p.name)
        .opt("locked"_s, p.locked)
        .opt("attrs"_s, p.attrs)
        .opt("graphics"_s, p.graphics)
        .ok;
}

// A point group has no graphics of its own and no stamp in the file.
bool read(JsonRef v, core::PointGroup& g) {
    return Fields(v)
        .req("id"_s, g.id)
        .req("name"_s, g.name)
        .opt("description"_s, g.description)
        .opt("includeAll"_s, g.includeAll)
        .opt("includeNumbers"_s, g.includeNumbers)
        .opt("excludeNumbers"_s, g.excludeNumbers)
        .opt("includeRawDesc"_s, g.includeRawDesc)
        .opt("excludeRawDesc"_s, g.excludeRawDesc)
        .opt("includeFullDesc"_s, g.includeFullDesc)
        .opt("excludeFullDesc"_s, g.excludeFullDesc)
        .opt("includeElevations"_s, g.includeElevations)
        .opt("excludeElevations"_s, g.excludeElevations)
        .opt("includeGroups"_s, g.includeGroups)
        .opt("style"_s, g.style)
        .opt("visible"_s, g.visible)
        .ok;
}

bool read(JsonRef v, core::AssemblyPart& p) {
    return Fields(v)
        .req("name"_s, p.name)
        .req("kind"_s, p.kind)
        .opt("side"_s, p.side)
        .opt("params"_s, p.params)
        .opt("textParams"_s, p.textParams)
        .opt("attachTo"_s, p.attachTo)
        .opt("attachPoint"_s, p.attachPoint)
        .ok;
}

bool read(JsonRef v, core::Assembly& a) {
    return Fields(v)
        .req("id"_s, a.id)
        .req("name"_s, a.name)
        .opt("description"_s, a.description)
        .opt("at"_s, a.at)
        .opt("parts"_s, a.parts)
        .opt("style"_s, a.style)
        .opt("layer"_s, a.layer)
        .opt("stamp"_s, a.stamp)
        .opt("graphics"_s, a.graphics)
        .ok;
}

// ---- surfaces -----------------------------------------------------------------------------------

template <class E, size_t N> bool readEnum(JsonRef v, E& out, const char* const (&names)[N]) {
    // A name, or an object of exactly one member whose key is the name.
    std::optional<rt::Str> name;
    if (v.tag() == JsonTag::String)
        name = v.asString();
    else if (v.tag() == JsonTag::Object && v.count() == 1)
        name = v.key(0);
    if (!name) return false;
    for (size_t i = 0; i < N; ++i)
        if (name->view() == names[i]) {
            out = static_cast<E>(i);
            return true;
        }
    return false;
}

const char* const kSurfaceKinds[] = {"tin", "grid", "volume"};
const char* const kBreaklineKinds[] = {"standard", "proximity", "wall", "nonDestructive"};
const char* const kBoundaryKinds[] = {"outer", "hide", "show", "data"};
const char* const kEditNames[] = {
    "addPoint",   "deletePoint",   "movePoint",       "modifyPoint", "addLine",  "deleteLine", "swapEdge",
    "raiseLower", "maxEdgeLength", "deleteLongEdges", "smooth",      "simplify", "paste"};

bool read(JsonRef v, tin::Point3& p) {
    return Fields(v).req("x"_s, p.x).req("y"_s, p.y).req("z"_s, p.z).ok;
}
bool read(JsonRef v, tin::SurfaceKind& k) {
    return readEnum(v, k, kSurfaceKinds);
}
bool read(JsonRef v, tin::BreaklineKind& k) {
    return readEnum(v, k, kBreaklineKinds);
}
bool read(JsonRef v, tin::BoundaryKind& k) {
    return readEnum(v, k, kBoundaryKinds);
}

bool read(JsonRef v, tin::Breakline& b) {
    return Fields(v)
        .opt("name"_s, b.name)
        .opt("kind"_s, b.kind)
        .opt("pts"_s, b.pts)
        .opt("midOrdinate"_s, b.midOrdinate)
        .opt("wallHeight"_s, b.wallHeight)
        .opt("source"_s, b.source)
        .ok;
}

bool read(JsonRef v, tin::SurfaceBoundary& b) {
    return Fields(v)
        .opt("name"_s, b.name)
        .opt("kind"_s, b.kind)
        .opt("pts"_s, b.pts)
        .opt("nonDestructive"_s, b.nonDestructive)
        .opt("source"_s, b.source)
        .ok;
}

bool read(JsonRef v, tin::SurfaceEdit& e) {
    if (v.tag() != JsonTag::Object || v.count() != 1) return false;
    std::optional<rt::Str> name = v.key(0);
    if (!name) return false;
    int tag = -1;
    for (int i = 0; i < 13; ++i)
        if (name->view() == kEditNames[i]) tag = i;
    if (tag < 0) return false;
    e.tag = static_cast<tin::SurfaceEditTag>(tag);
    // Every data key of an edit is required.
    JsonRef d = v[0];
    auto take = [&](auto x, auto fields) {
        Fields f(d);
        fields(f, x);
        e.payload = x;
        return f.ok;
    };
    switch (e.tag) {
    case tin::SurfaceEditTag::addPoint:
        return take(tin::AddPointEdit{}, [](Fields& f, auto& x) { f.req("at"_s, x.at); });
    case tin::SurfaceEditTag::deletePoint:
        return take(tin::DeletePointEdit{}, [](Fields& f, auto& x) { f.req("at"_s, x.at); });
    case tin::SurfaceEditTag::movePoint:
        return take(tin::MovePointEdit{},
                    [](Fields& f, auto& x) { f.req("from"_s, x.from).req("to"_s, x.to); });
    case tin::SurfaceEditTag::modifyPoint:
        return take(tin::ModifyPointEdit{}, [](Fields& f, auto& x) { f.req("at"_s, x.at).req("z"_s, x.z); });
    case tin::SurfaceEditTag::addLine:
        return take(tin::AddLineEdit{}, [](Fields& f, auto& x) { f.req("a"_s, x.a).req("b"_s, x.b); });
    case tin::SurfaceEditTag::deleteLine:
        return take(tin::DeleteLineEdit{}, [](Fields& f, auto& x) { f.req("a"_s, x.a).req("b"_s, x.b); });
    case tin::SurfaceEditTag::swapEdge:
        return take(tin::SwapEdgeEdit{}, [](Fields& f, auto& x) { f.req("a"_s, x.a).req("b"_s, x.b); });
    case tin::SurfaceEditTag::raiseLower:
        return take(tin::RaiseLowerEdit{}, [](Fields& f, auto& x) { f.req("dz"_s, x.dz); });
    case tin::SurfaceEditTag::maxEdgeLength:
        return take(tin::MaxEdgeLengthEdit{}, [](Fields& f, auto& x) { f.req("length"_s, x.length); });
    case tin::SurfaceEditTag::deleteLongEdges:
        return take(tin::DeleteLongEdgesEdit{}, [](Fields& f, auto& x) { f.req("length"_s, x.length); });
    case tin::SurfaceEditTag::smooth:
        return take(tin::SmoothEdit{},
                    [](Fields& f, auto& x) { f.req("spacing"_s, x.spacing).req("region"_s, x.region); });
    case tin::SurfaceEditTag::simplify:
        return take(tin::SimplifyEdit{}, [](Fields& f, auto& x) { f.req("maxChange"_s, x.maxChange); });
    case tin::SurfaceEditTag::paste:
        return take(tin::PasteEdit{}, [](Fields& f, auto& x) { f.req("surface"_s, x.surface); });
    }
    return false;
}

bool read(JsonRef v, tin::SurfaceDefinition& d) {
    return Fields(v)
        .opt("pointGroups"_s, d.pointGroups)
        .opt("pts"_s, d.pts)
        .opt("breaklines"_s, d.breaklines)
        .opt("boundaries"_s, d.boundaries)
        .opt("contours"_s, d.contours)
        .opt("contourWeed"_s, d.contourWeed)
        .opt("edits"_s, d.edits)
        .opt("gridOrigin"_s, d.gridOrigin)
        .opt("gridSpacing"_s, d.gridSpacing)
        .opt("gridCols"_s, d.gridCols)
        .opt("gridRows"_s, d.gridRows)
        .opt("gridZ"_s, d.gridZ)
        .opt("gridNoData"_s, d.gridNoData)
        .opt("base"_s, d.base)
        .opt("compare"_s, d.compare)
        .opt("minElevation"_s, d.minElevation)
        .opt("maxElevation"_s, d.maxElevation)
        .opt("maxEdgeLength"_s, d.maxEdgeLength)
        .opt("pasteSurfaces"_s, d.pasteSurfaces)
        .ok;
}

bool read(JsonRef v, tin::SurfaceDisplay& d) {
    return Fields(v)
        .opt("showContours"_s, d.showContours)
        .opt("minorInterval"_s, d.minorInterval)
        .opt("majorInterval"_s, d.majorInterval)
        .opt("smoothContours"_s, d.smoothContours)
        .opt("showTriangles"_s, d.showTriangles)
        .opt("showPoints"_s, d.showPoints)
        .opt("showBorder"_s, d.showBorder)
        .opt("analysis"_s, d.analysis)
        .opt("bands"_s, d.bands)
        .opt("bandColors"_s, d.bandColors)
        .opt("showSlopeArrows"_s, d.showSlopeArrows)
        .opt("contourLabelLines"_s, d.contourLabelLines)
        .opt("spotLabels"_s, d.spotLabels)
        .opt("slopeLabels"_s, d.slopeLabels)
        .ok;
}

bool read(JsonRef v, tin::BuiltFrom& b) {
    return Fields(v).opt("ids"_s, b.ids).opt("stamps"_s, b.stamps).ok;
}

bool read(JsonRef v, core::Surface& s) {
    return Fields(v)
        .req("id"_s, s.id)
        .req("name"_s, s.name)
        .opt("description"_s, s.description)
        .opt("kind"_s, s.kind)
        .opt("style"_s, s.style)
        .opt("layer"_s, s.layer)
        .opt("definition"_s, s.definition)
        .opt("display"_s, s.display)
        .opt("pts"_s, s.pts)
        .opt("tris"_s, s.tris)
        .opt("neighbors"_s, s.neighbors)
        .opt("builtFrom"_s, s.builtFrom)
        .opt("notes"_s, s.notes)
        .opt("locked"_s, s.locked)
        .opt("stamp"_s, s.stamp)
        .opt("graphics"_s, s.graphics)
        .ok;
}

// The kinds whose records hold only what every civil object has; their own fields come with the
// subsystems that build them.
template <class T> bool readCivil(JsonRef v, T& o) {
    return Fields(v)
        .req("id"_s, o.id)
        .req("name"_s, o.name)
        .opt("stamp"_s, o.stamp)
        .opt("graphics"_s, o.graphics)
        .ok;
}

bool read(JsonRef v, core::ObjectStyle& s) {
    return Fields(v)
        .req("name"_s, s.name)
        .req("kind"_s, s.kind)
        .opt("layers"_s, s.layers)
        .opt("values"_s, s.values)
        .ok;
}

// ---- writing ------------------------------------------------------------------------------------

JsonValue enc(int64_t v) {
    return JsonValue::of(v);
}
JsonValue enc(double v) {
    return JsonValue::of(v);
}
JsonValue enc(bool v) {
    return JsonValue::of(v);
}
JsonValue enc(const rt::Str& v) {
    return JsonValue::of(v);
}
JsonValue enc(const std::optional<double>& v) {
    return v ? JsonValue::of(*v) : JsonValue::null();
}
JsonValue enc(const core::Point2& p) {
    JsonValue o = JsonValue::object();
    o.insert("x"_s, JsonValue::of(p.x));
    o.insert("y"_s, JsonValue::of(p.y));
    return o;
}
JsonValue enc(const core::Point3& p) {
    JsonValue o = JsonValue::object();
    o.insert("x"_s, JsonValue::of(p.x));
    o.insert("y"_s, JsonValue::of(p.y));
    o.insert("z"_s, JsonValue::of(p.z));
    return o;
}
JsonValue enc(const rt::Map<rt::Str, rt::Str>& m) {
    JsonValue o = JsonValue::object();
    for (auto [k, v] : m)
        o.insert(k, JsonValue::of(v));
    return o;
}
JsonValue enc(const rt::Map<rt::Str, double>& m) {
    return encodeRealMap(m);
}
JsonValue enc(const rt::Map<int64_t, int64_t>& m) {
    JsonValue o = JsonValue::object();
    for (auto [k, v] : m)
        o.insert(JsonValue::of(k), JsonValue::of(v));
    return o;
}

JsonValue enc(const core::ProjectSettings& s);
JsonValue enc(const core::SpeedRow& r);
JsonValue enc(const core::SuperTable& r);
JsonValue enc(const core::RoadClass& r);
JsonValue enc(const core::RainfallTable& r);
JsonValue enc(const core::DesignStandard& s);
JsonValue enc(const core::DescKey& k);
JsonValue enc(const core::Observation& o);
JsonValue enc(const core::SurveySetup& s);
JsonValue enc(const core::Traverse& t);
JsonValue enc(const core::Figure& f);
JsonValue enc(const core::SurveyData& s);
JsonValue enc(const core::CogoPoint& p);
JsonValue enc(const core::PointGroup& g);
JsonValue enc(const core::AssemblyPart& p);
JsonValue enc(const core::Assembly& a);
JsonValue enc(const core::ObjectStyle& s);
JsonValue enc(const tin::Point3& p);
JsonValue enc(tin::SurfaceKind k);
JsonValue enc(tin::BreaklineKind k);
JsonValue enc(tin::BoundaryKind k);
JsonValue enc(const tin::Breakline& b);
JsonValue enc(const tin::SurfaceBoundary& b);
JsonValue enc(const tin::SurfaceEdit& e);
JsonValue enc(const tin::SurfaceDefinition& d);
JsonValue enc(const tin::SurfaceDisplay& d);
JsonValue enc(const tin::BuiltFrom& b);
JsonValue enc(const core::Surface& s);
template <class T> JsonValue encCivil(const T& o);
JsonValue enc(const core::Alignment& o) {
    return encCivil(o);
}
JsonValue enc(const core::Profile& o) {
    return encCivil(o);
}
JsonValue enc(const core::ProfileView& o) {
    return encCivil(o);
}
JsonValue enc(const core::Corridor& o) {
    return encCivil(o);
}
JsonValue enc(const core::SampleGroup& o) {
    return encCivil(o);
}
JsonValue enc(const core::FeatureLine& o) {
    return encCivil(o);
}
JsonValue enc(const core::GradingGroup& o) {
    return encCivil(o);
}
JsonValue enc(const core::PipeNetwork& o) {
    return encCivil(o);
}
JsonValue enc(const core::PressureNetwork& o) {
    return encCivil(o);
}
JsonValue enc(const core::Catchment& o) {
    return encCivil(o);
}
JsonValue enc(const core::ParcelSite& o) {
    return encCivil(o);
}
JsonValue enc(const core::ViewFrameGroup& o) {
    return encCivil(o);
}

template <class T> JsonValue enc(const rt::List<T>& list) {
    JsonValue a = JsonValue::array();
    for (const T& v : list)
        a.push(enc(v));
    return a;
}
template <class T> JsonValue enc(const core::IdList<T>& list) {
    JsonValue a = JsonValue::array();
    for (const T& v : list)
        a.push(enc(v));
    return a;
}

// One record being written, its keys in the order of the calls.
struct Out {
    JsonValue obj = JsonValue::object();
    template <class T> Out& put(const rt::Str& key, const T& v) {
        obj.insert(key, enc(v));
        return *this;
    }
};

JsonValue enc(const core::ProjectSettings& s) {
    return std::move(Out()
                         .put("metric"_s, s.metric)
                         .put("standard"_s, s.standard)
                         .put("epsg"_s, s.epsg)
                         .put("combinedFactor"_s, s.combinedFactor)
                         .put("stationDigits"_s, s.stationDigits)
                         .put("stationDecimals"_s, s.stationDecimals)
                         .put("angleFormat"_s, s.angleFormat)
                         .put("elevDecimals"_s, s.elevDecimals)
                         .put("distDecimals"_s, s.distDecimals)
                         .put("areaDecimals"_s, s.areaDecimals)
                         .put("volumeDecimals"_s, s.volumeDecimals)
                         .put("gradeDecimals"_s, s.gradeDecimals)
                         .put("areaUnit"_s, s.areaUnit)
                         .put("scale"_s, s.scale)
                         .put("projectName"_s, s.projectName)
                         .put("projectNumber"_s, s.projectNumber)
                         .put("client"_s, s.client)
                         .put("location"_s, s.location)
                         .put("designer"_s, s.designer)
                         .obj);
}

JsonValue enc(const core::SpeedRow& r) {
    return std::move(Out().put("speed"_s, r.speed).obj);
}
JsonValue enc(const core::SuperTable& r) {
    return std::move(Out().put("maxRate"_s, r.maxRate).obj);
}
JsonValue enc(const core::RoadClass& r) {
    return std::move(Out().put("name"_s, r.name).obj);
}
JsonValue enc(const core::RainfallTable& r) {
    return std::move(Out().put("station"_s, r.station).obj);
}

JsonValue enc(const core::DesignStandard& s) {
    return std::move(Out()
                         .put("name"_s, s.name)
                         .put("description"_s, s.description)
                         .put("metric"_s, s.metric)
                         .put("speeds"_s, s.speeds)
                         .put("superTables"_s, s.superTables)
                         .put("roadClasses"_s, s.roadClasses)
                         .put("rainfall"_s, s.rainfall)
                         .put("pipeMinCover"_s, s.pipeMinCover)
                         .put("pipeMinVelocity"_s, s.pipeMinVelocity)
                         .put("pipeMaxVelocity"_s, s.pipeMaxVelocity)
                         .put("pipeMinSlope"_s, s.pipeMinSlope)
                         .put("pipeMinDiameter"_s, s.pipeMinDiameter)
                         .put("sources"_s, s.sources)
                         .obj);
}

JsonValue enc(const core::DescKey& k) {
    return std::move(Out()
                         .put("code"_s, k.code)
                         .put("format"_s, k.format)
                         .put("layer"_s, k.layer)
                         .put("symbol"_s, k.symbol)
                         .put("scaleParam"_s, k.scaleParam)
                         .put("rotateParam"_s, k.rotateParam)
                         .put("figure"_s, k.figure)
                         .put("breakline"_s, k.breakline)
                         .obj);
}

JsonValue enc(const core::Observation& o) {
    return std::move(Out()
                         .put("point"_s, o.point)
                         .put("horizontal"_s, o.horizontal)
                         .put("zenith"_s, o.zenith)
                         .put("slopeDistance"_s, o.slopeDistance)
                         .put("targetHeight"_s, o.targetHeight)
                         .put("desc"_s, o.desc)
                         .obj);
}

JsonValue enc(const core::SurveySetup& s) {
    return std::move(Out()
                         .put("station"_s, s.station)
                         .put("backsight"_s, s.backsight)
                         .put("backsightAzimuth"_s, s.backsightAzimuth)
                         .put("instrumentHeight"_s, s.instrumentHeight)
                         .put("observations"_s, s.observations)
                         .obj);
}

JsonValue enc(const core::Traverse& t) {
    return std::move(Out()
                         .put("name"_s, t.name)
                         .put("stations"_s, t.stations)
                         .put("startBacksight"_s, t.startBacksight)
                         .put("endForesight"_s, t.endForesight)
                         .put("method"_s, t.method)
                         .put("linearMisclosure"_s, t.linearMisclosure)
                         .put("angularMisclosure"_s, t.angularMisclosure)
                         .put("precision"_s, t.precision)
                         .obj);
}

JsonValue enc(const core::Figure& f) {
    return std::move(Out()
                         .put("name"_s, f.name)
                         .put("pts"_s, f.pts)
                         .put("closed"_s, f.closed)
                         .put("breakline"_s, f.breakline)
                         .put("layer"_s, f.layer)
                         .obj);
}

JsonValue enc(const core::SurveyData& s) {
    return std::move(Out()
                         .put("setups"_s, s.setups)
                         .put("traverses"_s, s.traverses)
                         .put("figures"_s, s.figures)
                         .put("distanceError"_s, s.distanceError)
                         .put("distancePpm"_s, s.distancePpm)
                         .put("angleErrorSec"_s, s.angleErrorSec)
                         .put("centeringError"_s, s.centeringError)
                         .put("targetError"_s, s.targetError)
                         .obj);
}

JsonValue enc(const core::CogoPoint& p) {
    return std::move(Out()
                         .put("id"_s, p.id)
                         .put("number"_s, p.number)
                         .put("easting"_s, p.easting)
                         .put("northing"_s, p.northing)
                         .put("elevation"_s, p.elevation)
                         .put("rawDesc"_s, p.rawDesc)
                         .put("fullDesc"_s, p.fullDesc)
                         .put("name"_s, p.name)
                         .put("locked"_s, p.locked)
                         .put("attrs"_s, p.attrs)
                         .put("graphics"_s, p.graphics)
                         .obj);
}

JsonValue enc(const core::PointGroup& g) {
    return std::move(Out()
                         .put("id"_s, g.id)
                         .put("name"_s, g.name)
                         .put("description"_s, g.description)
                         .put("includeAll"_s, g.includeAll)
                         .put("includeNumbers"_s, g.includeNumbers)
                         .put("excludeNumbers"_s, g.excludeNumbers)
                         .put("includeRawDesc"_s, g.includeRawDesc)
                         .put("excludeRawDesc"_s, g.excludeRawDesc)
                         .put("includeFullDesc"_s, g.includeFullDesc)
                         .put("excludeFullDesc"_s, g.excludeFullDesc)
                         .put("includeElevations"_s, g.includeElevations)
                         .put("excludeElevations"_s, g.excludeElevations)
                         .put("includeGroups"_s, g.includeGroups)
                         .put("style"_s, g.style)
                         .put("visible"_s, g.visible)
                         .obj);
}

JsonValue enc(const core::AssemblyPart& p) {
    return std::move(Out()
                         .put("name"_s, p.name)
                         .put("kind"_s, p.kind)
                         .put("side"_s, p.side)
                         .put("params"_s, p.params)
                         .put("textParams"_s, p.textParams)
                         .put("attachTo"_s, p.attachTo)
                         .put("attachPoint"_s, p.attachPoint)
                         .obj);
}

JsonValue enc(const core::Assembly& a) {
    return std::move(Out()
                         .put("id"_s, a.id)
                         .put("name"_s, a.name)
                         .put("description"_s, a.description)
                         .put("at"_s, a.at)
                         .put("parts"_s, a.parts)
                         .put("style"_s, a.style)
                         .put("layer"_s, a.layer)
                         .put("stamp"_s, a.stamp)
                         .put("graphics"_s, a.graphics)
                         .obj);
}

JsonValue enc(const tin::Point3& p) {
    JsonValue o = JsonValue::object();
    o.insert("x"_s, JsonValue::of(p.x));
    o.insert("y"_s, JsonValue::of(p.y));
    o.insert("z"_s, JsonValue::of(p.z));
    return o;
}
JsonValue enc(tin::SurfaceKind k) {
    return JsonValue::of(kSurfaceKinds[static_cast<int>(k)]);
}
JsonValue enc(tin::BreaklineKind k) {
    return JsonValue::of(kBreaklineKinds[static_cast<int>(k)]);
}
JsonValue enc(tin::BoundaryKind k) {
    return JsonValue::of(kBoundaryKinds[static_cast<int>(k)]);
}

JsonValue enc(const tin::Breakline& b) {
    return std::move(Out()
                         .put("name"_s, b.name)
                         .put("kind"_s, b.kind)
                         .put("pts"_s, b.pts)
                         .put("midOrdinate"_s, b.midOrdinate)
                         .put("wallHeight"_s, b.wallHeight)
                         .put("source"_s, b.source)
                         .obj);
}

JsonValue enc(const tin::SurfaceBoundary& b) {
    return std::move(Out()
                         .put("name"_s, b.name)
                         .put("kind"_s, b.kind)
                         .put("pts"_s, b.pts)
                         .put("nonDestructive"_s, b.nonDestructive)
                         .put("source"_s, b.source)
                         .obj);
}

JsonValue enc(const tin::SurfaceEdit& e) {
    Out data;
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, tin::AddPointEdit> || std::is_same_v<T, tin::DeletePointEdit>)
                data.put("at"_s, x.at);
            else if constexpr (std::is_same_v<T, tin::MovePointEdit>)
                data.put("from"_s, x.from).put("to"_s, x.to);
            else if constexpr (std::is_same_v<T, tin::ModifyPointEdit>)
                data.put("at"_s, x.at).put("z"_s, x.z);
            else if constexpr (std::is_same_v<T, tin::AddLineEdit> ||
                               std::is_same_v<T, tin::DeleteLineEdit> || std::is_same_v<T, tin::SwapEdgeEdit>)
                data.put("a"_s, x.a).put("b"_s, x.b);
            else if constexpr (std::is_same_v<T, tin::RaiseLowerEdit>)
                data.put("dz"_s, x.dz);
            else if constexpr (std::is_same_v<T, tin::MaxEdgeLengthEdit> ||
                               std::is_same_v<T, tin::DeleteLongEdgesEdit>)
                data.put("length"_s, x.length);
            else if constexpr (std::is_same_v<T, tin::SmoothEdit>)
                data.put("spacing"_s, x.spacing).put("region"_s, x.region);
            else if constexpr (std::is_same_v<T, tin::SimplifyEdit>)
                data.put("maxChange"_s, x.maxChange);
            else
                data.put("surface"_s, x.surface);
        },
        e.payload);
    JsonValue o = JsonValue::object();
    // The payload says the edit; the tag is kept in step with it by the terrain module.
    o.insert(rt::Str(kEditNames[e.payload.index()]), std::move(data.obj));
    return o;
}

JsonValue enc(const tin::SurfaceDefinition& d) {
    return std::move(Out()
                         .put("pointGroups"_s, d.pointGroups)
                         .put("pts"_s, d.pts)
                         .put("breaklines"_s, d.breaklines)
                         .put("boundaries"_s, d.boundaries)
                         .put("contours"_s, d.contours)
                         .put("contourWeed"_s, d.contourWeed)
                         .put("edits"_s, d.edits)
                         .put("gridOrigin"_s, d.gridOrigin)
                         .put("gridSpacing"_s, d.gridSpacing)
                         .put("gridCols"_s, d.gridCols)
                         .put("gridRows"_s, d.gridRows)
                         .put("gridZ"_s, d.gridZ)
                         .put("gridNoData"_s, d.gridNoData)
                         .put("base"_s, d.base)
                         .put("compare"_s, d.compare)
                         .put("minElevation"_s, d.minElevation)
                         .put("maxElevation"_s, d.maxElevation)
                         .put("maxEdgeLength"_s, d.maxEdgeLength)
                         .put("pasteSurfaces"_s, d.pasteSurfaces)
                         .obj);
}

JsonValue enc(const tin::SurfaceDisplay& d) {
    return std::move(Out()
                         .put("showContours"_s, d.showContours)
                         .put("minorInterval"_s, d.minorInterval)
                         .put("majorInterval"_s, d.majorInterval)
                         .put("smoothContours"_s, d.smoothContours)
                         .put("showTriangles"_s, d.showTriangles)
                         .put("showPoints"_s, d.showPoints)
                         .put("showBorder"_s, d.showBorder)
                         .put("analysis"_s, d.analysis)
                         .put("bands"_s, d.bands)
                         .put("bandColors"_s, d.bandColors)
                         .put("showSlopeArrows"_s, d.showSlopeArrows)
                         .put("contourLabelLines"_s, d.contourLabelLines)
                         .put("spotLabels"_s, d.spotLabels)
                         .put("slopeLabels"_s, d.slopeLabels)
                         .obj);
}

JsonValue enc(const tin::BuiltFrom& b) {
    return std::move(Out().put("ids"_s, b.ids).put("stamps"_s, b.stamps).obj);
}

JsonValue enc(const core::Surface& s) {
    return std::move(Out()
                         .put("id"_s, s.id)
                         .put("name"_s, s.name)
                         .put("description"_s, s.description)
                         .put("kind"_s, s.kind)
                         .put("style"_s, s.style)
                         .put("layer"_s, s.layer)
                         .put("definition"_s, s.definition)
                         .put("display"_s, s.display)
                         .put("pts"_s, s.pts)
                         .put("tris"_s, s.tris)
                         .put("neighbors"_s, s.neighbors)
                         .put("builtFrom"_s, s.builtFrom)
                         .put("notes"_s, s.notes)
                         .put("locked"_s, s.locked)
                         .put("stamp"_s, s.stamp)
                         .put("graphics"_s, s.graphics)
                         .obj);
}

template <class T> JsonValue encCivil(const T& o) {
    return std::move(Out()
                         .put("id"_s, o.id)
                         .put("name"_s, o.name)
                         .put("stamp"_s, o.stamp)
                         .put("graphics"_s, o.graphics)
                         .obj);
}

JsonValue enc(const core::ObjectStyle& s) {
    return std::move(Out()
                         .put("name"_s, s.name)
                         .put("kind"_s, s.kind)
                         .put("layers"_s, s.layers)
                         .put("values"_s, s.values)
                         .obj);
}

// ---- checks of stored indexes -------------------------------------------------------------------

// A built triangulation is read back as it was stored: three corners per triangle, each naming a
// stored vertex, and per corner the triangle across the edge (or -1). Anything else would send
// every later query past the end of the vertex or triangle list. A grid whose node count overflows
// can never match its elevations and is refused before the build multiplies it out.
std::optional<rt::Str> surfaceFault(const core::Surface& s) {
    auto named = [&](const char* what) { return rt::Str("the surface \"" + s.name.str() + "\" " + what); };
    int64_t nPts = s.pts.size(), nIdx = s.tris.size();
    if (nIdx % 3 != 0) return named("has a triangle list that isn't whole triangles");
    for (int64_t i : s.tris)
        if (i < 0 || i >= nPts) return named("has triangles that name points it doesn't have");
    int64_t nTris = nIdx / 3;
    if (!s.neighbors.empty()) {
        if (s.neighbors.size() != nIdx) return named("has neighbours that don't match its triangles");
        for (int64_t t : s.neighbors)
            if (t < -1 || t >= nTris) return named("has neighbours that name triangles it doesn't have");
    }
    int64_t nodes = 0;
    const tin::SurfaceDefinition& d = s.definition;
    if (d.gridCols > 0 && d.gridRows > 0 && __builtin_mul_overflow(d.gridCols, d.gridRows, &nodes))
        return named("has a grid too large to hold");
    return std::nullopt;
}

// A part's attachTo must name another part of the same assembly, and following the chain from any
// part must reach the baseline (-1): an index past the end, a part attached to itself or a circle
// of parts would send the section builder out of bounds or round for ever.
std::optional<rt::Str> assemblyFault(const core::Assembly& a) {
    int64_t n = a.parts.size();
    for (int64_t i = 0; i < n; ++i) {
        int64_t to = a.parts[i].attachTo;
        if (to == -1) continue;
        if (to < 0 || to >= n)
            return rt::Str("the assembly \"" + a.name.str() +
                           "\" has a part attached to a part it doesn't have");
        if (to == i) return rt::Str("the assembly \"" + a.name.str() + "\" has a part attached to itself");
    }
    for (int64_t i = 0; i < n; ++i) {
        int64_t at = i;
        for (int64_t steps = 0; at != -1; ++steps) {
            if (steps > n)
                return rt::Str("the assembly \"" + a.name.str() + "\" has parts attached in a circle");
            at = a.parts[at].attachTo;
        }
    }
    return std::nullopt;
}

} // namespace

// ---- shared element codecs ----------------------------------------------------------------------

JsonValue encodeXyzList(const rt::List<core::Point3>& points) {
    return enc(points);
}

std::optional<core::Point3> decodeXyz(JsonRef v) {
    core::Point3 p;
    if (!Fields(v).req("x"_s, p.x).req("y"_s, p.y).req("z"_s, p.z).ok) return std::nullopt;
    return p;
}

std::optional<core::Point2> decodeXy(JsonRef v) {
    core::Point2 p;
    if (!Fields(v).req("x"_s, p.x).req("y"_s, p.y).ok) return std::nullopt;
    return p;
}

std::optional<rt::List<core::Point3>> decodeXyzList(JsonRef v) {
    rt::List<core::Point3> out;
    if (!read(v, out)) return std::nullopt;
    return out;
}
std::optional<rt::List<int64_t>> decodeIntList(JsonRef v) {
    rt::List<int64_t> out;
    if (!read(v, out)) return std::nullopt;
    return out;
}
std::optional<rt::List<double>> decodeRealList(JsonRef v) {
    rt::List<double> out;
    if (!read(v, out)) return std::nullopt;
    return out;
}
std::optional<rt::List<rt::List<double>>> decodeRealLists(JsonRef v) {
    rt::List<rt::List<double>> out;
    if (!read(v, out)) return std::nullopt;
    return out;
}
std::optional<rt::List<rt::Str>> decodeStringList(JsonRef v) {
    rt::List<rt::Str> out;
    if (!read(v, out)) return std::nullopt;
    return out;
}
std::optional<rt::List<core::Point2>> decodeXyList(JsonRef v) {
    rt::List<core::Point2> out;
    if (!read(v, out)) return std::nullopt;
    return out;
}

std::optional<rt::Map<rt::Str, rt::Str>> decodeStringMap(JsonRef v) {
    if (!v.present() || v.tag() != JsonTag::Object) return std::nullopt;
    rt::Map<rt::Str, rt::Str> out;
    for (int64_t i = 0, n = v.count(); i < n; ++i) {
        auto key = v.key(i);
        auto value = readText(v[i]);
        if (!key || !value) return std::nullopt;
        out.set(*key, *value);
    }
    return out;
}

std::optional<rt::Map<rt::Str, double>> decodeRealMap(JsonRef v) {
    if (!v.present() || v.tag() != JsonTag::Object) return std::nullopt;
    rt::Map<rt::Str, double> out;
    for (int64_t i = 0, n = v.count(); i < n; ++i) {
        auto key = v.key(i);
        auto value = readReal(v[i]);
        if (!key || !value) return std::nullopt;
        out.set(*key, *value);
    }
    return out;
}

JsonValue encodeRealMap(const rt::Map<rt::Str, double>& map) {
    JsonValue o = JsonValue::object();
    for (auto [k, v] : map)
        o.insert(k, JsonValue::of(v));
    return o;
}

namespace {
// A key as a decimal integer with an optional sign: an integer key as it is, a text key parsed whole.
std::optional<int64_t> integerKey(const rt::JsonNode& key) {
    if (key.tag == static_cast<uint8_t>(JsonTag::Integer)) return key.integer;
    if (key.tag != static_cast<uint8_t>(JsonTag::String)) return std::nullopt;
    std::string_view t(key.bytes.data, static_cast<size_t>(key.bytes.length));
    size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    if (i == t.size() || t.size() - i > 19) return std::nullopt;
    uint64_t v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(t[i] - '0');
    }
    if (v > (neg ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX))) return std::nullopt;
    return neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}
} // namespace

std::optional<rt::Map<int64_t, int64_t>> decodeIntMap(JsonRef v) {
    if (!v.present() || v.tag() != JsonTag::Object) return std::nullopt;
    rt::Map<int64_t, int64_t> out;
    const rt::JsonNode* node = v.node();
    for (int64_t i = 0, n = v.count(); i < n; ++i) {
        auto key = integerKey(node->entries.data[2 * i]);
        auto value = readInteger(v[i]);
        if (!key || !value) return std::nullopt;
        out.set(*key, *value);
    }
    return out;
}

JsonValue encodeBuiltFrom(const tin::BuiltFrom& builtFrom) {
    return enc(builtFrom);
}

std::optional<tin::BuiltFrom> decodeBuiltFrom(JsonRef v) {
    tin::BuiltFrom b;
    if (!read(v, b)) return std::nullopt;
    return b;
}

// ---- the site record ----------------------------------------------------------------------------

namespace {

// The root object's entries in the writer's order, for any output with put(key, value).
template <class O> O& siteFields(O& o, const core::Site& s) {
    return o.put("settings"_s, s.settings)
        .put("standards"_s, s.standards)
        .put("points"_s, s.points)
        .put("pointGroups"_s, s.pointGroups)
        .put("descKeys"_s, s.descKeys)
        .put("survey"_s, s.survey)
        .put("surfaces"_s, s.surfaces)
        .put("alignments"_s, s.alignments)
        .put("profiles"_s, s.profiles)
        .put("profileViews"_s, s.profileViews)
        .put("assemblies"_s, s.assemblies)
        .put("corridors"_s, s.corridors)
        .put("sampleGroups"_s, s.sampleGroups)
        .put("featureLines"_s, s.featureLines)
        .put("gradingGroups"_s, s.gradingGroups)
        .put("pipeNetworks"_s, s.pipeNetworks)
        .put("pressureNetworks"_s, s.pressureNetworks)
        .put("catchments"_s, s.catchments)
        .put("parcelSites"_s, s.parcelSites)
        .put("viewFrameGroups"_s, s.viewFrameGroups)
        .put("ext"_s, s.ext)
        .put("styles"_s, s.styles)
        .put("nextId"_s, s.nextId)
        .put("stamp"_s, s.stamp)
        .put("pointsStamp"_s, s.pointsStamp)
        .put("drawnStamps"_s, s.drawnStamps);
}

// MessagePack written one list element at a time: a site of a million points never exists as one
// value tree, only as its bytes. Each element's bytes are those the tree's own encoder writes.
struct Packer {
    rt::Bytes out;
    void header(uint8_t small, uint8_t m16, uint8_t m32, uint64_t n, uint64_t smallMax) {
        if (n <= smallMax) {
            out.appendByte(small | static_cast<uint8_t>(n));
        } else if (n <= 0xFFFF) {
            out.appendByte(m16);
            out.appendByte((n >> 8) & 0xFF);
            out.appendByte(n & 0xFF);
        } else {
            out.appendByte(m32);
            for (int shift = 24; shift >= 0; shift -= 8)
                out.appendByte((n >> shift) & 0xFF);
        }
    }
    void key(const rt::Str& k) {
        // Every root key is under 32 bytes: a fixstr.
        out.appendByte(0xA0 | static_cast<uint8_t>(k.view().size()));
        out.append(k.view());
    }
    template <class L> void list(const L& items) {
        header(0x90, 0xDC, 0xDD, static_cast<uint64_t>(items.size()), 15);
        for (const auto& v : items)
            out.append(enc(v).toMsgpack().view());
    }
    template <class T> Packer& put(const rt::Str& k, const T& v) {
        key(k);
        out.append(enc(v).toMsgpack().view());
        return *this;
    }
    template <class T> Packer& put(const rt::Str& k, const rt::List<T>& v) {
        key(k);
        list(v);
        return *this;
    }
    template <class T> Packer& put(const rt::Str& k, const core::IdList<T>& v) {
        key(k);
        list(v);
        return *this;
    }
};

} // namespace

JsonValue encodeSite(const core::Site& s) {
    Out o;
    return std::move(siteFields(o, s).obj);
}

rt::Bytes encodeSiteMsgpack(const core::Site& s) {
    Packer p;
    p.header(0x80, 0xDE, 0xDF, 26, 15);
    siteFields(p, s);
    return std::move(p.out);
}

rt::Result<core::Site> decodeSite(JsonRef tree) {
    core::Site s;
    bool ok = Fields(tree)
                  .opt("settings"_s, s.settings)
                  .opt("standards"_s, s.standards)
                  .opt("points"_s, s.points)
                  .opt("pointGroups"_s, s.pointGroups)
                  .opt("descKeys"_s, s.descKeys)
                  .opt("survey"_s, s.survey)
                  .opt("surfaces"_s, s.surfaces)
                  .opt("alignments"_s, s.alignments)
                  .opt("profiles"_s, s.profiles)
                  .opt("profileViews"_s, s.profileViews)
                  .opt("assemblies"_s, s.assemblies)
                  .opt("corridors"_s, s.corridors)
                  .opt("sampleGroups"_s, s.sampleGroups)
                  .opt("featureLines"_s, s.featureLines)
                  .opt("gradingGroups"_s, s.gradingGroups)
                  .opt("pipeNetworks"_s, s.pipeNetworks)
                  .opt("pressureNetworks"_s, s.pressureNetworks)
                  .opt("catchments"_s, s.catchments)
                  .opt("parcelSites"_s, s.parcelSites)
                  .opt("viewFrameGroups"_s, s.viewFrameGroups)
                  .opt("ext"_s, s.ext)
                  .opt("styles"_s, s.styles)
                  .opt("nextId"_s, s.nextId)
                  .opt("stamp"_s, s.stamp)
                  .opt("pointsStamp"_s, s.pointsStamp)
                  .opt("drawnStamps"_s, s.drawnStamps)
                  .ok;
    if (!ok) return rt::Result<core::Site>::fail(rt::Str(kShapeMessage));
    for (const core::Surface& surface : s.surfaces)
        if (auto fault = surfaceFault(surface)) return rt::Result<core::Site>::fail(*fault);
    for (const core::Assembly& a : s.assemblies)
        if (auto fault = assemblyFault(a)) return rt::Result<core::Site>::fail(*fault);
    return s;
}

} // namespace zed::link
