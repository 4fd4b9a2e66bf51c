// External programs: starting them with pipes, the reader threads that turn their output into lines,
// the waiter that reports the exit code, the UI thread's delivery, and the end of our own process.
#include "net/process.hpp"

#include "ui/host/app.hpp"
#include "ui/host/worker.hpp"
#include "ui/view/context.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

extern char** environ;

namespace ui {

// The record of the thread's context (ui/view/context.hpp).
struct ProcessRun {
    Closure line;
    Closure exit;
};

} // namespace ui

namespace net {

using namespace ui;

namespace {

std::unordered_map<int64_t, ProcessRun>& runs() {
    if (!ui_context().processes) ui_context().processes = new std::unordered_map<int64_t, ProcessRun>();
    return *ui_context().processes;
}

// Process-wide: the write ends of input pipes, and the programs still running.
struct ProcessLists {
    std::mutex inputLock;
    std::vector<std::pair<int64_t, int>> inputs;
    std::mutex runningLock;
    std::vector<std::pair<int64_t, pid_t>> running;
};

ProcessLists& lists() {
    static ProcessLists* l = new ProcessLists();
    return *l;
}

constexpr size_t kReadSize = 8192;

void postLine(int64_t id, std::string line) {
    Completion m;
    m.kind = CompletionKind::ProcessLine;
    m.id = id;
    m.bytes = std::move(line);
    ui_post_completion(std::move(m));
}

void postExit(int64_t id, int32_t code) {
    Completion m;
    m.kind = CompletionKind::ProcessExit;
    m.id = id;
    m.number = code;
    ui_post_completion(std::move(m));
}

void postTrimmed(int64_t id, std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    postLine(id, std::string(line));
}

// Where a piece of an over-long line may end: never inside a UTF-8 sequence when that can be helped.
size_t pieceEnd(std::string_view bytes, size_t limit) {
    size_t end = limit;
    for (size_t back = 0; back < 4 && end > 0; ++back, --end)
        if ((static_cast<unsigned char>(bytes[end]) & 0xC0) != 0x80) return end;
    return limit;
}

void process_read_lines(int fd, int64_t id) {
    std::string pending;
    char buffer[kReadSize];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, static_cast<size_t>(n));
        size_t start = 0;
        for (;;) {
            size_t feed = pending.find('\n', start);
            if (feed == std::string::npos) break;
            postTrimmed(id, std::string_view(pending).substr(start, feed - start));
            start = feed + 1;
        }
        pending.erase(0, start);
        while (pending.size() > kProcessLineLimit) {
            size_t end = pieceEnd(pending, kProcessLineLimit);
            postLine(id, pending.substr(0, end));
            pending.erase(0, end);
        }
    }
    if (!pending.empty()) postTrimmed(id, pending);
    ::close(fd);
}

template <class T> void removeId(std::vector<std::pair<int64_t, T>>& list, int64_t id) {
    list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& e) { return e.first == id; }),
               list.end());
}

void process_wait(std::vector<pthread_t> readers, pid_t pid, int64_t id) {
    for (pthread_t reader : readers)
        pthread_join(reader, nullptr);
    int32_t code = -1;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r == pid) {
        if (WIFEXITED(status))
            code = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            code = 128 + WTERMSIG(status);
    }
    ProcessLists& l = lists();
    {
        std::lock_guard<std::mutex> guard(l.inputLock);
        for (const auto& [entry, fd] : l.inputs)
            if (entry == id) ::close(fd);
        removeId(l.inputs, id);
    }
    {
        std::lock_guard<std::mutex> guard(l.runningLock);
        removeId(l.running, id);
    }
    postExit(id, code);
}

void closeAll(std::initializer_list<int> fds) {
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
}

// Starts the program; the error number when it can't be started.
int startProgram(const std::string& program, const std::vector<std::string>& arguments, bool inputPipe,
                 pid_t& pid, int& out, int& err, int& in) {
    if (program.empty()) return ENOENT;
    if (program.find('\0') != std::string::npos) return EINVAL;
    for (const std::string& a : arguments)
        if (a.find('\0') != std::string::npos) return EINVAL;
    // Close-on-exec everywhere, so that a program started at the same time by another thread never
    // inherits our ends (which would keep the readers waiting for it).
    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1}, inPipe[2] = {-1, -1};
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0 ||
        (inputPipe && ::pipe2(inPipe, O_CLOEXEC) != 0)) {
        int failure = errno;
        closeAll({outPipe[0], outPipe[1], errPipe[0], errPipe[1], inPipe[0], inPipe[1]});
        return failure;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputPipe)
        posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    int failure = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    closeAll({outPipe[1], errPipe[1], inPipe[0]});
    if (failure != 0) {
        closeAll({outPipe[0], errPipe[0], inPipe[1]});
        return failure;
    }
    out = outPipe[0];
    err = errPipe[0];
    in = inPipe[1];
    return 0;
}

void onProcessLine(Completion& m) {
    auto it = runs().find(m.id);
    if (it == runs().end() || !it->second.line) return;
    Closure call = it->second.line;
    call.call<void>(rt::Str::fromUtf8Lossy(m.bytes ? *m.bytes : std::string()).release());
}

void onProcessExit(Completion& m) {
    auto it = runs().find(m.id);
    if (it == runs().end()) return;
    ProcessRun record = std::move(it->second);
    runs().erase(it);
    if (record.exit) record.exit.call<void>(static_cast<int32_t>(m.number));
}

} // namespace

void ui_process_install_delivery() {
    ui_set_completion_handler(CompletionKind::ProcessLine, onProcessLine);
    ui_set_completion_handler(CompletionKind::ProcessExit, onProcessExit);
}

bool ui_process_any_registered() {
    return ui_context().processes && !ui_context().processes->empty();
}

bool ui_process_ended_undelivered() {
    if (!ui_context().processes || ui_context().processes->empty()) return false;
    ProcessLists& l = lists();
    std::lock_guard<std::mutex> guard(l.runningLock);
    for (const auto& [id, record] : *ui_context().processes) {
        bool running =
            std::any_of(l.running.begin(), l.running.end(), [id](const auto& e) { return e.first == id; });
        if (!running) return true;
    }
    return false;
}

int64_t spawnProcess(const rt::Str& program, const rt::List<rt::Str>& arguments, bool inputPipe,
                     rt::Fn<void(rt::Str)> line, rt::Fn<void(int32_t)> exit) {
    using Line = rt::Fn<void(rt::StringObject*)>;
    Line lineCall = line ? Line(rt::fn(line, [](const rt::Fn<void(rt::Str)>& line,
                                                rt::StringObject* text) { line(rt::Str::adopt(text)); }))
                         : Line();
    // Which closures are present is read before their references are handed over.
    UiInvoke lineCode = lineCall ? reinterpret_cast<UiInvoke>(Line::invoker()) : nullptr;
    UiInvoke exitCode = exit ? reinterpret_cast<UiInvoke>(rt::Fn<void(int32_t)>::invoker()) : nullptr;
    return rt_process_spawn(program.raw(), arguments.raw(), inputPipe, lineCode, lineCall.release(), exitCode,
                            exit.release());
}

void exitProcess(int32_t code) {
    rt_exit(code);
}

} // namespace net

using namespace ui;
using namespace net;

extern "C" {

int64_t rt_process_spawn(const rt::StringObject* program, const rt::ListObject* arguments, bool inputPipe,
                         UiInvoke lineCode, rt::RecordObject* lineEnv, UiInvoke exitCode,
                         rt::RecordObject* exitEnv) {
    ui_background_layers_install();
    std::string path = program ? std::string(program->bytes(), static_cast<size_t>(program->length)) : "";
    std::vector<std::string> args;
    if (arguments) {
        rt_retain(reinterpret_cast<rt::ObjectHeader*>(const_cast<rt::ListObject*>(arguments)));
        auto list = rt::List<rt::Str>::adopt(const_cast<rt::ListObject*>(arguments));
        for (const rt::Str& a : list)
            args.emplace_back(a.view());
    }
    int64_t id = ui_next_id();
    runs()[id] = ProcessRun{Closure::adopt(lineCode, lineEnv), Closure::adopt(exitCode, exitEnv)};
    pid_t pid = 0;
    int out = -1, err = -1, in = -1;
    if (int failure = startProgram(path, args, inputPipe, pid, out, err, in); failure != 0) {
        postLine(id, "error: can't start `" + path + "`: " + std::strerror(failure));
        postExit(id, -1);
        return id;
    }
    ProcessLists& l = lists();
    if (in >= 0) {
        std::lock_guard<std::mutex> guard(l.inputLock);
        l.inputs.emplace_back(id, in);
    }
    {
        std::lock_guard<std::mutex> guard(l.runningLock);
        l.running.emplace_back(id, pid);
    }
    std::vector<pthread_t> readers;
    readers.push_back(
        ui_start_worker([out, id] { process_read_lines(out, id); }, false, "a program's output"));
    readers.push_back(
        ui_start_worker([err, id] { process_read_lines(err, id); }, false, "a program's output"));
    ui_start_worker([readers, pid, id] { process_wait(readers, pid, id); }, true, "a program's end");
    return id;
}

void rt_exit(int32_t code) {
    std::fflush(stdout);
    std::_Exit(code);
}

} // extern "C"
