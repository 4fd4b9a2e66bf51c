// Markdown: any text parses into a document.
#include "ui/text/markdown.hpp"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)ui::ui_markdown_parse(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
