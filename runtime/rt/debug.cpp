// The debugger link: connection, messages, the reader thread, the stop of a thread and the
// inspection commands answered while it is stopped.
#include "rt/debug.hpp"

#include "rt/startup.hpp"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <set>
#include <shared_mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using rt::JsonRef;
using rt::JsonValue;
using rt::Str;

namespace {

// A line from the debugger longer than this is skipped whole: commands are short, and an endless
// line must not exhaust memory.
constexpr size_t kMaxLine = 1 << 20;
// Commands that wait while nobody takes them (the program runs) are dropped beyond this many; the
// next stop would drop them anyway.
constexpr size_t kMaxQueued = 4096;

// Commands from the reader thread to whichever thread waits for one.
struct CommandQueue {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<JsonValue> items;
    bool disconnected = false;

    void push(JsonValue v) {
        {
            std::lock_guard<std::mutex> g(lock);
            if (items.size() >= kMaxQueued) return;
            items.push_back(std::move(v));
        }
        ready.notify_one();
    }
    // Blocks; nothing when the sending end is gone.
    std::optional<JsonValue> take() {
        std::unique_lock<std::mutex> g(lock);
        ready.wait(g, [&] { return !items.empty() || disconnected; });
        if (items.empty()) return std::nullopt;
        JsonValue v = std::move(items.front());
        items.pop_front();
        return v;
    }
    void clear() {
        std::lock_guard<std::mutex> g(lock);
        items.clear();
    }
    void disconnect() {
        {
            std::lock_guard<std::mutex> g(lock);
            disconnected = true;
        }
        ready.notify_all();
    }
};

// The process-wide link. Built on first use and never destroyed, so that the reader thread can end
// the process while other threads still hold its locks.
struct DebuggerLink {
    std::mutex writerLock;
    int writer = -1;

    std::mutex mainThreadLock;
    std::thread::id mainThread;

    std::mutex receiverLock;
    std::shared_ptr<CommandQueue> receiver;

    std::shared_mutex breakpointLock;
    std::map<std::string, std::set<int32_t>> breakpoints;

    std::mutex stepLock;
    int64_t stepMode = rt::kStepRun;
    int64_t stepMarker = 0;
    std::optional<std::thread::id> stepThread;

    std::mutex stateLock;
    std::condition_variable stateChanged;
    bool stopped = false;
};

DebuggerLink& link() {
    static DebuggerLink* l = new DebuggerLink();
    return *l;
}

constinit std::atomic<bool> gAttached{false};
constinit std::atomic<bool> gPause{false};
constinit std::atomic<bool> gStopCheck{false};
constinit std::atomic<bool> gErrorReported{false};

// This thread's frame stack, innermost last.
std::vector<const rt::DebugFrame*>& frameStack() {
    thread_local std::vector<const rt::DebugFrame*> frames;
    return frames;
}

Str lossy(const char* text) {
    if (!text) return Str();
    return Str::adopt(rt_string_from_bytes_lossy(text, static_cast<int64_t>(std::strlen(text))));
}

Str lossy(std::string_view text) {
    return Str::adopt(rt_string_from_bytes_lossy(text.data(), static_cast<int64_t>(text.size())));
}

void sendValue(const JsonValue& v) {
    rt_debug_send(v.node());
}

std::optional<std::string_view> commandOf(const JsonValue& v) {
    if (v.kind() != rt::JsonKind::Object) return std::nullopt;
    JsonRef cmd = v.get("cmd");
    if (!cmd || cmd.kind() != rt::JsonKind::String) return std::nullopt;
    const rt::JsonNode* n = cmd.node();
    return std::string_view(n->bytes.data, static_cast<size_t>(n->bytes.length));
}

// A copy of any JSON value (the reply's "id").
JsonValue copyOf(JsonRef ref) {
    if (!ref) return JsonValue::null();
    Str text = Str::adopt(rt_json_write_text(ref.node(), 0));
    rt::JsonNode* parsed = rt_json_parse(text.raw());
    return parsed ? JsonValue::adopt(parsed) : JsonValue::null();
}

// A non-negative JSON integer member, else nothing.
std::optional<int64_t> naturalMember(const JsonValue& v, const char* key) {
    JsonRef m = v.get(key);
    if (!m || m.tag() != rt::JsonTag::Integer) return std::nullopt;
    int64_t n = m.node()->integer;
    if (n < 0) return std::nullopt;
    return n;
}

void handleBreakpoints(const JsonValue& v) {
    std::set<int32_t> lines;
    JsonRef list = v.get("lines");
    if (list && list.kind() == rt::JsonKind::Array) {
        for (int64_t i = 0; i < list.count(); ++i) {
            JsonRef e = list[i];
            if (e.tag() == rt::JsonTag::Integer)
                lines.insert(static_cast<int32_t>(static_cast<uint32_t>(e.node()->integer)));
        }
    }
    std::string file;
    JsonRef f = v.get("file");
    if (f && f.kind() == rt::JsonKind::String)
        file.assign(f.node()->bytes.data, static_cast<size_t>(f.node()->bytes.length));
    {
        std::unique_lock<std::shared_mutex> g(link().breakpointLock);
        link().breakpoints[file] = std::move(lines);
    }
    rt_debug_update_stop_check();
}

[[noreturn]] void endProcess(int fd) {
    ::close(fd);
    std::fflush(stdout);
    std::fflush(stderr);
    // The other threads may be anywhere; leaving without running static destructors keeps them from
    // tearing down state that is still in use.
    std::_Exit(0);
}

void handleLine(std::string& line, CommandQueue& queue, int fd) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!rt_utf8_valid(line.data(), static_cast<int64_t>(line.size()))) endProcess(fd);
    Str text(line);
    rt::JsonNode* parsed = rt_json_parse(text.raw());
    if (!parsed) return;
    JsonValue v = JsonValue::adopt(parsed);
    std::optional<std::string_view> cmd = commandOf(v);
    if (cmd == "pause") {
        gPause.store(true);
        rt_debug_update_stop_check();
    } else if (cmd == "breakpoints") {
        handleBreakpoints(v);
    } else {
        queue.push(std::move(v));
    }
}

[[noreturn]] void reader(std::shared_ptr<CommandQueue> queue, int fd) {
    rt::guardThisThread();
    char buffer[8192];
    std::string line;
    bool skipping = false; // inside a line that grew past the limit
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) endProcess(fd);
        const char* p = buffer;
        const char* end = buffer + n;
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            const char* stop = nl ? nl : end;
            if (!skipping) {
                if (line.size() + static_cast<size_t>(stop - p) > kMaxLine) {
                    skipping = true;
                    line.clear();
                    line.shrink_to_fit();
                } else {
                    line.append(p, static_cast<size_t>(stop - p));
                }
            }
            if (!nl) break;
            if (!skipping) handleLine(line, *queue, fd);
            skipping = false;
            line.clear();
            p = nl + 1;
        }
    }
}

void writeAll(int fd, const char* p, size_t n, bool socket = true) {
    while (n > 0) {
        ssize_t w = socket ? ::send(fd, p, n, MSG_NOSIGNAL) : ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// ---- the stop ----

struct StopContext {
    std::vector<const rt::DebugFrame*> frames; // visible, innermost first
    rt::DebugRefTable refs;
};

JsonValue reply(const JsonValue& command) {
    JsonValue r = JsonValue::object();
    r.insert("reply", copyOf(command.get("id")));
    return r;
}

void replyVars(const JsonValue& command, JsonValue vars) {
    JsonValue r = reply(command);
    r.insert("vars", std::move(vars));
    sendValue(r);
}

void replyError(const JsonValue& command) {
    JsonValue r = reply(command);
    r.insert("error", JsonValue::of("there's no such variable here"));
    sendValue(r);
}

const char* textOr(const char* s) {
    return s ? s : "";
}

void answerVars(StopContext& stop, const JsonValue& command, const rt::DebugFrame* frame) {
    JsonValue vars = JsonValue::array();
    if (frame) {
        for (int64_t i = 0; i < frame->variableCount; ++i) {
            const rt::DebugVariable& var = frame->variables[i];
            void* address = rt_debug_resolve(&var);
            if (!address) continue;
            vars.push(rt::debugDescribe(textOr(var.name), address, var.type, stop.refs));
        }
    }
    replyVars(command, std::move(vars));
}

std::string trimmed(std::string_view s) {
    Str t = Str::adopt(rt_string_trimmed(lossy(s).raw()));
    return t.str();
}

void answerEval(StopContext& stop, const JsonValue& command, const rt::DebugFrame* frame) {
    std::string received;
    JsonRef e = command.get("expr");
    if (e && e.kind() == rt::JsonKind::String)
        received.assign(e.node()->bytes.data, static_cast<size_t>(e.node()->bytes.length));
    std::string expr = trimmed(received);
    size_t at = expr.find_first_of("[.");
    std::string name = expr.substr(0, at == std::string::npos ? expr.size() : at);
    at = at == std::string::npos ? expr.size() : at;
    if (!frame) return replyError(command);
    const rt::DebugVariable* found = nullptr;
    for (int64_t i = frame->variableCount; i-- > 0;) {
        if (name == textOr(frame->variables[i].name)) {
            found = &frame->variables[i];
            break;
        }
    }
    if (!found) return replyError(command);
    const void* address = rt_debug_resolve(found);
    const rt::DebugType* type = found->type;
    if (!address) return replyError(command);
    while (at < expr.size()) {
        std::string want;
        if (expr[at] == '.') {
            size_t next = expr.find_first_of("[.", at + 1);
            if (next == std::string::npos) next = expr.size();
            want = expr.substr(at + 1, next - at - 1);
            at = next;
        } else if (expr[at] == '[') {
            size_t close = expr.find(']', at + 1);
            if (close == std::string::npos) return replyError(command);
            want = "[" + trimmed(std::string_view(expr).substr(at + 1, close - at - 1)) + "]";
            at = close + 1;
        } else {
            return replyError(command);
        }
        bool matched = false;
        for (rt::DebugChild& c : rt::debugChildren(address, type, 0, -1)) {
            if (c.name == want) {
                address = c.address;
                type = c.type;
                matched = true;
                break;
            }
        }
        if (!matched) return replyError(command);
    }
    JsonValue vars = JsonValue::array();
    vars.push(rt::debugDescribe(received, address, type, stop.refs));
    replyVars(command, std::move(vars));
}

void answerChildren(StopContext& stop, const JsonValue& command) {
    JsonValue vars = JsonValue::array();
    std::optional<int64_t> ref = naturalMember(command, "ref");
    int64_t start = naturalMember(command, "start").value_or(0);
    int64_t count = naturalMember(command, "count").value_or(100);
    if (ref && *ref >= 1 && *ref <= static_cast<int64_t>(stop.refs.size())) {
        rt::DebugRef target = stop.refs[static_cast<size_t>(*ref - 1)];
        for (rt::DebugChild& c : rt::debugChildren(target.address, target.type, start, count))
            vars.push(rt::debugDescribe(c.name, c.address, c.type, stop.refs));
    }
    replyVars(command, std::move(vars));
}

bool lineHasBreakpoint(const rt::DebugFrame* frame) {
    const char* file = frame->function ? textOr(frame->function->file) : "";
    std::shared_lock<std::shared_mutex> g(link().breakpointLock);
    auto it = link().breakpoints.find(file);
    return it != link().breakpoints.end() && it->second.count(frame->line) > 0;
}

} // namespace

namespace rt {

std::optional<int> debugPortFromText(std::string_view text) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
        if (port > 65535) return std::nullopt;
    }
    return port;
}

} // namespace rt

extern "C" {

bool rt_debug_attached(void) {
    return gAttached.load();
}

void rt_debug_start_from_env(void) {
    const char* value = std::getenv("ROVIR_DEBUG");
    if (!value || !rt_utf8_valid(value, static_cast<int64_t>(std::strlen(value)))) return;
    std::optional<int> port = rt::debugPortFromText(value);
    if (port) rt_debug_connect(*port);
}

bool rt_debug_connect(int64_t port) {
    // The debugger is always on this machine: the address is fixed, only the port comes from outside.
    int fd = -1;
    bool connected = false;
    if (port >= 0 && port <= 65535) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0) {
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<uint16_t>(port));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            int rc;
            do
                rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            while (rc < 0 && errno == EINTR);
            connected = rc == 0;
        }
    }
    if (!connected) {
        if (fd >= 0) ::close(fd);
        static const char kMessage[] = "rovir: can't reach the debugger\n";
        writeAll(2, kMessage, sizeof kMessage - 1, /*socket=*/false);
        return false;
    }
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    int readerFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (readerFd < 0) {
        ::close(fd);
        return false;
    }
    DebuggerLink& l = link();
    {
        std::lock_guard<std::mutex> g(l.writerLock);
        if (l.writer >= 0) ::close(l.writer);
        l.writer = fd;
    }
    {
        std::lock_guard<std::mutex> g(l.mainThreadLock);
        l.mainThread = std::this_thread::get_id();
    }
    auto queue = std::make_shared<CommandQueue>();
    {
        std::lock_guard<std::mutex> g(l.receiverLock);
        if (l.receiver) l.receiver->disconnect();
        l.receiver = queue;
    }
    gAttached.store(true);
    std::thread(reader, queue, readerFd).detach();

    JsonValue started = JsonValue::object();
    started.insert("event", JsonValue::of("started"));
    started.insert("pid", JsonValue::of(static_cast<int64_t>(::getpid())));
    sendValue(started);

    std::lock_guard<std::mutex> g(l.receiverLock);
    while (std::optional<JsonValue> command = l.receiver->take())
        if (commandOf(*command) == "run") break;
    return true;
}

void rt_debug_send(const rt::JsonNode* message) {
    DebuggerLink& l = link();
    std::lock_guard<std::mutex> g(l.writerLock);
    if (l.writer < 0) return;
    rt::StringObject* text = rt_json_write_text(message, 0);
    writeAll(l.writer, text->bytes(), static_cast<size_t>(text->length));
    writeAll(l.writer, "\n", 1);
    rt_release(reinterpret_cast<rt::ObjectHeader*>(text));
}

void rt_debug_update_stop_check(void) {
    DebuggerLink& l = link();
    if (gPause.load()) {
        gStopCheck.store(true);
        return;
    }
    {
        std::shared_lock<std::shared_mutex> g(l.breakpointLock);
        for (const auto& [file, lines] : l.breakpoints) {
            if (!lines.empty()) {
                gStopCheck.store(true);
                return;
            }
        }
    }
    {
        std::lock_guard<std::mutex> g(l.stepLock);
        if (l.stepMode != rt::kStepRun) {
            gStopCheck.store(true);
            return;
        }
    }
    std::lock_guard<std::mutex> g(l.stateLock);
    gStopCheck.store(l.stopped);
}

void* rt_debug_resolve(const rt::DebugVariable* variable) {
    if (!variable) return nullptr;
    void* const* listVariable = nullptr;
    switch (variable->locationKind) {
    case 3: {
        auto* accessor = static_cast<const rt::DebugAccessor*>(variable->location);
        if (!accessor || !accessor->function) return nullptr;
        return accessor->function(accessor->argument);
    }
    case 2: {
        auto* accessor = static_cast<const rt::DebugAccessor*>(variable->location);
        if (!accessor || !accessor->function) return nullptr;
        listVariable = static_cast<void* const*>(accessor->function(accessor->argument));
        if (!listVariable) return nullptr;
        break;
    }
    case 1:
        listVariable = static_cast<void* const*>(variable->location);
        if (!listVariable) return nullptr;
        break;
    default:
        return variable->location;
    }
    auto* list = static_cast<const rt::ListObject*>(*listVariable);
    if (!list || !variable->indexSlot) return nullptr;
    int64_t index = *variable->indexSlot;
    if (index < 0 || index >= list->length || !list->elemType) return nullptr;
    return list->buffer + index * list->elemType->size;
}

void rt_debug_stop(const char* reason, const char* message, uint64_t messageLength) {
    DebuggerLink& l = link();
    {
        std::unique_lock<std::mutex> g(l.stateLock);
        l.stateChanged.wait(g, [&] { return !l.stopped; });
        l.stopped = true;
    }
    {
        std::lock_guard<std::mutex> g(l.stepLock);
        l.stepMode = rt::kStepRun;
        l.stepThread.reset();
    }
    gPause.store(false);
    rt_debug_update_stop_check();

    std::thread::id self = std::this_thread::get_id();
    StopContext stop;
    {
        const std::vector<const rt::DebugFrame*>& all = frameStack();
        for (size_t i = all.size(); i-- > 0;)
            if (!all[i]->hidden) stop.frames.push_back(all[i]);
    }
    bool isMain;
    {
        std::lock_guard<std::mutex> g(l.mainThreadLock);
        isMain = l.mainThread == self;
    }

    JsonValue event = JsonValue::object();
    event.insert("event", JsonValue::of("stopped"));
    event.insert("reason", JsonValue::of(lossy(reason)));
    event.insert("message", message ? JsonValue::of(lossy(std::string_view(message, messageLength)))
                                    : JsonValue::null());
    event.insert("thread", JsonValue::of(isMain ? "main" : "background"));
    JsonValue frames = JsonValue::array();
    for (const rt::DebugFrame* f : stop.frames) {
        JsonValue o = JsonValue::object();
        o.insert("name", JsonValue::of(lossy(f->function ? f->function->name : nullptr)));
        o.insert("file", JsonValue::of(lossy(f->function ? f->function->file : nullptr)));
        o.insert("line", JsonValue::of(static_cast<int64_t>(f->line)));
        frames.push(std::move(o));
    }
    event.insert("frames", std::move(frames));

    int64_t mode = rt::kStepRun;
    int64_t marker = stop.frames.empty() ? 0 : stop.frames.front()->stepMarker;
    {
        std::lock_guard<std::mutex> g(l.receiverLock);
        std::shared_ptr<CommandQueue> queue = l.receiver;
        // Stale commands go before the stop is announced: a debugger that answers the event at once
        // must not have its first commands thrown away with them.
        if (queue) queue->clear();
        sendValue(event);
        if (queue) {
            while (std::optional<JsonValue> command = queue->take()) {
                const rt::DebugFrame* selected = nullptr;
                std::optional<int64_t> index = naturalMember(*command, "frame");
                if (index && *index < static_cast<int64_t>(stop.frames.size()))
                    selected = stop.frames[static_cast<size_t>(*index)];
                std::optional<std::string_view> cmd = commandOf(*command);
                if (cmd == "run" || cmd == "continue") {
                    mode = rt::kStepRun;
                    break;
                } else if (cmd == "step") {
                    mode = rt::kStepStep;
                    break;
                } else if (cmd == "next") {
                    mode = rt::kStepNext;
                    break;
                } else if (cmd == "out") {
                    mode = rt::kStepOut;
                    break;
                } else if (cmd == "vars") {
                    answerVars(stop, *command, selected);
                } else if (cmd == "eval") {
                    answerEval(stop, *command, selected);
                } else if (cmd == "children") {
                    answerChildren(stop, *command);
                }
            }
        }
    }
    {
        std::lock_guard<std::mutex> g(l.stepLock);
        l.stepMode = mode;
        l.stepMarker = marker;
        l.stepThread = self;
    }
    {
        std::lock_guard<std::mutex> g(l.stateLock);
        l.stopped = false;
    }
    l.stateChanged.notify_all();
    rt_debug_update_stop_check();
    JsonValue running = JsonValue::object();
    running.insert("event", JsonValue::of("running"));
    sendValue(running);
}

void rt_debug_report_error(const char* message, uint64_t length) {
    if (!gAttached.load()) return;
    if (frameStack().empty()) return;
    if (gErrorReported.exchange(true)) return;
    rt_debug_stop("error", message ? message : "", message ? length : 0);
}

void rt_debug_push_frame(const rt::DebugFrame* frame) {
    frameStack().push_back(frame);
}

void rt_debug_pop_frame(void) {
    std::vector<const rt::DebugFrame*>& frames = frameStack();
    if (!frames.empty()) frames.pop_back();
}

void rt_debug_statement(rt::DebugFrame* frame, int32_t line) {
    frame->line = line;
    if (!gStopCheck.load(std::memory_order_relaxed) || !gAttached.load()) return;
    if (frame->hidden) return;
    if (lineHasBreakpoint(frame)) return rt_debug_stop("breakpoint", nullptr, 0);
    if (gPause.load()) return rt_debug_stop("pause", nullptr, 0);
    DebuggerLink& l = link();
    int64_t mode, marker;
    std::optional<std::thread::id> thread;
    {
        std::lock_guard<std::mutex> g(l.stepLock);
        mode = l.stepMode;
        marker = l.stepMarker;
        thread = l.stepThread;
    }
    if (mode == rt::kStepRun || thread != std::this_thread::get_id()) return;
    // Where the step began: is that activation still on this thread's stack, and is it this frame?
    bool here = frame->stepMarker == marker;
    bool alive = false;
    for (const rt::DebugFrame* f : frameStack())
        alive |= f->stepMarker == marker;
    bool stop = mode == rt::kStepStep || (mode == rt::kStepNext && (here || !alive)) ||
                (mode == rt::kStepOut && !alive);
    if (stop) rt_debug_stop("step", nullptr, 0);
}

} // extern "C"
