// The civil part of a drawing: the project settings, the design standards, the survey data and the
// 16 kinds of civil object, each kept in its own list of the site record.
//
// Types only: this header includes nothing but the value layer and other types headers.
//
//     core::Site site;
//     site.surfaces.push(core::Surface{site.nextId++, "EG"_s});
#pragma once

#include "core/basic_types.hpp"
#include "core/id_list.hpp"
#include "tin/types.hpp"
#include "rt/rt.hpp"

#include <cstdint>
#include <optional>

namespace zed::core {

using namespace rt::literals;

// ---- Site ---------------------------------------------------------------------------------------

struct ProjectSettings {
    bool metric = true;
    rt::Str standard = "DPWH"_s;
    int64_t epsg = 0;
    double combinedFactor = 1.0;
    int64_t stationDigits = 3;
    int64_t stationDecimals = 2;
    rt::Str angleFormat = "bearing"_s;
    int64_t elevDecimals = 3;
    int64_t distDecimals = 3;
    int64_t areaDecimals = 2;
    int64_t volumeDecimals = 2;
    int64_t gradeDecimals = 2;
    rt::Str areaUnit = "sqm"_s;
    double scale = 1000.0;
    rt::Str projectName;
    rt::Str projectNumber;
    rt::Str client;
    rt::Str location;
    rt::Str designer;
    bool operator==(const ProjectSettings&) const = default;
};

// The table rows of a design standard belong to the design-standards subsystem.
struct SpeedRow {
    double speed = 0.0;
    bool operator==(const SpeedRow&) const = default;
};
struct SuperTable {
    double maxRate = 0.0;
    bool operator==(const SuperTable&) const = default;
};
struct RoadClass {
    rt::Str name;
    bool operator==(const RoadClass&) const = default;
};
struct RainfallTable {
    rt::Str station;
    bool operator==(const RainfallTable&) const = default;
};

struct DesignStandard {
    rt::Str name;
    rt::Str description;
    bool metric = true;
    rt::List<SpeedRow> speeds;
    rt::List<SuperTable> superTables;
    rt::List<RoadClass> roadClasses;
    rt::List<RainfallTable> rainfall;
    double pipeMinCover = 0.6;
    double pipeMinVelocity = 0.6;
    double pipeMaxVelocity = 3.0;
    double pipeMinSlope = 0.003;
    double pipeMinDiameter = 0.45;
    rt::List<rt::Str> sources;
    bool operator==(const DesignStandard&) const = default;
};

struct DescKey {
    rt::Str code;
    rt::Str format;
    rt::Str layer;
    rt::Str symbol;
    int64_t scaleParam = 0;
    int64_t rotateParam = 0;
    rt::Str figure;
    bool breakline = false;
    bool operator==(const DescKey&) const = default;
};

struct Observation {
    int64_t point = 0;
    double horizontal = 0.0;
    double zenith = 1.5707963267948966;
    double slopeDistance = 0.0;
    double targetHeight = 0.0;
    rt::Str desc;
    bool operator==(const Observation&) const = default;
};

struct SurveySetup {
    int64_t station = 0;
    int64_t backsight = 0;
    std::optional<double> backsightAzimuth;
    double instrumentHeight = 0.0;
    rt::List<Observation> observations;
    bool operator==(const SurveySetup&) const = default;
};

struct Traverse {
    rt::Str name;
    rt::List<int64_t> stations;
    int64_t startBacksight = 0;
    int64_t endForesight = 0;
    rt::Str method = "compass"_s;
    double linearMisclosure = 0.0;
    double angularMisclosure = 0.0;
    double precision = 0.0;
    bool operator==(const Traverse&) const = default;
};

struct Figure {
    rt::Str name;
    rt::List<Point3> pts;
    bool closed = false;
    bool breakline = false;
    rt::Str layer;
    bool operator==(const Figure&) const = default;
};

struct SurveyData {
    rt::List<SurveySetup> setups;
    rt::List<Traverse> traverses;
    rt::List<Figure> figures;
    double distanceError = 0.003;
    double distancePpm = 2.0;
    double angleErrorSec = 5.0;
    double centeringError = 0.002;
    double targetError = 0.002;
    bool operator==(const SurveyData&) const = default;
};

// The civil object records. Each begins with its id and its name (a point: its id and its point
// number) and carries a change stamp; the subsystems that build each kind add its further fields.
struct CogoPoint {
    int64_t id = 0;
    int64_t number = 0;
    double easting = 0.0;
    double northing = 0.0;
    std::optional<double> elevation;
    rt::Str rawDesc;
    rt::Str fullDesc;
    rt::Str name;
    bool locked = false;
    rt::Map<rt::Str, rt::Str> attrs;
    rt::List<Handle> graphics;
    bool operator==(const CogoPoint&) const = default;
};

// One subassembly of an assembly; `attachTo` is the index in the assembly's parts of the part it
// hangs from, -1 for the assembly's own baseline.
struct AssemblyPart {
    rt::Str name;
    rt::Str kind;
    rt::Str side = "right"_s;
    rt::Map<rt::Str, double> params;
    rt::Map<rt::Str, rt::Str> textParams;
    int64_t attachTo = -1;
    rt::Str attachPoint;
    bool operator==(const AssemblyPart&) const = default;
};

struct Assembly {
    int64_t id = 0;
    rt::Str name;
    rt::Str description;
    Point2 at;
    rt::List<AssemblyPart> parts;
    rt::Str style;
    rt::Str layer = "C-ROAD-ASSM"_s;
    int64_t stamp = 0;
    rt::List<Handle> graphics;
    bool operator==(const Assembly&) const = default;
};

#define ZED_CIVIL_OBJECT(Name)                                                                               \
    struct Name {                                                                                            \
        int64_t id = 0;                                                                                      \
        rt::Str name;                                                                                        \
        rt::List<Handle> graphics;                                                                           \
        int64_t stamp = 0;                                                                                   \
        bool operator==(const Name&) const = default;                                                        \
    };
// A terrain surface with its build inputs, display settings and the triangulation last built from
// them (the terrain module's records). The fields every civil object has come first, so that a
// surface is made like any other civil object: Surface{id, name}.
struct Surface {
    int64_t id = 0;
    rt::Str name;
    rt::List<Handle> graphics;
    int64_t stamp = 0;
    rt::Str description;
    tin::SurfaceKind kind = tin::SurfaceKind::tin;
    rt::Str style;
    rt::Str layer = "C-TOPO"_s;
    tin::SurfaceDefinition definition;
    tin::SurfaceDisplay display;
    rt::List<tin::Point3> pts;
    rt::List<int64_t> tris;
    rt::List<int64_t> neighbors;
    tin::BuiltFrom builtFrom;
    rt::List<rt::Str> notes;
    bool locked = false;
    bool operator==(const Surface&) const = default;
};

// A named selection of points by number, description and elevation. The fields every civil object
// has come first, so that a group is made like any other civil object: PointGroup{id, name}.
struct PointGroup {
    int64_t id = 0;
    rt::Str name;
    rt::List<Handle> graphics;
    int64_t stamp = 0;
    rt::Str description;
    bool includeAll = false;
    rt::Str includeNumbers;
    rt::Str excludeNumbers;
    rt::Str includeRawDesc;
    rt::Str excludeRawDesc;
    rt::Str includeFullDesc;
    rt::Str excludeFullDesc;
    rt::Str includeElevations;
    rt::Str excludeElevations;
    rt::List<rt::Str> includeGroups;
    rt::Str style;
    bool visible = true;
    bool operator==(const PointGroup&) const = default;
};

ZED_CIVIL_OBJECT(Alignment)
ZED_CIVIL_OBJECT(Profile)
ZED_CIVIL_OBJECT(ProfileView)
ZED_CIVIL_OBJECT(Corridor)
ZED_CIVIL_OBJECT(SampleGroup)
ZED_CIVIL_OBJECT(FeatureLine)
ZED_CIVIL_OBJECT(GradingGroup)
ZED_CIVIL_OBJECT(PipeNetwork)
ZED_CIVIL_OBJECT(PressureNetwork)
ZED_CIVIL_OBJECT(Catchment)
ZED_CIVIL_OBJECT(ParcelSite)
ZED_CIVIL_OBJECT(ViewFrameGroup)
#undef ZED_CIVIL_OBJECT

// A user style of a civil object kind.
struct ObjectStyle {
    rt::Str name;
    rt::Str kind;
    rt::Map<rt::Str, rt::Str> layers;
    rt::Map<rt::Str, rt::Str> values;
    bool operator==(const ObjectStyle&) const = default;
};

// The civil part of a drawing. Field names are the keys of the project file's site record.
struct Site {
    ProjectSettings settings;
    rt::List<DesignStandard> standards;
    IdList<CogoPoint> points;
    IdList<PointGroup> pointGroups;
    rt::List<DescKey> descKeys;
    SurveyData survey;
    IdList<Surface> surfaces;
    IdList<Alignment> alignments;
    IdList<Profile> profiles;
    IdList<ProfileView> profileViews;
    IdList<Assembly> assemblies;
    IdList<Corridor> corridors;
    IdList<SampleGroup> sampleGroups;
    IdList<FeatureLine> featureLines;
    IdList<GradingGroup> gradingGroups;
    IdList<PipeNetwork> pipeNetworks;
    IdList<PressureNetwork> pressureNetworks;
    IdList<Catchment> catchments;
    IdList<ParcelSite> parcelSites;
    IdList<ViewFrameGroup> viewFrameGroups;
    rt::Map<rt::Str, rt::Str> ext;
    rt::List<ObjectStyle> styles;
    int64_t nextId = 1;
    int64_t stamp = 0;
    int64_t pointsStamp = 0;
    rt::Map<int64_t, int64_t> drawnStamps;
    bool operator==(const Site&) const = default;
};

} // namespace zed::core
