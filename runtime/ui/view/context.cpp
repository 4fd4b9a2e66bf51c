#include "ui/view/context.hpp"

#include <vector>

namespace ui {

namespace detail {

// Constant-initialised and trivially destroyed: reaching it needs no guard, and it is still there
// for code that runs while the thread ends.
constinit thread_local Context tContext;

} // namespace detail

namespace {

// Destroys the thread's part records when the thread ends, the last made first, as the thread's
// own variables would be.
struct PartOwner {
    struct Entry {
        ContextPart part;
        void* record;
        void (*destroy)(void*);
    };
    std::vector<Entry> entries;

    ~PartOwner() {
        while (!entries.empty()) {
            Entry e = entries.back();
            entries.pop_back();
            ui_context().parts[static_cast<size_t>(e.part)] = nullptr;
            e.destroy(e.record);
        }
    }
};

} // namespace

void ui_context_adopt(ContextPart part, void* record, void (*destroy)(void*)) {
    thread_local PartOwner owner;
    owner.entries.push_back({part, record, destroy});
    ui_context().parts[static_cast<size_t>(part)] = record;
}

} // namespace ui
