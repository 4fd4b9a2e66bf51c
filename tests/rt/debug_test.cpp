// The debugger link, the stop with its inspection commands, and the value descriptions.
#include "rt/debug.hpp"
#include "rt/rt.hpp"
#include "rt/startup.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace rt::literals;
using rt::DebugMember;
using rt::DebugType;

namespace {

// ---- value descriptions ----

const DebugType kIntList = {rt::kDebugKindList, "[Int]", 8, 0, nullptr, &rt::kDebugInt, nullptr};
const DebugType kStringIntMap = {rt::kDebugKindMap, "[String: Int]", 8, 0, nullptr,
                                 &rt::kDebugString, &rt::kDebugInt};
const DebugType kIntSet = {rt::kDebugKindSet, "Set<Int>", 8, 0, nullptr, &rt::kDebugInt, nullptr};
const DebugType kOptInt = {rt::kDebugKindOptional, "Int?", 16, 8, nullptr, &rt::kDebugInt, nullptr};

struct Point {
    int64_t x;
    int64_t y;
};
const DebugMember kPointMembers[] = {{"x", 0, &rt::kDebugInt}, {"y", 8, &rt::kDebugInt}};
const DebugType kPoint = {rt::kDebugKindRecord, "Point", 16, 2, kPointMembers, nullptr, nullptr};
const DebugMember kTupleMembers[] = {{"0", 0, &rt::kDebugInt}, {"1", 8, &rt::kDebugInt}};
const DebugType kTuple = {rt::kDebugKindRecord, "(Int, Int)", 16, 2, kTupleMembers, nullptr, nullptr};

struct Circle {
    double radius;
};
const DebugMember kCircleMembers[] = {{"radius", 0, &rt::kDebugFloat}};
const DebugType kCircle = {rt::kDebugKindRecord, "Circle", 8, 1, kCircleMembers, nullptr, nullptr};
const DebugMember kShapeVariants[] = {{"none", 0, nullptr}, {"circle", 0, &kCircle}};
const DebugType kShape = {rt::kDebugKindEnum, "Shape", 16, 2, kShapeVariants, nullptr, nullptr};

struct EnumValue {
    uint32_t tag;
    rt::RecordObject* payload;
};

std::string text(const void* address, const DebugType* type) {
    std::string out;
    rt::debugValueText(out, address, type, 0);
    return out;
}

std::string describe(const char* name, const void* address, const DebugType* type, rt::DebugRefTable& refs) {
    return rt::debugDescribe(name, address, type, refs).toText().str();
}

TEST(DebugValues, ScalarsAndShortContainers) {
    int64_t i = -42;
    double f = 3;
    uint8_t b = 1;
    int64_t range[2] = {1, 5};
    const DebugType kRange = {rt::kDebugKindRange, "Range", 16, 0, nullptr, nullptr, nullptr};
    const DebugType kOdd = {99, "Odd", 8, 0, nullptr, nullptr, nullptr};
    const DebugType kOpaque = {rt::kDebugKindOpaque, "Window", 8, 0, nullptr, nullptr, nullptr};
    EXPECT_EQ(text(&i, &rt::kDebugInt), "-42");
    EXPECT_EQ(text(&f, &rt::kDebugFloat), "3.0");
    EXPECT_EQ(text(&b, &rt::kDebugBool), "true");
    EXPECT_EQ(text(range, &kRange), "1..5");
    EXPECT_EQ(text(&i, &kOdd), "?");
    EXPECT_EQ(text(&i, &kOpaque), "a Window");

    rt::Bytes one = rt::Bytes::of("\x01");
    rt::Bytes three = rt::Bytes::of("abc");
    rt::StringObject* p1 = one.raw();
    rt::StringObject* p3 = three.raw();
    EXPECT_EQ(text(&p1, &rt::kDebugBytes), "Data (1 byte)");
    EXPECT_EQ(text(&p3, &rt::kDebugBytes), "Data (3 bytes)");

    rt::List<int64_t> list{1, 2, 3};
    rt::ListObject* lp = list.raw();
    EXPECT_EQ(text(&lp, &kIntList), "[1, 2, 3]");
    rt::ListObject* none = nullptr;
    EXPECT_EQ(text(&none, &kIntList), "[]");

    rt::MapObject* empty = nullptr;
    EXPECT_EQ(text(&empty, &kStringIntMap), "[:]");
    EXPECT_EQ(text(&empty, &kIntSet), "[]");

    unsigned char absent[16] = {};
    EXPECT_EQ(text(absent, &kOptInt), "nil");
    unsigned char present[16] = {1};
    int64_t seven = 7;
    std::memcpy(present + 8, &seven, 8);
    EXPECT_EQ(text(present, &kOptInt), "7");
}

TEST(DebugValues, StringsAreQuotedEscapedAndCut) {
    struct Case {
        std::string value;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"a\tb\r\n", "\"a\\tb\\r\\n\""},
        {"say \"hi\" \\ 'x'", "\"say \\\"hi\\\" \\\\ 'x'\""},
        {std::string("nul\0!", 5), "\"nul\\0!\""},
        {"\x01\x7f", "\"\\u{1}\\u{7f}\""},
        {"e\xCC\x81 caf\xC3\xA9", "\"e\\u{301} caf\xC3\xA9\""},
        {"\xE2\x80\x8B", "\"\\u{200b}\""},
    };
    for (const Case& c : cases) {
        rt::Str s(c.value);
        rt::StringObject* p = s.raw();
        EXPECT_EQ(text(&p, &rt::kDebugString), c.shown) << c.value;
    }
    std::string long300;
    for (int i = 0; i < 300; ++i)
        long300 += static_cast<char>('a' + i % 26);
    rt::Str s(long300);
    rt::StringObject* p = s.raw();
    EXPECT_EQ(text(&p, &rt::kDebugString), "\"" + long300.substr(0, 200) + "\"\xE2\x80\xA6");
    // 200 characters exactly is not cut; multi-byte characters count once each.
    std::string accents;
    for (int i = 0; i < 200; ++i)
        accents += "\xC3\xA9";
    rt::Str a(accents);
    rt::StringObject* ap = a.raw();
    EXPECT_EQ(text(&ap, &rt::kDebugString), "\"" + accents + "\"");
}

TEST(DebugValues, LongListIsCutAndListsItsChildren) {
    rt::List<int64_t> list;
    for (int64_t i = 0; i < 1000; ++i)
        list.push(i);
    rt::ListObject* lp = list.raw();
    std::string shown = text(&lp, &kIntList);
    EXPECT_EQ(shown.rfind(", \xE2\x80\xA6]"), shown.size() - 6);
    EXPECT_EQ(shown.substr(0, 10), "[0, 1, 2, ");
    EXPECT_GE(shown.size(), 195u);
    EXPECT_LE(shown.size(), 215u);

    rt::DebugRefTable refs;
    rt::JsonValue d = rt::debugDescribe("xs", &lp, &kIntList, refs);
    EXPECT_EQ(d.get("count"_s).asInt(), 1000);
    EXPECT_EQ(d.get("ref"_s).asInt(), 1);
    ASSERT_EQ(refs.size(), 1u);
    std::vector<rt::DebugChild> kids = rt::debugChildren(refs[0].address, refs[0].type, 0, 100);
    ASSERT_EQ(kids.size(), 100u);
    EXPECT_EQ(kids.front().name, "[0]");
    EXPECT_EQ(kids.back().name, "[99]");
    EXPECT_EQ(*static_cast<const int64_t*>(kids.back().address), 99);
    EXPECT_EQ(rt::debugChildren(&lp, &kIntList, 998, 100).size(), 2u);
}

TEST(DebugValues, DeepNestingIsCut) {
    const DebugType l1 = {rt::kDebugKindList, "[[Int]]", 8, 0, nullptr, &kIntList, nullptr};
    const DebugType l2 = {rt::kDebugKindList, "", 8, 0, nullptr, &l1, nullptr};
    const DebugType l3 = {rt::kDebugKindList, "", 8, 0, nullptr, &l2, nullptr};
    const DebugType l4 = {rt::kDebugKindList, "", 8, 0, nullptr, &l3, nullptr};
    const DebugType l5 = {rt::kDebugKindList, "", 8, 0, nullptr, &l4, nullptr};
    const DebugType l6 = {rt::kDebugKindList, "", 8, 0, nullptr, &l5, nullptr};
    rt::List<rt::List<rt::List<rt::List<rt::List<rt::List<rt::List<int64_t>>>>>>> v{{{{{{{1}}}}}}};
    rt::ListObject* p = v.raw();
    EXPECT_EQ(text(&p, &l6), "[[[[[[[\xE2\x80\xA6]]]]]]]");
}

TEST(DebugValues, RecordsTuplesAndEnums) {
    Point pt{1, 2};
    EXPECT_EQ(text(&pt, &kPoint), "Point(x: 1, y: 2)");
    EXPECT_EQ(text(&pt, &kTuple), "(1, 2)");
    rt::DebugRefTable refs;
    EXPECT_EQ(describe("p", &pt, &kPoint, refs),
              R"j({"name":"p","type":"Point","value":"Point(x: 1, y: 2)","ref":1,"count":2})j");
    std::vector<rt::DebugChild> kids = rt::debugChildren(&pt, &kPoint, 1, 100);
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(kids[0].name, "y");

    EnumValue bad{7, nullptr};
    EXPECT_EQ(text(&bad, &kShape), "?");
    EnumValue none{0, nullptr};
    EXPECT_EQ(text(&none, &kShape), ".none");
    EXPECT_EQ(describe("s", &none, &kShape, refs),
              R"j({"name":"s","type":"Shape","value":".none","ref":0,"count":0})j");

    static const rt::TypeInfo circleInfo = {8, 8, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
    rt::RecordObject* rec = rt_record_new(&circleInfo);
    double r = 2.5;
    std::memcpy(rec->fields(), &r, 8);
    EnumValue circle{1, rec};
    EXPECT_EQ(text(&circle, &kShape), ".circle(radius: 2.5)");
    kids = rt::debugChildren(&circle, &kShape, 0, 100);
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(kids[0].name, "radius");
    EXPECT_EQ(*static_cast<const double*>(kids[0].address), 2.5);
    rt_release(&rec->header);
}

TEST(DebugValues, MapsAndSetsNameTheirChildren) {
    rt::Map<rt::Str, int64_t> m;
    m.set("b"_s, 2);
    m.set("a"_s, 1);
    rt::MapObject* mp = m.raw();
    EXPECT_EQ(text(&mp, &kStringIntMap), R"j(["b": 2, "a": 1])j");
    std::vector<rt::DebugChild> kids = rt::debugChildren(&mp, &kStringIntMap, 0, 100);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0].name, R"j(["b"])j");
    EXPECT_EQ(kids[1].name, R"j(["a"])j");
    EXPECT_EQ(*static_cast<const int64_t*>(kids[1].address), 1);
    EXPECT_EQ(rt::debugChildren(&mp, &kStringIntMap, 1, 100).size(), 1u);

    rt::Set<int64_t> s{30, 10, 20};
    rt::MapObject* sp = s.raw();
    EXPECT_EQ(text(&sp, &kIntSet), "[30, 10, 20]");
    kids = rt::debugChildren(&sp, &kIntSet, 0, 100);
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[2].name, "[2]");
    EXPECT_EQ(*static_cast<const int64_t*>(kids[2].address), 20);
}

TEST(DebugLink, PortText) {
    struct Case {
        const char* text;
        int port; // -1: no debugger
    };
    const Case cases[] = {{"4711", 4711}, {"+4711", 4711}, {"0", 0},      {"65535", 65535},
                          {"65536", -1},  {"4711x", -1},   {"-4711", -1}, {" 4711", -1},
                          {"+", -1},      {"", -1},        {"++1", -1},   {"99999999999999999999", -1}};
    for (const Case& c : cases) {
        std::optional<int> port = rt::debugPortFromText(c.text);
        EXPECT_EQ(port.value_or(-1), c.port) << c.text;
    }
}

// ---- the link, against a debugger played by the test ----

// A socket on 127.0.0.1 with a port of the system's choice; listening unless asked not to.
struct Endpoint {
    int fd = -1;
    int port = 0;
    explicit Endpoint(bool listening = true) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        if (listening) ::listen(fd, 4);
    }
    ~Endpoint() { ::close(fd); }
};

// Waits for data or the peer's end; a safety net so that a fault fails the test instead of hanging it.
bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 60000) > 0;
}

struct Debugger {
    int fd = -1;
    std::string pending;

    bool accept(const Endpoint& e) {
        if (!readable(e.fd)) return false;
        fd = ::accept(e.fd, nullptr, nullptr);
        return fd >= 0;
    }
    void send(const std::string& line) {
        ASSERT_EQ(::write(fd, line.data(), line.size()), ssize_t(line.size()));
    }
    // The next line, or "<closed>".
    std::string line() {
        for (;;) {
            size_t nl = pending.find('\n');
            if (nl != std::string::npos) {
                std::string l = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                return l;
            }
            char buf[4096];
            if (!readable(fd)) return "<timeout>";
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) return "<closed>";
            pending.append(buf, static_cast<size_t>(n));
        }
    }
    void close() {
        ::close(fd);
        fd = -1;
    }
    ~Debugger() {
        if (fd >= 0) ::close(fd);
    }
};

// Runs body in a child process whose standard output and error go to `output`.
pid_t spawn(const std::function<void()>& body, int* output) {
    int pipes[2];
    if (::pipe(pipes) != 0) return -1;
    std::fflush(stdout);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipes[1], 1);
        ::dup2(pipes[1], 2);
        ::close(pipes[0]);
        ::close(pipes[1]);
        body();
        std::fflush(stdout);
        ::_exit(0);
    }
    ::close(pipes[1]);
    *output = pipes[0];
    return pid;
}

std::string readAll(int fd) {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return out;
}

int exitCode(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
}

void blockingMain() {
    std::fputs("main ran\n", stdout);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

void printingMain() {
    std::fputs("main ran\n", stderr);
}

TEST(DebugLink, StartedThenRunThenCloseEndsWithZero) {
    Endpoint listener;
    int output = -1;
    pid_t pid = spawn(
        [&] {
            ::setenv("ROVIR_DEBUG", std::to_string(listener.port).c_str(), 1);
            rt_main(blockingMain);
        },
        &output);
    Debugger d;
    ASSERT_TRUE(d.accept(listener));
    EXPECT_EQ(d.line(), R"j({"event":"started","pid":)j" + std::to_string(pid) + "}");
    d.send("{\"cmd\":\"run\"}\r\n");
    char buf[9] = {};
    ASSERT_TRUE(readable(output));
    ASSERT_EQ(::read(output, buf, 9), 9);
    EXPECT_EQ(std::string(buf, 9), "main ran\n");
    d.close();
    EXPECT_EQ(exitCode(pid), 0);
    EXPECT_EQ(readAll(output), "");
}

TEST(DebugLink, MainNeverStartsWithoutRun) {
    Endpoint listener;
    int output = -1;
    pid_t pid = spawn(
        [&] {
            ::setenv("ROVIR_DEBUG", ("+" + std::to_string(listener.port)).c_str(), 1);
            rt_main(blockingMain);
        },
        &output);
    Debugger d;
    ASSERT_TRUE(d.accept(listener));
    EXPECT_EQ(d.line().substr(0, 18), R"j({"event":"started")j");
    // None of these is "run": an unknown command, a run with trailing text, a command without "cmd".
    d.send("{\"cmd\":\"continue\"}\n{\"cmd\":\"run\"} x\n[\"run\"]\n{\"cmd\":\"pause\"}\n");
    d.close();
    EXPECT_EQ(exitCode(pid), 0);
    EXPECT_EQ(readAll(output), "");
}

TEST(DebugLink, NonUtf8LineEndsTheProcess) {
    Endpoint listener;
    int output = -1;
    pid_t pid = spawn([&] { rt_debug_connect(listener.port); }, &output);
    Debugger d;
    ASSERT_TRUE(d.accept(listener));
    d.line();
    d.send("{\"cmd\":\"\xff\"}\n");
    EXPECT_EQ(exitCode(pid), 0);
    EXPECT_EQ(readAll(output), "");
}

TEST(DebugLink, UnreachableDebuggerIsReportedAndMainRuns) {
    Endpoint closed(/*listening=*/false);
    for (std::string value : {std::to_string(closed.port), std::string("0")}) {
        ::setenv("ROVIR_DEBUG", value.c_str(), 1);
        EXPECT_EXIT(std::exit(rt_main(printingMain)), testing::ExitedWithCode(0),
                    "^rovir: can't reach the debugger\nmain ran\n$")
            << value;
    }
    ::unsetenv("ROVIR_DEBUG");
}

TEST(DebugLink, ValueThatIsNoPortMeansNoDebuggerAndNoMessage) {
    for (const char* value : {"", "4711x", "-4711", " 4711", "65536", "+"}) {
        ::setenv("ROVIR_DEBUG", value, 1);
        EXPECT_EXIT(std::exit(rt_main(printingMain)), testing::ExitedWithCode(0), "^main ran\n$") << value;
    }
    ::unsetenv("ROVIR_DEBUG");
}

TEST(DebugLink, SendWithoutDebuggerDoesNothing) {
    rt::JsonValue v = rt::JsonValue::object();
    v.insert("event"_s, rt::JsonValue::of("running"));
    rt_debug_send(v.node());
    rt_debug_report_error("x", 1);
    EXPECT_FALSE(rt_debug_attached());
}

// ---- stops and inspection ----

const DebugType kPointList = {rt::kDebugKindList, "[Point]", 8, 0, nullptr, &kPoint, nullptr};
const rt::DebugFunction kOuterFn = {"layout", "./src/a.z"};
const rt::DebugFunction kInnerFn = {"measure", "./src/b.z"};

// A stopped thread with two visible frames (and one hidden one between them).
void stopScenario() {
    int64_t count = 1;
    int64_t shadow = 2;
    rt::Map<rt::Str, int64_t> m;
    m.set("north"_s, 5);
    rt::MapObject* mp = m.raw();
    rt::List<Point> pts{{1, 2}, {3, 4}};
    rt::ListObject* lp = pts.raw();
    int64_t index = 1;
    rt::DebugVariable outerVars[] = {
        {"count", &count, nullptr, &rt::kDebugInt, 0}, {"count", &shadow, nullptr, &rt::kDebugInt, 0},
        {"roads", &mp, nullptr, &kStringIntMap, 0},    {"pts", &lp, nullptr, &kPointList, 0},
        {"second", &lp, &index, &kPoint, 1},           {"gone", nullptr, nullptr, &rt::kDebugInt, 0}};
    rt::DebugFrame outer = {outerVars, 6, 100, &kOuterFn, 0, 0};
    rt::DebugFrame hidden = {nullptr, 0, 150, &kOuterFn, 0, 1};
    rt::DebugFrame inner = {nullptr, 0, 200, &kInnerFn, 0, 0};
    rt::DebugFrameScope s1(outer);
    rt_debug_statement(&outer, 12);
    rt::DebugFrameScope s2(hidden);
    rt::DebugFrameScope s3(inner);
    rt_debug_statement(&inner, 3);
    rt::raise("index out of range");
}

TEST(DebugStop, ErrorStopAnswersInspectionThenEndsWith101) {
    Endpoint listener;
    int output = -1;
    pid_t pid = spawn(
        [&] {
            if (rt_debug_connect(listener.port)) stopScenario();
        },
        &output);
    Debugger d;
    ASSERT_TRUE(d.accept(listener));
    d.line();
    // Sent before the stop: never answered.
    d.send("{\"cmd\":\"vars\",\"frame\":0,\"id\":0}\n{\"cmd\":\"run\"}\n");
    EXPECT_EQ(d.line(),
              R"j({"event":"stopped","reason":"error","message":"index out of range","thread":"main",)j"
              R"j("frames":[{"name":"measure","file":"./src/b.z","line":3},)j"
              R"j({"name":"layout","file":"./src/a.z","line":12}]})j");
    d.send("{\"cmd\":\"vars\",\"frame\":1,\"id\":\"v\"}\n");
    EXPECT_EQ(
        d.line(),
        R"j({"reply":"v","vars":[{"name":"count","type":"Int","value":"1","ref":0,"count":0},)j"
        R"j({"name":"count","type":"Int","value":"2","ref":0,"count":0},)j"
        R"j({"name":"roads","type":"[String: Int]","value":"[\"north\": 5]","ref":1,"count":1},)j"
        R"j({"name":"pts","type":"[Point]","value":"[Point(x: 1, y: 2), Point(x: 3, y: 4)]","ref":2,"count":2},)j"
        R"j({"name":"second","type":"Point","value":"Point(x: 3, y: 4)","ref":3,"count":2}]})j");
    d.send("{\"cmd\":\"vars\",\"frame\":5,\"id\":{\"a\":[1]}}\n");
    EXPECT_EQ(d.line(), R"j({"reply":{"a":[1]},"vars":[]})j");
    d.send("{\"cmd\":\"children\",\"ref\":2,\"start\":1}\n");
    EXPECT_EQ(d.line(), R"j({"reply":null,"vars":[{"name":"[1]","type":"Point","value":"Point(x: 3, y: 4)",)j"
                        R"j("ref":4,"count":2}]})j");
    d.send("{\"cmd\":\"children\",\"ref\":9,\"id\":1}\n");
    EXPECT_EQ(d.line(), R"j({"reply":1,"vars":[]})j");

    const std::string noSuch = R"j(","error":"there's no such variable here"})j";
    struct Eval {
        std::string expr;
        std::string reply; // the value description, or empty for the error
    };
    const Eval evals[] = {
        {"count", R"j({"name":"count","type":"Int","value":"2","ref":0,"count":0})j"},
        {R"j( roads[ \"north\" ] )j",
         R"j({"name":" roads[ \"north\" ] ","type":"Int","value":"5","ref":0,"count":0})j"},
        {"pts[0].y", R"j({"name":"pts[0].y","type":"Int","value":"2","ref":0,"count":0})j"},
        {"pts[2]", ""},
        {"pts[0", ""},
        {"pts[0]x", ""},
        {"roads[\\\"south\\\"]", ""},
        {"gone", ""},
        {"nothing", ""},
    };
    for (const Eval& e : evals) {
        d.send("{\"cmd\":\"eval\",\"frame\":1,\"expr\":\"" + e.expr + "\",\"id\":\"e\"}\n");
        if (e.reply.empty())
            EXPECT_EQ(d.line(), "{\"reply\":\"e" + noSuch) << e.expr;
        else
            EXPECT_EQ(d.line(), R"j({"reply":"e","vars":[)j" + e.reply + "]}") << e.expr;
    }
    d.send("{\"cmd\":\"eval\",\"frame\":5,\"expr\":\"count\"}\n");
    EXPECT_EQ(d.line(), "{\"reply\":null" + noSuch.substr(1));
    d.send("{\"cmd\":\"continue\"}\n");
    EXPECT_EQ(d.line(), R"j({"event":"running"})j");
    EXPECT_EQ(exitCode(pid), 101);
    EXPECT_EQ(readAll(output).substr(0, 31), "error: index out of range\n --> ");
}

TEST(DebugStop, BreakpointsPauseAndSteps) {
    Endpoint listener;
    int output = -1;
    pid_t pid = spawn(
        [&] {
            if (rt_debug_connect(listener.port)) stopScenario();
        },
        &output);
    Debugger d;
    ASSERT_TRUE(d.accept(listener));
    d.line();
    // Line 12 of a.z: 3 and 12 duplicated, a fraction and a text skipped. b.z's breakpoints cleared.
    d.send(R"j({"cmd":"breakpoints","file":"./src/a.z","lines":[12,12,7.5,"x"]})j"
           "\n"
           R"j({"cmd":"breakpoints","file":"./src/b.z","lines":[3]})j"
           "\n"
           R"j({"cmd":"breakpoints","file":"./src/b.z"})j"
           "\n"
           R"j({"cmd":"run"})j"
           "\n");
    std::string stopped = d.line();
    EXPECT_EQ(stopped, R"j({"event":"stopped","reason":"breakpoint","message":null,"thread":"main",)j"
                       R"j("frames":[{"name":"layout","file":"./src/a.z","line":12}]})j");
    // "step" stops at the next statement, in the inner frame.
    d.send("{\"cmd\":\"step\"}\n");
    EXPECT_EQ(d.line(), R"j({"event":"running"})j");
    EXPECT_EQ(d.line().substr(0, 42), R"j({"event":"stopped","reason":"step","messag)j");
    d.send("{\"cmd\":\"run\"}\n");
    EXPECT_EQ(d.line(), R"j({"event":"running"})j");
    // The error stop follows.
    EXPECT_EQ(d.line().substr(0, 37), R"j({"event":"stopped","reason":"error",")j");
    d.close();
    EXPECT_EQ(exitCode(pid), 0);
}

} // namespace

namespace {

TEST(DebugStop, ErrorWithoutFramesEndsWithoutAStop) {
    Endpoint listener;
    int output = -1;
    pid_t pid = spawn(
        [&] {
            if (rt_debug_connect(listener.port)) rt::raise("boom");
        },
        &output);
    Debugger d;
    ASSERT_TRUE(d.accept(listener));
    d.line();
    d.send("{\"cmd\":\"run\"}\n");
    EXPECT_EQ(d.line(), "<closed>");
    EXPECT_EQ(exitCode(pid), 101);
    EXPECT_EQ(readAll(output).substr(0, 12), "error: boom\n");
}

TEST(DebugStop, PauseStopsARunningThread) {
    Endpoint listener;
    int output = -1;
    pid_t pid = spawn(
        [&] {
            if (!rt_debug_connect(listener.port)) return;
            rt::DebugFrame frame = {nullptr, 0, 1, &kOuterFn, 0, 0};
            rt::DebugFrameScope scope(frame);
            for (int32_t line = 1;; line = line % 50 + 1)
                rt_debug_statement(&frame, line);
        },
        &output);
    Debugger d;
    ASSERT_TRUE(d.accept(listener));
    d.line();
    d.send("{\"cmd\":\"run\"}\n  {\"cmd\":\"pause\"}\t\n");
    EXPECT_EQ(d.line().substr(0, 37), R"j({"event":"stopped","reason":"pause",")j");
    d.close();
    EXPECT_EQ(exitCode(pid), 0);
}

TEST(DebugStop, AStopOnAnotherThreadIsBackground) {
    Endpoint listener;
    int output = -1;
    pid_t pid = spawn(
        [&] {
            if (!rt_debug_connect(listener.port)) return;
            std::thread worker([] {
                rt::guardThisThread();
                rt::DebugFrame frame = {nullptr, 0, 1, &kInnerFn, 4, 0};
                rt::DebugFrameScope scope(frame);
                rt::raise("worker failed");
            });
            worker.join();
        },
        &output);
    Debugger d;
    ASSERT_TRUE(d.accept(listener));
    d.line();
    d.send("{\"cmd\":\"run\"}\n");
    EXPECT_EQ(d.line(),
              R"j({"event":"stopped","reason":"error","message":"worker failed","thread":"background",)j"
              R"j("frames":[{"name":"measure","file":"./src/b.z","line":4}]})j");
    d.send("{\"cmd\":\"continue\"}\n");
    EXPECT_EQ(d.line(), R"j({"event":"running"})j");
    EXPECT_EQ(exitCode(pid), 101);
}

TEST(DebugLink, OverlongLineIsSkippedWhole) {
    Endpoint listener;
    int output = -1;
    pid_t pid = spawn(
        [&] {
            if (!rt_debug_connect(listener.port)) return;
            rt::DebugFrame frame = {nullptr, 0, 1, &kOuterFn, 0, 0};
            rt::DebugFrameScope scope(frame);
            rt_debug_statement(&frame, 1);
            rt_debug_statement(&frame, 2);
        },
        &output);
    Debugger d;
    ASSERT_TRUE(d.accept(listener));
    d.line();
    // Valid JSON, but longer than any command may be: its breakpoint must not be set.
    std::string huge =
        R"j({"cmd":"breakpoints","file":"./src/a.z","lines":[1]})j" + std::string(2 << 20, ' ');
    d.send(huge + "\n" + R"j({"cmd":"breakpoints","file":"./src/a.z","lines":[2]})j" +
           "\n{\"cmd\":\"run\"}\n");
    EXPECT_EQ(d.line(), R"j({"event":"stopped","reason":"breakpoint","message":null,"thread":"main",)j"
                        R"j("frames":[{"name":"layout","file":"./src/a.z","line":2}]})j");
    d.send("{\"cmd\":\"continue\"}\n");
    EXPECT_EQ(d.line(), R"j({"event":"running"})j");
    EXPECT_EQ(d.line(), "<closed>");
    EXPECT_EQ(exitCode(pid), 0);
}

} // namespace
