// The built-in icons by name: `icon(Icon::search)` instead of a bare row number. The values are the
// rows of the generated icon table (scripts/gen-icons.cmake keeps its name list in this order) and
// never change; the generated table checks every one of them when it is compiled.
//
//     icon(ui::Icon::fileText).font(13);
#pragma once

#include <cstdint>

namespace ui {

// clang-format off
enum class Icon : uint32_t {
    file = 0, fileText = 1, fileCode = 2, filePlus = 3, folder = 4, folderOpen = 5, folderPlus = 6,
    plus = 7, minus = 8, close = 9, check = 10, trash = 11, pencil = 12, play = 13, stop = 14, save = 15,
    search = 16, chevronRight = 17, chevronDown = 18, chevronLeft = 19, chevronUp = 20, settings = 21,
    refresh = 22, warning = 23, info = 24, circleCheck = 25, circleX = 26, copy = 27, home = 28, user = 29,
    heart = 30, star = 31, arrowLeft = 32, arrowRight = 33, arrowUp = 34, arrowDown = 35, menu = 36,
    more = 37, sun = 38, moon = 39, download = 40, upload = 41, link = 42, externalLink = 43, calendar = 44,
    clock = 45, bell = 46, mail = 47, lock = 48, eye = 49, eyeOff = 50, terminal = 51, code = 52, bug = 53,
    package = 54, hammer = 55, undo = 56, redo = 57, image = 58, cut = 59, paste = 60, clipboard = 61,
    bold = 62, italic = 63, underline = 64, strikethrough = 65, alignLeft = 66, alignCenter = 67,
    alignRight = 68, alignJustify = 69, table = 70, chart = 71, chartLine = 72, chartPie = 73,
    sortAscending = 74, sortDescending = 75, filter = 76, print = 77, sum = 78, function = 79,
    fillColor = 80, textColor = 81, font = 82, borders = 83, merge = 84, wrapText = 85, insertRow = 86,
    insertColumn = 87, zoomIn = 88, zoomOut = 89, palette = 90, brush = 91, shapes = 92, list = 93,
    listOrdered = 94, indent = 95, outdent = 96, sheet = 97, calculator = 98, percent = 99, hash = 100,
    rows = 101, columns = 102, freeze = 103, replace = 104, share = 105, comment = 106,
};
// clang-format on

} // namespace ui
