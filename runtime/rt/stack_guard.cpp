// The stack-overflow guard: a SIGSEGV handler that runs on an alternate signal stack, tells a fault
// at the end of a thread's stack from any other fault, and ends the process with exit code 101.
//
// When the stack is exhausted nothing may be allocated or formatted: the handler writes a constant
// message with one write(2) and leaves with _exit. Faults that are not a stack overflow go on to the
// handler that was installed before (the sanitizer's, in test builds) or to the default action.
#include "rt/startup.hpp"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr char kMessage[] =
    "error: stack overflow: too many function calls inside each other\n"
    " = help: a function that calls itself needs a case where it stops calling itself, "
    "like `if n == 0 { return 1 }`\n";
static_assert(sizeof(kMessage) - 1 == 177);

constexpr size_t kAltStackSize = 64 * 1024;
// How far below the end of a thread's stack a fault still counts as running off its end: the guard
// gap below the first thread's stack is 1 MiB, and one large frame can skip further.
constexpr uintptr_t kBelowEnd = 16u << 20;
constexpr uintptr_t kAboveEnd = 64u << 10;

std::atomic<bool> gHandlerInstalled{false};
struct sigaction gPrevious;

// Read by the handler: plain per-thread words, safe to touch on an exhausted stack.
constinit thread_local uintptr_t tStackLow = 0;
constinit thread_local bool tGuarded = false;

// Gives the alternate stack back when the thread ends, restoring the one that was there before.
struct AltStack {
    void* memory = nullptr;
    stack_t previous{};
    ~AltStack() {
        if (!memory) return;
        stack_t current;
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == memory) {
            if (previous.ss_flags & SS_DISABLE) {
                stack_t off{};
                off.ss_flags = SS_DISABLE;
                sigaltstack(&off, nullptr);
            } else {
                sigaltstack(&previous, nullptr);
            }
        }
        munmap(memory, kAltStackSize);
    }
};

uintptr_t stackPointer(void* context) {
    auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.sp);
#else
    (void)uc;
    return 0;
#endif
}

__attribute__((no_sanitize("address", "undefined"))) void onSegv(int signal, siginfo_t* info, void* context) {
    uintptr_t address = reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr);
    uintptr_t sp = stackPointer(context);
    uintptr_t low = tStackLow;
    bool overflow = false;
    if (tGuarded && low != 0) {
        overflow =
            (address < low + kAboveEnd && address + kBelowEnd >= low) || (sp != 0 && sp < low + kAboveEnd);
    } else if (sp != 0) {
        // A thread whose bounds are unknown: a fault just below its stack pointer.
        overflow = address < sp + 4096 && address + kBelowEnd >= sp;
    }
    if (overflow) {
        ssize_t ignored = write(2, kMessage, sizeof(kMessage) - 1);
        (void)ignored;
        _exit(101);
    }
    if ((gPrevious.sa_flags & SA_SIGINFO) && gPrevious.sa_sigaction) {
        gPrevious.sa_sigaction(signal, info, context);
        return;
    }
    if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN && gPrevious.sa_handler) {
        gPrevious.sa_handler(signal);
        return;
    }
    // The default action: returning re-runs the faulting instruction, which now ends the process.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGSEGV, &fallback, nullptr);
}

void installHandler() {
    bool expected = false;
    if (!gHandlerInstalled.compare_exchange_strong(expected, true)) return;
    struct sigaction action {};
    action.sa_sigaction = onSegv;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &gPrevious);
}

void guardThread() {
    thread_local AltStack alt;
    if (tGuarded) return;
    void* memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, &alt.previous) != 0) {
        munmap(memory, kAltStackSize);
        return;
    }
    alt.memory = memory;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* base = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &base, &size) == 0) tStackLow = reinterpret_cast<uintptr_t>(base);
        pthread_attr_destroy(&attr);
    }
    tGuarded = true;
}

} // namespace

extern "C" {

void rt_stack_guard_install(void) {
    installHandler();
    guardThread();
}

} // extern "C"
