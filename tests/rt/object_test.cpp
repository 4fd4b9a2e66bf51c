// Reference count regimes, records, closures and the runtime error report.
#include "rt/abi.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using rt::ObjectHeader;

namespace {

int gFreed = 0;
void countingFree(ObjectHeader* o) {
    ++gFreed;
    rt_free(o);
}

ObjectHeader* newCounted() {
    auto* o = static_cast<ObjectHeader*>(rt_alloc(sizeof(ObjectHeader)));
    o->count = 1;
    o->free = countingFree;
    return o;
}

TEST(Object, PlainObjectIsFreedOnceByLastRelease) {
    gFreed = 0;
    ObjectHeader* o = newCounted();
    rt_retain(o);
    EXPECT_EQ(o->count, 2);
    rt_release(o);
    EXPECT_EQ(gFreed, 0);
    rt_release(o);
    EXPECT_EQ(gFreed, 1);
}

TEST(Object, ImmortalIsNeverCountedOrFreed) {
    gFreed = 0;
    ObjectHeader* o = newCounted();
    rt_make_immortal(o);
    EXPECT_EQ(o->count, -1);
    for (int i = 0; i < 5; ++i) {
        rt_retain(o);
        rt_release(o);
        rt_release(o);
    }
    rt_share(o);
    EXPECT_EQ(o->count, -1);
    EXPECT_EQ(gFreed, 0);
    rt_free(o);
}

TEST(Object, ShareKeepsTheNumberOfReferencesAndStaysShared) {
    gFreed = 0;
    ObjectHeader* o = newCounted();
    rt_retain(o);
    rt_retain(o);
    rt_share(o);
    EXPECT_EQ(o->count, rt::kSharedBit + 3);
    rt_make_immortal(o); // a shared object stays shared
    EXPECT_EQ(o->count, rt::kSharedBit + 3);
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) threads.emplace_back([o] { rt_release(o); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(gFreed, 1);
}

TEST(Object, NullIsAcceptedByEveryCountOperation) {
    rt_retain(nullptr);
    rt_release(nullptr);
    rt_share(nullptr);
    rt_make_immortal(nullptr);
    rt_free(nullptr);
}

TEST(Object, ZeroSizeAllocationIsDistinctAndFreeable) {
    void* a = rt_alloc(0);
    void* b = rt_alloc(0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);
    rt_free(a);
    rt_free(b);
}

TEST(Object, WrappingMultiply) {
    EXPECT_EQ(rt_int_mul_wrapping(INT64_MAX, 2), -2);
    EXPECT_EQ(rt_int_mul_wrapping(-3, 4), -12);
}

int gFieldReleases = 0;
void releaseFields(void*) { ++gFieldReleases; }
bool alwaysFalse(const void*, const void*) { return false; }

TEST(Record, EqualityRules) {
    static const rt::TypeInfo noEq = {8, 8, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
    static const rt::TypeInfo neverEq = {8, 8, nullptr, nullptr, alwaysFalse, nullptr, nullptr, 0};
    rt::RecordObject* a = rt_record_new(&noEq);
    rt::RecordObject* b = rt_record_new(&noEq);
    rt::RecordObject* c = rt_record_new(&neverEq);
    EXPECT_TRUE(rt_record_eq(a, b));
    EXPECT_TRUE(rt_record_eq(c, c)); // same address, the routine is not asked
    EXPECT_FALSE(rt_record_eq(a, nullptr));
    EXPECT_TRUE(rt_record_eq(nullptr, nullptr));
    for (auto* r : {a, b, c}) rt_release(&r->header);
}

TEST(Record, FreeReleasesFieldsOnlyWhenTheTypeSaysSo) {
    static const rt::TypeInfo withRelease = {8, 8, nullptr, releaseFields, nullptr, nullptr, nullptr, 0};
    static const rt::TypeInfo plain = {8, 8, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
    gFieldReleases = 0;
    rt_release(&rt_record_new(&withRelease)->header);
    rt_release(&rt_record_new(&plain)->header);
    EXPECT_EQ(gFieldReleases, 1);
}

TEST(RuntimeError, ReportWithLocationExits101) {
    static const rt::LocationRecord where{"./app_anno.kld", 12, 9};
    EXPECT_EXIT(rt_raise("index 3 is out of range for a list of 3 items", &where), testing::ExitedWithCode(101),
                "error: index 3 is out of range for a list of 3 items\n --> ./app_anno.kld:12:9\n");
}

TEST(RuntimeError, NullLocationWritesOnlyTheMessage) {
    EXPECT_EXIT(rt_raise("division by zero", nullptr), testing::ExitedWithCode(101), "^error: division by zero\n$");
}

TEST(RuntimeError, InvalidUtf8IsReplaced) {
    EXPECT_EXIT(rt_raise("bad \xff byte", nullptr), testing::ExitedWithCode(101), "error: bad \xEF\xBF\xBD byte");
}

TEST(RuntimeError, OutOfMemoryHasNoLocation) {
    EXPECT_EXIT(rt_fatal_out_of_memory(), testing::ExitedWithCode(101), "^error: out of memory\n$");
}

} // namespace
