// Start-up: every module constant set once, in one fixed order, before the window loop starts and
// before any worker thread reads one. Literal constants are compile-time values in their modules;
// the computed ones (tables, catalogs, lists) are built here through their getters.
//
//     cmd::forceModuleConstants();     // main, after the application metadata is registered
#pragma once

#include "cmd/editor_types.hpp"

namespace zed::cmd {

// The identity 2x3 transform of grips, associative arrays and block transforms.
inline constexpr Transform2 kIdentityTransform{};
// The zero point of LandXML reading, text tools, block display and fields.
inline constexpr Point2 kZeroPoint{};

void forceModuleConstants();

} // namespace zed::cmd
