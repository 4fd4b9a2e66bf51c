// rt::Map<K, V> and rt::Set<K>: the runtime's insertion-ordered hash map and set as one-pointer handles.
//
// Value semantics with copy-on-write like List. Iteration follows first insertion; replacing a value
// keeps the key's place; removing and setting again moves it to the end. Integer and enum keys hash by
// their bits and Str keys by their bytes; record keys need `uint64_t hashValue(const K&)` and ==.
//
//     rt::Map<rt::Str, int64_t> ages;
//     ages.set("ann"_s, 31);
//     if (auto a = ages.get("ann"_s)) use(*a);
//     for (auto [name, age] : ages) { ... }      // insertion order
//     rt::Set<int64_t> seen; seen.insert(4); bool has = seen.contains(4);
#pragma once

#include "rt/list.hpp"
#include "rt/ref.hpp"

#include <cstring>
#include <tuple>

namespace rt {

template <Storable K, Storable V> class Map {
    // Integer, enum and Str keys are looked up inline, without a call into the runtime.
    static constexpr bool kInlineKeys =
        detail::keyKindOf<K>() == kKeyKindInt || detail::keyKindOf<K>() == kKeyKindString;

public:
    using RtHandle = void;

    Map() noexcept = default;
    static Map adopt(MapObject* object) { return Map(object, 0); }


    int64_t size() const { return rt_map_count(obj()); }
    bool empty() const { return size() == 0; }
    bool contains(const K& key) const {
        if constexpr (kInlineKeys) return find(key) != nullptr;
        else return rt_map_contains(obj(), &key);
    }
    std::optional<V> get(const K& key) const {
        if constexpr (kInlineKeys) {
            if (const V* v = find(key)) return *v;
            return std::nullopt;
        } else {
            alignas(V) unsigned char out[sizeof(V)];
            if (!rt_map_get(obj(), &key, out)) return std::nullopt;
            return takeFrom<V>(out);
        }
    }
    // The value's address, or null; valid until the map is next changed or released. Integer, enum
    // and Str keys are looked up here, inline, the same way the runtime's own look-up does.
    const V* find(const K& key) const
        requires(kInlineKeys)
    {
        const MapTable* t = obj()->table;
        if (t->slots.length == 0) return nullptr;
        uint64_t h = keyHash(key);
        const int32_t* slots = reinterpret_cast<const int32_t*>(t->slots.data);
        const K* keys = reinterpret_cast<const K*>(t->keys.data);
        // While nothing was removed every entry is live, and the flags need not be read.
        bool anyRemoved = t->liveCount != t->live.length;
        uint64_t mask = uint64_t(t->slots.length) - 1;
        for (uint64_t i = h & mask;; i = (i + 1) & mask) {
            int32_t p = slots[i];
            if (p < 0) return nullptr;
            // The value lies in another column: fetch it while the key is compared, so the two
            // reads overlap (a look-up of a present key reads both).
            __builtin_prefetch(reinterpret_cast<const V*>(t->values.data) + p);
            if constexpr (detail::keyKindOf<K>() == kKeyKindInt) {
                // Equal integer keys have equal hashes: the key alone decides.
                if (std::memcmp(static_cast<const void*>(&keys[p]), &key, sizeof(K)) != 0) continue;
                if (anyRemoved && !t->live.data[p]) continue;
            } else {
                // A removed entry's key was released: its flag is read before the key.
                if (reinterpret_cast<const uint64_t*>(t->hashes.data)[p] != h) continue;
                if (anyRemoved && !t->live.data[p]) continue;
                if (!(keys[p] == key)) continue;
            }
            return reinterpret_cast<const V*>(t->values.data) + p;
        }
    }
    V getOr(const K& key, V fallback) const {
        auto v = get(key);
        return v ? std::move(*v) : std::move(fallback);
    }
    void set(K key, V value) {
        Moved<K> k(std::move(key));
        Moved<V> v(std::move(value));
        rt_map_set(slot(), k.address(), v.address());
    }
    std::optional<V> remove(const K& key) {
        if (!p_) return std::nullopt;
        alignas(V) unsigned char out[sizeof(V)];
        if (!rt_map_remove(p_.slot(), &key, out)) return std::nullopt;
        return takeFrom<V>(out);
    }
    // The value's address in the now private map, or null; valid until the map is next copied or changed.
    V* mut(const K& key) { return static_cast<V*>(rt_map_at_mut(slot(), &key)); }
    template <class F> bool update(const K& key, F&& change) {
        V* v = mut(key);
        if (!v) return false;
        change(*v);
        return true;
    }
    List<K> keys() const { return List<K>::adopt(rt_map_keys(obj())); }
    List<V> values() const { return List<V>::adopt(rt_map_values(obj())); }

    friend bool operator==(const Map& a, const Map& b) { return a.obj() == b.obj() || rt_map_eq(a.obj(), b.obj()); }

    // Live entries in insertion order, as (key, value) pairs of const references.
    class iterator {
    public:
        iterator(const MapTable* t, int64_t i) : t_(t), i_(i) { skip(); }
        std::pair<const K&, const V&> operator*() const {
            return {*reinterpret_cast<const K*>(t_->keys.data + i_ * sizeof(K)),
                    *reinterpret_cast<const V*>(t_->values.data + i_ * sizeof(V))};
        }
        iterator& operator++() {
            ++i_;
            skip();
            return *this;
        }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

    private:
        void skip() {
            while (t_ && i_ < t_->live.length && t_->live.data[i_] == 0) ++i_;
        }
        const MapTable* t_;
        int64_t i_;
    };
    iterator begin() const { return iterator(obj()->table, 0); }
    iterator end() const { return iterator(obj()->table, obj()->table ? obj()->table->live.length : 0); }

    void share() { rt_map_share(slotObj(), detail::deepShareRoutine<K>(), detail::deepShareRoutine<V>()); }
    void makeImmortal() {
        rt_map_make_immortal(slotObj(), detail::deepImmortalRoutine<K>(), detail::deepImmortalRoutine<V>());
    }
    MapObject* raw() const { return obj(); }

private:
    // The map's final hash of a key (integer bits or string bytes, then the mix).
    static uint64_t keyHash(const K& key) {
        uint64_t h;
        if constexpr (detail::keyKindOf<K>() == kKeyKindInt) {
            std::memcpy(&h, &key, sizeof h);
        } else {
            const StringObject* s = *reinterpret_cast<const StringObject* const*>(&key);
            h = rt_map_string_hash(s ? s->bytes() : nullptr, s ? s->length : 0);
        }
        h *= 0x9e3779b97f4a7c15ull;
        return h ^ (h >> 29);
    }
    Map(MapObject* object, int) : p_(object) {}
    // A default or moved-from handle holds null: reads see one immortal empty map per type, and the
    // first change makes a map of its own.
    static MapObject* emptyMap() {
        static MapObject* const empty = [] {
            MapObject* m = rt_map_new(type_info<K>(), type_info<V>());
            rt_make_immortal(reinterpret_cast<ObjectHeader*>(m));
            return m;
        }();
        return empty;
    }
    MapObject* obj() const { return p_ ? p_ : emptyMap(); }
    MapObject* slotObj() { return *slot(); }
    MapObject** slot() {
        if (!p_) p_ = Handle(rt_map_new(type_info<K>(), type_info<V>()));
        return p_.slot();
    }
    using Handle = detail::Ref<MapObject, &detail::noObject<MapObject>>;
    Handle p_;
};

template <Storable K> class Set {
public:
    using RtHandle = void;

    Set() = default;
    Set(std::initializer_list<K> items) {
        for (const K& k : items) insert(k);
    }
    static Set fromList(const List<K>& list) {
        Set s;
        s.m_ = Map<K, int64_t>::adopt(rt_set_from_list(list.raw(), type_info<int64_t>()));
        return s;
    }

    int64_t size() const { return m_.size(); }
    bool empty() const { return m_.empty(); }
    bool contains(const K& key) const { return m_.contains(key); }
    void insert(K key) { m_.set(std::move(key), 1); }
    bool remove(const K& key) { return m_.remove(key).has_value(); }
    List<K> toList() const { return m_.keys(); }
    friend Set operator|(const Set& a, const Set& b) {
        Set s;
        s.m_ = Map<K, int64_t>::adopt(rt_set_union(a.m_.raw(), b.m_.raw()));
        return s;
    }
    friend bool operator==(const Set& a, const Set& b) { return a.m_ == b.m_; }

    class iterator {
    public:
        explicit iterator(typename Map<K, int64_t>::iterator it) : it_(it) {}
        const K& operator*() const { return (*it_).first; }
        iterator& operator++() {
            ++it_;
            return *this;
        }
        bool operator==(const iterator& o) const { return it_ == o.it_; }

    private:
        typename Map<K, int64_t>::iterator it_;
    };
    iterator begin() const { return iterator(m_.begin()); }
    iterator end() const { return iterator(m_.end()); }

    void share() { m_.share(); }
    void makeImmortal() { m_.makeImmortal(); }
    MapObject* raw() const { return m_.raw(); }

private:
    Map<K, int64_t> m_;
};

} // namespace rt
