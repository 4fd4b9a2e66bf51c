// The process and the desktop around it: environment variables, the platform name, the application's
// identity, console output, opening and printing files through the desktop, and the quit request.
//
//     if (auto dir = rt::envGet("ZED_DATA"_s)) ...
//     rt::print("3 files written"_s);                 // standard output, with a line feed
//     rt::shellOpen(pdfPath);                         // the user's program for that kind of file
//
// With ROVIR_SCRIPT set (to anything, the empty value included) shell open and print start nothing:
// they write their scripted line to standard output instead, so that scripted runs can check them.
// Programs are always started with an argument vector, never through a command interpreter.
#pragma once

#include "rt/list.hpp"
#include "rt/str.hpp"

#include <optional>

extern "C" {

rt::StringObject* rt_env_get(const rt::StringObject* name); // null when unset or not UTF-8
rt::StringObject* rt_os_name(void);
rt::ListObject* rt_app_info(void);
void rt_print(bool toStandardError, const rt::StringObject* text, const rt::StringObject* terminator);
bool rt_shell_open(const rt::StringObject* target);
bool rt_shell_print(const rt::StringObject* path, const rt::StringObject* title);
void ui_request_quit(void);
// Reads and clears the calling thread's quit request (the application host's side).
bool ui_take_quit_request(void);

// The next scripted answer of the calling thread (filled by the script driver): 0 none queued,
// 1 the cancel answer, 2 a text, written to *text (+1) when text is not null. Without a script
// driver linked in there is never an answer.
int64_t ui_script_next_answer(rt::StringObject** text);

} // extern "C"

namespace rt {

inline std::optional<Str> envGet(const Str& name) {
    StringObject* s = rt_env_get(name.raw());
    if (!s) return std::nullopt;
    return Str::adopt(s);
}
inline Str osName() {
    return Str::adopt(rt_os_name());
}
// name, identifier, version, build, description, company, legal notice; empty before they are set.
inline List<Str> appInfo() {
    return List<Str>::adopt(rt_app_info());
}
inline void print(const Str& text, const Str& terminator = Str("\n")) {
    rt_print(false, text.raw(), terminator.raw());
}
inline void printError(const Str& text, const Str& terminator = Str("\n")) {
    rt_print(true, text.raw(), terminator.raw());
}
inline bool shellOpen(const Str& target) {
    return rt_shell_open(target.raw());
}
inline bool shellPrint(const Str& path, const Str& title) {
    return rt_shell_print(path.raw(), title.raw());
}
inline void requestQuit() {
    ui_request_quit();
}

} // namespace rt
