// rt::Fn<R(A...)>: a closure as a one-pointer handle to a boxed closure object.
//
// The lambda's captures become the environment record; capture by value only, and capture only
// storable values (handles, numbers, records of those), never references or pointers to state that
// may move. Copying an Fn copies a reference.
//
//     int64_t step = 2;
//     rt::Fn<int64_t(int64_t)> addStep = [step](int64_t x) { return x + step; };
//     int64_t five = addStep(3);
//
// Runtime entry points that take "an invoke routine and a context" get fn.invoker() and fn.raw().
#pragma once

#include "rt/ref.hpp"
#include "rt/value.hpp"

#include <source_location>

namespace rt {

namespace detail {
[[noreturn]] void raiseEmptyClosure(const std::source_location& location);
}

template <class Sig> class Fn;

template <class R, class... A> class Fn<R(A...)> {
public:
    using RtHandle = void;
    using Code = R (*)(RecordObject* env, A... args);

    Fn() noexcept = default;
    Fn(std::nullptr_t) noexcept {}
    template <class L>
        requires(!std::is_same_v<std::remove_cvref_t<L>, Fn> && std::is_invocable_r_v<R, const L&, A...>)
    Fn(L&& lambda) {
        using Env = std::remove_cvref_t<L>;
        static_assert(std::is_copy_constructible_v<Env>, "closures capture by value");
        RecordObject* env = rt_record_new(type_info_unchecked<Env>());
        ::new (static_cast<void*>(env->fields())) Env(std::forward<L>(lambda));
        p_ = Handle(rt_record_new(&rt_closure_type_info));
        auto* f = reinterpret_cast<ClosureFields*>(p_->fields());
        f->code = reinterpret_cast<void*>(static_cast<Code>(&call<Env>));
        f->env = env;
    }
    static Fn adopt(RecordObject* closure) {
        Fn f;
        f.p_ = Handle(closure);
        return f;
    }


    explicit operator bool() const { return static_cast<RecordObject*>(p_) != nullptr; }

    R operator()(A... args) const {
        if (!p_) detail::raiseEmptyClosure(std::source_location::current());
        auto* f = reinterpret_cast<const ClosureFields*>(p_->fields());
        return reinterpret_cast<Code>(f->code)(f->env, static_cast<A>(args)...);
    }

    // The runtime's way to call a boxed closure: invoke(context, args...) with the closure as context.
    static R invoke(void* context, A... args) {
        auto* f = reinterpret_cast<const ClosureFields*>(static_cast<RecordObject*>(context)->fields());
        return reinterpret_cast<Code>(f->code)(f->env, static_cast<A>(args)...);
    }
    using Invoker = R (*)(void*, A...);
    static Invoker invoker() { return &invoke; }

    // Two closures are equal only when they are the same object.
    friend bool operator==(const Fn& a, const Fn& b) { return a.p_ == b.p_; }

    void share() {
        if (!p_) return;
        rt_share(header());
        rt_share(reinterpret_cast<ObjectHeader*>(reinterpret_cast<ClosureFields*>(p_->fields())->env));
    }
    void makeImmortal() {
        if (!p_) return;
        rt_make_immortal(header());
        rt_make_immortal(reinterpret_cast<ObjectHeader*>(reinterpret_cast<ClosureFields*>(p_->fields())->env));
    }
    RecordObject* raw() const { return p_; }
    // Gives up the reference (+1) to the caller, for entry points that take over a closure.
    RecordObject* release() { return p_.take(); }

private:
    template <class Env> static R call(RecordObject* env, A... args) {
        return (*reinterpret_cast<const Env*>(env->fields()))(static_cast<A>(args)...);
    }
    ObjectHeader* header() const { return reinterpret_cast<ObjectHeader*>(static_cast<RecordObject*>(p_)); }
    using Handle = detail::Ref<RecordObject, &detail::noObject<RecordObject>>;
    Handle p_;
};

} // namespace rt
