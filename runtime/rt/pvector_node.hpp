// The nodes of rt::PVector: a shallow tree of counted objects. Leaves hold up to 32 elements (fewer
// when they are large) inline; interior nodes hold up to kPvBranch children with the running element
// count before each child's end, so that an index finds its leaf in one short scan per level.
//
// Every node begins with an ObjectHeader and is counted with rt_retain/rt_release, so nodes follow
// the runtime's count regimes: a node shared by two trees (an undo copy and the document) has a
// count above 1 and is copied before a change; a node marked shared is counted atomically.
// The interior-node routines do not depend on the element type and live in pvector.cpp.
#pragma once

#include "rt/abi.hpp"

namespace rt::detail {

inline constexpr uint32_t kPvBranch = 32;
// Elements per leaf: 32 small ones; fewer large ones, so that copying a leaf for a change stays cheap.
constexpr uint32_t pvLeafShift(size_t elementSize) {
    return elementSize <= 64 ? 5 : (elementSize <= 128 ? 4 : 3);
}
// 32^12 elements: more than any memory holds.
inline constexpr int kPvMaxDepth = 12;

struct PvNode {
    ObjectHeader header;
    uint16_t height;   // 0 for a leaf
    uint16_t capacity; // leaves: elements it has room for; interior nodes: log2 of a full child's size
    uint32_t count;    // elements of a leaf, children of an interior node
    int64_t lastKey;   // keyed sequences: the key of the last element under the node
};

struct PvInner {
    PvNode node;
    int64_t ends[kPvBranch];     // ends[j]: elements in children 0..j
    int64_t lastKeys[kPvBranch]; // keyed sequences: child j's lastKey
    PvNode* child[kPvBranch];
};

inline PvInner* asInner(PvNode* n) {
    return reinterpret_cast<PvInner*>(n);
}
inline const PvInner* asInner(const PvNode* n) {
    return reinterpret_cast<const PvInner*>(n);
}
inline ObjectHeader* headerOf(PvNode* n) {
    return reinterpret_cast<ObjectHeader*>(n);
}

// The number of elements under a node.
inline int64_t pvSize(const PvNode* n) {
    if (!n) return 0;
    if (n->height == 0) return n->count;
    return asInner(n)->ends[n->count - 1];
}

// The child that holds element i of an interior node; i becomes the index within that child.
// Chunks are mostly full, so the search starts where a full tree would have the element and
// usually reads one cache line of ends[].
inline uint32_t pvChildFor(const PvInner* in, int64_t& i) {
    static_assert(kPvBranch == 32, "the first guess assumes 32-way interior nodes");
    uint64_t guess = static_cast<uint64_t>(i) >> in->node.capacity;
    uint32_t j = guess < in->node.count ? static_cast<uint32_t>(guess) : in->node.count - 1;
    while (j > 0 && in->ends[j - 1] > i)
        --j;
    while (in->ends[j] <= i)
        ++j;
    if (j > 0) i -= in->ends[j - 1];
    return j;
}

// A fresh interior node of the given height with no children (count 1 reference), in a tree whose
// leaves hold 2^leafShift elements.
PvInner* pvInnerNew(uint16_t height, uint32_t leafShift);
// A copy of an interior node that holds its own reference to every child.
PvInner* pvInnerCopy(const PvInner* in);
// Recounts ends[] (and lastKeys[]) from child j on.
void pvInnerRecount(PvInner* in, uint32_t from);
// After child j gained (+1) or lost (-1) one element, or changed in place (0).
inline void pvInnerTouched(PvInner* in, uint32_t j, int64_t delta) {
    if (delta != 0)
        for (uint32_t k = j; k < in->node.count; ++k)
            in->ends[k] += delta;
    in->lastKeys[j] = in->child[j]->lastKey;
    in->node.lastKey = in->lastKeys[in->node.count - 1];
}
// Free routine of interior nodes: releases the children.
void pvInnerFree(ObjectHeader* object);
// Whether a count means "this holder is the only one, and may change the node in place".
inline bool pvUnique(const PvNode* n) {
    return n->header.count == 1;
}

} // namespace rt::detail
