// Environment, console output, shell open and print (scripted and through the desktop's programs),
// and the quit request.
#include "rt/env.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace rt::literals;

namespace {

// Sets an environment variable for the scope of a test.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) saved_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (had_)
            setenv(name_.c_str(), saved_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_, saved_;
    bool had_ = false;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TempDir {
public:
    TempDir() {
        std::string pattern = "/tmp/rt_env_XXXXXX";
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    // A program on PATH that writes each of its arguments on a line of `log` and exits with `code`.
    void fakeProgram(const std::string& name, int code) const {
        std::string file = path + "/" + name;
        std::ofstream(file) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << path << "/"
                            << name << ".log'; done\nexit " << code << "\n";
        chmod(file.c_str(), 0755);
    }
    std::string path;
};

TEST(Env, Variables) {
    EnvVar unset("RT_ENV_TEST_UNSET", nullptr);
    EnvVar empty("RT_ENV_TEST_EMPTY", "");
    EnvVar bad("RT_ENV_TEST_BAD", "\xff");
    EXPECT_EQ(rt::envGet("RT_ENV_TEST_UNSET"_s), std::nullopt);
    EXPECT_EQ(rt::envGet("RT_ENV_TEST_EMPTY"_s), std::optional<rt::Str>(""_s));
    EXPECT_EQ(rt::envGet("RT_ENV_TEST_BAD"_s), std::nullopt);
    EXPECT_EQ(rt::osName(), "linux"_s);
}

TEST(Env, PrintToStandardOutputLeavesNothingWaiting) {
    EXPECT_EXIT(
        {
            int fds[2];
            if (pipe(fds) != 0) std::exit(2);
            fcntl(fds[0], F_SETFL, O_NONBLOCK);
            std::fflush(stdout);
            dup2(fds[1], 1);
            std::setvbuf(stdout, nullptr, _IOFBF, 4096); // as it is when standard output is a pipe
            rt_print(false, "abc"_s.raw(), ""_s.raw());
            rt_print(false, "line"_s.raw(), "\n"_s.raw());
            char buffer[64] = {};
            ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
            std::_Exit(n > 0 && std::string(buffer) == "abcline\n" ? 5 : 1);
        },
        testing::ExitedWithCode(5), "");
}

TEST(Env, PrintToStandardError) {
    EXPECT_EXIT(
        {
            rt_print(true, "x"_s.raw(), "\n"_s.raw());
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "^x\n$");
}

TEST(Env, ScriptedOpenWritesItsLineAndStartsNothing) {
    TempDir dir;
    dir.fakeProgram("xdg-open", 0);
    EnvVar path("PATH", (dir.path + ":" + std::getenv("PATH")).c_str());
    EnvVar script("ROVIR_SCRIPT", "");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(rt::shellOpen("C:\\out\\plan.pdf"_s));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(open C:\\out\\plan.pdf)\n");
    EXPECT_EQ(access((dir.path + "/xdg-open.log").c_str(), F_OK), -1);
}

TEST(Env, ScriptedPrint) {
    TempDir dir;
    EnvVar script("ROVIR_SCRIPT", "1");
    std::string empty = dir.path + "/empty.pdf", full = dir.path + "/full.pdf";
    std::ofstream(empty).close();
    std::ofstream(full) << "%PDF";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(rt::shellPrint(rt::Str(empty), "Sheet A1"_s));
    EXPECT_TRUE(rt::shellPrint(rt::Str(full), "Sheet A1"_s)); // no scripted answer queued
    EXPECT_FALSE(rt::shellPrint(rt::Str(dir.path + "/missing.pdf"), "Report"_s));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Print Sheet A1 (nothing to print)\nPrint Sheet A1\nPrint Report (nothing to print)\n");
    EXPECT_EQ(access(empty.c_str(), F_OK), -1);
    EXPECT_EQ(access(full.c_str(), F_OK), -1);
}

TEST(Env, OpenHandsOverExactlyOneArgument) {
    TempDir dir;
    dir.fakeProgram("xdg-open", 0);
    EnvVar path("PATH", (dir.path + ":" + std::getenv("PATH")).c_str());
    EnvVar script("ROVIR_SCRIPT", nullptr);
    std::string target = dir.path + "/a&b^c; touch " + dir.path + "/pwned $(id) `id`.pdf";
    EXPECT_TRUE(rt::shellOpen(rt::Str(target)));
    EXPECT_TRUE(rt::shellOpen("-rf.pdf"_s)); // would read as an option
    EXPECT_EQ(readFile(dir.path + "/xdg-open.log"), target + "\n./-rf.pdf\n");
    EXPECT_EQ(access((dir.path + "/pwned").c_str(), F_OK), -1);
}

TEST(Env, OpenReportsAFailure) {
    TempDir dir;
    dir.fakeProgram("xdg-open", 3);
    EnvVar path("PATH", dir.path.c_str());
    EnvVar script("ROVIR_SCRIPT", nullptr);
    EXPECT_FALSE(rt::shellOpen("/no/such/file.pdf"_s));
    EnvVar nothing("PATH", "/nonexistent");
    EXPECT_FALSE(rt::shellOpen("/no/such/file.pdf"_s));
}

TEST(Env, PrintGoesToTheSpoolerAndFallsBackToOpening) {
    TempDir dir;
    dir.fakeProgram("xdg-open", 0);
    dir.fakeProgram("lp", 0);
    EnvVar path("PATH", dir.path.c_str());
    EnvVar script("ROVIR_SCRIPT", nullptr);
    std::string file = dir.path + "/sheet 1.pdf";
    std::ofstream(file) << "%PDF";
    EXPECT_TRUE(rt::shellPrint(rt::Str(file), "Sheet"_s));
    EXPECT_EQ(readFile(dir.path + "/lp.log"), file + "\n");
    EXPECT_EQ(access((dir.path + "/xdg-open.log").c_str(), F_OK), -1);
    dir.fakeProgram("lp", 1);
    EXPECT_TRUE(rt::shellPrint(rt::Str(file), "Sheet"_s));
    EXPECT_EQ(readFile(dir.path + "/xdg-open.log"), file + "\n");
}

TEST(Env, QuitRequestIsReadOnceAndPerThread) {
    EXPECT_FALSE(ui_take_quit_request());
    rt::requestQuit();
    rt::requestQuit();
    EXPECT_TRUE(ui_take_quit_request());
    EXPECT_FALSE(ui_take_quit_request());
}

} // namespace
