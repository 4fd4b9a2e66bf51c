#include "core/site.hpp"

namespace zed::core {

namespace {

// Through the list's id index: no scan.
template <class T> std::optional<int64_t> findById(const IdList<T>& list, int64_t id) {
    return list.indexOfId(id);
}

// Visits the object lists that carry names and stamps in the fixed search order, stopping at the
// first list for which `visit` returns true. Points are searched by the callers that need them.
template <class Visit> bool forEachObjectList(Site& site, Visit&& visit) {
    return visit(site.surfaces, "surface"_s) || visit(site.alignments, "alignment"_s) ||
           visit(site.profiles, "profile"_s) || visit(site.profileViews, "profileView"_s) ||
           visit(site.assemblies, "assembly"_s) || visit(site.corridors, "corridor"_s) ||
           visit(site.sampleGroups, "sampleGroup"_s) || visit(site.featureLines, "featureLine"_s) ||
           visit(site.gradingGroups, "gradingGroup"_s) || visit(site.pipeNetworks, "pipeNetwork"_s) ||
           visit(site.pressureNetworks, "pressureNetwork"_s) || visit(site.catchments, "catchment"_s) ||
           visit(site.parcelSites, "parcelSite"_s) || visit(site.viewFrameGroups, "viewFrameGroup"_s) ||
           visit(site.pointGroups, "pointGroup"_s);
}

template <class Visit> bool forEachObjectList(const Site& site, Visit&& visit) {
    return forEachObjectList(const_cast<Site&>(site),
                             [&](const auto& list, const rt::Str& kind) { return visit(list, kind); });
}

} // namespace

ProjectSettings defaultProjectSettings() {
    return ProjectSettings{};
}

Site newSite() {
    Site site;
    site.settings = defaultProjectSettings();
    site.nextId = 1;
    return site;
}

std::optional<int64_t> findSurfaceIndex(const Site& s, int64_t id) {
    return findById(s.surfaces, id);
}
std::optional<int64_t> findAlignmentIndex(const Site& s, int64_t id) {
    return findById(s.alignments, id);
}
std::optional<int64_t> findProfileIndex(const Site& s, int64_t id) {
    return findById(s.profiles, id);
}
std::optional<int64_t> findProfileViewIndex(const Site& s, int64_t id) {
    return findById(s.profileViews, id);
}
std::optional<int64_t> findAssemblyIndex(const Site& s, int64_t id) {
    return findById(s.assemblies, id);
}
std::optional<int64_t> findCorridorIndex(const Site& s, int64_t id) {
    return findById(s.corridors, id);
}
std::optional<int64_t> findSampleGroupIndex(const Site& s, int64_t id) {
    return findById(s.sampleGroups, id);
}
std::optional<int64_t> findFeatureLineIndex(const Site& s, int64_t id) {
    return findById(s.featureLines, id);
}
std::optional<int64_t> findGradingGroupIndex(const Site& s, int64_t id) {
    return findById(s.gradingGroups, id);
}
std::optional<int64_t> findPipeNetworkIndex(const Site& s, int64_t id) {
    return findById(s.pipeNetworks, id);
}
std::optional<int64_t> findPressureNetworkIndex(const Site& s, int64_t id) {
    return findById(s.pressureNetworks, id);
}
std::optional<int64_t> findCatchmentIndex(const Site& s, int64_t id) {
    return findById(s.catchments, id);
}
std::optional<int64_t> findParcelSiteIndex(const Site& s, int64_t id) {
    return findById(s.parcelSites, id);
}
std::optional<int64_t> findViewFrameGroupIndex(const Site& s, int64_t id) {
    return findById(s.viewFrameGroups, id);
}
std::optional<int64_t> findPointGroupIndex(const Site& s, int64_t id) {
    return findById(s.pointGroups, id);
}

std::optional<int64_t> findPointByNumber(const Site& site, int64_t number) {
    for (int64_t i = 0; i < site.points.size(); ++i)
        if (site.points[i].number == number) return i;
    return std::nullopt;
}

rt::Str siteKindOf(const Site& site, int64_t id) {
    rt::Str out;
    bool found = forEachObjectList(site, [&](const auto& list, const rt::Str& kind) {
        if (!findById(list, id)) return false;
        out = kind;
        return true;
    });
    if (!found && findById(site.points, id)) out = "point"_s;
    return out;
}

rt::Str siteObjectName(const Site& site, int64_t id) {
    rt::Str out;
    bool found = forEachObjectList(site, [&](const auto& list, const rt::Str&) {
        auto i = findById(list, id);
        if (!i) return false;
        out = list[*i].name;
        return true;
    });
    if (!found)
        if (auto i = findById(site.points, id)) out = rt::interp("Point ", site.points[*i].number);
    return out;
}

int64_t siteObjectStamp(const Site& site, int64_t id) {
    int64_t stamp = 0;
    forEachObjectList(site, [&](const auto& list, const rt::Str&) {
        auto i = findById(list, id);
        if (!i) return false;
        stamp = list[*i].stamp;
        return true;
    });
    return stamp;
}

void touchSiteObject(Site& site, int64_t id) {
    site.stamp = rt::addChecked(site.stamp, 1);
    int64_t stamp = site.stamp;
    forEachObjectList(site, [&](auto& list, const rt::Str&) {
        auto i = findById(list, id);
        if (!i) return false;
        list.update(*i, [&](auto& object) { object.stamp = stamp; });
        return true;
    });
}

std::optional<DesignStandard> findDesignSettings(const Site& site, const rt::Str& name) {
    rt::Str key = name.lowercased();
    for (const DesignStandard& s : site.standards)
        if (s.name.lowercased() == key) return s;
    return std::nullopt;
}

DesignStandard siteDesignSettings(const Site& site) {
    if (auto s = findDesignSettings(site, site.settings.standard)) return *s;
    DesignStandard d;
    d.name = site.settings.standard;
    d.metric = site.settings.metric;
    d.pipeMinCover = 0.6;
    d.pipeMinVelocity = 0.6;
    d.pipeMaxVelocity = 3.0;
    d.pipeMinSlope = 0.003;
    d.pipeMinDiameter = 0.45;
    return d;
}

} // namespace zed::core
