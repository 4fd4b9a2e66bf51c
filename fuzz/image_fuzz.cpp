// Image files of every format the decoder knows (PNG, JPEG, TIFF, BMP, GIF): damaged bytes give an
// empty image, never a crash, and a decoded image has a sane size.
#include "ui/paint/render.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ui::DecodedImage image = ui::ui_image_decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (image.surface && (image.width <= 0 || image.height <= 0)) std::abort();
    return 0;
}
