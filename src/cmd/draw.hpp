// The draw commands the engine runs itself: LINE and RAY (their steps live in the dispatcher),
// QTEXT and FILL.
//
//     L, 0,0, 100,50, Enter   ->  one LINE from (0,0) to (100,50)
#pragma once

#include "cmd/editor_types.hpp"

namespace zed::cmd {

void lineStep(StateAccess state, int32_t kind, const InputEvent& payload);
void rayStep(StateAccess state, int32_t kind, const InputEvent& payload);
void qtextStep(StateAccess state, int32_t kind, const InputEvent& payload);
// LINE's acceptance of a point: the segment from the last point, then the next prompt.
void lineNextPoint(StateAccess state, double x, double y);

} // namespace zed::cmd
