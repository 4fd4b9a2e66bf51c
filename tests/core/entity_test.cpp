// An entity's kind is its payload's: every way of setting a payload leaves the two in agreement.
#include "core/entity_types.hpp"

#include <gtest/gtest.h>

using namespace zed::core;
using namespace rt::literals;

namespace {

// One payload record of each kind, in kind order, made without naming the kind.
rt::List<EntityPayload> onePayloadOfEachKind() {
    return {makePayload(LineData{}),     makePayload(RayData{}),       makePayload(XLineData{}),
            makePayload(PolylineData{}), makePayload(CircleData{}),    makePayload(ArcData{}),
            makePayload(EllipseData{}),  makePayload(PointData{}),     makePayload(TextData{}),
            makePayload(MTextData{}),    makePayload(InsertData{}),    makePayload(AttDefData{}),
            makePayload(SplineData{}),   makePayload(SolidData{}),     makePayload(HatchData{}),
            makePayload(WipeoutData{}),  makePayload(DimensionData{}), makePayload(LeaderData{}),
            makePayload(MLeaderData{}),  makePayload(ViewportData{}),  makePayload(TableData{}),
            makePayload(MLineData{}),    makePayload(ToleranceData{}), makePayload(ImageData{}),
            makePayload(RegionData{})};
}

} // namespace

TEST(EntityKind, EveryPayloadMakesItsOwnKind) {
    const rt::List<EntityPayload> payloads = onePayloadOfEachKind();
    ASSERT_EQ(payloads.size(), kEntityKindCount);
    for (int32_t k = 0; k < kEntityKindCount; ++k) {
        const EntityKind kind = static_cast<EntityKind>(k);
        Entity e;
        setPayload(e, kind, payloads[k]);
        EXPECT_EQ(e.kind(), kind) << k;
        Entity copy = e;
        copy.payload = payloads[(k + 1) % kEntityKindCount]; // a new payload brings its kind along
        EXPECT_EQ(copy.kind(), static_cast<EntityKind>((k + 1) % kEntityKindCount)) << k;
        EXPECT_EQ(e.kind(), kind) << k;
    }
    static_assert(kindOfPayload<LineData>() == EntityKind::LINE);
    static_assert(kindOfPayload<TextData>() == EntityKind::TEXT);
    static_assert(kindOfPayload<RegionData>() == EntityKind::REGION);
    EXPECT_EQ(Entity{}.kind(), EntityKind::LINE); // a new entity is a LINE with its empty payload
}

TEST(EntityKind, ConstructionLinesShareTheRayRecord) {
    Entity e;
    setPayload(e, EntityKind::XLINE, RayData{1, 2, 0, 1});
    EXPECT_EQ(e.kind(), EntityKind::XLINE);
    ASSERT_NE(payloadIf<RayData>(e), nullptr);
    EXPECT_EQ(*payloadIf<RayData>(e), (RayData{1, 2, 0, 1}));
    payloadMut<RayData>(e).dirX = 1; // changing the record in place keeps the kind
    EXPECT_EQ(e.kind(), EntityKind::XLINE);
    EXPECT_EQ(payloadOf<RayData>(e).dirX, 1);

    setPayload(e, RayData{0, 0, 1, 0}); // the record alone makes a RAY
    EXPECT_EQ(e.kind(), EntityKind::RAY);
    setPayload(e, EntityKind::XLINE, e.payload); // a payload held on its own, named as a construction line
    EXPECT_EQ(e.kind(), EntityKind::XLINE);
}

TEST(EntityKindDeathTest, APayloadOfAnotherKindIsRefused) {
    EXPECT_EXIT(
        {
            Entity e;
            setPayload(e, EntityKind::CIRCLE, LineData{});
        },
        testing::ExitedWithCode(101), "the payload does not belong to the entity's kind");
    EXPECT_EXIT(
        {
            Entity e;
            setPayload(e, EntityKind::RAY, makePayload(XLineData{}));
        },
        testing::ExitedWithCode(101), "the payload does not belong to the entity's kind");
}
