// The document tab strip between the ribbon and the document area: a "Start" tab, one tab per open
// document (its name, "*" while it has unsaved changes, and a close mark), a "+" button for a new
// project and, at the right end, "Project ▸" while the Project panel is hidden.
//
//     shell::documentTabs(binding);                       // once per frame, inside the frame's layout
//     shell::documentTab("Start"_s, true, false, onTap, {});
#pragma once

#include "shell/app_state.hpp"

namespace zed::shell {

// What a component keeps of its binding in its state slot (a Lens is not a storable value).
struct BindingSlot {
    uint64_t routine = 0;
    uint64_t context = 0;
    bool operator==(const BindingSlot&) const = default;
};
BindingSlot slotOf(AppStateBinding binding);

// The label of a document's tab: its name, and "*" while its undo count is above 0.
rt::Str documentTabLabel(const OpenDocument& document);

void documentTabs(AppStateBinding binding);
void documentTab(const rt::Str& label, bool selected, bool closable, rt::Fn<void()> onTap, rt::Fn<void()> onClose);

// The actions behind the strip, for the frame's shortcuts and the tests.
void selectDocument(AppStateBinding binding, int64_t index);

} // namespace zed::shell
