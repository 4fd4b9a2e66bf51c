// The runtime/net folder holds what talks to the world outside the window: HTTP, downloads and
// external programs, in namespace net. It is not part of the toolkit; the toolkit's host delivers
// their results on the UI thread.
//
// HTTP requests, downloads to a file and text fetches. Each transfer runs on a worker thread of its
// own; its closures are called later on the UI thread, never inside the starting call. A transfer
// can be cancelled at any time, after which none of its closures runs.
//
//     net::httpSend("https://example.org/api"_s, "post"_s, headers, body,
//                  [](net::HttpResponse r) { if (r.status == 0) show(r.error); else use(r.text); });
//     int64_t id = net::httpDownload(url, "/tmp/site.zip"_s, {}, [](bool ok) { ... });
//     net::httpCancel(id);
//     net::httpGetText("https://example.org/notes.txt"_s, [](std::optional<rt::Str> text) { ... });
//
// Only http and https go over the network (TLS peer and host checks are always on, redirects are
// followed a bounded number of times and only to http or https). A URL that begins with "file://"
// is answered from the local file system with HTTP statuses and byte ranges.
#pragma once

#include "rt/bytes.hpp"
#include "rt/fn.hpp"
#include "rt/map.hpp"
#include "rt/str.hpp"
#include "ui/view/node.hpp"

#include <cstdint>
#include <optional>

namespace net {

// What head and completion closures receive; the closure owns its objects.
struct HttpResponse {
    int64_t status = 0;                // 0 when the request failed before a response arrived
    rt::Str text;                      // the body as UTF-8, invalid sequences replaced
    rt::Bytes bytes;                   // the body as received
    rt::Map<rt::Str, rt::Str> headers; // lower-case names; a repeated name keeps its last value
    rt::Str error;                     // empty on success
    rt::Str url;                       // where the response came from
};

// The body of a request, a streaming request's pieces and a collected body are bounded by this.
inline constexpr int64_t kHttpBodyLimit = int64_t{2147483648};

int64_t httpSend(const rt::Str& url, const rt::Str& method, const rt::Map<rt::Str, rt::Str>& headers,
                 const rt::Bytes& body, rt::Fn<void(HttpResponse)> done, rt::Fn<void(HttpResponse)> head = {},
                 rt::Fn<void(rt::Bytes)> chunk = {});
void httpCancel(int64_t id);
int64_t httpDownload(const rt::Str& url, const rt::Str& path, const rt::Map<rt::Str, rt::Str>& headers,
                     rt::Fn<void(bool)> done, rt::Fn<void(HttpResponse)> head = {},
                     rt::Fn<void(double)> progress = {});
int64_t httpGetText(const rt::Str& url, rt::Fn<void(std::optional<rt::Str>)> done);

} // namespace net

extern "C" {

// head(env, HttpResponse*), chunk(env, byte buffer +1), done(env, HttpResponse*); head and chunk may
// be null. The closure objects are taken over.
int64_t rt_http_send(const rt::StringObject* url, const rt::StringObject* method,
                     const rt::MapObject* headers, const rt::StringObject* body, ui::UiInvoke headCode,
                     rt::RecordObject* headEnv, ui::UiInvoke chunkCode, rt::RecordObject* chunkEnv,
                     ui::UiInvoke doneCode, rt::RecordObject* doneEnv);
// Cancels a request or a download; an id that is not running is ignored.
void rt_http_cancel(int64_t id);
// A GET whose body goes to `path`: head(env, HttpResponse*), progress(env, double 0..1),
// done(env, bool whether the file now holds the whole body).
int64_t rt_http_request(const rt::StringObject* url, const rt::StringObject* path,
                        const rt::MapObject* headers, ui::UiInvoke headCode, rt::RecordObject* headEnv,
                        ui::UiInvoke progressCode, rt::RecordObject* progressEnv, ui::UiInvoke doneCode,
                        rt::RecordObject* doneEnv);
// done(env, string +1 or null when anything went wrong).
int64_t rt_http_get_text(const rt::StringObject* url, ui::UiInvoke doneCode, rt::RecordObject* doneEnv);

} // extern "C"
