// The frame function: the whole main window and the application's own windows, declared anew on
// every frame from the application state kept in the root view's state slot.
//
//     ui::runApp("Zedarez"_s, 1440, 900, shell::readAppearance(), [] { shell::frame(); });
#pragma once

#include "shell/app_state.hpp"

namespace zed::shell {

void frame();

// The regions the frame puts in its main row.
void startPage(AppStateAccessor access);
void documentArea(AppStateAccessor access);
// "site.dwg" and "/home/ana/plans" for a recent path; a path without a separator is all file name.
std::pair<rt::Str, rt::Str> recentRowTexts(const rt::Str& path);

// The About, Help, Command List and What's New windows.
void aboutContent(AppStateAccessor access);
void helpContent(AppStateAccessor access);
void commandListContent(AppStateAccessor access);
void whatsNewContent(AppStateAccessor access);

} // namespace zed::shell
