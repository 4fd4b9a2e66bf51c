// Compression of byte buffers in the deflate formats, and message digests.
//
//     rt::Bytes packed = rt::compress(data, "zlib"_s);                 // level 6
//     std::optional<rt::Bytes> back = rt::decompress(packed, "zlib"_s); // nullopt for damaged input
//     rt::Str stamp = rt::hash(data, "sha-256"_s).toHex();
//
// Formats are "deflate" (raw), "zlib" and "gzip", spelled exactly so. Decompression refuses to make
// more than a size limit of output, so a small hostile input can't exhaust memory. An unknown format
// for compression, or an unknown digest name, is a fault of the program and ends it with the
// runtime error report.
#pragma once

#include "rt/bytes.hpp"

#include <optional>
#include <source_location>

extern "C" {

// Decompression makes at most this many bytes unless the caller gives its own limit.
inline constexpr int64_t rt_decompress_default_limit = int64_t(1) << 30;

rt::StringObject* rt_bytes_compress(const rt::StringObject* buffer, const rt::StringObject* format,
                                    const rt::LocationRecord* location);
// Null for an unknown format, damaged input or output beyond the limit; records nothing.
rt::StringObject* rt_bytes_decompress(const rt::StringObject* buffer, const rt::StringObject* format);
rt::StringObject* rt_bytes_decompress_limited(const rt::StringObject* buffer, const rt::StringObject* format,
                                              int64_t limit);
rt::StringObject* rt_hash(const rt::StringObject* buffer, const rt::StringObject* name,
                          const rt::LocationRecord* location);

} // extern "C"

namespace rt {

Bytes compress(const Bytes& data, const Str& format,
               std::source_location loc = std::source_location::current());
std::optional<Bytes> decompress(const Bytes& data, const Str& format,
                                int64_t limit = rt_decompress_default_limit);
// "md5", "sha1", "sha224", "sha256", "sha384", "sha512"; case and hyphens are ignored ("SHA-256").
Bytes hash(const Bytes& data, const Str& name, std::source_location loc = std::source_location::current());

} // namespace rt
