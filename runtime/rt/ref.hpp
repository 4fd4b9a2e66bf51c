// The counted pointer inside every runtime handle: copying retains, destroying releases, moving
// steals and leaves the handle's empty value behind. Handles (Str, Bytes, List, Map, Fn, Box) hold
// one Ref and get their copy, move, assignment and destruction from it.
#pragma once

#include "rt/abi.hpp"

namespace rt::detail {

template <class Obj, Obj* (*Empty)()> class Ref {
public:
    Ref() noexcept : p_(Empty()) {}
    // Adopts a +1 reference (or a constant that is never counted).
    explicit Ref(Obj* adopted) noexcept : p_(adopted) {}
    Ref(const Ref& o) noexcept : p_(o.p_) { rt_retain(header(p_)); }
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = Empty(); }
    Ref& operator=(const Ref& o) noexcept {
        Obj* old = p_;
        p_ = o.p_;
        rt_retain(header(p_));
        rt_release(header(old));
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            Obj* old = p_;
            p_ = o.p_;
            o.p_ = Empty();
            rt_release(header(old));
        }
        return *this;
    }
    ~Ref() { rt_release(header(p_)); }

    operator Obj*() const { return p_; }
    Obj* operator->() const { return p_; }
    // The variable itself, for entry points that change a container in place.
    Obj** slot() { return &p_; }
    // Gives up the reference to the caller and leaves the empty value.
    Obj* take() {
        Obj* p = p_;
        p_ = Empty();
        return p;
    }

private:
    static ObjectHeader* header(Obj* p) { return reinterpret_cast<ObjectHeader*>(p); }
    Obj* p_;
};

template <class Obj> constexpr Obj* noObject() { return nullptr; }

} // namespace rt::detail
