// Grip editing: a click on a grip of the pick-first selection starts an internal command that
// stretches, moves, rotates, scales or mirrors (Enter cycles the modes), and the parameter grips of
// associative arrays.
//
//     cmd::startGripEdit(state, h, 1);          // "** STRETCH **", "Specify stretch point or [...]"
//     cmd::submitInput(state, cmd::uiText, {.text = "50,50"_s});   // the line's end moves there
#pragma once

#include "cmd/editor_types.hpp"

namespace zed::cmd {

// Entities shown as a live drag preview at most.
inline constexpr int64_t kDragPreviewLimit = 5000;
// Largest item count of an associative array.
inline constexpr int64_t kMaxArrayItems = 100000;

void startGripEdit(StateAccess state, Handle handle, int64_t gripIndex);
void gripPrompt(StateAccess state);
Transform2 gripTransform(const EditorState& st, Point2 p);
void applyGripEdit(StateAccess state, const rt::List<core::Entity>& edited);
bool isOnLockedLayer(const core::Drawing& drawing, const core::Entity& entity);
rt::List<core::Entity> gripEditedEntities(const EditorState& st, Point2 p);
void endGripEdit(StateAccess state);

void gripStep(StateAccess state, int32_t kind, const InputEvent& payload);
void civilGripStep(StateAccess state, int32_t kind, const InputEvent& payload);
void arrayGripStep(StateAccess state, int32_t kind, const InputEvent& payload);

// The entities under a 2x3 transform (mirrorText: texts are mirrored too).
rt::List<core::Entity> transformEntities(const core::Drawing& drawing, const rt::List<core::Entity>& entities,
                                         const Transform2& t, bool mirrorText);
Transform2 mirrorTransform(double x1, double y1, double x2, double y2);

// ---- Array grips ----

struct ArrayGrip {
    double x = 0.0;
    double y = 0.0;
    int32_t shape = 0; // 4 for the "Move" grip
    rt::Str label;
    bool operator==(const ArrayGrip&) const = default;
};

rt::List<ArrayGrip> arrayGrips(const core::Drawing& drawing, const core::Entity& array);
void startArrayGripEdit(StateAccess state, Handle handle, int64_t gripIndex);

} // namespace zed::cmd
