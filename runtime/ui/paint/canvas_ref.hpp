// ui::Ref<T>: a counted, shared reference to a toolkit object that commands and caches hold without
// looking inside (a laid-out text, a decoded image, a nested command list, an SVG picture).
//
// The object lives in a runtime heap object (ObjectHeader first), so a Ref is one pointer, copying it
// retains and dropping it releases like any runtime handle, and it may sit inside records, lists and
// maps. The object itself may hold anything C++ (library handles, vectors): it is never copied, only
// shared, and it is destroyed with the last reference. Two Refs are equal when they share one object.
//
//     ui::Ref<DecodedImage> image = ui::Ref<DecodedImage>::make(std::move(decoded));
//     ui::Ref<DecodedImage> again = image;          // one more reference, same object
//     double w = image->width;
//
// T may still be incomplete where a Ref<T> member is declared; it must be complete where make() is
// called.
#pragma once

#include "rt/abi.hpp"

#include <cstdint>
#include <functional>
#include <new>
#include <utility>

namespace ui {

namespace detail {
template <class T> struct RefBox {
    rt::ObjectHeader header;
    T value;
};

template <class T> void freeRefBox(rt::ObjectHeader* object) {
    auto* box = reinterpret_cast<RefBox<T>*>(object);
    box->~RefBox<T>();
    rt_free(box);
}
} // namespace detail

template <class T> class Ref {
public:
    using RtHandle = void;

    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}

    template <class... A> static Ref make(A&&... args) {
        void* block = rt_alloc(sizeof(detail::RefBox<T>));
        auto* box = ::new (block) detail::RefBox<T>{{1, &detail::freeRefBox<T>}, T(std::forward<A>(args)...)};
        Ref r;
        r.p_ = &box->header;
        return r;
    }

    Ref(const Ref& o) noexcept : p_(o.p_) { rt_retain(p_); }
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Ref& operator=(const Ref& o) noexcept {
        rt::ObjectHeader* old = p_;
        p_ = o.p_;
        rt_retain(p_);
        rt_release(old);
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            rt::ObjectHeader* old = p_;
            p_ = o.p_;
            o.p_ = nullptr;
            rt_release(old);
        }
        return *this;
    }
    ~Ref() { rt_release(p_); }

    explicit operator bool() const { return p_ != nullptr; }
    T* get() const { return p_ ? &reinterpret_cast<detail::RefBox<T>*>(p_)->value : nullptr; }
    T& operator*() const { return *get(); }
    T* operator->() const { return get(); }
    // The identity of the shared object (null for the empty reference).
    const void* identity() const { return p_; }
    int64_t useCount() const { return p_ ? rt::countOf(p_) : 0; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }
    friend uint64_t hashValue(const Ref& r) {
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(r.p_));
    }

    // The objects behind a Ref belong to the thread that made them; sharing only marks the count.
    void share() { rt_share(p_); }
    void makeImmortal() { rt_make_immortal(p_); }

private:
    rt::ObjectHeader* p_ = nullptr;
};

} // namespace ui
