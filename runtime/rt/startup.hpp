// The road from the process entry to the application's main, the application's identity, and the
// stack-overflow guard.
//
//     void appMain() {
//         rt::setAppInfo("Zedarez"_s, "com.viridov.zedarez"_s, "0.2.1"_s, "2"_s, description, company,
//         notice);
//         ...
//     }
//     int main() { return rt_main(appMain); }
//
// A stack overflow on any guarded thread writes a two-line message to standard error and ends the
// process with exit code 101. Every thread that the runtime or the application starts calls
// rt::guardThisThread() first, so that the guard has an alternate stack to run on there.
#pragma once

#include "rt/str.hpp"

extern "C" {

// Installs the guard, runs the application's main on this (the first) thread, then the host's
// pending work; returns the exit code 0.
int rt_main(void (*appMain)(void));
// Borrowed texts; their bytes are copied.
void rt_set_app_info(const rt::StringObject* name, const rt::StringObject* identifier,
                     const rt::StringObject* version, const rt::StringObject* build,
                     const rt::StringObject* description, const rt::StringObject* company,
                     const rt::StringObject* legalNotice);

// Installs the process-wide SIGSEGV handler (once) and gives the calling thread an alternate signal
// stack (once per thread).
void rt_stack_guard_install(void);

// Called by rt_main once the application's main has returned: the host's timers and background
// results, then the toolkit's per-thread tables. Both do nothing until the host is linked in.
void rt_run_pending(void);
void ui_reset_caches(void);

} // extern "C"

namespace rt {

inline void guardThisThread() {
    rt_stack_guard_install();
}

inline void setAppInfo(const Str& name, const Str& identifier, const Str& version, const Str& build,
                       const Str& description, const Str& company, const Str& legalNotice) {
    rt_set_app_info(name.raw(), identifier.raw(), version.raw(), build.raw(), description.raw(),
                    company.raw(), legalNotice.raw());
}

} // namespace rt
