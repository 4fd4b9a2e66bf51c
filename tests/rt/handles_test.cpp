// The typed handle layer: storability, descriptors, copy-on-write through handles, located errors,
// closures, module constants, checked integers and results.
#include "rt/rt.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rt::literals;

namespace {

enum class Kind : int64_t { Line, Arc };
enum class Small : uint8_t { A, B };

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Layer {
    rt::Str name;
    int64_t color = 7;
    bool frozen = false;
    std::optional<rt::Str> description;
    rt::List<Point> points;
    std::variant<Point, rt::Str> payload;
    bool operator==(const Layer&) const = default;
};

struct Bad {
    std::string name;
};
struct BadNested {
    int64_t a = 0;
    Bad inner;
};
struct WithPointer {
    int* p = nullptr;
};

static_assert(rt::Storable<int64_t> && rt::Storable<double> && rt::Storable<bool> && rt::Storable<Kind>);
static_assert(rt::Storable<rt::Str> && rt::Storable<rt::List<rt::Str>> && rt::Storable<rt::Map<int64_t, rt::Str>>);
static_assert(rt::Storable<std::optional<rt::Str>> && rt::Storable<Point> && rt::Storable<Layer>);
static_assert(rt::Storable<rt::Fn<int64_t(int64_t)>> && rt::Storable<rt::Set<rt::Str>>);
static_assert(!rt::Storable<std::string> && !rt::Storable<std::vector<int>> && !rt::Storable<Bad>);
static_assert(!rt::Storable<BadNested> && !rt::Storable<WithPointer> && !rt::Storable<int*>);

TEST(TypeInfo, DescribesTheType) {
    const rt::TypeInfo* p = rt::type_info<Point>();
    EXPECT_EQ(p->size, 16);
    EXPECT_EQ(p->retain, nullptr);
    EXPECT_EQ(p->release, nullptr);
    EXPECT_NE(p->eq, nullptr);
    const rt::TypeInfo* l = rt::type_info<Layer>();
    EXPECT_NE(l->retain, nullptr);
    EXPECT_NE(l->release, nullptr);
    EXPECT_EQ(rt::type_info<int64_t>()->keyKind, rt::kKeyKindInt);
    EXPECT_EQ(rt::type_info<Kind>()->keyKind, rt::kKeyKindInt);
    EXPECT_EQ(rt::type_info<Small>()->keyKind, 0u);
    EXPECT_NE(rt::type_info<Small>()->hash, nullptr);
    EXPECT_EQ(rt::type_info<rt::Str>()->keyKind, rt::kKeyKindString);
    EXPECT_NE(rt::type_info<rt::Str>()->order, nullptr);
}

TEST(TypeInfo, RetainOfABytewiseCopyTakesOneReferencePerObject) {
    Layer layer;
    layer.name = rt::Str("walls");
    layer.description = rt::Str("outer");
    rt::StringObject* name = layer.name.raw();
    EXPECT_EQ(name->header.count, 1);
    alignas(Layer) unsigned char copy[sizeof(Layer)];
    std::memcpy(copy, &layer, sizeof(Layer));
    rt::type_info<Layer>()->retain(copy);
    EXPECT_EQ(name->header.count, 2);
    rt::type_info<Layer>()->release(copy);
    EXPECT_EQ(name->header.count, 1);
}

TEST(ListHandle, CopyOnWriteLeavesTheOtherHolderAlone) {
    rt::List<rt::Str> a{"x"_s, "y"_s};
    rt::List<rt::Str> b = a;
    EXPECT_EQ(a.raw(), b.raw());
    b.set(0, "z"_s);
    b.push("w"_s);
    EXPECT_EQ(a, (rt::List<rt::Str>{"x"_s, "y"_s}));
    EXPECT_EQ(b, (rt::List<rt::Str>{"z"_s, "y"_s, "w"_s}));
    EXPECT_NE(a.raw(), b.raw());
    rt::Str removed = b.removeAt(1);
    EXPECT_EQ(removed, "y"_s);
    EXPECT_EQ(b.size(), 2);
}

TEST(ListHandle, AnEmptyListIsAConstantUntilTheFirstPush) {
    rt::List<int64_t> a;
    rt::List<int64_t> b;
    EXPECT_EQ(a.raw(), b.raw());
    EXPECT_EQ(a.raw()->header.count, -1);
    a.push(1);
    EXPECT_EQ(b.size(), 0);
    EXPECT_EQ(a.raw()->header.count, 1);
}

TEST(ListHandle, RecordsKeepTheirReferencesBalanced) {
    rt::Str name("walls");
    {
        rt::List<Layer> layers;
        for (int i = 0; i < 10; ++i) layers.push(Layer{.name = name, .color = i});
        rt::List<Layer> copy = layers;
        copy.update(3, [](Layer& l) { l.frozen = true; });
        EXPECT_FALSE(layers[3].frozen);
        EXPECT_TRUE(copy[3].frozen);
        EXPECT_EQ(name.raw()->header.count, 21);
        rt::List<Layer> sorted = copy.sortedBy([](const Layer& a, const Layer& b) { return a.color > b.color; });
        EXPECT_EQ(sorted[0].color, 9);
    }
    EXPECT_EQ(name.raw()->header.count, 1);
}

TEST(ListHandleDeath, IndexErrorNamesTheCaller) {
    rt::List<int64_t> xs{1, 2, 3};
    EXPECT_EXIT((void)xs[5], testing::ExitedWithCode(101),
                "error: index 5 is out of range for a list of 3 items\n --> ./tests/rt/handles_test.cpp:[0-9]+:[0-9]+");
    rt::List<int64_t> one{1};
    EXPECT_EXIT((void)one[-1], testing::ExitedWithCode(101), "index -1 is out of range for a list of 1 item\n");
    EXPECT_EXIT(one.insert(2, 9), testing::ExitedWithCode(101), "index 2 is out of range for a list of 1 item\n");
}

TEST(StrHandle, LiteralsAreImmortalAndAppendCopiesThem) {
    rt::Str a = "a"_s;
    EXPECT_EQ(a.raw()->header.count, -1);
    rt::Str b = a;
    b += "b"_s;
    EXPECT_EQ(a, "a"_s);
    EXPECT_EQ(b, "ab"_s);
    EXPECT_EQ(b.raw()->header.free, &rt_growable_free);
}

TEST(StrHandle, InterpolationAndNumbers) {
    EXPECT_EQ(rt::interp("x = ", 3, ", y = ", 2.0).view(), "x = 3, y = 2.0");
    EXPECT_EQ(rt::interp("n=", int64_t(-7), " ok=", true).view(), "n=-7 ok=true");
    EXPECT_EQ(rt::Str::of(0.1).view(), "0.1");
    EXPECT_EQ(rt::Str(" 42 ").toInt(), 42);
    EXPECT_FALSE(rt::Str("4x").toInt());
}

TEST(StrHandle, OutsideTextIsChecked) {
    EXPECT_TRUE(rt::Str::fromUtf8("h\xC3\xA9llo"));
    EXPECT_FALSE(rt::Str::fromUtf8("bad \xC3"));
    EXPECT_FALSE(rt::Str::fromUtf8("\xED\xA0\x80")); // a surrogate
    EXPECT_EQ(rt::Str::fromUtf8Lossy("a\xFF" "b").view(), "a\xEF\xBF\xBD" "b");
}

TEST(MapHandle, InsertionOrderAndCopyOnWrite) {
    rt::Map<rt::Str, int64_t> m;
    m.set("b"_s, 2);
    m.set("a"_s, 1);
    m.set("b"_s, 3);
    rt::Map<rt::Str, int64_t> copy = m;
    copy.set("c"_s, 4);
    EXPECT_EQ(m.size(), 2);
    EXPECT_EQ(copy.size(), 3);
    std::string order;
    for (auto [k, v] : copy) order += std::string(k.view()) + std::to_string(v);
    EXPECT_EQ(order, "b3a1c4");
    EXPECT_EQ(m.get("b"_s), 3);
    EXPECT_FALSE(m.get("zz"_s));
    EXPECT_EQ(copy.remove("a"_s), 1);
    EXPECT_TRUE(m.contains("a"_s));
    rt::Map<rt::Str, int64_t> other;
    other.set("a"_s, 1);
    other.set("b"_s, 3);
    EXPECT_EQ(m, other);
}

TEST(MapHandle, RecordValuesAndEnumKeys) {
    rt::Map<Kind, Layer> m;
    m.set(Kind::Arc, Layer{.name = "arcs"_s});
    ASSERT_TRUE(m.update(Kind::Arc, [](Layer& l) { l.color = 1; }));
    EXPECT_EQ(m.get(Kind::Arc)->color, 1);
    EXPECT_FALSE(m.update(Kind::Line, [](Layer&) {}));
}

TEST(SetHandle, UnionKeepsOrder) {
    rt::Set<rt::Str> a{"b"_s, "a"_s};
    rt::Set<rt::Str> b{"c"_s, "a"_s};
    std::string joined;
    for (const rt::Str& s : a | b) joined += s.view();
    EXPECT_EQ(joined, "bac");
    EXPECT_EQ(rt::Set<int64_t>::fromList(rt::List<int64_t>{3, 1, 3}).toList(), (rt::List<int64_t>{3, 1}));
}

TEST(FnHandle, CapturesAreOwnedByTheEnvironment) {
    rt::Str captured("step");
    {
        rt::Fn<int64_t(int64_t)> f = rt::fn(captured, int64_t(2), [](const rt::Str& captured, int64_t step, int64_t x) {
            return x + step + captured.count();
        });
        EXPECT_EQ(captured.raw()->header.count, 2);
        rt::Fn<int64_t(int64_t)> g = f;
        EXPECT_EQ(g(3), 9);
        EXPECT_EQ(rt::Fn<int64_t(int64_t)>::invoke(f.raw(), 1), 7);
    }
    EXPECT_EQ(captured.raw()->header.count, 1);
}

rt::List<int64_t> buildSquares() {
    rt::List<int64_t> xs;
    for (int64_t i = 0; i < 4; ++i) xs.push(i * i);
    return xs;
}
constinit rt::ModuleConst<rt::List<int64_t>> cSquares{"test.cSquares", &buildSquares};

rt::Str buildSelfReferencing();
constinit rt::ModuleConst<rt::Str> cLoop{"cmd.cCatalog", &buildSelfReferencing};
rt::Str buildSelfReferencing() { return cLoop(); }

TEST(ModuleConstant, BuiltOnceAndImmortal) {
    EXPECT_FALSE(cSquares.built());
    EXPECT_EQ(cSquares()[3], 9);
    EXPECT_EQ(cSquares().raw(), cSquares().raw());
    EXPECT_EQ(cSquares().raw()->header.count, -1);
}

TEST(ModuleConstantDeath, UseWhileWorkedOut) {
    EXPECT_EXIT(cLoop.force(), testing::ExitedWithCode(101),
                "error: the constant `cmd.cCatalog` is used while its own value is worked out");
}

TEST(CheckedDeath, Table) {
    EXPECT_EXIT(rt::addChecked(INT64_MAX, 1), testing::ExitedWithCode(101), "error: integer overflow");
    EXPECT_EXIT(rt::mulChecked(INT64_MIN, -1), testing::ExitedWithCode(101), "error: integer overflow");
    EXPECT_EXIT(rt::divChecked(1, 0), testing::ExitedWithCode(101), "error: division by zero");
    EXPECT_EXIT(rt::shlChecked(1, -1), testing::ExitedWithCode(101), "error: negative shift amount");
}

TEST(Checked, ValuesAndFloatConversion) {
    EXPECT_EQ(rt::subChecked(5, 7), -2);
    EXPECT_EQ(rt::remChecked(INT64_MIN, -1), 0);
    EXPECT_EQ(rt::truncToInt(std::nan("")), 0);
    EXPECT_EQ(rt::truncToInt(1e300), INT64_MAX);
    EXPECT_EQ(rt::truncToInt(-1e300), INT64_MIN);
    EXPECT_EQ(rt::truncToInt(-2.7), -2);
    EXPECT_EQ(rt::roundToInt(2.5), 3);
}

TEST(ResultType, ValueOrMessage) {
    rt::Result<double> good = 2.5;
    rt::Result<double> bad = rt::Result<double>::fail("not a number"_s);
    EXPECT_TRUE(good.ok());
    EXPECT_EQ(*good, 2.5);
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.error(), "not a number"_s);
    rt::Result<void> done;
    EXPECT_TRUE(done.ok());
    EXPECT_EXIT((void)bad.value(), testing::ExitedWithCode(101), "the value of a failed result is used");
}

TEST(LensType, ReachesStateAfresh) {
    rt::List<int64_t> state{1, 2};
    auto lens = rt::Lens<rt::List<int64_t>>::of(state);
    lens().push(3);
    state = rt::List<int64_t>{9};
    EXPECT_EQ(lens().size(), 1);
}

} // namespace

namespace {

struct Registry {
    rt::List<Layer> layers;
    rt::Map<rt::Str, Layer> byName;
    std::optional<rt::Str> title;
};
Registry buildRegistry() {
    Registry r;
    Layer l{.name = rt::Str("walls"), .description = rt::Str("outer"), .payload = rt::Str("p")};
    r.layers.push(l);
    r.byName.set(rt::Str("walls"), l);
    r.title = rt::Str("t");
    return r;
}
constinit rt::ModuleConst<Registry> cRegistry{"test.cRegistry", &buildRegistry};

TEST(DeepMarking, ModuleConstantsReachHandlesInsideRecords) {
    const Registry& r = cRegistry();
    EXPECT_EQ(r.layers.raw()->header.count, -1);
    EXPECT_EQ(r.layers[0].name.raw()->header.count, -1);
    EXPECT_EQ(r.layers[0].description->raw()->header.count, -1);
    EXPECT_EQ(std::get<rt::Str>(r.layers[0].payload).raw()->header.count, -1);
    EXPECT_EQ(r.byName.get(rt::Str("walls"))->name.raw()->header.count, -1);
    EXPECT_EQ(r.title->raw()->header.count, -1);
}

TEST(DeepMarking, ShareReachesEveryObjectOnce) {
    Layer l{.name = rt::Str("a"), .points = rt::List<Point>{Point{1, 2}}};
    rt::List<Layer> layers{l};
    rt::shareDeep(layers);
    EXPECT_GE(layers.raw()->header.count, rt::kSharedBit);
    EXPECT_EQ(layers[0].name.raw()->header.count, rt::kSharedBit + 2); // l and the list element
    EXPECT_GE(layers[0].points.raw()->header.count, rt::kSharedBit);
    rt::List<Layer> copy = layers;
    copy.update(0, [](Layer& x) { x.color = 1; }); // a shared list is copied before a change
    EXPECT_EQ(layers[0].color, 7);
}

} // namespace

namespace {

TEST(BoxHandle, CopyOnWriteAndDeepMarking) {
    rt::Box<Layer> a(Layer{.name = rt::Str("walls")});
    rt::Box<Layer> b = a;
    b.mut().color = 1;
    EXPECT_EQ(a.get().color, 7);
    EXPECT_EQ(b.get().color, 1);
    EXPECT_FALSE(a.shared());
    rt::Box<Layer> c = a;
    c.share();
    EXPECT_GE(a.raw()->header.count, rt::kSharedBit);
    EXPECT_GE(a.get().name.raw()->header.count, rt::kSharedBit);
    rt::Box<Layer> empty;
    EXPECT_FALSE(empty.has());
    EXPECT_EXIT((void)empty.get(), testing::ExitedWithCode(101), "error: an empty box is read");
}

} // namespace
