// Performing one HTTP request on a worker thread: over the network through libcurl, or from the
// local file system for "file://" URLs, with byte ranges.
#include "net/net_internal.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace net {

namespace {

// Redirects are followed, but not without end and never to another scheme than http or https.
constexpr long kMaxRedirects = 10;

bool isTokenChar(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != 0;
}

bool isToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return isTokenChar(c); });
}

// A header value may hold tabs and visible characters, never CR, LF or another control character:
// those would let a value start a header or a request of its own.
bool isHeaderValue(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && u != '\t') || u == 0x7f;
    });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::optional<int64_t> decimal(std::string_view s) {
    if (s.empty() || s.size() > 18) return std::nullopt;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::optional<int64_t> contentLength(const HeaderPairs& headers) {
    std::optional<int64_t> length;
    for (const auto& [name, value] : headers)
        if (equalsIgnoringCase(name, "content-length")) length = decimal(trim(value));
    return length;
}

// ---- the network ----

void curlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

class CurlBody final : public BodyReader {
public:
    CurlBody(std::function<bool()> cancelled) : cancelled_(std::move(cancelled)) {
        multi_ = curl_multi_init();
        easy_ = curl_easy_init();
        errorText_[0] = 0;
    }
    ~CurlBody() override {
        if (multi_ && easy_ && added_) curl_multi_remove_handle(multi_, easy_);
        if (easy_) curl_easy_cleanup(easy_);
        if (multi_) curl_multi_cleanup(multi_);
        curl_slist_free_all(headerList_);
    }

    // Sets the transfer up; a failure text when it can't be.
    std::optional<std::string> prepare(std::string_view url, std::string_view method,
                                       const HeaderPairs& headers, std::string_view body) {
        if (!multi_ || !easy_) return std::string("the HTTP client could not be set up");
        url_.assign(url);
        body_.assign(body);
        curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, kMaxRedirects);
        // Certificates are always checked, whatever the request says.
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlBody::onBody);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlBody::onHeader);
        curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
        bool expectGiven = false;
        for (const auto& [name, value] : headers) {
            if (equalsIgnoringCase(name, "expect")) expectGiven = true;
            // "Name;" is the client's form of a header with an empty value ("Name:" would remove it).
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            headerList_ = curl_slist_append(headerList_, line.c_str());
        }
        if (!expectGiven) headerList_ = curl_slist_append(headerList_, "Expect:");
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
        method_.assign(method);
        bool sendsBody = !body_.empty() || method == "POST" || method == "PUT" || method == "PATCH";
        if (sendsBody) {
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body_.data());
        }
        if (method == "HEAD") {
            curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
        } else if (method == "GET" && !sendsBody) {
            curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
        } else if (method != "POST") {
            // A body makes the client send POST; any other verb is named explicitly.
            curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method_.c_str());
        }
        if (curl_multi_add_handle(multi_, easy_) != CURLM_OK)
            return std::string("the HTTP client could not start");
        added_ = true;
        return std::nullopt;
    }

    // Runs the transfer until the head is known: the first body bytes or the end. A failure text when
    // no response arrived.
    std::optional<std::string> awaitHead(ResponseHead& head) {
        if (!pump()) return std::string("cancelled");
        long status = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        if (status == 0) return failureText();
        char* effective = nullptr;
        curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &effective);
        head.status = status;
        head.url = effective ? effective : url_;
        head.headers = headers_;
        return std::nullopt;
    }

    ReadResult read(char* buffer, size_t capacity) override {
        if (!pump()) return {0, std::string("cancelled")};
        size_t available = pending_.size() - pendingAt_;
        if (available == 0) {
            if (result_ != CURLE_OK) return {0, failureText()};
            return {};
        }
        size_t n = std::min(available, capacity);
        std::memcpy(buffer, pending_.data() + pendingAt_, n);
        pendingAt_ += n;
        if (pendingAt_ == pending_.size()) {
            pending_.clear();
            pendingAt_ = 0;
        }
        return {n, std::nullopt};
    }

private:
    // Drives the transfer until body bytes are waiting or it has ended; false when cancelled.
    bool pump() {
        while (pendingAt_ == pending_.size() && !done_) {
            if (cancelled_ && cancelled_()) return false;
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
                if (m->msg == CURLMSG_DONE) {
                    done_ = true;
                    result_ = m->data.result;
                }
            }
            if (pendingAt_ == pending_.size() && !done_) curl_multi_poll(multi_, nullptr, 0, 50, nullptr);
        }
        return true;
    }

    std::string failureText() const {
        if (errorText_[0]) return errorText_;
        return curl_easy_strerror(result_ == CURLE_OK ? CURLE_GOT_NOTHING : result_);
    }

    static size_t onBody(char* data, size_t, size_t size, void* self) {
        auto* me = static_cast<CurlBody*>(self);
        me->pending_.append(data, size);
        return size;
    }

    static size_t onHeader(char* data, size_t, size_t size, void* self) {
        auto* me = static_cast<CurlBody*>(self);
        std::string_view line(data, size);
        // Every response of a redirect chain (and an interim 1xx) starts a new header block.
        if (line.starts_with("HTTP/")) {
            me->headers_.clear();
            return size;
        }
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) return size;
        me->headers_.emplace_back(std::string(trim(line.substr(0, colon))),
                                  std::string(trim(line.substr(colon + 1))));
        return size;
    }

    std::function<bool()> cancelled_;
    CURLM* multi_ = nullptr;
    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    bool added_ = false;
    bool done_ = false;
    CURLcode result_ = CURLE_OK;
    std::string url_;
    std::string method_;
    std::string body_;
    std::string pending_;
    size_t pendingAt_ = 0;
    HeaderPairs headers_;
    char errorText_[CURL_ERROR_SIZE];
};

std::optional<std::string> invalidRequest(std::string_view url, std::string_view method,
                                          const HeaderPairs& headers) {
    if (!isToken(method)) return "invalid request: the method `" + std::string(method) + "` is not valid";
    if (url.find('\0') != std::string_view::npos)
        return std::string("invalid request: the URL holds a zero byte");
    CURLU* parsed = curl_url();
    if (!parsed) return std::string("invalid request: the URL could not be read");
    std::string text(url);
    CURLUcode rc = curl_url_set(parsed, CURLUPART_URL, text.c_str(), 0);
    std::optional<std::string> failure;
    if (rc != CURLUE_OK) {
        failure = std::string("invalid request: ") + curl_url_strerror(rc);
    } else {
        char* scheme = nullptr;
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
        std::string s = scheme ? scheme : "";
        curl_free(scheme);
        if (s != "http" && s != "https")
            failure = "invalid request: the scheme `" + s + "` is not supported (only http and https)";
    }
    curl_url_cleanup(parsed);
    if (failure) return failure;
    for (const auto& [name, value] : headers) {
        if (!isToken(name)) return "invalid request: the header name `" + name + "` is not valid";
        if (!isHeaderValue(value))
            return "invalid request: the value of the header `" + name + "` is not valid";
    }
    return std::nullopt;
}

// ---- local files ----

class FileBody final : public BodyReader {
public:
    FileBody(int fd, int64_t remaining) : fd_(fd), remaining_(remaining) {}
    ~FileBody() override {
        if (fd_ >= 0) ::close(fd_);
    }
    ReadResult read(char* buffer, size_t capacity) override {
        if (remaining_ <= 0) return {};
        size_t want = static_cast<size_t>(std::min<int64_t>(remaining_, static_cast<int64_t>(capacity)));
        for (;;) {
            ssize_t n = ::read(fd_, buffer, want);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return {0, std::string(std::strerror(errno))};
            remaining_ -= n;
            if (n == 0) remaining_ = 0;
            return {static_cast<size_t>(n), std::nullopt};
        }
    }

private:
    int fd_;
    int64_t remaining_;
};

struct ByteRange {
    int64_t first = 0;
    int64_t last = 0;
    bool unsatisfiable = false;
};

// The usable byte range of a "range" header, when there is one.
std::optional<ByteRange> rangeOf(const HeaderPairs& headers, int64_t size) {
    const std::string* value = nullptr;
    for (const auto& [name, v] : headers)
        if (equalsIgnoringCase(name, "range")) {
            value = &v;
            break;
        }
    if (!value) return std::nullopt;
    std::string_view ranges = trim(*value);
    if (!ranges.starts_with("bytes=")) return std::nullopt;
    ranges.remove_prefix(6);
    if (ranges.find(',') != std::string_view::npos) return std::nullopt;
    size_t dash = ranges.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    std::string_view a = trim(ranges.substr(0, dash));
    std::string_view b = trim(ranges.substr(dash + 1));
    if (a.empty() && b.empty()) return std::nullopt;
    std::optional<int64_t> first = decimal(a);
    std::optional<int64_t> second = decimal(b);
    if ((!a.empty() && !first) || (!b.empty() && !second)) return std::nullopt;
    if (first) {
        if (second && *second < *first) return std::nullopt;
        if (*first >= size) return ByteRange{0, 0, true};
        int64_t last = second ? std::min(*second, size - 1) : size - 1;
        return ByteRange{*first, last, false};
    }
    if (*second == 0 || size == 0) return ByteRange{0, 0, true};
    return ByteRange{std::max<int64_t>(size - *second, 0), size - 1, false};
}

} // namespace

std::variant<Performed, std::string> fileServe(std::string_view path, const HeaderPairs& headers) {
    std::string name(path);
    if (name.find('\0') != std::string::npos) return std::string(std::strerror(ENOENT));
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string(std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        std::string failure = std::strerror(errno);
        ::close(fd);
        return failure;
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return std::string("is a directory");
    }
    int64_t size = info.st_size;
    Performed out;
    out.head.url.assign("file://").append(path);
    std::optional<ByteRange> range = rangeOf(headers, size);
    if (range && range->unsatisfiable) {
        ::close(fd);
        out.head.status = 416;
        out.head.headers = {{"Content-Range", "bytes */" + std::to_string(size)}, {"Content-Length", "0"}};
        out.length = 0;
        out.body = std::make_unique<FileBody>(-1, 0);
        return out;
    }
    int64_t first = range ? range->first : 0;
    int64_t count = range ? range->last - range->first + 1 : size;
    if (first > 0 && ::lseek(fd, first, SEEK_SET) < 0) {
        std::string failure = std::strerror(errno);
        ::close(fd);
        return failure;
    }
    out.head.headers.emplace_back("Accept-Ranges", "bytes");
    if (range) {
        out.head.status = 206;
        out.head.headers.emplace_back("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                                           std::to_string(range->last) + "/" +
                                                           std::to_string(size));
    } else {
        out.head.status = 200;
    }
    out.head.headers.emplace_back("Content-Length", std::to_string(count));
    out.length = count;
    out.body = std::make_unique<FileBody>(fd, count);
    return out;
}

std::variant<Performed, std::string> http_perform(std::string_view url, std::string_view method,
                                                  const HeaderPairs& headers, std::string_view body,
                                                  std::function<bool()> cancelled) {
    if (url.size() >= 7 && url.starts_with("file://")) {
        auto served = fileServe(url.substr(7), headers);
        if (auto* ok = std::get_if<Performed>(&served)) ok->head.url.assign(url);
        return served;
    }
    if (std::optional<std::string> invalid = invalidRequest(url, method, headers)) return *invalid;
    curlGlobalInit();
    auto reader = std::make_unique<CurlBody>(std::move(cancelled));
    if (std::optional<std::string> failure = reader->prepare(url, method, headers, body)) return *failure;
    Performed out;
    if (std::optional<std::string> failure = reader->awaitHead(out.head)) return *failure;
    out.length = contentLength(out.head.headers);
    out.body = std::move(reader);
    return out;
}

} // namespace net
