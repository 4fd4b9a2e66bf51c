// core::EntityList: the entities of one space (model space, a layout's paper space, a block) in
// their order, as a persistent sequence with a handle index kept in step.
//
// It reads like a list of entities (size, [i], iteration in order, push, insert, set, update,
// removeAt) and is a value: a copy kept for undo shares every chunk and index node that a later
// change does not touch, so a snapshot after a one-entity change costs a few kilobytes. Finding,
// replacing and removing an entity by handle cost O(log n) and never scan. Two entities may share a
// handle (the caller answers for uniqueness); the handle then names the first of them.
//
//     core::EntityList list;
//     list.push(line);                                   // line.handle == 300
//     core::EntityList before = list;                    // shares everything
//     if (auto at = list.indexOfHandle(300)) list.set(*at, moved);
//     list.removeHandles(rt::Set<core::Handle>{300});    // `before` still holds the line
#pragma once

#include "core/entity_types.hpp"
#include "rt/pmap.hpp"
#include "rt/pvector.hpp"

#include <initializer_list>
#include <optional>

namespace zed::core {

// One entity with its place key; keys ascend along the list and say where a handle's entity is.
struct EntitySlot {
    int64_t stamp = 0;
    Entity entity;
    static int64_t sequenceKey(const EntitySlot& s) { return s.stamp; }
    bool operator==(const EntitySlot&) const = default;
};

class EntityList {
public:
    using RtHandle = void;
    using value_type = Entity;

    EntityList() = default;
    EntityList(std::initializer_list<Entity> items);
    // From a flat list, in its order.
    EntityList(const rt::List<Entity>& items);
    rt::List<Entity> toList() const;

    int64_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    const Entity& operator[](rt::Index i) const { return slots_[i].entity; }
    const Entity& at(rt::Index i) const { return slots_[i].entity; }
    const Entity& front(std::source_location loc = std::source_location::current()) const {
        return slots_.front(loc).entity;
    }
    const Entity& back(std::source_location loc = std::source_location::current()) const {
        return slots_.back(loc).entity;
    }
    std::optional<Entity> get(int64_t i) const;

    void push(Entity entity);
    void insert(rt::Index i, Entity entity);
    Entity removeAt(rt::Index i);
    Entity pop(std::source_location loc = std::source_location::current()) {
        return removeAt(rt::Index(size() - 1, loc));
    }
    void set(rt::Index i, Entity entity);
    // Changes the entity at i in place (in a chunk of this list's own); a changed handle is indexed.
    template <class F> void update(rt::Index i, F&& change) {
        Entity& e = slots_.mut(i).entity;
        Handle before = e.handle;
        change(e);
        if (e.handle != before) handleChanged(i.value, before);
    }
    void clear() { *this = EntityList(); }
    // Kept for the List interface: chunks are allocated as the list grows.
    void reserve(int64_t) {}

    // f applied to every entity, in order, as a flat list.
    template <class F> auto map(F&& f) const {
        using R = std::remove_cvref_t<decltype(f(std::declval<const Entity&>()))>;
        rt::List<R> out = rt::List<R>::withCapacity(size());
        for (const Entity& e : *this)
            out.push(f(e));
        return out;
    }

    // ---- by handle ----
    // Position of the first entity with the handle.
    std::optional<int64_t> indexOfHandle(Handle handle) const;
    // The first entity with the handle, or null; valid until the list is next changed.
    const Entity* findHandle(Handle handle) const;
    // Overwrites the first entity with the entity's handle; false when none has it.
    bool replaceHandle(Entity entity);
    // Removes every entity whose handle is in the set; returns how many went. An unchanged list is
    // kept as it is.
    int64_t removeHandles(const rt::Set<Handle>& handles);

    // ---- place keys ----
    // Every entity carries a place key that ascends along the list. A key stays with its entity while
    // other entities come and go, so a structure that sorts by draw order (the spatial index) can file
    // keys instead of positions and need not renumber after a deletion. Keys are given out afresh only
    // when the list is built from a flat list, when it starts again from empty, or when an insertion
    // finds no key left between two neighbours; each such time the list takes a new key epoch.
    // The place key of the first entity with the handle.
    std::optional<int64_t> placeKeyOfHandle(Handle handle) const {
        if (const int64_t* stamp = first_.find(handle)) return *stamp;
        return std::nullopt;
    }
    // The position of the first entity whose key is at least `key` (size() when none): an entity's
    // position from its key, in one descent.
    int64_t positionOfPlaceKey(int64_t key) const { return slots_.lowerBound(key); }
    // A key above every key in the list.
    int64_t placeKeyEnd() const { return empty() ? 1 : slots_.back().stamp + 1; }
    // Changes whenever the keys were given out afresh; copies share it.
    int64_t placeKeyEpoch() const { return epoch_; }
    // f(placeKey, entity) for every entity, in order.
    template <class F> void forEachWithPlaceKey(F&& f) const {
        for (const EntitySlot& s : slots_)
            f(s.stamp, s.entity);
    }

    class iterator {
    public:
        using value_type = Entity;
        using difference_type = std::ptrdiff_t;
        using reference = const Entity&;
        using pointer = const Entity*;
        using iterator_category = std::forward_iterator_tag;
        iterator() = default;
        explicit iterator(rt::PVector<EntitySlot>::iterator it) : it_(it) {}
        const Entity& operator*() const { return it_->entity; }
        const Entity* operator->() const { return &it_->entity; }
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
        rt::PVector<EntitySlot>::iterator it_;
    };
    iterator begin() const { return iterator(slots_.begin()); }
    iterator end() const { return iterator(slots_.end()); }

    // The same entities in the same order (place keys and index play no part).
    friend bool operator==(const EntityList& a, const EntityList& b);

    void share() {
        slots_.share();
        first_.share();
    }
    void makeImmortal() {
        slots_.makeImmortal();
        first_.makeImmortal();
    }
    // The sequence's root, for tests of sharing: two lists with the same root are one value.
    const void* raw() const { return slots_.raw(); }

private:
    void indexAdded(Handle handle, int64_t stamp);
    void indexRemoved(Handle handle, int64_t stamp, int64_t from);
    void handleChanged(int64_t at, Handle before);
    void reindex();
    void renumber();
    int64_t stampBefore(int64_t at);

    rt::PVector<EntitySlot> slots_;
    rt::PMap<Handle, int64_t> first_; // handle -> place key of its first entity
    int64_t repeats_ = 0;             // entities whose handle an earlier entity has too
    int64_t epoch_ = 0;               // see placeKeyEpoch
};

} // namespace zed::core
