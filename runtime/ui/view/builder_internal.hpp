// Builder operations shared by the files of the view builder only.
#pragma once

#include "ui/view/node.hpp"

#include <cstddef>
#include <cstdint>

namespace ui::detail {

// Length of the innermost overlay layer (popovers of the current window).
size_t lastLayerLength();
void pushPopoverMark(uint64_t mark);
// Puts a closed popover into the innermost overlay layer at its mark.
void insertPopover(ViewNode&& popover);
// Counts a ui_window call and returns the count after it.
uint64_t countWindow();
// Records that a status bar was attached in this frame.
void noteStatusBar();
// Opens the overlay layer of a new window.
void pushLayer();
// Finishes a closed window: hoists its status bar, adds its popovers and keeps it for the frame.
void finishWindow(ViewNode&& window);

// A string handle for a borrowed string object (null reads as empty).
inline rt::Str borrowText(const rt::StringObject* s) {
    if (!s) return rt::Str();
    rt_retain(reinterpret_cast<rt::ObjectHeader*>(const_cast<rt::StringObject*>(s)));
    return rt::Str::adopt(const_cast<rt::StringObject*>(s));
}

} // namespace ui::detail
