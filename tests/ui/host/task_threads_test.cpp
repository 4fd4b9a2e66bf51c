// Background tasks that capture and return runtime values: the task shares what its work captured
// without the caller's help, and the caller goes on using and changing its own copies while the
// worker runs. Suites named Threads* also run under ThreadSanitizer (`make tsan`).
#include "net/drain_until.hpp"
#include "rt/rt.hpp"
#include "support/closures.hpp"
#include "ui/host/app.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

#include <optional>

using namespace rt::literals;

namespace {

struct Catalogue {
    rt::Str title;
    rt::List<rt::Str> names;
    rt::Map<rt::Str, int64_t> sizes;
    bool operator==(const Catalogue&) const = default;
};

struct Outcome {
    rt::List<rt::Str> names;             // the captured list with the worker's own additions
    rt::Map<rt::Str, int64_t> lengths;   // built on the worker
    rt::Str joined;                      // a new string
    Catalogue echo;                      // a captured record handed back as it was
    rt::List<int64_t> table;             // a value taken from a captured map
    int64_t rounds = 0;
    bool operator==(const Outcome&) const = default;
};

class ThreadsTask : public uitest::UiTest {
protected:
    void TearDown() override {
        uitest::drainUntil([] { return ui::ui_task_count() == 0; });
        uitest::UiTest::TearDown();
    }
};

rt::List<rt::Str> numbered(int n) {
    rt::List<rt::Str> out;
    for (int i = 0; i < n; ++i) out.push("name "_s + rt::Str::of(int64_t(i)));
    return out;
}

// The work: a few thousand copies and reads of every captured value, so that the worker counts them
// while the first thread does the same.
Outcome work(const rt::List<rt::Str>& names, const rt::Map<rt::Str, rt::List<int64_t>>& tables,
             const rt::Str& separator, const Catalogue& catalogue) {
    Outcome out;
    for (int round = 0; round < 2000; ++round) {
        rt::List<rt::Str> copy = names;
        Catalogue c = catalogue;
        std::optional<rt::List<int64_t>> t = tables.get("main"_s);
        out.rounds += (copy.size() == names.size() && c == catalogue && t) ? 1 : 0;
    }
    out.names = names;
    out.names.push("from the worker"_s);
    for (const rt::Str& n : names) out.lengths.set(n, n.count());
    out.joined = rt::join(names, separator);
    out.echo = catalogue;
    out.table = tables.get("main"_s).value_or(rt::List<int64_t>());
    return out;
}

TEST_F(ThreadsTask, ATaskCapturesAndReturnsListsMapsStringsAndRecordsWhileTheCallerChangesItsCopies) {
    rt::List<rt::Str> names = numbered(20);
    rt::Map<rt::Str, rt::List<int64_t>> tables;
    tables.set("main"_s, rt::List<int64_t>{1, 2, 3});
    rt::Str separator = ", "_s;
    Catalogue catalogue{"sheet"_s, numbered(3), {}};
    catalogue.sizes.set("A1"_s, 841);

    std::optional<Outcome> got;
    ui::spawnTask<Outcome>(
        rt::fn(names, tables, separator, catalogue, [](const auto&... captured) { return work(captured...); }),
        rt::fn(rt::borrow(support::lensOf(got)), [](rt::Lens<std::optional<Outcome>> got, Outcome o) { got() = o; }));

    // The caller keeps working with its own copies while the worker runs.
    rt::List<rt::Str> before = names;
    int64_t changes = 0;
    ASSERT_TRUE(uitest::drainUntil([&] {
        rt::List<rt::Str> copy = names;
        names.push("caller "_s + rt::Str::of(changes));
        tables.set("main"_s, rt::List<int64_t>{changes});
        catalogue.names.set(0, rt::Str::of(changes));
        catalogue.sizes.set("A0"_s, changes);
        separator += "."_s;
        ++changes;
        return got.has_value();
    }));

    EXPECT_EQ(got->rounds, 2000);
    rt::List<rt::Str> expectedNames = before;
    expectedNames.push("from the worker"_s);
    EXPECT_EQ(got->names, expectedNames);
    EXPECT_EQ(got->lengths.size(), 20);
    EXPECT_EQ(*got->lengths.get("name 7"_s), 6);
    EXPECT_TRUE(got->joined.hasPrefix("name 0, name 1, "_s));
    EXPECT_EQ(got->echo.title, "sheet"_s);
    EXPECT_EQ(got->echo.names, numbered(3));
    EXPECT_EQ(got->echo.sizes.size(), 1);
    EXPECT_EQ(got->table, (rt::List<int64_t>{1, 2, 3}));
    // The caller's own changes stayed its own.
    EXPECT_EQ(names.size(), 20 + changes);
    EXPECT_EQ(catalogue.sizes.size(), 2);
}

TEST_F(ThreadsTask, TwoTasksShareOneCapturedListAndHandItBack) {
    rt::List<rt::Str> names = numbered(50);
    rt::List<rt::List<rt::Str>> results;
    auto count = [](const rt::List<rt::Str>& names) {
        int64_t total = 0;
        for (int round = 0; round < 1000; ++round) {
            rt::List<rt::Str> copy = names;
            total += copy[round % copy.size()].count() > 0 ? 1 : 0;
        }
        return total == 1000 ? names : rt::List<rt::Str>();
    };
    auto keep = [](rt::Lens<rt::List<rt::List<rt::Str>>> results, rt::List<rt::Str> r) { results().push(r); };
    for (int i = 0; i < 2; ++i)
        ui::spawnTask<rt::List<rt::Str>>(rt::fn(names, count), rt::fn(rt::borrow(support::lensOf(results)), keep));
    ASSERT_TRUE(uitest::drainUntil([&] {
        rt::List<rt::Str> mine = names;
        mine.set(0, "changed"_s);
        return results.size() == 2;
    }));
    EXPECT_EQ(results[0], numbered(50));
    EXPECT_EQ(results[1], numbered(50));
    // The same list came back: its elements are the very objects the caller still holds.
    EXPECT_EQ(results[0][3].raw(), names[3].raw());
}

} // namespace
