// Transparent commands and variable prompting: 'ZOOM inside LINE, and SETVAR's question for one
// variable's value.
//
//     LINE ... 'Z  ->  ">>", ZOOM runs, "Resuming LINE command."
#pragma once

#include "cmd/editor_types.hpp"

#include <optional>

namespace zed::cmd {

void runTransparent(StateAccess state, const rt::Str& text);
void askVariableValue(StateAccess state);

// The value of a system variable as text; none for a name that is no variable or has no value here.
std::optional<rt::Str> getVariable(const EditorState& st, const rt::Str& name);

void setvarStep(StateAccess state, int32_t kind, const InputEvent& payload);
void zoomStep(StateAccess state, int32_t kind, const InputEvent& payload);
void panStep(StateAccess state, int32_t kind, const InputEvent& payload);
void regenStep(StateAccess state, int32_t kind, const InputEvent& payload);

} // namespace zed::cmd
