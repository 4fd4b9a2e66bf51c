// What the shell hands to the engine for one user action, and the housekeeping after it: the
// action goes to the running command, its object selection or the idle-prompt handling, and view
// requests left for a layout viewport are applied to it.
//
//     cmd::handleUiAction(state, cmd::uiText, {.text = "L"_s});     // at the idle prompt: LINE starts
//     cmd::handleUiAction(state, cmd::uiCancel, {});                // "*Cancel*"
#pragma once

#include "cmd/editor_types.hpp"

#include <array>

namespace zed::cmd {

void handleUiAction(StateAccess state, int32_t kind, const UiPayload& payload);

// (xmin, ymin, xmax, ymax) of model space's visible entities, or the limits when there are none.
std::array<double, 4> zoomExtentsBox(const EditorState& st);
rt::List<Point2> boxPolygon(double x1, double y1, double x2, double y2);
// The viewport's view fitted around the points, turned into its frame by its twist.
core::ViewportData fitViewportToPolygon(const core::ViewportData& viewport, const rt::List<Point2>& points);

} // namespace zed::cmd
