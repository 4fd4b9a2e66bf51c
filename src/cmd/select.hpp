// Object selection: the "Select objects" dialogue (picks, windows, crossings, fences, polygons,
// groups and the typed options), the selection set with its report lines, the click at the idle
// prompt, and the commands SELECTALL and SELECTSIMILAR.
//
//     cmd::selectObjects(state, "Select objects"_s, false, false);   // the command now selects
//     cmd::handleSelectionAction(state, cmd::uiWindow, {.x = 0, .y = 0, .x2 = 10, .y2 = 10});
//     cmd::handleSelectionAction(state, cmd::uiEnter, {});           // event 9 to the command
#pragma once

#include "cmd/editor_types.hpp"
#include "cmd/layer_flags.hpp"

#include <optional>
#include <utility>

namespace zed::cmd {

void selectObjects(StateAccess state, const rt::Str& promptText, bool takePickFirst, bool single);
void handleSelectionAction(StateAccess state, int32_t kind, const UiPayload& payload);
void echoPromptAnswer(StateAccess state, const rt::Str& answer);
void resumeSelectPrompt(StateAccess state);
void finishSelection(StateAccess state);
rt::List<Handle> selectInWindow(const EditorState& st, double x1, double y1, double x2, double y2,
                                const rt::Str& mode, bool includeLocked);
rt::List<Point2> twistedBoxPolygon(double x1, double y1, double x2, double y2, double twist);
void impliedPick(StateAccess state, double x, double y, double aperture, bool remove);
// The topmost entity within the aperture of the point.
std::optional<Handle> pickTopEntity(const query::SpatialIndex& index, double x, double y, double aperture,
                                    const LayerFlagSets& flags, bool includeLocked);
// The closed outline of a selection box between two corners, tagged "crossing" or "window".
core::Entity makeTwistedSelectionPreview(const EditorState& st, double x1, double y1, double x2, double y2,
                                         bool crossing);
// An LWPOLYLINE through the points on layer "0", linetype "Continuous".
core::Entity selectionPolyline(const rt::List<Point2>& points, bool closed);

void selectOption(StateAccess state, const rt::Str& text);
void applySelectionStep(StateAccess state, const rt::List<Handle>& handles, const rt::Str& prefix);
std::pair<rt::List<Handle>, int64_t> dropLockedEntities(const EditorState& st,
                                                        const rt::List<Handle>& handles);
void setPickFirst(EditorState& st, const rt::List<Handle>& handles);

void selectallStep(StateAccess state, int32_t kind, const InputEvent& payload);
void selectsimilarStep(StateAccess state, int32_t kind, const InputEvent& payload);

} // namespace zed::cmd
