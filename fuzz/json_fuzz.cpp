// JSON text: whatever the reader accepts, the writer writes and the reader reads back to the same
// text (the text form is a fixed point after one round).
#include "rt/json.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = rt::JsonValue::parse(rt::Str(std::string(reinterpret_cast<const char*>(data), size)));
    if (!parsed) return 0;
    for (bool pretty : {false, true}) {
        const rt::Str once = parsed->toText(pretty);
        auto again = rt::JsonValue::parse(once);
        if (!again) {
            // A tree the reader accepted must be written in a form it accepts again (text that is
            // not UTF-8 is the one documented refusal: the writer then gives the empty text).
            if (once.view().empty()) continue;
            std::abort();
        }
        if (again->toText(pretty) != once) std::abort();
    }
    (void)parsed->toMsgpack();
    return 0;
}
