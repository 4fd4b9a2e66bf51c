// Base64: any text either decodes or is refused; decoded bytes encode to text that decodes to the
// same bytes; any bytes encode and decode back unchanged.
#include "rt/bytes.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    rt::StringObject* decoded = rt_base64_decode_raw(text, static_cast<int64_t>(size));
    if (decoded) {
        rt::Bytes bytes = rt::Bytes::adopt(decoded);
        rt::Str encoded = rt::Str::adopt(rt_bytes_to_base64(bytes.raw()));
        rt::StringObject* back = rt_base64_decode(encoded.raw());
        if (!back) std::abort();
        if (rt::Bytes::adopt(back) != bytes) std::abort();
    }
    rt::Str encoded = rt::Str::adopt(rt_base64_encode(data, static_cast<int64_t>(size)));
    rt::StringObject* back = rt_base64_decode(encoded.raw());
    if (!back) std::abort();
    rt::Bytes round = rt::Bytes::adopt(back);
    if (round.view() != std::string_view(text, size)) std::abort();
    return 0;
}
