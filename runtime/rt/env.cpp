// Environment, console output, the desktop's open and print, and the quit request.
#include "rt/env.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdio_ext.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using rt::StringObject;

namespace {

thread_local bool tQuitRequested = false;

std::string_view viewOf(const StringObject* s) {
    return s ? std::string_view(s->bytes(), static_cast<size_t>(s->length)) : std::string_view();
}

bool scripted() {
    return std::getenv("ROVIR_SCRIPT") != nullptr;
}

// Writes the text and the terminator as one piece; flushes standard output unless the terminator
// ends a line on a line-buffered stream (which has passed the line on already).
void printTo(FILE* stream, std::string_view text, std::string_view terminator) {
    flockfile(stream);
    if (!text.empty()) fwrite_unlocked(text.data(), 1, text.size(), stream);
    if (!terminator.empty()) fwrite_unlocked(terminator.data(), 1, terminator.size(), stream);
    bool lineDone = !terminator.empty() && terminator.back() == '\n' && __flbf(stream);
    if (stream == stdout && !lineDone) fflush_unlocked(stream);
    funlockfile(stream);
    clearerr(stream);
}

// An argument that begins with "-" would be read as an option: a relative path gets "./" before it.
std::string asOperand(std::string_view target) {
    std::string s(target);
    if (!s.empty() && s[0] == '-') s = "./" + s;
    return s;
}

// Starts a program with an argument vector (never a command line) and waits up to `patience` for it
// to end. Returns 1 for a clean exit, 0 for a failure, and 2 when it is still running (it is then
// reaped in the background).
int runProgram(const char* program, const std::vector<std::string>& args,
               std::chrono::milliseconds patience) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& a : args) {
        if (a.find('\0') != std::string::npos) return 0;
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int started = posix_spawnp(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return 0;
    auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
        if (r < 0 && errno != EINTR) return errno == ECHILD ? 1 : 0; // reaped elsewhere: it was started
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 2;
}

bool desktopOpen(std::string_view target) {
    // The desktop's opener hands the target to the user's program and normally returns at once.
    return runProgram("xdg-open", {asOperand(target)}, std::chrono::seconds(10)) != 0;
}

} // namespace

extern "C" {

__attribute__((weak)) int64_t ui_script_next_answer(StringObject** text) {
    if (text) *text = nullptr;
    return 0;
}

StringObject* rt_env_get(const StringObject* name) {
    std::string n(viewOf(name));
    if (n.find('\0') != std::string::npos) return nullptr;
    const char* v = std::getenv(n.c_str());
    if (!v) return nullptr;
    int64_t length = static_cast<int64_t>(std::strlen(v));
    if (!rt_utf8_valid(v, length)) return nullptr;
    return rt_string_from_bytes(v, length);
}

StringObject* rt_os_name(void) {
    return rt_string_from_bytes("linux", 5);
}

void rt_print(bool toStandardError, const StringObject* text, const StringObject* terminator) {
    printTo(toStandardError ? stderr : stdout, viewOf(text), viewOf(terminator));
}

bool rt_shell_open(const StringObject* target) {
    std::string_view t = viewOf(target);
    if (scripted()) {
        std::string line = "(open ";
        line += t;
        line += ")";
        printTo(stdout, line, "\n");
        return true;
    }
    return desktopOpen(t);
}

bool rt_shell_print(const StringObject* path, const StringObject* title) {
    std::string p(viewOf(path));
    if (scripted()) {
        struct stat st;
        bool nothing = p.find('\0') != std::string::npos || ::stat(p.c_str(), &st) != 0 || st.st_size == 0;
        std::string line = "Print ";
        line += viewOf(title);
        if (nothing) line += " (nothing to print)";
        printTo(stdout, line, "\n");
        if (p.find('\0') == std::string::npos) ::unlink(p.c_str());
        if (nothing) return false;
        return ui_script_next_answer(nullptr) != 1;
    }
    if (runProgram("lp", {asOperand(p)}, std::chrono::seconds(30)) != 0) return true;
    return desktopOpen(p);
}

void ui_request_quit(void) {
    tQuitRequested = true;
}

bool ui_take_quit_request(void) {
    bool was = tQuitRequested;
    tQuitRequested = false;
    return was;
}

} // extern "C"
