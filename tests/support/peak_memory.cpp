#include "support/peak_memory.hpp"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define ZED_HAVE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZED_HAVE_ASAN 1
#endif
#endif

#ifdef ZED_HAVE_ASAN
extern "C" {
size_t __sanitizer_get_current_allocated_bytes();
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
}
#endif

namespace zed::test {

namespace {

std::atomic<size_t> gStart{0};
std::atomic<size_t> gPeak{0};
std::atomic<bool> gOn{false};

#ifdef ZED_HAVE_ASAN
void onMalloc(const volatile void*, size_t) {
    if (!gOn.load(std::memory_order_relaxed)) return;
    size_t now = __sanitizer_get_current_allocated_bytes();
    size_t seen = gPeak.load(std::memory_order_relaxed);
    while (now > seen && !gPeak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}
void onFree(const volatile void*) {}

// The sanitizer keeps a small table of hooks and has no way to take one out: install once.
void installOnce() {
    static const bool installed = [] {
        __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree);
        return true;
    }();
    (void)installed;
}
#endif

} // namespace

bool PeakMemory::available() {
#ifdef ZED_HAVE_ASAN
    return true;
#else
    return false;
#endif
}

PeakMemory::PeakMemory() {
#ifdef ZED_HAVE_ASAN
    installOnce();
    size_t now = __sanitizer_get_current_allocated_bytes();
    gStart.store(now);
    gPeak.store(now);
    gOn.store(true);
#endif
}

PeakMemory::~PeakMemory() {
    gOn.store(false);
}

size_t PeakMemory::bytes() const {
    size_t peak = gPeak.load(), start = gStart.load();
    return peak > start ? peak - start : 0;
}

} // namespace zed::test
