// DXF files, ASCII or binary: the reader either fails with a message or gives a drawing whose next
// handle lies above every entity handle; it never crashes, hangs or allocates without bound.
#include "dxf/read.hpp"
#include "dxf/tags.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Binary seeds are kept without the format's opening sentinel: an input that starts where the
    // sentinel ends ("\r\n\x1a\0") is read with the sentinel put back.
    std::string whole;
    if (bytes.substr(0, 4) == std::string_view("\r\n\x1a\0", 4)) {
        whole = std::string(zed::dxf::binaryDxfSentinel()) + std::string(bytes);
        bytes = whole;
    }
    auto read = zed::dxf::readDrawing(bytes);
    if (!read) {
        if (read.error().empty()) std::abort();
        return 0;
    }
    const zed::core::Drawing& d = *read;
    for (const zed::core::Entity& e : d.entities)
        if (e.handle <= 0 || e.handle >= d.nextHandle) std::abort();
    return 0;
}
