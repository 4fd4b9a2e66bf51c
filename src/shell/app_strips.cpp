#include "shell/app_strips.hpp"

#include "ui/paint/icon_names.hpp"
#include "ui/view/views.hpp"

namespace zed::shell {

rt::Str openWarningsText(const rt::List<OpenWarning>& notes) {
    rt::Str out;
    int64_t n = notes.size();
    for (int64_t i = 0; i < n && i < 3; ++i) {
        if (i > 0) out += " \u00b7 "_s;
        out += notes[i].text;
    }
    if (n > 3) out += rt::interp(" \u00b7 and ", n - 3, " more");
    return out;
}

void documentStrips(AppStateAccessor access) {
    using namespace ui::views;
    const AppState& st = access();
    if (!hasCurrentDocument(st)) return;
    const rt::List<OpenWarning> notes = st.documents[st.currentDocument].openWarnings;
    if (notes.size() == 0) return;
    component(0x4f57'524e, [&] {
        hstack(8, ui::StackAlignment::center, [&] {
            icon(ui::Icon::info).foreground(ui::UiColor::theme(4));
            text(openWarningsText(notes)).font(12);
            spacer();
            button("Show All"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) {
                       reportNotAvailable(a, "The Open Warnings dialog"_s);
                   }));
            button("Dismiss"_s, rt::fn(rt::borrow(access), [](AppStateAccessor a) {
                       AppState& s = a();
                       if (hasCurrentDocument(s))
                           s.documents.update(s.currentDocument,
                                              [](OpenDocument& d) { d.openWarnings = rt::List<OpenWarning>(); });
                   }));
        })
            .padding(4, 10, 4, 10)
            .background(ui::UiColor::rgba(255, 170, 0, 0.14))
            .fillWidth();
    });
}

} // namespace zed::shell
