// Element types made by hand for the list and map tests, and small helpers to build and read them.
#pragma once

#include "rt/abi.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace testtypes {

using namespace rt;

inline bool intEq(const void* a, const void* b) {
    return *static_cast<const int64_t*>(a) == *static_cast<const int64_t*>(b);
}
inline int64_t intOrder(const void* a, const void* b) {
    int64_t x = *static_cast<const int64_t*>(a), y = *static_cast<const int64_t*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}
inline constexpr TypeInfo kInt = {8, 8, nullptr, nullptr, intEq, nullptr, intOrder, kKeyKindInt};
inline constexpr TypeInfo kIntNoEq = {8, 8, nullptr, nullptr, nullptr, nullptr, nullptr, 0};

// A counted object holding one integer. Every box made in a test must be freed by its end.
struct Box {
    ObjectHeader header;
    int64_t value;
};
inline int gLiveBoxes = 0;
inline void boxFree(ObjectHeader* object) {
    --gLiveBoxes;
    rt_free(object);
}
inline Box* newBox(int64_t value) {
    auto* box = static_cast<Box*>(rt_alloc(sizeof(Box)));
    box->header = {1, boxFree};
    box->value = value;
    ++gLiveBoxes;
    return box;
}
inline Box* boxAt(const void* slot) {
    return *static_cast<Box* const*>(slot);
}
inline void boxRetain(void* slot) {
    rt_retain(&boxAt(slot)->header);
}
inline void boxRelease(void* slot) {
    rt_release(&boxAt(slot)->header);
}
inline bool boxEq(const void* a, const void* b) {
    return boxAt(a)->value == boxAt(b)->value;
}
// Few distinct hashes, so that probing past colliding entries is exercised.
inline uint64_t boxHash(const void* a) {
    return uint64_t(boxAt(a)->value) % 5;
}
inline int64_t boxOrder(const void* a, const void* b) {
    return intOrder(&boxAt(a)->value, &boxAt(b)->value);
}
inline constexpr TypeInfo kBox = {8, 8, boxRetain, boxRelease, boxEq, boxHash, boxOrder, 0};

inline StringObject* makeString(const std::string& text) {
    auto* s = static_cast<StringObject*>(rt_alloc(sizeof(StringObject) + text.size()));
    s->header = {1, rt_block_free};
    s->length = int64_t(text.size());
    std::memcpy(s->bytes(), text.data(), text.size());
    return s;
}
inline std::string textOf(const StringObject* s) {
    return std::string(s->bytes(), size_t(s->length));
}

inline ObjectHeader* hdr(void* object) {
    return static_cast<ObjectHeader*>(object);
}
inline void release(void* object) {
    rt_release(hdr(object));
}

inline std::vector<int64_t> ints(const ListObject* list) {
    auto* p = reinterpret_cast<const int64_t*>(list->buffer);
    return std::vector<int64_t>(p, p + list->length);
}
inline std::vector<int64_t> boxValues(const ListObject* list) {
    std::vector<int64_t> out;
    for (int64_t i = 0; i < list->length; ++i)
        out.push_back(boxAt(list->buffer + i * 8)->value);
    return out;
}
inline std::vector<std::string> texts(const ListObject* list) {
    std::vector<std::string> out;
    for (int64_t i = 0; i < list->length; ++i)
        out.push_back(textOf(*reinterpret_cast<StringObject* const*>(list->buffer + i * 8)));
    return out;
}

} // namespace testtypes
