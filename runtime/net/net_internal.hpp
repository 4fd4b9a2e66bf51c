// The worker side of HTTP transfers, shared by requests, downloads and text fetches: performing one
// request (network or local file), the process-wide cancellation list, and the UI-thread tables'
// hooks between the request and download layers.
//
//     auto done = net::http_perform(url, "GET", headers, "", [id] { return net::isCancelled(id); });
//     if (auto* ok = std::get_if<net::Performed>(&done)) ok->body->read(buffer, sizeof buffer);
#pragma once

#include "ui/host/app.hpp"
#include "net/http.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace net {

// The worker side is built on the host's completion queue and thread context.
using namespace ui;

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

// Status, headers and url of a response, with the collected body and the failure text.
struct ResponseHead {
    HeaderPairs headers;
    std::string body;
    std::string error;
    std::string url;
    int64_t status = 0;
};

// One read of a body: `size` bytes, 0 at the end, or a failure.
struct ReadResult {
    size_t size = 0;
    std::optional<std::string> error;
};

class BodyReader {
public:
    virtual ~BodyReader() = default;
    virtual ReadResult read(char* buffer, size_t capacity) = 0;
};

struct Performed {
    ResponseHead head;
    std::unique_ptr<BodyReader> body;
    std::optional<int64_t> length; // from the content-length header
};

// Performs one request up to its head; the body is then read through the reader. `cancelled` is asked
// while the transfer waits, so that a cancelled transfer stops without waiting for the network.
std::variant<Performed, std::string> http_perform(std::string_view url, std::string_view method,
                                                  const HeaderPairs& headers, std::string_view body,
                                                  std::function<bool()> cancelled);

// The local-file form of http_perform, for URLs that begin with "file://".
std::variant<Performed, std::string> fileServe(std::string_view path, const HeaderPairs& headers);

// The ids of cancelled requests and downloads whose workers may still run.
std::mutex& cancelledLock();
bool isCancelledLocked(int64_t id);
bool isCancelled(int64_t id);
void forgetCancelled(int64_t id);
void markCancelledLocked(int64_t id);
// The body bytes of a streaming request that wait for the UI thread (any thread).
size_t streamPendingBytes(int64_t id);

// The header pairs of an application map in its order.
HeaderPairs headerPairs(const rt::MapObject* headers);
std::string_view viewOf(const rt::StringObject* s);
// The record handed to a head or completion closure.
HttpResponse toResponse(const ResponseHead& head, bool withBody);

// The download table's side of deliveries and cancellation (UI thread).
const Closure* downloadHeadClosure(int64_t id);
// Removes the download's record; its part path when there was one.
std::optional<std::string> downloadForget(int64_t id);

void installDelivery();
void installDownloadDelivery();
bool httpUnfinished();
bool httpPending();
bool textFetchRegistered();
bool downloadRegistered();

} // namespace net
