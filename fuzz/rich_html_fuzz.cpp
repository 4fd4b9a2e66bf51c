// Rich text from HTML of any origin (the clipboard): never fails; what it reads writes back to HTML
// that reads to the same value.
#include "ui/text/rich.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ui::RichText rich = ui::ui_rich_from_html(std::string_view(reinterpret_cast<const char*>(data), size));
    const rt::Str html = ui::ui_rich_to_html(rich);
    if (ui::ui_rich_from_html(html.view()) != rich) std::abort();
    return 0;
}
