// Image file headers as files on disk carry them: any bytes give a size or none without reading
// past the end, and the pixel preparation of a small claimed size stays within its buffer.
#include "render/image.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zed;
    std::string_view head(reinterpret_cast<const char*>(data), size);
    auto s = render::imageHeaderSize(head);
    if (s && (s->first < 0 || s->second < 0)) std::abort();
    if (s && s->first > 0 && s->second > 0 && s->first <= 4096 && s->second <= 4096 && s->first * s->second <= 4096) {
        std::vector<uint8_t> rgba(size_t(s->first * s->second * 4), 0x80);
        render::DecodedImage d = render::prepareImagePixels(rgba.data(), s->first, s->second, 16, 70, 30, true);
        if (d.pixels.size() != d.width * d.height) std::abort();
    }
    return 0;
}
