// Start-up on the first thread, and the application's identity record.
#include "rt/startup.hpp"

#include "rt/debug.hpp"
#include "rt/env.hpp"

#include <csignal>
#include <cstdio>
#include <mutex>

using rt::ObjectHeader;
using rt::StringObject;

namespace {

constexpr int kAppInfoTexts = 7;

// The application's identity: seven texts, none before the first set, replaced whole under the lock.
constinit std::mutex gAppInfoLock;
StringObject* gAppInfo[kAppInfoTexts] = {};
bool gAppInfoSet = false;

} // namespace

extern "C" {

__attribute__((weak)) void rt_run_pending(void) {}

__attribute__((weak)) void ui_reset_caches(void) {}

int rt_main(void (*appMain)(void)) {
    rt_stack_guard_install();
    // Output to a closed pipe or terminal fails quietly instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Standard output goes through a line buffer also when it is a pipe, so that scripted runs see
    // each line as it is written.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // With ROVIR_DEBUG holding a port, the debugger is connected and has said "run" before main.
    rt_debug_start_from_env();
    appMain();
    rt_run_pending();
    ui_reset_caches();
    std::fflush(stdout);
    return 0;
}

void rt_set_app_info(const StringObject* name, const StringObject* identifier, const StringObject* version,
                     const StringObject* build, const StringObject* description, const StringObject* company,
                     const StringObject* legalNotice) {
    const StringObject* given[kAppInfoTexts] = {name,        identifier, version,    build,
                                                description, company,    legalNotice};
    StringObject* copies[kAppInfoTexts];
    for (int i = 0; i < kAppInfoTexts; ++i)
        copies[i] = given[i] ? rt_string_from_bytes(given[i]->bytes(), given[i]->length)
                             : rt_string_from_bytes("", 0);
    StringObject* old[kAppInfoTexts];
    {
        std::lock_guard<std::mutex> lock(gAppInfoLock);
        for (int i = 0; i < kAppInfoTexts; ++i) {
            old[i] = gAppInfo[i];
            gAppInfo[i] = copies[i];
        }
        gAppInfoSet = true;
    }
    for (StringObject* s : old)
        rt_release(reinterpret_cast<ObjectHeader*>(s));
}

rt::ListObject* rt_app_info(void) {
    rt::ListObject* list = rt_list_new(&StringTypeInfo, kAppInfoTexts);
    std::lock_guard<std::mutex> lock(gAppInfoLock);
    if (!gAppInfoSet) return list;
    for (StringObject* s : gAppInfo) {
        StringObject* copy = rt_string_from_bytes(s->bytes(), s->length);
        rt_list_push(&list, &copy);
    }
    return list;
}

} // extern "C"
