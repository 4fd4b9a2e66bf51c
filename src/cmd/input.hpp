// Typed input and point input: an answer from the command line or the drawing view becomes the one
// event the running command expects at its prompt, or is refused with the prompt's message.
//
//     cmd::submitInput(state, cmd::uiText, {.text = "100,50"_s});   // event 1 at (100, 50)
//     cmd::submitInput(state, cmd::uiText, {.text = "x"_s});        // "Point or option keyword required."
#pragma once

#include "cmd/editor_types.hpp"

#include <optional>

namespace zed::cmd {

struct Validated {
    bool accepted = false;
    int32_t kind = 0;
    InputEvent payload;
};

void submitInput(StateAccess state, int32_t actionKind, const UiPayload& payload);
Validated validateInput(StateAccess state, const rt::Str& text);
void echoInput(StateAccess state, const rt::Str& text);
std::optional<Keyword> matchKeyword(const rt::Str& text, const rt::List<Keyword>& keywords);
bool isLetterWord(const rt::Str& text);
bool isZoomOrPan(const rt::Str& text);
bool isQuickTrimMode(const EditorState& st);

// A typed point in world coordinates; none when the text is no point.
std::optional<Point2> parsePoint(const rt::Str& text, const core::Drawing& drawing, bool lastPointSet,
                                 Point2 lastPoint);
bool applyPointOverride(StateAccess state, const rt::Str& text);
void beginPointModifier(StateAccess state, const rt::Str& mode);
// A click or cursor position projected onto the angle override's line through the rubber band's
// anchor, while both are on; otherwise the point itself.
Point2 projectOnOverride(const EditorState& st, Point2 p);
double directDistanceAngle(const EditorState& st, Point2 base);
// The last stage of every accepted answer: limits, last point, point modifiers, then feedEvent.
void submitEvent(StateAccess state, int32_t kind, const InputEvent& payload);

// (found, index 0..13) of an object snap word by its first three letters.
std::optional<int64_t> snapModeOfWord(const rt::Str& word);

} // namespace zed::cmd
