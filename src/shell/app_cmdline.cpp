#include "shell/app_cmdline.hpp"

#include "cmd/shell_actions.hpp"
#include "shell/app_theme.hpp"
#include "ui/paint/canvas.hpp"
#include "ui/view/views.hpp"

namespace zed::shell {

rt::List<rt::Str> historyBlock(const rt::List<rt::Str>& source, int64_t n) {
    rt::List<rt::Str> out;
    if (n <= 0) return out;
    int64_t have = source.size();
    for (int64_t i = have; i < n; ++i)
        out.push(" "_s);
    for (int64_t i = std::max<int64_t>(0, have - n); i < have; ++i)
        out.push(source[i]);
    return out;
}

cmd::StateAccess currentEditor(AppStateAccessor access) {
    return cmd::StateAccess::make(access.context(), [](void* c) -> cmd::EditorState& {
        AppState& st = *static_cast<AppState*>(c);
        return st.documents.mut(st.currentDocument).state;
    });
}

namespace {

// The prompt, its keywords as chips between " [" and "]", the default between " <" and ">", and
// the closing ":" (the idle prompt already ends with its own).
void promptRow(AppStateAccessor access, const rt::Str& prompt, const rt::List<cmd::Keyword>& keywords,
               const rt::Str& defaultValue) {
    using namespace ui::views;
    auto mono = [](const rt::Str& t) { return text(t).font(13).fontFamily("monospace"_s); };
    mono(prompt);
    if (keywords.size() > 0) {
        mono(" ["_s);
        for (int64_t i = 0; i < keywords.size(); ++i) {
            if (i > 0) mono("/"_s);
            const rt::Str word = keywords[i].text;
            mono(word)
                .foreground(accent())
                .accessibilityLabel(word)
                .onTap(rt::fn(rt::borrow(access), word, [](AppStateAccessor a, const rt::Str& w) {
                    // A chip runs its keyword alone, whatever was typed before.
                    a().commandInput = rt::Str();
                    runCommandLine(a, w);
                }));
        }
        mono("]"_s);
    }
    if (!defaultValue.empty()) mono(" <"_s + defaultValue + ">"_s);
    if (!prompt.hasSuffix(":"_s)) mono(":"_s);
}

} // namespace

void commandLineArea(AppStateAccessor access) {
    using namespace ui::views;
    const AppState& st = access();
    bool doc = hasCurrentDocument(st);
    int64_t n = st.historyExpanded ? 14 : st.settings.historyLines;
    rt::List<rt::Str> lines =
        historyBlock(doc ? st.documents[st.currentDocument].state.log : st.appMessages, n);
    rt::Str prompt = doc ? st.documents[st.currentDocument].state.promptText : "Command:"_s;
    rt::List<cmd::Keyword> keywords;
    rt::Str defaultValue;
    if (doc) {
        keywords = st.documents[st.currentDocument].state.keywords;
        defaultValue = st.documents[st.currentDocument].state.defaultValue;
    }
    rt::Str typed = st.commandInput;
    vstack(0, ui::StackAlignment::start, [&] {
        divider();
        if (lines.size() > 0) {
            vstack(1, ui::StackAlignment::start, [&] {
                for (const rt::Str& l : lines)
                    text(l).font(12).fontFamily("monospace"_s).foreground(secondaryText());
            })
                .padding(3, 10, 3, 10)
                .frame(ui::views::Frame().maxWidth(INFINITY).alignment(ui::Alignment::leading));
        }
        divider();
        hstack(0, ui::StackAlignment::center, [&] {
            icon(commandIconIndex("CMDLINE"_s)).size(15, 15).foreground(secondaryText()).padding(0, 0, 0, 6);
            promptRow(access, prompt, keywords, defaultValue);
            text(" "_s + typed).font(13).fontFamily("monospace"_s).foreground(primaryText());
            text("\u258f"_s).font(13).fontFamily("monospace"_s).foreground(accent());
            spacer();
        })
            .padding(5, 10, 5, 10)
            .background(sidebar())
            .accessibilityLabel("Command line"_s);
    }).background(panelBackground());
}

void busyCard(AppStateAccessor access) {
    using namespace ui::views;
    rt::Str busyText = access().busyText;
    vstack(10, ui::StackAlignment::center, [&] {
        // A long operation reports no progress of its own, so the bar stands half full.
        canvas([](double w, double h) {
            const double fraction = 0.5;
            ui::ui_canvas_fill_rect(0, 0, w, h, ui::CanvasColor::theme(16), h / 2);
            ui::ui_canvas_fill_rect(0, 0, std::max(fraction * w, h), h, ui::CanvasColor::theme(7), h / 2);
        })
            .height(6)
            .fillWidth();
        text(busyText).font(13);
    })
        .width(300)
        .padding(20)
        .background(panelBackground(), 8)
        .border(outline(), 1, 8);
}

void runCommand(AppStateAccessor access, const rt::Str& name) {
    if (!hasCurrentDocument(access())) return;
    access().commandInput = rt::Str();
    cmd::handleUiAction(currentEditor(access), cmd::uiText, {.text = name});
}

void runCommandLine(AppStateAccessor access, const rt::Str& raw) {
    rt::Str line = raw.trimmed();
    AppState& st = access();
    st.commandInput = rt::Str();
    st.historyPosition = -1;
    st.completionIndex = 0;
    if (hasCurrentDocument(st)) {
        if (line.empty()) {
            cmd::handleUiAction(currentEditor(access), cmd::uiEnter, {});
            return;
        }
        bool idle = st.documents[st.currentDocument].state.commandName.empty();
        if (idle) {
            st.commandHistory.push(line);
            if (st.commandHistory.size() > 200) (void)st.commandHistory.removeAt(0);
        }
        cmd::handleUiAction(currentEditor(access), cmd::uiText, {.text = line});
        return;
    }
    if (line.empty()) return;
    rt::Str word = line.uppercased();
    if (word == "QNEW"_s || word == "NEW"_s) {
        newDrawingDocument(access);
    } else if (word == "HELP"_s || word == "?"_s) {
        st.panels.helpVisible = true;
    } else if (word == "OPEN"_s) {
        reportNotAvailable(access, "The Open dialog"_s);
    } else if (word == "ABOUT"_s) {
        st.aboutVisible = true;
    } else {
        st.appMessages.push("Open a drawing or start a new one first (NEW, OPEN)."_s);
    }
}

void handleKey(AppStateAccessor access, const ui::KeyEvent& e) {
    if (e.released) return;
    AppState& st = access();
    if (e.modifiers.command || e.modifiers.control || e.modifiers.alt) return;
    if (e.key == "enter"_s || e.key == "return"_s) {
        runCommandLine(access, st.commandInput);
    } else if (e.key == "escape"_s) {
        st.commandInput = rt::Str();
        if (hasCurrentDocument(st)) cmd::handleUiAction(currentEditor(access), cmd::uiCancel, {});
    } else if (e.key == "backspace"_s) {
        int64_t n = st.commandInput.count();
        if (n > 0) st.commandInput = st.commandInput.slice(0, n - 1);
    } else if (e.key == "f2"_s) {
        st.historyExpanded = !st.historyExpanded;
    } else if (e.key == "space"_s || e.key == " "_s) {
        // Space ends a line like Enter unless something was typed that needs it.
        if (st.commandInput.empty() && !hasCurrentDocument(st)) return;
        runCommandLine(access, st.commandInput);
    } else if (!e.text.empty()) {
        st.commandInput = st.commandInput + e.text;
    }
}

} // namespace zed::shell
