// rt::Fn<R(A...)>: a closure as a one-pointer handle to a boxed closure object.
//
// A closure's environment is the record of its captures, and only storable values (handles,
// numbers, enums, optionals and records of those) may go into it, because the environment is counted,
// copied and handed to other threads like any record. So captures are named explicitly, before a
// body that captures nothing itself, and each is checked at compile time:
//
//     rt::Str unit = "m"_s;
//     int64_t step = 2;
//     rt::Fn<int64_t(int64_t)> addStep = rt::fn(step, [](int64_t step, int64_t x) { return x + step; });
//     rt::Fn<rt::Str()> label = rt::fn(unit, step, [](const rt::Str& unit, int64_t step) {
//         return rt::Str::number(step) + unit;
//     });
//     rt::Fn<void()> plain = [] { ring(); };          // a body without captures converts directly
//
// The body receives the captures by const reference (calling a closure never changes it), then the
// call's own arguments. `[&]`, `this`, raw pointers and std::string are refused: a lambda that
// captures anything does not convert, and rt::fn checks each capture with rt::Storable. A Lens (a
// borrowed route to state that lives elsewhere) is allowed only when wrapped in rt::borrow(lens), so
// that a reader of the call site sees the borrow; such a closure must not leave the UI thread.
//
// Copying an Fn copies a reference. share() marks the closure, its environment and everything the
// captures hold shared, before it is handed to another thread.
//
// Runtime entry points that take "an invoke routine and a context" get fn.invoker() and fn.raw().
#pragma once

#include "rt/lens.hpp"
#include "rt/list.hpp"
#include "rt/ref.hpp"
#include "rt/value.hpp"

#include <source_location>
#include <tuple>

namespace rt {

// A Lens captured on purpose (see above). The body receives the Lens itself.
template <class T> struct Borrowed {
    Lens<T> lens;
};
template <class T> Borrowed<T> borrow(Lens<T> lens) { return Borrowed<T>{lens}; }

namespace detail {
[[noreturn]] void raiseEmptyClosure(const std::source_location& location);

template <class T> struct CaptureOf {
    using Stored = T;
    static constexpr bool allowed = Storable<T>;
    static const T& get(const T& v) { return v; }
};
template <class T> struct CaptureOf<Borrowed<T>> {
    using Stored = Lens<T>;
    static constexpr bool allowed = true;
    static Lens<T> get(const Borrowed<T>& b) { return b.lens; }
};

// The environment record of a closure made by rt::fn: the checked captures and a body that
// captures nothing.
template <class Body, class... C> struct Bound {
    std::tuple<C...> captures;
    [[no_unique_address]] Body body;

    template <class... A>
        requires std::is_invocable_v<const Body&, const C&..., A&&...>
    std::invoke_result_t<const Body&, const C&..., A&&...> operator()(A&&... args) const {
        return std::apply([&](const C&... c) -> decltype(auto) { return body(c..., std::forward<A>(args)...); },
                          captures);
    }
    void shareCaptures() {
        std::apply([](C&... c) { (shareDeep(c), ...); }, captures);
    }
    void immortalCaptures() {
        std::apply([](C&... c) { (immortalDeep(c), ...); }, captures);
    }
};

template <class T> struct IsBound : std::false_type {};
template <class Body, class... C> struct IsBound<Bound<Body, C...>> : std::true_type {};

template <class Env> void shareEnv(void* fields) {
    if constexpr (IsBound<Env>::value) static_cast<Env*>(fields)->shareCaptures();
}
template <class Env> void immortalEnv(void* fields) {
    if constexpr (IsBound<Env>::value) static_cast<Env*>(fields)->immortalCaptures();
}

// A closure environment's type: its record descriptor followed by the routines that reach the
// captured values.
template <class Env>
inline constexpr EnvTypeInfo kEnvTypeInfo = {
    [] {
        TypeInfo info = makeTypeInfo<Env>();
        info.keyKind = kKeyKindClosureEnv;
        return info;
    }(),
    IsBound<Env>::value ? &shareEnv<Env> : nullptr,
    IsBound<Env>::value ? &immortalEnv<Env> : nullptr,
};

template <class Body, class Tuple, size_t... I>
auto bindCaptures(Tuple&& items, std::index_sequence<I...>) {
    using B = Bound<std::remove_cvref_t<Body>,
                    typename CaptureOf<std::remove_cvref_t<std::tuple_element_t<I, Tuple>>>::Stored...>;
    return B{{CaptureOf<std::remove_cvref_t<std::tuple_element_t<I, Tuple>>>::get(std::get<I>(items))...},
             std::get<sizeof...(I)>(std::move(items))};
}

struct Refused {};

// What converts to an Fn directly: a body that captures nothing, a plain function, or a Bound.
template <class Env>
constexpr bool directClosure = std::is_empty_v<Env> || IsBound<Env>::value ||
                               (std::is_pointer_v<Env> && std::is_function_v<std::remove_pointer_t<Env>>);
} // namespace detail

// Makes a closure environment from captures (each a storable value or an rt::borrow of a Lens) and a
// body that captures nothing and takes the captures first. The result converts to any rt::Fn whose
// arguments the body accepts after the captures.
template <class... T> auto fn(T&&... capturesThenBody) {
    static_assert(sizeof...(T) >= 1, "rt::fn takes the captures and then the body");
    using Items = std::tuple<T&&...>;
    using Body = std::remove_cvref_t<std::tuple_element_t<sizeof...(T) - 1, Items>>;
    static_assert(std::is_empty_v<Body>,
                  "the body given to rt::fn captures nothing: name its captures before it, as arguments of rt::fn");
    constexpr bool allowed = []<size_t... I>(std::index_sequence<I...>) {
        return (detail::CaptureOf<std::remove_cvref_t<std::tuple_element_t<I, Items>>>::allowed && ...);
    }(std::make_index_sequence<sizeof...(T) - 1>{});
    static_assert(allowed, "a closure captures only storable values (runtime handles, numbers, enums, optionals "
                           "and records of those) or a Lens wrapped in rt::borrow; never a reference, a pointer, "
                           "`this` or a std:: container");
    if constexpr (allowed && std::is_empty_v<Body>)
        return detail::bindCaptures<Body>(Items(std::forward<T>(capturesThenBody)...),
                                          std::make_index_sequence<sizeof...(T) - 1>{});
    else
        return detail::Refused{}; // only the message above, not a cascade of errors behind it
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
        static_assert(detail::directClosure<Env>,
                      "a lambda that captures does not convert to rt::Fn: write rt::fn(captures..., body) with a "
                      "body that captures nothing, so that every capture is checked to be a storable value");
        RecordObject* env = rt_record_new(&detail::kEnvTypeInfo<Env>.type);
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

    // Marks the closure, its environment and everything captured in it shared (or immortal).
    void share() { rt_closure_share(p_); }
    void makeImmortal() { rt_closure_make_immortal(p_); }
    RecordObject* raw() const { return p_; }
    // Gives up the reference (+1) to the caller, for entry points that take over a closure.
    RecordObject* release() { return p_.take(); }

private:
    template <class Env> static R call(RecordObject* env, A... args) {
        return (*reinterpret_cast<const Env*>(env->fields()))(static_cast<A>(args)...);
    }
    using Handle = detail::Ref<RecordObject, &detail::noObject<RecordObject>>;
    Handle p_;
};

} // namespace rt
