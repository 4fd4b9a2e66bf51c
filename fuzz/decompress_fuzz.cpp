// Decompression of the three container formats: damaged input gives no result, never a crash, and
// what does decompress compresses and decompresses back to itself. The first byte picks the format.
#include "rt/codec.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace rt::literals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const rt::Str formats[] = {"deflate"_s, "zlib"_s, "gzip"_s};
    const rt::Str& format = formats[data[0] % 3];
    rt::Bytes input = rt::Bytes::of(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    // A small limit keeps a bomb from spending the fuzzer's memory; the limit path is checked too.
    rt::StringObject* out = rt_bytes_decompress_limited(input.raw(), format.raw(), 1 << 22);
    if (!out) return 0;
    rt::Bytes plain = rt::Bytes::adopt(out);
    rt::Bytes packed = rt::Bytes::adopt(rt_bytes_compress(plain.raw(), format.raw(), nullptr));
    rt::StringObject* back = rt_bytes_decompress(packed.raw(), format.raw());
    if (!back || rt::Bytes::adopt(back) != plain) std::abort();
    return 0;
}
