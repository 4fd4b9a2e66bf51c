// DXF files, ASCII or binary: the reader either fails with a message or gives a drawing whose next
// handle lies above every entity handle; it never crashes, hangs or allocates without bound.
#include "dxf/read.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto read = zed::dxf::readDrawing(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read) {
        if (read.error().empty()) std::abort();
        return 0;
    }
    const zed::core::Drawing& d = *read;
    for (const zed::core::Entity& e : d.entities)
        if (e.handle <= 0 || e.handle >= d.nextHandle) std::abort();
    return 0;
}
