// rt::Lens<T>: a non-owning way to reach a piece of state that lives elsewhere (the document of the
// current tab, a field of the application state, a binding of a control).
//
// It is two words: a routine and its context. Every access calls the routine again, so a Lens never
// goes stale when the state behind it is replaced; but the T& it returns must not be kept across a
// call that may change or copy that state.
//
//     AppState state;
//     rt::Lens<Drawing> doc = rt::Lens<Drawing>::make(&state,
//         [](void* s) -> Drawing& { return static_cast<AppState*>(s)->docs.mut(0).drawing; });
//     doc().revision += 1;                 // reaches the drawing afresh
//     rt::Lens<int64_t> n = rt::Lens<int64_t>::of(counter);   // a plain variable
#pragma once

namespace rt {

template <class T> class Lens {
public:
    using Get = T& (*)(void* context);

    constexpr Lens() = default;
    static constexpr Lens make(void* context, Get get) { return Lens(get, context); }
    // A lens onto a variable whose address does not change.
    static constexpr Lens of(T& variable) {
        return Lens([](void* c) -> T& { return *static_cast<T*>(c); }, &variable);
    }

    T& operator()() const { return get_(context_); }
    T& get() const { return get_(context_); }
    explicit operator bool() const { return get_ != nullptr; }
    void* context() const { return context_; }
    Get routine() const { return get_; }

private:
    constexpr Lens(Get get, void* context) : get_(get), context_(context) {}
    Get get_ = nullptr;
    void* context_ = nullptr;
};

} // namespace rt
