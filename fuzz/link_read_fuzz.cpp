// Project files: the reader either fails with a message or gives a drawing with its site; it never
// crashes, hangs or allocates without bound. What it reads can be saved again.
#include "link/file.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto read = zed::link::readProject(bytes);
    if (!read) {
        if (read.error().empty()) std::abort();
        return 0;
    }
    rt::Bytes again = zed::link::writeProject(*read);
    if (!zed::link::isProjectFile(again.view())) std::abort();
    return 0;
}
