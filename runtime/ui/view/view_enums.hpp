// Named values for the builder's numeric arguments: stack and frame alignments, scroll axes, font
// weights, pointer shapes and picker styles. Each value is the number the view calls store and the
// dumps print, so naming them changes nothing in what a frame builds.
//
//     vstack(8, ui::StackAlignment::start, [] { ... });
//     text("Title"_s).fontWeight(ui::FontWeight::bold).cursor(ui::Cursor::pointingHand);
#pragma once

#include <cstdint>

namespace ui {

// Cross-axis alignment of a VStack (horizontal) or an HStack (vertical).
enum class StackAlignment : int32_t { start = 0, center = 1, end = 2 };

// Alignment of a frame, a ZStack's children or a grid's cells.
enum class Alignment : int32_t {
    leading = 0,
    center = 1,
    trailing = 2,
    top = 3,
    bottom = 4,
    topLeading = 5,
    topTrailing = 6,
    bottomLeading = 7,
    bottomTrailing = 8,
};

// Alignment of the lines of a text or of a table column's cells.
enum class TextAlignment : int32_t { leading = 0, center = 1, trailing = 2 };

// The directions a Scroll view scrolls in.
enum class ScrollAxis : int32_t { vertical = 0, horizontal = 1, both = 2 };

// The weight table's indexes (the weight each stands for in the comment).
enum class FontWeight : int32_t {
    regular = 0,    // 400
    medium = 1,     // 500
    semibold = 2,   // 600
    bold = 3,       // 700
    thin = 4,       // 100
    extraLight = 5, // 200
    light = 6,      // 300
    extraBold = 7,  // 800
    black = 8,      // 900
};

// Pointer shapes; values 13..255 are stored but leave the pointer as it is.
enum class Cursor : int32_t {
    arrow = 0,
    pointingHand = 1,
    crosshair = 2,
    openHand = 3,
    closedHand = 4,
    text = 5,
    move = 6,
    wait = 7,
    notAllowed = 8,
    resizeLeftRight = 9,
    resizeUpDown = 10,
    zoomIn = 11,
    zoomOut = 12,
};

enum class PickerStyle : int32_t { segmented = 0, radioList = 1, popUpMenu = 2 };

} // namespace ui
