// The entity list: a keyed persistent sequence of entities and a persistent handle index.
//
// Each entity carries a place key that ascends along the list: appends take the last key plus a
// wide gap, an insertion takes the middle of its neighbours' keys, and when no key is left between
// two neighbours every key is given out afresh. The index maps a handle to the place key of its
// first entity, so a handle's position is one index look-up and one descent of the sequence.
// Repeated handles are the caller's business and rare; only while there are some does removing an
// entity look further along the list for the next entity of its handle.
#include "core/entity_list.hpp"

#include <atomic>

namespace zed::core {

namespace {

constexpr int64_t kGap = int64_t(1) << 24;

// Key epochs are unique across every list of the process, so two lists that gave out their keys
// apart never look alike to a structure that kept one of their epochs.
std::atomic<int64_t> nextEpoch{1};

int64_t freshEpoch() {
    return nextEpoch.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

EntityList::EntityList(std::initializer_list<Entity> items) {
    for (const Entity& e : items)
        push(e);
}

EntityList::EntityList(const rt::List<Entity>& items) {
    int64_t stamp = 0;
    slots_ = rt::PVector<EntitySlot>::fromList(items.map([&](const Entity& e) {
        stamp += kGap;
        return EntitySlot{stamp, e};
    }));
    epoch_ = freshEpoch();
    reindex();
}

rt::List<Entity> EntityList::toList() const {
    rt::List<Entity> out = rt::List<Entity>::withCapacity(size());
    for (const Entity& e : *this)
        out.push(e);
    return out;
}

std::optional<Entity> EntityList::get(int64_t i) const {
    if (static_cast<uint64_t>(i) >= static_cast<uint64_t>(size())) return std::nullopt;
    return slots_[i].entity;
}

void EntityList::push(Entity entity) {
    if (empty()) epoch_ = freshEpoch(); // keys start again from the first
    int64_t last = empty() ? 0 : slots_[size() - 1].stamp;
    if (last > INT64_MAX - kGap) {
        renumber();
        last = empty() ? 0 : slots_[size() - 1].stamp;
    }
    Handle h = entity.handle;
    slots_.push(EntitySlot{last + kGap, std::move(entity)});
    indexAdded(h, last + kGap);
}

int64_t EntityList::stampBefore(int64_t at) {
    int64_t lo = at > 0 ? slots_[at - 1].stamp : 0;
    int64_t hi = slots_[at].stamp;
    if (hi - lo < 2) {
        renumber();
        lo = at > 0 ? slots_[at - 1].stamp : 0;
        hi = slots_[at].stamp;
    }
    return lo + (hi - lo) / 2;
}

void EntityList::insert(rt::Index i, Entity entity) {
    if (static_cast<uint64_t>(i.value) > static_cast<uint64_t>(size()))
        rt::detail::raiseIndexAt(i.value, size(), i.location);
    if (i.value == size()) {
        push(std::move(entity));
        return;
    }
    int64_t stamp = stampBefore(i.value);
    Handle h = entity.handle;
    slots_.insert(i.value, EntitySlot{stamp, std::move(entity)});
    indexAdded(h, stamp);
}

Entity EntityList::removeAt(rt::Index i) {
    EntitySlot gone = slots_.removeAt(i);
    indexRemoved(gone.entity.handle, gone.stamp, i.value);
    return std::move(gone.entity);
}

void EntityList::set(rt::Index i, Entity entity) {
    EntitySlot& slot = slots_.mut(i);
    Handle before = slot.entity.handle;
    slot.entity = std::move(entity);
    if (slot.entity.handle != before) handleChanged(i.value, before);
}

std::optional<int64_t> EntityList::indexOfHandle(Handle handle) const {
    const int64_t* stamp = first_.find(handle);
    if (!stamp) return std::nullopt;
    return slots_.lowerBound(*stamp);
}

const Entity* EntityList::findHandle(Handle handle) const {
    const int64_t* stamp = first_.find(handle);
    if (!stamp) return nullptr;
    return &slots_.findKey(*stamp)->entity;
}

bool EntityList::replaceHandle(Entity entity) {
    const int64_t* stamp = first_.find(entity.handle);
    if (!stamp) return false;
    // The handle stays, so the index does too.
    slots_.mutKey(*stamp)->entity = std::move(entity);
    return true;
}

int64_t EntityList::removeHandles(const rt::Set<Handle>& handles) {
    if (handles.empty() || empty()) return 0;
    // A few handles among many: remove them one by one through the index. Many, or repeated
    // handles: one pass that keeps the others in order.
    if (repeats_ == 0 && handles.size() * 16 < size()) {
        int64_t removed = 0;
        for (Handle h : handles) {
            if (auto at = indexOfHandle(h)) {
                removeAt(*at);
                ++removed;
            }
        }
        return removed;
    }
    int64_t removed = 0;
    rt::PVector<EntitySlot> kept;
    for (const EntitySlot& s : slots_) {
        if (handles.contains(s.entity.handle))
            ++removed;
        else
            kept.push(s);
    }
    if (removed > 0) {
        slots_ = std::move(kept);
        reindex();
    }
    return removed;
}

bool operator==(const EntityList& a, const EntityList& b) {
    if (a.slots_.raw() == b.slots_.raw()) return true;
    if (a.size() != b.size()) return false;
    auto x = a.begin(), y = b.begin();
    for (; x != a.end(); ++x, ++y)
        if (!(*x == *y)) return false;
    return true;
}

// ---- the index ----

void EntityList::indexAdded(Handle handle, int64_t stamp) {
    if (const int64_t* first = first_.find(handle)) {
        ++repeats_;
        if (stamp < *first) first_.set(handle, stamp);
        return;
    }
    first_.set(handle, stamp);
}

// The entity (handle, stamp) left the list from position `from`.
void EntityList::indexRemoved(Handle handle, int64_t stamp, int64_t from) {
    const int64_t* first = first_.find(handle);
    if (!first) return;
    if (*first != stamp) { // a repeat went; the first stays
        --repeats_;
        return;
    }
    if (repeats_ > 0) {
        for (int64_t i = from; i < size(); ++i) {
            const EntitySlot& s = slots_[i];
            if (s.entity.handle == handle) {
                --repeats_;
                first_.set(handle, s.stamp);
                return;
            }
        }
    }
    first_.remove(handle);
}

void EntityList::handleChanged(int64_t at, Handle before) {
    const EntitySlot& s = slots_[at];
    int64_t stamp = s.stamp;
    Handle now = s.entity.handle;
    // Look for another entity of the old handle from the front: the changed one no longer has it.
    const int64_t* first = first_.find(before);
    if (first && *first == stamp) {
        first_.remove(before);
        if (repeats_ > 0) {
            for (int64_t i = 0; i < size(); ++i) {
                if (slots_[i].entity.handle == before) {
                    --repeats_;
                    first_.set(before, slots_[i].stamp);
                    break;
                }
            }
        }
    } else if (first) {
        --repeats_;
    }
    indexAdded(now, stamp);
}

void EntityList::reindex() {
    first_.clear();
    repeats_ = 0;
    for (const EntitySlot& s : slots_) {
        if (first_.contains(s.entity.handle))
            ++repeats_;
        else
            first_.set(s.entity.handle, s.stamp);
    }
}

void EntityList::renumber() {
    int64_t stamp = 0;
    rt::PVector<EntitySlot> fresh;
    for (const EntitySlot& s : slots_) {
        stamp += kGap;
        fresh.push(EntitySlot{stamp, s.entity});
    }
    slots_ = std::move(fresh);
    epoch_ = freshEpoch();
    reindex();
}

} // namespace zed::core
