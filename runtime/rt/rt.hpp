// The value layer in one include: strings, lists, maps and sets, closures, lenses, module constants,
// runtime errors and results.
//
// Ownership: what to use for what.
//
//   Shared values of the application — text, byte buffers, lists, maps, sets, records kept out of
//   line, closures — are runtime handles: rt::Str, rt::Bytes, rt::List<T>, rt::Map<K, V>, rt::Set<K>,
//   rt::Box<T>, rt::Fn<R(A...)>. One pointer each; copying shares (a reference more), a change copies
//   first when the object is held elsewhere, so a copy never sees another holder's change. Only these
//   and plain numbers, enums, optionals and records of them go into containers, records and closures
//   (rt::Storable). They are what crosses to a worker thread: share() marks a value and everything it
//   holds, and a task does so itself for what its work captured and returned.
//
//   Closures are rt::Fn, made from a lambda that captures nothing or from rt::fn(captures..., body),
//   which checks each capture (see rt/fn.hpp). A Lens (rt/lens.hpp) reaches state that lives elsewhere
//   without owning it; a closure holds one only through rt::borrow, and such a closure stays on the UI
//   thread. A callback used only during one call (a visitor, a layout pass) is a plain template
//   parameter or a const std::function&, never stored.
//
//   A C++ object of the toolkit that several holders share without looking inside (a laid-out text, a
//   decoded image, a font entry) is a ui::Ref<T>: counted like a runtime handle, never copied.
//   A value owned by one C++ owner and copied with it (a view node's menu) is a std::unique_ptr or the
//   toolkit's deep-copying ui::Boxed; that is not a value of the application and never goes into a
//   runtime container.
//
//   A C library object released by one call (a GObject, a Cairo surface, a transfer handle) is owned by
//   one rt::Owned<T, free> (rt/owned.hpp), or by the platform layer's own wrapper around it; it never
//   leaves the platform folder as anything but an opaque handle.
//
// A std::shared_ptr is kept only where a C++ object crosses between threads (a worker's response,
// the debugger's command queue, a decoded video frame) or is type-erased; a std::function only as a
// callback for the length of one call, or as the body of a worker thread that carries plain C++ data
// (ui_start_worker), never as a closure of the application.
#pragma once

#include "rt/box.hpp"
#include "rt/error.hpp"
#include "rt/fn.hpp"
#include "rt/lens.hpp"
#include "rt/list.hpp"
#include "rt/map.hpp"
#include "rt/module_const.hpp"
#include "rt/owned.hpp"
#include "rt/str.hpp"
#include "rt/value.hpp"
