// The UI context: one per thread, and the records kept as its parts are destroyed when their thread
// ends, the last made first, as the thread's own variables would be.
#include "ui/view/context.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex gLock;
std::vector<std::string> gDestroyed;

template <int N> struct Record {
    ~Record() {
        std::lock_guard<std::mutex> guard(gLock);
        gDestroyed.push_back("record " + std::to_string(N));
    }
};

TEST(UiContext, EachThreadHasItsOwn) {
    ui::Context* here = &ui::ui_context();
    ui::Context* there = nullptr;
    std::thread([&] { there = &ui::ui_context(); }).join();
    EXPECT_NE(here, there);
    EXPECT_EQ(here, &ui::ui_context());
}

TEST(UiContext, PartsAreMadeOnceAndDestroyedWhenTheThreadEndsLastMadeFirst) {
    gDestroyed.clear();
    std::thread([] {
        // Slots the toolkit uses for other records; this thread never reaches those.
        Record<1>& first = ui::ui_context_part<Record<1>>(ui::ContextPart::Tray);
        EXPECT_EQ(&first, &ui::ui_context_part<Record<1>>(ui::ContextPart::Tray));
        ui::ui_context_part<Record<2>>(ui::ContextPart::WebViews);
        ui::ui_context_part<Record<3>>(ui::ContextPart::Images);
        std::lock_guard<std::mutex> guard(gLock);
        EXPECT_TRUE(gDestroyed.empty());
    }).join();
    EXPECT_EQ(gDestroyed, (std::vector<std::string>{"record 3", "record 2", "record 1"}));
}

TEST(UiContext, ARecordMadeWhileTheThreadEndsIsDestroyedToo) {
    gDestroyed.clear();
    struct Late {
        ~Late() { ui::ui_context_part<Record<5>>(ui::ContextPart::Images); }
    };
    std::thread([] {
        ui::ui_context_part<Record<4>>(ui::ContextPart::Tray);
        ui::ui_context_part<Late>(ui::ContextPart::WebViews);
    }).join();
    EXPECT_EQ(gDestroyed, (std::vector<std::string>{"record 5", "record 4"}));
}

} // namespace
