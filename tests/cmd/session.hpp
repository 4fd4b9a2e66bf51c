// A document driven the way the command line drives it: each string is one action, typed text
// sent with Enter, "<Enter>" an empty Enter, "<Esc>" Escape.
#pragma once

#include "cmd/editor_types.hpp"
#include "cmd/engine.hpp"
#include "cmd/shell_actions.hpp"
#include "core/drawing.hpp"

#include <string>
#include <vector>

namespace zed::cmd::testing {

struct Session {
    EditorState st = newEditorState(core::newDrawing(true));
    StateAccess state() { return StateAccess::of(st); }

    void act(const std::string& input) {
        UiPayload p;
        if (input == "<Enter>") {
            handleUiAction(state(), uiEnter, p);
        } else if (input == "<Esc>") {
            handleUiAction(state(), uiCancel, p);
        } else {
            p.text = rt::Str(input);
            handleUiAction(state(), uiText, p);
        }
    }
    void run(const std::vector<std::string>& inputs) {
        for (const std::string& i : inputs)
            act(i);
    }
    void click(double x, double y) {
        UiPayload p;
        p.x = x;
        p.y = y;
        p.aperture = st.viewHeight * 0.005;
        handleUiAction(state(), uiPointPick, p);
    }
    std::vector<std::string> log() const {
        std::vector<std::string> out;
        for (const rt::Str& l : st.log)
            out.push_back(l.str());
        return out;
    }
    void clearLog() { st.log = {}; }
};

} // namespace zed::cmd::testing
