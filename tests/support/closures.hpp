// Closures over a test's own state. A closure captures only storable values, so a test that wants a
// handler to reach its local variables borrows them explicitly through a lens; the variables must
// outlive every call of the closure.
//
//     int calls = 0;
//     button("b"_s, rt::fn(rt::borrow(support::lensOf(calls)), [](rt::Lens<int> calls) { ++calls(); }));
//     ui::ui_canvas_record(support::drawing([&](double w, double h) { ... }), 100, 100, false);
#pragma once

#include "rt/fn.hpp"

#include <functional>

namespace support {

template <class T> rt::Lens<T> lensOf(T& variable) { return rt::Lens<T>::of(variable); }

using Draw = std::function<void(double, double)>;

// A drawing closure that runs `body`, which the caller keeps alive while the closure may be called.
inline rt::Fn<void(double, double)> drawing(const Draw& body) {
    return rt::fn(rt::borrow(rt::Lens<Draw>::of(const_cast<Draw&>(body))),
                  [](rt::Lens<Draw> body, double w, double h) { body()(w, h); });
}

} // namespace support
