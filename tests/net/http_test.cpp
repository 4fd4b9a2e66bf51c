// HTTP requests, downloads and text fetches against a server on 127.0.0.1 and local files: what the
// closures receive, in which order, and what cancellation and failures leave behind.
#include "drain_until.hpp"
#include "local_http_server.hpp"
#include "ui/host/app.hpp"
#include "net/http.hpp"
#include "net/net_internal.hpp"
#include "net/process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace rt::literals;
namespace fs = std::filesystem;

namespace {

// What the closures of a test record; they reach it through this pointer.
struct Log {
    std::vector<std::string> events;
    std::vector<net::HttpResponse> heads;
    std::vector<net::HttpResponse> responses;
    std::vector<size_t> chunkSizes;
    std::vector<double> fractions;
    std::vector<bool> downloads;
    std::vector<std::optional<std::string>> texts;
};
constinit Log* gLog = nullptr;

rt::Fn<void(net::HttpResponse)> recordResponse() {
    return [](net::HttpResponse r) {
        gLog->events.push_back("done");
        gLog->responses.push_back(std::move(r));
    };
}

rt::Fn<void(net::HttpResponse)> recordHead() {
    return [](net::HttpResponse r) {
        gLog->events.push_back("head");
        gLog->heads.push_back(std::move(r));
    };
}

std::string text(const rt::Str& s) {
    return std::string(s.view());
}

std::string header(const net::HttpResponse& r, const char* name) {
    auto v = r.headers.get(rt::Str(name));
    return v ? text(*v) : "<none>";
}

using uitest::drainUntil;

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog = &log;
        dir = fs::temp_directory_path() / ("zed_http_test_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Whatever is still running reports to a drained queue, never to a later test.
        drainUntil([] { return !ui::ui_http_pending() && !ui::ui_background_pending(); });
        fs::remove_all(dir);
        gLog = nullptr;
    }
    std::string write(const std::string& name, const std::string& content) {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int64_t send(const std::string& url, const char* method = "GET", rt::Map<rt::Str, rt::Str> headers = {},
                 const std::string& body = "") {
        return net::httpSend(rt::Str(url), rt::Str(method), headers, rt::Bytes::of(body), recordResponse());
    }
    Log log;
    fs::path dir;
};

void standardAnswers(const uitest::Request& r, int fd) {
    if (r.target == "/hello") {
        uitest::respond(fd, 200, {{"Set-Cookie", "a"}, {"set-cookie", "b"}}, "hello");
    } else if (r.target == "/echo") {
        uitest::respond(fd, 200, {}, r.method + " " + r.body);
    } else if (r.target == "/redirect") {
        uitest::respond(fd, 302, {{"Location", "/hello"}}, "");
    } else if (r.target == "/to-file") {
        uitest::respond(fd, 302, {{"Location", "file:///etc/hostname"}}, "");
    } else if (r.target.starts_with("/bytes/")) {
        uitest::respond(fd, 200, {}, std::string(std::stoul(r.target.substr(7)), 'z'));
    } else {
        uitest::respond(fd, 404, {}, "no such thing");
    }
}

// ---- requests ----

TEST_F(HttpTest, AResponseArrivesOnTheUiThreadWithLowerCaseHeadersKeepingTheLastValue) {
    uitest::LocalServer server(standardAnswers);
    int64_t id = send(server.url("/hello"));
    EXPECT_GT(id, 0);
    EXPECT_TRUE(log.events.empty()); // never inside the starting call
    ASSERT_TRUE(drainUntil([&] { return !log.responses.empty(); }));
    const net::HttpResponse& r = log.responses[0];
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(text(r.text), "hello");
    EXPECT_EQ(r.bytes.view(), "hello");
    EXPECT_EQ(text(r.error), "");
    EXPECT_EQ(header(r, "set-cookie"), "b");
    EXPECT_EQ(header(r, "content-length"), "5");
    EXPECT_EQ(text(r.url), server.url("/hello"));
    EXPECT_FALSE(ui::ui_http_pending());
}

TEST_F(HttpTest, TheMethodIsUpperCasedAndTheBodySent) {
    uitest::LocalServer server(standardAnswers);
    send(server.url("/echo"), "post", {}, "x=1");
    ASSERT_TRUE(drainUntil([&] { return !log.responses.empty(); }));
    EXPECT_EQ(text(log.responses[0].text), "POST x=1");
    send(server.url("/echo"), "put", {}, "");
    ASSERT_TRUE(drainUntil([&] { return log.responses.size() == 2; }));
    EXPECT_EQ(text(log.responses[1].text), "PUT ");
}

TEST_F(HttpTest, HeadersOfTheApplicationAreSentInTheirOrder) {
    uitest::LocalServer server(standardAnswers);
    rt::Map<rt::Str, rt::Str> headers;
    headers.set("X-One"_s, "1"_s);
    headers.set("X-Two"_s, "two words"_s);
    send(server.url("/echo"), "GET", headers);
    ASSERT_TRUE(drainUntil([&] { return !log.responses.empty(); }));
    std::vector<uitest::Request> seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    std::vector<std::string> mine;
    for (const auto& [name, value] : seen[0].headers)
        if (name.starts_with("X-")) mine.push_back(name + "=" + value);
    EXPECT_EQ(mine, (std::vector<std::string>{"X-One=1", "X-Two=two words"}));
}

TEST_F(HttpTest, AnUnreachableHostFailsWithStatusZeroAndTheClientsText) {
    int port;
    {
        uitest::LocalServer closed([](const uitest::Request&, int) {});
        port = std::stoi(closed.url("").substr(17));
    }
    send("http://127.0.0.1:" + std::to_string(port) + "/x");
    ASSERT_TRUE(drainUntil([&] { return !log.responses.empty(); }));
    const net::HttpResponse& r = log.responses[0];
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(text(r.error), "");
    EXPECT_EQ(text(r.url), "");
    EXPECT_EQ(r.headers.size(), 0);
}

TEST_F(HttpTest, RequestsThatAreNotValidNeverReachTheServer) {
    uitest::LocalServer server(standardAnswers);
    struct Case {
        std::string url;
        const char* method;
        const char* name;
        const char* value;
        const char* error;
    };
    std::vector<Case> cases = {
        {server.url("/echo"), "GET", "X-A", "1\r\nX-Injected: yes",
         "invalid request: the value of the header `X-A`"},
        {server.url("/echo"), "GET", "X-A", "1\nGET /other",
         "invalid request: the value of the header `X-A`"},
        {server.url("/echo"), "GET", "Bad Name", "1", "invalid request: the header name `Bad Name`"},
        {server.url("/echo"), "GE T", "X-A", "1", "invalid request: the method `GE T`"},
        {"ftp://127.0.0.1/x", "GET", "X-A", "1", "invalid request: the scheme `ftp` is not supported"},
        {"FILE:///etc/hostname", "GET", "X-A", "1", "invalid request: the scheme `file` is not supported"},
        {"not a url", "GET", "X-A", "1", "invalid request: "},
    };
    for (const Case& c : cases) {
        rt::Map<rt::Str, rt::Str> headers;
        headers.set(rt::Str(c.name), rt::Str(c.value));
        log.responses.clear();
        send(c.url, c.method, headers);
        ASSERT_TRUE(drainUntil([&] { return !log.responses.empty(); }));
        EXPECT_EQ(log.responses[0].status, 0) << c.url;
        EXPECT_TRUE(text(log.responses[0].error).starts_with(c.error)) << text(log.responses[0].error);
    }
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(HttpTest, RedirectsAreFollowedButNeverIntoTheFileSystem) {
    uitest::LocalServer server(standardAnswers);
    send(server.url("/redirect"));
    ASSERT_TRUE(drainUntil([&] { return !log.responses.empty(); }));
    EXPECT_EQ(log.responses[0].status, 200);
    EXPECT_EQ(text(log.responses[0].text), "hello");
    EXPECT_EQ(text(log.responses[0].url), server.url("/hello"));

    send(server.url("/to-file"));
    ASSERT_TRUE(drainUntil([&] { return log.responses.size() == 2; }));
    EXPECT_NE(text(log.responses[1].error), "");
    EXPECT_EQ(log.responses[1].bytes.size(), 0);
}

TEST_F(HttpTest, AnErrorStatusArrivesAsAResponseWithItsBody) {
    uitest::LocalServer server(standardAnswers);
    send(server.url("/nothing"));
    ASSERT_TRUE(drainUntil([&] { return !log.responses.empty(); }));
    EXPECT_EQ(log.responses[0].status, 404);
    EXPECT_EQ(text(log.responses[0].text), "no such thing");
    EXPECT_EQ(text(log.responses[0].error), "");
}

TEST_F(HttpTest, TheHeadClosureRunsBeforeTheCompletionWithoutABody) {
    uitest::LocalServer server(standardAnswers);
    net::httpSend(rt::Str(server.url("/hello")), "GET"_s, {}, {}, recordResponse(), recordHead());
    ASSERT_TRUE(drainUntil([&] { return !log.responses.empty(); }));
    EXPECT_EQ(log.events, (std::vector<std::string>{"head", "done"}));
    EXPECT_EQ(log.heads[0].status, 200);
    EXPECT_EQ(header(log.heads[0], "set-cookie"), "b");
    EXPECT_EQ(log.heads[0].bytes.size(), 0);
    EXPECT_EQ(text(log.heads[0].text), "");
}

TEST_F(HttpTest, CancellingFromTheHeadClosureStopsEveryLaterClosure) {
    // The body waits until the test lets it go, so the cancellation meets a running transfer.
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    uitest::LocalServer server([gate](const uitest::Request&, int fd) {
        uitest::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 20\r\nConnection: close\r\n\r\nfirst half");
        gate.wait();
        uitest::sendAll(fd, "secondhalf");
    });
    static int64_t requestId = 0;
    rt::Fn<void(net::HttpResponse)> head = [](net::HttpResponse) {
        gLog->events.push_back("head");
        net::httpCancel(requestId);
    };
    rt::Fn<void(rt::Bytes)> chunk = [](rt::Bytes) { gLog->events.push_back("chunk"); };
    requestId = net::httpSend(rt::Str(server.url("/half")), "GET"_s, {}, {}, recordResponse(), head, chunk);
    ASSERT_TRUE(drainUntil([&] { return !log.events.empty(); }));
    ASSERT_TRUE(drainUntil([&] { return !net::isCancelled(requestId); })); // the worker has ended
    release.set_value();
    ui::ui_drain_completions();
    EXPECT_EQ(log.events, (std::vector<std::string>{"head"}));
    EXPECT_FALSE(ui::ui_http_pending());
}

TEST_F(HttpTest, AStreamedBodyArrivesInBoundedChunksAndTheResponseCarriesNoBody) {
    constexpr size_t total = 3 * 1048576;
    uitest::LocalServer server(
        [](const uitest::Request&, int fd) { uitest::respond(fd, 200, {}, std::string(total, 'q')); });
    rt::Fn<void(rt::Bytes)> chunk = [](rt::Bytes b) {
        gLog->chunkSizes.push_back(static_cast<size_t>(b.size()));
    };
    int64_t id = net::httpSend(rt::Str(server.url("/big")), "GET"_s, {}, {}, recordResponse(), {}, chunk);
    // Streaming requests keep the script's waits going but do not count as unfinished work.
    EXPECT_TRUE(ui::ui_http_pending());
    EXPECT_FALSE(ui::ui_http_unfinished());
    // While the UI thread takes nothing, the worker stops once 1 MiB waits instead of buffering on.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (net::streamPendingBytes(id) < 1048576 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(drainUntil([&] { return !log.responses.empty(); }));
    ASSERT_FALSE(log.chunkSizes.empty());
    EXPECT_GE(log.chunkSizes[0], 1048576u);
    size_t sum = 0;
    for (size_t n : log.chunkSizes) {
        EXPECT_LE(n, 1048576u + 65536u);
        sum += n;
    }
    EXPECT_EQ(sum, total);
    EXPECT_EQ(log.responses[0].bytes.size(), 0);
    EXPECT_EQ(text(log.responses[0].text), "");
    EXPECT_EQ(log.responses[0].status, 200);
}

TEST_F(HttpTest, CancellingARequestIgnoresUnknownIdsAndRunsNothing) {
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    uitest::LocalServer server([gate](const uitest::Request&, int fd) {
        gate.wait();
        uitest::respond(fd, 200, {}, "late");
    });
    net::httpCancel(987654321); // nothing runs, nothing fails
    int64_t id = send(server.url("/slow"));
    EXPECT_TRUE(ui::ui_http_unfinished());
    net::httpCancel(id);
    EXPECT_FALSE(ui::ui_http_pending());
    ASSERT_TRUE(drainUntil([&] { return !net::isCancelled(id); })); // the worker noticed and ended
    release.set_value();
    ui::ui_drain_completions();
    EXPECT_TRUE(log.events.empty());
}

// ---- file URLs ----

TEST_F(HttpTest, FileUrlsAnswerWithStatusesAndByteRanges) {
    std::string path = write("ten.bin", "0123456789");
    struct Case {
        const char* range;
        int64_t status;
        const char* body;
        const char* contentRange;
    };
    std::vector<Case> cases = {
        {nullptr, 200, "0123456789", "<none>"},
        {"bytes=2-5", 206, "2345", "bytes 2-5/10"},
        {"bytes=8-", 206, "89", "bytes 8-9/10"},
        {"bytes=-3", 206, "789", "bytes 7-9/10"},
        {"bytes=10-", 416, "", "bytes */10"},
        {"bytes=0-1,4-5", 200, "0123456789", "<none>"},
        {" bytes= 3 - 4 ", 206, "34", "bytes 3-4/10"},
        {"bytes=5-2", 200, "0123456789", "<none>"},
        {"bytes=-0", 416, "", "bytes */10"},
        {"bytes=a-2", 200, "0123456789", "<none>"},
        {"bytes=4-400", 206, "456789", "bytes 4-9/10"},
        {"lines=1-2", 200, "0123456789", "<none>"},
    };
    for (const Case& c : cases) {
        rt::Map<rt::Str, rt::Str> headers;
        if (c.range) headers.set("RANGE"_s, rt::Str(c.range));
        log.responses.clear();
        send("file://" + path, "GET", headers);
        ASSERT_TRUE(drainUntil([&] { return !log.responses.empty(); }));
        const net::HttpResponse& r = log.responses[0];
        SCOPED_TRACE(c.range ? c.range : "no range");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.bytes.view(), c.body);
        EXPECT_EQ(header(r, "content-range"), c.contentRange);
        EXPECT_EQ(header(r, "content-length"), std::to_string(std::string(c.body).size()));
        EXPECT_EQ(text(r.url), "file://" + path);
    }
}

TEST_F(HttpTest, AMissingFileOrAFolderFailsWithTheSystemsText) {
    send("file://" + (dir / "missing").string());
    ASSERT_TRUE(drainUntil([&] { return log.responses.size() == 1; }));
    send("file://" + dir.string());
    ASSERT_TRUE(drainUntil([&] { return log.responses.size() == 2; }));
    EXPECT_EQ(log.responses[0].status, 0);
    EXPECT_EQ(text(log.responses[0].error), "No such file or directory");
    EXPECT_EQ(text(log.responses[1].error), "is a directory");
}

// ---- downloads ----

rt::Fn<void(bool)> recordDownload() {
    return [](bool ok) {
        gLog->events.push_back("done");
        gLog->downloads.push_back(ok);
    };
}

rt::Fn<void(double)> recordProgress() {
    return [](double f) { gLog->fractions.push_back(f); };
}

TEST_F(HttpTest, ADownloadReportsRisingProgressAndAppearsOnlyAtTheEnd) {
    std::string source = write("source.bin", std::string(3 * 1048576 + 123, 'd'));
    std::string target = (dir / "copy.bin").string();
    net::httpDownload(rt::Str("file://" + source), rt::Str(target), {}, recordDownload(), {},
                     recordProgress());
    ASSERT_TRUE(drainUntil([&] { return !log.downloads.empty(); }));
    EXPECT_TRUE(log.downloads[0]);
    ASSERT_FALSE(log.fractions.empty());
    // Every report while reading is at least 0.01 above the one before; the closing 1 may be closer.
    for (size_t i = 1; i + 1 < log.fractions.size(); ++i)
        EXPECT_GE(log.fractions[i] - log.fractions[i - 1], 0.01 - 1e-12);
    EXPECT_GT(log.fractions.size(), 40u);
    EXPECT_EQ(log.fractions.back(), 1.0);
    EXPECT_EQ(read(target), read(source));
    EXPECT_FALSE(fs::exists(target + ".part"));
}

TEST_F(HttpTest, ADownloadOverHttpWithoutAKnownLengthReportsOnlyTheEnd) {
    uitest::LocalServer server([](const uitest::Request&, int fd) {
        uitest::sendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nstreamed without a length");
    });
    std::string target = (dir / "page.txt").string();
    net::httpDownload(rt::Str(server.url("/page")), rt::Str(target), {}, recordDownload(), {},
                     recordProgress());
    ASSERT_TRUE(drainUntil([&] { return !log.downloads.empty(); }));
    EXPECT_TRUE(log.downloads[0]);
    EXPECT_EQ(log.fractions, (std::vector<double>{1.0}));
    EXPECT_EQ(read(target), "streamed without a length");
}

TEST_F(HttpTest, ADownloadAnswered404LeavesTheOldFileAndNoPartFile) {
    uitest::LocalServer server(standardAnswers);
    std::string target = write("keep.txt", "old content");
    net::httpDownload(rt::Str(server.url("/nothing")), rt::Str(target), {}, recordDownload(), recordHead());
    ASSERT_TRUE(drainUntil([&] { return !log.downloads.empty(); }));
    EXPECT_EQ(log.events, (std::vector<std::string>{"head", "done"}));
    EXPECT_EQ(log.heads[0].status, 404);
    EXPECT_FALSE(log.downloads[0]);
    EXPECT_EQ(read(target), "old content");
    EXPECT_FALSE(fs::exists(target + ".part"));
}

TEST_F(HttpTest, ADownloadWithARangeHeaderWritesThatRange) {
    std::string data;
    for (int i = 0; i < 300; ++i)
        data += static_cast<char>('a' + i % 26);
    std::string source = write("source.txt", data);
    std::string target = (dir / "first.txt").string();
    rt::Map<rt::Str, rt::Str> headers;
    headers.set("Range"_s, "bytes=0-99"_s);
    net::httpDownload(rt::Str("file://" + source), rt::Str(target), headers, recordDownload(), recordHead());
    ASSERT_TRUE(drainUntil([&] { return !log.downloads.empty(); }));
    EXPECT_EQ(log.heads[0].status, 206);
    EXPECT_TRUE(log.downloads[0]);
    EXPECT_EQ(read(target), data.substr(0, 100));
}

TEST_F(HttpTest, ADownloadIntoAMissingFolderFails) {
    std::string source = write("source.txt", "content");
    std::string target = (dir / "no" / "such" / "folder.txt").string();
    net::httpDownload(rt::Str("file://" + source), rt::Str(target), {}, recordDownload());
    ASSERT_TRUE(drainUntil([&] { return !log.downloads.empty(); }));
    EXPECT_FALSE(log.downloads[0]);
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(HttpTest, ACancelledDownloadRunsNothingAndLeavesNoPartFile) {
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    uitest::LocalServer server([gate](const uitest::Request&, int fd) {
        gate.wait();
        uitest::respond(fd, 200, {}, "late body");
    });
    std::string target = (dir / "cancelled.txt").string();
    int64_t id = net::httpDownload(rt::Str(server.url("/slow")), rt::Str(target), {}, recordDownload(),
                                  recordHead(), recordProgress());
    EXPECT_TRUE(ui::ui_http_unfinished());
    net::httpCancel(id);
    EXPECT_FALSE(ui::ui_http_unfinished());
    ASSERT_TRUE(drainUntil([&] { return !net::isCancelled(id); }));
    release.set_value();
    ui::ui_drain_completions();
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(log.fractions.empty());
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(target + ".part"));
}

// ---- text fetches ----

TEST_F(HttpTest, ATextFetchGivesTheTextOrNullForAnyFailure) {
    uitest::LocalServer server(standardAnswers);
    std::string good = write("good.txt", "caf\xc3\xa9");
    std::string bad = write("bad.txt", "caf\xe9");
    rt::Fn<void(std::optional<rt::Str>)> record = [](std::optional<rt::Str> t) {
        gLog->texts.push_back(t ? std::optional<std::string>(std::string(t->view())) : std::nullopt);
    };
    std::vector<std::string> urls = {
        "file://" + good,     "file://" + bad,        "file://" + (dir / "none").string(),
        server.url("/hello"), server.url("/nothing"), "ftp://127.0.0.1/x"};
    for (const std::string& url : urls) {
        net::httpGetText(rt::Str(url), record);
        EXPECT_TRUE(ui::ui_background_pending());
        ASSERT_TRUE(drainUntil([&] { return !ui::ui_background_pending(); }));
    }
    std::vector<std::optional<std::string>> expected = {"caf\xc3\xa9", std::nullopt, std::nullopt,
                                                        "hello",       std::nullopt, std::nullopt};
    EXPECT_EQ(log.texts, expected);
}

TEST_F(HttpTest, AWindowlessProgramWaitsForEveryTransferAndProgram) {
    std::string path = write("note.txt", "note");
    net::httpGetText(rt::Str("file://" + path), [](std::optional<rt::Str> t) {
        gLog->events.push_back("text " + std::string(t ? t->view() : "null"));
    });
    net::httpDownload(rt::Str("file://" + path), rt::Str((dir / "copy.txt").string()), {}, recordDownload());
    send("file://" + path);
    rt::List<rt::Str> args;
    args.push("-c"_s);
    args.push("echo ran"_s);
    net::spawnProcess(
        "sh"_s, args, false, [](rt::Str line) { gLog->events.push_back(std::string(line.view())); },
        [](int32_t code) { gLog->events.push_back("exit " + std::to_string(code)); });
    // A program that is still running does not hold the pump; one that has ended does, until its
    // exit is delivered. Let this one end first so that the result does not depend on timing.
    for (int i = 0; i < 10000 && !net::ui_process_ended_undelivered(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ui::ui_pump_after_main();
    std::vector<std::string> got = log.events;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"done", "done", "exit 0", "ran", "text note"}));
    EXPECT_FALSE(ui::ui_background_pending() || ui::ui_http_pending() || ui::ui_process_registered());
}

TEST_F(HttpTest, IdsComeFromTheOneCounterOfTheUiThread) {
    std::string path = write("a.txt", "a");
    int64_t timer = ui_every(1, nullptr, nullptr);
    int64_t fetch = net::httpGetText(rt::Str("file://" + path), [](std::optional<rt::Str>) {});
    int64_t request = send("file://" + path);
    EXPECT_EQ(fetch, timer + 1);
    EXPECT_EQ(request, fetch + 1);
    ui_timer_cancel(timer);
}

} // namespace
