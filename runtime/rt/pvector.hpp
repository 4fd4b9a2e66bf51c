// rt::PVector<T>: a persistent sequence with structural sharing, as a one-pointer handle.
//
// It behaves like rt::List<T> (value semantics, the same located index errors, the same reading and
// changing calls), but holds its elements in a shallow tree of fixed-size chunks. A copy shares the
// whole tree; the first change through either copy copies only the chunks on the path to the
// changed element (a few kilobytes), so keeping many versions of a large sequence (undo snapshots
// of a drawing) costs memory in proportion to what changed. A chunk held by one sequence only is
// changed in place. Index, insert and erase at any position are O(log n); iteration walks the chunks
// one after the other and costs about what a flat list does.
//
//     rt::PVector<int64_t> xs;
//     for (int64_t i = 0; i < 1000; ++i) xs.push(i);
//     rt::PVector<int64_t> snapshot = xs;   // shares everything
//     xs.set(500, -1);                      // copies one chunk and its parents; snapshot unchanged
//     xs.insert(0, 7); xs.removeAt(10);
//     int64_t sum = 0; for (int64_t x : xs) sum += x;
//     rt::List<int64_t> flat = xs.toList();
//
// As with List, hold no `T&` into the sequence across anything that may copy or change it.
#pragma once

#include "rt/list.hpp"
#include "rt/pvector_node.hpp"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace rt {

// An element type whose elements carry a key that ascends along the sequence declares
// `static int64_t sequenceKey(const T&)`; the sequence then finds a key's position in O(log n)
// (lowerBound). The key of an element must not change while it is in the sequence.
template <class T>
concept SequenceKeyed = requires(const T& v) {
    { T::sequenceKey(v) } -> std::convertible_to<int64_t>;
};

namespace detail {

// Leaves of elements of type T: the node header, then `capacity` elements inline.
template <class T> struct PvLeaf {
    static constexpr size_t kOffset = (sizeof(PvNode) + alignof(T) - 1) / alignof(T) * alignof(T);

    static T* data(PvNode* n) {
        return std::launder(reinterpret_cast<T*>(reinterpret_cast<char*>(n) + kOffset));
    }
    static const T* data(const PvNode* n) {
        return std::launder(reinterpret_cast<const T*>(reinterpret_cast<const char*>(n) + kOffset));
    }
    static PvNode* make(uint32_t capacity) {
        auto* n = static_cast<PvNode*>(rt_alloc(kOffset + sizeof(T) * capacity));
        n->header = {1, &PvLeaf::free};
        n->height = 0;
        n->capacity = static_cast<uint16_t>(capacity);
        n->count = 0;
        n->lastKey = 0;
        return n;
    }
    // Refreshes the leaf's last key after a change.
    static void rekey(PvNode* n) {
        if constexpr (SequenceKeyed<T>)
            n->lastKey = n->count ? T::sequenceKey(data(n)[n->count - 1]) : INT64_MIN;
    }
    static void free(ObjectHeader* object) {
        auto* n = reinterpret_cast<PvNode*>(object);
        if constexpr (!std::is_trivially_destructible_v<T>) {
            T* d = data(n);
            for (uint32_t i = 0; i < n->count; ++i)
                d[i].~T();
        }
        rt_free(n);
    }
    // A copy that owns its own references to what the elements hold.
    static PvNode* copy(const PvNode* n, uint32_t capacity) {
        PvNode* c = make(capacity);
        const T* from = data(n);
        T* to = data(c);
        for (uint32_t i = 0; i < n->count; ++i)
            ::new (static_cast<void*>(to + i)) T(from[i]);
        c->count = n->count;
        c->lastKey = n->lastKey;
        return c;
    }
    // A leaf held by one holder only, moved bytewise into a larger block.
    static PvNode* grow(PvNode* n, uint32_t capacity) {
        if (n->capacity >= capacity) return n;
        PvNode* g = make(capacity);
        std::memcpy(static_cast<void*>(data(g)), static_cast<const void*>(data(n)), sizeof(T) * n->count);
        g->count = n->count;
        g->lastKey = n->lastKey;
        rt_free(n);
        return g;
    }
    // Puts the value's bytes (moved in) at position i of a leaf with room for one more.
    static void place(PvNode* n, uint32_t i, void* bytes) {
        T* d = data(n);
        std::memmove(static_cast<void*>(d + i + 1), static_cast<const void*>(d + i),
                     sizeof(T) * (n->count - i));
        std::memcpy(static_cast<void*>(d + i), bytes, sizeof(T));
        ++n->count;
        rekey(n);
    }
};

} // namespace detail

template <Storable T> class PVector {
    using Node = detail::PvNode;
    using Leaf = detail::PvLeaf<T>;
    static constexpr uint32_t kLeafShift = detail::pvLeafShift(sizeof(T));
    static constexpr uint32_t kLeaf = uint32_t(1) << kLeafShift;

public:
    using RtHandle = void;
    using value_type = T;

    PVector() noexcept = default;
    PVector(std::initializer_list<T> items) {
        for (const T& v : items)
            push(v);
    }
    static PVector fromList(const List<T>& list) {
        return build(list.size(), [&](int64_t i, void* to) { ::new (to) T(list[i]); });
    }
    List<T> toList() const {
        List<T> out = List<T>::withCapacity(size());
        for (const T& v : *this)
            out.push(v);
        return out;
    }

    int64_t size() const { return detail::pvSize(root()); }
    bool empty() const { return root() == nullptr; }

    const T& operator[](Index i) const {
        if (static_cast<uint64_t>(i.value) >= static_cast<uint64_t>(size()))
            detail::raiseIndexAt(i.value, size(), i.location);
        return *locate(i.value);
    }
    const T& at(Index i) const { return (*this)[i]; }
    const T& front(std::source_location loc = std::source_location::current()) const {
        return (*this)[Index(0, loc)];
    }
    const T& back(std::source_location loc = std::source_location::current()) const {
        return (*this)[Index(size() - 1, loc)];
    }
    std::optional<T> get(int64_t i) const {
        if (static_cast<uint64_t>(i) >= static_cast<uint64_t>(size())) return std::nullopt;
        return *locate(i);
    }

    void push(T value) {
        Moved<T> m(std::move(value));
        insertBytes(size(), m.address());
    }
    void insert(Index i, T value) {
        if (static_cast<uint64_t>(i.value) > static_cast<uint64_t>(size()))
            detail::raiseIndexAt(i.value, size(), i.location);
        Moved<T> m(std::move(value));
        insertBytes(i.value, m.address());
    }
    T removeAt(Index i) {
        if (static_cast<uint64_t>(i.value) >= static_cast<uint64_t>(size()))
            detail::raiseIndexAt(i.value, size(), i.location);
        alignas(T) unsigned char out[sizeof(T)];
        eraseBytes(i.value, out);
        return takeFrom<T>(out);
    }
    T pop(std::source_location loc = std::source_location::current()) {
        return removeAt(Index(size() - 1, loc));
    }
    void set(Index i, T value) { mut(i) = std::move(value); }
    template <class F> void update(Index i, F&& change) { change(mut(i)); }
    // The element's address in the now private chunk; valid until the sequence is next copied or changed.
    T& mut(Index i) {
        if (static_cast<uint64_t>(i.value) >= static_cast<uint64_t>(size()))
            detail::raiseIndexAt(i.value, size(), i.location);
        int64_t at = i.value;
        Node* n = uniqueRoot();
        while (n->height) {
            detail::PvInner* in = detail::asInner(n);
            uint32_t j = detail::pvChildFor(in, at);
            n = uniqueChild(in, j);
        }
        return Leaf::data(n)[at];
    }
    void clear() { *this = PVector(); }
    // Kept for the List interface: chunks are allocated as the sequence grows.
    void reserve(int64_t) {}
    void append(const PVector& other) {
        for (const T& v : other)
            push(v);
    }

    bool contains(const T& value) const { return indexOf(value).has_value(); }
    std::optional<int64_t> indexOf(const T& value) const {
        int64_t i = 0;
        for (const T& v : *this) {
            if (v == value) return i;
            ++i;
        }
        return std::nullopt;
    }
    template <class Pred> PVector filter(Pred&& keep) const {
        PVector out;
        for (const T& v : *this)
            if (keep(v)) out.push(v);
        return out;
    }
    // Elements [start, end), clamped to the sequence.
    PVector slice(int64_t start, int64_t end) const {
        int64_t n = size();
        start = start < 0 ? 0 : (start > n ? n : start);
        end = end < start ? start : (end > n ? n : end);
        PVector out;
        int64_t i = 0;
        for (const T& v : *this) {
            if (i >= end) break;
            if (i++ >= start) out.push(v);
        }
        return out;
    }

    // Keyed sequences: the position of the first element whose key is at least `key` (size() when
    // none), in one descent.
    int64_t lowerBound(int64_t key) const requires SequenceKeyed<T> {
        const Node* n = root();
        if (!n) return 0;
        int64_t base = 0, lo = INT64_MIN;
        while (n->height) {
            const detail::PvInner* in = detail::asInner(n);
            uint32_t j = childForKey(in, key, lo);
            if (j > 0) {
                base += in->ends[j - 1];
                lo = in->lastKeys[j - 1];
            }
            n = in->child[j];
        }
        return base + leafLowerBound(n, key, lo);
    }
    // Keyed sequences: the element with exactly this key, or null; valid until the sequence changes.
    const T* findKey(int64_t key) const requires SequenceKeyed<T> {
        const Node* n = root();
        if (!n) return nullptr;
        int64_t lo = INT64_MIN;
        while (n->height) {
            const detail::PvInner* in = detail::asInner(n);
            uint32_t j = childForKey(in, key, lo);
            if (j > 0) lo = in->lastKeys[j - 1];
            n = in->child[j];
        }
        uint32_t at = leafLowerBound(n, key, lo);
        if (at >= n->count || T::sequenceKey(Leaf::data(n)[at]) != key) return nullptr;
        return Leaf::data(n) + at;
    }
    // Keyed sequences: the element with exactly this key in chunks of this sequence's own (copied
    // first when shared), or null (and nothing is copied). Its key must not be changed.
    T* mutKey(int64_t key) requires SequenceKeyed<T> {
        if (!findKey(key)) return nullptr;
        Node* n = uniqueRoot();
        int64_t lo = INT64_MIN;
        while (n->height) {
            detail::PvInner* in = detail::asInner(n);
            uint32_t j = childForKey(in, key, lo);
            if (j > 0) lo = in->lastKeys[j - 1];
            n = uniqueChild(in, j);
        }
        return Leaf::data(n) + leafLowerBound(n, key, lo);
    }

    // Calls f(pointer, count) for each chunk in order: the fastest way through every element.
    template <class F> void forEachChunk(F&& f) const {
        if (root()) chunks(root(), f);
    }

    class iterator {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using reference = const T&;
        using pointer = const T*;
        using iterator_category = std::forward_iterator_tag;

        iterator() = default;
        const T& operator*() const { return *cur_; }
        const T* operator->() const { return cur_; }
        iterator& operator++() {
            if (++cur_ == end_) nextLeaf();
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator& o) const { return cur_ == o.cur_; }

    private:
        friend class PVector;
        explicit iterator(const Node* root) {
            if (root) descend(root);
        }
        void descend(const Node* n) {
            while (n->height) {
                stack_[depth_] = detail::asInner(n);
                at_[depth_] = 0;
                ++depth_;
                n = detail::asInner(n)->child[0];
            }
            cur_ = Leaf::data(n);
            end_ = cur_ + n->count;
            if (cur_ == end_) nextLeaf();
        }
        void nextLeaf() {
            while (depth_ > 0) {
                int d = depth_ - 1;
                if (at_[d] + 1 < stack_[d]->node.count) {
                    ++at_[d];
                    descend(stack_[d]->child[at_[d]]);
                    return;
                }
                --depth_;
            }
            cur_ = end_ = nullptr;
        }
        const detail::PvInner* stack_[detail::kPvMaxDepth];
        uint32_t at_[detail::kPvMaxDepth];
        int depth_ = 0;
        const T* cur_ = nullptr;
        const T* end_ = nullptr;
    };
    iterator begin() const { return iterator(root()); }
    iterator end() const { return iterator(); }

    friend bool operator==(const PVector& a, const PVector& b) {
        if (a.root() == b.root()) return true;
        if (a.size() != b.size()) return false;
        if constexpr (std::equality_comparable<T>) {
            iterator x = a.begin(), y = b.begin();
            for (; x != iterator(); ++x, ++y)
                if (!(*x == *y)) return false;
        }
        return true;
    }

    // Marks every chunk and everything the elements hold shared, before the value goes to another thread.
    void share() {
        if (root()) mark(root(), false);
    }
    void makeImmortal() {
        if (root()) mark(root(), true);
    }

    // Whether two sequences hold the very same chunk at element i (for tests of sharing).
    bool sharesChunkWith(const PVector& other, int64_t i) const {
        return leafOf(i) != nullptr && leafOf(i) == other.leafOf(i);
    }
    // The root node, for tests and the debugger.
    const Node* raw() const { return root(); }

private:
    using Ref = detail::Ref<Node, &detail::noObject<Node>>;

    Node* root() const { return root_; }
    Node*& rootSlot() { return *root_.slot(); }

    const Node* leafOf(int64_t i) const {
        if (static_cast<uint64_t>(i) >= static_cast<uint64_t>(size())) return nullptr;
        const Node* n = root();
        while (n->height) {
            const detail::PvInner* in = detail::asInner(n);
            n = in->child[detail::pvChildFor(in, i)];
        }
        return n;
    }
    const T* locate(int64_t i) const {
        const Node* n = root();
        while (n->height) {
            const detail::PvInner* in = detail::asInner(n);
            n = in->child[detail::pvChildFor(in, i)];
        }
        return Leaf::data(n) + i;
    }

    // The first child whose last key is at least `key` (the last child when none is). Keys are
    // usually spread evenly, so below the root the search starts where they would put it (between
    // `below`, the key before the node, and the node's last key) and reads one line of keys instead
    // of the several a binary search walks through.
    static uint32_t childForKey(const detail::PvInner* in, int64_t key, int64_t below) {
        uint32_t count = in->node.count;
        int64_t hi = in->node.lastKey;
        if (key >= hi) return count - 1;
        if (below != INT64_MIN && key > below) {
            double f = (static_cast<double>(key) - static_cast<double>(below)) /
                       (static_cast<double>(hi) - static_cast<double>(below)) * count;
            uint32_t j = f < 1.0 ? 0 : static_cast<uint32_t>(f) - 1;
            if (j >= count) j = count - 1;
            while (j > 0 && in->lastKeys[j - 1] >= key)
                --j;
            while (in->lastKeys[j] < key)
                ++j;
            return j;
        }
        uint32_t lo = 0, top = count - 1;
        while (lo < top) {
            uint32_t mid = (lo + top) / 2;
            if (in->lastKeys[mid] < key)
                lo = mid + 1;
            else
                top = mid;
        }
        return lo;
    }
    // The first position in a leaf whose key is at least `key`. Keys are usually spread evenly, so the
    // search starts where they would put it (between `below`, the key before the leaf when known, and
    // the leaf's last key) and reads one or two elements.
    static uint32_t leafLowerBound(const Node* n, int64_t key, int64_t below) {
        const T* d = Leaf::data(n);
        uint32_t count = n->count;
        int64_t hi = n->lastKey;
        if (count == 0 || key > hi) return count;
        uint32_t at;
        if (below != INT64_MIN && key > below) {
            double f = (static_cast<double>(key) - static_cast<double>(below)) /
                       (static_cast<double>(hi) - static_cast<double>(below)) * count;
            at = f < 1.0 ? 0 : static_cast<uint32_t>(f) - 1;
            if (at >= count) at = count - 1;
        } else {
            uint32_t lo = 0, top = count;
            while (lo < top) {
                uint32_t mid = (lo + top) / 2;
                if (T::sequenceKey(d[mid]) < key)
                    lo = mid + 1;
                else
                    top = mid;
            }
            return lo;
        }
        while (at > 0 && T::sequenceKey(d[at - 1]) >= key)
            --at;
        while (at < count && T::sequenceKey(d[at]) < key)
            ++at;
        return at;
    }

    static Node* copyNode(const Node* n) {
        if (n->height == 0) return Leaf::copy(n, n->capacity);
        return &detail::pvInnerCopy(detail::asInner(n))->node;
    }
    // Makes the node in the slot one that only this holder has, copying it when others share it.
    static Node* makeUnique(Node*& slot) {
        if (!detail::pvUnique(slot)) {
            Node* c = copyNode(slot);
            rt_release(detail::headerOf(slot));
            slot = c;
        }
        return slot;
    }
    Node* uniqueRoot() { return makeUnique(rootSlot()); }
    static Node* uniqueChild(detail::PvInner* in, uint32_t j) { return makeUnique(in->child[j]); }

    // ---- insert ----

    void insertBytes(int64_t i, void* bytes) {
        if (!root()) {
            rootSlot() = Leaf::make(kLeaf < 4 ? kLeaf : 4);
        } else {
            uniqueRoot();
        }
        Node* sibling = insertIn(rootSlot(), i, bytes);
        if (sibling) {
            detail::PvInner* top = detail::pvInnerNew(static_cast<uint16_t>(root()->height + 1), kLeafShift);
            top->child[0] = rootSlot();
            top->child[1] = sibling;
            top->node.count = 2;
            detail::pvInnerRecount(top, 0);
            rootSlot() = &top->node;
        }
    }

    // Inserts at position i of the (private) node in the slot; returns a new right sibling when the
    // node had to split.
    static Node* insertIn(Node*& slot, int64_t i, void* bytes) {
        Node* n = slot;
        if (n->height == 0) {
            uint32_t at = static_cast<uint32_t>(i);
            if (n->count < n->capacity) {
                Leaf::place(n, at, bytes);
                return nullptr;
            }
            if (n->capacity < kLeaf) {
                uint32_t grown = n->capacity * 2 < kLeaf ? n->capacity * 2 : kLeaf;
                slot = n = Leaf::grow(n, grown);
                Leaf::place(n, at, bytes);
                return nullptr;
            }
            Node* right = Leaf::make(kLeaf);
            if (at == n->count) { // appending: the left chunk stays full
                Leaf::place(right, 0, bytes);
                return right;
            }
            uint32_t half = kLeaf / 2;
            std::memcpy(static_cast<void*>(Leaf::data(right)), static_cast<const void*>(Leaf::data(n) + half),
                        sizeof(T) * (n->count - half));
            right->count = n->count - half;
            n->count = half;
            Leaf::rekey(n);
            Leaf::rekey(right);
            if (at <= half)
                Leaf::place(n, at, bytes);
            else
                Leaf::place(right, at - half, bytes);
            return right;
        }
        detail::PvInner* in = detail::asInner(n);
        uint32_t j;
        if (i >= in->ends[in->node.count - 1]) {
            j = in->node.count - 1;
            i -= j > 0 ? in->ends[j - 1] : 0;
        } else {
            j = detail::pvChildFor(in, i);
        }
        uniqueChild(in, j);
        Node* sibling = insertIn(in->child[j], i, bytes);
        if (!sibling) {
            detail::pvInnerTouched(in, j, 1);
            return nullptr;
        }
        uint32_t count = in->node.count;
        if (count < detail::kPvBranch) {
            for (uint32_t k = count; k > j + 1; --k)
                in->child[k] = in->child[k - 1];
            in->child[j + 1] = sibling;
            in->node.count = count + 1;
            detail::pvInnerRecount(in, j);
            return nullptr;
        }
        detail::PvInner* right = detail::pvInnerNew(in->node.height, kLeafShift);
        if (j + 1 == count) { // appending: the left node stays full
            right->child[0] = sibling;
            right->node.count = 1;
        } else {
            Node* all[detail::kPvBranch + 1];
            for (uint32_t k = 0, o = 0; k < count; ++k) {
                all[o++] = in->child[k];
                if (k == j) all[o++] = sibling;
            }
            uint32_t left = (count + 1) / 2;
            for (uint32_t k = 0; k < left; ++k)
                in->child[k] = all[k];
            for (uint32_t k = left; k <= count; ++k)
                right->child[k - left] = all[k];
            in->node.count = left;
            right->node.count = count + 1 - left;
        }
        detail::pvInnerRecount(in, 0);
        detail::pvInnerRecount(right, 0);
        return &right->node;
    }

    // ---- erase ----

    void eraseBytes(int64_t i, void* out) {
        uniqueRoot();
        eraseIn(root(), i, out);
        // A root with one child gives way to the child; an empty sequence holds no node.
        for (;;) {
            Node* r = root();
            if (r->count == 0) {
                rt_release(detail::headerOf(r));
                rootSlot() = nullptr;
                return;
            }
            if (r->height == 0 || r->count > 1) return;
            Node* only = detail::asInner(r)->child[0];
            rt_retain(detail::headerOf(only));
            rt_release(detail::headerOf(r));
            rootSlot() = only;
        }
    }

    static void eraseIn(Node* n, int64_t i, void* out) {
        if (n->height == 0) {
            T* d = Leaf::data(n);
            std::memcpy(out, static_cast<const void*>(d + i), sizeof(T));
            std::memmove(static_cast<void*>(d + i), static_cast<const void*>(d + i + 1),
                         sizeof(T) * (n->count - i - 1));
            --n->count;
            Leaf::rekey(n);
            return;
        }
        detail::PvInner* in = detail::asInner(n);
        uint32_t j = detail::pvChildFor(in, i);
        eraseIn(uniqueChild(in, j), i, out);
        detail::pvInnerTouched(in, j, -1);
        rebalance(in, j);
    }

    static uint32_t capacityOf(const Node* n) { return n->height == 0 ? kLeaf : detail::kPvBranch; }

    // Keeps chunks at least a quarter full after an erase, by merging child j with a neighbour or
    // sharing the neighbour's elements with it; an empty child goes.
    static void rebalance(detail::PvInner* in, uint32_t j) {
        Node* c = in->child[j];
        uint32_t cap = capacityOf(c);
        if (c->count >= cap / 4) return;
        if (in->node.count == 1) {
            if (c->count == 0) {
                rt_release(detail::headerOf(c));
                in->node.count = 0;
            }
            return;
        }
        uint32_t l = j > 0 ? j - 1 : j;
        uint32_t r = l + 1;
        Node* a = uniqueChild(in, l);
        Node* b = uniqueChild(in, r);
        if (a->height == 0) {
            in->child[l] = a = Leaf::grow(a, kLeaf);
            in->child[r] = b = Leaf::grow(b, kLeaf);
        }
        uint32_t total = a->count + b->count;
        if (total <= cap) {
            moveFront(b, a, b->count);
            rt_release(detail::headerOf(b));
            for (uint32_t k = r; k + 1 < in->node.count; ++k)
                in->child[k] = in->child[k + 1];
            --in->node.count;
        } else {
            uint32_t want = total / 2;
            if (a->count < want)
                moveFront(b, a, want - a->count);
            else if (a->count > want)
                moveBack(a, b, a->count - want);
        }
        detail::pvInnerRecount(in, l);
    }

    // Moves the first k elements (or children) of `from` to the end of `to`.
    static void moveFront(Node* from, Node* to, uint32_t k) {
        if (from->height == 0) {
            T* f = Leaf::data(from);
            std::memcpy(static_cast<void*>(Leaf::data(to) + to->count), static_cast<const void*>(f),
                        sizeof(T) * k);
            std::memmove(static_cast<void*>(f), static_cast<const void*>(f + k),
                         sizeof(T) * (from->count - k));
        } else {
            detail::PvInner* f = detail::asInner(from);
            detail::PvInner* t = detail::asInner(to);
            for (uint32_t x = 0; x < k; ++x)
                t->child[t->node.count + x] = f->child[x];
            for (uint32_t x = k; x < f->node.count; ++x)
                f->child[x - k] = f->child[x];
        }
        from->count -= k;
        to->count += k;
        if (from->height == 0) {
            Leaf::rekey(from);
            Leaf::rekey(to);
        } else {
            detail::pvInnerRecount(detail::asInner(from), 0);
            detail::pvInnerRecount(detail::asInner(to), 0);
        }
    }
    // Moves the last k elements (or children) of `from` to the front of `to`.
    static void moveBack(Node* from, Node* to, uint32_t k) {
        if (from->height == 0) {
            T* t = Leaf::data(to);
            std::memmove(static_cast<void*>(t + k), static_cast<const void*>(t), sizeof(T) * to->count);
            std::memcpy(static_cast<void*>(t), static_cast<const void*>(Leaf::data(from) + from->count - k),
                        sizeof(T) * k);
        } else {
            detail::PvInner* f = detail::asInner(from);
            detail::PvInner* t = detail::asInner(to);
            for (uint32_t x = t->node.count; x > 0; --x)
                t->child[x - 1 + k] = t->child[x - 1];
            for (uint32_t x = 0; x < k; ++x)
                t->child[x] = f->child[f->node.count - k + x];
        }
        from->count -= k;
        to->count += k;
        if (from->height == 0) {
            Leaf::rekey(from);
            Leaf::rekey(to);
        } else {
            detail::pvInnerRecount(detail::asInner(from), 0);
            detail::pvInnerRecount(detail::asInner(to), 0);
        }
    }

    // ---- bulk build, walks ----

    // A sequence of n elements, each constructed in place by make(index, address).
    template <class Make> static PVector build(int64_t n, Make&& make) {
        PVector out;
        if (n <= 0) return out;
        std::vector<Node*> level;
        for (int64_t start = 0; start < n; start += kLeaf) {
            int64_t k = n - start < kLeaf ? n - start : kLeaf;
            Node* leaf = Leaf::make(n < kLeaf ? static_cast<uint32_t>(k < 4 ? 4 : k) : kLeaf);
            for (int64_t x = 0; x < k; ++x) {
                make(start + x, static_cast<void*>(Leaf::data(leaf) + x));
                leaf->count = static_cast<uint32_t>(x + 1);
            }
            Leaf::rekey(leaf);
            level.push_back(leaf);
        }
        uint16_t height = 0;
        while (level.size() > 1) {
            ++height;
            std::vector<Node*> up;
            for (size_t start = 0; start < level.size(); start += detail::kPvBranch) {
                detail::PvInner* in = detail::pvInnerNew(height, kLeafShift);
                size_t k =
                    level.size() - start < detail::kPvBranch ? level.size() - start : detail::kPvBranch;
                for (size_t x = 0; x < k; ++x)
                    in->child[x] = level[start + x];
                in->node.count = static_cast<uint32_t>(k);
                detail::pvInnerRecount(in, 0);
                up.push_back(&in->node);
            }
            level = std::move(up);
        }
        out.rootSlot() = level[0];
        return out;
    }

    template <class F> static void chunks(const Node* n, F& f) {
        if (n->height == 0) {
            f(Leaf::data(n), static_cast<int64_t>(n->count));
            return;
        }
        const detail::PvInner* in = detail::asInner(n);
        for (uint32_t j = 0; j < in->node.count; ++j)
            chunks(in->child[j], f);
    }

    // Marks a node and what it holds shared (or immortal); a node already so was marked with all it holds.
    static void mark(Node* n, bool immortal) {
        int64_t count = n->header.count;
        if (count < 0 || count >= kSharedBit) return;
        if (immortal)
            rt_make_immortal(detail::headerOf(n));
        else
            rt_share(detail::headerOf(n));
        if (n->height == 0) {
            if constexpr (!std::is_trivially_copyable_v<T>) {
                T* d = Leaf::data(n);
                for (uint32_t i = 0; i < n->count; ++i) {
                    if (immortal)
                        detail::immortalDeep(d[i]);
                    else
                        detail::shareDeep(d[i]);
                }
            }
            return;
        }
        detail::PvInner* in = detail::asInner(n);
        for (uint32_t j = 0; j < in->node.count; ++j)
            mark(in->child[j], immortal);
    }

    Ref root_;
};

} // namespace rt
