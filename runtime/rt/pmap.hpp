// rt::PMap<K, V>: a persistent hash map (a hash array mapped trie) as a one-pointer handle.
//
// Look-ups, sets and removals cost O(log32 n) and never scan. A copy shares the whole trie; a change
// through either copy copies only the nodes on the path to the key (a handful of small blocks), so an
// undo snapshot of a large index costs memory in proportion to the change. Nodes held by one map
// only are changed in place. Iteration order follows the hashes, not insertion: use rt::Map where the
// order matters. Integer and enum keys index the trie by their bits and Str keys by a hash of their
// bytes, inline; record
// keys need `uint64_t hashValue(const K&)` and ==.
//
//     rt::PMap<int64_t, int64_t> byHandle;
//     byHandle.set(0x2A, 7);
//     rt::PMap<int64_t, int64_t> before = byHandle;   // shares the trie
//     byHandle.remove(0x2A);                          // before still holds 0x2A
//     if (const int64_t* at = before.find(0x2A)) use(*at);
#pragma once

#include "rt/list.hpp"

#include <cstring>

namespace rt {

namespace detail {

struct PmNode {
    ObjectHeader header;
    uint32_t dataMap;   // which of the 32 branches hold an entry here
    uint32_t nodeMap;   // which hold a child node
    uint32_t nEntries;  // entries stored here (a collision node has no maps, only entries)
    uint32_t nChildren; // child nodes stored here
    int64_t size;       // entries in the whole subtree
};

// Hashes past this shift have no bits left: keys with equal hashes share a collision node.
inline constexpr uint32_t kPmMaxShift = 65;

// Set bits of a 32-bit map, inline: the generic target has no population-count instruction and
// std::popcount would call into the support library on every level of every look-up.
inline uint32_t pmBits(uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0fu;
    return (x * 0x01010101u) >> 24;
}

inline uint64_t pmFinalMix(uint64_t h) {
    h *= 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 29);
}

} // namespace detail

template <Storable K, Storable V> class PMap {
    using Node = detail::PmNode;
    struct Entry {
        K key;
        V value;
    };
    static constexpr size_t kEntries = (sizeof(Node) + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);

public:
    using RtHandle = void;

    PMap() noexcept = default;

    int64_t size() const { return root() ? root()->size : 0; }
    bool empty() const { return size() == 0; }

    // The value's address, or null; valid until the map is next changed or released.
    const V* find(const K& key) const {
        const Node* n = root();
        if (!n) return nullptr;
        uint64_t h = hashKey(key);
        for (uint32_t shift = 0;; shift += 5) {
            if (shift >= detail::kPmMaxShift) {
                for (uint32_t k = 0; k < n->nEntries; ++k)
                    if (entries(n)[k].key == key) return &entries(n)[k].value;
                return nullptr;
            }
            uint32_t bit = uint32_t(1) << ((h >> shift) & 31);
            if (n->dataMap & bit) {
                const Entry& e = entries(n)[detail::pmBits(n->dataMap & (bit - 1))];
                return e.key == key ? &e.value : nullptr;
            }
            if (!(n->nodeMap & bit)) return nullptr;
            n = children(n)[detail::pmBits(n->nodeMap & (bit - 1))];
        }
    }
    bool contains(const K& key) const { return find(key) != nullptr; }
    std::optional<V> get(const K& key) const {
        if (const V* v = find(key)) return *v;
        return std::nullopt;
    }
    V getOr(const K& key, V fallback) const {
        if (const V* v = find(key)) return *v;
        return fallback;
    }

    void set(K key, V value) {
        uint64_t h = hashKey(key);
        alignas(Entry) unsigned char bytes[sizeof(Entry)];
        ::new (static_cast<void*>(bytes)) Entry{std::move(key), std::move(value)};
        Node*& r = rootSlot();
        if (!r) {
            r = make(0, 0, 0, 0);
            Node* g = insertEntry(r, 0, bytes, uint32_t(1) << (h & 31));
            r = g;
            return;
        }
        bool added = false;
        r = setIn(r, 0, h, bytes, added);
    }
    std::optional<V> remove(const K& key) {
        if (!find(key)) return std::nullopt; // an absent key copies nothing
        alignas(V) unsigned char out[sizeof(V)];
        Node*& r = rootSlot();
        r = removeIn(r, 0, hashKey(key), key, out);
        if (r->size == 0) {
            rt_release(&r->header);
            r = nullptr;
        }
        return takeFrom<V>(out);
    }
    // The value's address in nodes of this map's own (copied first when shared), or null.
    V* mut(const K& key) {
        if (!find(key)) return nullptr;
        uint64_t h = hashKey(key);
        Node* n = makeUnique(rootSlot());
        for (uint32_t shift = 0;; shift += 5) {
            if (shift >= detail::kPmMaxShift) {
                for (uint32_t k = 0;; ++k)
                    if (entries(n)[k].key == key) return &entries(n)[k].value;
            }
            uint32_t bit = uint32_t(1) << ((h >> shift) & 31);
            if (n->dataMap & bit) return &entries(n)[detail::pmBits(n->dataMap & (bit - 1))].value;
            n = makeUnique(children(n)[detail::pmBits(n->nodeMap & (bit - 1))]);
        }
    }
    template <class F> bool update(const K& key, F&& change) {
        V* v = mut(key);
        if (!v) return false;
        change(*v);
        return true;
    }
    void clear() { *this = PMap(); }

    // Calls f(key, value) for every entry, in hash order.
    template <class F> void forEach(F&& f) const {
        if (root()) walk(root(), f);
    }
    List<K> keys() const {
        List<K> out = List<K>::withCapacity(size());
        forEach([&](const K& k, const V&) { out.push(k); });
        return out;
    }

    friend bool operator==(const PMap& a, const PMap& b) {
        if (a.root() == b.root()) return true;
        if (a.size() != b.size()) return false;
        bool same = true;
        a.forEach([&](const K& k, const V& v) {
            if (!same) return;
            const V* w = b.find(k);
            if (!w)
                same = false;
            else if constexpr (std::equality_comparable<V>)
                same = (*w == v);
        });
        return same;
    }

    void share() {
        if (root()) mark(root(), false);
    }
    void makeImmortal() {
        if (root()) mark(root(), true);
    }
    const Node* raw() const { return root(); }

private:
    using Ref = detail::Ref<Node, &detail::noObject<Node>>;
    Node* root() const { return root_; }
    Node*& rootSlot() { return *root_.slot(); }

    static uint64_t hashKey(const K& key) {
        if constexpr (detail::keyKindOf<K>() == kKeyKindInt) {
            // Integer keys index the trie by their own bits, low five first: the handles and ids that
            // these maps mostly hold are given out one after another, so they fill nodes evenly, a
            // look-up reads one node per five bits, and neighbouring keys share their last node.
            // Distinct keys never collide.
            uint64_t bits;
            std::memcpy(&bits, &key, sizeof bits);
            return bits;
        } else if constexpr (detail::keyKindOf<K>() == kKeyKindString) {
            const StringObject* s = *reinterpret_cast<const StringObject* const*>(&key);
            return detail::pmFinalMix(rt_map_string_hash(s ? s->bytes() : nullptr, s ? s->length : 0));
        } else {
            return detail::pmFinalMix(detail::hashOf(key));
        }
    }

    static Entry* entries(Node* n) {
        return std::launder(reinterpret_cast<Entry*>(reinterpret_cast<char*>(n) + kEntries));
    }
    static const Entry* entries(const Node* n) {
        return std::launder(reinterpret_cast<const Entry*>(reinterpret_cast<const char*>(n) + kEntries));
    }
    static size_t childOffset(uint32_t nEntries) { return (kEntries + sizeof(Entry) * nEntries + 7) / 8 * 8; }
    static Node** children(Node* n) {
        return reinterpret_cast<Node**>(reinterpret_cast<char*>(n) + childOffset(n->nEntries));
    }
    static Node* const* children(const Node* n) {
        return reinterpret_cast<Node* const*>(reinterpret_cast<const char*>(n) + childOffset(n->nEntries));
    }

    static Node* make(uint32_t dataMap, uint32_t nodeMap, uint32_t nEntries, uint32_t nChildren) {
        auto* n = static_cast<Node*>(rt_alloc(childOffset(nEntries) + sizeof(Node*) * nChildren));
        n->header = {1, &PMap::freeNode};
        n->dataMap = dataMap;
        n->nodeMap = nodeMap;
        n->nEntries = nEntries;
        n->nChildren = nChildren;
        n->size = 0;
        return n;
    }
    static void freeNode(ObjectHeader* object) {
        Node* n = reinterpret_cast<Node*>(object);
        Entry* e = entries(n);
        for (uint32_t k = 0; k < n->nEntries; ++k)
            e[k].~Entry();
        Node** c = children(n);
        for (uint32_t k = 0; k < n->nChildren; ++k)
            rt_release(&c[k]->header);
        rt_free(n);
    }
    static Node* copy(const Node* n) {
        Node* c = make(n->dataMap, n->nodeMap, n->nEntries, n->nChildren);
        c->size = n->size;
        for (uint32_t k = 0; k < n->nEntries; ++k)
            ::new (static_cast<void*>(entries(c) + k)) Entry(entries(n)[k]);
        // The children lie apart in memory: fetch all their counts at once, then count them.
        for (uint32_t k = 0; k < n->nChildren; ++k)
            __builtin_prefetch(children(n)[k], 1);
        for (uint32_t k = 0; k < n->nChildren; ++k) {
            children(c)[k] = children(n)[k];
            rt_retain(&children(c)[k]->header);
        }
        return c;
    }
    static Node* makeUnique(Node*& slot) {
        if (slot->header.count != 1) {
            Node* c = copy(slot);
            rt_release(&slot->header);
            slot = c;
        }
        return slot;
    }

    // Reshapes a private node into a new block: entry `at` removed (its bytes already taken) or an
    // entry inserted there, a child removed or inserted at `childAt`. The old block is freed without
    // tearing anything down: everything in it moved.
    static Node* reshape(Node* n, uint32_t dataMap, uint32_t nodeMap, int entryAt, const void* entryBytes,
                         bool insertEntryHere, int childAt, Node* child, bool insertChildHere) {
        uint32_t ne = n->nEntries, nc = n->nChildren;
        uint32_t nne = entryAt < 0 ? ne : (insertEntryHere ? ne + 1 : ne - 1);
        uint32_t nnc = childAt < 0 ? nc : (insertChildHere ? nc + 1 : nc - 1);
        Node* g = make(dataMap, nodeMap, nne, nnc);
        g->size = n->size;
        auto* from = reinterpret_cast<unsigned char*>(entries(n));
        auto* to = reinterpret_cast<unsigned char*>(entries(g));
        if (entryAt < 0) {
            std::memcpy(to, from, sizeof(Entry) * ne);
        } else if (insertEntryHere) {
            std::memcpy(to, from, sizeof(Entry) * entryAt);
            std::memcpy(to + sizeof(Entry) * entryAt, entryBytes, sizeof(Entry));
            std::memcpy(to + sizeof(Entry) * (entryAt + 1), from + sizeof(Entry) * entryAt,
                        sizeof(Entry) * (ne - entryAt));
        } else {
            std::memcpy(to, from, sizeof(Entry) * entryAt);
            std::memcpy(to + sizeof(Entry) * entryAt, from + sizeof(Entry) * (entryAt + 1),
                        sizeof(Entry) * (ne - entryAt - 1));
        }
        Node** cf = children(n);
        Node** ct = children(g);
        if (childAt < 0) {
            for (uint32_t k = 0; k < nc; ++k)
                ct[k] = cf[k];
        } else if (insertChildHere) {
            for (uint32_t k = 0, o = 0; k <= nc; ++k) {
                if (k == uint32_t(childAt)) ct[o++] = child;
                if (k < nc) ct[o++] = cf[k];
            }
        } else {
            for (uint32_t k = 0, o = 0; k < nc; ++k)
                if (k != uint32_t(childAt)) ct[o++] = cf[k];
        }
        rt_free(n);
        return g;
    }

    static Node* insertEntry(Node* n, uint32_t at, const void* bytes, uint32_t bit) {
        Node* g = reshape(n, n->dataMap | bit, n->nodeMap, int(at), bytes, true, -1, nullptr, false);
        g->size += 1;
        return g;
    }

    // A node below `shift` holding two entries whose hashes agree above it.
    static Node* pair(uint32_t shift, const void* a, uint64_t ha, const void* b, uint64_t hb) {
        if (shift >= detail::kPmMaxShift) {
            Node* n = make(0, 0, 2, 0);
            std::memcpy(static_cast<void*>(entries(n)), a, sizeof(Entry));
            std::memcpy(static_cast<void*>(entries(n) + 1), b, sizeof(Entry));
            n->size = 2;
            return n;
        }
        uint32_t ia = (ha >> shift) & 31, ib = (hb >> shift) & 31;
        if (ia == ib) {
            Node* n = make(0, uint32_t(1) << ia, 0, 1);
            children(n)[0] = pair(shift + 5, a, ha, b, hb);
            n->size = 2;
            return n;
        }
        Node* n = make((uint32_t(1) << ia) | (uint32_t(1) << ib), 0, 2, 0);
        const void* first = ia < ib ? a : b;
        const void* second = ia < ib ? b : a;
        std::memcpy(static_cast<void*>(entries(n)), first, sizeof(Entry));
        std::memcpy(static_cast<void*>(entries(n) + 1), second, sizeof(Entry));
        n->size = 2;
        return n;
    }

    // Sets the entry (moved in from `bytes`) in the subtree owned by the caller; returns its new root.
    static Node* setIn(Node* n, uint32_t shift, uint64_t h, void* bytes, bool& added) {
        Node* slot = n;
        n = makeUnique(slot);
        Entry& given = *std::launder(reinterpret_cast<Entry*>(bytes));
        if (shift >= detail::kPmMaxShift) {
            for (uint32_t k = 0; k < n->nEntries; ++k) {
                if (entries(n)[k].key == given.key) {
                    entries(n)[k].value = std::move(given.value);
                    given.~Entry();
                    return n;
                }
            }
            added = true;
            Node* g = reshape(n, 0, 0, int(n->nEntries), bytes, true, -1, nullptr, false);
            g->size += 1;
            return g;
        }
        uint32_t bit = uint32_t(1) << ((h >> shift) & 31);
        if (n->nodeMap & bit) {
            Node*& child = children(n)[detail::pmBits(n->nodeMap & (bit - 1))];
            child = setIn(child, shift + 5, h, bytes, added);
            if (added) n->size += 1;
            return n;
        }
        uint32_t at = detail::pmBits(n->dataMap & (bit - 1));
        if (n->dataMap & bit) {
            Entry& e = entries(n)[at];
            if (e.key == given.key) {
                e.value = std::move(given.value);
                given.~Entry();
                return n;
            }
            // Two keys meet in this branch: both move down into a new child.
            alignas(Entry) unsigned char old[sizeof(Entry)];
            std::memcpy(old, static_cast<const void*>(&e), sizeof(Entry));
            Node* child = pair(shift + 5, old, hashKey(e.key), bytes, h);
            added = true;
            Node* g = reshape(n, n->dataMap & ~bit, n->nodeMap | bit, int(at), nullptr, false,
                              detail::pmBits(n->nodeMap & (bit - 1)), child, true);
            g->size += 1;
            return g;
        }
        added = true;
        return insertEntry(n, at, bytes, bit);
    }

    // Removes the key, present in the subtree owned by the caller, moving its value to `out`;
    // returns the subtree's new root. A child left with a single entry gives it back to its parent.
    static Node* removeIn(Node* n, uint32_t shift, uint64_t h, const K& key, void* out) {
        Node* slot = n;
        n = makeUnique(slot);
        if (shift >= detail::kPmMaxShift) {
            uint32_t k = 0;
            while (!(entries(n)[k].key == key))
                ++k;
            takeEntry(entries(n)[k], out);
            Node* g = reshape(n, 0, 0, int(k), nullptr, false, -1, nullptr, false);
            g->size -= 1;
            return g;
        }
        uint32_t bit = uint32_t(1) << ((h >> shift) & 31);
        if (n->dataMap & bit) {
            uint32_t at = detail::pmBits(n->dataMap & (bit - 1));
            takeEntry(entries(n)[at], out);
            Node* g = reshape(n, n->dataMap & ~bit, n->nodeMap, int(at), nullptr, false, -1, nullptr, false);
            g->size -= 1;
            return g;
        }
        uint32_t ci = detail::pmBits(n->nodeMap & (bit - 1));
        Node* child = removeIn(children(n)[ci], shift + 5, h, key, out);
        n->size -= 1;
        if (child->nChildren == 0 && child->nEntries == 1) {
            // Bring the last entry of the child up here.
            alignas(Entry) unsigned char moved[sizeof(Entry)];
            std::memcpy(moved, static_cast<const void*>(entries(child)), sizeof(Entry));
            rt_free(child);
            uint32_t at = detail::pmBits(n->dataMap & (bit - 1));
            return reshape(n, n->dataMap | bit, n->nodeMap & ~bit, int(at), moved, true, int(ci), nullptr,
                           false);
        }
        children(n)[ci] = child;
        return n;
    }
    static void takeEntry(Entry& e, void* out) {
        ::new (out) V(std::move(e.value));
        e.~Entry();
    }

    template <class F> static void walk(const Node* n, F& f) {
        for (uint32_t k = 0; k < n->nEntries; ++k)
            f(entries(n)[k].key, entries(n)[k].value);
        for (uint32_t k = 0; k < n->nChildren; ++k)
            walk(children(n)[k], f);
    }

    static void mark(Node* n, bool immortal) {
        int64_t count = n->header.count;
        if (count < 0 || count >= kSharedBit) return;
        if (immortal)
            rt_make_immortal(&n->header);
        else
            rt_share(&n->header);
        if constexpr (!std::is_trivially_copyable_v<Entry>) {
            for (uint32_t k = 0; k < n->nEntries; ++k) {
                Entry& e = entries(n)[k];
                if (immortal) {
                    detail::immortalDeep(e.key);
                    detail::immortalDeep(e.value);
                } else {
                    detail::shareDeep(e.key);
                    detail::shareDeep(e.value);
                }
            }
        }
        for (uint32_t k = 0; k < n->nChildren; ++k)
            mark(children(n)[k], immortal);
    }

    Ref root_;
};

} // namespace rt
