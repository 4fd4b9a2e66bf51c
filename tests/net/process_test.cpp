// External programs: their output lines and exit codes as the UI thread receives them, programs that
// can't start, what their standard input is, and the end of our own process.
#include "drain_until.hpp"
#include "ui/host/app.hpp"
#include "net/process.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace rt::literals;

namespace {

struct Log {
    std::vector<std::string> lines;
    std::vector<int32_t> exits;
};
constinit Log* gLog = nullptr;

using uitest::drainUntil;

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override { gLog = &log; }
    void TearDown() override {
        drainUntil([] { return !ui::ui_process_registered(); });
        gLog = nullptr;
    }
    // Runs a program to its end; the lines it wrote and then "exit N".
    std::vector<std::string> run(const std::string& program, std::vector<std::string> arguments,
                                 bool inputPipe = false) {
        rt::List<rt::Str> args;
        for (const std::string& a : arguments)
            args.push(rt::Str(a));
        log = Log();
        net::spawnProcess(
            rt::Str(program), args, inputPipe, [](rt::Str line) { gLog->lines.emplace_back(line.view()); },
            [](int32_t code) { gLog->exits.push_back(code); });
        EXPECT_TRUE(log.lines.empty() && log.exits.empty()); // never inside the starting call
        EXPECT_TRUE(drainUntil([&] { return !log.exits.empty(); }));
        std::vector<std::string> out = log.lines;
        out.push_back("exit " + std::to_string(log.exits.empty() ? 999 : log.exits[0]));
        return out;
    }
    std::vector<std::string> sh(const std::string& script, bool inputPipe = false) {
        return run("sh", {"-c", script}, inputPipe);
    }
    Log log;
};

using Lines = std::vector<std::string>;

TEST_F(ProcessTest, LinesLoseTheirLineEndsAndTheExitCodeComesLast) {
    EXPECT_EQ(sh("printf 'a\\r\\n\\r\\nb'; exit 3"), (Lines{"a", "", "b", "exit 3"}));
    EXPECT_EQ(sh("printf 'one\\n\\ntwo\\r\\r\\n'"), (Lines{"one", "", "two", "exit 0"}));
    EXPECT_EQ(sh("true"), (Lines{"exit 0"}));
}

TEST_F(ProcessTest, StandardErrorArrivesThroughTheSameClosure) {
    EXPECT_EQ(sh("echo oops >&2; exit 1"), (Lines{"oops", "exit 1"}));
}

TEST_F(ProcessTest, ArgumentsReachTheProgramUntouchedByAnyShell) {
    EXPECT_EQ(run("printf", {"%s|%s\\n", "$HOME; rm -rf /", "two words"}),
              (Lines{"$HOME; rm -rf /|two words", "exit 0"}));
}

TEST_F(ProcessTest, AProgramThatCantStartReportsOneLineAndMinusOne) {
    EXPECT_EQ(run("/no/such/program", {}),
              (Lines{"error: can't start `/no/such/program`: No such file or directory", "exit -1"}));
    EXPECT_EQ(run("", {}), (Lines{"error: can't start ``: No such file or directory", "exit -1"}));
    EXPECT_EQ(run("sh", {"-c", std::string("echo a\0b", 8)}),
              (Lines{"error: can't start `sh`: Invalid argument", "exit -1"}));
}

TEST_F(ProcessTest, OutputThatIsNotUtf8GetsReplacementCharacters) {
    EXPECT_EQ(sh("printf 'x\\377y\\n'"), (Lines{"x\xef\xbf\xbdy", "exit 0"}));
}

TEST_F(ProcessTest, AnEndlessLineIsPassedOnInBoundedPieces) {
    Lines out = sh("head -c 2500000 /dev/zero | tr '\\000' x");
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].size(), net::kProcessLineLimit);
    EXPECT_EQ(out[1].size(), net::kProcessLineLimit);
    EXPECT_EQ(out[0].size() + out[1].size() + out[2].size(), 2500000u);
    EXPECT_EQ(out[3], "exit 0");
}

TEST_F(ProcessTest, StandardInputIsEmptyOrAPipeThatStaysOpen) {
    EXPECT_EQ(sh("cat; echo end"), (Lines{"end", "exit 0"}));
    EXPECT_EQ(sh("test -p /dev/stdin && echo pipe", true), (Lines{"pipe", "exit 0"}));
}

TEST_F(ProcessTest, AProgramEndedByASignalReportsItLikeAShell) {
    EXPECT_EQ(sh("kill -9 $$"), (Lines{"exit 137"}));
}

TEST_F(ProcessTest, TheWaitsSeeARegisteredProgramUntilItsExitIsDelivered) {
    net::spawnProcess("/no/such/program"_s, {}, false, {}, [](int32_t code) { gLog->exits.push_back(code); });
    EXPECT_TRUE(ui::ui_process_registered());
    // It never ran, so its exit is waiting to be delivered.
    EXPECT_TRUE(ui::ui_background_pending());
    ASSERT_TRUE(drainUntil([&] { return !log.exits.empty(); }));
    EXPECT_FALSE(ui::ui_process_registered());
    EXPECT_FALSE(ui::ui_background_pending());
}

TEST(ProcessExitDeathTest, ExitEndsTheProcessWithItsCodeAfterFlushingOutput) {
    std::string path =
        (std::filesystem::temp_directory_path() / ("zed_exit_" + std::to_string(::getpid()))).string();
    EXPECT_EXIT(
        {
            if (!std::freopen(path.c_str(), "w", stdout)) std::abort();
            std::fputs("written before the end", stdout);
            net::exitProcess(2);
        },
        ::testing::ExitedWithCode(2), "");
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "written before the end");
    std::filesystem::remove(path);
}

} // namespace
