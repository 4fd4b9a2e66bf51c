#include "core/drawing.hpp"
#include "core/site.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace zed::core;
using namespace rt::literals;

namespace {

Site sampleSite() {
    Site s = newSite();
    s.surfaces.push(Surface{5, "EG"_s, {}, 0});
    s.alignments.push(Alignment{7, "Main"_s, {}, 0});
    s.alignments.push(Alignment{8, "Side"_s, {}, 0});
    s.viewFrameGroups.push(ViewFrameGroup{9, "Frames"_s, {}, 3});
    s.pointGroups.push(PointGroup{10, "All"_s, {}, 0});
    s.points.push(CogoPoint{5, 1001, {}});
    s.points.push(CogoPoint{11, 1002, {}});
    return s;
}

} // namespace

TEST(Site, NewSite) {
    Site s = newSite();
    EXPECT_EQ(s.nextId, 1);
    EXPECT_EQ(s.stamp, 0);
    EXPECT_EQ(s.pointsStamp, 0);
    EXPECT_EQ(s.survey.distanceError, 0.003);
    EXPECT_EQ(s.survey.distancePpm, 2.0);
    EXPECT_EQ(s.survey.angleErrorSec, 5.0);
    EXPECT_EQ(s.survey.centeringError, 0.002);
    EXPECT_EQ(s.survey.targetError, 0.002);
    EXPECT_EQ(s.settings.standard, "DPWH"_s);
    EXPECT_EQ(s.settings.scale, 1000.0);
    EXPECT_EQ(emptyDrawing().site, s);
}

TEST(Site, KindsNamesAndStampsById) {
    Site s = sampleSite();
    struct Case {
        int64_t id;
        const char* kind;
        const char* name;
        int64_t stamp;
    } cases[] = {
        {5, "surface", "EG", 0}, // a surface wins over a point with the same id
        {8, "alignment", "Side", 0},
        {9, "viewFrameGroup", "Frames", 3},
        {10, "pointGroup", "All", 0},
        {11, "point", "Point 1002", 0},
        {99, "", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(siteKindOf(s, c.id), rt::Str(c.kind)) << c.id;
        EXPECT_EQ(siteObjectName(s, c.id), rt::Str(c.name)) << c.id;
        EXPECT_EQ(siteObjectStamp(s, c.id), c.stamp) << c.id;
    }
    EXPECT_EQ(findAlignmentIndex(s, 8), 1);
    EXPECT_EQ(findAlignmentIndex(s, 5), std::nullopt);
    EXPECT_EQ(findViewFrameGroupIndex(s, 9), 0);
    EXPECT_EQ(findPointByNumber(s, 1002), 1);
    EXPECT_EQ(findPointByNumber(s, 5), std::nullopt);
}

TEST(Site, TouchingObjects) {
    Site s = sampleSite();
    const Site before = s;
    touchSiteObject(s, 12345); // unknown: the stamp still moves
    EXPECT_EQ(s.stamp, 1);
    touchSiteObject(s, 8);
    touchSiteObject(s, 8);
    EXPECT_EQ(s.stamp, 3);
    EXPECT_EQ(s.alignments[1].stamp, 3);
    EXPECT_EQ(siteObjectStamp(s, 8), s.stamp);
    EXPECT_EQ(s.alignments[0].stamp, 0);
    touchSiteObject(s, 11); // points are not searched
    EXPECT_EQ(s.stamp, 4);
    EXPECT_EQ(before.alignments[1].stamp, 0);
    EXPECT_EQ(before.stamp, 0);
}

TEST(SiteDeath, StampAtTheLargestValue) {
    EXPECT_EXIT(
        {
            Site s = newSite();
            s.stamp = std::numeric_limits<int64_t>::max();
            touchSiteObject(s, 1);
        },
        testing::ExitedWithCode(101), "integer overflow");
}

TEST(Site, DesignSettings) {
    Site s = newSite();
    s.settings.standard = "AASHTO"_s;
    DesignStandard d = siteDesignSettings(s);
    EXPECT_EQ(d.name, "AASHTO"_s);
    EXPECT_TRUE(d.metric);
    EXPECT_EQ(d.pipeMinDiameter, 0.45);
    EXPECT_EQ(d.pipeMaxVelocity, 3.0);
    EXPECT_TRUE(d.speeds.empty() && d.superTables.empty() && d.roadClasses.empty() && d.rainfall.empty());
    EXPECT_TRUE(s.standards.empty()); // the default is not stored

    DesignStandard own;
    own.name = "aashto"_s;
    own.pipeMinDiameter = 0.3;
    s.standards.push(own);
    EXPECT_EQ(siteDesignSettings(s).pipeMinDiameter, 0.3);
    EXPECT_EQ(findDesignSettings(s, "AaShTo"_s)->name, "aashto"_s);
    EXPECT_EQ(findDesignSettings(s, "DPWH"_s), std::nullopt);
}
