// Rich text from its JSON form (stored documents): any text gives a value, which writes back to
// JSON that reads to the same value.
#include "ui/text/rich.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ui::RichText rich =
        ui::ui_rich_from_json(rt::Str(std::string(reinterpret_cast<const char*>(data), size)));
    const rt::Str json = ui::ui_rich_to_json(rich);
    if (ui::ui_rich_from_json(json) != rich) std::abort();
    return 0;
}
