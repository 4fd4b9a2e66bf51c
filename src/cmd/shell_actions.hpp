// What the shell hands to the engine for one user action, and the housekeeping after it: the
// action goes to the running command, its object selection or the idle-prompt handling, and view
// requests left for a layout viewport are applied to it.
//
//     cmd::handleUiAction(state, cmd::uiText, {.text = "L"_s});     // at the idle prompt: LINE starts
//     cmd::handleUiAction(state, cmd::uiCancel, {});                // "*Cancel*"
#pragma once

#include "cmd/editor_types.hpp"

#include <array>
#include <optional>
#include <utility>

namespace zed::cmd {

void handleUiAction(StateAccess state, int32_t kind, const UiPayload& payload);

// (xmin, ymin, xmax, ymax) of model space's visible entities, or the limits when there are none.
std::array<double, 4> zoomExtentsBox(const EditorState& st);
rt::List<Point2> boxPolygon(double x1, double y1, double x2, double y2);
// The viewport's view fitted around the points, turned into its frame by its twist.
core::ViewportData fitViewportToPolygon(const core::ViewportData& viewport, const rt::List<Point2>& points);

// A view request made inside a viewport with a locked display, in paper-space terms.
std::pair<int32_t, ViewRequest> viewRequestToPaper(int32_t kind, const ViewRequest& request,
                                                   const core::ViewportData& viewport);

// ---- Layout viewports ----
// The viewport through which model space is entered in the current layout; 0 in paper space and in
// the model tab.
Handle getActiveViewport(const EditorState& st);
std::optional<core::ViewportData> findViewport(const EditorState& st, Handle handle);
// From the viewport's model view to its place on paper.
Transform2 viewportTransform(const core::ViewportData& viewport);
// The name of the drawing's annotation scale whose factor equals the scale, or empty.
rt::Str scaleNameOf(const EditorState& st, double scale);

} // namespace zed::cmd
