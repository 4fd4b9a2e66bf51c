// HTTP requests: the UI thread's request table, the request worker with its streaming buffers, the
// delivery of heads, body pieces and responses, and cancellation of requests and downloads.
#include "net/http.hpp"

#include "ui/host/app.hpp"
#include "net/net_internal.hpp"
#include "ui/host/worker.hpp"
#include "ui/view/context.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace net {

// The record of the thread's context (ui/view/context.hpp).
struct HttpRequest {
    Closure head;
    Closure chunk;
    Closure done;
};

namespace {

std::unordered_map<int64_t, HttpRequest>& requests() {
    if (!ui_context().httpRequests)
        ui_context().httpRequests = new std::unordered_map<int64_t, HttpRequest>();
    return *ui_context().httpRequests;
}

// Body pieces of streaming requests that the UI thread has not taken yet.
struct StreamBuffers {
    std::mutex lock;
    std::condition_variable taken;
    std::unordered_map<int64_t, std::string> pending;
};

StreamBuffers& streams() {
    static StreamBuffers* buffers = new StreamBuffers();
    return *buffers;
}

struct CancelledRequests {
    std::mutex lock;
    std::vector<int64_t> ids;
};

CancelledRequests& cancelledRequests() {
    static CancelledRequests* list = new CancelledRequests();
    return *list;
}

constexpr size_t kReadSize = 65536;
// A streaming worker that is this far ahead of the UI thread waits instead of buffering more.
constexpr size_t kStreamAhead = 1048576;

struct RequestStart {
    std::string url;
    std::string method;
    HeaderPairs headers;
    std::string body;
    int64_t id = 0;
    bool wantsHead = false;
    bool streams = false;
};

std::shared_ptr<void> pack(ResponseHead head) {
    return std::make_shared<ResponseHead>(std::move(head));
}

void post(CompletionKind kind, int64_t id, ResponseHead head) {
    Completion m;
    m.kind = kind;
    m.id = id;
    m.response = pack(std::move(head));
    ui_post_completion(std::move(m));
}

// Appends a piece for the UI thread and waits while too much is pending; false when cancelled.
bool streamPiece(int64_t id, const char* data, size_t size) {
    StreamBuffers& s = streams();
    bool wasEmpty;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        std::string& entry = s.pending[id];
        wasEmpty = entry.empty();
        entry.append(data, size);
    }
    if (wasEmpty) {
        Completion ready;
        ready.kind = CompletionKind::BodyChunkReady;
        ready.id = id;
        ui_post_completion(std::move(ready));
    }
    std::unique_lock<std::mutex> guard(s.lock);
    for (;;) {
        auto it = s.pending.find(id);
        if (it == s.pending.end() || it->second.size() < kStreamAhead) return true;
        s.taken.wait_for(guard, std::chrono::milliseconds(50));
        guard.unlock();
        bool stop = isCancelled(id);
        guard.lock();
        if (stop) return false;
    }
}

void request_worker_main(RequestStart start) {
    int64_t id = start.id;
    ResponseHead result;
    auto performed =
        http_perform(start.url, start.method, start.headers, start.body, [id] { return isCancelled(id); });
    if (auto* failure = std::get_if<std::string>(&performed)) {
        result.error = *failure;
    } else {
        Performed& p = std::get<Performed>(performed);
        result.status = p.head.status;
        result.headers = p.head.headers;
        result.url = p.head.url;
        if (start.wantsHead) post(CompletionKind::ResponseHead, id, p.head);
        std::string piece(kReadSize, '\0');
        for (;;) {
            ReadResult r = p.body->read(piece.data(), piece.size());
            if (r.error) {
                result.error = *r.error;
                result.body.clear();
                break;
            }
            if (r.size == 0) break;
            if (isCancelled(id)) {
                result.error = "cancelled";
                result.body.clear();
                break;
            }
            if (start.streams) {
                if (!streamPiece(id, piece.data(), r.size)) {
                    result.error = "cancelled";
                    break;
                }
                continue;
            }
            if (static_cast<int64_t>(result.body.size() + r.size) > kHttpBodyLimit) {
                result.error = "the body is too big (over 2 GB)";
                result.body.clear();
                result.body.shrink_to_fit();
                break;
            }
            result.body.append(piece.data(), r.size);
        }
    }
    forgetCancelled(id);
    post(CompletionKind::RequestDone, id, std::move(result));
}

// Takes the pending pieces of a streaming request and hands them to its chunk closure.
void deliverPieces(int64_t id, const Closure& chunk) {
    StreamBuffers& s = streams();
    std::string bytes;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = s.pending.find(id);
        if (it != s.pending.end()) bytes.swap(it->second);
    }
    s.taken.notify_all();
    if (bytes.empty()) return;
    Closure keep = chunk;
    keep.call<void>(rt::Bytes::of(bytes).release());
}

void dropPieces(int64_t id) {
    StreamBuffers& s = streams();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.pending.erase(id);
    }
    s.taken.notify_all();
}

void onResponseHead(Completion& m) {
    const ResponseHead& head = *std::static_pointer_cast<ResponseHead>(m.response);
    Closure call;
    auto it = requests().find(m.id);
    if (it != requests().end())
        call = it->second.head;
    else if (const Closure* d = downloadHeadClosure(m.id))
        call = *d;
    if (!call) return;
    HttpResponse response = toResponse(head, false);
    call.call<void>(&response);
}

void onBodyChunkReady(Completion& m) {
    auto it = requests().find(m.id);
    if (it == requests().end()) return;
    if (!it->second.chunk) {
        dropPieces(m.id);
        return;
    }
    Closure chunk = it->second.chunk;
    deliverPieces(m.id, chunk);
}

void onRequestDone(Completion& m) {
    auto it = requests().find(m.id);
    if (it == requests().end()) {
        // A cancelled worker may have appended a last piece after the cancellation dropped its entry;
        // this is its final word, so nothing of it may stay behind.
        dropPieces(m.id);
        return;
    }
    if (it->second.chunk) {
        Closure chunk = it->second.chunk;
        deliverPieces(m.id, chunk);
        // The last piece's closure may have cancelled the request.
        it = requests().find(m.id);
        if (it == requests().end()) return;
    }
    dropPieces(m.id);
    HttpRequest record = std::move(it->second);
    requests().erase(it);
    const ResponseHead& head = *std::static_pointer_cast<ResponseHead>(m.response);
    HttpResponse response = toResponse(head, true);
    record.done.call<void>(&response);
}

} // namespace

std::string_view viewOf(const rt::StringObject* s) {
    return s ? std::string_view(s->bytes(), static_cast<size_t>(s->length)) : std::string_view();
}

HeaderPairs headerPairs(const rt::MapObject* headers) {
    HeaderPairs out;
    if (!headers) return out;
    rt_retain(reinterpret_cast<rt::ObjectHeader*>(const_cast<rt::MapObject*>(headers)));
    auto map = rt::Map<rt::Str, rt::Str>::adopt(const_cast<rt::MapObject*>(headers));
    for (auto [name, value] : map)
        out.emplace_back(std::string(name.view()), std::string(value.view()));
    return out;
}

HttpResponse toResponse(const ResponseHead& head, bool withBody) {
    HttpResponse r;
    r.status = head.status;
    for (const auto& [name, value] : head.headers) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        r.headers.set(rt::Str::fromUtf8Lossy(lower), rt::Str::fromUtf8Lossy(value));
    }
    if (withBody) {
        r.text = rt::Str::fromUtf8Lossy(head.body);
        r.bytes = rt::Bytes::of(head.body);
        r.error = rt::Str::fromUtf8Lossy(head.error);
    }
    r.url = rt::Str::fromUtf8Lossy(head.url);
    return r;
}

std::mutex& cancelledLock() {
    return cancelledRequests().lock;
}

bool isCancelledLocked(int64_t id) {
    const std::vector<int64_t>& ids = cancelledRequests().ids;
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool isCancelled(int64_t id) {
    std::lock_guard<std::mutex> guard(cancelledLock());
    return isCancelledLocked(id);
}

void forgetCancelled(int64_t id) {
    std::lock_guard<std::mutex> guard(cancelledLock());
    std::vector<int64_t>& ids = cancelledRequests().ids;
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

void markCancelledLocked(int64_t id) {
    cancelledRequests().ids.push_back(id);
}

size_t streamPendingBytes(int64_t id) {
    StreamBuffers& s = streams();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.pending.find(id);
    return it == s.pending.end() ? 0 : it->second.size();
}

bool httpUnfinished() {
    if (ui_context().httpRequests)
        for (const auto& [id, record] : *ui_context().httpRequests)
            if (!record.chunk) return true;
    return downloadRegistered();
}

bool httpPending() {
    return httpUnfinished() || (ui_context().httpRequests && !ui_context().httpRequests->empty());
}

void installDelivery() {
    ui_set_completion_handler(CompletionKind::ResponseHead, onResponseHead);
    ui_set_completion_handler(CompletionKind::BodyChunkReady, onBodyChunkReady);
    ui_set_completion_handler(CompletionKind::RequestDone, onRequestDone);
    installDownloadDelivery();
}

} // namespace net

using namespace ui;
using namespace net;

extern "C" {

int64_t rt_http_send(const rt::StringObject* url, const rt::StringObject* method,
                     const rt::MapObject* headers, const rt::StringObject* body, UiInvoke headCode,
                     rt::RecordObject* headEnv, UiInvoke chunkCode, rt::RecordObject* chunkEnv,
                     UiInvoke doneCode, rt::RecordObject* doneEnv) {
    ui_background_layers_install();
    RequestStart start;
    start.url.assign(viewOf(url));
    start.method.assign(viewOf(method));
    std::transform(start.method.begin(), start.method.end(), start.method.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    start.headers = headerPairs(headers);
    start.body.assign(viewOf(body));
    HttpRequest record;
    record.head = Closure::adopt(headCode, headEnv);
    record.chunk = Closure::adopt(chunkCode, chunkEnv);
    record.done = Closure::adopt(doneCode, doneEnv);
    start.wantsHead = static_cast<bool>(record.head);
    start.streams = static_cast<bool>(record.chunk);
    int64_t id = ui_next_id();
    start.id = id;
    requests()[id] = std::move(record);
    ui_start_worker([start = std::move(start)]() mutable { request_worker_main(std::move(start)); }, true,
                    "an HTTP request");
    return id;
}

void rt_http_cancel(int64_t id) {
    bool wasRequest = false;
    std::optional<std::string> partPath;
    bool wasDownload = false;
    {
        auto it = requests().find(id);
        if (it != requests().end()) {
            HttpRequest gone = std::move(it->second);
            requests().erase(it);
            wasRequest = true;
        }
    }
    if (!wasRequest) {
        partPath = downloadForget(id);
        wasDownload = partPath.has_value();
    }
    if (!wasRequest && !wasDownload) return;
    {
        std::lock_guard<std::mutex> guard(cancelledLock());
        markCancelledLocked(id);
        if (partPath) ::unlink(partPath->c_str());
    }
    dropPieces(id);
}

} // extern "C"

namespace net {

namespace {

rt::Fn<void(HttpResponse*)> responseClosure(const rt::Fn<void(HttpResponse)>& f) {
    return rt::fn(f, [](const rt::Fn<void(HttpResponse)>& f, HttpResponse* r) { f(std::move(*r)); });
}

} // namespace

int64_t httpSend(const rt::Str& url, const rt::Str& method, const rt::Map<rt::Str, rt::Str>& headers,
                 const rt::Bytes& body, rt::Fn<void(HttpResponse)> done, rt::Fn<void(HttpResponse)> head,
                 rt::Fn<void(rt::Bytes)> chunk) {
    using Response = rt::Fn<void(HttpResponse*)>;
    using Piece = rt::Fn<void(rt::StringObject*)>;
    Response headCall = head ? responseClosure(head) : Response();
    Piece chunkCall =
        chunk ? Piece(rt::fn(chunk, [](const rt::Fn<void(rt::Bytes)>& chunk,
                                       rt::StringObject* b) { chunk(rt::Bytes::adopt(b)); }))
              : Piece();
    Response doneCall = responseClosure(done);
    // Which closures are present is read before their references are handed over.
    auto invoker = reinterpret_cast<UiInvoke>(Response::invoker());
    UiInvoke headCode = headCall ? invoker : nullptr;
    UiInvoke chunkCode = chunkCall ? reinterpret_cast<UiInvoke>(Piece::invoker()) : nullptr;
    return rt_http_send(url.raw(), method.raw(), headers.raw(), body.raw(), headCode, headCall.release(),
                        chunkCode, chunkCall.release(), invoker, doneCall.release());
}

void httpCancel(int64_t id) {
    rt_http_cancel(id);
}

int64_t httpDownload(const rt::Str& url, const rt::Str& path, const rt::Map<rt::Str, rt::Str>& headers,
                     rt::Fn<void(bool)> done, rt::Fn<void(HttpResponse)> head,
                     rt::Fn<void(double)> progress) {
    using Response = rt::Fn<void(HttpResponse*)>;
    Response headCall = head ? responseClosure(head) : Response();
    UiInvoke headCode = headCall ? reinterpret_cast<UiInvoke>(Response::invoker()) : nullptr;
    UiInvoke progressCode = progress ? reinterpret_cast<UiInvoke>(rt::Fn<void(double)>::invoker()) : nullptr;
    return rt_http_request(url.raw(), path.raw(), headers.raw(), headCode, headCall.release(), progressCode,
                           progress.release(), reinterpret_cast<UiInvoke>(rt::Fn<void(bool)>::invoker()),
                           done.release());
}

int64_t httpGetText(const rt::Str& url, rt::Fn<void(std::optional<rt::Str>)> done) {
    using Text = rt::Fn<void(rt::StringObject*)>;
    Text call = rt::fn(done, [](const rt::Fn<void(std::optional<rt::Str>)>& done, rt::StringObject* text) {
        done(text ? std::optional<rt::Str>(rt::Str::adopt(text)) : std::nullopt);
    });
    return rt_http_get_text(url.raw(), reinterpret_cast<UiInvoke>(Text::invoker()), call.release());
}

} // namespace net
