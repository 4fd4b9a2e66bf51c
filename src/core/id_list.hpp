// core::IdList<T>: one list of civil objects of the site (records with an `id` field) in their order,
// as a persistent sequence with an id index kept in step.
//
// It reads like a list (size, [i], iteration in order, push, insert, set, update, removeAt) and is a
// value: a copy kept for undo shares every chunk and index node a later change does not touch.
// Finding an object by id costs O(log n) and never scans. Two objects may share an id (a damaged
// file); the id then names the first of them, as a search from the front would.
//
//     core::IdList<core::Surface> surfaces;
//     surfaces.push(core::Surface{7, "EG"_s});
//     if (auto at = surfaces.indexOfId(7)) surfaces.update(*at, [](core::Surface& s) { s.stamp = 3; });
#pragma once

#include "rt/pmap.hpp"
#include "rt/pvector.hpp"

#include <initializer_list>
#include <optional>

namespace zed::core {

// One object with its place key; keys ascend along the list and say where an id's object is.
template <class T> struct IdSlot {
    int64_t place = 0;
    T object;
    static int64_t sequenceKey(const IdSlot& s) { return s.place; }
    bool operator==(const IdSlot&) const = default;
};

template <class T> class IdList {
    static constexpr int64_t kGap = int64_t(1) << 24;
    using Slot = IdSlot<T>;

public:
    using RtHandle = void;
    using value_type = T;

    IdList() = default;
    IdList(std::initializer_list<T> items) {
        for (const T& v : items)
            push(v);
    }
    IdList(const rt::List<T>& items) {
        for (const T& v : items)
            push(v);
    }
    rt::List<T> toList() const {
        rt::List<T> out = rt::List<T>::withCapacity(size());
        for (const T& v : *this)
            out.push(v);
        return out;
    }

    int64_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    const T& operator[](rt::Index i) const { return slots_[i].object; }
    const T& at(rt::Index i) const { return slots_[i].object; }
    std::optional<T> get(int64_t i) const {
        if (static_cast<uint64_t>(i) >= static_cast<uint64_t>(size())) return std::nullopt;
        return slots_[i].object;
    }

    void push(T object) {
        int64_t last = empty() ? 0 : slots_[size() - 1].place;
        if (last > INT64_MAX - kGap) {
            renumber();
            last = empty() ? 0 : slots_[size() - 1].place;
        }
        int64_t id = object.id;
        slots_.push(Slot{last + kGap, std::move(object)});
        indexAdded(id, last + kGap);
    }
    void insert(rt::Index i, T object) {
        if (static_cast<uint64_t>(i.value) > static_cast<uint64_t>(size()))
            rt::detail::raiseIndexAt(i.value, size(), i.location);
        if (i.value == size()) {
            push(std::move(object));
            return;
        }
        int64_t lo = i.value > 0 ? slots_[i.value - 1].place : 0;
        int64_t hi = slots_[i.value].place;
        if (hi - lo < 2) {
            renumber();
            lo = i.value > 0 ? slots_[i.value - 1].place : 0;
            hi = slots_[i.value].place;
        }
        int64_t place = lo + (hi - lo) / 2;
        int64_t id = object.id;
        slots_.insert(i.value, Slot{place, std::move(object)});
        indexAdded(id, place);
    }
    T removeAt(rt::Index i) {
        Slot gone = slots_.removeAt(i);
        indexRemoved(gone.object.id, gone.place, i.value);
        return std::move(gone.object);
    }
    void set(rt::Index i, T object) {
        update(i, [&](T& o) { o = std::move(object); });
    }
    // Changes the object at i in place (in a chunk of this list's own); a changed id is indexed.
    template <class F> void update(rt::Index i, F&& change) {
        T& o = slots_.mut(i).object;
        int64_t before = o.id;
        change(o);
        if (o.id != before) idChanged(i.value, before);
    }
    void clear() { *this = IdList(); }
    void reserve(int64_t) {}

    // Position of the first object with the id.
    std::optional<int64_t> indexOfId(int64_t id) const {
        const int64_t* place = first_.find(id);
        if (!place) return std::nullopt;
        return slots_.lowerBound(*place);
    }
    // The first object with the id, or null; valid until the list is next changed.
    const T* findId(int64_t id) const {
        const int64_t* place = first_.find(id);
        return place ? &slots_.findKey(*place)->object : nullptr;
    }

    class iterator {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using reference = const T&;
        using pointer = const T*;
        using iterator_category = std::forward_iterator_tag;
        iterator() = default;
        explicit iterator(typename rt::PVector<Slot>::iterator it) : it_(it) {}
        const T& operator*() const { return it_->object; }
        const T* operator->() const { return &it_->object; }
        iterator& operator++() {
            ++it_;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++it_;
            return old;
        }
        bool operator==(const iterator& o) const { return it_ == o.it_; }

    private:
        typename rt::PVector<Slot>::iterator it_;
    };
    iterator begin() const { return iterator(slots_.begin()); }
    iterator end() const { return iterator(slots_.end()); }

    // The same objects in the same order (place keys and index play no part).
    friend bool operator==(const IdList& a, const IdList& b) {
        if (a.slots_.raw() == b.slots_.raw()) return true;
        if (a.size() != b.size()) return false;
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
            if (!(*x == *y)) return false;
        return true;
    }

    void share() {
        slots_.share();
        first_.share();
    }
    void makeImmortal() {
        slots_.makeImmortal();
        first_.makeImmortal();
    }
    const void* raw() const { return slots_.raw(); }

private:
    void indexAdded(int64_t id, int64_t place) {
        if (const int64_t* first = first_.find(id)) {
            ++repeats_;
            if (place < *first) first_.set(id, place);
            return;
        }
        first_.set(id, place);
    }
    // The object (id, place) left the list from position `from`.
    void indexRemoved(int64_t id, int64_t place, int64_t from) {
        const int64_t* first = first_.find(id);
        if (!first) return;
        if (*first != place) {
            --repeats_;
            return;
        }
        if (repeats_ > 0) {
            for (int64_t i = from; i < size(); ++i) {
                if (slots_[i].object.id == id) {
                    --repeats_;
                    first_.set(id, slots_[i].place);
                    return;
                }
            }
        }
        first_.remove(id);
    }
    void idChanged(int64_t at, int64_t before) {
        int64_t place = slots_[at].place;
        const int64_t* first = first_.find(before);
        if (first && *first == place) {
            first_.remove(before);
            if (repeats_ > 0) {
                for (int64_t i = 0; i < size(); ++i) {
                    if (slots_[i].object.id == before) {
                        --repeats_;
                        first_.set(before, slots_[i].place);
                        break;
                    }
                }
            }
        } else if (first) {
            --repeats_;
        }
        indexAdded(slots_[at].object.id, place);
    }
    // Gives every object a fresh place key when none is left between two neighbours.
    void renumber() {
        int64_t place = 0;
        rt::PVector<Slot> fresh;
        for (const Slot& s : slots_) {
            place += kGap;
            fresh.push(Slot{place, s.object});
        }
        slots_ = std::move(fresh);
        first_.clear();
        repeats_ = 0;
        for (const Slot& s : slots_) {
            if (first_.contains(s.object.id))
                ++repeats_;
            else
                first_.set(s.object.id, s.place);
        }
    }

    rt::PVector<Slot> slots_;
    rt::PMap<int64_t, int64_t> first_; // id -> place key of its first object
    int64_t repeats_ = 0;              // objects whose id an earlier object has too
};

} // namespace zed::core
