// rt::Box<T>: one record kept out of line behind a one-pointer handle, with value semantics.
//
// Copying a Box shares the record; the first change through a handle whose record is also held
// elsewhere copies it first. An empty box holds no record. Use it to keep a large, rarely changed
// record out of a value that is copied often (an entity in a list, a payload in a variant).
//
//     rt::Box<HatchData> hatch(HatchData{...});
//     double scale = hatch.get().scale;          // read
//     hatch.mut().scale = 2.0;                   // copies first when shared
#pragma once

#include "rt/error.hpp"
#include "rt/list.hpp"
#include "rt/ref.hpp"

#include <new>
#include <source_location>

namespace rt {

template <Storable T> class Box {
public:
    using RtHandle = void;

    Box() noexcept = default;
    explicit Box(T value) : p_(rt_record_new(type_info<T>())) {
        ::new (static_cast<void*>(p_->fields())) T(std::move(value));
    }

    bool has() const { return static_cast<RecordObject*>(p_) != nullptr; }
    const T& get(std::source_location loc = std::source_location::current()) const {
        if (!p_) raise("an empty box is read", loc);
        return *ptr();
    }
    // The record in a box of this handle's own; valid until the box is next copied or changed.
    T& mut(std::source_location loc = std::source_location::current()) {
        if (!p_) raise("an empty box is changed", loc);
        if (!isUnique(&p_->header)) *this = Box(T(*ptr()));
        return *ptr();
    }
    void reset() { *this = Box(); }

    friend bool operator==(const Box& a, const Box& b) { return rt_record_eq(a.p_, b.p_); }

    void share() {
        if (!p_ || !plain()) return;
        rt_share(header());
        detail::shareDeep(*ptr());
    }
    void makeImmortal() {
        if (!p_ || !plain()) return;
        rt_make_immortal(header());
        detail::immortalDeep(*ptr());
    }
    // Whether another holder shares the record (a change would copy it).
    bool shared() const { return p_ && !isUnique(&p_->header); }
    RecordObject* raw() const { return p_; }

private:
    // Neither shared nor immortal: its fields were not visited yet.
    bool plain() const {
        int64_t count = countOf(&p_->header);
        return count >= 0 && count < kSharedBit;
    }
    T* ptr() const { return std::launder(reinterpret_cast<T*>(p_->fields())); }
    ObjectHeader* header() const { return reinterpret_cast<ObjectHeader*>(static_cast<RecordObject*>(p_)); }
    detail::Ref<RecordObject, &detail::noObject<RecordObject>> p_;
};

} // namespace rt
