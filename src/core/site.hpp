// The civil site: a new site, civil objects found by id (never by position) per list and across all
// lists, their kind names, names and change stamps, and the project's design settings.
//
//     core::Site site = core::newSite();
//     rt::Str kind = core::siteKindOf(site, 5);       // "surface", ..., "point", or empty
//     core::touchSiteObject(site, 5);                 // site.stamp + 1, stored in the object
#pragma once

#include "core/drawing_types.hpp"

#include <optional>

namespace zed::core {

ProjectSettings defaultProjectSettings();
// An empty site: default settings, empty lists, nextId 1, stamps 0.
Site newSite();

// The index of the first object of one list with that id.
std::optional<int64_t> findSurfaceIndex(const Site& site, int64_t id);
std::optional<int64_t> findAlignmentIndex(const Site& site, int64_t id);
std::optional<int64_t> findProfileIndex(const Site& site, int64_t id);
std::optional<int64_t> findProfileViewIndex(const Site& site, int64_t id);
std::optional<int64_t> findAssemblyIndex(const Site& site, int64_t id);
std::optional<int64_t> findCorridorIndex(const Site& site, int64_t id);
std::optional<int64_t> findSampleGroupIndex(const Site& site, int64_t id);
std::optional<int64_t> findFeatureLineIndex(const Site& site, int64_t id);
std::optional<int64_t> findGradingGroupIndex(const Site& site, int64_t id);
std::optional<int64_t> findPipeNetworkIndex(const Site& site, int64_t id);
std::optional<int64_t> findPressureNetworkIndex(const Site& site, int64_t id);
std::optional<int64_t> findCatchmentIndex(const Site& site, int64_t id);
std::optional<int64_t> findParcelSiteIndex(const Site& site, int64_t id);
std::optional<int64_t> findViewFrameGroupIndex(const Site& site, int64_t id);
std::optional<int64_t> findPointGroupIndex(const Site& site, int64_t id);
// The index of the first point with that point number.
std::optional<int64_t> findPointByNumber(const Site& site, int64_t number);

// The kind name ("surface" ... "point") of the object with that id; empty when no list holds it.
rt::Str siteKindOf(const Site& site, int64_t id);
// The object's name ("Point " and its number for a point); empty when no list holds it.
rt::Str siteObjectName(const Site& site, int64_t id);
// The object's stamp; 0 for a point or an unknown id.
int64_t siteObjectStamp(const Site& site, int64_t id);
// Raises the site's stamp by one and gives it to the object with that id, when there is one.
void touchSiteObject(Site& site, int64_t id);

// The first design standard whose lower-cased name equals the lower-cased name given.
std::optional<DesignStandard> findDesignSettings(const Site& site, const rt::Str& name);
// The design standard the project uses, or a default one of that name.
DesignStandard siteDesignSettings(const Site& site);

} // namespace zed::core
