// Deflate, zlib and gzip containers over zlib's codec, and digests over libcrypto.
#include "rt/codec.hpp"

#include "rt/error.hpp"
#include "rt/string.hpp"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

using rt::LocationRecord;
using rt::ObjectHeader;
using rt::StringObject;

namespace {

enum class Format { Deflate, Zlib, Gzip, Unknown };

constexpr int kLevel = 6;
constexpr unsigned char kGzipHeader[10] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff};

std::string_view viewOf(const StringObject* s) {
    return s ? std::string_view(s->bytes(), static_cast<size_t>(s->length)) : std::string_view();
}

Format formatOf(const StringObject* name) {
    std::string_view n = viewOf(name);
    if (n == "deflate") return Format::Deflate;
    if (n == "zlib") return Format::Zlib;
    if (n == "gzip") return Format::Gzip;
    return Format::Unknown;
}

// A name written in double quotes, with backslashes before quotes and backslashes and escapes for
// characters that would not show.
std::string quoted(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\u{";
            if (c >= 0x10) out += hex[c >> 4];
            out += hex[c & 15];
            out += '}';
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

// A buffer object grown in place while a codec writes into it.
class Growing {
public:
    explicit Growing(uint64_t capacity) { reserve(capacity < 64 ? 64 : capacity); }
    ~Growing() { rt_free(block_); }
    Growing(const Growing&) = delete;
    Growing& operator=(const Growing&) = delete;
    void reserve(uint64_t capacity) {
        block_ = static_cast<StringObject*>(rt_realloc(block_, sizeof(StringObject) + capacity));
        capacity_ = capacity;
    }
    unsigned char* data() { return reinterpret_cast<unsigned char*>(block_->bytes()); }
    uint64_t capacity() const { return capacity_; }
    StringObject* finish(uint64_t length) {
        return rt::text::finishPlain(std::exchange(block_, nullptr), static_cast<int64_t>(length));
    }

private:
    StringObject* block_ = nullptr;
    uint64_t capacity_ = 0;
};

void putLittle32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t getLittle32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// zlib counts in 32-bit units: feed and drain it in pieces no larger than that.
constexpr uint64_t kChunk = 1u << 30;

StringObject* compressBytes(std::string_view in, Format format) {
    z_stream z{};
    // Raw deflate for "deflate" and for gzip, whose header and trailer are written here.
    int windowBits = format == Format::Zlib ? 15 : -15;
    if (deflateInit2(&z, kLevel, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        rt_fatal_out_of_memory();
    uint64_t head = format == Format::Gzip ? sizeof kGzipHeader : 0;
    uint64_t tail = format == Format::Gzip ? 8 : 0;
    uint64_t bound = deflateBound(&z, static_cast<uLong>(in.size()));
    Growing out(head + bound + tail + 64);
    if (head) std::memcpy(out.data(), kGzipHeader, head);
    const auto* src = reinterpret_cast<const unsigned char*>(in.data());
    uint64_t left = in.size();
    uint64_t written = head;
    int status = Z_OK;
    do {
        uint64_t feed = left < kChunk ? left : kChunk;
        z.next_in = const_cast<unsigned char*>(src);
        z.avail_in = static_cast<uInt>(feed);
        int flush = feed == left ? Z_FINISH : Z_NO_FLUSH;
        do {
            if (out.capacity() - written - tail < 64) out.reserve(out.capacity() * 2);
            uint64_t room = out.capacity() - written - tail;
            z.next_out = out.data() + written;
            z.avail_out = static_cast<uInt>(room < kChunk ? room : kChunk);
            uInt before = z.avail_out;
            status = deflate(&z, flush);
            written += before - z.avail_out;
        } while (z.avail_in > 0 || (flush == Z_FINISH && status != Z_STREAM_END));
        src += feed;
        left -= feed;
    } while (left > 0);
    deflateEnd(&z);
    if (status != Z_STREAM_END) return rt_bytes_from_raw("", 0);
    if (format == Format::Gzip) {
        uLong crc = crc32_z(0L, Z_NULL, 0);
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(in.data()), in.size());
        putLittle32(out.data() + written, static_cast<uint32_t>(crc));
        putLittle32(out.data() + written + 4, static_cast<uint32_t>(in.size() & 0xffffffffu));
        written += 8;
    }
    return out.finish(written);
}

// Inflates a stream (raw when windowBits < 0). Returns null for damage or output beyond the limit;
// `consumed` tells how many input bytes the stream took.
StringObject* inflateStream(const unsigned char* in, uint64_t length, int windowBits, uint64_t limit,
                            uint64_t& consumed) {
    z_stream z{};
    if (inflateInit2(&z, windowBits) != Z_OK) rt_fatal_out_of_memory();
    // Start from a guess; grow by doubling, never beyond the limit (plus one byte to notice it).
    uint64_t guess = length < (uint64_t(1) << 40) ? length * 4 : length;
    if (guess > limit + 1) guess = limit + 1;
    Growing out(guess < 1024 ? 1024 : guess);
    uint64_t written = 0;
    uint64_t left = length;
    int status = Z_OK;
    while (true) {
        if (z.avail_in == 0 && left > 0) {
            uint64_t feed = left < kChunk ? left : kChunk;
            z.next_in = const_cast<unsigned char*>(in + (length - left));
            z.avail_in = static_cast<uInt>(feed);
            left -= feed;
        }
        if (written == out.capacity()) {
            if (written > limit) break;
            uint64_t grown = out.capacity() * 2;
            if (grown > limit + 1) grown = limit + 1;
            out.reserve(grown);
        }
        uint64_t room = out.capacity() - written;
        z.next_out = out.data() + written;
        z.avail_out = static_cast<uInt>(room < kChunk ? room : kChunk);
        uInt before = z.avail_out;
        uInt inBefore = z.avail_in;
        status = inflate(&z, Z_NO_FLUSH);
        written += before - z.avail_out;
        if (status == Z_STREAM_END) break;
        if (status == Z_BUF_ERROR && z.avail_in == 0 && left == 0) break; // the input ended early
        if (status != Z_OK && status != Z_BUF_ERROR) break;
        if (z.avail_in == inBefore && z.avail_out == before && left == 0) break; // no progress
    }
    consumed = length - left - z.avail_in;
    inflateEnd(&z);
    if (status != Z_STREAM_END || written > limit) return nullptr;
    return out.finish(written);
}

StringObject* gunzip(const unsigned char* p, uint64_t n, uint64_t limit) {
    if (n < 10 || p[0] != 0x1f || p[1] != 0x8b || p[2] != 8) return nullptr;
    unsigned flags = p[3];
    if (flags & 0xe0) return nullptr; // reserved flags
    uint64_t at = 10;
    if (flags & 0x04) { // extra field
        if (n - at < 2) return nullptr;
        uint64_t xlen = uint64_t(p[at]) | (uint64_t(p[at + 1]) << 8);
        at += 2;
        if (n - at < xlen) return nullptr;
        at += xlen;
    }
    for (unsigned flag : {0x08u, 0x10u}) { // file name, comment: zero-terminated
        if (!(flags & flag)) continue;
        const void* zero = std::memchr(p + at, 0, n - at);
        if (!zero) return nullptr;
        at = static_cast<uint64_t>(static_cast<const unsigned char*>(zero) - p) + 1;
    }
    if (flags & 0x02) { // header checksum: low 16 bits of the CRC-32 of the header bytes
        if (n - at < 2) return nullptr;
        uint32_t crc = static_cast<uint32_t>(crc32_z(0L, p, at));
        uint32_t stored = uint32_t(p[at]) | (uint32_t(p[at + 1]) << 8);
        if ((crc & 0xffff) != stored) return nullptr;
        at += 2;
    }
    uint64_t consumed = 0;
    StringObject* out = inflateStream(p + at, n - at, -15, limit, consumed);
    if (!out) return nullptr;
    at += consumed;
    uint32_t crc =
        static_cast<uint32_t>(crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(out->bytes()),
                                      static_cast<size_t>(out->length)));
    if (n - at < 8 || getLittle32(p + at) != crc ||
        getLittle32(p + at + 4) != static_cast<uint32_t>(static_cast<uint64_t>(out->length) & 0xffffffffu)) {
        rt_release(reinterpret_cast<ObjectHeader*>(out));
        return nullptr;
    }
    return out;
}

const EVP_MD* digestOf(std::string_view name) {
    std::string key;
    for (char c : name) {
        if (c == '-') continue;
        key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (key == "md5") return EVP_md5();
    if (key == "sha1") return EVP_sha1();
    if (key == "sha224") return EVP_sha224();
    if (key == "sha256") return EVP_sha256();
    if (key == "sha384") return EVP_sha384();
    if (key == "sha512") return EVP_sha512();
    return nullptr;
}

[[noreturn]] void raiseAt(const std::string& message, const LocationRecord* location) {
    ErrorReport(location, message.data(), message.size());
}

std::string unknownFormatMessage(std::string_view format) {
    return "`compress` knows \"deflate\", \"zlib\" and \"gzip\", not " + quoted(format);
}

std::string unknownDigestMessage(std::string_view name) {
    return "`hash` knows \"sha256\", \"sha1\", \"sha224\", \"sha384\", \"sha512\" and \"md5\", not " +
           quoted(name);
}

} // namespace

extern "C" {

StringObject* rt_bytes_compress(const StringObject* buffer, const StringObject* format,
                                const LocationRecord* location) {
    Format f = formatOf(format);
    // An unknown name is a mistake in the program: an empty result would be written as a valid-looking
    // but empty file.
    if (f == Format::Unknown) raiseAt(unknownFormatMessage(viewOf(format)), location);
    return compressBytes(viewOf(buffer), f);
}

StringObject* rt_bytes_decompress(const StringObject* buffer, const StringObject* format) {
    return rt_bytes_decompress_limited(buffer, format, rt_decompress_default_limit);
}

StringObject* rt_bytes_decompress_limited(const StringObject* buffer, const StringObject* format,
                                          int64_t limit) {
    std::string_view in = viewOf(buffer);
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    uint64_t max = limit < 0 ? 0 : static_cast<uint64_t>(limit);
    uint64_t consumed = 0;
    switch (formatOf(format)) {
    case Format::Deflate:
        return inflateStream(p, in.size(), -15, max, consumed);
    case Format::Zlib:
        return inflateStream(p, in.size(), 15, max, consumed);
    case Format::Gzip:
        return gunzip(p, in.size(), max);
    default:
        return nullptr;
    }
}

StringObject* rt_hash(const StringObject* buffer, const StringObject* name, const LocationRecord* location) {
    const EVP_MD* md = digestOf(viewOf(name));
    if (!md) raiseAt(unknownDigestMessage(viewOf(name)), location);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    std::string_view in = viewOf(buffer);
    if (EVP_Digest(in.data(), in.size(), digest, &length, md, nullptr) != 1) rt_fatal_out_of_memory();
    return rt_bytes_from_raw(digest, length);
}

} // extern "C"

namespace rt {

Bytes compress(const Bytes& data, const Str& format, std::source_location loc) {
    Format f = formatOf(format.raw());
    if (f == Format::Unknown) raise(unknownFormatMessage(format.view()), loc);
    return Bytes::adopt(compressBytes(data.view(), f));
}

std::optional<Bytes> decompress(const Bytes& data, const Str& format, int64_t limit) {
    StringObject* s = rt_bytes_decompress_limited(data.raw(), format.raw(), limit);
    if (!s) return std::nullopt;
    return Bytes::adopt(s);
}

Bytes hash(const Bytes& data, const Str& name, std::source_location loc) {
    if (!digestOf(name.view())) raise(unknownDigestMessage(name.view()), loc);
    return Bytes::adopt(rt_hash(data.raw(), name.raw(), nullptr));
}

} // namespace rt
