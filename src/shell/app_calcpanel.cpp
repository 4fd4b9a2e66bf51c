#include "shell/app_calcpanel.hpp"

#include "shell/app_quickcalc.hpp"
#include "shell/app_theme.hpp"
#include "ui/view/views.hpp"

namespace zed::shell {

namespace {

template <rt::Str DraftingForms::*Member> rt::Lens<rt::Str> formText(AppStateAccessor access) {
    return rt::Lens<rt::Str>::make(access.context(), [](void* c) -> rt::Str& {
        return static_cast<AppState*>(c)->draftingForms.*Member;
    });
}

} // namespace

void quickCalcPanel(AppStateAccessor access) {
    using namespace ui::views;
    const DraftingForms f = access().draftingForms;
    const rt::Str converted = quickCalcConvert(access());
    vstack(8, ui::StackAlignment::start, [&] {
        textField("Expression"_s, formText<&DraftingForms::qcExpr>(access))
            .onSubmit(rt::fn(rt::borrow(access), [](AppStateAccessor a) { quickCalcEvaluate(a); }));
        if (!f.qcError.empty())
            text(f.qcError).font(12).foreground(warningOrange());
        else
            text(f.qcAnswer).font(17).fontWeight(ui::FontWeight::semibold);
        // clang-format off
        static constexpr const char* rows[4][5] = {
            {"7", "8", "9", "/", "C"}, {"4", "5", "6", "*", "<"},
            {"1", "2", "3", "-", "("}, {"0", ".", "^", "+", ")"},
        };
        // clang-format on
        for (const auto& row : rows)
            hstack(4, ui::StackAlignment::center, [&] {
                for (const char* k : row)
                    quickCalcKey(access, rt::Str(k), rt::Str(k));
            });
        hstack(4, ui::StackAlignment::center, [&] {
            quickCalcKey(access, "\u221a"_s, "sqrt("_s);
            quickCalcKey(access, "sin"_s, "sin("_s);
            quickCalcKey(access, "cos"_s, "cos("_s);
            quickCalcKey(access, "\u03c0"_s, "pi"_s);
            quickCalcKey(access, "="_s, "="_s);
        });
        divider();
        text("History"_s).font(12).fontWeight(ui::FontWeight::semibold);
        vstack(2, ui::StackAlignment::start, [&] {
            for (const rt::Str& line : f.qcHistory)
                text(line).font(11).fontFamily("monospace"_s).foreground(secondaryText());
        });
        divider();
        text("Units Conversion"_s).font(12).fontWeight(ui::FontWeight::semibold);
        const rt::List<rt::Str>& units = getQcUnits();
        auto unitPicker = [&](rt::Lens<rt::Str> which) {
            picker(ui::PickerStyle::popUpMenu, which, [&] {
                for (const rt::Str& u : units)
                    text(u).tag(u);
            });
        };
        hstack(6, ui::StackAlignment::center, [&] {
            textField("Value"_s, formText<&DraftingForms::qcValue>(access)).width(90);
            unitPicker(formText<&DraftingForms::qcFrom>(access));
        });
        hstack(6, ui::StackAlignment::center, [&] {
            text(converted.empty() ? "\u2014"_s : converted).frame(Frame().width(90).alignment(ui::Alignment::leading));
            unitPicker(formText<&DraftingForms::qcTo>(access));
        });
    }).padding(16);
}

} // namespace zed::shell
