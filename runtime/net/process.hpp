// External programs and the end of the application's own process. A started program reports each
// line it writes (standard output and standard error alike) and then its exit code, on the UI thread
// and never inside the starting call.
//
//     net::spawnProcess("git"_s, {"status"_s, "--short"_s}, false,
//                      [](rt::Str line) { log(line); }, [](int32_t code) { done(code == 0); });
//     net::exitProcess(2);   // flushes standard output and ends at once
//
// Programs start from an argument vector, never through a command interpreter; a bare name is looked
// up on PATH. A program that can't start reports one line "error: can't start `name`: reason" and the
// exit code -1. A program ended by a signal reports 128 plus the signal number, as shells do.
#pragma once

#include "rt/fn.hpp"
#include "rt/list.hpp"
#include "rt/str.hpp"
#include "ui/view/node.hpp"

#include <cstdint>

namespace net {

// A line longer than this is passed on in pieces of at most this many bytes, so that a program that
// never writes a line feed can't make the host buffer without bound.
inline constexpr size_t kProcessLineLimit = 1048576;

int64_t spawnProcess(const rt::Str& program, const rt::List<rt::Str>& arguments, bool inputPipe,
                     rt::Fn<void(rt::Str)> line, rt::Fn<void(int32_t)> exit);
[[noreturn]] void exitProcess(int32_t code);

// Delivery and probes for the completion queue and the waits (UI thread).
void ui_process_install_delivery();
bool ui_process_any_registered();
// A program has ended but its exit closure has not run yet.
bool ui_process_ended_undelivered();

} // namespace net

extern "C" {

// line(env, string +1) per output line; exit(env, int32 code) once, after the last line. The closure
// objects are taken over.
int64_t rt_process_spawn(const rt::StringObject* program, const rt::ListObject* arguments, bool inputPipe,
                         ui::UiInvoke lineCode, rt::RecordObject* lineEnv, ui::UiInvoke exitCode,
                         rt::RecordObject* exitEnv);
[[noreturn]] void rt_exit(int32_t code);

} // extern "C"
