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

#include <tuple>

namespace rt {

template <Storable K, Storable V> class Map {
public:
    using RtHandle = void;

    Map() noexcept = default;
    static Map adopt(MapObject* object) { return Map(object, 0); }


    int64_t size() const { return rt_map_count(obj()); }
    bool empty() const { return size() == 0; }
    bool contains(const K& key) const { return rt_map_contains(obj(), &key); }
    std::optional<V> get(const K& key) const {
        alignas(V) unsigned char out[sizeof(V)];
        if (!rt_map_get(obj(), &key, out)) return std::nullopt;
        return takeFrom<V>(out);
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
