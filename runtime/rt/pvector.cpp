// Interior nodes of the persistent sequence; the element-typed leaf code is in rt/pvector.hpp.
#include "rt/pvector_node.hpp"

#include <cstring>

namespace rt::detail {

PvInner* pvInnerNew(uint16_t height, uint32_t leafShift) {
    auto* in = static_cast<PvInner*>(rt_alloc(sizeof(PvInner)));
    in->node.header = {1, pvInnerFree};
    in->node.height = height;
    in->node.capacity = static_cast<uint16_t>(leafShift + 5 * (height - 1));
    in->node.count = 0;
    in->node.lastKey = 0;
    return in;
}

PvInner* pvInnerCopy(const PvInner* in) {
    auto* copy = static_cast<PvInner*>(rt_alloc(sizeof(PvInner)));
    std::memcpy(static_cast<void*>(copy), in, sizeof(PvInner));
    copy->node.header = {1, pvInnerFree};
    // The children lie apart in memory: fetch all their counts at once, then count them.
    for (uint32_t j = 0; j < in->node.count; ++j)
        __builtin_prefetch(copy->child[j], 1);
    for (uint32_t j = 0; j < in->node.count; ++j)
        rt_retain(headerOf(copy->child[j]));
    return copy;
}

void pvInnerRecount(PvInner* in, uint32_t from) {
    int64_t end = from > 0 ? in->ends[from - 1] : 0;
    for (uint32_t j = from; j < in->node.count; ++j) {
        end += pvSize(in->child[j]);
        in->ends[j] = end;
        in->lastKeys[j] = in->child[j]->lastKey;
    }
    if (in->node.count > 0) in->node.lastKey = in->lastKeys[in->node.count - 1];
}

void pvInnerFree(ObjectHeader* object) {
    auto* in = reinterpret_cast<PvInner*>(object);
    for (uint32_t j = 0; j < in->node.count; ++j)
        rt_release(headerOf(in->child[j]));
    rt_free(in);
}

} // namespace rt::detail
