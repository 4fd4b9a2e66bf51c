// Libraries that are optional at run time are opened with dlopen and their few functions looked up
// by name; a missing one makes the caller take its fallback path.
//
//     void (*init)(int*, char***) = nullptr;
//     bool ok = ui::ui_dl_find(handle, "lib_init", init);
#pragma once

#include <dlfcn.h>

namespace ui {

// Looks `name` up in `handle` into `out` (a function pointer); whether it was found.
template <class F> bool ui_dl_find(void* handle, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    return out != nullptr;
}

} // namespace ui
