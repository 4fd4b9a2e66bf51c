// Downloads to a file and text fetches. A download writes the body to "<destination>.part" and
// renames it into place only once the whole body arrived, so the destination either keeps its old
// content or holds the complete new body.
#include "net/http.hpp"

#include "ui/host/app.hpp"
#include "net/net_internal.hpp"
#include "ui/host/worker.hpp"
#include "ui/view/context.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <unordered_map>

namespace net {

// The records of the thread's context (ui/view/context.hpp).
struct HttpDownload {
    Closure head;
    Closure progress;
    std::string partPath;
    Closure done;
};

struct TextFetch {
    Closure done;
};

namespace {

std::unordered_map<int64_t, HttpDownload>& downloads() {
    if (!ui_context().downloads) ui_context().downloads = new std::unordered_map<int64_t, HttpDownload>();
    return *ui_context().downloads;
}

std::unordered_map<int64_t, TextFetch>& fetches() {
    if (!ui_context().textFetches) ui_context().textFetches = new std::unordered_map<int64_t, TextFetch>();
    return *ui_context().textFetches;
}

constexpr size_t kReadSize = 65536;

struct DownloadStart {
    std::string url;
    std::string path;
    std::string partPath;
    HeaderPairs headers;
    int64_t id = 0;
    bool wantsHead = false;
};

void postProgress(int64_t id, double fraction) {
    Completion m;
    m.kind = CompletionKind::DownloadProgress;
    m.id = id;
    m.fraction = fraction;
    ui_post_completion(std::move(m));
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Streams the body into the part file and renames it into place; true when the destination now holds
// the whole body.
bool downloadBody(const DownloadStart& start, Performed& p) {
    int64_t id = start.id;
    // A zero byte would cut the path short and name another file.
    if (start.path.find('\0') != std::string::npos) return false;
    int fd = -1;
    {
        std::lock_guard<std::mutex> guard(cancelledLock());
        if (isCancelledLocked(id)) return false;
        fd = ::open(start.partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    auto fail = [&] {
        if (fd >= 0) ::close(fd);
        std::lock_guard<std::mutex> guard(cancelledLock());
        // A cancelled download's part file is removed by the cancellation itself.
        if (!isCancelledLocked(id)) ::unlink(start.partPath.c_str());
        return false;
    };
    if (fd < 0) return fail();
    // The announced length as a plain number (0: unknown), so progress needs no optional in the loop.
    int64_t length = p.length && *p.length > 0 ? *p.length : 0;
    int64_t received = 0;
    double lastPosted = -1;
    std::string piece(kReadSize, '\0');
    for (;;) {
        ReadResult r = p.body->read(piece.data(), piece.size());
        if (r.error) return fail();
        if (r.size == 0) break;
        if (isCancelled(id)) return fail();
        if (!writeAll(fd, piece.data(), r.size)) return fail();
        received += static_cast<int64_t>(r.size);
        if (length > 0) {
            double fraction = std::min(static_cast<double>(received) / static_cast<double>(length), 1.0);
            if (fraction - lastPosted >= 0.01) {
                postProgress(id, fraction);
                lastPosted = fraction;
            }
        }
    }
    if (lastPosted < 1) postProgress(id, 1);
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail();
    bool renamed;
    {
        std::lock_guard<std::mutex> guard(cancelledLock());
        if (isCancelledLocked(id)) return false;
        renamed = std::rename(start.partPath.c_str(), start.path.c_str()) == 0;
    }
    return renamed ? true : fail();
}

void download_worker_main(DownloadStart start) {
    int64_t id = start.id;
    bool result = false;
    auto performed = http_perform(start.url, "GET", start.headers, "", [id] { return isCancelled(id); });
    if (auto* p = std::get_if<Performed>(&performed)) {
        if (start.wantsHead) {
            Completion head;
            head.kind = CompletionKind::ResponseHead;
            head.id = id;
            head.response = std::make_shared<ResponseHead>(p->head);
            ui_post_completion(std::move(head));
        }
        if (p->head.status >= 200 && p->head.status <= 299) result = downloadBody(start, *p);
    }
    forgetCancelled(id);
    Completion done;
    done.kind = CompletionKind::DownloadDone;
    done.id = id;
    done.success = result;
    ui_post_completion(std::move(done));
}

void text_fetch_worker_main(std::string url, int64_t id) {
    std::optional<std::string> text;
    auto performed = http_perform(url, "GET", {}, "", nullptr);
    if (auto* p = std::get_if<Performed>(&performed); p && p->head.status >= 200 && p->head.status <= 299) {
        std::string body;
        std::string piece(kReadSize, '\0');
        bool ok = true;
        for (;;) {
            ReadResult r = p->body->read(piece.data(), piece.size());
            if (r.error || static_cast<int64_t>(body.size() + r.size) > kHttpBodyLimit) {
                ok = false;
                break;
            }
            if (r.size == 0) break;
            body.append(piece.data(), r.size);
        }
        if (ok && rt::Str::fromUtf8(body)) text = std::move(body);
    }
    Completion m;
    m.kind = CompletionKind::TextFetched;
    m.id = id;
    m.bytes = std::move(text);
    ui_post_completion(std::move(m));
}

void onDownloadProgress(Completion& m) {
    auto it = downloads().find(m.id);
    if (it == downloads().end() || !it->second.progress) return;
    Closure call = it->second.progress;
    call.call<void>(m.fraction);
}

void onDownloadDone(Completion& m) {
    auto it = downloads().find(m.id);
    if (it == downloads().end()) return;
    HttpDownload record = std::move(it->second);
    downloads().erase(it);
    record.done.call<void>(m.success);
}

void onTextFetched(Completion& m) {
    auto it = fetches().find(m.id);
    if (it == fetches().end()) return;
    TextFetch record = std::move(it->second);
    fetches().erase(it);
    rt::StringObject* text = m.bytes ? rt::Str(*m.bytes).release() : nullptr;
    record.done.call<void>(text);
}

} // namespace

const Closure* downloadHeadClosure(int64_t id) {
    if (!ui_context().downloads) return nullptr;
    auto it = ui_context().downloads->find(id);
    return it == ui_context().downloads->end() ? nullptr : &it->second.head;
}

std::optional<std::string> downloadForget(int64_t id) {
    if (!ui_context().downloads) return std::nullopt;
    auto it = ui_context().downloads->find(id);
    if (it == ui_context().downloads->end()) return std::nullopt;
    HttpDownload gone = std::move(it->second);
    ui_context().downloads->erase(it);
    return gone.partPath;
}

bool downloadRegistered() {
    return ui_context().downloads && !ui_context().downloads->empty();
}

bool textFetchRegistered() {
    return ui_context().textFetches && !ui_context().textFetches->empty();
}

void installDownloadDelivery() {
    ui_set_completion_handler(CompletionKind::DownloadProgress, onDownloadProgress);
    ui_set_completion_handler(CompletionKind::DownloadDone, onDownloadDone);
    ui_set_completion_handler(CompletionKind::TextFetched, onTextFetched);
}

} // namespace net

using namespace ui;
using namespace net;

extern "C" {

int64_t rt_http_request(const rt::StringObject* url, const rt::StringObject* path,
                        const rt::MapObject* headers, UiInvoke headCode, rt::RecordObject* headEnv,
                        UiInvoke progressCode, rt::RecordObject* progressEnv, UiInvoke doneCode,
                        rt::RecordObject* doneEnv) {
    ui_background_layers_install();
    DownloadStart start;
    start.url.assign(viewOf(url));
    start.path.assign(viewOf(path));
    start.partPath = start.path + ".part";
    start.headers = headerPairs(headers);
    HttpDownload record;
    record.head = Closure::adopt(headCode, headEnv);
    record.progress = Closure::adopt(progressCode, progressEnv);
    record.partPath = start.partPath;
    record.done = Closure::adopt(doneCode, doneEnv);
    start.wantsHead = static_cast<bool>(record.head);
    int64_t id = ui_next_id();
    start.id = id;
    downloads()[id] = std::move(record);
    ui_start_worker([start = std::move(start)]() mutable { download_worker_main(std::move(start)); }, true,
                    "a download");
    return id;
}

int64_t rt_http_get_text(const rt::StringObject* url, UiInvoke doneCode, rt::RecordObject* doneEnv) {
    ui_background_layers_install();
    std::string address(viewOf(url));
    int64_t id = ui_next_id();
    fetches()[id] = TextFetch{Closure::adopt(doneCode, doneEnv)};
    ui_start_worker([address = std::move(address), id] { text_fetch_worker_main(address, id); }, true,
                    "a text fetch");
    return id;
}

} // extern "C"
