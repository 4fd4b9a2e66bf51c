// Start-up of the whole program: from starting the process to its first painted frame of the start
// page. Each iteration starts the release `zedarez` beside this program headless, with a script that
// paints the first frame offscreen at twice the window's size (four times the pixels of the window)
// and writes it out as a JPEG picture: more work than the first frame on screen, so the figure is an
// upper bound. Target: at most 300 ms. The same run written as PNG is listed too: there zlib's
// compression of the 2880 x 1800 picture dominates and says little about start-up itself.
//
// Peers: the same program with a script that only quits after its first frame is built and laid
// out (no painting), and starting a program that does nothing (/bin/true), the floor any start-up
// stands on.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fcntl.h>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string siblingProgram() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string self(buffer, static_cast<size_t>(n));
    // build/bench/bench/bench_shell -> build/bench/zedarez
    std::string dir = self.substr(0, self.rfind('/'));
    return dir.substr(0, dir.rfind('/')) + "/zedarez";
}

std::string scratch() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/zed-startup-XXXXXX";
        const char* made = mkdtemp(tmpl);
        return std::string(made ? made : "/tmp");
    }();
    return dir;
}

bool run(const std::string& program, const std::string& script) {
    std::vector<std::string> env = {"HOME=" + scratch(), "DORERIR_DATA=" + scratch(), "LC_ALL=C.UTF-8",
                                    "PATH=/usr/bin:/bin"};
    if (!script.empty()) env.push_back("ROVIR_SCRIPT=" + script);
    if (const char* fc = getenv("FONTCONFIG_FILE")) env.push_back(std::string("FONTCONFIG_FILE=") + fc);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void report(benchmark::State& state) {
    state.counters["target_ms"] = 300;
}

void startAndPaint(benchmark::State& state, const char* extension) {
    std::string program = siblingProgram();
    std::string script = "snapshot " + scratch() + "/first." + extension;
    for (auto _ : state)
        if (!run(program, script)) state.SkipWithError("the program did not run");
    report(state);
}

void BM_StartToFirstPaintedFrame(benchmark::State& state) {
    startAndPaint(state, "jpg");
}

void BM_StartToFirstPaintedFrameWrittenAsPng(benchmark::State& state) {
    startAndPaint(state, "png");
}

void BM_StartToFirstBuiltFrame(benchmark::State& state) {
    std::string program = siblingProgram();
    for (auto _ : state)
        if (!run(program, "quit")) state.SkipWithError("the program did not run");
    report(state);
}

void BM_PeerEmptyProgram(benchmark::State& state) {
    for (auto _ : state)
        if (!run("/bin/true", "")) state.SkipWithError("/bin/true did not run");
}

} // namespace

BENCHMARK(BM_StartToFirstPaintedFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_StartToFirstPaintedFrameWrittenAsPng)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_StartToFirstBuiltFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_PeerEmptyProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
