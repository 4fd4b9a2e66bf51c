// MessagePack: whatever the reader accepts is written back in the smallest forms and read again to
// the same bytes, and its JSON text reads back as well.
#include "rt/json.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto tree =
        rt::JsonValue::fromMsgpack(rt::Bytes::of(std::string(reinterpret_cast<const char*>(data), size)));
    if (!tree) return 0;
    const rt::Bytes packed = tree->toMsgpack();
    if (packed.size() == 0) std::abort(); // every tree the reader builds can be written
    auto again = rt::JsonValue::fromMsgpack(packed);
    if (!again || again->toMsgpack() != packed) std::abort();
    // Binary data and non-string keys are written as text: the JSON form must still read back.
    const rt::Str text = tree->toText();
    if (!text.view().empty() && !rt::JsonValue::parse(text)) std::abort();
    return 0;
}
