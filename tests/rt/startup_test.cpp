// Start-up, the application's identity, and the stack-overflow guard.
#include "rt/env.hpp"
#include "rt/startup.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

using namespace rt::literals;

namespace {

const std::string kOverflowMessage =
    "error: stack overflow: too many function calls inside each other\n"
    " = help: a function that calls itself needs a case where it stops calling "
    "itself, like `if n == 0 { return 1 }`\n";

volatile int64_t gNever = -1;

// Recurses until the stack runs out; the volatile frame keeps the optimiser from flattening it.
__attribute__((noinline)) int64_t recurse(int64_t depth) {
    volatile char frame[256];
    frame[depth % 256] = static_cast<char>(depth);
    if (depth == gNever) return 0;
    return recurse(depth + 1) + frame[depth % 256];
}

std::vector<std::string> vec(const rt::List<rt::Str>& l) {
    std::vector<std::string> out;
    for (const rt::Str& s : l)
        out.push_back(s.str());
    return out;
}

TEST(StackGuard, OverflowOnTheFirstThreadEndsWithTheMessage) {
    ASSERT_EQ(kOverflowMessage.size(), 177u);
    EXPECT_EXIT(
        {
            rt_stack_guard_install();
            recurse(0);
        },
        testing::ExitedWithCode(101), testing::StrEq(kOverflowMessage));
}

TEST(StackGuard, OverflowOnAWorkerThreadEndsWithTheMessage) {
    EXPECT_EXIT(
        {
            rt_stack_guard_install();
            std::thread worker([] {
                rt::guardThisThread();
                recurse(0);
            });
            worker.join();
        },
        testing::ExitedWithCode(101), testing::StrEq(kOverflowMessage));
}

TEST(StackGuard, OtherFaultsAreNotReportedAsOverflow) {
    // Installing twice must not chain the handler to itself.
    auto notOverflow = [](int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 101); };
    EXPECT_EXIT(
        {
            rt_stack_guard_install();
            rt_stack_guard_install();
            *static_cast<volatile int*>(nullptr) = 1;
        },
        notOverflow, testing::Not(testing::HasSubstr("stack overflow")));
}

int gMainRuns = 0;
std::thread::id gMainThread;

TEST(Startup, RunsTheApplicationsMainOnTheCallingThread) {
    gMainRuns = 0;
    EXPECT_EQ(rt_main([] {
                  ++gMainRuns;
                  gMainThread = std::this_thread::get_id();
              }),
              0);
    EXPECT_EQ(gMainRuns, 1);
    EXPECT_EQ(gMainThread, std::this_thread::get_id());
    // A second run keeps the one guard.
    EXPECT_EQ(rt_main([] { ++gMainRuns; }), 0);
    EXPECT_EQ(gMainRuns, 2);
}

TEST(Startup, AppInfoIsReplacedWhole) {
    EXPECT_TRUE(rt::appInfo().empty());
    rt::setAppInfo("Zedarez"_s, "com.viridov.zedarez"_s, "0.2.1"_s, "2"_s,
                   "Civil engineering design: survey, surfaces, roads, grading, pipes and parcels"_s,
                   "Viridov"_s, "(c) 2025 Viridov"_s);
    EXPECT_EQ(vec(rt::appInfo()),
              (std::vector<std::string>{
                  "Zedarez", "com.viridov.zedarez", "0.2.1", "2",
                  "Civil engineering design: survey, surfaces, roads, grading, pipes and parcels", "Viridov",
                  "(c) 2025 Viridov"}));
    std::string seen;
    std::thread([&] {
        rt::setAppInfo("B"_s, "b"_s, "1"_s, "9"_s, ""_s, "Other"_s, "none"_s);
        seen = rt::appInfo()[0].str();
    }).join();
    EXPECT_EQ(seen, "B");
    EXPECT_EQ(vec(rt::appInfo()), (std::vector<std::string>{"B", "b", "1", "9", "", "Other", "none"}));
}

} // namespace
